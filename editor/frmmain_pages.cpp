#include "frmmain.h"

#include <clicklabel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

template <typename Array>
static void setAllVisible(const Array &controls, bool visible)
{
    for (auto *w : controls)
        w->setVisible(visible);
}

void frmMain::hideWeaponPanel()
{
    lstWeapons->hide();
    for (int i = 0; i < 4; ++i) {
        m_lblWeapon[i]->hide();
        m_cboWeaponData[i]->hide();
    }
}

void frmMain::lblModifyGame_Click()
{
    modifyGameOptionsPage1->show();
    modifyGameOptionsPage1_Click();
}

void frmMain::modifyGameOptionsPage1_Click()
{
    modifyGameOptionsPage2->show();
    for (int i = 0; i < 11; ++i) {
        m_gameOption[i]->show();
        m_gameOptionValue[i]->show();
    }
    setAllVisible(m_gameOption2, false);
    setAllVisible(m_gameOption2Check, false);
    setAllVisible(m_gameOption2Value, false);
    hideWeaponPanel();
}

void frmMain::modifyGameOptionsPage2_Click()
{
    for (int i = 0; i < 11; ++i) {
        m_gameOption[i]->hide();
        m_gameOptionValue[i]->hide();
    }
    setAllVisible(m_gameOption2, true);
    setAllVisible(m_gameOption2Check, true);
    setAllVisible(m_gameOption2Value, true);
    hideWeaponPanel();
}

/*
 * Switches the window between option page 1, option page 2 and the weapon panel by toggling the
 * visibility of each control group. Each page click shows its own controls and hides the other
 * page and the weapon panel. The Modify Game command first reveals the Page 1 tab and then acts as
 * a Page 1 click, which in turn reveals the Page 2 tab.
 */
#include <editor/frmmain.h>

#include <widgets/clicklabel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

// Works on any range of widget pointers, and every element must already be created.
template <typename Array>
static void setAllVisible(const Array &controls, bool visible)
{
    for (auto *w : controls)
        w->setVisible(visible);
}

void frmMain::hideWeaponPanel()
{
    lstWeapons->hide();
    // The loop bound matches the size of m_lblWeapon and m_cboWeaponData.
    for (int i = 0; i < 4; ++i) {
        m_lblWeapon[i]->hide();
        m_cboWeaponData[i]->hide();
    }
}

void frmMain::setPage1Visible(bool visible)
{
    // The bound of 11 matches the size of m_gameOption and m_gameOptionValue.
    for (int i = 0; i < 11; ++i) {
        m_gameOption[i]->setVisible(visible);
        m_gameOptionValue[i]->setVisible(visible);
    }
}

void frmMain::setPage2Visible(bool visible)
{
    setAllVisible(m_gameOption2, visible);
    setAllVisible(m_gameOption2Check, visible);
    setAllVisible(m_gameOption2Value, visible);
}

void frmMain::lblModifyGame_Click()
{
    modifyGameOptionsPage1->show();
    modifyGameOptionsPage1_Click();
}

void frmMain::modifyGameOptionsPage1_Click()
{
    modifyGameOptionsPage2->show();
    setPage1Visible(true);
    setPage2Visible(false);
    hideWeaponPanel();
}

void frmMain::modifyGameOptionsPage2_Click()
{
    setPage1Visible(false);
    setPage2Visible(true);
    hideWeaponPanel();
}

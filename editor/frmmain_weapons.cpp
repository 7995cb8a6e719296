#include "frmmain.h"

#include <QComboBox>
#include <QLabel>
#include <QCheckBox>
#include <QListWidget>

#include <clicklabel.h>

using scheme::WeaponCatalogue;
using scheme::WeaponSettings;

namespace {

// A value that its list has no item for (possible after a load) is shown in an
// extra item at the end of the list, marked with this role. It exists only
// while it is selected, so the list offers it to nobody.
constexpr int kDisplayOnlyRole = Qt::UserRole + 1;

int displayOnlyIndex(const QComboBox *combo)
{
    const int last = combo->count() - 1;
    return last >= 0 && combo->itemData(last, kDisplayOnlyRole).toBool() ? last : -1;
}

int realItemIndex(const QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    return index == displayOnlyIndex(combo) ? -1 : index;
}

} // namespace

int frmMain::selectedSlot() const
{
    return lstWeapons->currentRow();
}

void frmMain::lstWeapons_Click()
{
    const int slot = selectedSlot() < 0 ? 0 : selectedSlot();
    const WeaponSettings settings = m_weapons.at(slot);
    for (const scheme::WeaponFieldRow &field : WeaponCatalogue::panelFields())
        showWeaponValue(field.panelIndex, settings.field(field.field));
}

// Selecting an item raises the list's commit, which writes the shown value
// back into the slot that is already selected: showing never changes the table.
void frmMain::showWeaponValue(int index, std::int16_t value)
{
    QComboBox *combo = m_cboWeaponData[index];
    const QString text = QString::number(value);
    const int item = realItemIndex(combo, text);
    if (item >= 0) {
        combo->setCurrentIndex(item);
        dropDisplayOnlyItem(combo);
        return;
    }
    int shown = displayOnlyIndex(combo);
    if (shown < 0) {
        combo->addItem(text);
        shown = combo->count() - 1;
        combo->setItemData(shown, true, kDisplayOnlyRole);
        combo->setItemData(shown, tr("Value from the loaded file; the list has no such item"),
                           Qt::ToolTipRole);
    } else {
        combo->setItemText(shown, text);
    }
    combo->setCurrentIndex(shown);
}

void frmMain::dropDisplayOnlyItem(QComboBox *combo)
{
    const int shown = displayOnlyIndex(combo);
    if (shown >= 0 && shown != combo->currentIndex())
        combo->removeItem(shown);
}

void frmMain::cboWeaponData_Click(int index)
{
    QComboBox *combo = m_cboWeaponData[index];
    if (index == 0 && combo->currentText() == QLatin1String(WeaponCatalogue::kInfiniteText)) {
        // "Inf" stands for 10: select "10", whose own commit stores it.
        combo->setCurrentIndex(WeaponCatalogue::kInfiniteAmmo);
    }
    dropDisplayOnlyItem(combo);

    const int slot = selectedSlot();
    if (slot < 0)
        return; // the lists are still being filled; there is no slot to edit yet
    bool ok = false;
    const int value = combo->currentText().toInt(&ok);
    if (!ok)
        return;
    const scheme::WeaponField field = WeaponCatalogue::panelFields()[index].field;
    m_weapons.setField(slot, field, static_cast<std::int16_t>(value));
}

void frmMain::cboWeaponData_KeyPress(int index, int keyAscii)
{
    Q_UNUSED(keyAscii); // the key goes on to the list untouched
    cboWeaponData_Click(index);
}

void frmMain::lblModifyWeapons_Click()
{
    modifyGameOptionsPage1->hide();
    modifyGameOptionsPage2->hide();
    for (int i = 0; i < 11; ++i) {
        m_gameOption[i]->hide();
        m_gameOptionValue[i]->hide();
    }
    for (auto *w : m_gameOption2) w->hide();
    for (auto *w : m_gameOption2Check) w->hide();
    for (auto *w : m_gameOption2Value) w->hide();
    lstWeapons->show();
    for (int i = 0; i < 4; ++i) {
        m_lblWeapon[i]->show();
        m_cboWeaponData[i]->show();
    }
}

#include <editor/frmmain.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <widgets/clicklabel.h>

using scheme::WeaponCatalogue;
using scheme::WeaponSettings;

namespace {

// The index of the list's real item with this text; the display-only item
// does not count.
int realItemIndex(const ValueList *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    return index == combo->displayOnlyIndex() ? -1 : index;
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
// A value that its list has no item for (possible after a load) is shown in a
// display-only item at the end of the list; it exists only while it is
// selected, so the list offers it to nobody.
void frmMain::showWeaponValue(int index, std::int16_t value)
{
    ValueList *combo = m_cboWeaponData[index];
    const QString text = QString::number(value);
    const int item = realItemIndex(combo, text);
    if (item >= 0) {
        combo->setCurrentIndex(item);
        combo->dropDisplayOnly();
        return;
    }
    combo->showDisplayOnly(text);
}

void frmMain::cboWeaponData_Click(int index)
{
    ValueList *combo = m_cboWeaponData[index];
    if (index == 0 && combo->currentText() == QLatin1String(WeaponCatalogue::kInfiniteText)) {
        // "Inf" stands for 10: select "10", whose own commit stores it.
        combo->setCurrentIndex(WeaponCatalogue::kInfiniteAmmo);
    }
    combo->dropDisplayOnly();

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
    setPage1Visible(false);
    setPage2Visible(false);
    lstWeapons->show();
    for (int i = 0; i < 4; ++i) {
        m_lblWeapon[i]->show();
        m_cboWeaponData[i]->show();
    }
}

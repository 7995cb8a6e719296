#include <editor/weaponpanel.h>

#include <editor/listitems.h>
#include <editor/optioncontrols.h>
#include <editor/places.h>
#include <scheme/catalogue.h>
#include <widgets/valuelist.h>
#include <desktop/look.h>

#include <QLabel>
#include <QListWidget>

using scheme::WeaponCatalogue;
using scheme::WeaponFieldRow;

namespace {

// A weapon is always selected: Ctrl+click or Ctrl+Space on the selected
// weapon would otherwise clear the highlight and leave the panel showing a
// slot that nothing marks.
class WeaponList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
        if (flags & QItemSelectionModel::Deselect)
            return QItemSelectionModel::NoUpdate;
        return flags;
    }
};

// The index of the list's real item with this text; the display-only item
// does not count.
int realItemIndex(const ValueList *list, const QString &text)
{
    const int index = list->findText(text, Qt::MatchExactly);
    return index == list->displayOnlyIndex() ? -1 : index;
}

} // namespace

WeaponPanel::WeaponPanel(scheme::WeaponTable &weapons, QWidget *parent)
    : QWidget(parent), m_weapons(weapons)
{
    setObjectName(QStringLiteral("weaponPanel"));
    m_list = new WeaponList(this);
    m_list->setObjectName(QStringLiteral("lstWeapons"));
    m_list->setSortingEnabled(false);
    m_list->setAccessibleName(tr("Weapons"));

    const auto &fields = WeaponCatalogue::panelFields();
    m_values.resize(fields.size());
    for (const WeaponFieldRow &field : fields) {
        const QString caption = QString::fromLatin1(field.caption);
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(caption);
        label->setObjectName(arrayName("lblWeapon", field.panelIndex));
        look::makeMessage(label, look::sansSerif(look::kSmallTextPx, true));

        auto *list = new ValueList(this);
        list->setObjectName(arrayName("cboWeaponData", field.panelIndex));
        list->setEditable(false);
        list->setMaxVisibleItems(12);
        list->setAccessibleName(caption);
        label->setBuddy(list);
        m_values[field.panelIndex] = list;

        // Every change of selection commits, whether the user or the code makes it.
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, i = field.panelIndex] { cboWeaponData_Click(i); });
        connect(list, &ValueList::keyPressed, this,
                [this, i = field.panelIndex](int key) { cboWeaponData_KeyPress(i, key); });
    }
    connect(m_list, &QListWidget::currentRowChanged, this, &WeaponPanel::lstWeapons_Click);

    // Filled in the start-up order: the value lists while no weapon is
    // selected (their commits have no slot to write to), then the weapon list,
    // whose first selection shows slot 0.
    for (const WeaponFieldRow &field : fields)
        m_values[field.panelIndex]->setItems(sharedListItems(field.items()));
    QStringList names;
    for (const char *name : WeaponCatalogue::names())
        names << QString::fromLatin1(name);
    m_list->insertItems(0, names);
    m_list->setCurrentRow(0);

    placeControls(this);
    resize(parentWidget()->size());
}

int WeaponPanel::selectedSlot() const
{
    return m_list->currentRow();
}

void WeaponPanel::selectSlot(int slot)
{
    m_list->setCurrentRow(slot);
}

void WeaponPanel::lstWeapons_Click()
{
    const int slot = selectedSlot() < 0 ? 0 : selectedSlot();
    const scheme::WeaponSettings settings = m_weapons.at(slot);
    for (const WeaponFieldRow &field : WeaponCatalogue::panelFields())
        showWeaponValue(field.panelIndex, settings.field(field.field));
}

// Selecting an item raises the list's commit, which writes the shown value
// back into the slot that is already selected: showing never changes the table.
// A value that its list has no item for (possible after a load) is shown in a
// display-only item; it exists only while it is selected, so the list offers
// it to nobody.
void WeaponPanel::showWeaponValue(int index, std::int16_t value)
{
    ValueList *list = m_values[index];
    const QString text = QString::number(value);
    const int item = realItemIndex(list, text);
    if (item >= 0) {
        list->setCurrentIndex(item);
        list->dropDisplayOnly();
        return;
    }
    list->showDisplayOnly(text);
}

void WeaponPanel::cboWeaponData_Click(int index)
{
    ValueList *list = m_values[index];
    const WeaponFieldRow &field = WeaponCatalogue::panelFields()[index];
    if (field.extraItem && list->currentText() == QLatin1String(field.extraItem)) {
        // "Inf" stands for 10: select "10", whose own commit stores it.
        list->setCurrentIndex(realItemIndex(list, QString::number(WeaponCatalogue::kInfiniteAmmo)));
    }
    list->dropDisplayOnly();

    const int slot = selectedSlot();
    if (slot < 0)
        return; // the lists are still being filled; there is no slot to edit yet
    bool ok = false;
    const int value = list->currentText().toInt(&ok);
    if (!ok)
        return;
    m_weapons.setField(slot, field.field, static_cast<std::int16_t>(value));
}

void WeaponPanel::cboWeaponData_KeyPress(int index, int keyAscii)
{
    Q_UNUSED(keyAscii); // the key goes on to the list untouched
    cboWeaponData_Click(index);
}

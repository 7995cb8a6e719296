/*
 * Exercises the weapon panel: the 44-row weapon list and the four value lists, Ammo, Delay, Power
 * and Crate, which show and edit the selected slot of the window's weapon table. The tests check
 * that a list change reaches exactly one field of the selected slot, and that moving through the
 * list never writes. They check how a loaded value with no matching item appears as an extra
 * display-only item and is later replaced, and that picking Inf stores 10. They also check the
 * focus order and the accessible names of the option and weapon controls. Many tests load a
 * changed copy of the start-up file through the load command.
 */
#include "editorharness.h"

#include <editor/optioncontrols.h>

#include <desktop/look.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using scheme::WeaponField;
using scheme::WeaponSettings;
using scheme::WeaponTable;

class tst_Weapons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { look::installFontSubstitutions(); }
    void inf_selectsTenAndStoresTen();
    void storedTen_showsTen();
    void listChange_landsInItsFieldOfSelectedSlotOnly_data();
    void listChange_landsInItsFieldOfSelectedSlotOnly();
    void movingThroughWeapons_leavesTableUnchanged_data();
    void movingThroughWeapons_leavesTableUnchanged();
    void valueWithoutItem_isShownAndKept();
    void valueWithoutItem_isReplacedByPickedItem();
    void keyPress_reachesListAndCommitsNewSelection();
    void valueWithoutItem_standsAtItsNumericPlace_data();
    void valueWithoutItem_standsAtItsNumericPlace();
    void weaponList_neverLosesItsSelection();
    void pickingSelectedItem_changesNothing();
    void slot44_neverChangesThroughPanel();
    void focusOrder_followsTheWindowsOrder();
    void inputControls_carryTheirCaptionsAsNames();

private:
    // Holds the test files for the whole run; each test writes under its own file name.
    QTemporaryDir m_dir;
};

void tst_Weapons::inf_selectsTenAndStoresTen()
{
    Harness h;
    // Slots at both ends and one in between; 43 is the last row, since slot 44 is not listed.
    for (int slot : {0, 17, 43}) {
        h.weaponList()->setCurrentRow(slot);
        QComboBox *ammo = h.cboWeaponData(0);
        // Item 100 is Inf; picking it moves the list to item 10, shows "10" and stores 10.
        ammo->setCurrentIndex(100);
        QCOMPARE(ammo->currentText(), QStringLiteral("10"));
        QCOMPARE(ammo->currentIndex(), 10);
        QCOMPARE(h.window->weaponTable().at(slot).ammo, std::int16_t(10));
    }
}

void tst_Weapons::storedTen_showsTen()
{
    Harness h;
    h.weaponList()->setCurrentRow(4);
    h.cboWeaponData(0)->setCurrentIndex(100); // "Inf"
    // Going away and back re-reads the stored 10, which shows as "10" and not as Inf.
    h.weaponList()->setCurrentRow(5);
    h.weaponList()->setCurrentRow(4);
    QCOMPARE(h.cboWeaponData(0)->currentText(), QStringLiteral("10"));
}

void tst_Weapons::listChange_landsInItsFieldOfSelectedSlotOnly_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("stored");
    // Columns: which value list, which item to pick, which table field must change, and the value
    // stored. Delay is list 1 and Power is list 2.
    QTest::newRow("Ammo") << 0 << 7 << int(WeaponField::Ammo) << 7;
    QTest::newRow("Delay is list 1") << 1 << 3 << int(WeaponField::Delay) << 3;
    QTest::newRow("Power is list 2") << 2 << 200 << int(WeaponField::Power) << 200;
    QTest::newRow("Crate") << 3 << 99 << int(WeaponField::Crate) << 99;
}

void tst_Weapons::listChange_landsInItsFieldOfSelectedSlotOnly()
{
    QFETCH(int, list);
    QFETCH(int, item);
    QFETCH(int, field);
    QFETCH(int, stored);

    Harness h;
    const int slot = 12;
    h.weaponList()->setCurrentRow(slot);
    WeaponTable expected = h.window->weaponTable();
    // Expected is the current table with only this one field of slot 12 changed, so a write to any
    // other slot or field fails the comparison.
    expected.setField(slot, WeaponField(field), std::int16_t(stored));

    h.cboWeaponData(list)->setCurrentIndex(item);
    QVERIFY(h.window->weaponTable() == expected);
}

void tst_Weapons::movingThroughWeapons_leavesTableUnchanged_data()
{
    QTest::addColumn<bool>("oddValues");
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("start-up table, by mouse") << false << false;
    QTest::newRow("start-up table, by keys") << false << true;
    QTest::newRow("values the lists cannot show, by mouse") << true << false;
    QTest::newRow("values the lists cannot show, by keys") << true << true;
}

void tst_Weapons::movingThroughWeapons_leavesTableUnchanged()
{
    QFETCH(bool, oddValues);
    QFETCH(bool, byKeys);

    Harness h;
    if (oddValues) {
        std::vector<std::uint8_t> bytes = startupFileBytes();
        for (int slot = 0; slot < scheme::kWeaponSlotCount; ++slot) {
            // Each slot's four bytes start at 41 + 4 × slot, in Ammo, Power, Delay, Crate order.
            // Slot 0 gets 100, 255, 0 and 99; slot 1 gets 10, 254, 10 and 249. Several of these
            // have no list item.
            const size_t p = 41 + 4 * size_t(slot);
            bytes[p] = std::uint8_t(slot % 3 == 0 ? 100 + slot : slot % 3 == 1 ? 10 : 255); // Ammo
            bytes[p + 1] = std::uint8_t(255 - slot);                                           // Power
            bytes[p + 2] = std::uint8_t(slot % 2 ? 9 + slot : slot % 10);                       // Delay
            bytes[p + 3] = std::uint8_t(slot % 2 ? 250 - slot : 99);                           // Crate
        }
        const QString path = m_dir.filePath("odd.wsc");
        QVERIFY(writeFile(path, bytes));
        loadThroughCommand(h, path);
        // Confirms the bytes loaded: Ammo 100 has no item in its list.
        QCOMPARE(h.window->weaponTable().at(0).ammo, std::int16_t(100));
    }
    const WeaponTable before = h.window->weaponTable();
    QListWidget *list = h.weaponList();
    h.window->show();
    // Shown with the panel open so key and mouse events reach the list.
    h.window->lblModifyWeapons_Click();
    if (byKeys) {
        list->setFocus();
        // 43 Down presses walk from row 0 to row 43, and 43 Up presses walk back.
        for (int i = 0; i < 43; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 43);
        for (int i = 0; i < 43; ++i)
            QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentRow(), 0);
    } else {
        QList<int> rows;
        for (int row = 0; row < 44; ++row)
            rows << (row * 17) % 44; // every weapon once, in a jumping order
        rows << 0;
        for (int row : rows) {
            // Scrolled first so the clicked point lies inside the viewport.
            list->scrollToItem(list->item(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
            QCOMPARE(list->currentRow(), row);
        }
    }
    // Each selection refills the four lists from the table; a write caused by that refill would
    // change the table.
    QVERIFY(h.window->weaponTable() == before);
}

void tst_Weapons::valueWithoutItem_isShownAndKept()
{
    Harness h;
    std::vector<std::uint8_t> bytes = startupFileBytes();
    // Offsets 41, 43 and 44 are slot 0's Ammo, Delay and Crate; the values lie beyond the lists'
    // items.
    bytes[41] = 150; // slot 0 Ammo
    bytes[43] = 50;  // slot 0 Delay
    bytes[44] = 120; // slot 0 Crate
    const QString path = m_dir.filePath("wide.wsc");
    QVERIFY(writeFile(path, bytes));
    loadThroughCommand(h, path);

    QCOMPARE(h.cboWeaponData(0)->currentText(), QStringLiteral("150"));
    QCOMPARE(h.cboWeaponData(1)->currentText(), QStringLiteral("50"));
    QCOMPARE(h.cboWeaponData(3)->currentText(), QStringLiteral("120"));
    // Power keeps its start-up 1; the three out-of-list values are kept unchanged.
    QCOMPARE(h.window->weaponTable().at(0), (WeaponSettings{150, 1, 50, 120}));
    // The shown value is an extra last item that says where it comes from.
    QComboBox *delay = h.cboWeaponData(1);
    // Delay's ten items gain an eleventh, the loaded 50, selected at index 10 and the only item
    // with a tooltip.
    QCOMPARE(delay->count(), 11);
    QCOMPARE(delay->currentIndex(), 10);
    QVERIFY(!delay->itemData(10, Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(delay->itemData(9, Qt::ToolTipRole).isNull());

    // Away and back: the display-only item leaves with the slot and returns with it.
    h.weaponList()->setCurrentRow(1);
    // Slot 1's delay has an item, so the extra item is removed and the count returns to 10.
    QCOMPARE(h.cboWeaponData(1)->count(), 10);
    QCOMPARE(h.cboWeaponData(1)->currentText(), QStringLiteral("0"));
    h.weaponList()->setCurrentRow(0);
    QCOMPARE(h.cboWeaponData(1)->currentText(), QStringLiteral("50"));
    // Neither trip wrote to slot 0.
    QCOMPARE(h.window->weaponTable().at(0), (WeaponSettings{150, 1, 50, 120}));
}

void tst_Weapons::valueWithoutItem_isReplacedByPickedItem()
{
    Harness h;
    std::vector<std::uint8_t> bytes = startupFileBytes();
    bytes[41] = 100; // slot 0 Ammo
    bytes[43] = 50;  // slot 0 Delay
    const QString path = m_dir.filePath("replace.wsc");
    QVERIFY(writeFile(path, bytes));
    loadThroughCommand(h, path);

    QComboBox *delay = h.cboWeaponData(1);
    QCOMPARE(delay->count(), 11);
    // Picking a real item removes the display-only one: the count goes from 11 back to 10.
    delay->setCurrentIndex(3);
    QCOMPARE(delay->count(), 10);
    QCOMPARE(delay->currentText(), QStringLiteral("3"));
    QCOMPARE(h.window->weaponTable().at(0).delay, std::int16_t(3));

    QComboBox *ammo = h.cboWeaponData(0);
    QCOMPARE(ammo->currentText(), QStringLiteral("100"));
    // Inf on an Ammo list holding an extra 100: the move to 10 and the removal of 100 leave the
    // usual 101 items.
    ammo->setCurrentIndex(ammo->findText("Inf"));
    QCOMPARE(ammo->currentText(), QStringLiteral("10"));
    QCOMPARE(ammo->count(), 101);
    QCOMPARE(h.window->weaponTable().at(0).ammo, std::int16_t(10));
}

void tst_Weapons::keyPress_reachesListAndCommitsNewSelection()
{
    Harness h;
    h.window->show();
    h.window->lblModifyWeapons_Click();
    h.weaponList()->setCurrentRow(8);
    QComboBox *power = h.cboWeaponData(2);
    power->setFocus();
    QCOMPARE(power->currentText(), QStringLiteral("1"));
    // An arrow key on the focused list moves one item and stores the new value at once.
    QTest::keyClick(power, Qt::Key_Down);
    QCOMPARE(power->currentText(), QStringLiteral("2"));
    QCOMPARE(h.window->weaponTable().at(8).power, std::int16_t(2));
    QTest::keyClick(power, Qt::Key_Up);
    QCOMPARE(h.window->weaponTable().at(8).power, std::int16_t(1));
}

// Up and Down from a loaded value move to its neighbours in number order.
void tst_Weapons::valueWithoutItem_standsAtItsNumericPlace_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    // Ammo 100 and 200 both sit after 99 and before Inf, so Down from them reaches Inf, which
    // shows and stores 10. Delay 50 sits after 9 as the last item.
    QTest::newRow("Ammo 100, Up") << 0 << 100 << int(Qt::Key_Up) << "99" << 99;
    QTest::newRow("Ammo 100, Down is Inf") << 0 << 100 << int(Qt::Key_Down) << "10" << 10;
    QTest::newRow("Ammo 200, Up") << 0 << 200 << int(Qt::Key_Up) << "99" << 99;
    QTest::newRow("Delay 50, Up") << 1 << 50 << int(Qt::Key_Up) << "9" << 9;
}

void tst_Weapons::valueWithoutItem_standsAtItsNumericPlace()
{
    QFETCH(int, list);
    QFETCH(int, loaded);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(int, stored);

    Harness h;
    std::vector<std::uint8_t> bytes = startupFileBytes();
    const size_t position[] = {41, 43}; // slot 0 Ammo, Delay
    bytes[position[list]] = std::uint8_t(loaded);
    const QString path = m_dir.filePath("numeric-place.wsc");
    QVERIFY(writeFile(path, bytes));
    loadThroughCommand(h, path);

    h.window->show();
    QComboBox *combo = h.cboWeaponData(list);
    const int place = combo->currentIndex();
    QCOMPARE(combo->currentText(), QString::number(loaded));
    // An Ammo list with the extra item has 102 items and its lower neighbour is 99; for Delay the
    // lower neighbour is 9.
    QCOMPARE(combo->itemText(place - 1), QString::number(combo->count() == 102 ? 99 : 9));
    // Past Delay's last item, itemText gives an empty string.
    QCOMPARE(combo->itemText(place + 1), list == 0 ? QStringLiteral("Inf") : QString());

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key(key));
    QCOMPARE(combo->currentText(), shown);
    // panelFields maps a list index to its table field, so list 1 reads the delay field.
    QCOMPARE(h.window->weaponTable().field(0, scheme::WeaponCatalogue::panelFields()[list].field), std::int16_t(stored));
    QCOMPARE(combo->findText(QString::number(loaded)), -1); // the display-only item is gone
}

// Ctrl+click and Ctrl+Space would clear a plain list's selection.
void tst_Weapons::weaponList_neverLosesItsSelection()
{
    Harness h;
    h.window->show();
    QListWidget *list = h.weaponList();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    const QPoint third = list->visualItemRect(list->item(3)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(3)});

    // Ctrl+click on the selected row would deselect it in a plain list; here the row stays
    // selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(3)});
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(3)});
    QCOMPARE(list->currentRow(), 3);
    // The window's own selected slot agrees with the list.
    QCOMPARE(h.window->selectedWeapon(), 3);
}

void tst_Weapons::pickingSelectedItem_changesNothing()
{
    Harness h;
    h.weaponList()->setCurrentRow(3);
    const WeaponTable before = h.window->weaponTable();
    for (int i = 0; i < 4; ++i)
        h.cboWeaponData(i)->setCurrentIndex(h.cboWeaponData(i)->currentIndex());
    h.weaponList()->setCurrentRow(3);
    QVERIFY(h.window->weaponTable() == before);
}

void tst_Weapons::slot44_neverChangesThroughPanel()
{
    Harness h;
    const WeaponSettings start = h.window->weaponTable().at(44);
    // Each listed slot gets every list set to (slot + i) mod 10, then Inf on slot 43; slot 44 must
    // keep its start-up values.
    for (int slot = 0; slot < 44; ++slot) {
        h.weaponList()->setCurrentRow(slot);
        for (int i = 0; i < 4; ++i)
            h.cboWeaponData(i)->setCurrentIndex((slot + i) % 10);
    }
    h.cboWeaponData(0)->setCurrentIndex(100);
    QCOMPARE(h.window->weaponTable().at(44), start);
    // Slot 43's Delay, list 1, got (43 + 1) mod 10 = 4, which shows the loop reached the last
    // slot.
    QCOMPARE(h.window->weaponTable().at(43).delay, std::int16_t(4));
}

void tst_Weapons::focusOrder_followsTheWindowsOrder()
{
    Harness h;
    QStringList expected;
    for (int i = 0; i <= 10; ++i)
        expected << QStringLiteral("gameOptionValue(%1)").arg(i);
    expected << "gameOption2Check(9)" << "gameOption2Check(8)" << "gameOption2Value(0)";
    for (int i = 0; i <= 7; ++i)
        expected << QStringLiteral("gameOption2Check(%1)").arg(i);
    for (int i = 1; i <= 4; ++i)
        expected << QStringLiteral("gameOption2Value(%1)").arg(i);
    expected << "lstWeapons";
    for (int i = 0; i <= 3; ++i)
        expected << QStringLiteral("cboWeaponData(%1)").arg(i);
    expected << "gameOption2Check(10)";

    QStringList chain;
    // Called only for their effect before the walk, so that the weapon list and the page-2
    // controls the expected order names are present.
    h.weaponList();
    h.gameOption2Check(0);
    QWidget *w = h.gameOptionValue(0);
    // Walks at most 200 steps from the first page-1 list and keeps only named, tab-focusable
    // widgets inside the window. The cap ends the loop if the chain never yields enough names.
    for (int n = 0; n < 200 && chain.size() < expected.size(); ++n, w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty() && h.window->isAncestorOf(w))
            chain << w->objectName();
    }
    // gameOption2Check(10) comes last, after the weapon controls, not with the other page-2
    // switches.
    QCOMPARE(chain, expected);
}

void tst_Weapons::inputControls_carryTheirCaptionsAsNames()
{
    Harness h;
    for (const scheme::OptionRow &row : scheme::OptionCatalogue::rows()) {
        const QString caption = QString::fromLatin1(row.caption);
        const OptionControl &place = optionControl(row.id);
        // optionControl gives each catalogue row's caption and control names; the caption label
        // must show the caption.
        QLabel *label = h.open<QLabel>(place.captionName());
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QWidget *control = h.open<QWidget>(place.controlName());
        QVERIFY(control);
        // The input control carries the same caption as its accessible name.
        QCOMPARE(control->accessibleName(), caption);
    }
    const char *captions[] = {"Ammo", "Delay", "Power", "Crate"};
    // The weapon lists are named after their captions.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(h.cboWeaponData(i)->accessibleName(), QString::fromLatin1(captions[i]));
}

QTEST_MAIN(tst_Weapons)
#include "tst_weapons.moc"

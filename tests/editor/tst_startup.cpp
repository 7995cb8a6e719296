/*
 * Checks the main window as it stands right after construction. It covers each value list's size,
 * end items and selection, and the option and weapon values read back from the controls. It also
 * covers the 44-name weapon list, which widgets are visible before any part is opened, how many
 * controls exist once every part has been shown, and the fixed window size and title-bar buttons.
 * Each test builds its own Harness; data-driven rows name the value list to check.
 */
#include "editorharness.h"

#include <scheme/catalogue.h>
#include <desktop/look.h>

#include <QSet>

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { look::installFontSubstitutions(); }
    void valueLists_data();
    void valueLists();
    void codeListsAndSwitches_holdStartupValues();
    void weaponList_namesFortyFourSlotsAndShowsBazooka();
    void weaponTable_isStartupTable();
    void onlyPictureMenuAndLinksAreVisible();
    void window_isFixedSizeWithoutMaximise();
};

void tst_Startup::valueLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("selected");

    // Parallel tables for gameOptionValue(0) to (10): element i gives list i's item count, first
    // text and last text. For example, list 0 has 255 items from "1" to "255", and list 6 has 9
    // items from "1" to "9".
    const int counts[] = {255, 100, 100, 100, 100, 90, 9, 101, 101, 101, 256};
    const char *firsts[] = {"1", "0", "0", "0", "0", "1", "1", "0", "0", "0", "0"};
    const char *lasts[] = {"255", "99", "99", "99", "99", "90", "9", "100", "100", "100", "255"};
    for (int i = 0; i < 11; ++i) {
        const QString name = QStringLiteral("gameOptionValue(%1)").arg(i);
        // firsts[i] doubles as the expected selection: every page-1 list starts on its first item.
        QTest::newRow(qPrintable(name)) << name << counts[i] << firsts[i] << lasts[i] << firsts[i];
    }
    QTest::newRow("gameOption2Value(0)") << "gameOption2Value(0)" << 8 << "0" << "7" << "0";
    QTest::newRow("gameOption2Value(1)") << "gameOption2Value(1)" << 3 << "Anti" << "On" << "Anti";
    QTest::newRow("gameOption2Value(2)") << "gameOption2Value(2)" << 4 << "End Round" << "Reduce Energy" << "End Round";
    QTest::newRow("gameOption2Value(3)") << "gameOption2Value(3)" << 4 << "Mines" << "None" << "Mines";
    QTest::newRow("gameOption2Value(4)") << "gameOption2Value(4)" << 5 << "0" << "Random" << "0";
    // Ammo has 101 items, 0 to 99 and then "Inf", so its last item is not a number.
    QTest::newRow("cboWeaponData(0) Ammo") << "cboWeaponData(0)" << 101 << "0" << "Inf" << "0";
    QTest::newRow("cboWeaponData(1) Delay") << "cboWeaponData(1)" << 10 << "0" << "9" << "0";
    // Power is the one list here whose start-up selection is not its first item: it starts at "1".
    QTest::newRow("cboWeaponData(2) Power") << "cboWeaponData(2)" << 256 << "0" << "255" << "1";
    QTest::newRow("cboWeaponData(3) Crate") << "cboWeaponData(3)" << 100 << "0" << "99" << "0";
}

void tst_Startup::valueLists()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, selected);

    Harness h;
    auto *combo = h.open<QComboBox>(name);
    QVERIFY(combo);
    // Lists are not editable, so only listed values can be typed or picked.
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), count);
    QCOMPARE(combo->itemText(0), first);
    QCOMPARE(combo->itemText(count - 1), last);
    QCOMPARE(combo->currentText(), selected);
    // Plain decimals all the way through: item k of a list from 0 is "k".
    if (first == QLatin1String("0") && count > 10)
        for (int k = 0; k < 100 && k < count - 1; ++k)
            QCOMPARE(combo->itemText(k), QString::number(k));
}

void tst_Startup::codeListsAndSwitches_holdStartupValues()
{
    Harness h;
    // The option values read back from the controls equal the start-up options.
    QCOMPARE(h.window->schemeOptions(), scheme::startupOptions());
    for (int i = 0; i < 11; ++i) {
        // All 11 page-2 switches start off.
        auto *check = h.gameOption2Check(i);
        QVERIFY(check);
        QVERIFY(!check->isChecked());
    }
}

void tst_Startup::weaponList_namesFortyFourSlotsAndShowsBazooka()
{
    Harness h;
    QListWidget *list = h.weaponList();
    QVERIFY(list);
    QCOMPARE(list->count(), 44);
    for (int slot = 0; slot < 44; ++slot)
        QCOMPARE(list->item(slot)->text(), QString::fromLatin1(scheme::WeaponCatalogue::name(slot)));
    QCOMPARE(list->item(0)->text(), QStringLiteral("Bazooka"));
    QCOMPARE(list->item(43)->text(), QStringLiteral("Invisibility"));
    QCOMPARE(list->currentRow(), 0);

    // At start-up the Power list shows 1 and the others show 0.
    const char *shown[] = {"0", "0", "1", "0"}; // Ammo, Delay, Power, Crate
    for (int i = 0; i < 4; ++i)
        QCOMPARE(h.cboWeaponData(i)->currentText(), QString::fromLatin1(shown[i]));
    const char *captions[] = {"Ammo", "Delay", "Power", "Crate"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(h.lblWeapon(i)->text(), QString::fromLatin1(captions[i]));
}

void tst_Startup::weaponTable_isStartupTable()
{
    Harness h;
    QVERIFY(h.window->weaponTable() == scheme::startupWeapons());
    // The table has an entry at index 44 that the 44-row list cannot select; its start-up value is
    // pinned here, with power 1 and the rest 0.
    QCOMPARE(h.window->weaponTable().at(44), (scheme::WeaponSettings{0, 1, 0, 0}));
}

void tst_Startup::onlyPictureMenuAndLinksAreVisible()
{
    Harness h;
    const QSet<QString> visible = {"Image1", "lblModifyGame", "lblModifyWeapons", "lblLoadScheme",
                                   "lblSaveScheme", "Label1", "Label2", "Label3", "Label4", "Label5"};
    QSet<QString> shown;
    for (QWidget *w : h.window->findChildren<QWidget *>()) {
        // isVisibleTo the window rather than isVisible, so the check holds even though the window
        // was never shown; unnamed internal widgets are ignored.
        if (!w->objectName().isEmpty() && w->isVisibleTo(h.window.get()))
            shown << w->objectName();
    }
    QCOMPARE(shown, visible);

    // Every control is there once its part has been shown.
    h.window->lblModifyWeapons_Click();
    h.window->lblModifyGame_Click();
    h.window->modifyGameOptionsPage2_Click();
    const QStringList parts = {"optionsPage1", "optionsPage2", "weaponPanel"};
    int seen = 0;
    for (QWidget *w : h.window->findChildren<QWidget *>()) {
        // Counts named widgets that sit directly on the window or directly inside one of the three
        // part containers. The containers themselves are left out, and a control nested any deeper
        // is not counted.
        if (!w->objectName().isEmpty() && !parts.contains(w->objectName())
            && (w->parentWidget() == h.window.get() || parts.contains(w->parentWidget()->objectName())))
            ++seen;
    }
    // 12 singles, 11 + 11 page-1, 16 + 11 + 5 page-2, list + 4 + 4 weapon panel
    QCOMPARE(seen, 12 + 22 + 32 + 9);
}

void tst_Startup::window_isFixedSizeWithoutMaximise()
{
    Harness h;
    // A minimum and maximum equal to the size fix the window; the flags drop maximise but keep
    // minimise and close.
    QCOMPARE(h.window->size(), QSize(591, 454));
    QCOMPARE(h.window->minimumSize(), QSize(591, 454));
    QCOMPARE(h.window->maximumSize(), QSize(591, 454));
    const Qt::WindowFlags flags = h.window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(h.window->windowTitle(), QStringLiteral("Vallorn Scheme Editor Version 1.00 - vallorn.example.org"));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"

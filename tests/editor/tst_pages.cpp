/*
 * Checks which parts of the editing area are visible after a sequence of clicks on the menu and
 * page-selector labels. Each data row gives the label names to click and the Area the editing area
 * must end in. Before the clicks, a scheme with changed values is loaded from a file, so that any
 * reset of values caused by a click would show. The test then compares every control group's
 * visibility against the expected Area and requires the scheme state to be unchanged.
 */
#include "editorharness.h"

#include <scheme/codec.h>
#include <desktop/look.h>

#include <QTemporaryDir>

// The four states of the editing area, and what each shows.
enum class Area { Empty, Page1, Page2, Weapons };

class tst_Pages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { look::installFontSubstitutions(); }
    void clickSequence_data();
    void clickSequence();
};

// Registers Area with the meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(Area)

void tst_Pages::clickSequence_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<Area>("area");
    const QString game = "lblModifyGame", weapons = "lblModifyWeapons";
    const QString p1 = "modifyGameOptionsPage1", p2 = "modifyGameOptionsPage2";

    QTest::newRow("nothing") << QStringList{} << Area::Empty;
    QTest::newRow("game") << QStringList{game} << Area::Page1;
    QTest::newRow("weapons") << QStringList{weapons} << Area::Weapons;
    QTest::newRow("game, page 2") << QStringList{game, p2} << Area::Page2;
    // Clicking the selector of the page already shown keeps that page.
    QTest::newRow("game, page 2, page 2") << QStringList{game, p2, p2} << Area::Page2;
    QTest::newRow("game, page 1, page 1") << QStringList{game, p1, p1} << Area::Page1;
    QTest::newRow("game, page 2, page 1") << QStringList{game, p2, p1} << Area::Page1;
    // Re-entering game options starts on page 1, even after page 2 was shown.
    QTest::newRow("page 2 then game opens page 1") << QStringList{game, p2, game} << Area::Page1;
    QTest::newRow("page 2 then weapons") << QStringList{game, p2, weapons} << Area::Weapons;
    QTest::newRow("weapons twice") << QStringList{weapons, weapons} << Area::Weapons;
    QTest::newRow("weapons then game") << QStringList{weapons, game} << Area::Page1;
    QTest::newRow("weapons, game, page 2, weapons, game")
        << QStringList{weapons, game, p2, weapons, game} << Area::Page1;
    // After weapons the selectors are hidden, so the later p2 and p1 clicks are skipped and the
    // weapons panel stays.
    QTest::newRow("hidden selectors ignore clicks after weapons")
        << QStringList{game, weapons, p2, p1} << Area::Weapons;
}

void tst_Pages::clickSequence()
{
    QFETCH(QStringList, clicks);
    QFETCH(Area, area);

    Harness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // Change a few values first, so that a reset would show. A load changes
    // them without building any part.
    scheme::Scheme changed = scheme::startupScheme();
    // Turn Time 45, the IndTerrain switch and slot 0 Crate 42 are the values the spot checks at
    // the end read back on each page.
    changed.options.setText(scheme::OptionId::TurnTime, "45");
    changed.options.setText(scheme::OptionId::RoundEndEvent, "Reduce Energy");
    changed.options.setOn(scheme::OptionId::IndTerrain, true);
    changed.weapons.setField(0, scheme::WeaponField::Crate, 42);
    changed.weapons.setField(6, scheme::WeaponField::Ammo, 3);
    std::vector<std::uint8_t> bytes;
    // Encoding the scheme and loading it through the command uses the real load path instead of
    // setting controls directly.
    scheme::SchemeFileCodec::write(changed.options, changed.weapons, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("changed.wsc");
    QVERIFY(writeFile(path, bytes));
    loadThroughCommand(h, path);
    const EditorState before = EditorState::of(*h.window);
    // Confirms the load took before any click, so any later mismatch comes from the clicks.
    QVERIFY(before.options == changed.options);
    QVERIFY(before.weapons == changed.weapons);

    for (const QString &name : clicks) {
        QLabel *label = h.label(name);
        // Hidden labels are skipped rather than clicked, since a user cannot reach them.
        QVERIFY(label);
        // A hidden label takes no click, as on screen.
        if (label->isVisible())
            click(label);
    }

    // A part not built yet shows nothing.
    const auto visible = [&h](const QString &array, int i) {
        // A negative i names a single control; otherwise Harness::at builds the indexed name. A
        // part not yet built has no widget, which counts as not visible.
        const QWidget *w = h.find<QWidget>(i < 0 ? array : Harness::at(qPrintable(array), i));
        return w && w->isVisible();
    };
    const bool selectors = area == Area::Page1 || area == Area::Page2;
    QCOMPARE(h.label("modifyGameOptionsPage1")->isVisible(), selectors);
    QCOMPARE(h.label("modifyGameOptionsPage2")->isVisible(), selectors);
    // Page 1 has 11 captions and 11 value lists, and page 2 has 11 switches; page 2 also has 16
    // captions and 5 value lists, checked below.
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(visible("gameOption", i), area == Area::Page1);
        QCOMPARE(visible("gameOptionValue", i), area == Area::Page1);
        QCOMPARE(visible("gameOption2Check", i), area == Area::Page2);
    }
    for (int i = 0; i < 16; ++i)
        QCOMPARE(visible("gameOption2", i), area == Area::Page2);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(visible("gameOption2Value", i), area == Area::Page2);
    QCOMPARE(visible("lstWeapons", -1), area == Area::Weapons);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(visible("lblWeapon", i), area == Area::Weapons);
        QCOMPARE(visible("cboWeaponData", i), area == Area::Weapons);
    }
    // No click may change the scheme: switching pages only shows and hides controls.
    QVERIFY(EditorState::of(*h.window) == before);
    // What a shown part shows is the scheme's value.
    if (area == Area::Page1)
        QCOMPARE(h.find<QComboBox>("gameOptionValue(4)")->currentText(), QStringLiteral("45"));
    if (area == Area::Page2)
        QCOMPARE(h.find<QCheckBox>("gameOption2Check(10)")->isChecked(), true);
    if (area == Area::Weapons)
        QCOMPARE(h.find<QComboBox>("cboWeaponData(3)")->currentText(), QStringLiteral("42"));
}

QTEST_MAIN(tst_Pages)
#include "tst_pages.moc"

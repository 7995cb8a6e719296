#include "support.h"

#include <windows/look.h>

// The four states of the editing area, and what each shows.
enum class Area { Empty, Page1, Page2, Weapons };

class tst_Pages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { look::installFontSubstitutions(); }
    void clickSequence_data();
    void clickSequence();
};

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
    QTest::newRow("game, page 2, page 2") << QStringList{game, p2, p2} << Area::Page2;
    QTest::newRow("game, page 1, page 1") << QStringList{game, p1, p1} << Area::Page1;
    QTest::newRow("game, page 2, page 1") << QStringList{game, p2, p1} << Area::Page1;
    QTest::newRow("page 2 then game opens page 1") << QStringList{game, p2, game} << Area::Page1;
    QTest::newRow("page 2 then weapons") << QStringList{game, p2, weapons} << Area::Weapons;
    QTest::newRow("weapons twice") << QStringList{weapons, weapons} << Area::Weapons;
    QTest::newRow("weapons then game") << QStringList{weapons, game} << Area::Page1;
    QTest::newRow("weapons, game, page 2, weapons, game")
        << QStringList{weapons, game, p2, weapons, game} << Area::Page1;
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
    // Change a few values first, so that a reset would show.
    h.window->gameOptionValue(4)->setCurrentIndex(45);
    h.window->gameOption2Value(2)->setCurrentIndex(3);
    h.window->gameOption2Check(10)->setChecked(true);
    h.window->weaponList()->setCurrentRow(6);
    h.window->cboWeaponData(3)->setCurrentIndex(42);
    const EditorState before = EditorState::of(*h.window);

    for (const QString &name : clicks) {
        QLabel *label = h.label(name);
        QVERIFY(label);
        // A hidden label takes no click, as on screen.
        if (label->isVisible())
            click(label);
    }

    const bool selectors = area == Area::Page1 || area == Area::Page2;
    QCOMPARE(h.label("modifyGameOptionsPage1")->isVisible(), selectors);
    QCOMPARE(h.label("modifyGameOptionsPage2")->isVisible(), selectors);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(h.window->gameOption(i)->isVisible(), area == Area::Page1);
        QCOMPARE(h.window->gameOptionValue(i)->isVisible(), area == Area::Page1);
        QCOMPARE(h.window->gameOption2Check(i)->isVisible(), area == Area::Page2);
    }
    for (int i = 0; i < 16; ++i)
        QCOMPARE(h.window->gameOption2(i)->isVisible(), area == Area::Page2);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(h.window->gameOption2Value(i)->isVisible(), area == Area::Page2);
    QCOMPARE(h.window->weaponList()->isVisible(), area == Area::Weapons);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(h.window->lblWeapon(i)->isVisible(), area == Area::Weapons);
        QCOMPARE(h.window->cboWeaponData(i)->isVisible(), area == Area::Weapons);
    }
    QVERIFY(EditorState::of(*h.window) == before);
}

QTEST_MAIN(tst_Pages)
#include "tst_pages.moc"

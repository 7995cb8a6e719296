#include "editorharness.h"

#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

// The main window without a mouse: where Tab goes, what Return and Space do on
// the command labels, and the wheel, which must leave unfocused lists alone.
class tst_Keyboard : public QObject {
    Q_OBJECT
private slots:
    void focusOrder_data();
    void focusOrder();
    void commandLabels_actOnKeys_data();
    void commandLabels_actOnKeys();
    void wheel_changesOnlyTheFocusedList_data();
    void wheel_changesOnlyTheFocusedList();
};

namespace {

// Puts the editing area in one of its states, as the menu would.
void openState(frmMain &w, const QString &state)
{
    if (state == QLatin1String("page 1")) {
        w.lblModifyGame_Click();
    } else if (state == QLatin1String("page 2")) {
        w.lblModifyGame_Click();
        w.modifyGameOptionsPage2_Click();
    } else if (state == QLatin1String("weapons")) {
        w.lblModifyWeapons_Click();
    }
}

QStringList names(const char *array, std::initializer_list<int> indexes)
{
    QStringList list;
    for (int i : indexes)
        list << QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(i);
    return list;
}

// A wheel turned over the widget, delivered as the window system does: to the
// window, which hands it to the widget under the pointer.
void sendWheel(QWidget *w, int notches)
{
    QWidget *top = w->window();
    const QPointF at = w->mapTo(top, QRectF(w->rect()).center().toPoint());
    QWheelEvent wheel(at, top->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(top->windowHandle(), &wheel);
}

} // namespace

void tst_Keyboard::focusOrder_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("order");

    const QStringList menu{"lblModifyGame", "lblModifyWeapons", "lblLoadScheme", "lblSaveScheme", "Label1"};
    const QStringList selectors{"modifyGameOptionsPage1", "modifyGameOptionsPage2"};
    const QStringList links{"Label2", "Label3", "Label4", "Label5"};

    QTest::newRow("start") << "start" << menu + links;
    QTest::newRow("page 1") << "page 1"
                            << menu + selectors
            + names("gameOptionValue", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + links;
    QTest::newRow("page 2") << "page 2"
                            << menu + selectors + names("gameOption2Check", {9, 8})
            + names("gameOption2Value", {0}) + names("gameOption2Check", {0, 1, 2, 3, 4, 5, 6, 7})
            + names("gameOption2Value", {1, 2, 3, 4}) + names("gameOption2Check", {10}) + links;
    QTest::newRow("weapons") << "weapons"
                             << menu + QStringList{"lstWeapons"}
            + names("cboWeaponData", {0, 1, 2, 3}) + links;
}

// Tab from the top of the menu all the way round, with real key presses.
void tst_Keyboard::focusOrder()
{
    QFETCH(QString, state);
    QFETCH(QStringList, order);

    Harness h;
    showActive(h);
    // The keyboard starts at the top of the menu.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lblModifyGame"));

    openState(*h.window, state);
    h.find<QWidget>("lblModifyGame")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first()); // round again

    // Shift+Tab goes back the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), order.last());
}

void tst_Keyboard::commandLabels_actOnKeys_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown"); // a control the command shows; empty for a link

    QTest::newRow("game options command, Return")
        << "start" << "lblModifyGame" << int(Qt::Key_Return) << "gameOptionValue(0)";
    QTest::newRow("weapons command, Space")
        << "start" << "lblModifyWeapons" << int(Qt::Key_Space) << "lstWeapons";
    QTest::newRow("Page 2, Enter on the keypad")
        << "page 1" << "modifyGameOptionsPage2" << int(Qt::Key_Enter) << "gameOption2Value(0)";
    QTest::newRow("home page link, Return") << "start" << "Label2" << int(Qt::Key_Return) << "";
}

void tst_Keyboard::commandLabels_actOnKeys()
{
    QFETCH(QString, state);
    QFETCH(QString, label);
    QFETCH(int, key);
    QFETCH(QString, shown);

    Harness h;
    showActive(h);
    openState(*h.window, state);
    auto *target = h.find<QWidget>(label);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    if (shown.isEmpty()) {
        QCOMPARE(h.starter->started.size(), size_t(1));
        QCOMPARE(h.starter->started[0].first, QLatin1String(kShellPrefix) + QLatin1String(windowfacts::kHomePage));
    } else {
        QVERIFY2(h.find<QWidget>(shown)->isVisible(), qPrintable(shown));
    }
}

void tst_Keyboard::wheel_changesOnlyTheFocusedList_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("list");

    QTest::newRow("Turn Time") << "page 1" << "gameOptionValue(4)";
    QTest::newRow("Water Rise Rate") << "page 2" << "gameOption2Value(0)";
    QTest::newRow("Crate") << "weapons" << "cboWeaponData(3)";
}

void tst_Keyboard::wheel_changesOnlyTheFocusedList()
{
    QFETCH(QString, state);
    QFETCH(QString, list);

    Harness h;
    showActive(h);
    openState(*h.window, state);
    auto *combo = h.find<QComboBox>(list);
    QVERIFY(combo && combo->isVisible());
    const EditorState before = EditorState::of(*h.window);
    const int index = combo->currentIndex();

    // Under X a wheel also hands the focus to a list that takes focus from the
    // wheel, which this event does not show here (e2e_keyboard does).
    QVERIFY((combo->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);

    // The pointer passes over the list while the keyboard is on the menu.
    h.find<QWidget>("lblModifyGame")->setFocus(Qt::TabFocusReason);
    sendWheel(combo, -1);
    sendWheel(combo, -1);
    QCOMPARE(combo->currentIndex(), index);
    QVERIFY(!combo->hasFocus());
    QVERIFY(EditorState::of(*h.window) == before);

    // The list the user works in does follow the wheel.
    combo->setFocus(Qt::TabFocusReason);
    sendWheel(combo, -1);
    QCOMPARE(combo->currentIndex(), index + 1);
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"

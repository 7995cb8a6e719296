/*
 * Checks what the three dialogs answer and how the picture windows behave. Table-driven slots pass
 * a window name and a list of steps to makeWindow and execThrough. They then compare the exec
 * result, which steps left the dialog open, and how far the exit question's callback raised
 * m_endsAsked. The failure report is measured against the font's own layout of its message.
 * Picture windows are counted among the application's visible top-level widgets to show that
 * showOrRaise reuses a single window.
 */
#include "tst_dialogs.h"

using namespace dialogtests;

namespace {

// One long path with no space to break at, which the failure report is expected to grow for.
const QString kLongPath = QStringLiteral(
    "Could not save /home/somebody/Documents/Vallorn/Schemes/the-long-winter-campaign/"
    "chapter-seven-the-siege-of-the-northern-pass.vsc: Permission denied");
// Lines split by newlines, the other message that must make the report taller than its smallest
// height.
const QString kManyLines = QStringLiteral(
    "Could not load scheme.vsc:\nline 12: unknown unit type\nline 40: missing end of map\n"
    "line 41: missing end of file");

// Counts the visible top-level widgets with this object name; a window with a parent would not be
// listed, which is why pictureWindowIsNeverDoubled first checks that the parent is null.
int visibleWindowsNamed(const QString &name)
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == name)
            ++count;
    }
    return count;
}

void showOrRaise(QWidget *window)
{
    // showOrRaise belongs to PictureWindow, so any other widget records a test failure instead of
    // being shown.
    if (auto *pictures = qobject_cast<PictureWindow *>(window))
        pictures->showOrRaise();
    else
        QFAIL("not a picture window");
}

} // namespace

void TstWindows::answers_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("result");
    // endsAsked is the value m_endsAsked must hold afterwards: 1 only where the exit question was
    // answered Yes.
    QTest::addColumn<int>("endsAsked");

    // Clicks on the message text and on the picture; rows starting with these expect the dialog to
    // stay open through both before the final answer.
    const QStringList clicksOnMessage{"Label1", "Image1"};

    QTest::newRow("ExitQuestion Yes") << "ExitQuestion" << QStringList{"Label2"} << int(QDialog::Accepted) << 1;
    QTest::newRow("ExitQuestion No") << "ExitQuestion" << QStringList{"Label3"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion Esc") << "ExitQuestion" << QStringList{"Escape"} << int(QDialog::Rejected) << 0;
    // "No" has the focus on open: a stray Return or Space keeps the editor.
    QTest::newRow("ExitQuestion Return") << "ExitQuestion" << QStringList{"Return"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion Space") << "ExitQuestion" << QStringList{"Space"} << int(QDialog::Rejected) << 0;
    // Y and N answer at once, without moving the focus first.
    QTest::newRow("ExitQuestion Y") << "ExitQuestion" << QStringList{"Y"} << int(QDialog::Accepted) << 1;
    QTest::newRow("ExitQuestion N") << "ExitQuestion" << QStringList{"N"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion Tab, Return is Yes")
        << "ExitQuestion" << QStringList{"Tab", "Return"} << int(QDialog::Accepted) << 1;
    QTest::newRow("ExitQuestion Tab, Space is Yes")
        << "ExitQuestion" << QStringList{"Tab", "Space"} << int(QDialog::Accepted) << 1;
    // A second Tab takes the focus from Yes back to No, so the Return answers No.
    QTest::newRow("ExitQuestion Tab, Tab, Return is No again")
        << "ExitQuestion" << QStringList{"Tab", "Tab", "Return"} << int(QDialog::Rejected) << 0;
    // The held Return arrives with the focus on Yes, yet the dialog stays open until Label3
    // answers No.
    QTest::newRow("ExitQuestion held Return answers nothing")
        << "ExitQuestion" << QStringList{"Tab", "held Return", "Label3"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion close") << "ExitQuestion" << QStringList{"close"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion message and picture ignore clicks")
        << "ExitQuestion" << clicksOnMessage + QStringList{"Label3"} << int(QDialog::Rejected) << 0;

    // The two reports have one answer: every way of leaving, Escape and the close button included,
    // gives Accepted, and none of them touches m_endsAsked.
    for (const char *window : {"SaveReport", "FailureReport"}) {
        const QString w = QLatin1String(window);
        QTest::addRow("%s OK", window) << w << QStringList{"Label2"} << int(QDialog::Accepted) << 0;
        QTest::addRow("%s Esc", window) << w << QStringList{"Escape"} << int(QDialog::Accepted) << 0;
        QTest::addRow("%s Return", window) << w << QStringList{"Return"} << int(QDialog::Accepted) << 0;
        QTest::addRow("%s Space", window) << w << QStringList{"Space"} << int(QDialog::Accepted) << 0;
        QTest::addRow("%s Return after a click on the message", window)
            << w << QStringList{"Label1", "Return"} << int(QDialog::Accepted) << 0;
        // The Return that closed the file dialog may still be held as this opens.
        QTest::addRow("%s held Return", window)
            << w << QStringList{"held Return", "Label2"} << int(QDialog::Accepted) << 0;
        QTest::addRow("%s close", window) << w << QStringList{"close"} << int(QDialog::Accepted) << 0;
        QTest::addRow("%s message and picture ignore clicks", window)
            << w << clicksOnMessage + QStringList{"Label2"} << int(QDialog::Accepted) << 0;
    }
}

void TstWindows::answers()
{
    QFETCH(QString, window);
    QFETCH(QStringList, steps);
    QFETCH(int, result);
    QFETCH(int, endsAsked);

    auto w = makeWindow(window);
    auto *dialog = qobject_cast<QDialog *>(w.get());
    QList<bool> openAfterStep;
    // execThrough returns the exec result and appends one entry per step to openAfterStep, telling
    // whether the dialog was still open after that step.
    QCOMPARE(execThrough(dialog, steps, &openAfterStep), result);

    // Only the last step may end the dialog.
    QList<bool> expectedOpen(steps.size(), true);
    // For the steps Tab, Return the expectation is true, false. Every row has at least one step,
    // so last() is valid.
    expectedOpen.last() = false;
    QCOMPARE(openAfterStep, expectedOpen);
    QVERIFY(dialog->isHidden());
    // The expected count holds only if m_endsAsked was zero as the row began.
    QCOMPARE(m_endsAsked, endsAsked);
}

void TstWindows::exitQuestionCanBeAskedAgain()
{
    // One dialog is reused for six exec calls; its callback is the only thing that raises
    // m_endsAsked here.
    ExitQuestion question([this] { ++m_endsAsked; });
    QList<bool> openAfterStep;

    // openAfterStep is never cleared between calls, so it grows by each call's steps and the last
    // comparison covers all seven.
    QCOMPARE(execThrough(&question, {"Label3"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(execThrough(&question, {"Escape"}, &openAfterStep), int(QDialog::Rejected));
    // Left on "Yes" last time, the focus is back on "No" when it opens again.
    QCOMPARE(execThrough(&question, {"Tab", "N"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(execThrough(&question, {"Return"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(m_endsAsked, 0);
    // Only the Yes answer through Label2 runs the callback, taking the count from 0 to 1; the No
    // that follows leaves it at 1.
    QCOMPARE(execThrough(&question, {"Label2"}, &openAfterStep), int(QDialog::Accepted));
    QCOMPARE(m_endsAsked, 1);
    QCOMPARE(execThrough(&question, {"Label3"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(m_endsAsked, 1);
    // Label3, Escape, Tab, N, Return, Label2, Label3: the Tab is the one step after which the
    // dialog was still open.
    QCOMPARE(openAfterStep, QList<bool>({false, false, true, false, false, false, false}));
}

void TstWindows::failureReportFitsMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("grows");

    QTest::newRow("one line") << kShortReport << false;
    QTest::newRow("long path") << kLongPath << true;
    QTest::newRow("several lines") << kManyLines << true;
    // The tags must count as plain characters, keeping the report at its smallest height, and the
    // accessible description below is compared with the raw string.
    QTest::newRow("markup stays text") << QStringLiteral("Could not open <b>a&b</b>.vsc") << false;
}

void TstWindows::failureReportFitsMessage()
{
    QFETCH(QString, message);
    QFETCH(bool, grows);
    // The measurements depend on the test fonts; without them the test is skipped with the reason
    // testfonts gives.
    if (const QString why = testfonts::whyNoFonts(); !why.isEmpty())
        QSKIP(qPrintable(why));

    FailureReport report(QString::fromLatin1(windowfacts::kSaveFailedCaption), message);
    QCOMPARE(report.accessibleDescription(), message);
    // The report never falls below a height of 69 and exceeds it only for the rows marked to grow.
    QCOMPARE(report.height() > 69, grows);
    QVERIFY(report.height() >= 69);
    // Equal minimum and maximum sizes leave the report with one fixed size.
    QCOMPARE(report.minimumSize(), report.maximumSize());

    QLabel *text = label(&report, QStringLiteral("Label1"));
    QLabel *ok = label(&report, QStringLiteral("Label2"));
    QLabel *image1 = label(&report, QStringLiteral("Image1"));
    QVERIFY(text && ok && image1);
    QVERIFY(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(text->font().bold());

    // The whole message is on show: right of the picture, inside the window,
    // no line cut off at the side or the bottom, and the answer beneath it.
    QVERIFY(text->geometry().left() > image1->geometry().right());
    QVERIFY(text->geometry().right() < report.width());
    // Lays the message out in the label's width with far more height than it needs, so the
    // rectangle gives the real size of the text; a word too wide to wrap makes its width exceed
    // the label's.
    const QRect needed = QFontMetrics(text->font())
                             .boundingRect(QRect(0, 0, text->width(), 10000), Qt::TextWordWrap,
                                           message);
    QVERIFY2(needed.width() <= text->width(), qPrintable(QString::number(needed.width())));
    QVERIFY(needed.height() <= text->height());
    QVERIFY(ok->geometry().top() > text->geometry().bottom());
    QVERIFY(!ok->geometry().intersects(image1->geometry()));
    QVERIFY(ok->geometry().bottom() < report.height());
    // The OK label is centred under the text to within one pixel.
    QVERIFY(qAbs(ok->geometry().center().x() - text->geometry().center().x()) <= 1);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
}

void TstWindows::pictureWindowIsNeverDoubled_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("objectName");
    QTest::newRow("SecretArea") << "SecretArea" << "Form6";
    QTest::newRow("WobblyGnat") << "WobblyGnat" << "Form7";
}

void TstWindows::pictureWindowIsNeverDoubled()
{
    QFETCH(QString, window);
    QFETCH(QString, objectName);

    auto w = makeWindow(window);
    // Each picture window carries a fixed object name, which is what visibleWindowsNamed counts
    // by.
    QCOMPARE(w->objectName(), objectName);
    QVERIFY(w->parent() == nullptr);
    QCOMPARE(visibleWindowsNamed(objectName), 0);
    // A second showOrRaise on a window already shown must not add another visible one.
    showOrRaise(w.get());
    showOrRaise(w.get());
    QCOMPARE(visibleWindowsNamed(objectName), 1);
    QVERIFY(w->isVisible());

    // The close button only hides it; the same window comes back.
    QVERIFY(w->close());
    QVERIFY(w->isHidden());
    QCOMPARE(visibleWindowsNamed(objectName), 0);
    showOrRaise(w.get());
    QVERIFY(w->isVisible());
    QCOMPARE(visibleWindowsNamed(objectName), 1);
}

void TstWindows::pictureWindowComesToFront_data()
{
    // Same rows; pictureWindowComesToFront fetches only the window column.
    pictureWindowIsNeverDoubled_data();
}

void TstWindows::pictureWindowComesToFront()
{
    QFETCH(QString, window);
    if (onWayland())
        QSKIP("on Wayland a client cannot take the focus from another window");

    auto w = makeWindow(window);
    showOrRaise(w.get());
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // A second top-level window takes activation, so the last showOrRaise has to bring the picture
    // window back to the front rather than find it already active.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    showOrRaise(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(QApplication::activeWindow(), w.get());
}

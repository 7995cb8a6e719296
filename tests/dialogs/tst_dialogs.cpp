#include <widgets/clicklabel.h>
#include <dialogs/exitquestion.h>
#include <dialogs/failurereport.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>

#include <activewindow.h>
#include <testfonts.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QString kShortReport = QStringLiteral("The file could not be read.");
const QString kLongPath = QStringLiteral(
    "Could not save /home/somebody/Documents/Vallorn/Schemes/the-long-winter-campaign/"
    "chapter-seven-the-siege-of-the-northern-pass.vsc: Permission denied");
const QString kManyLines = QStringLiteral(
    "Could not load scheme.vsc:\nline 12: unknown unit type\nline 40: missing end of map\n"
    "line 41: missing end of file");

// An exec() that no step ends returns this instead of hanging the test run.
constexpr int kStillOpen = 99;

QLabel *label(QWidget *window, const QString &name)
{
    return window->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
}

// A Wayland client can neither place its windows nor take the focus: both are
// the compositor's to decide.
bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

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
    if (auto *pictures = qobject_cast<PictureWindow *>(window))
        pictures->showOrRaise();
    else
        QFAIL("not a picture window");
}

const QMap<QString, Qt::Key> kKeys{
    {"Return", Qt::Key_Return}, {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape},
    {"Tab", Qt::Key_Tab},       {"Y", Qt::Key_Y},         {"N", Qt::Key_N},
};

// Sends the key to the focused control, as the keyboard would; a held key
// arrives as a repeat.
void pressKey(QDialog *dialog, const QString &step)
{
    // Wayland gives no client a way to activate itself; there Qt's own idea of
    // the active window is what routes a key to the focused control.
    if (onWayland()) {
        QVERIFY(testplatform::activate(dialog));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    } else {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    const bool held = step.startsWith(QLatin1String("held "));
    const Qt::Key key = kKeys.value(held ? step.mid(5) : step);
    QVERIFY2(key != 0, qPrintable(step));
    if (held) {
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &repeat);
    } else {
        QTest::keyClick(target, key);
    }
}

// What a user does to a dialog: click one of its labels by object name,
// press a key, or close it from the window system.
void act(QDialog *dialog, const QString &step)
{
    if (kKeys.contains(step) || step.startsWith(QLatin1String("held "))) {
        pressKey(dialog, step);
    } else if (step == QLatin1String("close")) {
        dialog->close();
    } else {
        QLabel *target = label(dialog, step);
        QVERIFY2(target, qPrintable(step));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
}

} // namespace

class TstWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowFrame_data();
    void windowFrame();
    void controls_data();
    void controls();
    void pictures_data();
    void pictures();
    void dialogsCentreOnScreen_data();
    void dialogsCentreOnScreen();
    void dialogsMarkFocusForKeyboardUsers_data();
    void dialogsMarkFocusForKeyboardUsers();

    void answers_data();
    void answers();
    void exitQuestionCanBeAskedAgain();

    void failureReportFitsMessage_data();
    void failureReportFitsMessage();

    void pictureWindowIsNeverDoubled_data();
    void pictureWindowIsNeverDoubled();
    void pictureWindowComesToFront_data();
    void pictureWindowComesToFront();

private:
    std::unique_ptr<QWidget> makeWindow(const QString &which, QWidget *parent = nullptr);
    int execThrough(QDialog *dialog, const QStringList &steps, QList<bool> *openAfterStep);

    int m_endsAsked = 0;
};

void TstWindows::initTestCase()
{
    look::installFontSubstitutions();
}

void TstWindows::init()
{
    m_endsAsked = 0;
}

std::unique_ptr<QWidget> TstWindows::makeWindow(const QString &which, QWidget *parent)
{
    if (which == QLatin1String("ExitQuestion"))
        return std::make_unique<ExitQuestion>([this] { ++m_endsAsked; }, parent);
    if (which == QLatin1String("SaveReport"))
        return std::make_unique<SaveReport>(parent);
    if (which == QLatin1String("FailureReport"))
        return std::make_unique<FailureReport>(QStringLiteral("File Load"), kShortReport, parent);
    if (which == QLatin1String("SecretArea"))
        return std::unique_ptr<QWidget>(PictureWindow::secretArea());
    if (which == QLatin1String("WobblyGnat"))
        return std::unique_ptr<QWidget>(PictureWindow::wobblyGnat());
    return nullptr;
}

// Runs the dialog modally and takes the steps, one per turn of its event loop.
// Each step queues the next when it is done: a step that waits for the window
// runs the event loop, and must not find the next step running inside it.
int TstWindows::execThrough(QDialog *dialog, const QStringList &steps, QList<bool> *openAfterStep)
{
    QObject stepsPending; // a step still queued when exec() returns goes with it
    std::function<void(int)> take = [&](int i) {
        if (i >= steps.size() || !dialog->isVisible())
            return;
        act(dialog, steps.at(i));
        openAfterStep->append(dialog->isVisible());
        QTimer::singleShot(0, &stepsPending, [&take, i] { take(i + 1); });
    };
    QTimer::singleShot(0, &stepsPending, [&take] { take(0); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, dialog, [dialog] { dialog->done(kStillOpen); });
    watchdog.start(5000);
    return dialog->exec();
}

void TstWindows::windowFrame_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<Qt::WindowType>("type");

    // The modal windows are tool windows over the editor; the picture windows
    // stand alone, so they are plain windows (a tool window is always owned).
    QTest::newRow("ExitQuestion") << "ExitQuestion" << "Exit Vallorn Scheme Editor?" << QSize(269, 84)
                           << look::kBrownRed << false << Qt::Tool;
    QTest::newRow("SaveReport") << "SaveReport" << "File Save" << QSize(207, 69) << look::kBrownRed
                           << false << Qt::Tool;
    QTest::newRow("FailureReport") << "FailureReport" << "File Load" << QSize(380, 69)
                                << look::kBrownRed << false << Qt::Tool;
    // On Windows the frame comes from the type: a tool window without a parent
    // has no owner there.
#ifdef Q_OS_WIN
    const Qt::WindowType pictureType = Qt::Tool;
#else
    const Qt::WindowType pictureType = Qt::Window;
#endif
    QTest::newRow("SecretArea") << "SecretArea" << "Wayhey! You've found Mr Dandles Sick Secret Area!"
                           << QSize(406, 495) << look::kBrownRed << true << pictureType;
    QTest::newRow("WobblyGnat") << "WobblyGnat" << "Quen - Quite a wobbly gnat." << QSize(173, 420)
                           << look::kWhite << true << pictureType;
}

void TstWindows::windowFrame()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QColor, background);
    QFETCH(bool, closeButton);
    QFETCH(Qt::WindowType, type);

    // The failure report is as tall as its message needs.
    if (const QString why = testfonts::whyNoFonts(); !why.isEmpty() && window == "FailureReport")
        QSKIP(qPrintable(why));
    auto w = makeWindow(window);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), clientSize);
    QCOMPARE(w->minimumSize(), clientSize);
    QCOMPARE(w->maximumSize(), clientSize);
    QVERIFY(w->autoFillBackground());
    QCOMPARE(w->palette().color(QPalette::Window), background);

    const Qt::WindowFlags flags = w->windowFlags();
    QCOMPARE(w->windowType(), type);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), closeButton);
    // Qt adds the window menu to any window with a close button.
    if (!closeButton)
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
}

void TstWindows::controls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("clickable");

    // Pictures have no text, so their font is not looked at.
    QTest::newRow("ExitQuestion Image1") << "ExitQuestion" << "Image1" << QRect(8, 8, 68, 68) << "" << 0 << false;
    QTest::newRow("ExitQuestion Label1") << "ExitQuestion" << "Label1" << QRect(80, 16, 201, 17)
                                  << "Do you really want to exit?" << look::kLargeTextPx << false;
    QTest::newRow("ExitQuestion Label2") << "ExitQuestion" << "Label2" << QRect(80, 48, 81, 17) << "Yes"
                                  << look::kSmallTextPx << true;
    QTest::newRow("ExitQuestion Label3") << "ExitQuestion" << "Label3" << QRect(176, 48, 81, 17) << "No"
                                  << look::kSmallTextPx << true;
    QTest::newRow("SaveReport Image1") << "SaveReport" << "Image1" << QRect(8, 8, 34, 49) << "" << 0 << false;
    QTest::newRow("SaveReport Label1") << "SaveReport" << "Label1" << QRect(48, 8, 185, 17)
                                  << "File Save Successful!" << look::kLargeTextPx << false;
    QTest::newRow("SaveReport Label2") << "SaveReport" << "Label2" << QRect(88, 40, 105, 17) << "OK"
                                  << look::kLargeTextPx << true;
    QTest::newRow("FailureReport Image1") << "FailureReport" << "Image1" << QRect(8, 8, 34, 49) << ""
                                       << 0 << false;
    QTest::newRow("SecretArea Image1") << "SecretArea" << "Image1" << QRect(8, 8, 389, 481) << "" << 0
                                  << false;
    QTest::newRow("WobblyGnat Image1") << "WobblyGnat" << "Image1" << QRect(0, 0, 174, 419) << "" << 0
                                  << false;
}

void TstWindows::controls()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, clickable);

    auto w = makeWindow(window);
    QLabel *l = label(w.get(), object);
    QVERIFY(l);
    QCOMPARE(l->geometry(), rect);
    QCOMPARE(l->text(), text);
    QCOMPARE(qobject_cast<ClickLabel *>(l) != nullptr, clickable);
    if (!text.isEmpty()) {
        QCOMPARE(l->font().pixelSize(), pixelSize);
        QVERIFY(l->font().bold());
        QCOMPARE(l->alignment().testFlag(Qt::AlignHCenter), clickable);

        // Answers wear a one-pixel frame; messages sit straight on the window.
        const QImage shot = w->grab().toImage();
        const QColor background = w->palette().color(QPalette::Window);
        const QRect r = l->geometry();
        for (const QPoint &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            if (!QRect(QPoint(0, 0), w->size()).contains(corner))
                continue;
            QCOMPARE(shot.pixelColor(corner), clickable ? look::kCommandFrame : background);
        }
        if (clickable)
            QCOMPARE(shot.pixelColor(r.topLeft() + QPoint(1, 1)), background);
    }
}

void TstWindows::pictures_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("stretched");

    QTest::newRow("ExitQuestion") << "ExitQuestion" << ":/pictures/form1_figure.jpg" << QSize(68, 68) << false;
    QTest::newRow("SaveReport") << "SaveReport" << ":/pictures/form5_bulb.jpg" << QSize(34, 49) << false;
    QTest::newRow("FailureReport") << "FailureReport" << ":/pictures/failure_warning.jpg"
                                   << QSize(34, 49) << false;
    QTest::newRow("SecretArea") << "SecretArea" << ":/pictures/form6_photo.jpg" << QSize(445, 617) << true;
    QTest::newRow("WobblyGnat") << "WobblyGnat" << ":/pictures/form7_photo.jpg" << QSize(710, 1563) << true;
}

void TstWindows::pictures()
{
    QFETCH(QString, window);
    QFETCH(QString, resource);
    QFETCH(QSize, pictureSize);
    QFETCH(bool, stretched);

    auto w = makeWindow(window);
    QLabel *image1 = label(w.get(), QStringLiteral("Image1"));
    QVERIFY(image1);
    QCOMPARE(image1->hasScaledContents(), stretched);
    if (!QFile::exists(resource))
        QSKIP("the picture is not built into this binary");
    QCOMPARE(image1->pixmap().size(), pictureSize);
    // That very picture: the reports must not be told apart by their text alone.
    const QImage expected = QImage(resource).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

void TstWindows::dialogsCentreOnScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("ExitQuestion") << "ExitQuestion";
    QTest::newRow("SaveReport") << "SaveReport";
    QTest::newRow("FailureReport") << "FailureReport";
}

void TstWindows::dialogsCentreOnScreen()
{
    QFETCH(QString, window);
    if (onWayland())
        QSKIP("on Wayland the compositor places every window");

    // A main window tucked in a corner: QDialog on its own would sit over it.
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 120, 90);
    mainWindow.show();

    auto w = makeWindow(window, &mainWindow);
    const QPoint screenCentre = mainWindow.screen()->availableGeometry().center();
    for (int shown = 0; shown < 2; ++shown) {
        w->show();
        const QPoint offCentre = w->frameGeometry().center() - screenCentre;
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offCentre.x()).arg(offCentre.y())));
        w->hide();
        w->move(0, 0);
    }
}

void TstWindows::dialogsMarkFocusForKeyboardUsers_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focused");
    QTest::newRow("ExitQuestion") << "ExitQuestion" << "Label3";
    QTest::newRow("SaveReport") << "SaveReport" << "Label2";
    QTest::newRow("FailureReport") << "FailureReport" << "Label2";
}

// Opened from a window where the keyboard has moved the focus, the answer that
// has the focus shows its mark at once; opened by a mouse user, it does not,
// though the same window showed it last time.
void TstWindows::dialogsMarkFocusForKeyboardUsers()
{
    QFETCH(QString, window);
    QFETCH(QString, focused);

    QWidget opener;
    opener.show();
    auto w = makeWindow(window);
    QLabel *answer = label(w.get(), focused);
    QVERIFY(answer);
    for (const bool keyboard : {false, true, false}) {
        opener.setAttribute(Qt::WA_KeyboardFocusChange, keyboard);
        QVERIFY(testplatform::activate(&opener));
        w->show();
        QVERIFY(testplatform::activate(w.get()));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(answer->hasFocus());
        const QImage shot = w->grab().toImage();
        QCOMPARE(shot.pixelColor(answer->geometry().topLeft()),
                 keyboard ? look::kWhite : look::kCommandFrame);
        w->hide();
    }
}

void TstWindows::answers_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("endsAsked");

    const QStringList clicksOnMessage{"Label1", "Image1"};

    QTest::newRow("ExitQuestion Yes") << "ExitQuestion" << QStringList{"Label2"} << int(QDialog::Accepted) << 1;
    QTest::newRow("ExitQuestion No") << "ExitQuestion" << QStringList{"Label3"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion Esc") << "ExitQuestion" << QStringList{"Escape"} << int(QDialog::Rejected) << 0;
    // "No" has the focus on open: a stray Return or Space keeps the editor.
    QTest::newRow("ExitQuestion Return") << "ExitQuestion" << QStringList{"Return"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion Space") << "ExitQuestion" << QStringList{"Space"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion Y") << "ExitQuestion" << QStringList{"Y"} << int(QDialog::Accepted) << 1;
    QTest::newRow("ExitQuestion N") << "ExitQuestion" << QStringList{"N"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion Tab, Return is Yes")
        << "ExitQuestion" << QStringList{"Tab", "Return"} << int(QDialog::Accepted) << 1;
    QTest::newRow("ExitQuestion Tab, Space is Yes")
        << "ExitQuestion" << QStringList{"Tab", "Space"} << int(QDialog::Accepted) << 1;
    QTest::newRow("ExitQuestion Tab, Tab, Return is No again")
        << "ExitQuestion" << QStringList{"Tab", "Tab", "Return"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion held Return answers nothing")
        << "ExitQuestion" << QStringList{"Tab", "held Return", "Label3"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion close") << "ExitQuestion" << QStringList{"close"} << int(QDialog::Rejected) << 0;
    QTest::newRow("ExitQuestion message and picture ignore clicks")
        << "ExitQuestion" << clicksOnMessage + QStringList{"Label3"} << int(QDialog::Rejected) << 0;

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
    QCOMPARE(execThrough(dialog, steps, &openAfterStep), result);

    // Only the last step may end the dialog.
    QList<bool> expectedOpen(steps.size(), true);
    expectedOpen.last() = false;
    QCOMPARE(openAfterStep, expectedOpen);
    QVERIFY(dialog->isHidden());
    QCOMPARE(m_endsAsked, endsAsked);
}

void TstWindows::exitQuestionCanBeAskedAgain()
{
    ExitQuestion question([this] { ++m_endsAsked; });
    QList<bool> openAfterStep;

    QCOMPARE(execThrough(&question, {"Label3"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(execThrough(&question, {"Escape"}, &openAfterStep), int(QDialog::Rejected));
    // Left on "Yes" last time, the focus is back on "No" when it opens again.
    QCOMPARE(execThrough(&question, {"Tab", "N"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(execThrough(&question, {"Return"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(m_endsAsked, 0);
    QCOMPARE(execThrough(&question, {"Label2"}, &openAfterStep), int(QDialog::Accepted));
    QCOMPARE(m_endsAsked, 1);
    QCOMPARE(execThrough(&question, {"Label3"}, &openAfterStep), int(QDialog::Rejected));
    QCOMPARE(m_endsAsked, 1);
    QCOMPARE(openAfterStep, QList<bool>({false, false, true, false, false, false, false}));
}

void TstWindows::failureReportFitsMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("grows");

    QTest::newRow("one line") << kShortReport << false;
    QTest::newRow("long path") << kLongPath << true;
    QTest::newRow("several lines") << kManyLines << true;
    QTest::newRow("markup stays text") << QStringLiteral("Could not open <b>a&b</b>.vsc") << false;
}

void TstWindows::failureReportFitsMessage()
{
    QFETCH(QString, message);
    QFETCH(bool, grows);
    if (const QString why = testfonts::whyNoFonts(); !why.isEmpty())
        QSKIP(qPrintable(why));

    FailureReport report(QString::fromLatin1(windowfacts::kSaveFailedCaption), message);
    QCOMPARE(report.accessibleDescription(), message);
    QCOMPARE(report.height() > 69, grows);
    QVERIFY(report.height() >= 69);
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
    const QRect needed = QFontMetrics(text->font())
                             .boundingRect(QRect(0, 0, text->width(), 10000), Qt::TextWordWrap,
                                           message);
    QVERIFY2(needed.width() <= text->width(), qPrintable(QString::number(needed.width())));
    QVERIFY(needed.height() <= text->height());
    QVERIFY(ok->geometry().top() > text->geometry().bottom());
    QVERIFY(!ok->geometry().intersects(image1->geometry()));
    QVERIFY(ok->geometry().bottom() < report.height());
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
    QCOMPARE(w->objectName(), objectName);
    QVERIFY(w->parent() == nullptr);
    QCOMPARE(visibleWindowsNamed(objectName), 0);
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

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    showOrRaise(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(QApplication::activeWindow(), w.get());
}

QTEST_MAIN(TstWindows)

#include "tst_dialogs.moc"

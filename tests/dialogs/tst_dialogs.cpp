#include "tst_dialogs.h"

using namespace dialogtests;

namespace {

// An exec() that no step ends returns this instead of hanging the test run.
constexpr int kStillOpen = 99;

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

QTEST_MAIN(TstWindows)

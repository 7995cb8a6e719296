// What Windows itself makes of the program: the frames it draws from each
// window's styles, the owner that keeps a window out of the taskbar or ties it
// to another, the order the windows stand in, the program a link starts, and
// the registry value the path is kept in. Read back with the Win32 API from
// the program's own windows, shown by the windows platform.
#include <editor/frmmain.h>
#include <editor/seams.h>
#include <dialogs/exitquestion.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>
#include <windowfacts/windowfacts.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iterator>
#include <memory>

#include <testplatform.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

QString textOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return QString::fromWCharArray(text);
}

// True when `upper` comes before `lower` in the order the windows stand in,
// the topmost first.
bool standsAbove(HWND upper, HWND lower)
{
    for (HWND next = GetWindow(upper, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if (next == lower)
            return true;
    }
    return false;
}

// What a modal window showed while it waited for its answer.
struct ModalSeen {
    QString className;
    QString caption;
    bool visible = false;
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
    HWND owner = nullptr;
    bool aboveEditor = false;
    bool aboveEditorBroughtToFront = false;
    bool editorVisible = false;
    bool editorEnabled = true;
    bool answerClosedIt = false;
};

// Starts `application` (none: the name at the start of the line is searched
// for) with `line` as the starter does, but suspended, so that nothing of it
// runs; returns the image the process was made from, and ends it.
QString imageStarted(const QString &application, const QString &line)
{
    const std::wstring program = application.toStdWString();
    std::wstring commandLine = line.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.isEmpty() ? nullptr : program.c_str(), commandLine.data(), nullptr,
                        nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &process))
        return QStringLiteral("(not started: error %1)").arg(GetLastError());
    wchar_t image[MAX_PATH * 2] = {};
    DWORD size = DWORD(std::size(image));
    const bool named = QueryFullProcessImageNameW(process.hProcess, 0, image, &size);
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return named ? QString::fromWCharArray(image, int(size)) : QStringLiteral("(no image name)");
}

QString systemFile(UINT(WINAPI *folderOf)(LPWSTR, UINT), const wchar_t *name)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = folderOf(folder, MAX_PATH);
    return QString::fromWCharArray(folder, int(length)) + QLatin1Char('\\') + QString::fromWCharArray(name);
}

} // namespace

class tst_Win32 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void modalWindows_data();
    void modalWindows();
    void links_startTheWindowsFoldersExplorer_data();
    void links_startTheWindowsFoldersExplorer();
    void settings_keepThePathUnderTheUsersSoftwareKey();
    void fonts_areTheSystemsOwn();

private:
    std::unique_ptr<frmMain> m_main;
    int m_programEnds = 0;
};

void tst_Win32::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    // "Yes" to the exit question would end the test program.
    Seams seams;
    seams.endProgram = [this] { ++m_programEnds; };
    m_main = std::make_unique<frmMain>(seams);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void tst_Win32::frames_data()
{
    QTest::addColumn<std::function<QWidget *(QWidget *)>>("make");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("toolFrame");
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<bool>("minimise");

    using Make = std::function<QWidget *(QWidget *)>;
    QTest::newRow("editor") << Make([](QWidget *main) { return main; })
                            << frmMain::windowCaption() << false << true << true;
    // The picture windows stand on their own: no owner, so they stay when the
    // editor is minimised, yet out of the taskbar by their frame.
    QTest::newRow("secret area") << Make([](QWidget *) { return PictureWindow::secretArea(); })
                                 << QString() << true << true << false;
    QTest::newRow("wobbly gnat") << Make([](QWidget *) { return PictureWindow::wobblyGnat(); })
                                 << QString() << true << true << false;
}

void tst_Win32::frames()
{
    QFETCH(std::function<QWidget *(QWidget *)>, make);
    QFETCH(QString, caption);
    QFETCH(bool, toolFrame);
    QFETCH(bool, closeButton);
    QFETCH(bool, minimise);

    QWidget *window = make(m_main.get());
    const bool ownWindow = window != m_main.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);

    QVERIFY(IsWindowVisible(hwnd));
    if (!caption.isNull())
        QCOMPARE(textOf(hwnd), caption);
    QCOMPARE(textOf(hwnd), window->windowTitle());
    QCOMPARE(bool(exStyle & WS_EX_TOOLWINDOW), toolFrame);
    QVERIFY(!(exStyle & WS_EX_APPWINDOW)); // that would force a taskbar button
    QVERIFY2(!(style & WS_THICKFRAME), "no window of the program can be resized");
    QVERIFY(!(style & WS_MAXIMIZEBOX));
    QCOMPARE(bool(style & WS_MINIMIZEBOX), minimise);
    QCOMPARE(bool(style & WS_SYSMENU), closeButton);
    QVERIFY(style & WS_CAPTION);
    QCOMPARE(GetWindow(hwnd, GW_OWNER), HWND(nullptr));
    // In the taskbar exactly when no tool frame keeps it out: the editor alone.
    QCOMPARE(!toolFrame, !ownWindow);

    window->hide();
}

// The exit question and the reports, made and shown as the editor makes and
// shows them, read back while they wait for the user's answer.
void tst_Win32::modalWindows_data()
{
    QTest::addColumn<std::function<void(frmMain *)>>("open");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("answer"); // the label the user clicks

    using Open = std::function<void(frmMain *)>;
    QTest::newRow("exit question")
        << Open([](frmMain *main) {
               auto *exit = main->findChild<QWidget *>(QStringLiteral("Label1"), Qt::FindDirectChildrenOnly);
               QVERIFY(exit);
               QTest::mouseClick(exit, Qt::LeftButton);
           })
        << "ExitQuestion" << ExitQuestion::caption() << "Label3";
    QTest::newRow("save report")
        << Open([](frmMain *) {
               ModalReports().show({ReportContent::Kind::Saved, SaveReport::caption(), SaveReport::message()});
           })
        << "SaveReport" << SaveReport::caption() << "Label2";
    QTest::newRow("failure report")
        << Open([](frmMain *) {
               ModalReports().show({ReportContent::Kind::Failed, QString::fromLatin1(windowfacts::kSaveFailedCaption),
                                    QStringLiteral("Why.")});
           })
        << "FailureReport" << QString::fromLatin1(windowfacts::kSaveFailedCaption) << "Label2";
}

void tst_Win32::modalWindows()
{
    QFETCH(std::function<void(frmMain *)>, open);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, answer);

    // As when the user works in the editor: it is shown, and has the focus
    // when a command opens the window.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    const auto editor = reinterpret_cast<HWND>(m_main->winId());
    const int endsBefore = m_programEnds;

    // exec() waits for the answer; the timer looks while it waits, and answers.
    ModalSeen seen;
    bool looked = false;
    QTimer look;
    look.setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        const HWND hwnd = modal ? reinterpret_cast<HWND>(modal->winId()) : nullptr;
        if (!hwnd || !IsWindowVisible(hwnd)) {
            if (waited.elapsed() > 20000)
                look.stop(); // never opened; the test fails below
            return;
        }
        look.stop();
        looked = true;
        seen.className = QString::fromLatin1(modal->metaObject()->className());
        seen.caption = textOf(hwnd);
        seen.visible = IsWindowVisible(hwnd);
        seen.style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        seen.exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        seen.owner = GetWindow(hwnd, GW_OWNER);
        seen.editorVisible = IsWindowVisible(editor);
        seen.editorEnabled = IsWindowEnabled(editor);
        seen.aboveEditor = standsAbove(hwnd, editor);
        // As the editor's taskbar button does: the editor to the front.
        SetWindowPos(editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        seen.aboveEditorBroughtToFront = standsAbove(hwnd, editor);

        auto *label = modal->findChild<QWidget *>(answer, Qt::FindDirectChildrenOnly);
        if (label)
            QTest::mouseClick(label, Qt::LeftButton);
        seen.answerClosedIt = label && !modal->isVisible();
        // Whatever went wrong, exec() has to return for the test to go on.
        if (modal->isVisible())
            static_cast<QDialog *>(modal)->done(QDialog::Rejected);
    });
    look.start();
    open(m_main.get());
    look.stop();

    QVERIFY2(looked, "no modal window opened");
    QCOMPARE(seen.className, className);
    QCOMPARE(seen.caption, caption);
    QVERIFY(seen.visible);
    QVERIFY(seen.exStyle & WS_EX_TOOLWINDOW); // out of the taskbar
    QVERIFY(!(seen.exStyle & WS_EX_APPWINDOW));
    QVERIFY(seen.style & WS_CAPTION);
    QVERIFY2(!(seen.style & WS_SYSMENU), "a caption only: no close button, no window menu");
    QVERIFY(!(seen.style & WS_THICKFRAME));
    QVERIFY(!(seen.style & WS_MINIMIZEBOX));
    QVERIFY(!(seen.style & WS_MAXIMIZEBOX));
    QVERIFY(seen.editorVisible);
    QVERIFY2(!seen.editorEnabled, "the editor takes no input while the window waits");
    // Owned by the editor it blocks: Windows keeps an owned window above its
    // owner whatever brings the owner forward, and hides it while the owner
    // is minimised. With no owner (as Qt makes a parentless dialog) the
    // editor, brought to the front, covered the window, which as a tool
    // window has no taskbar button to get it back by.
    QCOMPARE(seen.owner, editor);
    QVERIFY2(seen.aboveEditor, "the window opened behind the editor");
    QVERIFY2(seen.aboveEditorBroughtToFront, "the editor, brought to the front, hid the window");
    QVERIFY2(seen.answerClosedIt, qPrintable(answer + " did not close the window"));

    QCOMPARE(m_programEnds, endsBefore); // "No" keeps the editor
    QVERIFY(m_main->isVisible());
    QVERIFY(IsWindowEnabled(editor));
}

// A link starts explorer.exe from the Windows folder, even with another
// explorer.exe where a bare name is looked for first.
void tst_Win32::links_startTheWindowsFoldersExplorer_data()
{
    QTest::addColumn<bool>("besideProgram"); // else in the current folder
    QTest::newRow("beside the program") << true;
    QTest::newRow("in the current folder") << false;
}

void tst_Win32::links_startTheWindowsFoldersExplorer()
{
    QFETCH(bool, besideProgram);

    QTemporaryDir current;
    QVERIFY(current.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    const QString planted =
        QDir(besideProgram ? QCoreApplication::applicationDirPath() : current.path()).filePath("explorer.exe");
    QFile::remove(planted); // left by a run that was killed
    const auto cleanUp = qScopeGuard([&] {
        QDir::setCurrent(before);
        QFile::remove(planted);
    });
    // Any program will do; it never runs.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), planted));

    const QString line = QLatin1String(kShellPrefix) + QLatin1String(windowfacts::kHomePage);
    const QString bare = imageStarted(QString(), line);
    QVERIFY2(QFileInfo(bare) == QFileInfo(planted),
             qPrintable("a bare name found " + bare + ", not the planted file"));

    // Wine runs its own explorer for the Windows folder's, and names the
    // image from its system folder.
    const QString expected = testplatform::underWine() ? systemFile(GetSystemDirectoryW, L"explorer.exe")
                                                       : systemFile(GetWindowsDirectoryW, L"explorer.exe");
    QCOMPARE(DesktopStarter::application(), systemFile(GetWindowsDirectoryW, L"explorer.exe"));
    const QString started = imageStarted(DesktopStarter::application(), line);
    QVERIFY2(QFileInfo(started) == QFileInfo(expected), qPrintable(started));
}

void tst_Win32::settings_keepThePathUnderTheUsersSoftwareKey()
{
    const QString application = QString::fromLatin1(windowfacts::kSettingsApplication);
    const QString section = QString::fromLatin1(windowfacts::kSettingsSection);
    const QString key = QString::fromLatin1(windowfacts::kSettingsKey);
    const auto subKey = (QStringLiteral("Software\\") + application + '\\' + section).toStdWString();
    const auto value = key.toStdWString();
    const QString path = QStringLiteral("C:\\Users\\Ünïcode\\Schemes\\mine.wsc");
    QtSettingsStore store;
    store.write(application, section, key, path);

    wchar_t stored[512] = {};
    DWORD size = sizeof stored;
    DWORD type = 0;
    QCOMPARE(RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), value.c_str(), RRF_RT_ANY, &type, stored, &size),
             LONG(ERROR_SUCCESS));
    QCOMPARE(type, DWORD(REG_SZ));
    QCOMPARE(QString::fromWCharArray(stored), path);
    QCOMPARE(store.read(application, section, key, QStringLiteral("N?A")), path);

    QCOMPARE(RegDeleteKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), value.c_str()), LONG(ERROR_SUCCESS));
    QCOMPARE(store.read(application, section, key, QStringLiteral("N?A")), QStringLiteral("N?A"));
}

// The layout names Arial and MS Sans Serif, which Windows has; no stand-in is
// put in their place there.
void tst_Win32::fonts_areTheSystemsOwn()
{
    if (testplatform::underWine() && !QFontDatabase::hasFamily(QStringLiteral("Arial")))
        QSKIP("Wine ships no Arial, and this Wine prefix has none installed");
    QCOMPARE(QFontInfo(look::arial(look::kMediumTextPx, true)).family(), QStringLiteral("Arial"));
    const QString sansSerif = QFontInfo(look::sansSerif(look::kSmallTextPx, true)).family();
    QVERIFY2(sansSerif == QLatin1String("MS Sans Serif") || sansSerif == QLatin1String("Microsoft Sans Serif"),
             qPrintable(sansSerif));
}

QTEST_MAIN(tst_Win32)
#include "tst_win32.moc"

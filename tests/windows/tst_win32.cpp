// What Windows itself makes of the program: the frames it draws from each
// window's styles, the owner that keeps a window out of the taskbar or ties it
// to another, the program a link starts, and the registry value the path is
// kept in. Read back with the Win32 API from the program's own windows, shown
// by the windows platform.
#include <editor/frmmain.h>
#include <editor/seams.h>
#include <windows/exitquestion.h>
#include <windows/failurereport.h>
#include <windows/picturewindow.h>
#include <windows/look.h>
#include <windows/savereport.h>
#include <windowfacts/windowfacts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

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
    void links_startTheWindowsFoldersExplorer_data();
    void links_startTheWindowsFoldersExplorer();
    void settings_keepThePathUnderTheUsersSoftwareKey();
    void fonts_areTheSystemsOwn();

private:
    std::unique_ptr<frmMain> m_main;
};

void tst_Win32::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    m_main = std::make_unique<frmMain>(Seams{});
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
    QTest::addColumn<int>("owner"); // 0 none, 1 the editor, -1 either

    using Make = std::function<QWidget *(QWidget *)>;
    QTest::newRow("editor") << Make([](QWidget *main) { return main; })
                            << frmMain::windowCaption() << false << true << true << 0;
    // The modal windows open over the editor; who owns them is Qt's choice.
    QTest::newRow("exit question") << Make([](QWidget *main) { return new ExitQuestion([] {}, main); })
                                   << QString() << true << false << false << -1;
    QTest::newRow("save report") << Make([](QWidget *main) { return new SaveReport(main); })
                                 << SaveReport::caption() << true << false << false << -1;
    QTest::newRow("failure report")
        << Make([](QWidget *main) { return new FailureReport(QStringLiteral("Scheme Not Saved"), QStringLiteral("Why."), main); })
        << QStringLiteral("Scheme Not Saved") << true << false << false << -1;
    // The picture windows stand on their own: no owner, so they stay when the
    // editor is minimised, yet out of the taskbar by their frame.
    QTest::newRow("secret area") << Make([](QWidget *) { return PictureWindow::secretArea(); })
                                 << QString() << true << true << false << 0;
    QTest::newRow("wobbly gnat") << Make([](QWidget *) { return PictureWindow::wobblyGnat(); })
                                 << QString() << true << true << false << 0;
}

void tst_Win32::frames()
{
    QFETCH(std::function<QWidget *(QWidget *)>, make);
    QFETCH(QString, caption);
    QFETCH(bool, toolFrame);
    QFETCH(bool, closeButton);
    QFETCH(bool, minimise);
    QFETCH(int, owner);

    QWidget *window = make(m_main.get());
    const bool ownWindow = window != m_main.get();
    // Modal ones are shown modeless here: the styles are the same, and exec()
    // would wait for an answer.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    const HWND ownerHwnd = GetWindow(hwnd, GW_OWNER);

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
    if (owner == 0)
        QCOMPARE(ownerHwnd, HWND(nullptr));
    else if (owner == 1)
        QCOMPARE(ownerHwnd, reinterpret_cast<HWND>(m_main->winId()));
    // In the taskbar exactly when neither a tool frame nor an owner keeps it out.
    QCOMPARE(!toolFrame && !ownerHwnd, !ownWindow);

    window->hide();
    if (ownWindow && !qobject_cast<PictureWindow *>(window))
        delete window;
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
    const auto subKey = L"Software\\" + QString::fromLatin1(kApplicationName).toStdWString() + L"\\VallornSchemes";
    const QString path = QStringLiteral("C:\\Users\\Ünïcode\\Schemes\\mine.wsc");
    QtSettingsStore store;
    store.write(QString::fromLatin1(kApplicationName), QStringLiteral("VallornSchemes"),
                QStringLiteral("Location"), path);

    wchar_t value[512] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    QCOMPARE(RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), L"Location", RRF_RT_ANY, &type, value, &size),
             LONG(ERROR_SUCCESS));
    QCOMPARE(type, DWORD(REG_SZ));
    QCOMPARE(QString::fromWCharArray(value), path);
    QCOMPARE(store.read(QString::fromLatin1(kApplicationName), QStringLiteral("VallornSchemes"),
                        QStringLiteral("Location"), QStringLiteral("N?A")),
             path);

    QCOMPARE(RegDeleteKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), L"Location"), LONG(ERROR_SUCCESS));
    QCOMPARE(store.read(QString::fromLatin1(kApplicationName), QStringLiteral("VallornSchemes"),
                        QStringLiteral("Location"), QStringLiteral("N?A")),
             QStringLiteral("N?A"));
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

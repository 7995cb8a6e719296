#include <editor/seams.h>

#include <dialogs/failurereport.h>
#include <dialogs/savereport.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#endif

Seams Seams::withDefaults() const
{
    Seams s = *this;
    if (!s.fileDialog)
        s.fileDialog = std::make_shared<QtFileDialog>();
    if (!s.reports)
        s.reports = std::make_shared<ModalReports>();
    if (!s.settings)
        s.settings = std::make_shared<QtSettingsStore>();
    if (!s.starter)
        s.starter = std::make_shared<DesktopStarter>();
    if (!s.endProgram)
        s.endProgram = endProgramNow;
    return s;
}

std::optional<QString> QtFileDialog::choosePath(const FileDialogSetup &setup)
{
    QFileDialog dialog(nullptr, setup.title);
    dialog.setNameFilter(setup.filter);
    // Open accepts any typed name; save never asks before replacing a file.
    // The accept button keeps the dialog's own label: one set here reaches a
    // native dialog as it stands, and GTK shows the '&' of "&Open" as a letter.
    if (setup.mode == FileDialogSetup::Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!setup.initialPath.isEmpty())
        dialog.setDirectory(QFileInfo(setup.initialPath).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The path as the system writes it: a Windows user reads back-slashes.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

void ModalReports::show(const ReportContent &report)
{
    if (report.kind == ReportContent::Kind::Saved) {
        SaveReport window;
        window.exec();
    } else {
        FailureReport window(report.caption, report.message);
        window.exec();
    }
}

namespace {

// On Windows the store is the registry: HKEY_CURRENT_USER\Software\<application>\<section>,
// the key a string value there. Elsewhere Qt's per-user file for the application.
std::unique_ptr<QSettings> openStore(const QString &application)
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + application,
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::UserScope, application);
#endif
}

} // namespace

QString QtSettingsStore::read(const QString &application, const QString &section,
                              const QString &key, const QString &defaultValue)
{
    const auto settings = openStore(application);
    settings->beginGroup(section);
    return settings->value(key, defaultValue).toString();
}

void QtSettingsStore::write(const QString &application, const QString &section,
                            const QString &key, const QString &value)
{
    const auto settings = openStore(application);
    settings->beginGroup(section);
    settings->setValue(key, value);
    // "Yes" on exit ends the process without unwinding; nothing may wait in memory.
    settings->sync();
}

void DesktopStarter::start(const QString &commandLine, int windowStyle)
{
    const QLatin1String shell(kShellPrefix);
    if (!commandLine.startsWith(shell))
        return;
    // The outcome is not our concern: a link that cannot be opened is left alone.
#ifdef Q_OS_WIN
    // Windows has the shell the command names: the line runs as written, in
    // the window style given (0 hidden, 2 minimised: the show-window codes).
    const std::wstring program = application().toStdWString();
    if (program.empty())
        return;
    std::wstring line = commandLine.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(windowStyle);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
#else
    Q_UNUSED(windowStyle);
    QDesktopServices::openUrl(QUrl(commandLine.mid(shell.size()), QUrl::StrictMode));
#endif
}

#ifdef Q_OS_WIN
QString DesktopStarter::application()
{
    const UINT size = GetWindowsDirectoryW(nullptr, 0);
    if (size == 0)
        return QString();
    std::wstring folder(size, L'\0');
    const UINT length = GetWindowsDirectoryW(folder.data(), size);
    if (length == 0 || length >= size)
        return QString();
    folder.resize(length);
    if (folder.back() != L'\\')
        folder += L'\\';
    return QString::fromStdWString(folder + L"explorer.exe");
}
#endif

void endProgramNow()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

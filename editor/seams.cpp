#include <editor/seams.h>

#include <windows/failurereport.h>
#include <windows/savereport.h>

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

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
    return dialog.selectedFiles().constFirst();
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

QString QtSettingsStore::read(const QString &application, const QString &section,
                              const QString &key, const QString &defaultValue)
{
    QSettings settings(QSettings::UserScope, application);
    settings.beginGroup(section);
    return settings.value(key, defaultValue).toString();
}

void QtSettingsStore::write(const QString &application, const QString &section,
                            const QString &key, const QString &value)
{
    QSettings settings(QSettings::UserScope, application);
    settings.beginGroup(section);
    settings.setValue(key, value);
    // "Yes" on exit ends the process without unwinding; nothing may wait in memory.
    settings.sync();
}

void DesktopStarter::start(const QString &commandLine, int windowStyle)
{
    Q_UNUSED(windowStyle);
    const QLatin1String shell(kShellPrefix);
    if (!commandLine.startsWith(shell))
        return;
    // The outcome is not our concern: a link that cannot be opened is left alone.
    QDesktopServices::openUrl(QUrl(commandLine.mid(shell.size()), QUrl::StrictMode));
}

void endProgramNow()
{
    std::fflush(nullptr);
    ::_exit(0);
}

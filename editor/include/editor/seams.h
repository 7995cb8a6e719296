#pragma once

#include <windowfacts/windowfacts.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The editor's ways out to the desktop, each behind a small interface so that
// tests can answer them without a real dialog, report, settings file, browser or exit.

// The settings store's application name; also Qt's, so that QSettings finds the same file.
inline constexpr const char *kApplicationName = windowfacts::kSettingsApplication;

// A link command is this prefix and an address; the starter opens the address.
inline constexpr char kShellPrefix[] = "explorer.exe ";

struct FileDialogSetup {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString filter;      // Qt form: "Description (*.wsc)"
    QString initialPath; // the path chosen last, or empty for the dialog's own choice
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> choosePath(const FileDialogSetup &setup) = 0;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString &application, const QString &section, const QString &key,
                         const QString &defaultValue) = 0;
    virtual void write(const QString &application, const QString &section, const QString &key,
                       const QString &value) = 0;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts a command line without waiting; windowStyle 0 hidden, 2 minimised with focus.
    virtual void start(const QString &commandLine, int windowStyle) = 0;
};

// What a modal report says. The save report's words are its own; they come
// along so that whoever shows the report knows what the user reads.
struct ReportContent {
    enum class Kind { Saved, Failed };
    Kind kind = Kind::Failed;
    QString caption;
    QString message;
};

class ReportShower {
public:
    virtual ~ReportShower() = default;
    // Returns once the user has answered the report.
    virtual void show(const ReportContent &report) = 0;
};

struct Seams {
    std::shared_ptr<FileDialog> fileDialog;
    std::shared_ptr<ReportShower> reports;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<ProgramStarter> starter;
    std::function<void()> endProgram;

    // Fills every empty seam with the real desktop one.
    Seams withDefaults() const;
};

class QtFileDialog : public FileDialog {
public:
    std::optional<QString> choosePath(const FileDialogSetup &setup) override;
};

// The save report or the failure report, modal, as a window of its own.
class ModalReports : public ReportShower {
public:
    void show(const ReportContent &report) override;
};

class QtSettingsStore : public SettingsStore {
public:
    QString read(const QString &application, const QString &section, const QString &key,
                 const QString &defaultValue) override;
    void write(const QString &application, const QString &section, const QString &key,
               const QString &value) override;
};

// Hands the address after kShellPrefix to the desktop's default opener.
class DesktopStarter : public ProgramStarter {
public:
    void start(const QString &commandLine, int windowStyle) override;

#ifdef Q_OS_WIN
    // The program a link command starts on Windows: explorer.exe in the
    // Windows folder, by its full path. Named bare, it would be looked for
    // beside the editor and in the current folder first.
    static QString application();
#endif
};

// Ends the process at once with exit code 0, running no further handler.
void endProgramNow();

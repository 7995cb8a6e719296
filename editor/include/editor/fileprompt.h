#pragma once

#include <editor/seams.h>

#include <QString>

#include <memory>
#include <optional>

// Asks the user for a scheme file's path: the file dialog set up for loading or
// saving, opening where the last chosen file was, and the settings entry that
// remembers that file between runs.
class FilePrompt {
public:
    FilePrompt(std::shared_ptr<FileDialog> dialog, std::shared_ptr<SettingsStore> settings);

    // The chosen path, or nothing when the user cancelled.
    std::optional<QString> ask(FileDialogSetup::Mode mode);
    // Where the next dialog opens.
    void remember(const QString &path);

private:
    QString location();

    std::shared_ptr<FileDialog> m_dialog;
    std::shared_ptr<SettingsStore> m_settings;
};

/*
 * Asks the user for a scheme file path through a shared file dialog, and keeps the last chosen
 * path in a shared settings store under one fixed application, section and key. ask() reads the
 * stored location and picks the load or save title and filter by mode. It starts the dialog at the
 * stored path only when one exists. remember() is separate from ask(), so the caller decides
 * whether a chosen path is written back.
 */
#include <editor/fileprompt.h>

#include <windowfacts/windowfacts.h>

#include <utility>

namespace {

const QString kApplication = QString::fromLatin1(kApplicationName);
const QString kSection = QString::fromLatin1(windowfacts::kSettingsSection);
const QString kKey = QString::fromLatin1(windowfacts::kSettingsKey);
// read() returns this sentinel when nothing is stored yet. ask() compares against it so that the
// sentinel is never handed to the dialog as a start path.
const QString kNoLocation = QStringLiteral("N?A");

const QString kLoadTitle = QString::fromLatin1(windowfacts::kLoadDialogCaption);
const QString kSaveTitle = QString::fromLatin1(windowfacts::kSaveDialogCaption);
// In Qt's form, "Description (*.extension)".
QString filter(const char *description)
{
    // A description "D" with extension "e" gives "D (*.e)". The extension is the same for the load
    // filter and the save filter.
    return QStringLiteral("%1 (*.%2)").arg(QString::fromLatin1(description), QString::fromLatin1(windowfacts::kSchemeExtension));
}
const QString kLoadFilter = filter(windowfacts::kSchemeFilesName);
const QString kSaveFilter = filter(windowfacts::kSchemeFileName);

} // namespace

// Both services are shared, so the same dialog and settings objects may also be used elsewhere.
// Each pointer must be non-null before ask(), location() or remember() runs.
FilePrompt::FilePrompt(std::shared_ptr<FileDialog> dialog, std::shared_ptr<SettingsStore> settings)
    : m_dialog(std::move(dialog))
    , m_settings(std::move(settings))
{
}

QString FilePrompt::location()
{
    return m_settings->read(kApplication, kSection, kKey, kNoLocation);
}

void FilePrompt::remember(const QString &path)
{
    m_settings->write(kApplication, kSection, kKey, path);
}

// Reads the remembered path, sets the dialog up and shows it.
std::optional<QString> FilePrompt::ask(FileDialogSetup::Mode mode)
{
    const QString last = location();
    FileDialogSetup setup;
    setup.mode = mode;
    const bool load = mode == FileDialogSetup::Mode::Open;
    setup.title = load ? kLoadTitle : kSaveTitle;
    setup.filter = load ? kLoadFilter : kSaveFilter;
    if (last != kNoLocation)
        setup.initialPath = last;
    // The optional is empty when the user cancels, and nothing is remembered in that case.
    return m_dialog->choosePath(setup);
}

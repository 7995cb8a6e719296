#include <editor/frmmain.h>

#include <editor/weaponpanel.h>
#include <files/schemefile.h>
#include <windows/failurereport.h>
#include <windows/picturewindow.h>
#include <windows/savereport.h>

#include <QDir>

using scheme::OptionResult;

namespace {

const QString kApplication = QString::fromLatin1(kApplicationName);
const QString kSection = QStringLiteral("VallornSchemes");
const QString kKey = QStringLiteral("Location");
const QString kNoLocation = QStringLiteral("N?A");

const QString kLoadTitle = QStringLiteral("Files can be found in \\User\\Schemes Directory");
const QString kSaveTitle = QStringLiteral("Place files in \\User\\Schemes Directory");
const QString kLoadFilter = QStringLiteral("Vallorn Scheme Files (*.wsc)");
const QString kSaveFilter = QStringLiteral("Vallorn Scheme File (*.wsc)");

const QString kFormSixPhrase = QStringLiteral("tangerine orbit");
const QString kFormSevenPhrase = QStringLiteral("wobbly gnat");

} // namespace

QString frmMain::readLocation()
{
    return m_seams.settings->read(kApplication, kSection, kKey, kNoLocation);
}

void frmMain::writeLocation(const QString &path)
{
    m_seams.settings->write(kApplication, kSection, kKey, path);
}

// Reads the remembered path, sets the dialog up and shows it; nothing on cancel.
std::optional<QString> frmMain::askForPath(FileDialogSetup::Mode mode)
{
    const QString location = readLocation();
    FileDialogSetup setup;
    setup.mode = mode;
    const bool load = mode == FileDialogSetup::Mode::Open;
    setup.title = load ? kLoadTitle : kSaveTitle;
    setup.filter = load ? kLoadFilter : kSaveFilter;
    if (location != kNoLocation)
        setup.initialPath = location;
    return m_seams.fileDialog->choosePath(setup);
}

void frmMain::reportFailure(const QString &caption, const QString &path, const QString &reason)
{
    FailureReport report(caption, QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + reason);
    report.exec();
}

// An open picture window is brought forward; a closed one is loaded anew, so
// that the window system places it as a new window, not where it was.
void frmMain::showPictureWindow(int which)
{
    if (which == 6) {
        if (m_secretArea && m_secretArea->isHidden())
            delete m_secretArea;
        if (!m_secretArea)
            m_secretArea = PictureWindow::secretArea();
        m_secretArea->showOrRaise();
    } else {
        if (m_wobblyGnat && m_wobblyGnat->isHidden())
            delete m_wobblyGnat;
        if (!m_wobblyGnat)
            m_wobblyGnat = PictureWindow::wobblyGnat();
        m_wobblyGnat->showOrRaise();
    }
}

// All or nothing: every byte is decoded and checked against its control
// before the first control changes.
void frmMain::lblLoadScheme_Click()
{
    const std::optional<QString> chosen = askForPath(FileDialogSetup::Mode::Open);
    if (!chosen)
        return;
    const QString path = *chosen;
    if (path.contains(kFormSixPhrase)) {
        showPictureWindow(6);
        return;
    }
    if (path.contains(kFormSevenPhrase)) {
        showPictureWindow(7);
        return;
    }
    writeLocation(path);

    const files::LoadResult loaded = files::load(path);
    if (!loaded.ok()) {
        reportFailure(tr("Scheme Not Loaded"), path, loaded.failure.reason);
        return;
    }
    const files::LoadedScheme &decoded = *loaded.scheme;
    for (const OptionResult &result : decoded.options) {
        if (result.hasValue)
            setOptionValue(result.id, result.value);
    }
    // Refresh the panel the way the file walk does: show slot 1, take slot 0,
    // then show slot 0 with its new values. A panel not yet built shows slot 0
    // when it is.
    if (m_weaponPanel)
        m_weaponPanel->selectSlot(1);
    m_weapons.set(0, decoded.weapons.at(0));
    if (m_weaponPanel)
        m_weaponPanel->selectSlot(0);
    for (int slot = 1; slot < scheme::kWeaponSlotCount; ++slot)
        m_weapons.set(slot, decoded.weapons.at(slot));
}

void frmMain::lblSaveScheme_Click()
{
    const std::optional<QString> chosen = askForPath(FileDialogSetup::Mode::Save);
    if (!chosen)
        return;
    const QString path = *chosen;
    writeLocation(path);

    const files::SaveResult saved = files::save(path, schemeOptions(), m_weapons);
    if (!saved.ok) {
        reportFailure(tr("Scheme Not Saved"), path, saved.failure.reason);
        return;
    }
    SaveReport report;
    report.exec();
}

#include "frmmain.h"

#include "schemefile.h"

#include <filereport.h>
#include <form5.h>
#include <form6.h>
#include <form7.h>

#include <QDir>
#include <QListWidget>

using scheme::OptionCatalogue;
using scheme::OptionResult;
using scheme::SchemeFileCodec;

namespace {

const QString kApplication = QStringLiteral("VallornEditor");
const QString kSection = QStringLiteral("VallornSchemes");
const QString kKey = QStringLiteral("Location");
const QString kNoLocation = QStringLiteral("N?A");

const QString kLoadTitle = QStringLiteral("Files can be found in \\User\\Schemes Directory");
const QString kSaveTitle = QStringLiteral("Place files in \\User\\Schemes Directory");
const QString kLoadFilter = QStringLiteral("Vallorn Scheme Files (*.wsc)");
const QString kSaveFilter = QStringLiteral("Vallorn Scheme File (*.wsc)");

const QString kFormSixPhrase = QStringLiteral("tangerine orbit");
const QString kFormSevenPhrase = QStringLiteral("wobbly gnat");

QString rangeText(const scheme::OptionRow &row)
{
    if (row.kind == scheme::OptionKind::NumberList)
        return QStringLiteral("%1 to %2").arg(row.first).arg(row.last);
    QStringList items;
    for (const std::string &item : row.items())
        items << QString::fromStdString(item);
    return items.join(QStringLiteral(", "));
}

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
    FileReport report(caption, QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + reason);
    report.exec();
}

// An open picture window is brought forward; a closed one is loaded anew, so
// that the window system places it as a new window, not where it was.
void frmMain::showPictureWindow(int which)
{
    if (which == 6) {
        if (m_form6 && m_form6->isHidden())
            delete m_form6;
        if (!m_form6)
            m_form6 = new Form6;
        m_form6->showOrRaise();
    } else {
        if (m_form7 && m_form7->isHidden())
            delete m_form7;
        if (!m_form7)
            m_form7 = new Form7;
        m_form7->showOrRaise();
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

    const QString caption = tr("Scheme Not Loaded");
    std::vector<std::uint8_t> bytes;
    const schemefile::Result read =
        schemefile::readHead(path, SchemeFileCodec::kReadLength, bytes);
    if (!read.ok) {
        reportFailure(caption, path, read.reason);
        return;
    }
    const scheme::DecodedScheme decoded = SchemeFileCodec::readAll(bytes);
    if (decoded.outcome.status != scheme::ReadOutcome::Status::Complete) {
        reportFailure(caption, path,
                      tr("The file is too short for a scheme: it holds %1 bytes, a scheme needs %2. "
                         "Nothing was loaded.")
                          .arg(bytes.size())
                          .arg(SchemeFileCodec::kReadLength));
        return;
    }
    for (const OptionResult &result : decoded.options) {
        const scheme::OptionRow &row = OptionCatalogue::row(result.id);
        if (result.hasValue && row.kind != scheme::OptionKind::Switch
            && !row.hasItem(result.value.text)) {
            reportFailure(caption, path,
                          tr("\"%1\" is %2 in this file, but it can only be %3. Nothing was loaded.")
                              .arg(QString::fromLatin1(row.caption),
                                   QString::fromStdString(result.value.text), rangeText(row)));
            return;
        }
    }

    for (const OptionResult &result : decoded.options) {
        if (result.hasValue)
            setOptionValue(result.id, result.value);
    }
    // Refresh the panel the way the file walk does: show slot 1, take slot 0,
    // then show slot 0 with its new values.
    lstWeapons->setCurrentRow(1);
    m_weapons.set(0, decoded.weapons.at(0));
    lstWeapons->setCurrentRow(0);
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

    const schemefile::Result saved = schemefile::save(path, schemeOptions(), m_weapons);
    if (!saved.ok) {
        reportFailure(tr("Scheme Not Saved"), path, saved.reason + tr(" The file was not changed."));
        return;
    }
    Form5 report;
    report.exec();
}

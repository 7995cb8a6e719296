// The file commands' test class, its slots defined in tst_files.cpp (saves
// and loads, byte for byte) and tst_files_commands.cpp (what the commands
// remember and ask, hidden phrases, cancelling, shortcuts), and the
// helpers both use.

#pragma once

#include "editorharness.h"

#include <files/schemefile.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>

#include <startupfile.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using Bytes = std::vector<std::uint8_t>;

namespace filetests {

// The failure reports' captions, as the user reads them.
inline const QString kNotLoaded = QStringLiteral("Scheme Not Loaded");
inline const QString kNotSaved = QStringLiteral("Scheme Not Saved");

// Every option away from its start-up value, every slot different, junk in the unused bytes.
inline Bytes busyFile()
{
    Bytes b(229, 0);
    const std::pair<int, int> options[] = {
        {6, 5}, {7, 3}, {8, 8}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 0x99}, {14, 1}, {15, 1},
        {16, 2}, {17, 7}, {18, 100}, {19, 1}, {20, 33}, {21, 255}, {22, 12}, {23, 5}, {24, 4},
        {25, 1}, {26, 1}, {27, 255}, {28, 99}, {29, 90}, {30, 9}, {35, 1}, {40, 1}, {41, 1}};
    for (const auto &[position, byte] : options)
        b[size_t(position - 1)] = std::uint8_t(byte);
    for (int slot = 0; slot < scheme::kWeaponSlotCount; ++slot) {
        const size_t p = 41 + 4 * size_t(slot);
        b[p] = std::uint8_t(slot == 3 ? 255 : slot);
        b[p + 1] = std::uint8_t(200 - slot);
        b[p + 2] = std::uint8_t(slot % 10);
        b[p + 3] = std::uint8_t(slot + 40);
    }
    return b;
}

inline QStringList leftovers(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : expected)
        names.removeAll(e);
    return names;
}

// Picture windows by the object name the main window gives them.
inline int visibleCount(const char *name)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<PictureWindow *>(w) && w->objectName() == QLatin1String(name) && w->isVisible())
            ++n;
    return n;
}

} // namespace filetests

class tst_Files : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { look::installFontSubstitutions(); }
    void init() { QVERIFY(m_dir.isValid()); }

    void saveAfterStartup_gives229KnownBytes();
    void loadThenSave_givesSameOptionAndWeaponBytes();
    void load_selectsBazookaAndShowsItsLoadedValues_data();
    void load_selectsBazookaAndShowsItsLoadedValues();
    void saveOverLongerFile_keepsUnwrittenBytes();
    void saveOver221Bytes_gives229();
    void saveThroughSymlink_updatesTargetKeepsLink();
    void save_keepsPermissions();
    void badSave_reportsAndLeavesOldFile_data();
    void badSave_reportsAndLeavesOldFile();
    void refusedScheme_saysWhyWordForWord_data();
    void refusedScheme_saysWhyWordForWord();
    void failingWrite_leavesOldFileAndNoTemporary_data();
    void failingWrite_leavesOldFileAndNoTemporary();
    void location_followsTheCommands();
    void dialogs_getTitleFilterAndStoredFolder();
    void hiddenPhrases_showPictureWindowsInsteadOfLoading();
    void cancel_changesNothing();
    void keyboardShortcuts_openTheFileCommands();

private:
    QTemporaryDir m_dir;
};

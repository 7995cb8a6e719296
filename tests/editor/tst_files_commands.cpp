/*
 * Drives the Load and Save scheme commands of the main window through a Harness with a fake file
 * dialog, fake settings and a fake report sink. The fake dialog returns queued answers and records
 * the setup of every dialog it was asked to show. The fake settings count writes and hold the last
 * scheme location. The tests check that the location follows loads and saves, the dialog setups,
 * the hidden phrases that open picture windows instead of loading, cancelling, and the Ctrl+O and
 * Ctrl+S shortcuts.
 */
#include "tst_files.h"

using namespace filetests;

void tst_Files::location_followsTheCommands()
{
    Harness h;
    QCOMPARE(h.settings->location(), QStringLiteral("N?A"));

    // With no answer queued, each dialog comes back cancelled, so neither command may write the
    // settings.
    h.window->lblLoadScheme_Click(); // cancelled
    h.window->lblSaveScheme_Click(); // cancelled
    QCOMPARE(h.settings->writes, 0);

    const QString good = m_dir.filePath("loc.wsc");
    QVERIFY(writeFile(good, busyFile()));
    loadThroughCommand(h, good);
    // A successful load stores the loaded path as the new location.
    QCOMPARE(h.settings->location(), good);

    // A name holding a hidden phrase opens a picture window rather than loading, so the location
    // stays at the last good file.
    loadThroughCommand(h, m_dir.filePath("tangerine orbit.wsc"));
    QCOMPARE(h.settings->location(), good);

    const QString missing = m_dir.filePath("gone.wsc");
    // A missing file still replaces the stored location, though nothing loads.
    loadThroughCommand(h, missing);
    QCOMPARE(h.settings->location(), missing);

    const QString saved = m_dir.filePath("saved.wsc");
    // The answer must be queued before the click: the fake dialog hands it out when the save
    // command asks.
    h.dialog->answers.push_back(saved);
    h.window->lblSaveScheme_Click();
    QCOMPARE(h.settings->location(), saved);
}

void tst_Files::dialogs_getTitleFilterAndStoredFolder()
{
    Harness h;
    h.window->lblLoadScheme_Click();
    h.window->lblSaveScheme_Click();
    // Cancelled commands still ask for a dialog, one entry each, in call order.
    QCOMPARE(h.dialog->asked.size(), size_t(2));
    const FileDialogSetup load = h.dialog->asked[0], save = h.dialog->asked[1];
    QCOMPARE(load.mode, FileDialogSetup::Mode::Open);
    QCOMPARE(load.title, QStringLiteral("Files can be found in \\User\\Schemes Directory"));
    QCOMPARE(load.filter, QStringLiteral("Vallorn Scheme Files (*.wsc)"));
    // With no stored location yet, both dialogs start with an empty path.
    QCOMPARE(load.initialPath, QString());
    QCOMPARE(save.mode, FileDialogSetup::Mode::Save);
    QCOMPARE(save.title, QStringLiteral("Place files in \\User\\Schemes Directory"));
    QCOMPARE(save.filter, QStringLiteral("Vallorn Scheme File (*.wsc)"));
    QCOMPARE(save.initialPath, QString());

    const QString path = m_dir.filePath("dialog.wsc");
    QVERIFY(writeFile(path, busyFile()));
    loadThroughCommand(h, path);
    h.window->lblLoadScheme_Click();
    h.window->lblSaveScheme_Click();
    // loadThroughCommand itself asked dialog 2, so the next load and save are entries 3 and 4,
    // both starting at the loaded file.
    QCOMPARE(h.dialog->asked[3].initialPath, path);
    QCOMPARE(h.dialog->asked[4].initialPath, path);
}

void tst_Files::hiddenPhrases_showPictureWindowsInsteadOfLoading()
{
    Harness h;
    const EditorState before = EditorState::of(*h.window);
    QDir(m_dir.path()).mkdir("tangerine orbit");
    const QString six = m_dir.filePath("tangerine orbit/real.wsc");
    QVERIFY(writeFile(six, busyFile())); // exists, yet is not loaded

    loadThroughCommand(h, six);
    QCOMPARE(visibleCount("Form6"), 1);
    loadThroughCommand(h, six);
    QCOMPARE(visibleCount("Form6"), 1); // brought forward, not a second window
    // This phrase shows only Form6; Form7 belongs to the other phrase.
    QCOMPARE(visibleCount("Form7"), 0);

    loadThroughCommand(h, m_dir.filePath("a wobbly gnat.wsc"));
    QCOMPARE(visibleCount("Form7"), 1);
    // Both phrases in one name leave each window count at one.
    loadThroughCommand(h, m_dir.filePath("wobbly gnat and tangerine orbit.wsc"));
    QCOMPARE(visibleCount("Form6"), 1);
    QCOMPARE(visibleCount("Form7"), 1);
    // No phrase path changed the editor or wrote settings.
    QVERIFY(EditorState::of(*h.window) == before);
    QCOMPARE(h.settings->writes, 0);

    // Other letter case is an ordinary load.
    const FakeReports &reports = *h.reports;
    // Matching is case-sensitive: this name goes through a normal load, which fails because the
    // file does not exist.
    loadThroughCommand(h, m_dir.filePath("Tangerine Orbit.wsc"));
    QCOMPARE(reports.captions, QStringList{kNotLoaded});

    // Saving to a path with a phrase saves normally.
    const QString savePath = m_dir.filePath("wobbly gnat.wsc");
    h.dialog->answers.push_back(savePath);
    h.window->lblSaveScheme_Click();
    // Nothing was loaded in between, so the saved file equals the start-up file.
    QCOMPARE(readFile(savePath), golden::startupFile());
    // Picture windows are top-level and outlive the harness; left open, later tests would count
    // them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<PictureWindow *>(w))
            w->close();
}

void tst_Files::cancel_changesNothing()
{
    Harness h;
    const EditorState before = EditorState::of(*h.window);
    // A cancelled save must leave the folder's file list as it was.
    const QStringList files = leftovers(m_dir.path(), {});
    h.window->lblLoadScheme_Click();
    h.window->lblSaveScheme_Click();
    QVERIFY(EditorState::of(*h.window) == before);
    QCOMPARE(h.settings->writes, 0);
    QCOMPARE(leftovers(m_dir.path(), {}), files);
}

void tst_Files::keyboardShortcuts_openTheFileCommands()
{
    Harness h;
    // The window must be shown and active for the shortcuts to reach it.
    showActive(h);
    QTest::keyClick(h.window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(h.window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(h.dialog->asked.size(), size_t(2));
    QCOMPARE(h.dialog->asked[0].mode, FileDialogSetup::Mode::Open);
    QCOMPARE(h.dialog->asked[1].mode, FileDialogSetup::Mode::Save);
}

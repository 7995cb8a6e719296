#include "editorharness.h"

#include <files/schemefile.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>

#include <startupfile.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using Bytes = std::vector<std::uint8_t>;

namespace {

// The failure reports' captions, as the user reads them.
const QString kNotLoaded = QStringLiteral("Scheme Not Loaded");
const QString kNotSaved = QStringLiteral("Scheme Not Saved");

// Every option away from its start-up value, every slot different, junk in the unused bytes.
Bytes busyFile()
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

bool sameAt(const Bytes &a, const Bytes &b, int position)
{
    return a.at(size_t(position - 1)) == b.at(size_t(position - 1));
}

QStringList leftovers(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : expected)
        names.removeAll(e);
    return names;
}

// Picture windows by the object name the main window gives them.
int visibleCount(const char *name)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<PictureWindow *>(w) && w->objectName() == QLatin1String(name) && w->isVisible())
            ++n;
    return n;
}

} // namespace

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

void tst_Files::saveAfterStartup_gives229KnownBytes()
{
    Harness h;
    const QString path = m_dir.filePath("startup.wsc");
    h.dialog->answers.push_back(path);
    const FakeReports &reports = *h.reports;
    h.window->lblSaveScheme_Click();
    QCOMPARE(reports.captions, QStringList{SaveReport::caption()});
    QCOMPARE(readFile(path), golden::startupFile());
}

void tst_Files::loadThenSave_givesSameOptionAndWeaponBytes()
{
    Harness h;
    const QString in = m_dir.filePath("busy.wsc"), out = m_dir.filePath("busy-copy.wsc");
    QVERIFY(writeFile(in, busyFile()));
    loadThroughCommand(h, in);
    QCOMPARE(h.gameOptionValue(4)->currentText(), QStringLiteral("99"));
    QCOMPARE(h.gameOption2Value(3)->currentText(), QStringLiteral("Mines / Barrels"));
    QCOMPARE(h.gameOption2Value(4)->currentText(), QStringLiteral("Random"));

    h.dialog->answers.push_back(out);
    h.window->lblSaveScheme_Click();
    const Bytes saved = readFile(out), original = busyFile();
    QCOMPARE(saved.size(), size_t(229));
    for (int p = 6; p <= 221; ++p) {
        if (p == 13 || (p >= 31 && p <= 34) || (p >= 36 && p <= 39))
            continue;
        QVERIFY2(sameAt(saved, original, p), qPrintable(QString("position %1").arg(p)));
    }
}

void tst_Files::load_selectsBazookaAndShowsItsLoadedValues_data()
{
    QTest::addColumn<bool>("panelShownBefore");
    QTest::newRow("panel shown before, on another weapon") << true;
    QTest::newRow("panel first shown after the load") << false;
}

void tst_Files::load_selectsBazookaAndShowsItsLoadedValues()
{
    QFETCH(bool, panelShownBefore);
    Harness h;
    if (panelShownBefore)
        h.weaponList()->setCurrentRow(9);
    const QString path = m_dir.filePath("busy.wsc");
    QVERIFY(writeFile(path, busyFile()));
    loadThroughCommand(h, path);
    QCOMPARE(h.weaponList()->currentRow(), 0);
    const char *shown[] = {"0", "0", "200", "40"}; // Ammo, Delay, Power, Crate of slot 0
    for (int i = 0; i < 4; ++i)
        QCOMPARE(h.cboWeaponData(i)->currentText(), QString::fromLatin1(shown[i]));
    QCOMPARE(h.window->weaponTable().at(9), (scheme::WeaponSettings{9, 191, 9, 49}));
    QCOMPARE(h.window->weaponTable().at(44), (scheme::WeaponSettings{44, 156, 4, 84}));
    h.weaponList()->setCurrentRow(3);
    QCOMPARE(h.cboWeaponData(0)->currentText(), QStringLiteral("255"));
}

void tst_Files::saveOverLongerFile_keepsUnwrittenBytes()
{
    Harness h;
    const QString path = m_dir.filePath("long.wsc");
    Bytes old(300);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = std::uint8_t(0x80 + i % 100);
    QVERIFY(writeFile(path, old));
    h.dialog->answers.push_back(path);
    h.window->lblSaveScheme_Click();
    const Bytes saved = readFile(path);
    QCOMPARE(saved.size(), size_t(300));
    for (int p : {13, 222, 223, 224})
        QVERIFY(sameAt(saved, old, p));
    for (int p = 230; p <= 300; ++p)
        QVERIFY(sameAt(saved, old, p));
    const Bytes startup = golden::startupFile();
    for (int p = 1; p <= 229; ++p)
        if (p != 13 && (p < 222 || p > 224))
            QVERIFY2(sameAt(saved, startup, p), qPrintable(QString::number(p)));
}

void tst_Files::saveOver221Bytes_gives229()
{
    Harness h;
    const QString path = m_dir.filePath("221.wsc");
    QVERIFY(writeFile(path, Bytes(221, 0xEE)));
    h.dialog->answers.push_back(path);
    h.window->lblSaveScheme_Click();
    const Bytes saved = readFile(path);
    QCOMPARE(saved.size(), size_t(229));
    QCOMPARE(saved[12], std::uint8_t(0xEE));
    QCOMPARE(saved[221], std::uint8_t(0));
    QCOMPARE(saved[223], std::uint8_t(0));
}

void tst_Files::saveThroughSymlink_updatesTargetKeepsLink()
{
#ifndef Q_OS_UNIX
    QSKIP("QFile::link makes a shortcut on Windows, not a link the file layer follows; the Windows file tables keep a second hard link instead.");
#else
    Harness h;
    QDir(m_dir.path()).mkdir("real");
    const QString target = m_dir.filePath("real/target.wsc"), link = m_dir.filePath("link.wsc");
    QVERIFY(writeFile(target, Bytes(10, 0x11)));
    QVERIFY(QFile::link(target, link));
    h.dialog->answers.push_back(link);
    h.window->lblSaveScheme_Click();
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(readFile(target), golden::startupFile());
    QCOMPARE(leftovers(m_dir.filePath("real"), {"target.wsc"}), QStringList());
#endif
}

void tst_Files::save_keepsPermissions()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows files have no mode bits; the Windows file tables check that the attributes are kept.");
#else
    Harness h;
    const QString path = m_dir.filePath("mode.wsc");
    QVERIFY(writeFile(path, Bytes(229, 0)));
    ::chmod(QFile::encodeName(path).constData(), 0640);
    h.dialog->answers.push_back(path);
    h.window->lblSaveScheme_Click();
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(readFile(path), golden::startupFile());
#endif
}

void tst_Files::badSave_reportsAndLeavesOldFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reasonPart");
    QDir(m_dir.path()).mkdir("target-is-a-folder.wsc");
    QTest::newRow("missing folder") << m_dir.filePath("no/such/folder/x.wsc") << "does not exist";
    QTest::newRow("directory as target") << m_dir.filePath("target-is-a-folder.wsc") << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("device as target") << "/dev/zero" << "not a regular file";
#endif
}

void tst_Files::badSave_reportsAndLeavesOldFile()
{
    QFETCH(QString, path);
    QFETCH(QString, reasonPart);
    Harness h;
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    h.dialog->answers.push_back(path);
    const FakeReports &reports = *h.reports;
    h.window->lblSaveScheme_Click();
    QCOMPARE(reports.captions, QStringList{kNotSaved});
    QVERIFY2(reports.messages.value(0).contains(reasonPart), qPrintable(reports.messages.value(0)));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(h.settings->location(), path);
}

// A scheme that the file cannot hold is refused before the file is opened, in
// the file layer's words, which the editor's report and the tool show as they are.
void tst_Files::refusedScheme_saysWhyWordForWord_data()
{
    QTest::addColumn<QString>("turnTime");
    QTest::addColumn<int>("lastSlotPower");
    QTest::addColumn<QString>("reason");
    QTest::newRow("option value") << "ten" << -1
                                  << "The value \"ten\" of \"Turn Time (secs)\" cannot be written. "
                                     "The file was not changed.";
    QTest::newRow("weapon value") << "" << 256
                                  << "Weapon slot 44 holds a value outside 0 to 255. The file was not changed.";
}

void tst_Files::refusedScheme_saysWhyWordForWord()
{
    QFETCH(QString, turnTime);
    QFETCH(int, lastSlotPower);
    QFETCH(QString, reason);
    scheme::Scheme s = scheme::startupScheme();
    if (!turnTime.isEmpty())
        s.options.setText(scheme::OptionId::TurnTime, turnTime.toStdString());
    if (lastSlotPower >= 0)
        s.weapons.setField(scheme::kWeaponSlotCount - 1, scheme::WeaponField::Power, std::int16_t(lastSlotPower));
    const QString path = m_dir.filePath("refused.wsc");
    const Bytes old(300, 0x5A);
    QVERIFY(writeFile(path, old));

    const files::SaveResult r = files::save(path, s);
    QVERIFY(!r.ok);
    QCOMPARE(r.failure.kind, files::FailureKind::Unencodable);
    QCOMPARE(r.failure.reason, reason);
    QCOMPARE(readFile(path), old);
}

void tst_Files::failingWrite_leavesOldFileAndNoTemporary_data()
{
    QTest::addColumn<bool>("secondLink");
    QTest::addColumn<int>("oldSize"); // the limit is 100 bytes: below it, and past it
    QTest::newRow("replaced by rename") << false << 50;
    QTest::newRow("written in place (second link)") << true << 50;
    QTest::newRow("replaced by rename, longer than the limit") << false << 300;
    QTest::newRow("written in place, longer than the limit") << true << 300;
}

// A write that stops part way (a file-size limit) leaves the old file as it
// was and no temporary file behind, on either way of saving.
void tst_Files::failingWrite_leavesOldFileAndNoTemporary()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows has no fork and no file-size limit; the Windows file tables kill a saving child process instead.");
#else
    QFETCH(bool, secondLink);
    QFETCH(int, oldSize);
    const QString path = m_dir.filePath("limited.wsc");
    const Bytes old(std::size_t(oldSize), 0x42);
    QVERIFY(writeFile(path, old));
    const QString link = m_dir.filePath("limited-link");
    QFile::remove(link);
    if (secondLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const scheme::Scheme s = scheme::startupScheme();
        const files::SaveResult r = files::save(path, s);
        if (r.ok)
            ::_exit(1);
        // The old file is whole again, and the report must say so.
        ::_exit(r.failure.reason.endsWith(QLatin1String("The file was not changed.")) ? 0 : 2);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0); // the save said it failed, and that nothing changed
    QCOMPARE(readFile(path), old);
    QCOMPARE(leftovers(m_dir.path(), {"limited.wsc", "limited-link"}).filter("limited"), QStringList());
    if (secondLink)
        QCOMPARE(readFile(link), old);
#endif
}

void tst_Files::location_followsTheCommands()
{
    Harness h;
    QCOMPARE(h.settings->location(), QStringLiteral("N?A"));

    h.window->lblLoadScheme_Click(); // cancelled
    h.window->lblSaveScheme_Click(); // cancelled
    QCOMPARE(h.settings->writes, 0);

    const QString good = m_dir.filePath("loc.wsc");
    QVERIFY(writeFile(good, busyFile()));
    loadThroughCommand(h, good);
    QCOMPARE(h.settings->location(), good);

    loadThroughCommand(h, m_dir.filePath("tangerine orbit.wsc"));
    QCOMPARE(h.settings->location(), good);

    const QString missing = m_dir.filePath("gone.wsc");
    loadThroughCommand(h, missing);
    QCOMPARE(h.settings->location(), missing);

    const QString saved = m_dir.filePath("saved.wsc");
    h.dialog->answers.push_back(saved);
    h.window->lblSaveScheme_Click();
    QCOMPARE(h.settings->location(), saved);
}

void tst_Files::dialogs_getTitleFilterAndStoredFolder()
{
    Harness h;
    h.window->lblLoadScheme_Click();
    h.window->lblSaveScheme_Click();
    QCOMPARE(h.dialog->asked.size(), size_t(2));
    const FileDialogSetup load = h.dialog->asked[0], save = h.dialog->asked[1];
    QCOMPARE(load.mode, FileDialogSetup::Mode::Open);
    QCOMPARE(load.title, QStringLiteral("Files can be found in \\User\\Schemes Directory"));
    QCOMPARE(load.filter, QStringLiteral("Vallorn Scheme Files (*.wsc)"));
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
    QCOMPARE(visibleCount("Form7"), 0);

    loadThroughCommand(h, m_dir.filePath("a wobbly gnat.wsc"));
    QCOMPARE(visibleCount("Form7"), 1);
    loadThroughCommand(h, m_dir.filePath("wobbly gnat and tangerine orbit.wsc"));
    QCOMPARE(visibleCount("Form6"), 1);
    QCOMPARE(visibleCount("Form7"), 1);
    QVERIFY(EditorState::of(*h.window) == before);
    QCOMPARE(h.settings->writes, 0);

    // Other letter case is an ordinary load.
    const FakeReports &reports = *h.reports;
    loadThroughCommand(h, m_dir.filePath("Tangerine Orbit.wsc"));
    QCOMPARE(reports.captions, QStringList{kNotLoaded});

    // Saving to a path with a phrase saves normally.
    const QString savePath = m_dir.filePath("wobbly gnat.wsc");
    h.dialog->answers.push_back(savePath);
    h.window->lblSaveScheme_Click();
    QCOMPARE(readFile(savePath), golden::startupFile());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<PictureWindow *>(w))
            w->close();
}

void tst_Files::cancel_changesNothing()
{
    Harness h;
    const EditorState before = EditorState::of(*h.window);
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
    showActive(h);
    QTest::keyClick(h.window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(h.window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(h.dialog->asked.size(), size_t(2));
    QCOMPARE(h.dialog->asked[0].mode, FileDialogSetup::Mode::Open);
    QCOMPARE(h.dialog->asked[1].mode, FileDialogSetup::Mode::Save);
}

QTEST_MAIN(tst_Files)
#include "tst_files.moc"

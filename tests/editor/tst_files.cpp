/*
 * Tests the editor's scheme saving and loading down to single bytes. Most slots build a Harness,
 * queue a path on its fake file dialog, run the save command or load through the command, and read
 * the file back from the temporary folder m_dir. The result is compared with golden::startupFile,
 * busyFile or the bytes written beforehand. The reports' captions and messages are collected by
 * the harness's FakeReports. Two slots call files::save directly, one of them in a forked child
 * under a file-size limit, and positions are 1-based throughout, as sameAt takes them.
 */
#include "tst_files.h"

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace filetests;

namespace {

// Compares the byte at a 1-based position, so position 13 looks at index 12; at() throws if either
// buffer is shorter than the position.
bool sameAt(const Bytes &a, const Bytes &b, int position)
{
    return a.at(size_t(position - 1)) == b.at(size_t(position - 1));
}

} // namespace

void tst_Files::saveAfterStartup_gives229KnownBytes()
{
    Harness h;
    const QString path = m_dir.filePath("startup.wsc");
    // The fake dialog answers with queued paths, so the path must be pushed before the click.
    h.dialog->answers.push_back(path);
    const FakeReports &reports = *h.reports;
    h.window->lblSaveScheme_Click();
    // A successful save gives exactly one report, the save report.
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
    // Slot 44 is the last weapon slot, and slots take 4 bytes from index 41, so slot 44 ends at
    // index 220, position 221, the last one compared. Positions 13, 31 to 34 and 36 to 39 are left
    // out.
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
    // Selecting row 9 first puts the panel on another weapon, so the load has to move the
    // selection back to row 0.
    if (panelShownBefore)
        h.weaponList()->setCurrentRow(9);
    const QString path = m_dir.filePath("busy.wsc");
    QVERIFY(writeFile(path, busyFile()));
    loadThroughCommand(h, path);
    QCOMPARE(h.weaponList()->currentRow(), 0);
    const char *shown[] = {"0", "0", "200", "40"}; // Ammo, Delay, Power, Crate of slot 0
    for (int i = 0; i < 4; ++i)
        QCOMPARE(h.cboWeaponData(i)->currentText(), QString::fromLatin1(shown[i]));
    // Slot 9 of busyFile holds 9, 200 - 9 = 191, 9 % 10 = 9 and 9 + 40 = 49, which the loaded
    // table must keep in that order.
    QCOMPARE(h.window->weaponTable().at(9), (scheme::WeaponSettings{9, 191, 9, 49}));
    QCOMPARE(h.window->weaponTable().at(44), (scheme::WeaponSettings{44, 156, 4, 84}));
    h.weaponList()->setCurrentRow(3);
    // busyFile gives slot 3 a first byte of 255 rather than 3, and changing the row must update
    // the first combo to it.
    QCOMPARE(h.cboWeaponData(0)->currentText(), QStringLiteral("255"));
}

void tst_Files::saveOverLongerFile_keepsUnwrittenBytes()
{
    Harness h;
    const QString path = m_dir.filePath("long.wsc");
    Bytes old(300);
    // Each byte is 0x80 plus its index modulo 100, giving every position a recognisable old value;
    // position 13, at index 12, holds 0x8C.
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = std::uint8_t(0x80 + i % 100);
    QVERIFY(writeFile(path, old));
    h.dialog->answers.push_back(path);
    h.window->lblSaveScheme_Click();
    const Bytes saved = readFile(path);
    // The save does not truncate: the file keeps its 300 bytes.
    QCOMPARE(saved.size(), size_t(300));
    // Positions 13 and 222 to 224, and everything past 229, are not written by the save.
    for (int p : {13, 222, 223, 224})
        QVERIFY(sameAt(saved, old, p));
    for (int p = 230; p <= 300; ++p)
        QVERIFY(sameAt(saved, old, p));
    const Bytes startup = golden::startupFile();
    // Every other position among the first 229 matches the start-up file.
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
    // Position 13 keeps the old 0xEE, while positions 222 and 224, past the old end and not
    // written by the save, come out as zero.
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
    // The link stays a link to the same target, the target gets the new bytes, and no other file
    // is left in the target's folder.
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
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(readFile(path), golden::startupFile());
#endif
}

void tst_Files::badSave_reportsAndLeavesOldFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reasonPart");
    // The folder is made in the data function so that it exists when the row runs; m_dir lives as
    // long as the test object, across all rows.
    QDir(m_dir.path()).mkdir("target-is-a-folder.wsc");
    QTest::newRow("missing folder") << m_dir.filePath("no/such/folder/x.wsc") << "does not exist";
    QTest::newRow("directory as target") << m_dir.filePath("target-is-a-folder.wsc") << "folder";
#ifdef Q_OS_UNIX
    // /dev/zero exists but is a character device, which the save refuses as not a regular file.
    QTest::newRow("device as target") << "/dev/zero" << "not a regular file";
#endif
}

void tst_Files::badSave_reportsAndLeavesOldFile()
{
    QFETCH(QString, path);
    QFETCH(QString, reasonPart);
    Harness h;
    // Listing the folder, hidden entries included, before and after shows that the failed save
    // created nothing, not even a temporary file.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    h.dialog->answers.push_back(path);
    const FakeReports &reports = *h.reports;
    h.window->lblSaveScheme_Click();
    QCOMPARE(reports.captions, QStringList{kNotSaved});
    QVERIFY2(reports.messages.value(0).contains(reasonPart), qPrintable(reports.messages.value(0)));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // The remembered location follows the chosen path even though the save failed.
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
    // An empty turnTime leaves the option alone and a negative power leaves the weapons alone, so
    // each row breaks one thing.
    if (!turnTime.isEmpty())
        s.options.setText(scheme::OptionId::TurnTime, turnTime.toStdString());
    if (lastSlotPower >= 0)
        s.weapons.setField(scheme::kWeaponSlotCount - 1, scheme::WeaponField::Power, std::int16_t(lastSlotPower));
    const QString path = m_dir.filePath("refused.wsc");
    const Bytes old(300, 0x5A);
    QVERIFY(writeFile(path, old));

    const files::SaveResult r = files::save(path, s);
    QVERIFY(!r.ok);
    // The refusal comes before the file is touched, so the 300 bytes of 0x5A read back unchanged.
    QCOMPARE(r.failure.kind, files::FailureKind::Unencodable);
    QCOMPARE(r.failure.reason, reason);
    QCOMPARE(readFile(path), old);
}

void tst_Files::failingWrite_leavesOldFileAndNoTemporary_data()
{
    QTest::addColumn<bool>("secondLink");
    QTest::addColumn<int>("oldSize"); // the limit is 100 bytes: below it, and past it
    // secondLink gives the file a second hard link, the case the row names call written in place
    // rather than replaced by rename.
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
    // m_dir is shared by all rows, so a link left by an earlier row is removed first; ::link fails
    // on a name that already exists.
    QFile::remove(link);
    if (secondLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    // The limit is set only in a child process, leaving the test runner unlimited; the child
    // reports through its exit status.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const scheme::Scheme s = scheme::startupScheme();
        const files::SaveResult r = files::save(path, s);
        // _exit skips the exit handlers and destructors the child shares with the test runner.
        // Status 1 means the save claimed success, 2 that the reason did not end as required.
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
    // Only names containing limited count, so files from other tests in the shared m_dir do not
    // matter.
    QCOMPARE(leftovers(m_dir.path(), {"limited.wsc", "limited-link"}).filter("limited"), QStringList());
    // A hard link shares its data with path, so it too must read back the old bytes.
    if (secondLink)
        QCOMPARE(readFile(link), old);
#endif
}

// QTEST_MAIN creates the QApplication the editor's widgets need and runs every slot of tst_Files.
QTEST_MAIN(tst_Files)

/*
 * Spawns a saver process that keeps saving alternate schemes A and B over one file, kills it with
 * SIGKILL after a random delay, and requires the file to be a whole copy of A or B after every
 * kill. The test and the saver share a 4096-byte mmap of saver.state as a SaverState; the test
 * zeroes it before each spawn and reads it after each kill. Just before each kill the saver's open
 * descriptors are sampled from /proc, to count whether kills land while it writes. One row saves a
 * file with a single name, the other one with a second hard link. At the end enough kills must
 * have landed mid-save and the file must have changed often enough; then a normal save must still
 * succeed.
 */
#include "filebytes.h"
#include "saverstate.h"
#include "schemes.h"
#include "linux_spawn.h"

#include <files/schemefile.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>

using testfiles::Bytes;
using testfiles::firstDifference;
using testfiles::othersIn;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

constexpr int kKills = 250;
// Each kill comes after a uniform delay of 0 to 20 ms once the saver reports it has started.
constexpr int kMaxDelayMicroseconds = 20000;

enum class OpenFile { None, Old, Temporary, OldForWriting };

// Reads the descriptor's flags line in fdinfo as octal; write-only and read-write both count as
// writing. A missing fdinfo or flags line gives false.
bool openForWriting(pid_t pid, const QString &fd)
{
    QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = info.readLine(); !line.isEmpty(); line = info.readLine())
        if (line.startsWith("flags:"))
            return (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) != O_RDONLY;
    return false;
}

// What the saver has open in the folder, looked up just before the kill: the
// old file (reading it, or writing into it), or a temporary (writing the new
// one). The saver runs on while we look, so this is a close sample, not an
// exact one.
OpenFile openFileIn(pid_t pid, const QString &folder, const QString &target)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    OpenFile found = OpenFile::None;
    // Each entry is a descriptor number whose link names the open file.
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = QFile::symLinkTarget(fds + '/' + fd);
        // Descriptors outside the scheme folder are ignored.
        if (!link.startsWith(folder + '/'))
            continue;
        // Any other name in the folder is taken as a temporary and wins at once; a descriptor of
        // the target open for writing wins next, and Old stands only when nothing else is found.
        if (link != target)
            return OpenFile::Temporary;
        if (openForWriting(pid, fd))
            return OpenFile::OldForWriting;
        found = OpenFile::Old;
    }
    return found;
}

} // namespace

class tst_CrashSave : public QObject {
    Q_OBJECT
private slots:
    void sigkillDuringSaves_leavesWholeOldOrWholeNew_data();
    void sigkillDuringSaves_leavesWholeOldOrWholeNew();
};

void tst_CrashSave::sigkillDuringSaves_leavesWholeOldOrWholeNew_data()
{
    QTest::addColumn<bool>("secondLink");
    QTest::newRow("one link: replaced by rename") << false;
    // A second name keeps the save from renaming: every save writes in place.
    QTest::newRow("second link: written in place") << true;
}

// The saver alternates A and B over one file; whenever it dies, the file must be
// all of one of them.
void tst_CrashSave::sigkillDuringSaves_leavesWholeOldOrWholeNew()
{
    QFETCH(bool, secondLink);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("schemes"));
    const QString folder = root.filePath("schemes");
    const QString file = folder + "/churn.wsc";
    const QString statePath = root.filePath("saver.state");

    const scheme::Scheme a = testfiles::variedScheme(testfiles::kSaltA);
    const scheme::Scheme b = testfiles::variedScheme(testfiles::kSaltB);
    const Bytes old = testfiles::oldFilePattern();
    const Bytes bytesA = testfiles::laidOver(a, old), bytesB = testfiles::laidOver(b, old);
    // Identical bytes would pass the whole-A-or-whole-B check whatever the kill did.
    QVERIFY(bytesA != bytesB);
    QVERIFY(writeFile(file, bytesA));
    const QString link = root.filePath("second name.wsc");
    if (secondLink)
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);

    // The 4096 zero bytes give the shared mapping a page to live in; MAP_SHARED makes the saver's
    // writes visible here, and volatile makes each loop read fetch them afresh.
    QVERIFY(writeFile(statePath, Bytes(4096, 0)));
    QFile stateFile(statePath);
    QVERIFY(stateFile.open(QIODevice::ReadWrite));
    void *mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, stateFile.handle(), 0);
    QVERIFY(mapped != MAP_FAILED);
    auto *state = static_cast<volatile SaverState *>(mapped);

    // A fixed seed gives the same sequence of delays on every run.
    std::mt19937 random(0x5c4e3e);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
    // Tracks which scheme the file holds; each saver is started on the other one, so a save that
    // completes changes the file.
    bool fileIsA = true;
    int killedInSave = 0, killsLeavingFiles = 0, tempOpen = 0, oldOpen = 0, writingOpen = 0, flips = 0;
    quint64 saves = 0;
    QSet<QString> leftovers;
    QElapsedTimer timer;
    timer.start();

    for (int kill = 1; kill <= kKills; ++kill) {
        // Zeroed before every spawn, so values the previous saver left are never read as this
        // one's.
        state->started = 0;
        state->inSave = 0;
        state->saves = 0;
        const pid_t pid = testfiles::spawnSaver({"loop", file, statePath, fileIsA ? "B" : "A"});
        QVERIFY(pid > 0);
        QElapsedTimer wait;
        wait.start();
        // Polls every 100 microseconds for up to 10 seconds, giving up early if the saver has
        // already exited.
        while (!state->started && wait.elapsed() < 10000 && ::waitpid(pid, nullptr, WNOHANG) == 0)
            ::usleep(100);
        if (!state->started) {
            ::kill(pid, SIGKILL); // never leave a saver running behind a failed test
            testfiles::waitFor(pid);
            QFAIL("the saver did not start");
        }
        ::usleep(useconds_t(delay(random)));
        // Sampled just before the kill, so the counts show roughly what the saver was doing when
        // it died.
        const OpenFile open = openFileIn(pid, folder, file);
        ::kill(pid, SIGKILL);
        tempOpen += open == OpenFile::Temporary ? 1 : 0;
        oldOpen += open == OpenFile::Old ? 1 : 0;
        writingOpen += open == OpenFile::OldForWriting ? 1 : 0;
        const int status = testfiles::waitFor(pid);
        // A saver that ended by itself was never killed, so the kill proved nothing.
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QStringLiteral("kill %1: the saver ended on its own, status %2").arg(kill).arg(status)));

        killedInSave += state->inSave ? 1 : 0;
        saves += state->saves;
        // Each new name left in the folder is counted and described once, on the kill that first
        // left it.
        for (const QString &name : othersIn(folder, {"churn.wsc"})) {
            if (leftovers.contains(name))
                continue;
            leftovers.insert(name);
            ++killsLeavingFiles;
            const Bytes left = readFile(folder + '/' + name);
            qInfo("kill %d left %s behind: %s", kill, qPrintable(name),
                  left == bytesA ? "a whole copy of A" : left == bytesB ? "a whole copy of B" : "partial bytes");
        }

        const Bytes now = readFile(file);
        if (now == bytesA || now == bytesB) {
            // A flip is counted whenever the file holds the other scheme than it did after the
            // previous kill.
            flips += (now == bytesA) != fileIsA ? 1 : 0;
            fileIsA = now == bytesA;
        } else {
            // Names where the bytes first differ from A and from B.
            QFAIL(qPrintable(QStringLiteral("kill %1 (%2 a save) left %3 bytes, neither A (%4) nor B (%5)")
                                 .arg(kill)
                                 .arg(state->inSave ? "inside" : "outside")
                                 .arg(now.size())
                                 .arg(firstDifference(now, bytesA), firstDifference(now, bytesB))));
        }
    }
    ::munmap(mapped, 4096);

    QStringList leftoverNames = leftovers.values();
    leftoverNames.sort();
    qInfo("%d kills in %lld ms: %d inside a save (%d with the temporary open, %d writing into the file, "
          "%d reading the old file), %d that left a new file behind, %llu saves completed, %d changes of the "
          "file seen; left in the folder: %s",
          kKills, timer.elapsed(), killedInSave, tempOpen, writingOpen, oldOpen, killsLeavingFiles, saves, flips,
          leftoverNames.isEmpty() ? "nothing" : qPrintable(leftoverNames.join(", ")));
    // Unless kills land mid-save and the file really changes hands, this proves nothing.
    QVERIFY2(killedInSave >= kKills / 10, qPrintable(QString::number(killedInSave)));
    QVERIFY2(flips >= 10, qPrintable(QString::number(flips)));
    // The kills must reach the write itself on the path under test.
    QVERIFY2((secondLink ? writingOpen : tempOpen) >= 1, "no kill landed during the write");
    if (secondLink) {
        // A file with a second name is written in place, so no temporary should ever be seen or
        // left behind.
        QCOMPARE(tempOpen, 0);
        QCOMPARE(leftoverNames, QStringList());
    }

    // Whatever the kills left behind, the next save goes through and lands whole.
    const scheme::Scheme &next = fileIsA ? b : a;
    // A normal save over whatever the kills left: it must land whole and must neither add names to
    // the folder nor remove the leftovers.
    const files::SaveResult r = files::save(file, next);
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(readFile(file), fileIsA ? bytesB : bytesA);
    QStringList after = othersIn(folder, {"churn.wsc"});
    after.sort();
    QCOMPARE(after, leftoverNames);
    if (secondLink) {
        // Both names still point at one inode, so they read the same bytes.
        QCOMPARE(readFile(link), readFile(file)); // never split
    }
}

QTEST_GUILESS_MAIN(tst_CrashSave)
#include "tst_linux_crash_save.moc"

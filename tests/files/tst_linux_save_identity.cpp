#include "editorharness.h"
#include "schemes.h"
#include "linux_spawn.h"
#include "linux_userns.h"

#include <files/schemefile.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using testfiles::Bytes;

namespace {

constexpr qint64 kOneGigabyte = qint64(1) << 30;
constexpr qint64 kRandomSize = qint64(64) << 20;
// Far above what a save needs, and far below what reading the file would
// take: the 64 MB file sixteen times over, the gigabyte 256 times.
constexpr qint64 kMemoryBudgetKb = 4 * 1024;
constexpr blkcnt_t kBookkeepingBlocks = 64; // 512-byte blocks
constexpr uid_t kStranger = 1234;
constexpr uid_t kSaver = 1235;
constexpr gid_t kSharedGroup = 4321;

enum class Case {
    HardLink,
    UserXattr,
    AclEntry,
    NoDumpFlag,
    OtherOwnerGroupWritable,
    FolderTakesNoNewNames,
    WriteOnly,
    Sparse,
    SparseLinked,
    Random,
};

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// What the system's own tools say about the file: the identity a user sees.
QString toolSays(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 did not run (scripts/test.sh installs it)").arg(program);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

QString identityOf(const QString &path)
{
    return toolSays("getfacl", {"--absolute-names", path})
        + toolSays("getfattr", {"--absolute-names", "-d", "-m", "-", path})
        + toolSays("lsattr", {"-d", path});
}

// 0, or the errno of the step that failed.
int setInodeFlag(const QString &path, int flag, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int flags = 0;
    int error = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
    flags = on ? flags | flag : flags & ~flag;
    if (error == 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
        error = errno;
    ::close(fd);
    return error;
}

// Takes the immutable flag off again whatever the test did, or the folder
// could not be cleaned up.
struct ImmutableFolder {
    QString path;
    ~ImmutableFolder()
    {
        if (!path.isEmpty())
            setInodeFlag(path, FS_IMMUTABLE_FL, false);
    }
};

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = f.readLine(); !line.isEmpty(); line = f.readLine())
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak resident size starts again from the current one.
bool resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

bool makeFile(const QString &path, const Bytes &head, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, head.data(), head.size()) == ssize_t(head.size()) && ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

Bytes randomBytes(std::size_t size)
{
    Bytes bytes(size);
    std::mt19937_64 random(0x11edu);
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t v = random();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            bytes[i + k] = std::uint8_t(v >> (8 * k));
    }
    return bytes;
}

Bytes firstBytes(const Bytes &bytes, std::size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(n, bytes.size())));
}

} // namespace

Q_DECLARE_METATYPE(Case)

class tst_SaveIdentity : public QObject {
    Q_OBJECT
public:
    static void initMain() { testfiles::becomeRootOfMappedNamespace(); }
private slots:
    void initTestCase();
    void save_keepsWhatTheFileIs_data();
    void save_keepsWhatTheFileIs();
    void save_holdsNoFileInMemory_data();
    void save_holdsNoFileInMemory();
};

void tst_SaveIdentity::initTestCase()
{
    look::installFontSubstitutions();
}

void tst_SaveIdentity::save_keepsWhatTheFileIs_data()
{
    QTest::addColumn<Case>("fileCase");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<QString>("method");

    QTest::newRow("second hard link") << Case::HardLink << false << "in place";
    QTest::newRow("user.* extended attribute") << Case::UserXattr << false << "replaced";
    QTest::newRow("ACL entry u:nobody:rw") << Case::AclEntry << false << "replaced";
    QTest::newRow("no-dump flag (chattr +d)") << Case::NoDumpFlag << false << "replaced";
    QTest::newRow("group-writable, another user's, saved by a group member")
        << Case::OtherOwnerGroupWritable << true << "in place";
    QTest::newRow("folder takes no new names (chattr +i)") << Case::FolderTakesNoNewNames << false << "in place";
    QTest::newRow("write-only file (0222), saved by its owner") << Case::WriteOnly << true << "in place";
    QTest::newRow("1 GiB sparse, valid scheme at its start") << Case::Sparse << false << "replaced";
    QTest::newRow("1 GiB sparse with a second link") << Case::SparseLinked << false << "in place";
    QTest::newRow("64 MB of random bytes") << Case::Random << false << "replaced";
}

// Each case through the real save: the editor's command where root can show
// it, the saver process as another user where it cannot.
void tst_SaveIdentity::save_keepsWhatTheFileIs()
{
    QFETCH(Case, fileCase);
    QFETCH(bool, otherUser);
    QFETCH(QString, method);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    QVERIFY(QDir(root.path()).mkdir("schemes"));
    const QString folder = root.filePath("schemes");
    // Anyone may add names here, so only the case itself can stop a rename.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString path = folder + "/scheme.wsc";
    const QString secondName = folder + "/other name.wsc";
    const QByteArray native = QFile::encodeName(path);

    const bool huge = fileCase == Case::Sparse || fileCase == Case::SparseLinked;
    // The old file in full, except for the sparse ones, which are their head and a length.
    Bytes old = testfiles::oldFilePattern();
    qint64 size = qint64(old.size());
    if (huge) {
        old = testfiles::laidOver(testfiles::variedScheme(testfiles::kSaltA), {});
        size = kOneGigabyte;
    } else if (fileCase == Case::Random) {
        old = randomBytes(std::size_t(kRandomSize));
        size = kRandomSize;
    }
    QVERIFY(makeFile(path, old, size));

    ImmutableFolder immutable;
    switch (fileCase) {
    case Case::HardLink:
    case Case::SparseLinked:
        QCOMPARE(::link(native.constData(), QFile::encodeName(secondName).constData()), 0);
        break;
    case Case::UserXattr:
        QCOMPARE(::setxattr(native.constData(), "user.tournament", "spring cup", 10, 0), 0);
        break;
    case Case::AclEntry:
        QCOMPARE(QProcess::execute("setfacl", {"-m", "u:nobody:rw", path}), 0);
        break;
    case Case::NoDumpFlag:
        QCOMPARE(setInodeFlag(path, FS_NODUMP_FL, true), 0);
        break;
    case Case::OtherOwnerGroupWritable:
        if (!testfiles::rootOnlyReason().empty())
            QSKIP(("giving the file to another user " + testfiles::rootOnlyReason()).c_str());
        QCOMPARE(::chown(native.constData(), kStranger, kSharedGroup), 0);
        QCOMPARE(::chmod(native.constData(), 0664), 0);
        break;
    case Case::FolderTakesNoNewNames: {
        // Only the initial namespace's CAP_LINUX_IMMUTABLE sets it: a user
        // namespace's root gets EPERM too.
        const int error = setInodeFlag(folder, FS_IMMUTABLE_FL, true);
        if (error == EPERM)
            QSKIP("setting the immutable flag needs root (CAP_LINUX_IMMUTABLE)");
        QVERIFY2(error != ENOTTY && error != EOPNOTSUPP, "this file system has no immutable flag");
        QVERIFY2(error == 0, std::strerror(error));
        immutable.path = folder;
        break;
    }
    case Case::WriteOnly:
        if (!testfiles::rootOnlyReason().empty())
            QSKIP(("giving the file to another user " + testfiles::rootOnlyReason()).c_str());
        QCOMPARE(::chown(native.constData(), kSaver, kSaver), 0);
        QCOMPARE(::chmod(native.constData(), 0222), 0);
        break;
    case Case::Sparse:
    case Case::Random:
        break;
    }

    const struct stat before = statOf(path);
    const QString identityBefore = identityOf(path);
    const scheme::Scheme saved = otherUser ? testfiles::variedScheme(testfiles::kSaltB)
                                           : scheme::startupScheme();

    QElapsedTimer timer;
    QString said;
    if (otherUser) {
        const gid_t group = fileCase == Case::WriteOnly ? kSaver : kSharedGroup;
        QByteArray output;
        timer.start();
        const int status = testfiles::runSaver(
            {"as", QString::number(kSaver), QString::number(group), path}, output);
        said = QString::fromLocal8Bit(output).trimmed();
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(said));
    } else {
        Harness h;
        h.dialog->answers.push_back(path);
        const FakeReports &reports = *h.reports;
        timer.start();
        h.window->lblSaveScheme_Click();
        QCOMPARE(reports.captions, QStringList{SaveReport::caption()});
    }
    const qint64 elapsed = timer.elapsed();

    const struct stat after = statOf(path);
    const QString took = after.st_ino == before.st_ino ? QStringLiteral("in place") : QStringLiteral("replaced");
    // The saver's time includes starting its process. Figures only: on a busy
    // machine a sound save and one that fills the holes take the same order of
    // time; the block count below tells them apart.
    qInfo("%s | %s | %lld ms | blocks %lld -> %lld", QTest::currentDataTag(), qPrintable(took),
          elapsed, qlonglong(before.st_blocks), qlonglong(after.st_blocks));
    if (otherUser)
        QCOMPARE(said, took);
    QCOMPARE(took, method);

    // The bytes: the head is the new scheme laid over the old head; not one
    // byte after it changed, and the length is the old one.
    QCOMPARE(qint64(after.st_size), size);
    const Bytes now = huge ? Bytes() : readFile(path);
    if (huge) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(4096);
        QCOMPARE(Bytes(head.begin(), head.begin() + 229), testfiles::laidOver(saved, firstBytes(old, 229)));
        QVERIFY(head.mid(229).count('\0') == head.size() - 229);
    } else {
        QCOMPARE(firstBytes(now, 229), testfiles::laidOver(saved, firstBytes(old, 229)));
        QVERIFY2(std::equal(now.begin() + 229, now.end(), old.begin() + 229), "a byte after 229 changed");
    }

    // What the file is: owner, mode, links, attributes, ACL, flags, disk use.
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    QCOMPARE(identityOf(path), identityBefore);
    // A new inode may need a block of file-system bookkeeping more (an extent
    // index for 64 MB); a filled hole would be thousands.
    QVERIFY2(after.st_blocks <= before.st_blocks + kBookkeepingBlocks,
             "the save took more disk space than the file had");
    if (before.st_nlink > 1)
        QCOMPARE(statOf(secondName).st_ino, after.st_ino);
    QStringList others = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    others.removeAll("scheme.wsc");
    others.removeAll("other name.wsc");
    QCOMPARE(others, QStringList());
}

void tst_SaveIdentity::save_holdsNoFileInMemory_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("secondLink");

    QTest::newRow("64 MB of random bytes, replaced") << kRandomSize << true << false;
    QTest::newRow("1 GiB sparse, replaced") << kOneGigabyte << false << false;
    QTest::newRow("1 GiB sparse with a second link, in place") << kOneGigabyte << false << true;
}

// The file layer's save alone: the command around it also builds the report
// window, whose fonts and pictures (and, under the sanitizers, their
// bookkeeping) vary with the machine and have nothing to do with the file.
void tst_SaveIdentity::save_holdsNoFileInMemory()
{
    QFETCH(qint64, size);
    QFETCH(bool, random);
    QFETCH(bool, secondLink);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("scheme.wsc");
    const Bytes head = random ? randomBytes(std::size_t(size)) : testfiles::oldFilePattern();
    QVERIFY(makeFile(path, head, size));
    if (secondLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("second.wsc")).constData()), 0);

    const qint64 residentKb = statusKb("VmRSS:");
    QVERIFY(resetPeakMemory());
    const files::SaveResult result = files::save(path, scheme::startupScheme());
    const qint64 memoryKb = statusKb("VmHWM:") - residentKb;
    qInfo("%s | peak resident size grew by %lld KiB", QTest::currentDataTag(), memoryKb);

    QVERIFY2(result.ok, qPrintable(result.failure.reason));
    QCOMPARE(result.method, secondLink ? files::SaveMethod::InPlace : files::SaveMethod::Replaced);
    QCOMPARE(QFileInfo(path).size(), size);
    QVERIFY2(memoryKb < kMemoryBudgetKb, qPrintable(QString::number(memoryKb) + " KiB"));
}

QTEST_MAIN(tst_SaveIdentity)
#include "tst_linux_save_identity.moc"

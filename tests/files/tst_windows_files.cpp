#include "filebytes.h"
#include "saverstate.h"
#include "schemes.h"

#include "../../files/src/windows_faults.h"

#include <files/schemefile.h>

#include <startupfile.h>
#include <testplatform.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include <windows.h>
#include <psapi.h>

using testfiles::Bytes;
using testfiles::firstDifference;
using testfiles::othersIn;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// A byte of the big file's tail that depends on its offset, so that a tail
// moved, cut or zeroed anywhere shows.
std::uint8_t tailByte(std::uint64_t offset)
{
    return std::uint8_t((offset * 2654435761u) >> 13);
}

constexpr std::uint64_t kBigSize = 64ull << 20;
constexpr std::size_t kChunk = 1 << 20;

// Writes the 64 MB file in chunks: its head, then the offset pattern.
bool writeBigFile(const QString &path, const Bytes &head)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(int(kChunk), 0);
    for (std::uint64_t offset = 0; offset < kBigSize; offset += kChunk) {
        for (std::size_t i = 0; i < kChunk; ++i)
            chunk[int(i)] = char(offset + i < head.size() ? head[offset + i] : tailByte(offset + i));
        if (f.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

// Where the big file's tail first differs from the pattern, or -1.
qint64 tailDifference(const QString &path, std::size_t headLength)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || std::uint64_t(f.size()) != kBigSize)
        return 0;
    for (std::uint64_t offset = 0; offset < kBigSize; offset += kChunk) {
        const QByteArray chunk = f.read(qint64(kChunk));
        for (std::size_t i = 0; i < std::size_t(chunk.size()); ++i)
            if (offset + i >= headLength && std::uint8_t(chunk[int(i)]) != tailByte(offset + i))
                return qint64(offset + i);
    }
    return -1;
}

// The working set now and at its highest so far, in bytes; zeros where the system gives none.
PROCESS_MEMORY_COUNTERS memoryNow()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return PROCESS_MEMORY_COUNTERS{};
    return counters;
}

// The file held open by another program (the game, say) for as long as this lives.
class HeldOpen {
public:
    HeldOpen(const QString &path, DWORD share)
        : m_h(::CreateFileW(native(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_h);
    }
    bool ok() const { return m_h != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_h;
};

enum class Make { File, BigFile, Folder, Nothing, Device, Pipe };

// What a save must have left: the scheme laid over these old bytes.
Bytes savedOver(const scheme::Scheme &s, const Bytes &old)
{
    return testfiles::laidOver(s, old);
}

// Starts the command line as it stands, in `folder` when given; `program`
// names the file to run where the line's first word would be searched for
// or given an .exe.
bool startProcess(PROCESS_INFORMATION &process, std::wstring commandLine, const QString &folder = {},
                  const std::wstring &program = {})
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    process = PROCESS_INFORMATION{};
    const std::wstring dir = native(folder);
    return ::CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr, nullptr,
                            FALSE, 0, nullptr, folder.isEmpty() ? nullptr : dir.c_str(), &startup, &process);
}

DWORD waitForExit(PROCESS_INFORMATION &process)
{
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    process = PROCESS_INFORMATION{};
    return code;
}

// Where the system says an open handle of the path leads, or an empty string.
QString finalPathOf(const QString &path)
{
    HANDLE h = ::CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    wchar_t buffer[1024] = {};
    const DWORD n = ::GetFinalPathNameByHandleW(h, buffer, 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle(h);
    return n > 0 && n < 1024 ? QString::fromWCharArray(buffer, int(n)) : QString();
}

// A symbolic link `name` in `folder` to `target` there. Windows makes one
// with CreateSymbolicLinkW (given the right to); Wine's is a stub that makes
// nothing, but Wine starts a Unix program as readily as its own, and shows
// a Unix symlink as the file it leads to. Empty when made, else why not.
QString makeSymlink(const QString &folder, const QString &name, const QString &target)
{
    if (testplatform::underWine()) {
        PROCESS_INFORMATION ln{};
        if (!startProcess(ln, L"ln -s " + target.toStdWString() + L" " + name.toStdWString(), folder,
                          L"Z:\\bin\\ln"))
            return QStringLiteral("Wine could not start ln: error %1").arg(::GetLastError());
        // Wine gives no handle of a Unix process to wait on: the link shows when it is made.
    } else if (!::CreateSymbolicLinkW(native(folder + '/' + name).c_str(), native(target).c_str(),
                                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        return QStringLiteral("CreateSymbolicLinkW: error %1").arg(::GetLastError());
    }
    QElapsedTimer wait;
    wait.start();
    while (finalPathOf(folder + '/' + name) != finalPathOf(folder + '/' + target) && wait.elapsed() < 10000)
        ::Sleep(10);
    if (finalPathOf(folder + '/' + name) != finalPathOf(folder + '/' + target))
        return QStringLiteral("the link does not lead to the target");
    return {};
}

void removeSymlink(const QString &folder, const QString &name)
{
    if (!testplatform::underWine()) {
        ::DeleteFileW(native(folder + '/' + name).c_str());
        return;
    }
    PROCESS_INFORMATION rm{};
    if (!startProcess(rm, L"rm -f " + name.toStdWString(), folder, L"Z:\\bin\\rm"))
        return;
    QElapsedTimer wait;
    wait.start();
    while (othersIn(folder, {}).contains(name) && wait.elapsed() < 10000)
        ::Sleep(10);
}

// What a save under a fault table must leave: the new scheme at the chosen
// name, the old one there and a report, or a report naming the one file that
// holds the new scheme.
enum class Outcome { New, Old, Elsewhere };

using FaultTable = std::vector<files::detail::faults::Fault>;

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(FaultTable)

Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(files::FailureKind)
Q_DECLARE_METATYPE(files::SaveMethod)

class tst_WindowsFiles : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void save_data();
    void save();
    void saveRefused_data();
    void saveRefused();
    void save_keepsAttributesAndCreationTime();
    void bigFile_tailCarriedOverInChunks_data();
    void bigFile_tailCarriedOverInChunks();
    void heldOpenByAnother_data();
    void heldOpenByAnother();
    void killedSave_leavesWholeOldOrWholeNew_data();
    void killedSave_leavesWholeOldOrWholeNew();
    void faultyStep_leavesOldOrNewOrSaysWhere_data();
    void faultyStep_leavesOldOrNewOrSaysWhere();
    void heldForAMoment_saveWaitsItOut();
    void symlink_keptAndItsTargetSaved_data();
    void symlink_keptAndItsTargetSaved();
    void cleanup();
};

void tst_WindowsFiles::cleanup()
{
    files::detail::faults::clear();
}

void tst_WindowsFiles::load_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<files::FailureKind>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("reasonPart");

    using K = files::FailureKind;
    const Bytes good = savedOver(testfiles::variedScheme(testfiles::kSaltA), testfiles::oldFilePattern());
    Bytes turn120 = good;
    turn120[27] = 120;
    const Bytes short220(good.begin(), good.begin() + 220);

    QTest::newRow("whole scheme, 300 bytes") << Make::File << good << false << true << K::NoPath << 0 << "";
    QTest::newRow("read-only attribute") << Make::File << good << true << true << K::NoPath << 0 << "";
    QTest::newRow("64 MB file") << Make::BigFile << good << false << true << K::NoPath << 0 << "";
    QTest::newRow("220 bytes") << Make::File << short220 << false << false << K::TooShort << 221 << "holds 220 bytes";
    QTest::newRow("0 bytes") << Make::File << Bytes{} << false << false << K::TooShort << 6 << "holds 0 bytes";
    QTest::newRow("Turn Time 120") << Make::File << turn120 << false << false << K::BadValue << 28
                                   << "\"Turn Time (secs)\" is 120";
    QTest::newRow("folder") << Make::Folder << Bytes{} << false << false << K::NotRegular << 0 << "folder";
    QTest::newRow("missing file") << Make::Nothing << Bytes{} << false << false << K::Missing << 0
                                  << "does not exist";
    QTest::newRow("NUL") << Make::Device << Bytes{} << false << false << K::NotRegular << 0 << "not a regular file";
    QTest::newRow("named pipe") << Make::Pipe << Bytes{} << false << false << K::NotRegular << 0
                                << "not a regular file";
}

void tst_WindowsFiles::load()
{
    QFETCH(Make, make);
    QFETCH(Bytes, bytes);
    QFETCH(bool, readOnly);
    QFETCH(bool, ok);
    QFETCH(files::FailureKind, kind);
    QFETCH(int, position);
    QFETCH(QString, reasonPart);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath("scheme.wsc");
    HANDLE pipe = INVALID_HANDLE_VALUE;
    switch (make) {
    case Make::File: QVERIFY(writeFile(path, bytes)); break;
    case Make::BigFile: QVERIFY(writeBigFile(path, bytes)); break;
    case Make::Folder: QVERIFY(QDir(dir.path()).mkdir("scheme.wsc")); break;
    case Make::Nothing: break;
    case Make::Device: path = QStringLiteral("NUL"); break;
    case Make::Pipe:
        path = QStringLiteral("\\\\.\\pipe\\vallorn-load-%1").arg(::GetCurrentProcessId());
        pipe = ::CreateNamedPipeW(native(path).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
        break;
    }
    if (readOnly)
        QVERIFY(::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY));

    const files::LoadResult r = files::load(path);
    if (pipe != INVALID_HANDLE_VALUE)
        ::CloseHandle(pipe);
    if (readOnly)
        ::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_NORMAL);

    QVERIFY2(r.ok() == ok, qPrintable(r.failure.reason));
    if (ok) {
        QCOMPARE(r.scheme->weapons, testfiles::variedScheme(testfiles::kSaltA).weapons);
        return;
    }
    QCOMPARE(r.failure.kind, kind);
    QCOMPARE(r.failure.position, position);
    QVERIFY2(r.failure.reason.contains(reasonPart), qPrintable(r.failure.reason));
    QVERIFY2(r.failure.reason.endsWith('.'), qPrintable(r.failure.reason));
}

enum class Before { Nothing, File, SecondLink };
Q_DECLARE_METATYPE(Before)

void tst_WindowsFiles::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Before>("before");
    QTest::addColumn<Bytes>("old");
    QTest::addColumn<files::SaveMethod>("method");

    using M = files::SaveMethod;
    const Bytes pattern = testfiles::oldFilePattern();
    const Bytes shorter(pattern.begin(), pattern.begin() + 50);
    QTest::newRow("new file") << "new.wsc" << Before::Nothing << Bytes{} << M::Replaced;
    QTest::newRow("over a 300-byte file") << "plain.wsc" << Before::File << pattern << M::Replaced;
    QTest::newRow("over a 50-byte file") << "short.wsc" << Before::File << shorter << M::Replaced;
    QTest::newRow("second hard link") << "linked.wsc" << Before::SecondLink << pattern << M::InPlace;
    QTest::newRow("non-ASCII name, new") << QStringLiteral("Schémas/ÄÖ 名前.wsc") << Before::Nothing << Bytes{}
                                         << M::Replaced;
    QTest::newRow("non-ASCII name, over a file")
        << QStringLiteral("Schémas/ÄÖ 名前.wsc") << Before::File << pattern << M::Replaced;
    // Past MAX_PATH (260), where the plain wide API refuses a name.
    const QString deep = QString(100, 'd') + '/' + QString(100, 'e') + '/' + QString(60, 'f') + ".wsc";
    QTest::newRow("path past MAX_PATH") << deep << Before::File << pattern << M::Replaced;
}

// Each save lays the scheme over the old bytes exactly, tells truly how it
// put them there, leaves no other file behind, and can be read back.
void tst_WindowsFiles::save()
{
    QFETCH(QString, name);
    QFETCH(Before, before);
    QFETCH(Bytes, old);
    QFETCH(files::SaveMethod, method);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString path = root.filePath(name);
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QStringList expected{QFileInfo(path).fileName()};
    const QString link = folder + "/second name.wsc";
    if (before != Before::Nothing)
        QVERIFY(writeFile(path, old));
    if (before == Before::SecondLink) {
        QVERIFY(::CreateHardLinkW(native(link).c_str(), native(path).c_str(), nullptr));
        expected << "second name.wsc";
    }

    const scheme::Scheme s = before == Before::Nothing ? scheme::startupScheme()
                                                       : testfiles::variedScheme(testfiles::kSaltB);
    const files::SaveResult r = files::save(path, s);
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(r.method, method);

    const Bytes want = before == Before::Nothing ? golden::startupFile() : savedOver(s, old);
    const Bytes got = readFile(path);
    QVERIFY2(got == want, qPrintable(firstDifference(got, want)));
    if (before == Before::Nothing)
        QCOMPARE(got.size(), size_t(scheme::SchemeFileCodec::kWrittenLength));
    if (before == Before::SecondLink)
        QVERIFY2(readFile(link) == want, "the second name does not see the new bytes");
    QCOMPARE(othersIn(folder, expected), QStringList());
    // The exact name, as the folder lists it.
    QVERIFY(QDir(folder).entryList(QDir::Files).contains(QFileInfo(path).fileName()));

    const files::LoadResult back = files::load(path);
    QVERIFY2(back.ok(), qPrintable(back.failure.reason));
    QCOMPARE(back.scheme->weapons, s.weapons);
}

void tst_WindowsFiles::saveRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Make>("make");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<files::FailureKind>("kind");
    QTest::addColumn<QString>("reasonPart");

    using K = files::FailureKind;
    QTest::newRow("read-only attribute") << "kept.wsc" << Make::File << true << K::Unwritable << "read-only";
    QTest::newRow("missing folder") << "no/such/folder/x.wsc" << Make::Nothing << false << K::FolderMissing
                                    << "does not exist";
    QTest::newRow("folder as target") << "folder.wsc" << Make::Folder << false << K::NotRegular << "folder";
    QTest::newRow("NUL as target") << "NUL" << Make::Device << false << K::NotRegular << "not a regular file";
}

// A refused save says why in whole sentences, and leaves the folder as it was.
void tst_WindowsFiles::saveRefused()
{
    QFETCH(QString, name);
    QFETCH(Make, make);
    QFETCH(bool, readOnly);
    QFETCH(files::FailureKind, kind);
    QFETCH(QString, reasonPart);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = make == Make::Device ? name : dir.filePath(name);
    const Bytes old = testfiles::oldFilePattern();
    if (make == Make::File)
        QVERIFY(writeFile(path, old));
    if (make == Make::Folder)
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (readOnly)
        QVERIFY(::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    const QStringList before = othersIn(dir.path(), {});

    const files::SaveResult r = files::save(path, testfiles::variedScheme(testfiles::kSaltB));
    QVERIFY(!r.ok);
    QCOMPARE(r.failure.kind, kind);
    QVERIFY2(r.failure.reason.contains(reasonPart), qPrintable(r.failure.reason));
    QVERIFY2(r.failure.reason.endsWith(" The file was not changed."), qPrintable(r.failure.reason));
    if (make == Make::File)
        QVERIFY(readFile(path) == old);
    if (readOnly) {
        QCOMPARE(::GetFileAttributesW(native(path).c_str()), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
        ::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    QCOMPARE(othersIn(dir.path(), {}), before);
}

// A replaced file is a new file: it must take over what the old one was.
void tst_WindowsFiles::save_keepsAttributesAndCreationTime()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("marked.wsc");
    const Bytes old = testfiles::oldFilePattern();
    QVERIFY(writeFile(path, old));
    const DWORD marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    QVERIFY(::SetFileAttributesW(native(path).c_str(), marks));
    // A creation time no new file could have.
    SYSTEMTIME when{2001, 2, 0, 3, 4, 5, 6, 0};
    FILETIME created{};
    QVERIFY(::SystemTimeToFileTime(&when, &created));
    {
        HANDLE h = ::CreateFileW(native(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        const BOOL set = ::SetFileTime(h, &created, nullptr, nullptr);
        ::CloseHandle(h);
        QVERIFY(set);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    QVERIFY(::GetFileAttributesExW(native(path).c_str(), GetFileExInfoStandard, &data));
    const bool creationKept = ::CompareFileTime(&data.ftCreationTime, &created) == 0;

    const scheme::Scheme s = testfiles::variedScheme(testfiles::kSaltB);
    const files::SaveResult r = files::save(path, s);
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(r.method, files::SaveMethod::Replaced);
    QVERIFY(readFile(path) == savedOver(s, old));
    QVERIFY(::GetFileAttributesExW(native(path).c_str(), GetFileExInfoStandard, &data));
    QCOMPARE(data.dwFileAttributes & (marks | FILE_ATTRIBUTE_READONLY), marks);
    QCOMPARE(othersIn(dir.path(), {"marked.wsc"}), QStringList());
    if (!creationKept && testplatform::underWine())
        QSKIP("Wine does not keep a creation time set by SetFileTime, so the old file has none of its own to carry "
              "over (attributes and bytes were checked)");
    QVERIFY(creationKept);
    QVERIFY2(::CompareFileTime(&data.ftCreationTime, &created) == 0, "the new file has a creation time of its own");
}

void tst_WindowsFiles::bigFile_tailCarriedOverInChunks_data()
{
    QTest::addColumn<bool>("secondLink");
    QTest::addColumn<files::SaveMethod>("method");
    QTest::newRow("one link: replaced, tail copied") << false << files::SaveMethod::Replaced;
    QTest::newRow("second link: written in place") << true << files::SaveMethod::InPlace;
}

// The 64 MB after the head come through unchanged, without the save holding them all in memory.
void tst_WindowsFiles::bigFile_tailCarriedOverInChunks()
{
    QFETCH(bool, secondLink);
    QFETCH(files::SaveMethod, method);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.wsc");
    const Bytes oldHead = testfiles::oldFilePattern();
    QVERIFY(writeBigFile(path, oldHead));
    if (secondLink)
        QVERIFY(::CreateHardLinkW(native(dir.filePath("second.wsc")).c_str(), native(path).c_str(), nullptr));

    const scheme::Scheme s = testfiles::variedScheme(testfiles::kSaltB);
    const PROCESS_MEMORY_COUNTERS before = memoryNow();
    QElapsedTimer timer;
    timer.start();
    const files::SaveResult r = files::save(path, s);
    const qint64 ms = timer.elapsed();
    const std::uint64_t peakAfter = memoryNow().PeakWorkingSetSize;
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(r.method, method);
    qInfo("64 MB save: %lld ms; working set %.1f MB before, peak %.1f MB before and %.1f MB after", ms,
          before.WorkingSetSize / 1048576.0, before.PeakWorkingSetSize / 1048576.0, peakAfter / 1048576.0);

    const Bytes want = savedOver(s, oldHead);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(std::uint64_t(saved.size()), kBigSize);
    const QByteArray start = saved.read(qint64(want.size()));
    const Bytes head(start.begin(), start.end());
    QVERIFY2(head == want, qPrintable(firstDifference(head, want)));
    saved.close();
    QCOMPARE(tailDifference(path, want.size()), qint64(-1));
    QCOMPARE(othersIn(dir.path(), {"big.wsc", "second.wsc"}), QStringList());

    if (peakAfter == 0)
        QSKIP("no working set figures from GetProcessMemoryInfo here");
    // Reading the tail whole would lift the peak 64 MB over the working set the
    // save started from; chunks lift it by about one.
    const std::uint64_t allowed = std::max<std::uint64_t>(before.PeakWorkingSetSize, before.WorkingSetSize + (16u << 20));
    QVERIFY2(peakAfter <= allowed,
             qPrintable(QStringLiteral("the save lifted the peak working set %1 MB over the working set it started from")
                            .arg(qint64(peakAfter - before.WorkingSetSize) >> 20)));
}

void tst_WindowsFiles::heldOpenByAnother_data()
{
    QTest::addColumn<DWORD>("share");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("saves");

    QTest::newRow("no sharing") << DWORD(0) << false << false;
    // Reading allowed: a new file cannot take the name, nor can the old one be written.
    QTest::newRow("read sharing") << DWORD(FILE_SHARE_READ) << true << false;
    QTest::newRow("read and write sharing") << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE) << true << true;
    // Wine will not rename over a file open elsewhere, so there this save is
    // written in place; Windows' ReplaceFileW may replace it instead.
    QTest::newRow("all sharing") << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) << true << true;
}

// The game may hold the scheme open while the editor loads or saves it: what
// its sharing allows works, what it does not is reported and changes nothing.
void tst_WindowsFiles::heldOpenByAnother()
{
    QFETCH(DWORD, share);
    QFETCH(bool, loads);
    QFETCH(bool, saves);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("held.wsc");
    const scheme::Scheme a = testfiles::variedScheme(testfiles::kSaltA);
    const scheme::Scheme b = testfiles::variedScheme(testfiles::kSaltB);
    const Bytes old = savedOver(a, testfiles::oldFilePattern());
    QVERIFY(writeFile(path, old));

    files::LoadResult loaded;
    files::SaveResult saved;
    {
        HeldOpen held(path, share);
        QVERIFY(held.ok());
        loaded = files::load(path);
        saved = files::save(path, b);
    }
    qInfo("load %s; save %s", loaded.ok() ? "worked" : qPrintable(loaded.failure.reason),
          saved.ok ? (saved.method == files::SaveMethod::Replaced ? "replaced the file" : "wrote in place")
                   : qPrintable(saved.failure.reason));

    QVERIFY2(loaded.ok() == loads, qPrintable(loaded.failure.reason));
    if (loaded.ok())
        QCOMPARE(loaded.scheme->weapons, a.weapons);
    else
        QVERIFY2(loaded.failure.reason.contains("does not share"), qPrintable(loaded.failure.reason));
    QVERIFY2(saved.ok == saves, qPrintable(saved.failure.reason));
    if (saved.ok) {
        QVERIFY(readFile(path) == savedOver(b, old));
    } else {
        QVERIFY2(saved.failure.reason.contains("does not share"), qPrintable(saved.failure.reason));
        QVERIFY(readFile(path) == old);
    }
    QCOMPARE(othersIn(dir.path(), {"held.wsc"}), QStringList());
}

void tst_WindowsFiles::killedSave_leavesWholeOldOrWholeNew_data()
{
    QTest::addColumn<bool>("secondLink");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("maxDelayMs");
    QTest::newRow("one link: replaced") << false << 300 << 40;
    // Big enough that kills land while the tail is copied.
    QTest::newRow("one link, 8 MB: replaced") << false << (8 << 20) << 400;
    QTest::newRow("second link: written in place") << true << 300 << 40;
}

// A saver alternates A and B over one file; wherever TerminateProcess stops
// it, the file must be all of one of them, and nothing half-written may stay.
void tst_WindowsFiles::killedSave_leavesWholeOldOrWholeNew()
{
    QFETCH(bool, secondLink);
    QFETCH(int, oldSize);
    QFETCH(int, maxDelayMs);
    constexpr int kKills = 12;

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("schemes"));
    const QString folder = root.filePath("schemes");
    const QString file = folder + "/churn.wsc";
    const QString statePath = root.filePath("saver.state");
    const QString saver = QCoreApplication::applicationDirPath() + "/" WIN_SAVER_NAME;

    Bytes old = testfiles::oldFilePattern();
    old.resize(size_t(oldSize), 0x5A);
    const Bytes bytesA = savedOver(testfiles::variedScheme(testfiles::kSaltA), old);
    const Bytes bytesB = savedOver(testfiles::variedScheme(testfiles::kSaltB), old);
    QVERIFY(writeFile(file, bytesA));
    QStringList names{"churn.wsc"};
    if (secondLink) {
        QVERIFY(::CreateHardLinkW(native(folder + "/second.wsc").c_str(), native(file).c_str(), nullptr));
        names << "second.wsc";
    }

    QVERIFY(writeFile(statePath, Bytes(4096, 0)));
    HANDLE stateFile = ::CreateFileW(native(statePath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(stateFile != INVALID_HANDLE_VALUE);
    HANDLE mapping = ::CreateFileMappingW(stateFile, nullptr, PAGE_READWRITE, 0, sizeof(SaverState), nullptr);
    QVERIFY(mapping);
    auto *state = static_cast<volatile SaverState *>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(SaverState)));
    QVERIFY(state);

    std::mt19937 random(0x5c4e3e + oldSize);
    std::uniform_int_distribution<int> delay(0, maxDelayMs);
    bool fileIsA = true;
    int killedInSave = 0, flips = 0, leftBehind = 0;
    quint64 saves = 0;
    QElapsedTimer timer;
    timer.start();
    QString failure;
    for (int kill = 1; kill <= kKills && failure.isEmpty(); ++kill) {
        state->started = 0;
        state->inSave = 0;
        state->saves = 0;
        PROCESS_INFORMATION process{};
        QVERIFY2(startProcess(process, L"\"" + native(saver) + L"\" \"" + native(file) + L"\" \""
                                           + native(statePath) + L"\" " + (fileIsA ? L"B" : L"A")),
                 qPrintable(QStringLiteral("CreateProcessW: error %1").arg(::GetLastError())));
        QElapsedTimer wait;
        wait.start();
        while (!state->started && wait.elapsed() < 20000
               && ::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            ::Sleep(1);
        if (state->started) {
            ::Sleep(DWORD(delay(random)));
            ::TerminateProcess(process.hProcess, 99);
        } else {
            ::TerminateProcess(process.hProcess, 99); // never leave a saver running behind a failed test
        }
        const DWORD code = waitForExit(process);
        if (!state->started) {
            failure = QStringLiteral("kill %1: the saver did not start (exit code %2)").arg(kill).arg(code);
            break;
        }
        if (code != 99) {
            failure = QStringLiteral("kill %1: the saver ended on its own, exit code %2").arg(kill).arg(code);
            break;
        }
        killedInSave += state->inSave ? 1 : 0;
        saves += state->saves;

        // The new file is marked for deletion from just after it is made until
        // just before it is moved; a kill in either gap leaves it behind, as
        // does one the system does not finish closing.
        for (const QString &name : othersIn(folder, names)) {
            const Bytes left = readFile(folder + '/' + name);
            ++leftBehind;
            qInfo("kill %d left %s behind: %s", kill, qPrintable(name),
                  left == bytesA   ? "a whole copy of A"
                  : left == bytesB ? "a whole copy of B"
                                   : qPrintable(QStringLiteral("%1 bytes of a new file").arg(left.size())));
            QFile::remove(folder + '/' + name);
        }
        const Bytes now = readFile(file);
        if (now == bytesA || now == bytesB) {
            flips += (now == bytesA) != fileIsA ? 1 : 0;
            fileIsA = now == bytesA;
        } else {
            failure = QStringLiteral("kill %1 (%2 a save) left %3 bytes, neither A (%4) nor B (%5)")
                          .arg(kill)
                          .arg(state->inSave ? "inside" : "outside")
                          .arg(now.size())
                          .arg(firstDifference(now, bytesA), firstDifference(now, bytesB));
        }
        if (secondLink && readFile(folder + "/second.wsc") != now)
            failure = QStringLiteral("kill %1: the second name no longer sees the file's bytes").arg(kill);
    }
    ::UnmapViewOfFile(const_cast<SaverState *>(state));
    ::CloseHandle(mapping);
    ::CloseHandle(stateFile);
    qInfo("%d kills in %lld ms: %d inside a save, %llu saves completed, %d changes of the file seen, "
          "%d files left behind",
          kKills, timer.elapsed(), killedInSave, saves, flips, leftBehind);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Kills that all missed the saves would show nothing.
    QVERIFY2(killedInSave > kKills / 2, qPrintable(QStringLiteral("only %1 kills inside a save").arg(killedInSave)));
}

void tst_WindowsFiles::faultyStep_leavesOldOrNewOrSaysWhere_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("replaceFile"); // the ReplaceFileW branch, under Wine too
    QTest::addColumn<FaultTable>("table");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<files::SaveMethod>("method"); // when the new scheme is at the chosen name

    using C = files::detail::faults::Call;
    using M = files::SaveMethod;
    constexpr DWORD kShared = ERROR_SHARING_VIOLATION, kDenied = ERROR_ACCESS_DENIED;
    constexpr DWORD k1175 = ERROR_UNABLE_TO_REMOVE_REPLACED, k1176 = ERROR_UNABLE_TO_MOVE_REPLACEMENT,
                    k1177 = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
    const Before one = Before::File;

    // Held for a moment: tried again until the holder lets go.
    QTest::newRow("rename: sharing violation 3 times") << one << false << FaultTable{{C::RenameByHandle, kShared, 3}}
                                                       << Outcome::New << M::Replaced;
    QTest::newRow("rename: access denied 3 times") << one << false << FaultTable{{C::RenameByHandle, kDenied, 3}}
                                                   << Outcome::New << M::Replaced;
    QTest::newRow("rename: lock violation twice")
        << one << false << FaultTable{{C::RenameByHandle, ERROR_LOCK_VIOLATION, 2}} << Outcome::New << M::Replaced;
    QTest::newRow("new file, rename: sharing violation 3 times")
        << Before::Nothing << false << FaultTable{{C::RenameByHandle, kShared, 3}} << Outcome::New << M::Replaced;
    QTest::newRow("ReplaceFileW itself") << one << true << FaultTable{} << Outcome::New << M::Replaced;
    QTest::newRow("ReplaceFileW: sharing violation 3 times")
        << one << true << FaultTable{{C::ReplaceFileW, kShared, 3}} << Outcome::New << M::Replaced;
    QTest::newRow("ReplaceFileW: access denied twice, the backup's delete: sharing violation 3 times")
        << one << true << FaultTable{{C::ReplaceFileW, kDenied, 2}, {C::DeleteFileW, kShared, 3}} << Outcome::New
        << M::Replaced;

    // Nothing moved: written in place.
    QTest::newRow("rename: sharing violation for good")
        << one << false << FaultTable{{C::RenameByHandle, kShared, -1}} << Outcome::New << M::InPlace;
    QTest::newRow("ReplaceFileW: 1175") << one << true << FaultTable{{C::ReplaceFileW, k1175, -1}} << Outcome::New
                                        << M::InPlace;
    QTest::newRow("ReplaceFileW: 1176, nothing moved")
        << one << true << FaultTable{{C::ReplaceFileW, k1176, -1}} << Outcome::New << M::InPlace;

    // The old file moved aside: the new one takes the free name.
    QTest::newRow("ReplaceFileW: 1176, old file moved aside")
        << one << true << FaultTable{{C::ReplaceFileW, k1176, 1, true}} << Outcome::New << M::Replaced;
    QTest::newRow("ReplaceFileW: 1177") << one << true << FaultTable{{C::ReplaceFileW, k1177, 1, true}}
                                        << Outcome::New << M::Replaced;
    QTest::newRow("ReplaceFileW: 1177, the move: sharing violation 3 times")
        << one << true << FaultTable{{C::ReplaceFileW, k1177, 1, true}, {C::MoveFileExW, kShared, 3}}
        << Outcome::New << M::Replaced;
    // ... or, where it cannot, the old one goes back and the save is written in place ...
    QTest::newRow("ReplaceFileW: 1177, the move refused once")
        << one << true << FaultTable{{C::ReplaceFileW, k1177, 1, true}, {C::MoveFileExW, ERROR_NOT_SAME_DEVICE, 1}}
        << Outcome::New << M::InPlace;
    // ... and where neither moves, the report names the new file.
    QTest::newRow("ReplaceFileW: 1177, every move held for good")
        << one << true << FaultTable{{C::ReplaceFileW, k1177, 1, true}, {C::MoveFileExW, kShared, -1}}
        << Outcome::Elsewhere << M::Replaced;

    // The new file fails before it is complete: written in place, or nothing made.
    QTest::newRow("new file cannot be made") << one << false << FaultTable{{C::CreateNewFile, kDenied, -1}}
                                             << Outcome::New << M::InPlace;
    QTest::newRow("new file cannot be made, no old file")
        << Before::Nothing << false << FaultTable{{C::CreateNewFile, kDenied, -1}} << Outcome::Old << M::Replaced;
    QTest::newRow("new file: write fails once") << one << false << FaultTable{{C::WriteFile, ERROR_DISK_FULL, 1}}
                                                << Outcome::New << M::InPlace;
    QTest::newRow("new file: flush fails once")
        << one << false << FaultTable{{C::FlushFileBuffers, ERROR_WRITE_FAULT, 1}} << Outcome::New << M::InPlace;

    // In place, a write or flush that fails is undone.
    QTest::newRow("second link: write fails") << Before::SecondLink << false
                                              << FaultTable{{C::WriteFile, ERROR_DISK_FULL, 1}} << Outcome::Old
                                              << M::InPlace;
    QTest::newRow("second link: flush fails") << Before::SecondLink << false
                                              << FaultTable{{C::FlushFileBuffers, ERROR_WRITE_FAULT, 1}}
                                              << Outcome::Old << M::InPlace;
}

// Whatever step fails, and however often, the chosen name holds the old
// scheme or the new one, or the report names the one file that holds the
// new scheme; nothing else is left behind.
void tst_WindowsFiles::faultyStep_leavesOldOrNewOrSaysWhere()
{
    QFETCH(Before, before);
    QFETCH(bool, replaceFile);
    QFETCH(FaultTable, table);
    QFETCH(Outcome, outcome);
    QFETCH(files::SaveMethod, method);
    namespace faults = files::detail::faults;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("scheme.wsc");
    QStringList names{"scheme.wsc"};
    const Bytes old = testfiles::oldFilePattern();
    if (before != Before::Nothing)
        QVERIFY(writeFile(path, old));
    if (before == Before::SecondLink) {
        QVERIFY(::CreateHardLinkW(native(dir.filePath("second.wsc")).c_str(), native(path).c_str(), nullptr));
        names << "second.wsc";
    }
    const scheme::Scheme s = testfiles::variedScheme(testfiles::kSaltB);
    const Bytes want = savedOver(s, before == Before::Nothing ? Bytes{} : old);

    faults::set(table, replaceFile);
    QElapsedTimer timer;
    timer.start();
    const files::SaveResult r = files::save(path, s);
    const qint64 ms = timer.elapsed();
    qInfo("%s in %lld ms: %s", r.ok ? (r.method == files::SaveMethod::Replaced ? "replaced" : "written in place") : "failed",
          ms, qPrintable(r.failure.reason));
    // Each row's faults were met, and the branch it names was taken.
    for (const faults::Fault &fault : table)
        QVERIFY2(faults::calls(fault.call) > 0, "a fault of the row was never met");
    if (replaceFile)
        QVERIFY(faults::calls(faults::Call::ReplaceFileW) > 0);

    switch (outcome) {
    case Outcome::New:
        QVERIFY2(r.ok, qPrintable(r.failure.reason));
        QCOMPARE(r.method, method);
        QVERIFY2(readFile(path) == want, qPrintable(firstDifference(readFile(path), want)));
        QCOMPARE(othersIn(dir.path(), names), QStringList());
        break;
    case Outcome::Old:
        QVERIFY(!r.ok);
        QVERIFY2(r.failure.reason.endsWith(" The file was not changed."), qPrintable(r.failure.reason));
        if (before == Before::Nothing) {
            QVERIFY(!QFileInfo::exists(path));
            names.clear();
        } else {
            QVERIFY(readFile(path) == old);
        }
        QCOMPARE(othersIn(dir.path(), names), QStringList());
        break;
    case Outcome::Elsewhere: {
        QVERIFY(!r.ok);
        QVERIFY(!QFileInfo::exists(path));
        const QStringList left = othersIn(dir.path(), {});
        QCOMPARE(left.size(), 1);
        const QString keptAs = dir.filePath(left.first());
        QVERIFY2(r.failure.reason.contains(QDir::toNativeSeparators(keptAs)), qPrintable(r.failure.reason));
        QVERIFY(readFile(keptAs) == want);
        break;
    }
    }
    if (before == Before::SecondLink)
        QVERIFY2(readFile(dir.filePath("second.wsc")) == readFile(path), "the second name no longer sees the file");
}

// A scanner holds a file it saw written for a few hundred milliseconds,
// sharing reading only: a save started meanwhile waits it out.
void tst_WindowsFiles::heldForAMoment_saveWaitsItOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("scanned.wsc");
    const Bytes old = testfiles::oldFilePattern();
    QVERIFY(writeFile(path, old));
    const QString holder = QCoreApplication::applicationDirPath() + "/" WIN_HOLDER_NAME;
    const std::wstring eventName = L"vallorn-holder-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE holding = ::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    QVERIFY(holding);
    PROCESS_INFORMATION held{};
    QVERIFY2(startProcess(held, L"\"" + native(holder) + L"\" \"" + native(path) + L"\" 300 " + eventName),
             qPrintable(QStringLiteral("CreateProcessW: error %1").arg(::GetLastError())));
    // The holder says when it has the file; nothing here may open it before
    // then, or the holder's own open would meet that handle.
    HANDLE either[] = {holding, held.hProcess};
    const bool isHeld = ::WaitForMultipleObjects(2, either, FALSE, 20000) == WAIT_OBJECT_0;
    ::CloseHandle(holding);
    QElapsedTimer timer;
    timer.start();
    const scheme::Scheme s = testfiles::variedScheme(testfiles::kSaltB);
    const files::SaveResult r = isHeld ? files::save(path, s) : files::SaveResult{};
    const qint64 ms = timer.elapsed();
    const DWORD holderExit = waitForExit(held);
    QVERIFY2(isHeld, "the holder never held the file");
    QCOMPARE(holderExit, DWORD(0));
    qInfo("the save took %lld ms while the file was held", ms);
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(r.method, files::SaveMethod::Replaced);
    QVERIFY(readFile(path) == savedOver(s, old));
    QCOMPARE(othersIn(dir.path(), {"scanned.wsc"}), QStringList());
}

void tst_WindowsFiles::symlink_keptAndItsTargetSaved_data()
{
    QTest::addColumn<bool>("replaceFile");
    QTest::newRow("renamed over the target") << false;
    QTest::newRow("ReplaceFileW over the target") << true;
}

// As on Linux: the link stays a link, and the file it leads to takes the scheme.
void tst_WindowsFiles::symlink_keptAndItsTargetSaved()
{
    QFETCH(bool, replaceFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Bytes old = testfiles::oldFilePattern();
    QVERIFY(writeFile(dir.filePath("target.wsc"), old));
    const QString why = makeSymlink(dir.path(), "link.wsc", "target.wsc");
    if (!why.isEmpty())
        QSKIP(qPrintable("no symbolic link could be made here: " + why));
    // Wine deletes what a Unix link leads to, not the link, so the link goes as it came.
    const auto removeLink = qScopeGuard([&] { removeSymlink(dir.path(), "link.wsc"); });

    files::detail::faults::set({}, replaceFile);
    const scheme::Scheme s = testfiles::variedScheme(testfiles::kSaltB);
    const files::SaveResult r = files::save(dir.filePath("link.wsc"), s);
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(r.method, files::SaveMethod::Replaced);
    QVERIFY(readFile(dir.filePath("target.wsc")) == savedOver(s, old));
    QCOMPARE(finalPathOf(dir.filePath("link.wsc")), finalPathOf(dir.filePath("target.wsc")));
    QCOMPARE(othersIn(dir.path(), {"link.wsc", "target.wsc"}), QStringList());
}

QTEST_GUILESS_MAIN(tst_WindowsFiles)
#include "tst_windows_files.moc"

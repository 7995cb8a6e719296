#include "tst_windows_files.h"

#include <psapi.h>

using namespace winfiletests;

namespace {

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

} // namespace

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

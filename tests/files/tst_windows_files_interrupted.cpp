#include "tst_windows_files.h"

#include <random>

using namespace winfiletests;

namespace {

// What a save under a fault table must leave: the new scheme at the chosen
// name, the old one there and a report, or a report naming the one file that
// holds the new scheme.
enum class Outcome { New, Old, Elsewhere };

using FaultTable = std::vector<files::detail::faults::Fault>;

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(FaultTable)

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

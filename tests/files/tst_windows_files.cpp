/*
 * Tests how scheme files are loaded and saved on Windows: loads of files of several kinds and
 * sizes, saves under new, existing, hard-linked, non-ASCII and over-long names, refused saves,
 * what a replacing save must carry over, and saves through a symbolic link. Each test slot reads
 * its rows from the matching _data slot through QFETCH. Helpers build the paths to test: Make
 * picks what stands at the name, and makeSymlink and removeSymlink make and remove a link in the
 * system's own way or Wine's. Fault tables chosen with files::detail::faults are cleared by
 * cleanup after every test function, so a branch picked in one test never carries into the next.
 */
#include "tst_windows_files.h"

using namespace winfiletests;

namespace {

// How a row sets up its path: File writes the row's bytes, BigFile writes them as the head of the
// 64 MB file, Folder makes a folder under the name, Nothing leaves the name free, Device uses NUL,
// and Pipe creates a named pipe.
enum class Make { File, BigFile, Folder, Nothing, Device, Pipe };

// Where the system says an open handle of the path leads, or an empty string.
QString finalPathOf(const QString &path)
{
    // Asks for no data access, only for a handle. FILE_FLAG_BACKUP_SEMANTICS lets folders open
    // too, and sharing every mode lets a file that others hold open still be opened.
    HANDLE h = ::CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    wchar_t buffer[1024] = {};
    // On success n counts the characters without the terminator. If the buffer is too small, n is
    // the size needed instead, so n of 1024 or more, like n of 0, gives an empty string.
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
    // ln runs with folder as its working directory, so both name and target are taken relative to
    // it, and the link holds the bare target name.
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
    // Polls every 10 ms for up to 10 s until the link and the target resolve to one final path.
    // Under Wine this is the only sign that ln has finished.
    while (finalPathOf(folder + '/' + name) != finalPathOf(folder + '/' + target) && wait.elapsed() < 10000)
        ::Sleep(10);
    if (finalPathOf(folder + '/' + name) != finalPathOf(folder + '/' + target))
        return QStringLiteral("the link does not lead to the target");
    return {};
}

// Removes the link itself. On Windows DeleteFileW does this. Under Wine rm -f does it, and the
// call waits up to 10 s for the name to leave the folder's listing. Failures are ignored.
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

} // namespace

// Lets the enums travel through QTest::addColumn and QFETCH as column types.
Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(files::FailureKind)
Q_DECLARE_METATYPE(files::SaveMethod)

void tst_WindowsFiles::cleanup()
{
    // Runs after every test function, so a fault table or branch chosen with faults::set never
    // reaches a later test.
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
    // good is the scheme with salt A laid over the old pattern. turn120 differs only at index 27,
    // and its row expects the failure at position 28.
    const Bytes good = savedOver(testfiles::variedScheme(testfiles::kSaltA), testfiles::oldFilePattern());
    Bytes turn120 = good;
    turn120[27] = 120;
    const Bytes short220(good.begin(), good.begin() + 220);

    QTest::newRow("whole scheme, 300 bytes") << Make::File << good << false << true << K::NoPath << 0 << "";
    QTest::newRow("read-only attribute") << Make::File << good << true << true << K::NoPath << 0 << "";
    // A 64 MB file with a valid head must load as well as a 300-byte one; only its head is
    // compared.
    QTest::newRow("64 MB file") << Make::BigFile << good << false << true << K::NoPath << 0 << "";
    QTest::newRow("220 bytes") << Make::File << short220 << false << false << K::TooShort << 221 << "holds 220 bytes";
    QTest::newRow("0 bytes") << Make::File << Bytes{} << false << false << K::TooShort << 6 << "holds 0 bytes";
    QTest::newRow("Turn Time 120") << Make::File << turn120 << false << false << K::BadValue << 28
                                   << "\"Turn Time (secs)\" is 120";
    QTest::newRow("folder") << Make::Folder << Bytes{} << false << false << K::NotRegular << 0 << "folder";
    QTest::newRow("missing file") << Make::Nothing << Bytes{} << false << false << K::Missing << 0
                                  << "does not exist";
    // NUL and a named pipe both exist but are not regular files, so both must fail as NotRegular
    // and not as Missing.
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
    // The device is named bare, not inside the temporary folder.
    case Make::Device: path = QStringLiteral("NUL"); break;
    case Make::Pipe:
        // The process id keeps the pipe name apart from other runs. The server handle stays open
        // through the load so that the name exists, and it is closed right after.
        path = QStringLiteral("\\\\.\\pipe\\vallorn-load-%1").arg(::GetCurrentProcessId());
        pipe = ::CreateNamedPipeW(native(path).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
        break;
    }
    // The read-only attribute is set only for the load and cleared straight after it. Its row
    // expects the load to succeed all the same.
    if (readOnly)
        QVERIFY(::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY));

    const files::LoadResult r = files::load(path);
    if (pipe != INVALID_HANDLE_VALUE)
        ::CloseHandle(pipe);
    if (readOnly)
        ::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_NORMAL);

    // On success only the weapons are compared, against the salt-A scheme that good was built
    // from.
    QVERIFY2(r.ok() == ok, qPrintable(r.failure.reason));
    if (ok) {
        QCOMPARE(r.scheme->weapons, testfiles::variedScheme(testfiles::kSaltA).weapons);
        return;
    }
    QCOMPARE(r.failure.kind, kind);
    QCOMPARE(r.failure.position, position);
    QVERIFY2(r.failure.reason.contains(reasonPart), qPrintable(r.failure.reason));
    // Every failure reason must end with a full stop, as a sentence does.
    QVERIFY2(r.failure.reason.endsWith('.'), qPrintable(r.failure.reason));
}

void tst_WindowsFiles::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Before>("before");
    QTest::addColumn<Bytes>("old");
    QTest::addColumn<files::SaveMethod>("method");

    using M = files::SaveMethod;
    const Bytes pattern = testfiles::oldFilePattern();
    const Bytes shorter(pattern.begin(), pattern.begin() + 50);
    // Replaced means a new file took the name. A second hard link must be written in place, since
    // the check below needs the other name to see the new bytes.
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
    // The name below the temporary folder is 266 characters long (100 + 1 + 100 + 1 + 60 + 4), so
    // the whole path passes 260 whatever the folder's own length.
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
    // Only these names may remain in the folder. othersIn must find nothing else, so no temporary
    // or backup file may stay.
    QStringList expected{QFileInfo(path).fileName()};
    const QString link = folder + "/second name.wsc";
    if (before != Before::Nothing)
        QVERIFY(writeFile(path, old));
    if (before == Before::SecondLink) {
        QVERIFY(::CreateHardLinkW(native(link).c_str(), native(path).c_str(), nullptr));
        expected << "second name.wsc";
    }

    // A new file gets the startup scheme and must match the golden startup file exactly,
    // kWrittenLength bytes long. A file that already exists gets the salt-B scheme laid over its
    // old bytes.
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

    // Reading the file back through load checks that what was written parses as the same weapons.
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
    // NUL is used as a bare name; every other row's name sits in the temporary folder.
    const QString path = make == Make::Device ? name : dir.filePath(name);
    const Bytes old = testfiles::oldFilePattern();
    if (make == Make::File)
        QVERIFY(writeFile(path, old));
    if (make == Make::Folder)
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (readOnly)
        QVERIFY(::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    // A snapshot of the folder, compared at the end, so that a refused save is shown to create
    // nothing.
    const QStringList before = othersIn(dir.path(), {});

    const files::SaveResult r = files::save(path, testfiles::variedScheme(testfiles::kSaltB));
    QVERIFY(!r.ok);
    QCOMPARE(r.failure.kind, kind);
    QVERIFY2(r.failure.reason.contains(reasonPart), qPrintable(r.failure.reason));
    // Each refusal gives its reason and then ends with this fixed sentence.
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
    // A fixed creation time well in the past, which a file made during the test could not have.
    QVERIFY(::SystemTimeToFileTime(&when, &created));
    {
        // The handle asks only for FILE_WRITE_ATTRIBUTES. It is closed before the result is
        // checked, so a failed SetFileTime does not leave it open.
        HANDLE h = ::CreateFileW(native(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        const BOOL set = ::SetFileTime(h, &created, nullptr, nullptr);
        ::CloseHandle(h);
        QVERIFY(set);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    QVERIFY(::GetFileAttributesExW(native(path).c_str(), GetFileExInfoStandard, &data));
    // Records, before the save, whether the system kept the time just set. Under Wine it may not,
    // and the end of the test depends on this.
    const bool creationKept = ::CompareFileTime(&data.ftCreationTime, &created) == 0;

    const scheme::Scheme s = testfiles::variedScheme(testfiles::kSaltB);
    const files::SaveResult r = files::save(path, s);
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(r.method, files::SaveMethod::Replaced);
    QVERIFY(readFile(path) == savedOver(s, old));
    QVERIFY(::GetFileAttributesExW(native(path).c_str(), GetFileExInfoStandard, &data));
    // Masking with marks and READONLY requires hidden and archive to survive and read-only not to
    // appear, while ignoring any other bits the system adds.
    QCOMPARE(data.dwFileAttributes & (marks | FILE_ATTRIBUTE_READONLY), marks);
    QCOMPARE(othersIn(dir.path(), {"marked.wsc"}), QStringList());
    // The skip comes only after the bytes, attributes and leftover files have been checked.
    if (!creationKept && testplatform::underWine())
        QSKIP("Wine does not keep a creation time set by SetFileTime, so the old file has none of its own to carry "
              "over (attributes and bytes were checked)");
    QVERIFY(creationKept);
    QVERIFY2(::CompareFileTime(&data.ftCreationTime, &created) == 0, "the new file has a creation time of its own");
}

void tst_WindowsFiles::symlink_keptAndItsTargetSaved_data()
{
    QTest::addColumn<bool>("replaceFile");
    // The flag goes to faults::set and picks the branch that replaces the target with ReplaceFileW
    // instead of renaming over it.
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

    // An empty fault table only picks the branch; cleanup clears it afterwards.
    files::detail::faults::set({}, replaceFile);
    const scheme::Scheme s = testfiles::variedScheme(testfiles::kSaltB);
    const files::SaveResult r = files::save(dir.filePath("link.wsc"), s);
    QVERIFY2(r.ok, qPrintable(r.failure.reason));
    QCOMPARE(r.method, files::SaveMethod::Replaced);
    QVERIFY(readFile(dir.filePath("target.wsc")) == savedOver(s, old));
    // The link still resolves to the target, so the save wrote through it and did not put a plain
    // file in the link's place.
    QCOMPARE(finalPathOf(dir.filePath("link.wsc")), finalPathOf(dir.filePath("target.wsc")));
    QCOMPARE(othersIn(dir.path(), {"link.wsc", "target.wsc"}), QStringList());
}

// Runs with a QCoreApplication, since these tests need no GUI.
QTEST_GUILESS_MAIN(tst_WindowsFiles)

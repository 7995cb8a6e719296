/*
 * Drives the editor's load command against files it must refuse or survive: values the codec
 * rejects, empty or cut heads, folders and, on Unix, gigabyte sparse files, link loops, sockets,
 * FIFOs, devices, over-long or accented names and a file deleted between the dialog and the open.
 * Each data row gives a path, whether it should load, a fragment the failure message must contain,
 * and whether the dialog removes the chosen file. load() first moves the editor off its start
 * state, runs the command through a racing dialog, and checks the time taken, the bytes
 * files::load reads on its own, the report and the editor state. It then loads a good file to show
 * the window still works.
 */
#include "editorharness.h"
#include "schemes.h"

#include <files/schemefile.h>
#include <desktop/look.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#ifdef Q_OS_UNIX
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using testfiles::Bytes;

namespace {

// Length given to the sparse files through ftruncate; the holes read as zeros but take no disk
// space.
constexpr qint64 kOneGigabyte = qint64(1) << 30;
// Bytes the file layer may read for one load: a scheme head and change.
// Reading a gigabyte file would blow it many thousand times over.
constexpr qint64 kLoadReadBudget = qint64(64) << 10;
// A load that blocks (on a FIFO, a device, a huge file read whole) never
// comes back; a sound one takes milliseconds, even with its first report.
constexpr qint64 kHangMs = 5000;

// A dialog that can act between the user's choice and the editor's open, the
// way another program might.
class RacingDialog : public FakeFileDialog {
public:
    // Runs with the chosen path after the base dialog has answered and before the editor opens it;
    // left empty, choosePath behaves exactly like the base dialog.
    std::function<void(const QString &)> afterChoice;

    std::optional<QString> choosePath(const FileDialogSetup &setup) override
    {
        std::optional<QString> answer = FakeFileDialog::choosePath(setup);
        // A cancel has no answer, so the hook never runs for it.
        if (answer && afterChoice)
            afterChoice(*answer);
        return answer;
    }
};

// The harness's window, rebuilt around the racing dialog.
std::shared_ptr<RacingDialog> installRacingDialog(Harness &h)
{
    auto dialog = std::make_shared<RacingDialog>();
    // The harness keeps the racing dialog as its own, so code that reaches h.dialog sees this one.
    h.dialog = dialog;
    Seams seams;
    seams.fileDialog = dialog;
    seams.reports = h.reports;
    seams.settings = h.settings;
    seams.starter = h.starter;
    seams.endProgram = [] {};
    // Replaces the window the harness built; reports, settings and starter are the harness's own
    // fakes, so they still record what the new window does.
    h.window = std::make_unique<frmMain>(seams);
    return dialog;
}

// Bytes this process has asked read() for so far; -1 where the kernel does not say.
qint64 bytesReadSoFar()
{
    // Only Linux has /proc/self/io; elsewhere open fails and the -1 turns off the read budget
    // check in load().
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray first = io.readLine();
    if (!first.startsWith("rchar:"))
        return -1;
    // rchar is expected on the first line, e.g. "rchar: 123456\n" gives 123456 once the six
    // characters of "rchar:" are skipped.
    return first.mid(6).trimmed().toLongLong();
}

// The current text of the four weapon data boxes, boxes 0 to 3, so a named item and a number
// compare as different strings.
QStringList weaponTexts(const Harness &h)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << h.cboWeaponData(i)->currentText();
    return texts;
}

// What the four weapon boxes show for a slot, in panel order.
QStringList weaponTextsFor(const scheme::WeaponSettings &slot)
{
    QStringList texts;
    for (const scheme::WeaponFieldRow &f : scheme::WeaponCatalogue::panelFields()) {
        const int v = slot.field(f.field);
        // Only a field whose row names an extra item shows it, and only for the infinite-ammo
        // value; every other value shows as its number, e.g. 3 as "3".
        texts << ((f.extraItem && v == scheme::WeaponCatalogue::kInfiniteAmmo)
                      ? QString::fromLatin1(f.extraItem)
                      : QString::number(v));
    }
    return texts;
}

#ifdef Q_OS_UNIX
// Writes head at the start and then extends the file to size with ftruncate, so everything after
// the head is a hole; an empty head gives a file of zeros. The descriptor is closed whether the
// write or truncate fails or not.
bool makeSparse(const QString &path, const Bytes &head, qint64 size)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, head.data(), head.size()) == ssize_t(head.size())
        && ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

// A bound unix socket leaves a socket file behind; the descriptor can go.
bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    // sun_path must also hold the closing NUL, which the zeroed address supplies, so a name
    // exactly as long as sun_path is refused.
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // bind creates the socket file on disk; closing the descriptor afterwards leaves that file in
    // place for the test to open.
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}
#endif

} // namespace

class tst_BadLoads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void load_data();
    void load();

private:
    // Holds every file load_data builds; it lives as long as the test object, so the paths in the
    // rows stay valid for every load() call.
    QTemporaryDir m_dir;
    // The scheme the loading rows must show afterwards; m_nextScheme is the one loaded after every
    // row to prove the window still works.
    scheme::Scheme m_fileScheme = testfiles::variedScheme(testfiles::kSaltA);
    scheme::Scheme m_nextScheme = testfiles::variedScheme(testfiles::kSaltB);
    QString m_next;
};

void tst_BadLoads::initTestCase()
{
    look::installFontSubstitutions();
    QVERIFY(m_dir.isValid());
    m_next = m_dir.filePath("next.wsc");
    // Written once and loaded at the end of every row.
    QVERIFY(writeFile(m_next, testfiles::laidOver(m_nextScheme, {})));
}

void tst_BadLoads::load_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("reasonPart");
    QTest::addColumn<bool>("removeAfterChoice");

    QVERIFY(m_dir.isValid());
    QDir dir(m_dir.path());
    // Every corrupted file starts as a copy of these bytes with one change.
    const Bytes good = testfiles::laidOver(m_fileScheme, {});

    // Files the codec refuses: a value no list holds, and heads cut short.
    Bytes turnTime = good;
    turnTime[27] = 120;
    QVERIFY(writeFile(dir.filePath("turn120.wsc"), turnTime));
    Bytes energy = good;
    energy[26] = 0; // Worm Starting Energy has no "0"
    QVERIFY(writeFile(dir.filePath("energy0.wsc"), energy));
    QVERIFY(writeFile(dir.filePath("empty.wsc"), {}));
    // The first 220 bytes only: one short of what the codec reads.
    QVERIFY(writeFile(dir.filePath("short220.wsc"), Bytes(good.begin(), good.begin() + 220)));
    QVERIFY(dir.mkdir("folder.wsc"));

    QTest::newRow("TurnTime 120") << dir.filePath("turn120.wsc") << false << "\"Turn Time (secs)\" is 120" << false;
    QTest::newRow("StartingEnergy 0") << dir.filePath("energy0.wsc") << false << "\"Worm Starting Energy\" is 0" << false;
    QTest::newRow("missing file") << dir.filePath("missing.wsc") << false << "does not exist" << false;
    QTest::newRow("directory") << dir.filePath("folder.wsc") << false << "folder" << false;
    QTest::newRow("0 bytes") << dir.filePath("empty.wsc") << false << "holds 0 bytes" << false;
    QTest::newRow("220 bytes") << dir.filePath("short220.wsc") << false << "holds 220 bytes" << false;
#ifdef Q_OS_UNIX
    // What a hostile folder can hold: huge sparse files, link loops, sockets,
    // FIFOs and devices that never end, names the system cannot take.
    const Bytes head(good.begin(), good.begin() + scheme::SchemeFileCodec::kReadLength);
    QVERIFY(makeSparse(dir.filePath("sparse-scheme.wsc"), head, kOneGigabyte));
    QVERIFY(makeSparse(dir.filePath("sparse-zeros.wsc"), {}, kOneGigabyte));
    // QFile::link(target, name): loop-b points at loop-a, and the next line points loop-a back at
    // loop-b, so resolving either one never ends.
    QVERIFY(QFile::link(dir.filePath("loop-b.wsc"), dir.filePath("loop-a.wsc")));
    QVERIFY(QFile::link(dir.filePath("loop-a.wsc"), dir.filePath("loop-b.wsc")));
    QVERIFY(dir.mkpath(QStringLiteral("Schémas d'été")));
    const QString accented = dir.filePath(QStringLiteral("Schémas d'été/ünï cödé.wsc"));
    QVERIFY(writeFile(accented, good));
    // Exists when the dialog chooses it; the racing dialog's hook deletes it before the editor
    // opens it.
    QVERIFY(writeFile(dir.filePath("vanishing.wsc"), good));
    QVERIFY(makeSocket(dir.filePath("socket.wsc")));
    QVERIFY(writeFile(dir.filePath("plain.wsc"), good));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.wsc")).constData(), 0600), 0);
    // nowhere.wsc is never created, so the link resolves to nothing.
    QVERIFY(QFile::link(dir.filePath("nowhere.wsc"), dir.filePath("dangling.wsc")));

    QTest::newRow("1 GB sparse, valid scheme in its first 221 bytes")
        << dir.filePath("sparse-scheme.wsc") << true << QString() << false;
    QTest::newRow("1 GB sparse, all zeros")
        << dir.filePath("sparse-zeros.wsc") << false << "\"Worm Starting Energy\" is 0" << false;
    QTest::newRow("symlink loop a -> b -> a")
        << dir.filePath("loop-a.wsc") << false << "loop of symbolic links" << false;
    QTest::newRow("spaces and accents, valid") << accented << true << QString() << false;
    QTest::newRow("spaces and accents, missing")
        << dir.filePath(QStringLiteral("Schémas d'été/pas là ñ.wsc")) << false << "does not exist" << false;
    QTest::newRow("removed between dialog and open")
        << dir.filePath("vanishing.wsc") << false << "does not exist" << true;
    QTest::newRow("unix socket") << dir.filePath("socket.wsc") << false << "not a regular file" << false;
    // Empty but not null: the fake dialog reads a null string as a cancel.
    QTest::newRow("empty path") << QStringLiteral("") << false << "No file name was given" << false;
    QTest::newRow("regular file used as a folder")
        << dir.filePath("plain.wsc/inner.wsc") << false << "is not a folder" << false;
    // A 300-character name is longer than the usual 255-byte limit Linux file systems set on a
    // single name.
    QTest::newRow("name longer than the system allows")
        << dir.filePath(QString(300, QLatin1Char('n')) + ".wsc") << false << "too long" << false;
    QTest::newRow("FIFO") << dir.filePath("pipe.wsc") << false << "not a regular file" << false;
    // Reading /dev/zero never reaches an end, so only refusing it by file type lets the load
    // return.
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << false << "not a regular file" << false;
    QTest::newRow("dangling symlink") << dir.filePath("dangling.wsc") << false << "does not exist" << false;
#else
    QTest::newRow("NUL device") << QStringLiteral("NUL") << false << "not a regular file" << false;
#endif
}

void tst_BadLoads::load()
{
    QFETCH(QString, path);
    QFETCH(bool, loads);
    QFETCH(QString, reasonPart);
    QFETCH(bool, removeAfterChoice);

    Harness h;
    std::shared_ptr<RacingDialog> dialog = installRacingDialog(h);
    if (removeAfterChoice)
        dialog->afterChoice = [](const QString &chosen) { QFile::remove(chosen); };
    // Option, weapon row 5 and a weapon box are moved first, so a refused load that reset any of
    // them would no longer equal before.
    h.gameOptionValue(1)->setCurrentIndex(42);
    h.weaponList()->setCurrentRow(5);
    h.cboWeaponData(3)->setCurrentIndex(17);
    const EditorState before = EditorState::of(*h.window);
    const QStringList shownBefore = weaponTexts(h);

    const FakeReports &reports = *h.reports;
    QElapsedTimer timer;
    timer.start();
    // Times the whole command, report included; a load that blocks on a FIFO or device fails
    // kHangMs instead of passing.
    loadThroughCommand(h, path);
    const qint64 elapsed = timer.elapsed();

    // What the file layer reads, measured on its own: a real report would read
    // font files, as many as the machine has.
    const qint64 readBefore = bytesReadSoFar();
    // Loads the path again with nothing but the file layer, so the read count leaves out the
    // report's font reading. For the vanishing row the file is already gone, so this still does
    // not load.
    const bool loadedAlone = files::load(path).ok();
    const qint64 readBytes = readBefore < 0 ? -1 : bytesReadSoFar() - readBefore;
    QCOMPARE(loadedAlone, loads);

    const QString outcome = loads ? QStringLiteral("loaded")
                                  : QStringLiteral("refused: ") + reports.messages.value(0).section('\n', -1);
    qInfo("%s | %s | %lld ms | %lld bytes read", QTest::currentDataTag(), qPrintable(outcome),
          elapsed, readBytes);

    if (readBytes >= 0)
        QVERIFY2(readBytes < kLoadReadBudget, qPrintable(QString::number(readBytes) + " bytes read"));
    QVERIFY2(elapsed < kHangMs, qPrintable(QString::number(elapsed) + " ms"));
    // The settings must record the chosen location for every row, refused or not.
    QCOMPARE(h.settings->location(), path);

    if (loads) {
        QCOMPARE(reports.captions, QStringList());
        // A good load shows the file's options and weapons with 0 as the third part, and the boxes
        // show weapon slot 0.
        QVERIFY(EditorState::of(*h.window) == (EditorState{m_fileScheme.options, m_fileScheme.weapons, 0}));
        QCOMPARE(weaponTexts(h), weaponTextsFor(m_fileScheme.weapons.at(0)));
    } else {
        QCOMPARE(reports.captions, QStringList{windowfacts::kLoadFailedCaption});
        const QString message = reports.messages.value(0);
        QVERIFY2(message.contains(reasonPart), qPrintable(message));
        // The message must open with the path in native separators followed by a blank line.
        QVERIFY2(message.startsWith(QDir::toNativeSeparators(path) + "\n\n"), qPrintable(message));
        QVERIFY(EditorState::of(*h.window) == before);
        QCOMPARE(weaponTexts(h), shownBefore);
    }

    // Cleared so the hook does not delete next.wsc when it is chosen.
    dialog->afterChoice = nullptr;
    loadThroughCommand(h, m_next);
    // The good load adds no report: a refused row keeps its single caption, a loading row still
    // has none.
    QCOMPARE(reports.captions.size(), loads ? 0 : 1);
    QVERIFY(EditorState::of(*h.window) == (EditorState{m_nextScheme.options, m_nextScheme.weapons, 0}));
    QCOMPARE(weaponTexts(h), weaponTextsFor(m_nextScheme.weapons.at(0)));
}

QTEST_MAIN(tst_BadLoads)
#include "tst_bad_loads.moc"

// The command-line tool, run as a user runs it, against small prepared files.
#include "editorharness.h"

#include <scheme/catalogue.h>
#include <scheme/codec.h>
#include <scheme/link.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

using Patch = QList<QPair<int, int>>; // 1-based position, byte

// Writes the start-up scheme into an empty vector, so the result is exactly the image write
// produces from nothing; the fixtures build on it.
QByteArray startupBytes()
{
    std::vector<std::uint8_t> image;
    const scheme::Scheme s = scheme::startupScheme();
    scheme::SchemeFileCodec::write(s.options, s.weapons, image);
    return QByteArray(reinterpret_cast<const char *>(image.data()), int(image.size()));
}

// Resizes first, padding with zeros or cutting, then sets each 1-based position to its byte. The
// default of 229 is the length of the start-up image.
QByteArray patched(const Patch &patch, int size = 229)
{
    QByteArray bytes = startupBytes();
    bytes.resize(size, '\0');
    for (const auto &[position, byte] : patch)
        bytes[position - 1] = char(byte);
    return bytes;
}

// The start-up scheme with bytes of its own past the layout, up to size.
QByteArray withTail(int size)
{
    // Each added byte depends on its position, so a dropped, doubled or shifted tail byte changes
    // the comparison. A size at or below the image's length adds nothing.
    QByteArray bytes = startupBytes();
    for (int i = int(bytes.size()); i < size; ++i)
        bytes.append(char(i * 37 + 11));
    return bytes;
}

// Every file a case may name; all of them are written before each case.
const QMap<QString, QByteArray> &fixtures()
{
    // Built once. init writes these files into each case's fresh folder and command compares them
    // afterwards, so every case starts from the same files.
    static const QMap<QString, QByteArray> files = {
        {"start.wsc", startupBytes()},
        {"turn45.wsc", patched({{28, 45}})},
        // Mine delay byte 3, a Stockpiling code without an item, a switch byte 2,
        // Bazooka's Ammo 100 and Delay 50 (no list offers them), slot 44's fields.
        {"quirks.wsc", patched({{24, 3}, {14, 3}, {11, 2}, {42, 100}, {44, 50},
                                {218, 7}, {219, 8}, {220, 9}, {221, 6}})},
        {"switch2.wsc", patched({{11, 2}})},
        {"short.wsc", startupBytes().left(220)},
        {"turn120.wsc", patched({{28, 120}})},
        {"energy0.wsc", patched({{27, 0}})},
        {"-dash.wsc", patched({{28, 45}})},
        {"tail.wsc", withTail(300)},
        {"Schémas ÄÖ 名前.wsc", patched({{28, 45}})},
        // With the page's address, a name of 8 bytes and 1456 bytes take a
        // link of 2000 characters; one byte more takes 2001.
        {"fits.wsc", withTail(1456)},
        {"edge.wsc", withTail(1457)},
        {"big.wsc", withTail(2229)},
    };
    return files;
}

struct Run {
    // Stays -1 when the tool did not finish in time or did not exit normally.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tool from folder so that relative file names resolve there. inChild runs in the
// child before the tool starts, and is only allowed on Unix.
Run runCli(const QStringList &args, const QString &folder, std::function<void()> inChild = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
#ifdef Q_OS_UNIX
    if (inChild)
        process.setChildProcessModifier(inChild);
#else
    Q_ASSERT(!inChild);
#endif
    process.start(QStringLiteral(VALLORN_CLI), args);
    // After 30 seconds the case gets an empty Run, whose -1 exit code fails any comparison.
    if (!process.waitForFinished(30000))
        return {};
    // A crash gives -1 rather than a normal exit code. Output is read as UTF-8 so that non-ASCII
    // names compare correctly.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file fails the comparison with its
    // fixture.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Succeeds only when every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class tst_Cli : public QObject {
    Q_OBJECT

private slots:
    void init();
    void command_data();
    void command();
    void showJson_givesIdsValuesAndUnnamedCodes();
    void set_changesOnlyTheNamedBytes();
    void set_savesQuirksAsTheEditorDoes();
    void set_thenEditorLoadGivesTheSameValues();
    void set_failedWrite_leavesTheFileAsItWas();
    void link_data();
    void link();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Replaced in each init, so the previous case's folder and anything written into it are
    // removed with it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Cli::init()
{
    // Qt Test calls init before every test function, so each one starts from untouched fixtures.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (auto it = fixtures().begin(); it != fixtures().end(); ++it)
        QVERIFY(writeAll(path(it.key()), it.value()));
    // A folder with a scheme file's name, for the cases that must refuse a directory.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.wsc")));
}

// Every case but a successful set must leave every file as it was.
void tst_Cli::command_data()
{
    // In these rows, exit code 0 means success, 1 means a file failed or diff found a difference,
    // and 2 means the command line was used wrongly.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outHas");
    QTest::addColumn<QStringList>("errHas");

    QTest::newRow("show start-up") << QStringList{"show", "start.wsc"} << 0
        << QStringList{"Worm Starting Energy: 1\n", "Stockpiling: Anti\n", "Round End Event: End Round\n",
                       "Fall Damage: Off\n", "Bazooka: Ammo 0, Power 1, Delay 0, Crate 0\n",
                       "Invisibility: Ammo 0, Power 1, Delay 0, Crate 0\nSlot 44: Ammo 0, Power 1, Delay 0, Crate 0\n"}
        << QStringList{};
    QTest::newRow("show quirks") << QStringList{"show", "quirks.wsc"} << 0
        << QStringList{"Mine Delay (secs): Random\n", "Stockpiling: Anti (code 3 names no item)\n",
                       "Fall Damage: Off\n", "Bazooka: Ammo 100, Power 1, Delay 50, Crate 0\n",
                       "Slot 44: Ammo 7, Power 8, Delay 9, Crate 6\n"}
        << QStringList{};
    QTest::newRow("show short file") << QStringList{"show", "short.wsc"} << 1 << QStringList{}
        << QStringList{"short.wsc: The file is too short for a scheme: it holds 220 bytes, a scheme needs 221."};
    QTest::newRow("show value no list offers") << QStringList{"show", "turn120.wsc"} << 1 << QStringList{}
        << QStringList{"\"Turn Time (secs)\" is 120 in this file, but it can only be 0 to 99."};
    QTest::newRow("show missing file") << QStringList{"show", "gone.wsc"} << 1 << QStringList{}
        << QStringList{"gone.wsc: The file does not exist."};
    // "--" ends option parsing, so a name beginning with a dash is taken as a file.
    QTest::newRow("show a name with a dash") << QStringList{"show", "--", "-dash.wsc"} << 0
        << QStringList{"Turn Time (secs): 45\n"} << QStringList{};
    QTest::newRow("show two files") << QStringList{"show", "start.wsc", "turn45.wsc"} << 2 << QStringList{}
        << QStringList{"show takes one file"};
    QTest::newRow("show unknown option") << QStringList{"show", "--xml", "start.wsc"} << 2 << QStringList{}
        << QStringList{"show has no option --xml"};

    QTest::newRow("set unknown option") << QStringList{"set", "start.wsc", "TurnTime=45", "Nope=3"} << 2
        << QStringList{} << QStringList{"There is no option called \"Nope\"", "start.wsc was not changed."};
    QTest::newRow("set value off the list") << QStringList{"set", "start.wsc", "Turn Time (secs)=120"} << 2
        << QStringList{} << QStringList{"\"Turn Time (secs)\" cannot be \"120\": it takes 0 to 99."};
    QTest::newRow("set code not on the list") << QStringList{"set", "start.wsc", "RoundEndEvent=Flood"} << 2
        << QStringList{}
        << QStringList{"\"Round End Event\" cannot be \"Flood\": it takes End Round, Nothing, Nuke, Reduce Energy."};
    QTest::newRow("set switch to a number") << QStringList{"set", "start.wsc", "FallDamage=1"} << 2
        << QStringList{} << QStringList{"\"Fall Damage\" cannot be \"1\": it takes On, Off."};
    QTest::newRow("set delay the panel cannot pick") << QStringList{"set", "start.wsc", "Mortar Bomb.Delay=50"}
        << 2 << QStringList{} << QStringList{"\"Mortar Bomb.Delay\" cannot be \"50\": it takes 0 to 9."};
    // Ammo 100 can be read from a file but not set here, since the list stops at 99 and Inf.
    QTest::newRow("set ammo 100") << QStringList{"set", "start.wsc", "Bazooka.Ammo=100"} << 2 << QStringList{}
        << QStringList{"\"Bazooka.Ammo\" cannot be \"100\": it takes 0 to 99, Inf."};
    QTest::newRow("set unknown weapon") << QStringList{"set", "start.wsc", "Bazooka2.Ammo=1"} << 2
        << QStringList{} << QStringList{"There is no weapon called \"Bazooka2\"."};
    QTest::newRow("set unknown field") << QStringList{"set", "start.wsc", "Bazooka.Fuse=1"} << 2 << QStringList{}
        << QStringList{"\"Bazooka\" has no field \"Fuse\"; it has Ammo, Power, Delay, Crate."};
    QTest::newRow("set without equals") << QStringList{"set", "start.wsc", "TurnTime"} << 2 << QStringList{}
        << QStringList{"\"TurnTime\" is not NAME=VALUE."};
    QTest::newRow("set without assignment") << QStringList{"set", "start.wsc"} << 2 << QStringList{}
        << QStringList{"set takes a file and at least one NAME=VALUE"};
    // set loads the file first, so a file that fails to load is reported with load's sentence and
    // exit code 1.
    QTest::newRow("set on a file that fails") << QStringList{"set", "turn120.wsc", "TurnTime=45"} << 1
        << QStringList{} << QStringList{"turn120.wsc: \"Turn Time (secs)\" is 120 in this file"};

    QTest::newRow("diff same") << QStringList{"diff", "start.wsc", "start.wsc"} << 0 << QStringList{}
        << QStringList{};
    // A switch byte 2 reads as off, as in the editor: no difference.
    QTest::newRow("diff switch byte 2") << QStringList{"diff", "start.wsc", "switch2.wsc"} << 0 << QStringList{}
        << QStringList{};
    QTest::newRow("diff options and weapons") << QStringList{"diff", "turn45.wsc", "quirks.wsc"} << 1
        << QStringList{"Turn Time (secs): 45 -> 0\n", "Stockpiling: Anti -> Anti (code 3 names no item)\n",
                       "Mine Delay (secs): 0 -> Random\n", "Bazooka.Ammo: 0 -> 100\n", "Bazooka.Delay: 0 -> 50\n",
                       "Slot 44.Crate: 0 -> 6\n"}
        << QStringList{};
    // Both failing files are reported, not only the first.
    QTest::newRow("diff with a failing file") << QStringList{"diff", "short.wsc", "turn120.wsc"} << 1
        << QStringList{} << QStringList{"short.wsc: The file is too short", "turn120.wsc: \"Turn Time (secs)\""};
    QTest::newRow("diff one file") << QStringList{"diff", "start.wsc"} << 2 << QStringList{}
        << QStringList{"diff takes two files"};

    QTest::newRow("check all load") << QStringList{"check", "start.wsc", "quirks.wsc"} << 0
        << QStringList{"start.wsc: ok\nquirks.wsc: ok\n"} << QStringList{};
    // folder.wsc is the directory that init creates.
    QTest::newRow("check some fail") << QStringList{"check", "start.wsc", "short.wsc", "energy0.wsc", "folder.wsc"}
        << 1
        << QStringList{"start.wsc: ok\n", "short.wsc: The file is too short for a scheme",
                       "energy0.wsc: \"Worm Starting Energy\" is 0 in this file, but it can only be 1 to 255. Nothing was loaded.\n",
                       "folder.wsc: This is a folder, not a scheme file.\n"}
        << QStringList{};
    QTest::newRow("check nothing") << QStringList{"check"} << 2 << QStringList{}
        << QStringList{"check takes at least one file"};

    // A file is refused with check's sentence; the link's own refusal names its limit.
    QTest::newRow("link short file") << QStringList{"link", "short.wsc"} << 1 << QStringList{}
        << QStringList{"short.wsc: The file is too short for a scheme: it holds 220 bytes, a scheme needs 221. "
                       "Nothing was loaded.\n"};
    QTest::newRow("link value no list offers") << QStringList{"link", "energy0.wsc"} << 1 << QStringList{}
        << QStringList{"energy0.wsc: \"Worm Starting Energy\" is 0 in this file, but it can only be 1 to 255. "
                       "Nothing was loaded.\n"};
    QTest::newRow("link folder") << QStringList{"link", "folder.wsc"} << 1 << QStringList{}
        << QStringList{"folder.wsc: This is a folder, not a scheme file.\n"};
    QTest::newRow("link missing file") << QStringList{"link", "gone.wsc"} << 1 << QStringList{}
        << QStringList{"gone.wsc: The file does not exist.\n"};
    QTest::newRow("link one character too long") << QStringList{"link", "edge.wsc"} << 1 << QStringList{}
        << QStringList{"edge.wsc is too long to share as a link: a link holds at most 2000 characters, "
                       "this one would need 2001.\n"};
    // For big.wsc the blob is 1 + 7 + 2229 + 4 = 2241 bytes, or 2988 characters; with 41
    // characters for the default base, '#' and prefix, that gives 3029.
    QTest::newRow("link file longer than any link") << QStringList{"link", "big.wsc"} << 1 << QStringList{}
        << QStringList{"big.wsc is too long to share as a link: a link holds at most 2000 characters, "
                       "this one would need 3029.\n"};
    QTest::newRow("link too long under a longer base") << QStringList{"link", "--base", "https://x/", "big.wsc"}
        << 1 << QStringList{} << QStringList{"this one would need 3004.\n"};
    QTest::newRow("link no file") << QStringList{"link"} << 2 << QStringList{} << QStringList{"link takes one file"};
    QTest::newRow("link two files") << QStringList{"link", "start.wsc", "tail.wsc"} << 2 << QStringList{}
        << QStringList{"link takes one file"};
    QTest::newRow("link base without URL") << QStringList{"link", "start.wsc", "--base"} << 2 << QStringList{}
        << QStringList{"--base takes a URL"};
    QTest::newRow("link unknown option") << QStringList{"link", "--short", "start.wsc"} << 2 << QStringList{}
        << QStringList{"link has no option --short"};

    // VALLORN_PAGE_URL and VALLORN_VERSION are string literals joined to the text at compile time.
    QTest::newRow("help") << QStringList{"--help"} << 0
        << QStringList{"Usage: vallorn-scheme show", "vallorn-scheme link [--base URL] [--] FILE\n",
                       "(default " VALLORN_PAGE_URL ")"}
        << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << 0 << QStringList{"vallorn-scheme " VALLORN_VERSION "\n"}
        << QStringList{};
    QTest::newRow("no command") << QStringList{} << 2 << QStringList{} << QStringList{"no command given"};
    QTest::newRow("unknown command") << QStringList{"fix", "start.wsc"} << 2 << QStringList{}
        << QStringList{"unknown command fix"};
}

void tst_Cli::command()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outHas);
    QFETCH(QStringList, errHas);

    // Each row runs the tool in this case's folder with no child setup.
    const Run run = runCli(args, m_dir->path());
    QCOMPARE(run.exitCode, exitCode);
    for (const QString &part : outHas)
        QVERIFY2(run.out.contains(part), qPrintable("stdout lacks: " + part + "\n--\n" + run.out));
    for (const QString &part : errHas)
        QVERIFY2(run.err.contains(part), qPrintable("stderr lacks: " + part + "\n--\n" + run.err));
    // A diff that finds nothing must print nothing at all, not merely contain the listed parts.
    if (exitCode == 0 && args.value(0) == "diff")
        QCOMPARE(run.out, QString());
    // No row here is a successful set, so every fixture must still hold its original bytes.
    for (auto it = fixtures().begin(); it != fixtures().end(); ++it)
        QVERIFY2(readAll(path(it.key())) == it.value(), qPrintable(it.key() + " changed"));
}

void tst_Cli::showJson_givesIdsValuesAndUnnamedCodes()
{
    const Run run = runCli({"show", "--json", "quirks.wsc"}, m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Options are keyed by id, one entry per catalogue option.
    const QJsonObject options = root["options"].toObject();
    QCOMPARE(options.size(), scheme::kOptionCount);
    QCOMPARE(options["TurnTime"].toString(), QStringLiteral("0"));
    QCOMPARE(options["MineDelay"].toString(), QStringLiteral("Random"));
    QCOMPARE(options["Stockpiling"].toString(), QStringLiteral("Anti"));
    QCOMPARE(options["FallDamage"], QJsonValue(false));
    // Codes that name no item are listed separately with their raw code, while options still shows
    // "Anti" for that option.
    QCOMPARE(root["codesWithoutItem"].toObject(), (QJsonObject{{"Stockpiling", 3}}));
    const QJsonArray weapons = root["weapons"].toArray();
    // Only named weapons appear here. Slot 44 has no name and is reported under slot44.
    QCOMPARE(weapons.size(), scheme::kWeaponNameCount);
    // Bazooka shows its raw Ammo 100 and Delay 50, though no list offers them.
    QCOMPARE(weapons[0].toObject(),
             (QJsonObject{{"slot", 0}, {"name", "Bazooka"}, {"Ammo", 100}, {"Power", 1}, {"Delay", 50}, {"Crate", 0}}));
    QCOMPARE(weapons[43].toObject()["name"].toString(), QStringLiteral("Invisibility"));
    QCOMPARE(root["slot44"].toObject(), (QJsonObject{{"Ammo", 7}, {"Power", 8}, {"Delay", 9}, {"Crate", 6}}));
}

void tst_Cli::set_changesOnlyTheNamedBytes()
{
    // Over a longer file: the tail and the unused position 13 keep their bytes.
    QByteArray original = patched({{13, 0x5a}}, 300);
    // Tail positions 230 to 300 each hold their own number, so any byte the write moves or clears
    // shows in the comparison.
    for (int p = 230; p <= 300; ++p)
        original[p - 1] = char(p);
    QVERIFY(writeAll(path("long.wsc"), original));
    // Names are given as ids, captions or weapon.field, and values in varied letter case, to check
    // that each spelling lands on the same bytes.
    const Run run = runCli({"set", "long.wsc", "TurnTime=45", "round end event=nuke", "Bazooka.Ammo=Inf",
                            "Mortar Bomb.Delay=3", "Fall Damage=On", "Ind. Terrain=on", "MinesBarrels=Mines / Barrels"},
                           m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QByteArray expected = original;
    // TurnTime, RoundEndEvent "Nuke", Bazooka's Ammo "Inf" as 10, slot 2's Delay,
    // FallDamage, IndTerrain with its four copies, MinesBarrels code 5.
    for (const auto &[position, byte] : Patch{{28, 45}, {16, 1}, {42, 10}, {52, 3}, {11, 1}, {35, 1},
                                               {36, 1}, {37, 1}, {38, 1}, {39, 1}, {23, 5}})
        expected[position - 1] = char(byte);
    // The whole file is compared, so position 13 and the tail must come through untouched.
    QCOMPARE(readAll(path("long.wsc")), expected);
}

// What the editor's save writes after loading the file: the quirks go as the
// editor takes them, and a code without an item becomes the start-up item.
void tst_Cli::set_savesQuirksAsTheEditorDoes()
{
    const Run run = runCli({"set", "quirks.wsc", "TurnTime=45"}, m_dir->path());
    QCOMPARE(run.exitCode, 0);
    // The tool warns on stderr when a code without an item is replaced, yet still exits 0.
    QVERIFY2(run.err.contains("note: Stockpiling has code 3, which names no item; it is saved as \"Anti\""),
             qPrintable(run.err));
    const QByteArray saved = readAll(path("quirks.wsc"));
    // quirks.wsc was already 229 bytes, so the save neither grows nor cuts it.
    QCOMPARE(saved.size(), 229);
    QCOMPARE(int(saved[28 - 1]), 45);
    QCOMPARE(int(saved[24 - 1]), 4);   // "Random" is written as 4
    QCOMPARE(int(saved[14 - 1]), 2);   // "Anti"
    QCOMPARE(int(saved[11 - 1]), 0);   // switch byte 2 read as off
    QCOMPARE(uchar(saved[42 - 1]), uchar(255)); // Ammo 100 is written as 255
    QCOMPARE(int(saved[44 - 1]), 50);  // a Delay no list offers is kept
}

void tst_Cli::set_thenEditorLoadGivesTheSameValues()
{
    // MineDelay=3 and Mine.Ammo=inf exercise the encodings that change when read back, alongside
    // plain values of each kind.
    const Run run = runCli({"set", "quirks.wsc", "StartingEnergy=100", "Stockpiling=On", "Super Weapons=On",
                            "MineDelay=3", "Invisibility.Power=255", "Bazooka.Crate=99", "Mine.Ammo=inf"},
                           m_dir->path());
    QCOMPARE(run.exitCode, 0);

    Harness h;
    const FakeReports &reports = *h.reports;
    // Loads the saved file through the editor's own load path. An empty captions list means the
    // load raised no report.
    loadThroughCommand(h, path("quirks.wsc"));
    QCOMPARE(reports.captions, QStringList{});

    scheme::SchemeOptions options = scheme::startupOptions();
    using scheme::OptionId;
    options.setText(OptionId::StartingEnergy, "100");
    options.setText(OptionId::Stockpiling, "On");
    options.setOn(OptionId::SuperWeapons, true);
    options.setText(OptionId::MineDelay, "Random"); // "3" is saved as 3 and reads back as "Random"
    QCOMPARE(h.window->schemeOptions(), options);

    scheme::WeaponTable weapons = scheme::startupWeapons();
    weapons.set(0, {255, 1, 50, 99}); // Ammo 100 went out as 255
    // Mine is slot 15, and Inf is written as 10.
    weapons.setField(15, scheme::WeaponField::Ammo, 10);
    weapons.setField(43, scheme::WeaponField::Power, 255);
    // Slot 44 keeps the quirks file's bytes, since nothing named it.
    weapons.set(44, {7, 8, 9, 6});
    QVERIFY(h.window->weaponTable() == weapons);

    // The tool reads the editor's view of the file the same way.
    const Run shown = runCli({"show", "quirks.wsc"}, m_dir->path());
    QVERIFY(shown.out.contains("Mine Delay (secs): Random\n"));
    // After one save Bazooka reads as Ammo 255 and stays so, since 255 is not 100 and goes out as
    // a single byte.
    QVERIFY(shown.out.contains("Bazooka: Ammo 255, Power 1, Delay 50, Crate 99\n"));
}

// A size limit below the scheme's length makes the write itself fail, as a
// full disk would; SIGXFSZ is ignored so that the tool sees EFBIG. What
// counts is the file's bytes: the file layer's closing sentence depends on
// which way of saving it tried last.
void tst_Cli::set_failedWrite_leavesTheFileAsItWas()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows has no file-size limit to make a write fail part way; the file layer's "
          "Windows tables fail saves with a read-only file and a file held open instead.");
#else
    // Runs in the child before the tool starts. With a 100-byte limit, no 229-byte scheme can be
    // written in full.
    const Run run = runCli({"set", "turn45.wsc", "TurnTime=60"}, m_dir->path(), [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("turn45.wsc: It could not be written: The file has grown past the size this system allows."),
             qPrintable(run.err));
    // The file keeps its fixture bytes, so the tool must not have replaced it part way.
    QCOMPARE(readAll(path("turn45.wsc")), fixtures()["turn45.wsc"]);
    // Counts regular files only, so folder.wsc is excluded; an extra file here would be one the
    // failed save left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), fixtures().size());
#endif
}

// The link carries every byte of the file under its name, for the page's
// address unless --base names another; it is the scheme library's own.
void tst_Cli::link_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("base");

    // Each row names the file the link must carry and the base the link must start with.
    QTest::newRow("start-up") << QStringList{"link", "start.wsc"} << "start.wsc" << VALLORN_PAGE_URL;
    QTest::newRow("tail past the layout") << QStringList{"link", "tail.wsc"} << "tail.wsc" << VALLORN_PAGE_URL;
    QTest::newRow("non-ASCII name") << QStringList{"link", "Schémas ÄÖ 名前.wsc"} << "Schémas ÄÖ 名前.wsc"
                                    << VALLORN_PAGE_URL;
    // Only the file name goes into the link, not the path given on the command line.
    QTest::newRow("in a folder") << QStringList{"link", "./tail.wsc"} << "tail.wsc" << VALLORN_PAGE_URL;
    QTest::newRow("a name with a dash") << QStringList{"link", "--", "-dash.wsc"} << "-dash.wsc"
                                        << VALLORN_PAGE_URL;
    QTest::newRow("--base") << QStringList{"link", "--base", "http://127.0.0.1:8080/", "start.wsc"}
                            << "start.wsc" << "http://127.0.0.1:8080/";
    QTest::newRow("--base after the file") << QStringList{"link", "tail.wsc", "--base", "file:///tmp/page/"}
                                           << "tail.wsc" << "file:///tmp/page/";
    // fits.wsc's blob is 1 + 8 + 1456 + 4 = 1469 bytes, or 1959 characters, so its link sits
    // exactly at kMaxLinkLength.
    QTest::newRow("2000 characters") << QStringList{"link", "fits.wsc"} << "fits.wsc" << VALLORN_PAGE_URL;
}

void tst_Cli::link()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, base);

    const Run run = runCli(args, m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.endsWith('\n'), qPrintable(run.out));
    // chopped(1) drops the newline checked above.
    const std::string text = run.out.chopped(1).toStdString();
    // rfind at position 0 tests that the link starts with base, '#' and this form's prefix.
    QVERIFY2(text.rfind(base.toStdString() + "#wsc1.", 0) == 0, text.c_str());
    QVERIFY(text.size() <= scheme::kMaxLinkLength);

    const scheme::ReadLink read = scheme::readLink(text);
    QVERIFY2(read.read(), read.reason.c_str());
    QCOMPARE(QString::fromStdString(read.name), file);
    const QByteArray bytes = fixtures()[file];
    // Every byte of the file must come back, tail included.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.bytes.data()), int(read.bytes.size())), bytes);
    const std::vector<std::uint8_t> fileBytes(bytes.begin(), bytes.end());
    // The tool's output must equal what the library makes for the same base, name and bytes.
    QCOMPARE(text, scheme::makeLink(base.toStdString(), file.toStdString(), fileBytes).link);
}

QTEST_MAIN(tst_Cli)
#include "tst_cli.moc"

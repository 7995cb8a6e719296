// Latency of the file layer and of the editor's load and save commands.
//
// Codec and file-layer benchmarks run many iterations per repetition; the
// command benchmarks time one call per repetition, so their median is the
// median of single commands. Every figure is reported as mean, median, stddev
// and cv over the repetitions.

#include <editor/frmmain.h>
#include <files/schemefile.h>
#include <dialogs/savereport.h>

#include <scheme/catalogue.h>
#include <scheme/codec.h>
#include <scheme/model.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using scheme::SchemeFileCodec;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kCodecRepetitions = 10;
constexpr int kCommandRepetitions = 201;

// Answers every modal window as soon as it shows, from inside its own event
// loop, the way a user's click would. Counts what it answered by object name.
class DialogAnswerer : public QObject {
public:
    QMap<QString, int> answered;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow()) {
                ++answered[dialog->objectName()];
                QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class PathDialog : public FileDialog {
public:
    QString next;
    std::optional<QString> choosePath(const FileDialogSetup &) override { return next; }
};

class MemorySettings : public SettingsStore {
public:
    QMap<QString, QString> values;
    QString read(const QString &a, const QString &s, const QString &k, const QString &def) override
    {
        return values.value(a + '/' + s + '/' + k, def);
    }
    void write(const QString &a, const QString &s, const QString &k, const QString &v) override
    {
        values[a + '/' + s + '/' + k] = v;
    }
};

class NoStarter : public ProgramStarter {
public:
    void start(const QString &, int) override {}
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "vallorn-bench-commands: %s\n", what.c_str());
    std::exit(1);
}

// Every list on its last item, every switch on, every weapon field on a
// value of its own: a load of this file after the start-up one changes every
// control.
scheme::Scheme busyScheme()
{
    scheme::Scheme s = scheme::startupScheme();
    for (const scheme::OptionRow &row : scheme::OptionCatalogue::rows()) {
        if (row.kind == scheme::OptionKind::Switch)
            s.options.setOn(row.id, true);
        else
            s.options.setText(row.id, row.items().back());
    }
    for (int slot = 0; slot < scheme::kWeaponSlotCount; ++slot) {
        for (const scheme::WeaponFieldRow &field : scheme::WeaponCatalogue::panelFields()) {
            const int span = field.last - field.first + 1;
            s.weapons.setField(slot, field.field,
                               static_cast<std::int16_t>(field.first + (slot * 7 + 3) % span));
        }
    }
    return s;
}

Bytes encode(const scheme::Scheme &s)
{
    Bytes image;
    const scheme::WriteOutcome out = SchemeFileCodec::write(s.options, s.weapons, image);
    if (!out.ok)
        fail(std::string("cannot encode a scheme: ")
             + (out.option ? scheme::OptionCatalogue::idName(*out.option) : "slot " + std::to_string(out.slot)));
    return image;
}

void writeFile(const QString &path, const Bytes &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()))
               != qint64(bytes.size()))
        fail("cannot write " + path.toStdString());
}

struct Fixture {
    QTemporaryDir dir;
    QString startupPath;
    QString busyPath;
    QString savePath;
    QString inPlacePath;
    Bytes startupBytes;
    Bytes busyBytes;
    std::shared_ptr<PathDialog> dialog = std::make_shared<PathDialog>();
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    std::unique_ptr<frmMain> window;
    DialogAnswerer answerer;

    Fixture()
    {
        if (!dir.isValid())
            fail("cannot make a temporary folder");
        startupBytes = encode(scheme::startupScheme());
        busyBytes = encode(busyScheme());
        if (startupBytes.size() != 229 || busyBytes.size() != 229)
            fail("a new scheme image is not 229 bytes");
        startupPath = dir.filePath(QStringLiteral("startup.wsc"));
        busyPath = dir.filePath(QStringLiteral("busy.wsc"));
        savePath = dir.filePath(QStringLiteral("saved.wsc"));
        writeFile(startupPath, startupBytes);
        writeFile(busyPath, busyBytes);
        writeFile(savePath, startupBytes);
        // A second name makes every save of this file write in place.
        inPlacePath = dir.filePath(QStringLiteral("linked.wsc"));
        writeFile(inPlacePath, startupBytes);
        if (::link(QFile::encodeName(inPlacePath).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("linked-too.wsc"))).constData())
            != 0)
            fail("cannot make a second link");

        qApp->installEventFilter(&answerer);
        Seams seams;
        seams.fileDialog = dialog;
        seams.settings = settings;
        seams.starter = std::make_shared<NoStarter>();
        seams.endProgram = [] { fail("the editor asked to end the program"); };
        window = std::make_unique<frmMain>(seams);
        window->show();
        QApplication::processEvents();

        // A dry run of each command proves that they succeed: a failure would
        // show a failure report instead of (or besides) Form5.
        dialog->next = busyPath;
        window->lblLoadScheme_Click();
        if (window->schemeOptions() != busyScheme().options)
            fail("loading the busy scheme did not set every option");
        dialog->next = savePath;
        window->lblSaveScheme_Click();
        if (answerer.answered != QMap<QString, int>{{QStringLiteral("Form5"), 1}})
            fail("the dry run showed other windows than one Form5");
        answerer.answered.clear();
    }
};

Fixture *g_fixture = nullptr;

void BM_CodecReadAll(benchmark::State &state)
{
    const Bytes &bytes = g_fixture->busyBytes; // 229 bytes
    for (auto _ : state) {
        scheme::DecodedScheme decoded = SchemeFileCodec::readAll(bytes);
        benchmark::DoNotOptimize(decoded);
    }
}

void BM_CodecWrite(benchmark::State &state)
{
    const scheme::Scheme s = busyScheme();
    Bytes image = g_fixture->startupBytes; // 229 bytes; write keeps the size
    for (auto _ : state) {
        scheme::WriteOutcome out = SchemeFileCodec::write(s.options, s.weapons, image);
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(image.data());
    }
}

void BM_FilesLoad(benchmark::State &state)
{
    const QString path = g_fixture->busyPath;
    for (auto _ : state) {
        files::LoadResult r = files::load(path);
        if (!r.ok())
            fail("files::load failed");
        benchmark::DoNotOptimize(r);
    }
}

void saveRepeatedly(benchmark::State &state, const QString &path, files::SaveMethod expected)
{
    const scheme::Scheme s = busyScheme();
    for (auto _ : state) {
        const files::SaveResult r = files::save(path, s);
        if (!r.ok)
            fail("files::save failed: " + r.failure.reason.toStdString());
        if (r.method != expected)
            fail("files::save took the other way of saving");
    }
}

// One link, a folder that takes new names: replaced by rename.
void BM_FilesSave(benchmark::State &state)
{
    saveRepeatedly(state, g_fixture->savePath, files::SaveMethod::Replaced);
}

// A second link: written in place, one positioned write and a sync.
void BM_FilesSaveInPlace(benchmark::State &state)
{
    saveRepeatedly(state, g_fixture->inPlacePath, files::SaveMethod::InPlace);
}

// One load per repetition, alternating between the two files so that every
// load changes every control.
void BM_LoadCommand(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    static int turn = 0;
    for (auto _ : state) {
        f.dialog->next = (turn++ % 2) ? f.busyPath : f.startupPath;
        f.window->lblLoadScheme_Click();
    }
    if (!f.answerer.answered.isEmpty())
        fail("a load showed a window");
}

// One save per repetition, through the real Form5, answered as it shows.
void BM_SaveCommand(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    f.dialog->next = f.savePath;
    const int before = f.answerer.answered.value(QStringLiteral("Form5"));
    for (auto _ : state)
        f.window->lblSaveScheme_Click();
    if (f.answerer.answered.value(QStringLiteral("Form5")) != before + int(state.iterations())
        || f.answerer.answered.size() != 1)
        fail("a save did not end with exactly one Form5");
}

// What any durable replacement of a 229-byte file costs on this disk, in plain
// system calls: a new file beside it, written and synced, renamed over it, the
// folder synced. files::save does these steps and little else.
void BM_DurableReplaceFloor(benchmark::State &state)
{
    const Bytes &bytes = g_fixture->busyBytes;
    const QByteArray target = QFile::encodeName(g_fixture->dir.filePath(QStringLiteral("floor.wsc")));
    const QByteArray temp = target + ".new";
    const QByteArray folder = QFile::encodeName(g_fixture->dir.path());
    for (auto _ : state) {
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())
            || ::fsync(fd) != 0 || ::close(fd) != 0
            || ::rename(temp.constData(), target.constData()) != 0)
            fail("the plain durable write failed");
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0 || ::fsync(dirFd) != 0 || ::close(dirFd) != 0)
            fail("syncing the folder failed");
    }
}

// The part of the save command that is Form5: made, shown, answered, gone.
void BM_SaveReportWindow(benchmark::State &state)
{
    for (auto _ : state) {
        SaveReport report;
        report.exec();
    }
}

} // namespace

BENCHMARK(BM_CodecReadAll)->Repetitions(kCodecRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_CodecWrite)->Repetitions(kCodecRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_FilesLoad)->Repetitions(kCodecRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_FilesSave)
    ->Iterations(1)
    ->Repetitions(kCommandRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DurableReplaceFloor)
    ->Iterations(1)
    ->Repetitions(kCommandRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FilesSaveInPlace)
    ->Iterations(1)
    ->Repetitions(kCommandRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadCommand)
    ->Iterations(1)
    ->Repetitions(kCommandRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SaveCommand)
    ->Iterations(1)
    ->Repetitions(kCommandRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SaveReportWindow)
    ->Iterations(1)
    ->Repetitions(kCommandRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

namespace {

QtMessageHandler g_defaultMessageHandler = nullptr;

// The offscreen platform says so every time Form5 asks to be raised.
void quietRaise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support raise()")))
        return;
    g_defaultMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    // No display: the window and Form5 draw into memory.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultMessageHandler = qInstallMessageHandler(quietRaise);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fixture;
    g_fixture = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture = nullptr;
    return 0;
}

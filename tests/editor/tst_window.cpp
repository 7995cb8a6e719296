/*
 * Qt Test suite that builds the editor's main window in a fresh Harness for each test and checks
 * it from outside. It covers where each control sits, how the menu labels and captions look, the
 * link areas that hand a command and a style to the harness's starter, the exit question reached
 * three ways, the background picture and icon against their source files, and the start-up window
 * against a stored screenshot. Each data-driven test has a _data function that adds one row per
 * case, and QFETCH reads that row's columns. No state is shared between rows, because each one
 * builds its own Harness.
 */
#include "editorharness.h"

#include <startuplook.h>
#include <testfonts.h>

#include <editor/optioncontrols.h>
#include <editor/places.h>
#include <widgets/picturebox.h>
#include <dialogs/exitquestion.h>
#include <desktop/look.h>

#include <QImageReader>

#include <QCloseEvent>
#include <functional>
#include <QFontInfo>

// QTest runs the private slots in declaration order and runs each data-driven one once per row of
// its _data function.
class tst_Window : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every Harness built afterwards already has the
    // substitutions in place.
    void initTestCase() { look::installFontSubstitutions(); }
    void controlPlaces_data();
    void controlPlaces();
    void placeControls_refusesControlWithoutPlace();
    void optionControls_eachOptionAtItsOwnControl();
    void menuAndCaptionLooks_data();
    void menuAndCaptionLooks();
    void linkAreas_startTheirCommands_data();
    void linkAreas_startTheirCommands();
    void exitNo_keepsEditorAsItWas_data();
    void exitNo_keepsEditorAsItWas();
    void exitYes_endsTheProgram_data();
    void exitYes_endsTheProgram();
    void exitQuestion_isOneWindowReused();
    void backgroundPicture_isTheJpegStretchedToItsBox();
    void windowIcon_holdsTheIconFilesImages();
    void startupWindow_drawsAsTheScreenshot();
    void startupLook_failsAChangedWindow_data();
    void startupLook_failsAChangedWindow();
};

void tst_Window::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // The row's tag is the control's name, so a failing row names the control it checked.
    auto row = [](const QString &name, int l, int t, int w, int h) {
        QTest::newRow(qPrintable(name)) << name << QRect(l, t, w, h);
    };
    row("Image1", 0, 0, 592, 456);
    const char *menu[] = {"lblModifyGame", "lblModifyWeapons", "lblLoadScheme", "lblSaveScheme", "Label1"};
    // The first four menu lines are 32 px apart (152, 184, 216, 248), and Label1 drops lower to
    // 336. All five share left 16 and size 169x19.
    const int menuTops[] = {152, 184, 216, 248, 336};
    for (int i = 0; i < 5; ++i)
        row(menu[i], 16, menuTops[i], 169, 19);
    row("modifyGameOptionsPage1", 256, 128, 97, 19);
    row("modifyGameOptionsPage2", 352, 128, 97, 19);
    row("Label2", 136, 424, 313, 25);
    row("Label3", 512, 6, 75, 15);
    row("Label4", 487, 21, 98, 15);
    row("Label5", 486, 35, 106, 15);

    const int page1Widths[] = {124, 155, 112, 146, 96, 106, 106, 145, 135, 130, 108};
    for (int i = 0; i < 11; ++i) {
        // The caption top is 156+24i and the value top is 152+24i, so each value box starts 4 px
        // above its caption. For i=10 these are 396 and 392.
        row(QString("gameOption(%1)").arg(i), 256, 156 + 24 * i, page1Widths[i], 13);
        row(QString("gameOptionValue(%1)").arg(i), 416, 152 + 24 * i, 65, 21);
    }
    // caption is the index in gameOption2(n). l, t and w place that caption, and input, il and it
    // name and place the control beside it.
    struct Page2 { int caption, l, t, w; const char *input; int il, it; };
    const Page2 page2[] = {
        {1, 256, 156, 90, "gameOption2Check(0)", 416, 156}, {2, 256, 172, 142, "gameOption2Check(1)", 416, 172},
        {3, 256, 188, 78, "gameOption2Check(2)", 416, 188}, {4, 256, 204, 71, "gameOption2Check(3)", 416, 204},
        {5, 256, 220, 71, "gameOption2Check(4)", 416, 220}, {6, 256, 236, 61, "gameOption2Check(5)", 416, 236},
        {7, 256, 252, 76, "gameOption2Check(6)", 416, 252}, {8, 256, 268, 114, "gameOption2Check(7)", 416, 268},
        {13, 440, 156, 93, "gameOption2Check(8)", 536, 156}, {14, 440, 172, 91, "gameOption2Check(9)", 536, 172},
        {15, 464, 192, 67, "gameOption2Check(10)", 536, 192}, {9, 256, 292, 95, "gameOption2Value(0)", 416, 288},
        {10, 256, 316, 64, "gameOption2Value(1)", 416, 312}, {11, 256, 340, 101, "gameOption2Value(2)", 416, 336},
        {12, 256, 364, 79, "gameOption2Value(3)", 416, 360}, {0, 256, 388, 102, "gameOption2Value(4)", 416, 384},
    };
    for (const Page2 &p : page2) {
        row(QString("gameOption2(%1)").arg(p.caption), p.l, p.t, p.w, 13);
        // The input's size follows from its name: checks are 14x14 and value boxes 121x21. For
        // example, gameOption2Value(0) becomes 121x21 at (416, 288).
        const bool check = QString(p.input).contains("Check");
        row(p.input, p.il, p.it, check ? 14 : 121, check ? 14 : 21);
    }
    row("lstWeapons", 256, 152, 129, 238);
    for (int i = 0; i < 4; ++i) {
        // Weapon rows are 32 px apart. i=3 gives a label top of 253 and a box top of 250.
        row(QString("lblWeapon(%1)").arg(i), 392, 157 + 32 * i, 49, 17);
        row(QString("cboWeaponData(%1)").arg(i), 455, 154 + 32 * i, 73, 21);
    }
}

void tst_Window::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    Harness h;
    QWidget *w = h.find<QWidget>(name);
    // A control that find does not return is looked up through open before the test gives up.
    if (!w)
        w = h.open<QWidget>(name);
    QVERIFY2(w, qPrintable(name));
    // Parts are containers the size of the client area: a control's place is
    // the same in the window and in its part.
    QCOMPARE(QRect(w->mapTo(h.window.get(), QPoint()), w->size()), rect);
    // Together with the check above, this holds only when the control's parent shares the window's
    // origin.
    QCOMPARE(w->geometry(), rect);
}

// A control whose name has no place would sit unseen at the top left.
void tst_Window::placeControls_refusesControlWithoutPlace()
{
    QWidget container;
    auto *known = new QLabel(&container);
    known->setObjectName("lblModifyGame");
    auto *stray = new QLabel(&container);
    stray->setObjectName("lblNowhere");
    // While any child has a name without a place, placeControls throws. Once that child is
    // deleted, the same call succeeds and moves the known label to its menu rectangle.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, placeControls(&container));
    delete stray;
    placeControls(&container);
    QCOMPARE(known->geometry(), QRect(16, 152, 169, 19));
}

// Every option has a control and a caption of its own, each with a place.
void tst_Window::optionControls_eachOptionAtItsOwnControl()
{
    QSet<QString> names;
    for (const scheme::OptionRow &row : scheme::OptionCatalogue::rows()) {
        const OptionControl &place = optionControl(row.id);
        QCOMPARE(place.id, row.id);
        // A name already taken by another option's control or caption fails here, and the failure
        // message is that name.
        QVERIFY2(!names.contains(place.controlName()), qPrintable(place.controlName()));
        QVERIFY2(!names.contains(place.captionName()), qPrintable(place.captionName()));
        names << place.controlName() << place.captionName();
    }
    // Removing every placed name leaves only those without a place. Any leftovers are joined into
    // the failure message.
    for (const ControlPlace &place : ::controlPlaces())
        names.remove(place.name);
    QVERIFY2(names.isEmpty(), qPrintable(QStringList(names.values()).join(", ")));
}

void tst_Window::menuAndCaptionLooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("centred");
    // Menu commands are 12 px and centred. The captions at the end are 11 px and not centred.
    QTest::newRow("menu") << "lblModifyGame" << "Modify Game Options" << 12 << true;
    QTest::newRow("exit") << "Label1" << "Exit Scheme Editor" << 12 << true;
    QTest::newRow("load") << "lblLoadScheme" << "Load a Scheme File" << 12 << true;
    QTest::newRow("save") << "lblSaveScheme" << "Save a Scheme File" << 12 << true;
    QTest::newRow("weapons") << "lblModifyWeapons" << "Modify Weapon Settings" << 12 << true;
    QTest::newRow("page 2") << "modifyGameOptionsPage2" << "Page 2" << 12 << true;
    QTest::newRow("page-1 caption") << "gameOption(4)" << "Turn Time (secs)" << 11 << false;
    QTest::newRow("page-2 caption") << "gameOption2(12)" << "Mines/Barrels" << 11 << false;
    QTest::newRow("weapon caption") << "lblWeapon(2)" << "Power" << 11 << false;
}

void tst_Window::menuAndCaptionLooks()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, centred);
    Harness h;
    QLabel *label = h.label(name);
    if (!label)
        label = h.open<QLabel>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QVERIFY(label->font().bold());
    QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), centred);
    // The checks on text, size, weight and alignment have already run. Only the font family and
    // fit checks are skipped when fonts are missing.
    if (const QString why = testfonts::whyNoFonts(); !why.isEmpty())
        QSKIP(qPrintable(why));
#ifdef Q_OS_WIN
    // On Windows any one of the three families is accepted. Elsewhere only the exact family
    // passes.
    QVERIFY2(QStringList({"Arial", "MS Sans Serif", "Microsoft Sans Serif"}).contains(QFontInfo(label->font()).family()),
             qPrintable(QFontInfo(label->font()).family()));
#else
    QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
#endif
    // Captions are sized to their text: the whole text fits its box.
    if (!centred)
        QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width() + 2);
}

void tst_Window::linkAreas_startTheirCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    // style is the second value the starter receives with the command: 2 for the first row, 0 for
    // the others.
    QTest::addColumn<int>("style");
    QTest::newRow("home page") << "Label2" << "explorer.exe http://vallorn.example.org/" << 2;
    QTest::newRow("author") << "Label3" << "explorer.exe mailto:rowan.pike@vallorn.example.org" << 0;
    QTest::newRow("tester") << "Label4" << "explorer.exe mailto:ellis.marr@vallorn.example.org" << 0;
    QTest::newRow("graphics") << "Label5" << "explorer.exe mailto:juno.castell@vallorn.example.org" << 0;
}

void tst_Window::linkAreas_startTheirCommands()
{
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(int, style);
    Harness h;
    h.window->show();
    QLabel *area = h.label(name);
    QVERIFY(area);
    QVERIFY(area->text().isEmpty());
    // The tooltip is the command without its first word. section(' ', 1) returns everything after
    // the first space.
    QCOMPARE(area->toolTip(), command.section(' ', 1));
    click(area);
    // The starter records each start as a (command, style) pair, so one click must leave exactly
    // one entry.
    QCOMPARE(h.starter->started.size(), size_t(1));
    QCOMPARE(h.starter->started[0].first, command);
    QCOMPARE(h.starter->started[0].second, style);
    // Elsewhere on the picture nothing starts.
    click(h.find<QWidget>("Image1"));
    QCOMPARE(h.starter->started.size(), size_t(1));
}

// The ways of asking to leave: the menu command, the window's close, and Ctrl+Q.
enum class ExitRequest { Command, Close, CtrlQ };
// Lets the enum be the type of a QTest column and travel in the test data.
Q_DECLARE_METATYPE(ExitRequest)

static void addExitRequestRows(const char *suffix, const std::function<void(QTestData &)> &more = {})
{
    // Each way's name becomes a row tag with the suffix appended, for example "Ctrl+Q, No".
    const std::pair<const char *, ExitRequest> ways[] = {
        {"Exit Scheme Editor", ExitRequest::Command},
        {"close request", ExitRequest::Close},
        {"Ctrl+Q", ExitRequest::CtrlQ},
    };
    for (const auto &[name, way] : ways) {
        // The values that more streams in fill the columns added after the first, in order.
        QTestData &row = QTest::addRow("%s%s", name, suffix) << way;
        if (more)
            more(row);
    }
}

static void requestExit(Harness &h, ExitRequest way)
{
    switch (way) {
    case ExitRequest::Command:
        click(h.label("Label1"));
        break;
    case ExitRequest::Close:
        // close() returns false when the close event is ignored. A failing QVERIFY here only
        // returns from this helper, but QTest still records the failure.
        QVERIFY(!h.window->close()); // refused
        break;
    case ExitRequest::CtrlQ:
        // A shortcut reaches only the active window, which the question took last time.
        showActive(h);
        QTest::keyClick(h.window.get(), Qt::Key_Q, Qt::ControlModifier);
        break;
    }
}

void tst_Window::exitNo_keepsEditorAsItWas_data()
{
    QTest::addColumn<ExitRequest>("way");
    QTest::addColumn<QString>("answer");
    // Three ways times two endings gives six rows. An empty answer marks the rows where the
    // question is closed rather than answered.
    addExitRequestRows(", No", [](QTestData &row) { row << QStringLiteral("Label3"); });
    addExitRequestRows(", question closed", [](QTestData &row) { row << QString(); });
}

void tst_Window::exitNo_keepsEditorAsItWas()
{
    QFETCH(ExitRequest, way);
    QFETCH(QString, answer);
    Harness h;
    showActive(h);
    // Moves the editor off its starting state so that any reset done by the exit path would show
    // in the comparison below.
    h.window->lblModifyGame_Click();
    h.window->modifyGameOptionsPage2_Click();
    h.gameOption2Value(1)->setCurrentIndex(2);
    const EditorState before = EditorState::of(*h.window);

    // Three rounds make sure the question comes back, with the same caption, after each refusal.
    for (int round = 0; round < 3; ++round) {
        // The answerer collects the caption of each modal window it meets. Exactly one question
        // must appear per round.
        ModalAnswerer answerer(answer.isEmpty() ? QStringLiteral("none") : answer);
        requestExit(h, way);
        QCOMPARE(answerer.captions, QStringList{ExitQuestion::caption()});
    }
    // After six refusals, endCalls must still be zero.
    QCOMPARE(h.endCalls, 0);
    QVERIFY(h.window->isVisible());
    QVERIFY(h.gameOption2Value(1)->isVisible());
    QVERIFY(EditorState::of(*h.window) == before);
}

void tst_Window::exitYes_endsTheProgram_data()
{
    QTest::addColumn<ExitRequest>("way");
    addExitRequestRows("");
}

void tst_Window::exitYes_endsTheProgram()
{
    QFETCH(ExitRequest, way);
    Harness h;
    showActive(h);
    // Label2 is the label clicked on the question in these rows. Every way of asking must then
    // lead to exactly one end call.
    ModalAnswerer answerer(QStringLiteral("Label2"));
    requestExit(h, way);
    QCOMPARE(answerer.captions, QStringList{ExitQuestion::caption()});
    QCOMPARE(h.endCalls, 1);
}

void tst_Window::exitQuestion_isOneWindowReused()
{
    Harness h;
    h.window->show();
    QSet<QWidget *> seen;
    for (int round = 0; round < 3; ++round) {
        // singleShot(0) queues the lambda, so it runs inside the question's modal loop started by
        // Label1_Click. If no modal widget exists, a null pointer is recorded, and the checks at
        // the end fail.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            seen.insert(modal);
            if (auto *no = modal ? modal->findChild<QLabel *>("Label3") : nullptr)
                click(no);
        });
        h.window->Label1_Click();
    }
    // One distinct pointer over three rounds means the same question window was shown every time.
    QCOMPARE(seen.size(), 1);
    QVERIFY(qobject_cast<ExitQuestion *>(*seen.begin()));
}

void tst_Window::backgroundPicture_isTheJpegStretchedToItsBox()
{
    Harness h;
    auto *image = h.find<PictureBox>("Image1");
    QVERIFY(image);
    // The build bakes the picture as a stretching control would draw it.
    const QImage source(QStringLiteral(VALLORN_PICTURE_SOURCES "/pictures/background.jpg"));
    // The source is 593x456, while the box is 592x456, so stretching drops one column's worth of
    // width.
    QCOMPARE(source.size(), QSize(593, 456));
    const QImage stretched = source.scaled(image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image->picture().convertToFormat(QImage::Format_RGB32), stretched);
    // What the window draws is that picture.
    const QImage shown = h.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Samples one pixel mid-picture and one near the bottom-right corner, both inside 592x456.
    QCOMPARE(shown.pixel(400, 300), stretched.pixel(400, 300));
    QCOMPARE(shown.pixel(590, 453), stretched.pixel(590, 453));
    // It lies beneath everything else.
    QCOMPARE(h.window->children().indexOf(image), 0);
}

void tst_Window::windowIcon_holdsTheIconFilesImages()
{
    Harness h;
    // The icon file holds each size in 4 and in 8 bits per pixel (in its
    // directory; the reader hands both over in 32 bits); the window shows the 8-bit ones.
    const QString path = QStringLiteral(VALLORN_PICTURE_SOURCES "/icons/vallorn.ico");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An ICO file has a 6-byte header followed by a 16-byte directory entry per image. Here there
    // are four images.
    const QByteArray directory = file.read(6 + 16 * 4);
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 4);
    QMap<int, QImage> deepest;
    // The loop stops early if the reader cannot reach image i.
    for (int i = 0; i < 4 && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        // Byte 6 of a directory entry is the low byte of its bit count. Only the 8-bit images are
        // kept, keyed by their width.
        if (directory.at(6 + 16 * i + 6) == 8)
            deepest[image.width()] = image;
    }
    // The 8-bit images must come in exactly two widths, 16 and 32.
    QCOMPARE(deepest.keys(), QList<int>({16, 32}));
    const QIcon icon = h.window->windowIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    for (int size : deepest.keys()) {
        // Compared premultiplied: transparent pixels keep no colour.
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 deepest[size].convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}


// The whole window right after start against the screenshot in the README:
// the pictures and frames pixel for pixel, the commands' text as another
// release's font rasteriser may draw its edges (tests/support/startuplook.h).
void tst_Window::startupWindow_drawsAsTheScreenshot()
{
#ifdef Q_OS_WIN
    // The rest of this test runs only off Windows.
    QSKIP("The screenshot shows Liberation Sans as FreeType draws it on Linux; Windows draws its own fonts.");
#endif
    Harness h;
    const std::vector<startuplook::TextArea> text = startuplook::textAreas(*h.window);
    // The text the window draws itself at start is the five commands; any
    // other text is in the pictures.
    QStringList names;
    for (const startuplook::TextArea &area : text)
        names << area.name;
    // Sorting makes the comparison independent of the order textAreas returns.
    names.sort();
    QCOMPARE(names, QStringList({"Label1", "lblLoadScheme", "lblModifyGame", "lblModifyWeapons", "lblSaveScheme"}));
    const QImage shown = h.window->grab().toImage();
    const startuplook::Verdict verdict =
        startuplook::compare(shown, QImage(QStringLiteral(VALLORN_DOCS "/startup.png")), text);
    // The full report is always logged. The failure message uses the default report.
    qInfo().noquote() << "\n" + verdict.report(true);
    QVERIFY2(verdict.passed(), qPrintable(verdict.report()));
}

// What the start-up look must not let through, each made from the window as
// it draws here, so that the rule is tried wherever the test runs.
enum class LookFault { TextRight, TextDown, CommandMoved, LetterChanged, PictureChanged };
Q_DECLARE_METATYPE(LookFault)

void tst_Window::startupLook_failsAChangedWindow_data()
{
    QTest::addColumn<LookFault>("fault");
    // failing lists the regions expected to fail, in the order the verdict's measures list them.
    QTest::addColumn<QStringList>("failing");
    const QString text = QStringLiteral("text of lblLoadScheme"), rest = QStringLiteral("pictures and frames");
    QTest::newRow("a command's text 1 px right") << LookFault::TextRight << QStringList{text};
    QTest::newRow("a command's text 1 px down") << LookFault::TextDown << QStringList{text};
    // Moving the whole label shifts its frame as well as its text, so the pictures-and-frames
    // region fails too.
    QTest::newRow("a command 1 px down") << LookFault::CommandMoved << QStringList{text, rest};
    // The smallest change of one letter that shows in this font.
    QTest::newRow("one letter") << LookFault::LetterChanged << QStringList{"text of Label1"};
    // A 2x2 block of the background is painted magenta, with no text area touched.
    QTest::newRow("4 pixels of the picture") << LookFault::PictureChanged << QStringList{rest};
}

void tst_Window::startupLook_failsAChangedWindow()
{
#ifdef Q_OS_WIN
    QSKIP("The screenshot shows Liberation Sans as FreeType draws it on Linux; Windows draws its own fonts.");
#endif
    QFETCH(LookFault, fault);
    QFETCH(QStringList, failing);
    Harness h;
    QLabel *load = h.label("lblLoadScheme");
    // These faults change the widgets before the grab, so they are drawn the way the window would
    // draw them.
    if (fault == LookFault::CommandMoved)
        load->move(load->pos() + QPoint(0, 1));
    if (fault == LookFault::LetterChanged)
        h.label("Label1")->setText(QStringLiteral("Exit Scheme Edltor"));
    QImage shown = h.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (fault == LookFault::TextRight || fault == LookFault::TextDown) {
        // The text moved inside its frame: its area's pixels, one step over.
        const QRect area = load->contentsRect().translated(load->pos());
        const QImage before = shown.copy(area);
        const QPoint step = fault == LookFault::TextRight ? QPoint(1, 0) : QPoint(0, 1);
        // Each pixel takes the value from one step back in the copy. The first row (down) or
        // column (right) keeps its old pixels, so a 1-px shift adds no new colours.
        for (int y = step.y(); y < area.height(); ++y)
            for (int x = step.x(); x < area.width(); ++x)
                shown.setPixel(area.topLeft() + QPoint(x, y), before.pixel(x - step.x(), y - step.y()));
    }
    if (fault == LookFault::PictureChanged) {
        for (const QPoint p : {QPoint(400, 300), QPoint(401, 300), QPoint(400, 301), QPoint(401, 301)})
            shown.setPixel(p, qRgb(255, 0, 255));
    }

    const startuplook::Verdict verdict = startuplook::compare(
        shown, QImage(QStringLiteral(VALLORN_DOCS "/startup.png")), startuplook::textAreas(*h.window));
    qInfo().noquote() << "\n" + verdict.report();
    QStringList failed;
    for (const startuplook::Measure &m : verdict.measures) {
        if (!m.passed)
            failed << m.region.section(QLatin1String(" ("), 0, 0);
    }
    // The comparison is exact, so a region that fails without being expected also fails the row.
    QCOMPARE(failed, failing);
}

// Creates the application object, then runs every private slot with its rows.
QTEST_MAIN(tst_Window)
#include "tst_window.moc"

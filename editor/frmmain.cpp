#include <editor/frmmain.h>

#include <editor/optionspage.h>
#include <editor/places.h>
#include <editor/weaponpanel.h>
#include <files/schemefile.h>
#include <bakedpictures/bakedpictures.h>
#include <widgets/clicklabel.h>
#include <widgets/picturebox.h>
#include <dialogs/exitquestion.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/desktop.h>
#include <desktop/look.h>
#include <windowfacts/windowfacts.h>

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>

#include <iterator>

namespace {

struct Link {
    const char *address; // the command is kShellPrefix and this
    int windowStyle;     // 2: minimised with focus, 0: hidden
};

// Label2 to Label5, in that order: the home page, then the credits.
constexpr Link kLinks[] = {
    {windowfacts::kHomePage, 2},
    {windowfacts::kCredits[0].address, 0},
    {windowfacts::kCredits[1].address, 0},
    {windowfacts::kCredits[2].address, 0},
};

const QString kSecretAreaPhrase = QString::fromLatin1(windowfacts::kSecretAreaPhrase);
const QString kWobblyGnatPhrase = QString::fromLatin1(windowfacts::kWobblyGnatPhrase);

ClickLabel *makeMenuLabel(QWidget *parent, const char *name, const char *text)
{
    auto *label = new ClickLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    look::makeCommand(label, look::arial(look::kMediumTextPx, true));
    return label;
}

ClickLabel *makeLinkArea(QWidget *parent, const char *name)
{
    auto *label = new ClickLabel(QString(), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setKind(ClickLabel::Kind::Link);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

frmMain::frmMain(const Seams &seams, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_seams(seams.withDefaults())
    , m_filePrompt(m_seams.fileDialog, m_seams.settings)
{
    setObjectName(QStringLiteral("frmMain"));
    // The lists take the window's font as they are made: a font set on a list
    // afterwards makes it build its popup at once.
    setFont(look::sansSerif(look::kSmallTextPx, false));
    setWindowTitle(windowCaption());
    // The window icon's images were decoded when the program was built.
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(bakedpictures::windowIcon16.image()));
    icon.addPixmap(QPixmap::fromImage(bakedpictures::windowIcon32.image()));
    // The 2x images only where they are used: the icon hands every image it
    // holds to the window system.
    if (devicePixelRatioF() > 1) {
        for (const BakedPicture *twice : {&bakedpictures::windowIcon16x2, &bakedpictures::windowIcon32x2}) {
            QPixmap pixmap = QPixmap::fromImage(twice->image());
            pixmap.setDevicePixelRatio(2);
            icon.addPixmap(pixmap);
        }
    }
    setWindowIcon(icon);
    setFixedSize(windowfacts::kMainSize.width, windowfacts::kMainSize.height);

    createControls();
    placeControls(this);
    linkFocusChain();
    // Where the keyboard starts: at the top of the menu.
    lblModifyGame->setFocus(Qt::OtherFocusReason);
    connectHandlers();
    describeLinks();
    Form_Load();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    desktop::keepFrame(this, desktop::Frame::Main);
}

frmMain::~frmMain()
{
    delete m_exitQuestion;
    delete m_secretArea;
    delete m_wobblyGnat;
}

void frmMain::createControls()
{
    // The background, baked at the size of its box, is drawn without a copy;
    // its 2x pixels are read only on a screen that asks for them.
    Image1 = new PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(bakedpictures::background.image(), bakedpictures::background2x.image());

    lblModifyGame = makeMenuLabel(this, "lblModifyGame", windowfacts::kModifyGameText);
    lblModifyWeapons = makeMenuLabel(this, "lblModifyWeapons", windowfacts::kModifyWeaponsText);
    lblLoadScheme = makeMenuLabel(this, "lblLoadScheme", windowfacts::kLoadSchemeText);
    lblSaveScheme = makeMenuLabel(this, "lblSaveScheme", windowfacts::kSaveSchemeText);
    Label1 = makeMenuLabel(this, "Label1", windowfacts::kExitText);
    modifyGameOptionsPage1 = makeMenuLabel(this, "modifyGameOptionsPage1", "Page 1");
    modifyGameOptionsPage2 = makeMenuLabel(this, "modifyGameOptionsPage2", "Page 2");
    Label2 = makeLinkArea(this, "Label2");
    Label3 = makeLinkArea(this, "Label3");
    Label4 = makeLinkArea(this, "Label4");
    Label5 = makeLinkArea(this, "Label5");

    // Only the picture, the menu and the link areas show at start.
    modifyGameOptionsPage1->hide();
    modifyGameOptionsPage2->hide();
}

void frmMain::connectHandlers()
{
    connect(lblModifyWeapons, &ClickLabel::clicked, this, &frmMain::lblModifyWeapons_Click);
    connect(lblModifyGame, &ClickLabel::clicked, this, &frmMain::lblModifyGame_Click);
    connect(modifyGameOptionsPage1, &ClickLabel::clicked, this, &frmMain::modifyGameOptionsPage1_Click);
    connect(modifyGameOptionsPage2, &ClickLabel::clicked, this, &frmMain::modifyGameOptionsPage2_Click);
    connect(lblLoadScheme, &ClickLabel::clicked, this, &frmMain::lblLoadScheme_Click);
    connect(lblSaveScheme, &ClickLabel::clicked, this, &frmMain::lblSaveScheme_Click);
    connect(Label1, &ClickLabel::clicked, this, &frmMain::Label1_Click);
    connect(Label2, &ClickLabel::clicked, this, &frmMain::Label2_Click);
    connect(Label3, &ClickLabel::clicked, this, &frmMain::Label3_Click);
    connect(Label4, &ClickLabel::clicked, this, &frmMain::Label4_Click);
    connect(Label5, &ClickLabel::clicked, this, &frmMain::Label5_Click);

    // Short ways to the file commands and the exit question, from anywhere in the window.
    auto *open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &frmMain::lblLoadScheme_Click);
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &frmMain::lblSaveScheme_Click);
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &frmMain::Label1_Click);
}

// Every list on its first item and every weapon field at its start-up value,
// as the lists' first selections and their commits leave them. The parts that
// show these values are built when first shown and take them from here.
void frmMain::Form_Load()
{
    m_options = scheme::startupOptions();
    m_weapons = scheme::startupWeapons();
}

int frmMain::selectedWeapon() const
{
    return m_weaponPanel ? m_weaponPanel->selectedSlot() : 0;
}

QWidget *frmMain::part(Part which)
{
    switch (which) {
    case Part::Page1:
        if (!m_page1)
            m_page1 = new OptionsPage(1, m_options, this);
        return m_page1;
    case Part::Page2:
        if (!m_page2)
            m_page2 = new OptionsPage(2, m_options, this);
        return m_page2;
    case Part::Weapons:
        if (!m_weaponPanel)
            m_weaponPanel = new WeaponPanel(m_weapons, this);
        return m_weaponPanel;
    }
    return nullptr;
}

// One part shows at a time. A part is built hidden, beneath the menu and the
// link areas so that its empty space never takes their clicks, and shown here.
void frmMain::showOnly(Part which)
{
    QWidget *shown = part(which);
    shown->stackUnder(lblModifyGame);
    for (QWidget *other : {static_cast<QWidget *>(m_page1), static_cast<QWidget *>(m_page2),
                           static_cast<QWidget *>(m_weaponPanel)}) {
        if (other && other != shown)
            other->hide();
    }
    shown->show();
    linkFocusChain();
}

// The tab order runs down the menu, through the parts built so far, and on to
// the link areas; hidden controls are skipped.
void frmMain::linkFocusChain()
{
    QWidget *previous = nullptr;
    for (const QString &name : focusOrder()) {
        QWidget *control = findChild<QWidget *>(name);
        if (!control)
            continue;
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void frmMain::lblModifyGame_Click()
{
    modifyGameOptionsPage1->show();
    modifyGameOptionsPage1_Click();
}

void frmMain::modifyGameOptionsPage1_Click()
{
    modifyGameOptionsPage2->show();
    showOnly(Part::Page1);
}

void frmMain::modifyGameOptionsPage2_Click()
{
    showOnly(Part::Page2);
}

void frmMain::lblModifyWeapons_Click()
{
    modifyGameOptionsPage1->hide();
    modifyGameOptionsPage2->hide();
    showOnly(Part::Weapons);
}

void frmMain::setOptionValue(scheme::OptionId id, const scheme::OptionValue &value)
{
    m_options.set(id, value);
    for (OptionsPage *page : {m_page1, m_page2}) {
        if (page)
            page->showValue(id);
    }
}

QString frmMain::windowCaption()
{
    return QString::fromLatin1(windowfacts::kMainCaption);
}

// "Yes" ends the program inside exec(); any other answer comes back here.
void frmMain::askToExit()
{
    if (!m_exitQuestion)
        m_exitQuestion = new ExitQuestion(m_seams.endProgram);
    m_exitQuestion->exec();
}

void frmMain::Label1_Click()
{
    askToExit();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    askToExit();
    event->ignore(); // only "Yes" ends the program
}

// The link areas show nothing of their own: say where each one leads, for
// the mouse pointer and for screen readers.
void frmMain::describeLinks()
{
    ClickLabel *areas[] = {Label2, Label3, Label4, Label5};
    static_assert(std::size(kLinks) == 4, "one link for each area");
    for (size_t i = 0; i < std::size(kLinks); ++i) {
        const QString target = QString::fromLatin1(kLinks[i].address);
        areas[i]->setToolTip(target);
        areas[i]->setAccessibleName(target);
    }
}

void frmMain::startLink(int area)
{
    const Link &link = kLinks[area];
    m_seams.starter->start(QLatin1String(kShellPrefix) + QLatin1String(link.address), link.windowStyle);
}

void frmMain::Label2_Click() { startLink(0); }
void frmMain::Label3_Click() { startLink(1); }
void frmMain::Label4_Click() { startLink(2); }
void frmMain::Label5_Click() { startLink(3); }

void frmMain::reportFailure(const QString &caption, const QString &path, const QString &reason)
{
    m_seams.reports->show({ReportContent::Kind::Failed, caption,
                           QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + reason});
}

// An open picture window is brought forward; a closed one is loaded anew, so
// that the window system places it as a new window, not where it was.
void frmMain::showPictureWindow(HiddenPicture which)
{
    const bool secretArea = which == HiddenPicture::SecretArea;
    QPointer<PictureWindow> &window = secretArea ? m_secretArea : m_wobblyGnat;
    if (window && window->isHidden())
        delete window;
    if (!window)
        window = secretArea ? PictureWindow::secretArea() : PictureWindow::wobblyGnat();
    window->showOrRaise();
}

// All or nothing: every byte is decoded and checked against its control
// before the first control changes.
void frmMain::lblLoadScheme_Click()
{
    const std::optional<QString> chosen = m_filePrompt.ask(FileDialogSetup::Mode::Open);
    if (!chosen)
        return;
    const QString path = *chosen;
    if (path.contains(kSecretAreaPhrase)) {
        showPictureWindow(HiddenPicture::SecretArea);
        return;
    }
    if (path.contains(kWobblyGnatPhrase)) {
        showPictureWindow(HiddenPicture::WobblyGnat);
        return;
    }
    m_filePrompt.remember(path);

    const files::LoadResult loaded = files::load(path);
    if (!loaded.ok()) {
        reportFailure(tr(windowfacts::kLoadFailedCaption), path, loaded.failure.reason);
        return;
    }
    const files::LoadedScheme &decoded = *loaded.scheme;
    for (const scheme::OptionResult &result : decoded.options) {
        if (result.hasValue)
            setOptionValue(result.id, result.value);
    }
    // Refresh the panel the way the file walk does: show slot 1, take slot 0,
    // then show slot 0 with its new values. A panel not yet built shows slot 0
    // when it is.
    if (m_weaponPanel)
        m_weaponPanel->selectSlot(1);
    m_weapons.set(0, decoded.weapons.at(0));
    if (m_weaponPanel)
        m_weaponPanel->selectSlot(0);
    for (int slot = 1; slot < scheme::kWeaponSlotCount; ++slot)
        m_weapons.set(slot, decoded.weapons.at(slot));
}

void frmMain::lblSaveScheme_Click()
{
    const std::optional<QString> chosen = m_filePrompt.ask(FileDialogSetup::Mode::Save);
    if (!chosen)
        return;
    const QString path = *chosen;
    m_filePrompt.remember(path);

    const files::SaveResult saved = files::save(path, schemeOptions(), m_weapons);
    if (!saved.ok) {
        reportFailure(tr(windowfacts::kSaveFailedCaption), path, saved.failure.reason);
        return;
    }
    m_seams.reports->show({ReportContent::Kind::Saved, SaveReport::caption(), SaveReport::message()});
}

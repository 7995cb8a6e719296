/*
 * Builds the editor's main window in a fixed order. The constructor sets the window's flags, font,
 * icon and fixed size, then creates every control from the option and weapon catalogues, places
 * each one by object name, chains the tab order, connects the handlers, describes the links and
 * fills the lists. Last, it centres the window on the primary screen. Placement and focus order
 * look for widgets that must already exist. The handlers are connected before Form_Load, so its
 * selections reach the weapon table through the same handlers a user's would.
 */
#include <editor/frmmain.h>

#include <editor/places.h>
#include <widgets/valuelist.h>

#include <resources/baker/bakedpictures.h>
#include <widgets/clicklabel.h>
#include <widgets/picturebox.h>
#include <windows/exitquestion.h>
#include <windows/look.h>
#include <windows/picturewindow.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>

#include <map>


using scheme::ControlArray;
using scheme::OptionCatalogue;
using scheme::OptionKind;
using scheme::OptionRow;
using scheme::WeaponCatalogue;

namespace {

// Converts each item to a QString in order; reserving first avoids regrowing, and an empty vector
// gives an empty list.
QStringList toStringList(const std::vector<std::string> &items)
{
    QStringList list;
    list.reserve(static_cast<int>(items.size()));
    for (const std::string &item : items)
        list.append(QString::fromStdString(item));
    return list;
}

// Lists with the same items share one string list.
class SharedItems {
public:
    // The first call with a given vector converts it and stores the result. Later calls with an
    // equal vector return a copy of the stored list, which, QStringList being implicitly shared,
    // points at the same data.
    QStringList operator()(const std::vector<std::string> &items)
    {
        auto found = m_made.find(items);
        if (found == m_made.end())
            found = m_made.emplace(items, toStringList(items)).first;
        return found->second;
    }

private:
    // Keyed by the whole vector, compared element by element; it lives only as long as the
    // SharedItems object, which fillValueLists keeps for a single fill.
    std::map<std::vector<std::string>, QStringList> m_made;
};

// A clickable menu command in bold Arial at the kPx9 size; its object name is what placeControls
// looks up.
ClickLabel *makeMenuLabel(QWidget *parent, const char *name, const char *text)
{
    auto *label = new ClickLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    look::makeCommand(label, look::arial(look::kPx9, true));
    return label;
}

// An untitled clickable area with a pointing-hand cursor; only its name, and so its place, sets it
// apart.
ClickLabel *makeLinkArea(QWidget *parent, const char *name)
{
    auto *label = new ClickLabel(QString(), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QLabel *makeCaption(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(parent);
    // Plain text, so a caption with markup characters is shown as typed rather than read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    look::makeMessage(label, look::sansSerif(look::kPx8_25, true));
    return label;
}

ValueList *makeList(QWidget *parent, const QString &name)
{
    auto *combo = new ValueList(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    // The popup shows up to 12 items, then scrolls.
    combo->setMaxVisibleItems(12);
    return combo;
}

} // namespace

// CustomizeWindowHint makes only the listed hints apply, so the window has a title, a system menu,
// minimise and close buttons, and no maximise button.
frmMain::frmMain(const Seams &seams, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_seams(seams.withDefaults())
{
    setObjectName(QStringLiteral("frmMain"));
    // The lists take the window's font as they are made: a font set on a list
    // afterwards makes it build its popup at once.
    setFont(look::sansSerif(look::kPx8_25, false));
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
    setFixedSize(kClientWidth, kClientHeight);

    createControls();
    placeControls();
    setFocusOrder();
    connectHandlers();
    describeLinks();
    Form_Load();

    // rect() is the client area at the origin, so this puts the client area's centre on the centre
    // of the screen's free area, frame not counted. With no primary screen, the window system
    // chooses the place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmMain::~frmMain()
{
    // The picture-window pointers are guarded: once their windows are destroyed they read as null,
    // and deleting them then does nothing.
    delete m_exitQuestion;
    delete m_secretArea;
    delete m_wobblyGnat;
}

void frmMain::createControls()
{
    // The background, baked at the size of its box, is drawn without a copy;
    // its 2x pixels are read only on a screen that asks for them.
    Image1 = new PictureBox(this);
    // Created first: a later sibling is drawn above an earlier one, so every other control stands
    // over the background.
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(bakedpictures::background.image(), bakedpictures::background2x.image());

    // Five menu commands and the two page switches; the four link areas below have no text.
    lblModifyGame = makeMenuLabel(this, "lblModifyGame", "Modify Game Options");
    lblModifyWeapons = makeMenuLabel(this, "lblModifyWeapons", "Modify Weapon Settings");
    lblLoadScheme = makeMenuLabel(this, "lblLoadScheme", "Load a Scheme File");
    lblSaveScheme = makeMenuLabel(this, "lblSaveScheme", "Save a Scheme File");
    Label1 = makeMenuLabel(this, "Label1", "Exit Scheme Editor");
    modifyGameOptionsPage1 = makeMenuLabel(this, "modifyGameOptionsPage1", "Page 1");
    modifyGameOptionsPage2 = makeMenuLabel(this, "modifyGameOptionsPage2", "Page 2");
    Label2 = makeLinkArea(this, "Label2");
    Label3 = makeLinkArea(this, "Label3");
    Label4 = makeLinkArea(this, "Label4");
    Label5 = makeLinkArea(this, "Label5");

    // Option controls and their captions come from the catalogue; the code
    // lists hold their items from the start.
    for (const OptionRow &row : OptionCatalogue::rows()) {
        // Each row makes a caption and one control, and its captionIndex and controlIndex pick
        // slots in different arrays, so they need not be equal. Lists of the NumberList kind get
        // their items later in fillValueLists; only page-2 lists of the CodeList kind are filled
        // here.
        const QString caption = QString::fromLatin1(row.caption);
        QWidget *control = nullptr;
        switch (row.control) {
        case ControlArray::GameOptionValue:
            m_gameOption[row.captionIndex] =
                makeCaption(this, arrayName("gameOption", row.captionIndex), caption);
            control = m_gameOptionValue[row.controlIndex] =
                makeList(this, arrayName("gameOptionValue", row.controlIndex));
            break;
        case ControlArray::GameOption2Value: {
            m_gameOption2[row.captionIndex] =
                makeCaption(this, arrayName("gameOption2", row.captionIndex), caption);
            ValueList *combo = makeList(this, arrayName("gameOption2Value", row.controlIndex));
            if (row.kind == OptionKind::CodeList)
                combo->setItems(toStringList(row.items()));
            control = m_gameOption2Value[row.controlIndex] = combo;
            break;
        }
        case ControlArray::GameOption2Check: {
            m_gameOption2[row.captionIndex] =
                makeCaption(this, arrayName("gameOption2", row.captionIndex), caption);
            auto *check = new QCheckBox(this);
            check->setObjectName(arrayName("gameOption2Check", row.controlIndex));
            control = m_gameOption2Check[row.controlIndex] = check;
            break;
        }
        }
        // A screen reader names the control by its caption.
        control->setAccessibleName(caption);
    }

    // Sorting stays off so rows keep catalogue order, and a row number is the slot number in the
    // weapon table.
    lstWeapons = new QListWidget(this);
    lstWeapons->setObjectName(QStringLiteral("lstWeapons"));
    lstWeapons->setSortingEnabled(false);
    lstWeapons->setAccessibleName(QStringLiteral("Weapons"));
    for (const scheme::WeaponFieldRow &field : WeaponCatalogue::panelFields()) {
        const QString caption = QString::fromLatin1(field.caption);
        // One caption and one value list per panel field, stored by panelIndex; connectHandlers
        // and Form_Load address indices 0 to 3.
        m_lblWeapon[field.panelIndex] =
            makeCaption(this, arrayName("lblWeapon", field.panelIndex), caption);
        m_cboWeaponData[field.panelIndex] =
            makeList(this, arrayName("cboWeaponData", field.panelIndex));
        m_cboWeaponData[field.panelIndex]->setAccessibleName(caption);
    }

    // Only the picture, the menu and the link areas show at start.
    modifyGameOptionsPage1->hide();
    modifyGameOptionsPage2->hide();
    setPage1Visible(false);
    setPage2Visible(false);
    hideWeaponPanel();
}

void frmMain::placeControls()
{
    // Matches each place to a direct child by object name, such as "gameOptionValue(3)". A place
    // with no such child is skipped, and a child with no place keeps its default geometry.
    for (const ControlPlace &place : controlPlaces()) {
        if (auto *w = findChild<QWidget *>(place.name, Qt::FindDirectChildrenOnly))
            w->setGeometry(place.rect);
    }
}

void frmMain::setFocusOrder()
{
    // The chain follows the tab column of optionControls: page 1's lists, then page 2's switches 9
    // and 8, its list 0, switches 0 to 7 and lists 1 to 4, then the weapon list, its four value
    // lists, and switch 10 last.
    QList<QWidget *> order;
    for (auto *w : m_gameOptionValue)
        order << w;
    order << m_gameOption2Check[9] << m_gameOption2Check[8] << m_gameOption2Value[0];
    for (int i = 0; i <= 7; ++i)
        order << m_gameOption2Check[i];
    for (int i = 1; i <= 4; ++i)
        order << m_gameOption2Value[i];
    order << lstWeapons;
    for (auto *w : m_cboWeaponData)
        order << w;
    order << m_gameOption2Check[10];
    // Links each widget to the next; for example, order[0] to order[1] makes Tab from the first
    // page-1 list go to the second.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmMain::connectHandlers()
{
    // currentRowChanged fires for changes made by code too, so setting the row shows that slot's
    // values.
    connect(lstWeapons, &QListWidget::currentRowChanged, this, &frmMain::lstWeapons_Click);
    for (int i = 0; i < 4; ++i) {
        // Every change of selection commits, whether the user or the code makes it.
        connect(m_cboWeaponData[i], &QComboBox::currentIndexChanged, this,
                [this, i] { cboWeaponData_Click(i); });
        // The window filters each value list's events, so eventFilter sees key presses before the
        // list does.
        m_cboWeaponData[i]->installEventFilter(this);
    }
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

    // The file commands are labels, out of the tab order; give the keyboard a way in.
    auto *open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &frmMain::lblLoadScheme_Click);
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &frmMain::lblSaveScheme_Click);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the four weapon value lists are forwarded. The filter runs before the
    // list handles the key, so the handler sees the selection as it was before the key moves it.
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 4; ++i) {
            if (watched == m_cboWeaponData[i]) {
                const QString text = static_cast<QKeyEvent *>(event)->text();
                // Keys without text, such as the arrows, pass 0; any other key passes its first
                // character's code.
                cboWeaponData_KeyPress(i, text.isEmpty() ? 0 : text.at(0).unicode());
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event); // the key reaches the list as usual
}

void frmMain::Form_Load()
{
    // fillValueLists sets the weapon table before fillWeaponList selects a row, so the row shown
    // reads the start-up values.
    fillValueLists();
    fillWeaponList();
    // The row is already 0 after fillWeaponList, so this raises no signal here.
    lstWeapons->setCurrentRow(0);
    // Any of these that changes a list's selection raises cboWeaponData_Click, which writes the
    // value into slot 0; the third list starts on its second item.
    m_cboWeaponData[0]->setCurrentIndex(0);
    m_cboWeaponData[1]->setCurrentIndex(0);
    m_cboWeaponData[2]->setCurrentIndex(1);
    m_cboWeaponData[3]->setCurrentIndex(0);
}

void frmMain::fillValueLists()
{
    // One cache for this fill: number lists with equal items, across options and weapon fields,
    // share a string list.
    SharedItems items;
    for (const OptionRow &row : OptionCatalogue::rows()) {
        // Only NumberList rows; the CodeList lists were filled in createControls.
        if (row.kind == OptionKind::NumberList)
            qobject_cast<ValueList *>(optionControl(row))->setItems(items(row.items()));
    }
    for (const scheme::WeaponFieldRow &field : WeaponCatalogue::panelFields())
        m_cboWeaponData[field.panelIndex]->setItems(items(field.items()));

    for (auto *combo : m_gameOptionValue)
        combo->setCurrentIndex(0);
    for (auto *combo : m_gameOption2Value)
        combo->setCurrentIndex(0);
    // Set after the lists are filled: setting items may raise the weapon lists' commit, which
    // returns while the weapon list is still empty and no slot is selected.
    m_weapons = scheme::startupWeapons();
}

void frmMain::fillWeaponList()
{
    // clear leaves no current row, so the setCurrentRow below is a real change and raises
    // lstWeapons_Click.
    lstWeapons->clear();
    QStringList names;
    // Names in catalogue order, so row i is weapon slot i.
    for (const char *name : WeaponCatalogue::names())
        names << QString::fromLatin1(name);
    lstWeapons->insertItems(0, names);
    lstWeapons->setCurrentRow(0);
}

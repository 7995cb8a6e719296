// What the web page shows, read off the desktop's own windows: the editor's
// window, its option pages and weapon panel, and the small windows are made
// offscreen and every control's name, place, text and font written out as
// JSON, with the pictures they show (the baker's output for the background
// and the icon, each at 1x and 2x). The page takes all of its layout from
// here, so that it can only stand where the desktop stands.
//
//   vallorn-page-facts DIR     writes DIR/layout.json and DIR/pictures/

#include <editor/frmmain.h>
#include <editor/optioncontrols.h>
#include <editor/places.h>
#include <scheme/catalogue.h>
#include <scheme/link.h>
#include <widgets/clicklabel.h>
#include <widgets/valuelist.h>
#include <bakedpictures/bakedpictures.h>
#include <dialogs/exitquestion.h>
#include <dialogs/failurereport.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>
#include <windowfacts/windowfacts.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

QString g_pictures;

QJsonArray rect(const QRect &r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

QJsonObject font(const QWidget *w)
{
    const QFont f = w->font();
    return {{"family", f.family()}, {"px", f.pixelSize()}, {"bold", f.bold()}};
}

// A picture at 1x and 2x, as PNG (exact) or JPEG (photographs, smaller).
QJsonObject savePicture(const QString &name, const QImage &once, const QImage &twice, bool photo = false)
{
    const QString suffix = photo ? QStringLiteral(".jpg") : QStringLiteral(".png");
    const QString one = name + suffix, two = name + QStringLiteral("@2x") + suffix;
    if (!once.save(g_pictures + '/' + one, nullptr, photo ? 90 : -1)
        || !twice.save(g_pictures + '/' + two, nullptr, photo ? 90 : -1))
        throw std::runtime_error("cannot write " + (g_pictures + '/' + name).toStdString());
    return {{"src", "pictures/" + one}, {"src2x", "pictures/" + two}};
}

template <typename T> T *child(const QWidget *parent, const QString &name)
{
    T *w = parent->findChild<T *>(name);
    if (!w)
        throw std::runtime_error("no control " + name.toStdString());
    return w;
}

QJsonObject label(const QLabel *l)
{
    const auto *click = qobject_cast<const ClickLabel *>(l);
    QJsonObject o{{"name", l->objectName()},
                  {"rect", rect(l->geometry())},
                  {"text", l->text()},
                  {"font", font(l)},
                  {"kind", click ? (click->kind() == ClickLabel::Kind::Link ? "link" : "command") : "text"}};
    if (!l->accessibleName().isEmpty())
        o["accessibleName"] = l->accessibleName();
    return o;
}

// The picture a small window shows in its Image1, checked against the file
// it was read from, so that this table cannot drift from the windows.
QJsonObject dialogPicture(const QWidget *window, const QString &name, const QString &resource, bool scaled)
{
    const auto *image = child<QLabel>(window, QStringLiteral("Image1"));
    const QImage once(resource + QStringLiteral(".jpg"));
    if (image->pixmap().toImage().convertToFormat(QImage::Format_RGB32) != once.convertToFormat(QImage::Format_RGB32))
        throw std::runtime_error(window->objectName().toStdString() + " shows another picture than " + resource.toStdString());
    QImage twice(resource + QStringLiteral("@2x.jpg"));
    if (twice.isNull())
        twice = once;
    const QSize box = image->size();
    QJsonObject o;
    // A stretched picture is scaled as the label scales it: smoothly, to its box.
    if (scaled)
        o = savePicture(name, once.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                        twice.scaled(box * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), true);
    else
        o = savePicture(name, once, twice);
    o["rect"] = rect(image->geometry());
    return o;
}

QJsonObject window(const QWidget *w, const QString &picture, const QString &resource, bool scaled)
{
    QJsonArray labels;
    for (const QLabel *l : w->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (l->objectName() != QLatin1String("Image1"))
            labels.append(label(l));
    }
    return {{"caption", w->windowTitle()},
            {"width", w->width()},
            {"height", w->height()},
            {"background", w->palette().color(QPalette::Window).name()},
            {"picture", dialogPicture(w, picture, resource, scaled)},
            {"labels", labels}};
}

// The tooltip of a list's item for a value from a file that the list has no
// item for, read off a list showing one.
QString unlistedValueTip()
{
    ValueList list;
    list.setItems({QStringLiteral("1")});
    list.showDisplayOnly(QStringLiteral("2"));
    const QString tip = list.itemData(list.displayOnlyIndex(), Qt::ToolTipRole).toString();
    if (tip.isEmpty())
        throw std::runtime_error("a list's unlisted value has no tooltip");
    return tip;
}

QJsonObject mainWindow()
{
    frmMain main;
    QJsonObject o{{"caption", main.windowTitle()}, {"width", main.width()}, {"height", main.height()}};

    const QJsonObject background =
        savePicture(QStringLiteral("background"), bakedpictures::background.image(), bakedpictures::background2x.image());
    QJsonObject picture = background;
    picture["rect"] = rect(child<QWidget>(&main, QStringLiteral("Image1"))->geometry());
    o["background"] = picture;
    o["icons"] = QJsonArray{
        savePicture(QStringLiteral("icon16"), bakedpictures::windowIcon16.image(), bakedpictures::windowIcon16x2.image()),
        savePicture(QStringLiteral("icon32"), bakedpictures::windowIcon32.image(), bakedpictures::windowIcon32x2.image()),
    };

    // The menu, the page selectors and the link areas; which show at start.
    QJsonArray commands;
    for (const ClickLabel *l : main.findChildren<ClickLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        QJsonObject c = label(l);
        c["shown"] = !l->isHidden();
        commands.append(c);
    }
    o["commands"] = commands;
    o["focusOrder"] = QJsonArray::fromStringList(focusOrder());
    o["startFocus"] = main.focusWidget() ? main.focusWidget()->objectName() : QString();

    // Build both pages and the panel, as their commands do, and read them.
    main.lblModifyGame_Click();
    main.modifyGameOptionsPage2_Click();
    main.lblModifyWeapons_Click();
    QJsonArray options;
    for (const OptionControl &c : optionControls()) {
        const QWidget *page = child<QWidget>(&main, QStringLiteral("optionsPage%1").arg(c.page));
        const auto *control = child<QWidget>(page, c.controlName());
        const auto *caption = child<QLabel>(page, c.captionName());
        options.append(QJsonObject{{"id", scheme::OptionCatalogue::idName(c.id)},
                                   {"page", c.page},
                                   {"control", c.controlName()},
                                   {"controlRect", rect(control->geometry())},
                                   {"caption", c.captionName()},
                                   {"captionRect", rect(caption->geometry())},
                                   {"captionFont", font(caption)},
                                   {"font", font(control)},
                                   {"check", qobject_cast<const QCheckBox *>(control) != nullptr}});
    }
    o["options"] = options;

    const QWidget *panel = child<QWidget>(&main, QStringLiteral("weaponPanel"));
    const auto *list = child<QListWidget>(panel, QStringLiteral("lstWeapons"));
    QJsonArray fields;
    for (const scheme::WeaponFieldRow &field : scheme::WeaponCatalogue::panelFields()) {
        const auto *caption = child<QLabel>(panel, arrayName("lblWeapon", field.panelIndex));
        const auto *control = child<QComboBox>(panel, arrayName("cboWeaponData", field.panelIndex));
        fields.append(QJsonObject{{"caption", caption->objectName()},
                                  {"captionRect", rect(caption->geometry())},
                                  {"captionFont", font(caption)},
                                  {"control", control->objectName()},
                                  {"controlRect", rect(control->geometry())},
                                  {"font", font(control)}});
    }
    o["weapons"] = QJsonObject{{"list", list->objectName()},
                               {"rect", rect(list->geometry())},
                               {"accessibleName", list->accessibleName()},
                               {"font", font(list)},
                               {"fields", fields}};
    o["phrases"] = QJsonObject{{"secretArea", windowfacts::kSecretAreaPhrase},
                               {"wobblyGnat", windowfacts::kWobblyGnatPhrase}};
    o["unlistedValueTip"] = unlistedValueTip();
    return o;
}

// The failure report grows with its message: two of them, one line and
// several, give the page its rule.
QJsonObject failureReport()
{
    FailureReport one(QString::fromLatin1(windowfacts::kLoadFailedCaption), QStringLiteral("a.wsc"));
    FailureReport many(QString::fromLatin1(windowfacts::kLoadFailedCaption),
                       QStringLiteral("a.wsc\n\nOne line.\nTwo lines.\nThree lines."));
    QJsonObject o = window(&one, QStringLiteral("failure_warning"), QStringLiteral(":/pictures/failure_warning"), false);
    const QRect text = child<QLabel>(&many, QStringLiteral("Label1"))->geometry();
    const QRect answer = child<QLabel>(&many, QStringLiteral("Label2"))->geometry();
    o["answerGap"] = answer.top() - (text.top() + text.height());
    o["bottomMargin"] = many.height() - (answer.top() + answer.height());
    o["loadCaption"] = QString::fromLatin1(windowfacts::kLoadFailedCaption);
    o["saveCaption"] = QString::fromLatin1(windowfacts::kSaveFailedCaption);
    return o;
}

// The scheme files' type, as the page's file picker and the installed page
// offer it: the save dialog's name for one file, the extension and the MIME type.
QJsonObject fileType()
{
    return {{"description", windowfacts::kSchemeFileName},
            {"extension", QStringLiteral(".") + QString::fromLatin1(windowfacts::kSchemeExtension)},
            {"mime", windowfacts::kSchemeMimeType}};
}

// What the page needs to install as an app: the desktop's icon set at the
// sizes a launcher shows, one of them with a margin of the windows' colour
// so that any mask a launcher cuts leaves the whole icon, and that colour.
QJsonObject appFacts()
{
    const QString hicolor = QStringLiteral(VALLORN_HICOLOR_DIR);
    QJsonArray icons;
    for (const auto &[dir, size] : {std::pair{"128x128", 128}, {"256x256", 256}, {"256x256@2", 512}}) {
        const QString name = QStringLiteral("app%1.png").arg(size);
        QFile::remove(g_pictures + '/' + name);
        if (!QFile::copy(hicolor + QStringLiteral("/%1/apps/" VALLORN_PROGRAM ".png").arg(dir), g_pictures + '/' + name))
            throw std::runtime_error("cannot copy the " + std::to_string(size) + " px icon");
        icons.append(QJsonObject{{"src", "pictures/" + name}, {"size", size}, {"purpose", "any"}});
    }
    // The mask's safe zone is a circle of 80% of the side: the square icon
    // fits inside it at 56%, so 512 px in 912.
    const QImage icon(hicolor + QStringLiteral("/256x256@2/apps/" VALLORN_PROGRAM ".png"));
    const QColor colour(windowfacts::kDialogColour.red, windowfacts::kDialogColour.green, windowfacts::kDialogColour.blue);
    QImage maskable(912, 912, QImage::Format_RGB32);
    maskable.fill(colour);
    QPainter(&maskable).drawImage((maskable.width() - icon.width()) / 2, (maskable.height() - icon.height()) / 2, icon);
    if (icon.isNull() || !maskable.save(g_pictures + QStringLiteral("/app-maskable.png")))
        throw std::runtime_error("cannot write the maskable icon");
    icons.append(QJsonObject{{"src", "pictures/app-maskable.png"}, {"size", maskable.width()}, {"purpose", "maskable"}});
    return {{"icons", icons}, {"colour", colour.name()}};
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen, as the window tests run: no display is needed at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    look::installFontSubstitutions();
    if (argc != 2) {
        std::fprintf(stderr, "usage: vallorn-page-facts DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    g_pictures = dir + QStringLiteral("/pictures");
    if (!QDir().mkpath(g_pictures)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(g_pictures));
        return 1;
    }
    try {
        QJsonObject facts{{"main", mainWindow()}};
        ExitQuestion exit(nullptr);
        SaveReport saved;
        std::unique_ptr<PictureWindow> secret(PictureWindow::secretArea());
        std::unique_ptr<PictureWindow> gnat(PictureWindow::wobblyGnat());
        facts["exitQuestion"] = window(&exit, QStringLiteral("form1_figure"), QStringLiteral(":/pictures/form1_figure"), false);
        facts["saveReport"] = window(&saved, QStringLiteral("form5_bulb"), QStringLiteral(":/pictures/form5_bulb"), false);
        facts["failureReport"] = failureReport();
        facts["secretArea"] = window(secret.get(), QStringLiteral("form6_photo"), QStringLiteral(":/pictures/form6_photo"), true);
        facts["app"] = appFacts();
        facts["fileType"] = fileType();
        facts["linkFormWord"] = QString::fromLatin1(scheme::kLinkFormWord.data(), qsizetype(scheme::kLinkFormWord.size()));
        facts["wobblyGnat"] = window(gnat.get(), QStringLiteral("form7_photo"), QStringLiteral(":/pictures/form7_photo"), true);
        QFile out(dir + QStringLiteral("/layout.json"));
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(facts).toJson()) < 0)
            throw std::runtime_error("cannot write layout.json");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vallorn-page-facts: %s\n", e.what());
        return 1;
    }
    return 0;
}

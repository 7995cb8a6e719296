#include <editor/places.h>

#include <editor/optioncontrols.h>
#include <scheme/catalogue.h>

#include <QWidget>

#include <algorithm>
#include <string_view>
#include <stdexcept>
#include <vector>

namespace {

struct Row {
    const char *name;
    Box box;
};

constexpr int kMenuHeight = windowfacts::kModifyGameBox.height;

// The fixed frame: the background, the menu, the page selectors, the links
// (where the background draws them) and the weapon list. The option controls stand where their rows say.
constexpr Row kRows[] = {
    {"Image1", {0, 0, windowfacts::kBackgroundSize.width, windowfacts::kBackgroundSize.height}},
    {"lblModifyGame", windowfacts::kModifyGameBox},
    {"lblModifyWeapons", windowfacts::kModifyWeaponsBox},
    {"lblLoadScheme", windowfacts::kLoadSchemeBox},
    {"lblSaveScheme", windowfacts::kSaveSchemeBox},
    {"Label1", windowfacts::kExitBox},
    {"modifyGameOptionsPage1", {256, 128, 97, kMenuHeight}},
    {"modifyGameOptionsPage2", {352, 128, 97, kMenuHeight}},
    {"Label2", windowfacts::kHomePageBox},
    {"Label3", windowfacts::kCredits[0].box},
    {"Label4", windowfacts::kCredits[1].box},
    {"Label5", windowfacts::kCredits[2].box},
    {"lstWeapons", {256, 152, 129, 238}},
};

// The menu's commands and the panel's controls stand where the background
// keeps plain.
constexpr bool menuAndPanelOnPlainGround()
{
    for (const Row &r : kRows) {
        const std::string_view name = r.name;
        const bool menu = name.substr(0, 3) == "lbl" || name == "Label1";
        const bool panel = name.substr(0, 17) == "modifyGameOptions" || name == "lstWeapons";
        if ((menu && !windowfacts::inside(r.box, windowfacts::kMenuColumn))
            || (panel && !windowfacts::inside(r.box, windowfacts::kPanelArea)))
            return false;
    }
    return true;
}
static_assert(menuAndPanelOnPlainGround(), "menu and panel rows inside the background's plain areas");

std::vector<ControlPlace> buildPlaces()
{
    std::vector<ControlPlace> places;
    for (const Row &r : kRows)
        places.push_back({QString::fromLatin1(r.name), toRect(r.box)});
    for (const OptionControl &option : optionControls()) {
        places.push_back({option.captionName(), toRect(option.caption)});
        places.push_back({option.controlName(), toRect(option.control)});
    }
    for (int i = 0; i < int(scheme::WeaponCatalogue::panelFields().size()); ++i) {
        places.push_back({arrayName("lblWeapon", i), QRect(392, 157 + 32 * i, 49, 17)});
        places.push_back({arrayName("cboWeaponData", i), QRect(455, 154 + 32 * i, 73, 21)});
    }
    return places;
}

} // namespace

const std::vector<ControlPlace> &controlPlaces()
{
    static const std::vector<ControlPlace> places = buildPlaces();
    return places;
}

void placeControls(QWidget *container)
{
    for (QWidget *control : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = control->objectName();
        const auto &places = controlPlaces();
        const auto place = std::find_if(places.begin(), places.end(),
                                        [&name](const ControlPlace &p) { return p.name == name; });
        // A control without a place would sit at the top left corner, unseen
        // by any test of the layout: refuse it where it is made.
        if (place == places.end())
            throw std::logic_error("no place for the control \"" + name.toStdString() + '"');
        control->setGeometry(place->rect);
    }
}

namespace {

// The keyboard comes to the inputs by the menu, top to bottom, and the page
// selectors, and leaves them for the link areas.
constexpr const char *kCommandsInFocusOrder[] = {
    "lblModifyGame", "lblModifyWeapons", "lblLoadScheme", "lblSaveScheme", "Label1",
    "modifyGameOptionsPage1", "modifyGameOptionsPage2",
};
constexpr const char *kLinksInFocusOrder[] = {"Label2", "Label3", "Label4", "Label5"};

} // namespace

const QStringList &focusOrder()
{
    static const QStringList order = [] {
        QStringList names;
        for (const char *name : kCommandsInFocusOrder)
            names << QString::fromLatin1(name);
        std::vector<const OptionControl *> options;
        for (const OptionControl &option : optionControls())
            options.push_back(&option);
        std::sort(options.begin(), options.end(),
                  [](const OptionControl *a, const OptionControl *b) { return a->tab < b->tab; });
        for (const OptionControl *option : options) {
            if (option->tab > kWeaponPanelTab)
                break;
            names << option->controlName();
        }
        names << QStringLiteral("lstWeapons");
        for (const scheme::WeaponFieldRow &field : scheme::WeaponCatalogue::panelFields())
            names << arrayName("cboWeaponData", field.panelIndex);
        for (const OptionControl *option : options) {
            if (option->tab > kWeaponPanelTab)
                names << option->controlName();
        }
        for (const char *name : kLinksInFocusOrder)
            names << QString::fromLatin1(name);
        return names;
    }();
    return order;
}

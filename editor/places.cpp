#include <editor/places.h>

#include <editor/optioncontrols.h>
#include <scheme/catalogue.h>

#include <QWidget>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

struct Row {
    const char *array;
    int index; // -1 for a single control
    int left, top, width, height;
};

constexpr int kMenuLeft = 16, kMenuWidth = 169, kMenuHeight = 19;
constexpr int kCaptionHeight = 13;
constexpr int kCheckSize = 14;
constexpr int kListLeft = 416, kListHeight = 21;
constexpr int kPage1ListWidth = 65, kPage2ListWidth = 121;

// Page 1: captions stand 4 pixels lower than their lists; rows are 24 apart.
constexpr int kPage1CaptionWidths[] = {124, 155, 112, 146, 96, 106, 106, 145, 135, 130, 108};

const Row kRows[] = {
    {"Image1", -1, 0, 0, 592, 456},
    {"lblModifyGame", -1, kMenuLeft, 152, kMenuWidth, kMenuHeight},
    {"lblModifyWeapons", -1, kMenuLeft, 184, kMenuWidth, kMenuHeight},
    {"lblLoadScheme", -1, kMenuLeft, 216, kMenuWidth, kMenuHeight},
    {"lblSaveScheme", -1, kMenuLeft, 248, kMenuWidth, kMenuHeight},
    {"Label1", -1, kMenuLeft, 336, kMenuWidth, kMenuHeight},
    {"modifyGameOptionsPage1", -1, 256, 128, 97, kMenuHeight},
    {"modifyGameOptionsPage2", -1, 352, 128, 97, kMenuHeight},
    {"Label2", -1, 136, 424, 313, 25},
    {"Label3", -1, 512, 6, 75, 15},
    {"Label4", -1, 487, 21, 98, 15},
    {"Label5", -1, 486, 35, 106, 15},

    {"gameOption2", 1, 256, 156, 90, kCaptionHeight},
    {"gameOption2", 2, 256, 172, 142, kCaptionHeight},
    {"gameOption2", 3, 256, 188, 78, kCaptionHeight},
    {"gameOption2", 4, 256, 204, 71, kCaptionHeight},
    {"gameOption2", 5, 256, 220, 71, kCaptionHeight},
    {"gameOption2", 6, 256, 236, 61, kCaptionHeight},
    {"gameOption2", 7, 256, 252, 76, kCaptionHeight},
    {"gameOption2", 8, 256, 268, 114, kCaptionHeight},
    {"gameOption2", 13, 440, 156, 93, kCaptionHeight},
    {"gameOption2", 14, 440, 172, 91, kCaptionHeight},
    {"gameOption2", 15, 464, 192, 67, kCaptionHeight},
    {"gameOption2", 9, 256, 292, 95, kCaptionHeight},
    {"gameOption2", 10, 256, 316, 64, kCaptionHeight},
    {"gameOption2", 11, 256, 340, 101, kCaptionHeight},
    {"gameOption2", 12, 256, 364, 79, kCaptionHeight},
    {"gameOption2", 0, 256, 388, 102, kCaptionHeight},
    {"gameOption2Check", 0, 416, 156, kCheckSize, kCheckSize},
    {"gameOption2Check", 1, 416, 172, kCheckSize, kCheckSize},
    {"gameOption2Check", 2, 416, 188, kCheckSize, kCheckSize},
    {"gameOption2Check", 3, 416, 204, kCheckSize, kCheckSize},
    {"gameOption2Check", 4, 416, 220, kCheckSize, kCheckSize},
    {"gameOption2Check", 5, 416, 236, kCheckSize, kCheckSize},
    {"gameOption2Check", 6, 416, 252, kCheckSize, kCheckSize},
    {"gameOption2Check", 7, 416, 268, kCheckSize, kCheckSize},
    {"gameOption2Check", 8, 536, 156, kCheckSize, kCheckSize},
    {"gameOption2Check", 9, 536, 172, kCheckSize, kCheckSize},
    {"gameOption2Check", 10, 536, 192, kCheckSize, kCheckSize},
    {"gameOption2Value", 0, kListLeft, 288, kPage2ListWidth, kListHeight},
    {"gameOption2Value", 1, kListLeft, 312, kPage2ListWidth, kListHeight},
    {"gameOption2Value", 2, kListLeft, 336, kPage2ListWidth, kListHeight},
    {"gameOption2Value", 3, kListLeft, 360, kPage2ListWidth, kListHeight},
    {"gameOption2Value", 4, kListLeft, 384, kPage2ListWidth, kListHeight},

    {"lstWeapons", -1, 256, 152, 129, 238},
};

std::vector<ControlPlace> buildPlaces()
{
    std::vector<ControlPlace> places;
    for (const Row &r : kRows) {
        const QString name = r.index < 0 ? QString::fromLatin1(r.array) : arrayName(r.array, r.index);
        places.push_back({name, QRect(r.left, r.top, r.width, r.height)});
    }
    for (int i = 0; i < int(std::size(kPage1CaptionWidths)); ++i) {
        const int listTop = 152 + 24 * i;
        places.push_back({arrayName("gameOption", i),
                          QRect(256, listTop + 4, kPage1CaptionWidths[i], kCaptionHeight)});
        places.push_back({arrayName("gameOptionValue", i),
                          QRect(kListLeft, listTop, kPage1ListWidth, kListHeight)});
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

// Page 2's own tab order, not the order of its arrays. Its last switch comes
// after the weapon panel.
constexpr const char *kPage2FocusOrder[] = {
    "gameOption2Check(9)", "gameOption2Check(8)", "gameOption2Value(0)",
    "gameOption2Check(0)", "gameOption2Check(1)", "gameOption2Check(2)", "gameOption2Check(3)",
    "gameOption2Check(4)", "gameOption2Check(5)", "gameOption2Check(6)", "gameOption2Check(7)",
    "gameOption2Value(1)", "gameOption2Value(2)", "gameOption2Value(3)", "gameOption2Value(4)",
};
constexpr const char *kLastInFocusOrder = "gameOption2Check(10)";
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
        for (const OptionControl &option : optionControls()) {
            if (option.array == ControlArray::GameOptionValue)
                names << option.controlName();
        }
        for (const char *name : kPage2FocusOrder)
            names << QString::fromLatin1(name);
        names << QStringLiteral("lstWeapons");
        for (const scheme::WeaponFieldRow &field : scheme::WeaponCatalogue::panelFields())
            names << arrayName("cboWeaponData", field.panelIndex);
        names << QString::fromLatin1(kLastInFocusOrder);
        for (const char *name : kLinksInFocusOrder)
            names << QString::fromLatin1(name);
        return names;
    }();
    return order;
}

/*
 * Holds the fixed position and size of every main-window control, keyed by control name. Single
 * controls use their plain name, and array members use arrayName's "array(index)" form.
 * buildPlaces turns each table row into a place, then adds the page-1 rows and the weapon-panel
 * rows, whose spacing is regular, by formula. controlPlaces builds the list once and returns the
 * same vector on every later call.
 */
#include <editor/places.h>

namespace {

struct Row {
    const char *array;
    // A negative index makes the name the bare array text, with no "(index)" suffix.
    int index; // -1 for a single control
    int left, top, width, height;
};

// These are shared by all five menu commands, which differ only in their top.
constexpr int kMenuLeft = 16, kMenuWidth = 169, kMenuHeight = 19;
constexpr int kCaptionHeight = 13;
constexpr int kCheckSize = 14;
constexpr int kListLeft = 416, kListHeight = 21;
// Page-2 lists are wider than page-1 lists but share the same left edge and height.
constexpr int kPage1ListWidth = 65, kPage2ListWidth = 121;

// Page 1: captions stand 4 pixels lower than their lists; rows are 24 apart.
constexpr int kPage1CaptionWidths[11] = {124, 155, 112, 146, 96, 106, 106, 145, 135, 130, 108};

// Rows keep their table order in the result, and page-2 captions are listed by position rather
// than by index. Page-1 and weapon-panel controls are absent here because buildPlaces generates
// them.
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
        // For example, {"gameOption2", 3, ...} is named "gameOption2(3)", while {"Image1", -1,
        // ...} stays "Image1".
        const QString name = r.index < 0 ? QString::fromLatin1(r.array) : arrayName(r.array, r.index);
        places.push_back({name, QRect(r.left, r.top, r.width, r.height)});
    }
    for (int i = 0; i < 11; ++i) {
        // For example, with i = 2: listTop = 152 + 24 * 2 = 200, so the list sits at top 200 and
        // its caption at top 204.
        const int listTop = 152 + 24 * i;
        places.push_back({arrayName("gameOption", i),
                          QRect(256, listTop + 4, kPage1CaptionWidths[i], kCaptionHeight)});
        places.push_back({arrayName("gameOptionValue", i),
                          QRect(kListLeft, listTop, kPage1ListWidth, kListHeight)});
    }
    for (int i = 0; i < 4; ++i) {
        // Weapon rows are 32 apart. For i = 1, the label's top is 189 and the list's top is 186,
        // so the label sits 3 pixels lower.
        places.push_back({arrayName("lblWeapon", i), QRect(392, 157 + 32 * i, 49, 17)});
        places.push_back({arrayName("cboWeaponData", i), QRect(455, 154 + 32 * i, 73, 21)});
    }
    return places;
}

} // namespace

// For example, arrayName("cboWeaponData", 0) gives "cboWeaponData(0)".
QString arrayName(const char *array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

const std::vector<ControlPlace> &controlPlaces()
{
    // The function-local static is built on the first call only, and C++ makes that first
    // initialisation happen once even across threads.
    static const std::vector<ControlPlace> places = buildPlaces();
    return places;
}

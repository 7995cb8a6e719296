/*
 * Holds one constant table, indexed by option id, with each option's page, control array and
 * index, caption index, both boxes and tab position. Compile-time checks reject any table that
 * breaks id order, shares a control, caption or tab position, takes the weapon panel's tab, or
 * leaves the panel area. Object names are built from an array name and an index, and every lookup
 * returns rows of the same table, so names and places stay in step.
 */
#include <editor/optioncontrols.h>

namespace {

using A = ControlArray;
using O = scheme::OptionId;

// Sizes shared by the box helpers below: every caption is 13 pixels high and every switch 14
// pixels square.
constexpr int kCaptionHeight = 13;
constexpr int kCheckSize = 14;
constexpr int kListLeft = 416, kListHeight = 21;
constexpr int kPage2ListWidth = 121;

// Page 1 is a column of lists 24 pixels apart; each caption stands 4 pixels
// lower than its list.
constexpr Box page1List(int row) { return {kListLeft, 152 + 24 * row, 65, kListHeight}; }
// Row 3, for example, has its list top at 152 + 72 = 224 and its caption top at 228; each option
// gives its own caption width.
constexpr Box page1Caption(int row, int width) { return {256, 156 + 24 * row, width, kCaptionHeight}; }
// Page-2 lists take their top per row and are 121 wide; their captions in the table stand 4 pixels
// lower, e.g. list at 288, caption at 292.
constexpr Box page2List(int top) { return {kListLeft, top, kPage2ListWidth, kListHeight}; }
constexpr Box check(int left, int top) { return {left, top, kCheckSize, kCheckSize}; }
constexpr Box caption(int left, int top, int width) { return {left, top, width, kCaptionHeight}; }

// Fields in order: option id, page, array, control index, caption index, control box, caption box,
// tab position. On page 2 the indices differ, e.g. MineDelay is gameOption2Value(4) with caption
// gameOption2(0).
constexpr std::array<OptionControl, scheme::kOptionCount> kControls = {{
    {O::StartingEnergy, 1, A::GameOptionValue, 0, 0, page1List(0), page1Caption(0, 124), 1},
    {O::TimeBetweenTurns, 1, A::GameOptionValue, 1, 1, page1List(1), page1Caption(1, 155), 2},
    {O::RetreatTime, 1, A::GameOptionValue, 2, 2, page1List(2), page1Caption(2, 112), 3},
    {O::RopeRetreatTime, 1, A::GameOptionValue, 3, 3, page1List(3), page1Caption(3, 146), 4},
    {O::TurnTime, 1, A::GameOptionValue, 4, 4, page1List(4), page1Caption(4, 96), 5},
    {O::RoundTime, 1, A::GameOptionValue, 5, 5, page1List(5), page1Caption(5, 106), 6},
    {O::NumberOfRounds, 1, A::GameOptionValue, 6, 6, page1List(6), page1Caption(6, 106), 7},
    {O::WeaponCrateProbability, 1, A::GameOptionValue, 7, 7, page1List(7), page1Caption(7, 145), 8},
    {O::HealthCrateProbability, 1, A::GameOptionValue, 8, 8, page1List(8), page1Caption(8, 135), 9},
    {O::UtilityCrateProbability, 1, A::GameOptionValue, 9, 9, page1List(9), page1Caption(9, 130), 10},
    {O::HealthCrateValue, 1, A::GameOptionValue, 10, 10, page1List(10), page1Caption(10, 108), 11},
    // Page 2 has its own tab order: the two switches at the top right and the
    // water list first.
    {O::SelectWorm, 2, A::GameOption2Check, 0, 1, check(416, 156), caption(256, 156, 90), 15},
    {O::WormPlacementAtStart, 2, A::GameOption2Check, 1, 2, check(416, 172), caption(256, 172, 142), 16},
    {O::ArtilleryMode, 2, A::GameOption2Check, 2, 3, check(416, 188), caption(256, 188, 78), 17},
    {O::DonorCards, 2, A::GameOption2Check, 3, 4, check(416, 204), caption(256, 204, 71), 18},
    {O::FallDamage, 2, A::GameOption2Check, 4, 5, check(416, 220), caption(256, 220, 71), 19},
    {O::DudMines, 2, A::GameOption2Check, 5, 6, check(416, 236), caption(256, 236, 61), 20},
    {O::AutoReplays, 2, A::GameOption2Check, 6, 7, check(416, 252), caption(256, 252, 76), 21},
    {O::RoundTimeDisplay, 2, A::GameOption2Check, 7, 8, check(416, 268), caption(256, 268, 114), 22},
    {O::PlayerWeapons, 2, A::GameOption2Check, 8, 13, check(536, 156), caption(440, 156, 93), 13},
    {O::SuperWeapons, 2, A::GameOption2Check, 9, 14, check(536, 172), caption(440, 172, 91), 12},
    // The last switch of page 2 comes after the weapon panel.
    {O::IndTerrain, 2, A::GameOption2Check, 10, 15, check(536, 192), caption(464, 192, 67), 28},
    {O::WaterRiseRate, 2, A::GameOption2Value, 0, 9, page2List(288), caption(256, 292, 95), 14},
    {O::Stockpiling, 2, A::GameOption2Value, 1, 10, page2List(312), caption(256, 316, 64), 23},
    {O::RoundEndEvent, 2, A::GameOption2Value, 2, 11, page2List(336), caption(256, 340, 101), 24},
    {O::MinesBarrels, 2, A::GameOption2Value, 3, 12, page2List(360), caption(256, 364, 79), 25},
    {O::MineDelay, 2, A::GameOption2Value, 4, 0, page2List(384), caption(256, 388, 102), 26},
}};

// A missing or misplaced row fails the build: row i is option i, and no two
// rows share a control, a caption or a tab position.
constexpr bool rowsFollowTheOptionIds()
{
    // Row i must carry the option whose index is i; optionControl relies on this to index by id.
    for (int i = 0; i < scheme::kOptionCount; ++i)
        if (scheme::toIndex(kControls[std::size_t(i)].id) != i)
            return false;
    return true;
}

constexpr bool eachRowItsOwn()
{
    // Compares every pair once. Captions are compared only within a page, because page-1 and
    // page-2 captions have differently named arrays, so gameOption(1) and gameOption2(1) may both
    // exist.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const OptionControl &a = kControls[i];
        if (a.tab == kWeaponPanelTab)
            return false;
        for (std::size_t j = i + 1; j < kControls.size(); ++j) {
            const OptionControl &b = kControls[j];
            if (a.tab == b.tab || (a.array == b.array && a.controlIndex == b.controlIndex)
                || (a.page == b.page && a.captionIndex == b.captionIndex))
                return false;
        }
    }
    return true;
}

// Both checks run while compiling, so a bad table is a build error rather than a runtime one.
static_assert(rowsFollowTheOptionIds(), "one row per option, in the order of the option ids");
static_assert(eachRowItsOwn(), "each option has its own control, caption and tab position");

constexpr bool onThePanel()
{
    // Both the control box and the caption box of every row must lie inside
    // windowfacts::kPanelArea.
    for (const OptionControl &c : kControls)
        if (!windowfacts::inside(c.control, windowfacts::kPanelArea) || !windowfacts::inside(c.caption, windowfacts::kPanelArea))
            return false;
    return true;
}
static_assert(onThePanel(), "every control and caption inside the panel the background keeps plain");

// Gives each array its name prefix; a value outside the three falls through to an empty name.
const char *arrayOf(ControlArray array)
{
    switch (array) {
    case ControlArray::GameOptionValue: return "gameOptionValue";
    case ControlArray::GameOption2Value: return "gameOption2Value";
    case ControlArray::GameOption2Check: return "gameOption2Check";
    }
    return "";
}

} // namespace

QString arrayName(const char *array, int index)
{
    // arg fills %1 and then %2: ("cboWeaponData", 2) gives "cboWeaponData(2)", the form the
    // window's controls are named with.
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

const std::array<OptionControl, scheme::kOptionCount> &optionControls()
{
    return kControls;
}

const OptionControl &optionControl(scheme::OptionId id)
{
    // Direct index, valid because the row order is checked against the ids at compile time.
    return kControls[std::size_t(scheme::toIndex(id))];
}

QString OptionControl::controlName() const
{
    return arrayName(arrayOf(array), controlIndex);
}

QString OptionControl::captionName() const
{
    // Page-1 captions are gameOption(i); any other page number picks gameOption2(i).
    return arrayName(page == 1 ? "gameOption" : "gameOption2", captionIndex);
}

/*
 * Holds the fixed tables behind the editor's options and weapons: one row per option with its
 * caption, kind, list range or code items, file position and encoding, plus the weapon names and
 * the four weapon panel fields. A compile-time check keeps the option rows in id order, at
 * distinct file positions, with encodings that fit their kinds. The row methods turn a row into
 * list items, a start-up value, range text and code lookups. The catalogue classes hand out the
 * tables, and the startup functions build a scheme from each row's first item and each panel
 * field's start-up value.
 */
#include "scheme/catalogue.h"

#include <algorithm>
#include <stdexcept>

namespace scheme {
namespace {

// List order as the window shows it; the codes are what a file holds. Mine
// Delay's "3" is written as 3 but read back as "Random" (the codec's rule).
constexpr CodeItem kStockpilingItems[] = {{"Anti", 2}, {"Off", 0}, {"On", 1}};
// List order is not code order here: "Nothing" sits second yet is written as 3, so an item's index
// in the list never stands in for its code.
constexpr CodeItem kRoundEndItems[] = {{"End Round", 0}, {"Nothing", 3}, {"Nuke", 1}, {"Reduce Energy", 2}};
constexpr CodeItem kMinesBarrelsItems[] = {{"Mines", 1}, {"Barrels", 2}, {"Mines / Barrels", 5}, {"None", 0}};
// Only "Random" has text that differs from its code, so codeOf("Random") gives 4.
constexpr CodeItem kMineDelayItems[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"Random", 4}};

using K = OptionKind;
using O = OptionId;
using E = Encoding;

// The macros fill first, last, codeItems and codeItemCount in declaration order; CODES takes the
// count from the array itself, so kRoundEndItems gives 4.
#define NUMBERS(first, last) first, last, nullptr, 0
#define CODES(items) 0, 0, items, static_cast<int>(std::size(items))
#define SWITCH 0, 0, nullptr, 0

// Each row also says where the option's byte sits in a file and how it
// stands there; the codec lays these between its own fixed rows.
constexpr std::array<OptionRow, kOptionCount> kRows = {{
    {O::StartingEnergy, "Worm Starting Energy", K::NumberList, NUMBERS(1, 255), 27, E::Number},
    {O::TimeBetweenTurns, "Time Between Turns (secs)", K::NumberList, NUMBERS(0, 99), 6, E::Number},
    {O::RetreatTime, "Retreat Time (secs)", K::NumberList, NUMBERS(0, 99), 7, E::Number},
    {O::RopeRetreatTime, "Rope Retreat Time (secs)", K::NumberList, NUMBERS(0, 99), 8, E::Number},
    {O::TurnTime, "Turn Time (secs)", K::NumberList, NUMBERS(0, 99), 28, E::Number},
    {O::RoundTime, "Round Time (mins)", K::NumberList, NUMBERS(1, 90), 29, E::Number},
    {O::NumberOfRounds, "Number of Rounds", K::NumberList, NUMBERS(1, 9), 30, E::Number},
    {O::WeaponCrateProbability, "Weapon Crate Probability", K::NumberList, NUMBERS(0, 100), 18, E::Number},
    {O::HealthCrateProbability, "Health Crate Probability", K::NumberList, NUMBERS(0, 100), 20, E::Number},
    {O::UtilityCrateProbability, "Utility Crate Probability", K::NumberList, NUMBERS(0, 100), 22, E::Number},
    {O::HealthCrateValue, "Health Crate Value", K::NumberList, NUMBERS(0, 255), 21, E::Number},
    {O::SelectWorm, "Worm Selection", K::Switch, SWITCH, 15, E::Switch},
    {O::WormPlacementAtStart, "Worm Placement at Start", K::Switch, SWITCH, 26, E::Switch},
    {O::ArtilleryMode, "Artillery Mode", K::Switch, SWITCH, 12, E::Switch},
    {O::DonorCards, "Donor Cards", K::Switch, SWITCH, 19, E::Switch},
    {O::FallDamage, "Fall Damage", K::Switch, SWITCH, 11, E::Switch},
    {O::DudMines, "Dud Mines", K::Switch, SWITCH, 25, E::Switch},
    {O::AutoReplays, "Auto Replays", K::Switch, SWITCH, 10, E::Switch},
    {O::RoundTimeDisplay, "Round Time Display", K::Switch, SWITCH, 9, E::Switch},
    {O::PlayerWeapons, "Player Weapons", K::Switch, SWITCH, 40, E::Switch},
    {O::SuperWeapons, "Super Weapons", K::Switch, SWITCH, 41, E::Switch},
    {O::IndTerrain, "Ind. Terrain", K::Switch, SWITCH, 35, E::Switch},
    {O::WaterRiseRate, "Water Rise Rate", K::NumberList, NUMBERS(0, 7), 17, E::Number},
    {O::Stockpiling, "Stockpiling", K::CodeList, CODES(kStockpilingItems), 14, E::Code},
    {O::RoundEndEvent, "Round End Event", K::CodeList, CODES(kRoundEndItems), 16, E::Code},
    {O::MinesBarrels, "Mines/Barrels", K::CodeList, CODES(kMinesBarrelsItems), 23, E::Code},
    {O::MineDelay, "Mine Delay (secs)", K::CodeList, CODES(kMineDelayItems), 24, E::MineDelay},
}};

#undef NUMBERS
#undef CODES
#undef SWITCH

// CodeList alone accepts two encodings, since Mine Delay is read by its own rule rather than as
// plain codes.
constexpr bool encodingFitsKind(const OptionRow &row)
{
    switch (row.kind) {
    case K::NumberList: return row.encoding == E::Number;
    case K::Switch: return row.encoding == E::Switch;
    case K::CodeList: return row.encoding == E::Code || row.encoding == E::MineDelay;
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

// A row left out shows as a default row at the end, a doubled one as a
// wrong id: either stops the build here.
constexpr bool rowsCheck()
{
    // Row i must carry id i, a caption, a fitting encoding and a position of at least 1; the inner
    // loop compares only with earlier rows, so each pair of positions is checked once.
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionRow &row = kRows[static_cast<size_t>(i)];
        if (toIndex(row.id) != i || row.caption == nullptr || !encodingFitsKind(row) || row.position < 1)
            return false;
        for (int j = 0; j < i; ++j)
            if (kRows[static_cast<size_t>(j)].position == row.position)
                return false;
    }
    return true;
}
static_assert(rowsCheck(), "one catalogue row per option, in id order, each at its own file position "
                           "with an encoding that fits its kind");

// The index is the slot. There are 44 names for 45 table slots, so name() refuses slot 44 even
// though WeaponTable holds it.
const std::array<const char *, kWeaponNameCount> kWeaponNames = {{
    "Bazooka", "Homing Missile", "Mortar Bomb", "Granade", "Cluster Bomb", "Skunk",
    "Petrol Bomb", "Banana Bomb", "Handgun", "Shotgun", "Uzi", "Minigun",
    "Longbow", "Air Strike", "Napalm Sprike", "Mine", "Dragon Punch", "Fireball",
    "Kamizake", "Prod", "Battle Axe", "Blowtorch", "Pneumatic Drill", "Girder",
    "Ninja Rope", "Parachute", "Bungee", "Teleport", "Dynamite", "Sheep",
    "Baseball Bat", "Flame Thrower", "Homing Pigeon", "Mad Cow", "Holy Hand-Grenade", "Old Woman",
    "Sheep Launcher", "Super Sheep", "Mole Bomb", "Jetpack", "Low Gravity", "Laser Sight",
    "Fast Walk", "Invisibility",
}};

// Rows run in panel order with panelIndex 0..3, and the field member maps each to record order:
// Delay is second on the panel but third in the record. Power alone starts at 1.
const std::array<WeaponFieldRow, 4> kPanelFields = {{
    {0, WeaponField::Ammo, "Ammo", 0, 99, WeaponCatalogue::kInfiniteText, 0},
    {1, WeaponField::Delay, "Delay", 0, 9, nullptr, 0},
    {2, WeaponField::Power, "Power", 0, 255, nullptr, 1},
    {3, WeaponField::Crate, "Crate", 0, 99, nullptr, 0},
}};

// Yields first..last inclusive as decimal text; for 0 and 7 that is eight items, "0" to "7".
std::vector<std::string> numberItems(int first, int last)
{
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(last - first + 1));
    for (int v = first; v <= last; ++v)
        items.push_back(std::to_string(v));
    return items;
}

} // namespace

// Rejects before scanning: empty text, six or more characters, or a leading zero such as "07".
// Five digits cap the value at 99999, so the int cannot overflow. "255" builds 2, 25, 255; "-1"
// fails the digit test.
std::optional<int> parseDecimal(std::string_view text)
{
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// CodeList items come back as texts in list order, without their codes.
std::vector<std::string> OptionRow::items() const
{
    switch (kind) {
    case OptionKind::NumberList:
        return numberItems(first, last);
    case OptionKind::CodeList: {
        std::vector<std::string> items;
        for (int i = 0; i < codeItemCount; ++i)
            items.emplace_back(codeItems[i].text);
        return items;
    }
    case OptionKind::Switch:
        break;
    }
    return {};
}

// NumberList starts on its first number, "1" for StartingEnergy; CodeList on its first item,
// "Anti" for Stockpiling; a switch keeps empty text and off. The CodeList branch reads
// codeItems[0], and every CodeList row here has items.
OptionValue OptionRow::startupValue() const
{
    OptionValue v;
    if (kind == OptionKind::NumberList)
        v.text = std::to_string(first);
    else if (kind == OptionKind::CodeList)
        v.text = codeItems[0].text;
    return v;
}

// NumberList text goes through parseDecimal, so "050" or " 50" is refused although 50 lies in
// range; a switch never has an item.
bool OptionRow::hasItem(const std::string &text) const
{
    if (kind == OptionKind::CodeList)
        return codeOf(text).has_value();
    if (kind != OptionKind::NumberList)
        return false;
    const std::optional<int> v = parseDecimal(text);
    return v && *v >= first && *v <= last;
}

// A switch reaches the loop with no code items and gets empty text; Stockpiling gives "Anti, Off,
// On".
std::string OptionRow::rangeText() const
{
    if (kind == OptionKind::NumberList)
        return std::to_string(first) + " to " + std::to_string(last);
    std::string text;
    for (int i = 0; i < codeItemCount; ++i)
        text += (i ? ", " : "") + std::string(codeItems[i].text);
    return text;
}

// Linear scan for an exact, case-sensitive match against the item texts.
std::optional<int> OptionRow::codeOf(std::string_view text) const
{
    for (int i = 0; i < codeItemCount; ++i) {
        if (text == codeItems[i].text)
            return codeItems[i].code;
    }
    return std::nullopt;
}

// Returns null for a code no item has, such as 4 for Stockpiling, which is the case where a
// decoded option keeps its old value.
const char *OptionRow::itemOfCode(int code) const
{
    for (int i = 0; i < codeItemCount; ++i) {
        if (codeItems[i].code == code)
            return codeItems[i].text;
    }
    return nullptr;
}

const std::array<OptionRow, kOptionCount> &OptionCatalogue::rows()
{
    return kRows;
}

// Indexes straight by id; this holds because rowsCheck proved row i carries id i.
const OptionRow &OptionCatalogue::row(OptionId id)
{
    return kRows[toIndex(id)];
}

const char *OptionCatalogue::idName(OptionId id)
{
    // A switch, so that the compiler names an id added without its word.
    switch (id) {
    case OptionId::StartingEnergy: return "StartingEnergy";
    case OptionId::TimeBetweenTurns: return "TimeBetweenTurns";
    case OptionId::RetreatTime: return "RetreatTime";
    case OptionId::RopeRetreatTime: return "RopeRetreatTime";
    case OptionId::TurnTime: return "TurnTime";
    case OptionId::RoundTime: return "RoundTime";
    case OptionId::NumberOfRounds: return "NumberOfRounds";
    case OptionId::WeaponCrateProbability: return "WeaponCrateProbability";
    case OptionId::HealthCrateProbability: return "HealthCrateProbability";
    case OptionId::UtilityCrateProbability: return "UtilityCrateProbability";
    case OptionId::HealthCrateValue: return "HealthCrateValue";
    case OptionId::SelectWorm: return "SelectWorm";
    case OptionId::WormPlacementAtStart: return "WormPlacementAtStart";
    case OptionId::ArtilleryMode: return "ArtilleryMode";
    case OptionId::DonorCards: return "DonorCards";
    case OptionId::FallDamage: return "FallDamage";
    case OptionId::DudMines: return "DudMines";
    case OptionId::AutoReplays: return "AutoReplays";
    case OptionId::RoundTimeDisplay: return "RoundTimeDisplay";
    case OptionId::PlayerWeapons: return "PlayerWeapons";
    case OptionId::SuperWeapons: return "SuperWeapons";
    case OptionId::IndTerrain: return "IndTerrain";
    case OptionId::WaterRiseRate: return "WaterRiseRate";
    case OptionId::Stockpiling: return "Stockpiling";
    case OptionId::RoundEndEvent: return "RoundEndEvent";
    case OptionId::MinesBarrels: return "MinesBarrels";
    case OptionId::MineDelay: return "MineDelay";
    }
    // Reached only for a value outside the enumerators, such as static_cast<OptionId>(27).
    throw std::invalid_argument("unknown option id");
}

std::vector<std::string> WeaponFieldRow::items() const
{
    std::vector<std::string> items = numberItems(first, last);
    if (extraItem)
        items.emplace_back(extraItem);
    return items;
}

const std::array<const char *, kWeaponNameCount> &WeaponCatalogue::names()
{
    return kWeaponNames;
}

// Bounds come from the name count, 44, not the slot count.
const char *WeaponCatalogue::name(int slot)
{
    if (slot < 0 || slot >= kWeaponNameCount)
        throw std::out_of_range("weapon slot " + std::to_string(slot) + " has no name");
    return kWeaponNames[static_cast<size_t>(slot)];
}

const std::array<WeaponFieldRow, 4> &WeaponCatalogue::panelFields()
{
    return kPanelFields;
}

// Sets both parts of each value, so a list ends with its first item and off, and a switch with
// empty text and off, matching what rows compare by operator==.
SchemeOptions startupOptions()
{
    SchemeOptions options;
    for (const OptionRow &row : kRows) {
        const OptionValue v = row.startupValue();
        options.setText(row.id, v.text);
        options.setOn(row.id, v.on);
    }
    return options;
}

// One settings value is built from the panel fields (ammo 0, power 1, delay 0, crate 0) and copied
// into all 45 slots, slot 44 included.
WeaponTable startupWeapons()
{
    WeaponSettings settings;
    for (const WeaponFieldRow &field : kPanelFields)
        settings.setField(field.field, field.startupValue);
    WeaponTable table;
    for (int slot = 0; slot < kWeaponSlotCount; ++slot)
        table.set(slot, settings);
    return table;
}

Scheme startupScheme()
{
    return {startupOptions(), startupWeapons()};
}

} // namespace scheme

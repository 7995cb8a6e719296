#include "scheme/catalogue.h"

#include <algorithm>
#include <stdexcept>

namespace scheme {
namespace {

// List order as the window shows it; the codes are what a file holds. Mine
// Delay's "3" is written as 3 but read back as "Random" (the codec's rule).
constexpr CodeItem kStockpilingItems[] = {{"Anti", 2}, {"Off", 0}, {"On", 1}};
constexpr CodeItem kRoundEndItems[] = {{"End Round", 0}, {"Nothing", 3}, {"Nuke", 1}, {"Reduce Energy", 2}};
constexpr CodeItem kMinesBarrelsItems[] = {{"Mines", 1}, {"Barrels", 2}, {"Mines / Barrels", 5}, {"None", 0}};
constexpr CodeItem kMineDelayItems[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"Random", 4}};

using K = OptionKind;
using O = OptionId;

#define NUMBERS(first, last) first, last, nullptr, 0
#define CODES(items) 0, 0, items, static_cast<int>(std::size(items))
#define SWITCH 0, 0, nullptr, 0

const std::array<OptionRow, kOptionCount> kRows = {{
    {O::StartingEnergy, "Worm Starting Energy", K::NumberList, NUMBERS(1, 255)},
    {O::TimeBetweenTurns, "Time Between Turns (secs)", K::NumberList, NUMBERS(0, 99)},
    {O::RetreatTime, "Retreat Time (secs)", K::NumberList, NUMBERS(0, 99)},
    {O::RopeRetreatTime, "Rope Retreat Time (secs)", K::NumberList, NUMBERS(0, 99)},
    {O::TurnTime, "Turn Time (secs)", K::NumberList, NUMBERS(0, 99)},
    {O::RoundTime, "Round Time (mins)", K::NumberList, NUMBERS(1, 90)},
    {O::NumberOfRounds, "Number of Rounds", K::NumberList, NUMBERS(1, 9)},
    {O::WeaponCrateProbability, "Weapon Crate Probability", K::NumberList, NUMBERS(0, 100)},
    {O::HealthCrateProbability, "Health Crate Probability", K::NumberList, NUMBERS(0, 100)},
    {O::UtilityCrateProbability, "Utility Crate Probability", K::NumberList, NUMBERS(0, 100)},
    {O::HealthCrateValue, "Health Crate Value", K::NumberList, NUMBERS(0, 255)},
    {O::SelectWorm, "Worm Selection", K::Switch, SWITCH},
    {O::WormPlacementAtStart, "Worm Placement at Start", K::Switch, SWITCH},
    {O::ArtilleryMode, "Artillery Mode", K::Switch, SWITCH},
    {O::DonorCards, "Donor Cards", K::Switch, SWITCH},
    {O::FallDamage, "Fall Damage", K::Switch, SWITCH},
    {O::DudMines, "Dud Mines", K::Switch, SWITCH},
    {O::AutoReplays, "Auto Replays", K::Switch, SWITCH},
    {O::RoundTimeDisplay, "Round Time Display", K::Switch, SWITCH},
    {O::PlayerWeapons, "Player Weapons", K::Switch, SWITCH},
    {O::SuperWeapons, "Super Weapons", K::Switch, SWITCH},
    {O::IndTerrain, "Ind. Terrain", K::Switch, SWITCH},
    {O::WaterRiseRate, "Water Rise Rate", K::NumberList, NUMBERS(0, 7)},
    {O::Stockpiling, "Stockpiling", K::CodeList, CODES(kStockpilingItems)},
    {O::RoundEndEvent, "Round End Event", K::CodeList, CODES(kRoundEndItems)},
    {O::MinesBarrels, "Mines/Barrels", K::CodeList, CODES(kMinesBarrelsItems)},
    {O::MineDelay, "Mine Delay (secs)", K::CodeList, CODES(kMineDelayItems)},
}};

#undef NUMBERS
#undef CODES
#undef SWITCH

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

const std::array<WeaponFieldRow, 4> kPanelFields = {{
    {0, WeaponField::Ammo, "Ammo", 0, 99, WeaponCatalogue::kInfiniteText, 0},
    {1, WeaponField::Delay, "Delay", 0, 9, nullptr, 0},
    {2, WeaponField::Power, "Power", 0, 255, nullptr, 1},
    {3, WeaponField::Crate, "Crate", 0, 99, nullptr, 0},
}};

std::vector<std::string> numberItems(int first, int last)
{
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(last - first + 1));
    for (int v = first; v <= last; ++v)
        items.push_back(std::to_string(v));
    return items;
}

} // namespace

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

OptionValue OptionRow::startupValue() const
{
    OptionValue v;
    if (kind == OptionKind::NumberList)
        v.text = std::to_string(first);
    else if (kind == OptionKind::CodeList)
        v.text = codeItems[0].text;
    return v;
}

bool OptionRow::hasItem(const std::string &text) const
{
    if (kind == OptionKind::CodeList)
        return codeOf(text).has_value();
    if (kind != OptionKind::NumberList)
        return false;
    const std::optional<int> v = parseDecimal(text);
    return v && *v >= first && *v <= last;
}

std::string OptionRow::rangeText() const
{
    if (kind == OptionKind::NumberList)
        return std::to_string(first) + " to " + std::to_string(last);
    std::string text;
    for (int i = 0; i < codeItemCount; ++i)
        text += (i ? ", " : "") + std::string(codeItems[i].text);
    return text;
}

std::optional<int> OptionRow::codeOf(std::string_view text) const
{
    for (int i = 0; i < codeItemCount; ++i) {
        if (text == codeItems[i].text)
            return codeItems[i].code;
    }
    return std::nullopt;
}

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

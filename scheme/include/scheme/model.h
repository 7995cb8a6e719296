#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace scheme {

// The 27 options, in the order of the option catalogue: page 1, then the
// page-2 switches, then the page-2 lists.
enum class OptionId : int {
    StartingEnergy,
    TimeBetweenTurns,
    RetreatTime,
    RopeRetreatTime,
    TurnTime,
    RoundTime,
    NumberOfRounds,
    WeaponCrateProbability,
    HealthCrateProbability,
    UtilityCrateProbability,
    HealthCrateValue,
    SelectWorm,
    WormPlacementAtStart,
    ArtilleryMode,
    DonorCards,
    FallDamage,
    DudMines,
    AutoReplays,
    RoundTimeDisplay,
    PlayerWeapons,
    SuperWeapons,
    IndTerrain,
    WaterRiseRate,
    Stockpiling,
    RoundEndEvent,
    MinesBarrels,
    MineDelay,
};

constexpr int kOptionCount = 27;
constexpr int kWeaponSlotCount = 45;
constexpr int kWeaponNameCount = 44;

constexpr int toIndex(OptionId id) { return static_cast<int>(id); }

enum class OptionKind { NumberList, CodeList, Switch };

// A list option holds the text of its selected item; a switch holds on/off.
struct OptionValue {
    std::string text;
    bool on = false;

    friend bool operator==(const OptionValue &a, const OptionValue &b)
    {
        return a.text == b.text && a.on == b.on;
    }
    friend bool operator!=(const OptionValue &a, const OptionValue &b) { return !(a == b); }
};

class SchemeOptions {
public:
    const OptionValue &value(OptionId id) const { return m_values[toIndex(id)]; }
    void setText(OptionId id, std::string text) { m_values[toIndex(id)].text = std::move(text); }
    void setOn(OptionId id, bool on) { m_values[toIndex(id)].on = on; }
    // Takes the part of the value that the option holds: on/off for a switch,
    // the text for a list. The caller has checked that a list has the item.
    void set(OptionId id, const OptionValue &value);

    friend bool operator==(const SchemeOptions &a, const SchemeOptions &b)
    {
        return a.m_values == b.m_values;
    }
    friend bool operator!=(const SchemeOptions &a, const SchemeOptions &b) { return !(a == b); }

private:
    std::array<OptionValue, kOptionCount> m_values;
};

// Record order, as in the file: Ammo, Power, Delay, Crate.
enum class WeaponField : int { Ammo, Power, Delay, Crate };

struct WeaponSettings {
    std::int16_t ammo = 0;
    std::int16_t power = 0;
    std::int16_t delay = 0;
    std::int16_t crate = 0;

    std::int16_t field(WeaponField f) const;
    void setField(WeaponField f, std::int16_t v);

    friend bool operator==(const WeaponSettings &a, const WeaponSettings &b)
    {
        return a.ammo == b.ammo && a.power == b.power && a.delay == b.delay && a.crate == b.crate;
    }
    friend bool operator!=(const WeaponSettings &a, const WeaponSettings &b) { return !(a == b); }
};

// 45 slots, fixed. A slot outside 0..44 throws std::out_of_range and touches nothing.
class WeaponTable {
public:
    const WeaponSettings &at(int slot) const;
    void set(int slot, const WeaponSettings &settings);
    std::int16_t field(int slot, WeaponField f) const { return at(slot).field(f); }
    void setField(int slot, WeaponField f, std::int16_t v);

    friend bool operator==(const WeaponTable &a, const WeaponTable &b) { return a.m_slots == b.m_slots; }
    friend bool operator!=(const WeaponTable &a, const WeaponTable &b) { return !(a == b); }

private:
    static void checkSlot(int slot);
    std::array<WeaponSettings, kWeaponSlotCount> m_slots{};
};

struct Scheme {
    SchemeOptions options;
    WeaponTable weapons;
};

} // namespace scheme

/*
 * Writes down, apart from the codec, where each scheme option sits in the file and how its value
 * maps to one byte, so fuzz targets can work out the bytes and values they expect. kOptionPlaces
 * gives each option's 1-based position and Kind. encode and decode switch on that Kind, and Code
 * options go through forEachCode, which itemOfCode and codeOf both scan. isReadPosition and
 * firstMissingPosition predict the position the reader reports for short input. FUZZ_CHECK aborts,
 * so a broken rule shows up as a crash in the fuzz run.
 */
#pragma once

// The file format written down a second time, by hand, so that the fuzz targets
// judge the codec against it instead of against the codec's own tables.

#include <scheme/model.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Prints the file, line and failed condition to stderr and then aborts, which the fuzzing engine
// records as a crash; the do-while lets it stand as one statement after an if.
#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

namespace fuzzmodel {

using scheme::OptionId;

enum class Kind { Number, Switch, Code, MineDelay };

struct OptionPlace {
    int position; // 1-based
    OptionId id;
    Kind kind;
};

// Ascending by position: the order in which the reader must hand them over.
constexpr std::array<OptionPlace, scheme::kOptionCount> kOptionPlaces = {{
    {6, OptionId::TimeBetweenTurns, Kind::Number},
    {7, OptionId::RetreatTime, Kind::Number},
    {8, OptionId::RopeRetreatTime, Kind::Number},
    {9, OptionId::RoundTimeDisplay, Kind::Switch},
    {10, OptionId::AutoReplays, Kind::Switch},
    {11, OptionId::FallDamage, Kind::Switch},
    {12, OptionId::ArtilleryMode, Kind::Switch},
    {14, OptionId::Stockpiling, Kind::Code},
    {15, OptionId::SelectWorm, Kind::Switch},
    {16, OptionId::RoundEndEvent, Kind::Code},
    {17, OptionId::WaterRiseRate, Kind::Number},
    {18, OptionId::WeaponCrateProbability, Kind::Number},
    {19, OptionId::DonorCards, Kind::Switch},
    {20, OptionId::HealthCrateProbability, Kind::Number},
    {21, OptionId::HealthCrateValue, Kind::Number},
    {22, OptionId::UtilityCrateProbability, Kind::Number},
    {23, OptionId::MinesBarrels, Kind::Code},
    {24, OptionId::MineDelay, Kind::MineDelay},
    {25, OptionId::DudMines, Kind::Switch},
    {26, OptionId::WormPlacementAtStart, Kind::Switch},
    {27, OptionId::StartingEnergy, Kind::Number},
    {28, OptionId::TurnTime, Kind::Number},
    {29, OptionId::RoundTime, Kind::Number},
    {30, OptionId::NumberOfRounds, Kind::Number},
    {35, OptionId::IndTerrain, Kind::Switch},
    {40, OptionId::PlayerWeapons, Kind::Switch},
    {41, OptionId::SuperWeapons, Kind::Switch},
}};

constexpr int kFirstWeaponPosition = 42;
constexpr int kReadEnd = 221;
constexpr int kWrittenEnd = 229;
constexpr int kMineDelayRandomByte = 4;
constexpr std::uint8_t kAmmoHundred = 100;
constexpr std::uint8_t kAmmoHundredByte = 255;
constexpr const char *kRandom = "Random";

// Positions the reader needs; 13 carries nothing.
inline bool isReadPosition(int position)
{
    return position >= 6 && position <= kReadEnd && position != 13;
}

// What the reader reports when the bytes stop short of 221: the first needed
// position they do not reach.
inline int firstMissingPosition(std::size_t size)
{
    // Bytes 0..size-1 cover positions 1..size, so the first position not reached is size+1, and
    // the loop skips positions the reader does not need. Example: size 12 gives 13, which carries
    // nothing, so 14 is reported; size 2 gives 3, then 4, 5 and 6.
    int p = static_cast<int>(size) + 1;
    while (!isReadPosition(p))
        ++p;
    return p;
}

struct Code {
    int code;
    const char *item;
};

template <typename F>
void forEachCode(OptionId id, F &&f)
{
    static constexpr Code stockpiling[] = {{0, "Off"}, {1, "On"}, {2, "Anti"}};
    static constexpr Code roundEnd[] = {{0, "End Round"}, {1, "Nuke"}, {2, "Reduce Energy"}, {3, "Nothing"}};
    // Codes need not run in sequence: Mines / Barrels is 5, so bytes 3 and 4 name no item for this
    // option.
    static constexpr Code minesBarrels[] = {{0, "None"}, {1, "Mines"}, {2, "Barrels"}, {5, "Mines / Barrels"}};
    switch (id) {
    case OptionId::Stockpiling: for (const Code &c : stockpiling) f(c); break;
    case OptionId::RoundEndEvent: for (const Code &c : roundEnd) f(c); break;
    case OptionId::MinesBarrels: for (const Code &c : minesBarrels) f(c); break;
    // Only Code options have tables, so any other id aborts; callers reach this only through
    // Kind::Code.
    default: std::abort();
    }
}

inline const char *itemOfCode(OptionId id, int code)
{
    const char *found = nullptr;
    // Stays nullptr when no entry has this code, which decode turns into hasValue false.
    forEachCode(id, [&](const Code &c) {
        if (c.code == code)
            found = c.item;
    });
    return found;
}

inline int codeOf(OptionId id, const std::string &item)
{
    int found = -1;
    // Matches the whole item text exactly; -1 when nothing matches, and encode checks for that.
    forEachCode(id, [&](const Code &c) {
        if (item == c.item)
            found = c.code;
    });
    return found;
}

// The byte a valid value of the option goes out as.
inline std::uint8_t encode(const OptionPlace &place, const scheme::OptionValue &value)
{
    switch (place.kind) {
    case Kind::Number:
        // std::stoi parses the decimal text, and the cast keeps the low 8 bits of the result.
        return static_cast<std::uint8_t>(std::stoi(value.text));
    case Kind::Switch:
        return value.on ? 1 : 0;
    case Kind::Code: {
        const int code = codeOf(place.id, value.text);
        FUZZ_CHECK(code >= 0);
        return static_cast<std::uint8_t>(code);
    }
    case Kind::MineDelay:
        // Random always goes out as byte 4, while decode reads every byte above 2 as Random, so 3
        // and 255 also come back as Random.
        if (value.text == kRandom)
            return kMineDelayRandomByte;
        return static_cast<std::uint8_t>(std::stoi(value.text));
    }
    // Reached only when kind holds a value outside the four enumerators.
    std::abort();
}

// The value a byte reads as; hasValue false for a code byte that names no item.
struct Decoded {
    bool hasValue = true;
    scheme::OptionValue value;
};

inline Decoded decode(const OptionPlace &place, std::uint8_t byte)
{
    Decoded d;
    switch (place.kind) {
    case Kind::Number:
        d.value.text = std::to_string(byte);
        break;
    case Kind::Switch:
        // Only byte 1 reads as on, so a 2 read from the file comes back off, even though encode
        // writes only 0 or 1.
        d.value.on = byte == 1;
        break;
    case Kind::Code:
        if (const char *item = itemOfCode(place.id, byte))
            d.value.text = item;
        else
            d.hasValue = false;
        break;
    case Kind::MineDelay:
        // Bytes 0, 1 and 2 read back as the same number in text, and anything higher reads as
        // Random.
        d.value.text = byte <= 2 ? std::to_string(byte) : kRandom;
        break;
    }
    return d;
}

} // namespace fuzzmodel

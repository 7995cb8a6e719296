#pragma once

#include "scheme/model.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scheme {

// An item of a coded list and the byte that stands for it in a file.
struct CodeItem {
    const char *text;
    int code;
};

// A decimal as the number lists write it: digits only, no sign, no leading
// zero but "0" itself, at most five digits. Anything else has no value.
std::optional<int> parseDecimal(std::string_view text);

// How a value stands in a file. The first four carry an option; the others
// are the file's fixed rows.
enum class Encoding {
    Number,            // the option's number
    Switch,            // 1 on, anything else off
    Code,              // a code of the option's code table
    MineDelay,         // 0..2 as themselves, 3..255 "Random"; "Random" written as 4
    Signature,         // "SCHM" as four 16-bit writes; never read
    Version,           // 1 as a 16-bit write; never read
    ZeroFill,          // read and dropped; written as 0
    TerrainCopy,       // read and dropped; written as the IndTerrain byte
    Untouched,         // never read, never written: keeps the old file's byte
    WeaponRecords,     // 45 records of Ammo, Power, Delay, Crate
    TrailingSignature, // "SCHM" again, as 16-bit writes; never read
    TrailingZero,      // the high byte of the last 16-bit write; never read
};

struct OptionRow {
    OptionId id;
    const char *caption;
    OptionKind kind;
    int first; // NumberList range; unused otherwise
    int last;
    const CodeItem *codeItems; // CodeList items in list order, with their codes; null otherwise
    int codeItemCount;
    int position; // 1-based, of the option's one byte in a file
    Encoding encoding;

    // The items of the list, in list order; empty for a switch.
    std::vector<std::string> items() const;
    // The first item of the list, or off.
    OptionValue startupValue() const;
    // Whether the list has an item with exactly this text.
    bool hasItem(const std::string &text) const;
    // What the list offers, for a sentence: "1 to 255", or the items joined by
    // ", "; empty for a switch.
    std::string rangeText() const;
    // CodeList: the code of an item, and the item of a code.
    std::optional<int> codeOf(std::string_view text) const;
    const char *itemOfCode(int code) const;
};

class OptionCatalogue {
public:
    static const std::array<OptionRow, kOptionCount> &rows();
    static const OptionRow &row(OptionId id);
    // The id as a word ("TurnTime"): the name files and tools outside the
    // window use for an option.
    static const char *idName(OptionId id);
};

// Panel order (Ammo, Delay, Power, Crate); the field says where it lands in the record.
struct WeaponFieldRow {
    int panelIndex;
    WeaponField field;
    const char *caption;
    int first;
    int last;
    const char *extraItem; // "Inf" after the numbers of the Ammo list, else null
    std::int16_t startupValue;

    std::vector<std::string> items() const;
};

class WeaponCatalogue {
public:
    static const std::array<const char *, kWeaponNameCount> &names();
    static const char *name(int slot); // slot 0..43; throws std::out_of_range otherwise
    static const std::array<WeaponFieldRow, 4> &panelFields();

    // "Inf" stands for this Ammo value.
    static constexpr std::int16_t kInfiniteAmmo = 10;
    static constexpr const char *kInfiniteText = "Inf";
};

// The values the editor starts with: every list on its first item, every
// switch off, and each weapon field at its panel list's start-up value.
SchemeOptions startupOptions();
WeaponTable startupWeapons();
Scheme startupScheme();

} // namespace scheme

/*
 * Maps a scheme file's bytes to option values and weapon settings, in both directions.
 * mergedLayout joins the fixed rows with one single-byte row per catalogue option, sorted by
 * position, and layout() keeps that list for every read and write. read walks the rows and checks
 * that each byte is present. It hands decoded options and weapon records to the caller's
 * callbacks, and readAll gathers them. write encodes and range-checks everything before it touches
 * the caller's buffer, then writes row by row through Image, whose 16-bit writes spill a high byte
 * onto the next position.
 */
#include "scheme/codec.h"

#include "scheme/catalogue.h"

#include <algorithm>
#include <array>
#include <optional>

namespace scheme {
namespace {

using E = Encoding;
using O = OptionId;

// The rows that carry no option; the catalogue gives each option's row.
const LayoutRow kFixedRows[] = {
    {1, 4, E::Signature, std::nullopt, "\"SCHM\""},
    {5, 1, E::Version, std::nullopt, "version 1"},
    {13, 1, E::Untouched, std::nullopt, "unused by the game; kept as it was"},
    {31, 4, E::ZeroFill, std::nullopt, "no option here; files expect 0"},
    {36, 4, E::TerrainCopy, std::nullopt, "the game reads the terrain switch here too"},
    {42, 4 * kWeaponSlotCount, E::WeaponRecords, std::nullopt, "slots 0 to 44"},
    {222, 3, E::Untouched, std::nullopt, "unused; kept as it was"},
    {225, 4, E::TrailingSignature, std::nullopt, "\"SCHM\" again"},
    {229, 1, E::TrailingZero, std::nullopt, "high byte of the last 16-bit write"},
};

// Sorting by position matters to write. A 16-bit write puts its high byte on the next position,
// and only a row that comes later in the list can overwrite it; each signature letter does this to
// the zero left by the letter before.
std::vector<LayoutRow> mergedLayout()
{
    std::vector<LayoutRow> layout(std::begin(kFixedRows), std::end(kFixedRows));
    for (const OptionRow &option : OptionCatalogue::rows())
        layout.push_back({option.position, 1, option.encoding, option.id, nullptr});
    std::sort(layout.begin(), layout.end(),
              [](const LayoutRow &a, const LayoutRow &b) { return a.position < b.position; });
    return layout;
}

// Mine Delay reads 0 to 2 as themselves and anything higher as "Random".
constexpr std::uint8_t kLastPlainMineDelay = 2;
constexpr const char *kRandom = "Random";
constexpr std::uint8_t kAmmoHundred = 100;
constexpr std::uint16_t kAmmoHundredWritten = 255;
constexpr std::uint16_t kVersion = 1;

// Called only for rows that pass isOptionEncoding, since it dereferences row.option. The raw byte
// and its position always go into the result. hasValue turns false when a code names no catalogue
// item. Switch is on only for byte 1, so a byte 2 reads as off.
OptionResult decode(const LayoutRow &row, std::uint8_t byte)
{
    const OptionRow &option = OptionCatalogue::row(*row.option);
    OptionResult r{*row.option, row.position, byte, true, {}};
    switch (row.encoding) {
    case E::Number:
        r.value.text = std::to_string(byte);
        break;
    case E::Switch:
        r.value.on = (byte == 1);
        break;
    case E::Code:
        if (const char *item = option.itemOfCode(byte))
            r.value.text = item;
        else
            r.hasValue = false;
        break;
    case E::MineDelay:
        // Codes 0 to 2 take the catalogue's item text, and 3 and above all read as Random. The
        // exact byte is therefore lost on the next write, which uses the code the catalogue gives
        // Random.
        r.value.text = byte <= kLastPlainMineDelay ? option.itemOfCode(byte) : kRandom;
        break;
    default:
        r.hasValue = false;
        break;
    }
    return r;
}

// Rejects an absent parse and any value outside one byte, such as 256 or -1, so that write fails
// instead of wrapping.
std::optional<std::uint8_t> asByte(std::optional<int> v)
{
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

// Returns nullopt when the text has no byte form, and write turns that into a failed WriteOutcome
// naming the option. MineDelay shares Code's path, so Random is written as whatever code the
// catalogue gives it.
std::optional<std::uint8_t> encode(const LayoutRow &row, const OptionValue &value)
{
    switch (row.encoding) {
    case E::Number:
        return asByte(parseDecimal(value.text));
    case E::Switch:
        return static_cast<std::uint8_t>(value.on ? 1 : 0);
    case E::Code:
    case E::MineDelay:
        return asByte(OptionCatalogue::row(*row.option).codeOf(value.text));
    default:
        return std::nullopt;
    }
}

// The four encodings whose rows come from the catalogue and so carry an option id. read and
// write's encoding pass use this test to pick the rows that decode and encode handle.
bool isOptionEncoding(E e)
{
    return e == E::Number || e == E::Switch || e == E::Code || e == E::MineDelay;
}

// Writes by 1-based position; a write past the end grows the image with zeros.
class Image {
public:
    // Holds the caller's vector by reference, so all writes land in it directly and the vector
    // must outlive the Image.
    explicit Image(std::vector<std::uint8_t> &bytes) : m_bytes(bytes) {}

    void put8(int position, std::uint8_t v)
    {
        reach(position);
        m_bytes[static_cast<size_t>(position - 1)] = v;
    }
    // Little-endian: put16(42, 255) stores 255 at 42 and 0 at 43. The high byte touches the next
    // position, so a later write must overwrite it when that position belongs to another field.
    void put16(int position, std::uint16_t v)
    {
        put8(position, static_cast<std::uint8_t>(v & 0xFF));
        put8(position + 1, static_cast<std::uint8_t>(v >> 8));
    }

private:
    // Only ever grows, padding with zeros. Bytes already past the written layout, such as a file's
    // tail, are kept.
    void reach(int position)
    {
        if (m_bytes.size() < static_cast<size_t>(position))
            m_bytes.resize(static_cast<size_t>(position), 0);
    }
    std::vector<std::uint8_t> &m_bytes;
};

// Each letter goes out as a 16-bit value, so its zero high byte lands on the next position and the
// next letter overwrites it. The last letter leaves a zero at position + 4; for the trailing
// signature at 225 that is byte 229, the TrailingZero row.
void putSignature(Image &image, int position)
{
    for (int i = 0; i < 4; ++i)
        image.put16(position + i, static_cast<std::uint8_t>(kFileSignature[i]));
}

// Weapon fields are 16-bit in the model but take one byte in the file.
bool fitsByte(std::int16_t v)
{
    return v >= 0 && v <= 255;
}

} // namespace

const std::vector<LayoutRow> &SchemeFileCodec::layout()
{
    // Built once on first use. A function-local static is initialised thread-safely, and the
    // returned reference stays valid for the program's life.
    static const std::vector<LayoutRow> layout = mergedLayout();
    return layout;
}

ReadOutcome SchemeFileCodec::read(ByteView bytes, const ReadHandlers &handlers)
{
    // Positions are 1-based, so position p is present when the view holds at least p bytes.
    auto reaches = [&](int position) { return static_cast<size_t>(position) <= bytes.size; };
    auto at = [&](int position) { return bytes.data[position - 1]; };

    for (const LayoutRow &row : layout()) {
        // Rows before 6 (the signature and version) are skipped, as are rows starting past
        // kReadLength and Untouched rows. A row that starts in range is read in full.
        if (row.position < 6 || row.position > kReadLength || row.encoding == E::Untouched)
            continue;
        if (row.encoding == E::WeaponRecords) {
            for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
                const int p = row.position + 4 * slot;
                // All four bytes of a slot must be present before any of them is read. For a
                // 220-byte file, slot 44 starts at 42 + 4 × 44 = 218, so reaches(221) fails and
                // the outcome is Truncated at 221.
                for (int q = p; q <= p + 3; ++q)
                    if (!reaches(q))
                        return {ReadOutcome::Status::Truncated, q};
                WeaponSettings s;
                s.ammo = at(p);
                s.power = at(p + 1);
                s.delay = at(p + 2);
                s.crate = at(p + 3);
                // An empty handler just skips reporting. A handler that returns false stops the
                // read at the slot's last byte.
                if (handlers.onWeapon && !handlers.onWeapon(slot, s))
                    return {ReadOutcome::Status::Stopped, p + 3};
            }
            continue;
        }
        for (int p = row.position; p < row.position + row.length; ++p) {
            if (!reaches(p))
                return {ReadOutcome::Status::Truncated, p};
            // ZeroFill and TerrainCopy bytes are only checked for presence, so a file cut short
            // inside them still counts as truncated.
            if (!isOptionEncoding(row.encoding))
                continue; // read and dropped
            const OptionResult result = decode(row, at(p));
            if (handlers.onOption && !handlers.onOption(result))
                return {ReadOutcome::Status::Stopped, p};
        }
    }
    // Reaching the end of the layout returns the default-constructed outcome.
    return {};
}

DecodedScheme SchemeFileCodec::readAll(ByteView bytes)
{
    DecodedScheme decoded;
    // Neither handler ever returns false, so only truncation ends the read early. Options and
    // slots read before that point stay in the result.
    decoded.weapons = WeaponTable{};
    ReadHandlers handlers;
    handlers.onOption = [&](const OptionResult &r) {
        decoded.options.push_back(r);
        return true;
    };
    handlers.onWeapon = [&](int slot, const WeaponSettings &s) {
        decoded.weapons.set(slot, s);
        return true;
    };
    decoded.outcome = read(bytes, handlers);
    return decoded;
}

WriteOutcome SchemeFileCodec::write(const SchemeOptions &options, const WeaponTable &weapons,
                                    std::vector<std::uint8_t> &bytes)
{
    // Encode everything first so that a value that does not fit leaves the image as it was.
    std::array<std::uint8_t, kOptionCount> optionBytes{};
    // Encoded bytes are indexed by toIndex so that the TerrainCopy rows can reuse the IndTerrain
    // byte later. A failing option returns its id with slot -1.
    for (const LayoutRow &row : layout()) {
        if (!isOptionEncoding(row.encoding))
            continue;
        const OptionValue &value = options.value(*row.option);
        const std::optional<std::uint8_t> b = encode(row, value);
        if (!b)
            return {false, row.option, -1};
        optionBytes[toIndex(*row.option)] = *b;
    }
    // A failing slot returns no option id, only the slot number.
    for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
        const WeaponSettings &s = weapons.at(slot);
        if (!fitsByte(s.ammo) || !fitsByte(s.power) || !fitsByte(s.delay) || !fitsByte(s.crate))
            return {false, std::nullopt, slot};
    }

    // From here on the caller's buffer changes. It is not cleared, so Untouched rows and any tail
    // keep the caller's bytes. An empty buffer comes out at least 229 bytes long, because the
    // trailing signature reaches 229.
    Image image(bytes);
    for (const LayoutRow &row : layout()) {
        switch (row.encoding) {
        case E::Signature:
        case E::TrailingSignature:
            putSignature(image, row.position);
            break;
        case E::Version:
            image.put16(row.position, kVersion);
            break;
        case E::ZeroFill:
            for (int p = row.position; p < row.position + row.length; ++p)
                image.put8(p, 0);
            break;
        case E::TerrainCopy:
            // The four copies take the same encoded byte as the IndTerrain row itself.
            for (int p = row.position; p < row.position + row.length; ++p)
                image.put8(p, optionBytes[toIndex(O::IndTerrain)]);
            break;
        case E::WeaponRecords:
            for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
                const WeaponSettings &s = weapons.at(slot);
                const int p = row.position + 4 * slot;
                // Ammo 100 goes out as the 16-bit 255; Power then covers its high byte.
                if (s.ammo == kAmmoHundred)
                    image.put16(p, kAmmoHundredWritten);
                else
                    image.put8(p, static_cast<std::uint8_t>(s.ammo));
                // Must follow the Ammo write, because it replaces the zero high byte that put16
                // leaves for Ammo 100.
                image.put8(p + 1, static_cast<std::uint8_t>(s.power));
                image.put8(p + 2, static_cast<std::uint8_t>(s.delay));
                image.put8(p + 3, static_cast<std::uint8_t>(s.crate));
            }
            break;
        case E::Untouched:
        case E::TrailingZero:
            break;
        // The remaining rows are option rows, each written as the one byte encoded in the first
        // pass.
        default:
            image.put8(row.position, optionBytes[toIndex(*row.option)]);
            break;
        }
    }
    return {};
}

// Tells whether write sets a position. It is false outside 1 to kWrittenLength and inside
// Untouched rows, such as 13 or 222 to 224. TrailingZero positions count as written, since
// putSignature's spill sets them.
bool SchemeFileCodec::writes(int position)
{
    if (position < 1 || position > kWrittenLength)
        return false;
    for (const LayoutRow &row : layout())
        if (row.encoding == E::Untouched && position >= row.position && position < row.position + row.length)
            return false;
    return true;
}

} // namespace scheme

// A valid scheme is laid over an arbitrary old file. Input: one byte per option
// (in option order) picks its item or switch state, then 45 records of four
// weapon bytes, then the old file itself. Bytes the input lacks count as 0.

#include "file_model.h"

#include <scheme/catalogue.h>
#include <scheme/codec.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace scheme;

namespace {

// One byte per option plus four per weapon slot. Bytes beyond these form the old file.
constexpr std::size_t kChoiceBytes = kOptionCount + 4 * kWeaponSlotCount;
// Caps the old file so that input length does not drive the size of every image.
constexpr std::size_t kMaxOldFile = 1024;

// Hands out input bytes in order and 0 once they run out. next keeps advancing past size, so every
// later take also yields 0.
struct Input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t next = 0;

    std::uint8_t take()
    {
        const std::size_t i = next++;
        return i < size ? data[i] : 0;
    }
};

// Consumes one byte per catalogue row in rows() order, then four bytes per slot in ammo, power,
// delay, crate order. A switch takes the byte's low bit. A list takes item pick % items.size(), so
// a pick of 20 on a 9-item list gives the item at index 2.
Scheme schemeFrom(Input &in)
{
    // Building the item lists on every run would cost more than the write itself.
    static const std::vector<std::vector<std::string>> itemsOf = [] {
        std::vector<std::vector<std::string>> lists;
        for (const OptionRow &row : OptionCatalogue::rows())
            lists.push_back(row.items());
        return lists;
    }();

    Scheme s{startupOptions(), WeaponTable{}};
    for (std::size_t i = 0; i < itemsOf.size(); ++i) {
        const OptionRow &row = OptionCatalogue::rows()[i];
        const std::vector<std::string> &items = itemsOf[i];
        const std::uint8_t pick = in.take();
        if (row.kind == OptionKind::Switch)
            s.options.setOn(row.id, pick & 1);
        else
            s.options.setText(row.id, items[pick % items.size()]);
    }
    for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
        // Each field comes from one byte, so weapon values here always lie in 0..255.
        WeaponSettings w;
        w.ammo = in.take();
        w.power = in.take();
        w.delay = in.take();
        w.crate = in.take();
        s.weapons.set(slot, w);
    }
    return s;
}

// Builds, independently of the codec, the image a write must produce. The old bytes are kept, a
// short file is padded with zeros up to kWrittenEnd, and fixed positions are overwritten. put
// takes 1-based positions.
std::vector<std::uint8_t> expectedImage(const Scheme &s, const std::vector<std::uint8_t> &old)
{
    std::vector<std::uint8_t> image = old;
    if (image.size() < static_cast<std::size_t>(fuzzmodel::kWrittenEnd))
        image.resize(fuzzmodel::kWrittenEnd, 0);
    auto put = [&](int position, std::uint8_t v) { image[static_cast<std::size_t>(position - 1)] = v; };
    auto putSignature = [&](int position) {
        for (int i = 0; i < 4; ++i)
            put(position + i, static_cast<std::uint8_t>("SCHM"[i]));
    };

    putSignature(1);
    put(5, 1);
    for (const auto &place : fuzzmodel::kOptionPlaces)
        put(place.position, fuzzmodel::encode(place, s.options.value(place.id)));
    for (int p = 31; p <= 34; ++p)
        put(p, 0);
    // Positions 36 through 39 all receive the IndTerrain switch state as 1 or 0.
    const std::uint8_t terrain = s.options.value(OptionId::IndTerrain).on ? 1 : 0;
    for (int p = 36; p <= 39; ++p)
        put(p, terrain);
    for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
        const WeaponSettings &w = s.weapons.at(slot);
        const int p = fuzzmodel::kFirstWeaponPosition + 4 * slot;
        // An ammo of kAmmoHundred is stored as kAmmoHundredByte. Every other field is narrowed to
        // one byte, which is lossless for values from schemeFrom.
        put(p, w.ammo == fuzzmodel::kAmmoHundred ? fuzzmodel::kAmmoHundredByte : static_cast<std::uint8_t>(w.ammo));
        put(p + 1, static_cast<std::uint8_t>(w.power));
        put(p + 2, static_cast<std::uint8_t>(w.delay));
        put(p + 3, static_cast<std::uint8_t>(w.crate));
    }
    putSignature(225);
    put(229, 0);
    return image;
}

// The written image must read back Complete, with every option valued and equal to what was set.
// The one exception is a MineDelay of "3", which reads back as fuzzmodel::kRandom, and ammo, which
// is adjusted as in expectedImage.
void checkReadsBack(const Scheme &s, const std::vector<std::uint8_t> &image)
{
    const DecodedScheme decoded = SchemeFileCodec::readAll(image);
    FUZZ_CHECK(decoded.outcome.status == ReadOutcome::Status::Complete);
    FUZZ_CHECK(decoded.options.size() == static_cast<std::size_t>(kOptionCount));
    for (const OptionResult &r : decoded.options) {
        FUZZ_CHECK(r.hasValue);
        OptionValue expected = s.options.value(r.id);
        if (r.id == OptionId::MineDelay && expected.text == "3")
            expected.text = fuzzmodel::kRandom;
        FUZZ_CHECK(r.value == expected);
    }
    for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
        WeaponSettings expected = s.weapons.at(slot);
        if (expected.ammo == fuzzmodel::kAmmoHundred)
            expected.ammo = fuzzmodel::kAmmoHundredByte;
        FUZZ_CHECK(decoded.weapons.at(slot) == expected);
    }
}

// One value the writer cannot encode, chosen by the input, must leave the old file alone.
void checkRefusal(Scheme s, const std::vector<std::uint8_t> &old, unsigned pick)
{
    // Texts and field values the writer must refuse; each is outside what the catalogue accepts.
    static const char *const badTexts[] = {"", "256", "-1", "1x", "Maybe"};
    static const std::int16_t badFields[] = {256, -1, 1000, -32768};
    std::vector<OptionId> lists;
    for (const OptionRow &row : OptionCatalogue::rows())
        if (row.kind != OptionKind::Switch)
            lists.push_back(row.id);

    // place selects either one list option or one of four fields across all slots. For a field,
    // field / 4 is the slot and field % 4 is the WeaponField. With L list options, place L + 5
    // means slot 1, field 1. pick / 7 then selects the bad value.
    const unsigned place = pick % static_cast<unsigned>(lists.size() + 4 * kWeaponSlotCount);
    if (place < lists.size()) {
        s.options.setText(lists[place], badTexts[(pick / 7) % std::size(badTexts)]);
    } else {
        const unsigned field = place - static_cast<unsigned>(lists.size());
        s.weapons.setField(static_cast<int>(field / 4), static_cast<WeaponField>(field % 4),
                           badFields[(pick / 7) % std::size(badFields)]);
    }

    std::vector<std::uint8_t> image = old;
    // A refused write must leave the buffer byte for byte as it was.
    FUZZ_CHECK(!SchemeFileCodec::write(s.options, s.weapons, image).ok);
    FUZZ_CHECK(image == old);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in{data, size};
    const Scheme s = schemeFrom(in);
    // When the input is shorter than kChoiceBytes, oldStart equals size and the old file is empty.
    // For example, size 10 gives oldStart 10 and oldSize 0.
    const std::size_t oldStart = std::min(size, kChoiceBytes);
    const std::size_t oldSize = std::min(size - oldStart, kMaxOldFile);
    const std::vector<std::uint8_t> old(data + oldStart, data + oldStart + oldSize);

    std::vector<std::uint8_t> image = old;
    const WriteOutcome outcome = SchemeFileCodec::write(s.options, s.weapons, image);
    FUZZ_CHECK(outcome.ok);
    // A write never shrinks the file. It only grows a file shorter than kWrittenEnd.
    FUZZ_CHECK(image.size() == std::max(old.size(), static_cast<std::size_t>(fuzzmodel::kWrittenEnd)));
    const std::vector<std::uint8_t> expected = expectedImage(s, old);
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (image[i] != expected[i]) {
            // Prints the first differing position, 1-based, before the check aborts the run.
            std::fprintf(stderr, "position %zu: written %u, expected %u\n", i + 1, image[i], expected[i]);
            FUZZ_CHECK(image[i] == expected[i]);
        }
    }

    checkReadsBack(s, image);

    // Writing the same scheme over its own output must change nothing.
    std::vector<std::uint8_t> again = image;
    FUZZ_CHECK(SchemeFileCodec::write(s.options, s.weapons, again).ok);
    FUZZ_CHECK(again == image);

    unsigned pick = 0;
    // Folds the choice bytes into one number, wrapping as unsigned, so the refusal case depends on
    // the whole scheme.
    for (std::size_t i = 0; i < oldStart; ++i)
        pick = pick * 31 + data[i];
    checkRefusal(s, old, pick);
    return 0;
}

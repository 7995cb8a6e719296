/*
 * Tests of SchemeFileCodec, which writes the 27 options and 45 weapon slots of a scheme into a
 * byte image and reads them back, either streamed to handlers or collected into a DecodedScheme.
 * The write cases start from startupScheme() and the read cases from golden::startupFile(), then
 * change one thing and check single bytes at 1-based layout positions. The checks cover the layout
 * table against the writer's own bytes and writes() against what the writer actually overwrites.
 * They also cover the reader's visiting order, stopping, truncation and refused values, and a
 * seeded random round trip closes the file.
 */
#include <scheme/catalogue.h>
#include <scheme/codec.h>

#include <gtest/gtest.h>
#include <startupfile.h>

#include <functional>
#include <random>
#include <set>
#include <vector>

using namespace scheme;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Takes the old image by value, so the caller's bytes stay as they were, and returns whatever the
// writer left. A failed write is reported as a non-fatal expectation naming the offending option,
// or the weapon slot when no option is set, so the test goes on.
Bytes write(const Scheme &s, Bytes image = {})
{
    const WriteOutcome outcome = SchemeFileCodec::write(s.options, s.weapons, image);
    EXPECT_TRUE(outcome.ok) << (outcome.option ? OptionCatalogue::idName(*outcome.option)
                                             : "slot " + std::to_string(outcome.slot));
    return image;
}

// Layout positions count from 1, so position 1 is b[0]; vector::at throws std::out_of_range past
// the end, and position 0 wraps to the largest size_t and throws as well.
std::uint8_t at(const Bytes &b, int position)
{
    return b.at(static_cast<size_t>(position - 1));
}

// Linear search over the decoded options; it gives null when the id was not decoded, and the
// pointer lives only as long as d.
const OptionResult *find(const DecodedScheme &d, OptionId id)
{
    for (const OptionResult &r : d.options)
        if (r.id == id)
            return &r;
    return nullptr;
}

} // namespace

TEST(SchemeFileCodec, startupSchemeIntoNewFileGivesTheKnown229Bytes)
{
    const Bytes written = write(startupScheme());
    const Bytes expected = golden::startupFile();
    ASSERT_EQ(expected.size(), 229u);
    ASSERT_EQ(written.size(), expected.size());
    // Compares byte by byte rather than whole vectors, so a mismatch is reported by its 1-based
    // position.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written[i], expected[i]) << "position " << i + 1;
}

TEST(SchemeFileCodec, layoutCoversEveryPositionOnceAndEachOptionOnce)
{
    // Each row must start where the previous one ended, beginning at 1, so any gap or overlap
    // shows at the row after it.
    int next = 1;
    std::set<int> options;
    for (const LayoutRow &row : SchemeFileCodec::layout()) {
        EXPECT_EQ(row.position, next) << "gap or overlap before position " << row.position;
        next = row.position + row.length;
        // These four encodings are the ones that carry an option; every other row is filler or
        // weapon data and must have no option but a note.
        const bool isOption = row.encoding == Encoding::Number || row.encoding == Encoding::Switch
            || row.encoding == Encoding::Code || row.encoding == Encoding::MineDelay;
        if (isOption) {
            EXPECT_EQ(row.length, 1);
            ASSERT_TRUE(row.option.has_value()) << row.position;
            // set::insert gives false in .second for an option already seen, which catches a
            // second row for the same option.
            EXPECT_TRUE(options.insert(toIndex(*row.option)).second) << row.position;
        } else {
            EXPECT_FALSE(row.option.has_value()) << row.position;
            EXPECT_NE(row.note, nullptr) << "a row without an option says why it is there";
        }
    }
    // After the last row, next is one past the written length, so the rows cover exactly positions
    // 1 to kWrittenLength.
    EXPECT_EQ(next, SchemeFileCodec::kWrittenLength + 1);
    EXPECT_EQ(options.size(), 27u);
}

// The file layer trusts writes() to say which old bytes survive a save: it
// must name exactly the positions where two different old images stay apart.
TEST(SchemeFileCodec, writesNamesExactlyThePositionsTheWriterPutsDown)
{
    // The two old images hold complementary patterns, 0x55 and 0xAA, so a byte the writer puts
    // down is equal in both outputs and a kept old byte differs. At 300 bytes the images are
    // longer than the 229 written, so kept tail positions are checked too.
    const Bytes low = write(startupScheme(), Bytes(300, 0x55));
    const Bytes high = write(startupScheme(), Bytes(300, 0xAA));
    for (int p = 1; p <= 300; ++p)
        EXPECT_EQ(SchemeFileCodec::writes(p), at(low, p) == at(high, p)) << "position " << p;
    // Positions are 1-based, so 0 is never written.
    EXPECT_FALSE(SchemeFileCodec::writes(0));
}

// Writer quirks: a change to the start-up scheme or to the old image, and the bytes it must give.
struct WriteQuirk {
    const char *name;
    // May change the scheme, replace the old image, or both; the image starts empty.
    std::function<void(Scheme &, Bytes &)> setup;
    std::vector<std::pair<int, int>> expected; // position, byte
    // Expected size of the written image.
    size_t length;
};

// ctest names each case by what GoogleTest prints of it; unprinted, that is the
// struct's raw bytes, pointers included, and the names change with every build.
void PrintTo(const WriteQuirk &q, std::ostream *os)
{
    *os << q.length << " bytes";
    for (const auto &[position, byte] : q.expected)
        *os << ", " << byte << " at " << position;
}

class WriterQuirks : public testing::TestWithParam<WriteQuirk> {};

TEST_P(WriterQuirks, giveTheLayoutsBytes)
{
    const WriteQuirk &q = GetParam();
    Scheme s = startupScheme();
    Bytes image;
    // Cases that do not touch the image write into an empty one, that is, a new file.
    q.setup(s, image);
    const Bytes out = write(s, image);
    EXPECT_EQ(out.size(), q.length);
    for (const auto &[position, byte] : q.expected)
        EXPECT_EQ(at(out, position), byte) << "position " << position;
}

Bytes filled(size_t n, std::uint8_t v) { return Bytes(n, v); }

// Each weapon slot takes four bytes from position 42, so slot 7 starts at 42 + 4 * 7 = 70 and slot
// 44 at 218. An old image longer than 229 keeps every byte the writer does not put down, such as
// 13, 222 to 224 and 230 onwards. A shorter one grows to 229 with zeros, while positions 225 to
// 229 are always written.
INSTANTIATE_TEST_SUITE_P(
    All, WriterQuirks,
    testing::Values(
        WriteQuirk{"mineDelayRandomAs4", [](Scheme &s, Bytes &) { s.options.setText(OptionId::MineDelay, "Random"); }, {{24, 4}}, 229},
        WriteQuirk{"mineDelay3As3", [](Scheme &s, Bytes &) { s.options.setText(OptionId::MineDelay, "3"); }, {{24, 3}}, 229},
        WriteQuirk{"ammo100As255KeepsPower",
                   [](Scheme &s, Bytes &) { s.weapons.set(7, {100, 9, 3, 4}); },
                   {{42 + 28, 255}, {43 + 28, 9}, {44 + 28, 3}, {45 + 28, 4}}, 229},
        WriteQuirk{"ammo100InSlot44", [](Scheme &s, Bytes &) { s.weapons.set(44, {100, 0, 0, 0}); }, {{218, 255}, {219, 0}, {222, 0}}, 229},
        WriteQuirk{"ammo255As255", [](Scheme &s, Bytes &) { s.weapons.set(0, {255, 1, 0, 0}); }, {{42, 255}, {43, 1}}, 229},
        WriteQuirk{"ammoInfStoredAs10", [](Scheme &s, Bytes &) { s.weapons.set(0, {10, 1, 0, 0}); }, {{42, 10}}, 229},
        WriteQuirk{"indTerrainCopiedTo36To39", [](Scheme &s, Bytes &) { s.options.setOn(OptionId::IndTerrain, true); },
                   {{35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 0}}, 229},
        WriteQuirk{"oldBytes31To39Replaced", [](Scheme &, Bytes &b) { b = filled(229, 0x77); },
                   {{31, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {39, 0}}, 229},
        WriteQuirk{"switchOnAs1", [](Scheme &s, Bytes &) { s.options.setOn(OptionId::FallDamage, true); }, {{11, 1}, {10, 0}}, 229},
        WriteQuirk{"stockpilingCodes", [](Scheme &s, Bytes &) { s.options.setText(OptionId::Stockpiling, "On"); }, {{14, 1}}, 229},
        WriteQuirk{"roundEndReduceEnergy", [](Scheme &s, Bytes &) { s.options.setText(OptionId::RoundEndEvent, "Reduce Energy"); }, {{16, 2}}, 229},
        WriteQuirk{"roundEndNothing", [](Scheme &s, Bytes &) { s.options.setText(OptionId::RoundEndEvent, "Nothing"); }, {{16, 3}}, 229},
        WriteQuirk{"minesAndBarrelsIs5", [](Scheme &s, Bytes &) { s.options.setText(OptionId::MinesBarrels, "Mines / Barrels"); }, {{23, 5}}, 229},
        WriteQuirk{"minesNoneIs0", [](Scheme &s, Bytes &) { s.options.setText(OptionId::MinesBarrels, "None"); }, {{23, 0}}, 229},
        WriteQuirk{"longerFileKeepsUnwrittenBytes", [](Scheme &, Bytes &b) { b = filled(300, 0xAB); },
                   {{13, 0xAB}, {222, 0xAB}, {223, 0xAB}, {224, 0xAB}, {225, 'S'}, {229, 0}, {230, 0xAB}, {300, 0xAB}}, 300},
        WriteQuirk{"schemeOf221BytesGrowsTo229", [](Scheme &, Bytes &b) { b = filled(221, 0xCD); },
                   {{13, 0xCD}, {221, 0}, {222, 0}, {223, 0}, {224, 0}, {228, 'M'}, {229, 0}}, 229},
        WriteQuirk{"shortOldFileGrowsWithZeros", [](Scheme &, Bytes &b) { b = filled(10, 0xEE); }, {{13, 0}, {222, 0}}, 229}),
    [](const testing::TestParamInfo<WriteQuirk> &info) { return std::string(info.param.name); });

// Reader quirks: one byte at one position of an otherwise start-up file, and what it reads as.
struct ReadQuirk {
    const char *name;
    int position;
    std::uint8_t byte;
    OptionId id;
    // False when the byte is not an item of the option's code list; the option is still reported,
    // without a value.
    bool hasValue;
    const char *text; // list options
    bool on;          // switches
};

void PrintTo(const ReadQuirk &q, std::ostream *os)
{
    *os << int(q.byte) << " at " << q.position;
}

class ReaderQuirks : public testing::TestWithParam<ReadQuirk> {};

TEST_P(ReaderQuirks, decodeByTheOptionsEncoding)
{
    const ReadQuirk &q = GetParam();
    Bytes file = golden::startupFile();
    // Replaces a single byte of the golden file, converting the 1-based position to an index.
    file[static_cast<size_t>(q.position - 1)] = q.byte;
    const DecodedScheme d = SchemeFileCodec::readAll(file);
    // An unknown code does not make the read fail; only that option loses its value.
    ASSERT_EQ(d.outcome.status, ReadOutcome::Status::Complete);
    const OptionResult *r = find(d, q.id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->position, q.position);
    EXPECT_EQ(r->hasValue, q.hasValue);
    if (q.hasValue) {
        EXPECT_EQ(r->value.text, q.text);
        EXPECT_EQ(r->value.on, q.on);
    }
}

// Mine delay 3 and 255 both read as "Random" while 2 reads as "2", and a switch is on only for
// byte 1. Stockpiling 3, round end 4 and mines 3 and 4 are outside their code lists, so they come
// back without a value.
INSTANTIATE_TEST_SUITE_P(
    All, ReaderQuirks,
    testing::Values(
        ReadQuirk{"mineDelay3IsRandom", 24, 3, OptionId::MineDelay, true, "Random", false},
        ReadQuirk{"mineDelay255IsRandom", 24, 255, OptionId::MineDelay, true, "Random", false},
        ReadQuirk{"mineDelay2Is2", 24, 2, OptionId::MineDelay, true, "2", false},
        ReadQuirk{"switch1IsOn", 11, 1, OptionId::FallDamage, true, "", true},
        ReadQuirk{"switch2IsOff", 11, 2, OptionId::FallDamage, true, "", false},
        ReadQuirk{"switch255IsOff", 40, 255, OptionId::PlayerWeapons, true, "", false},
        ReadQuirk{"stockpiling3KeepsOption", 14, 3, OptionId::Stockpiling, false, "", false},
        ReadQuirk{"stockpiling0IsOff", 14, 0, OptionId::Stockpiling, true, "Off", false},
        ReadQuirk{"roundEnd4KeepsOption", 16, 4, OptionId::RoundEndEvent, false, "", false},
        ReadQuirk{"roundEnd1IsNuke", 16, 1, OptionId::RoundEndEvent, true, "Nuke", false},
        ReadQuirk{"minesBarrels3KeepsOption", 23, 3, OptionId::MinesBarrels, false, "", false},
        ReadQuirk{"minesBarrels4KeepsOption", 23, 4, OptionId::MinesBarrels, false, "", false},
        ReadQuirk{"minesBarrels5IsBoth", 23, 5, OptionId::MinesBarrels, true, "Mines / Barrels", false},
        ReadQuirk{"turnTime120IsText120", 28, 120, OptionId::TurnTime, true, "120", false},
        ReadQuirk{"startingEnergy0IsText0", 27, 0, OptionId::StartingEnergy, true, "0", false},
        ReadQuirk{"healthCrateValue255", 21, 255, OptionId::HealthCrateValue, true, "255", false},
        ReadQuirk{"indTerrainAt35", 35, 1, OptionId::IndTerrain, true, "", true}),
    [](const testing::TestParamInfo<ReadQuirk> &info) { return std::string(info.param.name); });

TEST(SchemeFileCodec, readerWalksOptionPositionsInOrderThenSlots)
{
    Bytes file = golden::startupFile();
    // Positions 1 to 5 are overwritten to show the reader does not check them.
    for (int p = 1; p <= 5; ++p)
        file[static_cast<size_t>(p - 1)] = 0xFF; // the signature is never looked at
    // Byte 1 at the ignored positions would turn a switch on if the reader took it; IndTerrain at
    // 35 must stay off although 36 to 39 are 1.
    for (int p : {13, 31, 32, 33, 34, 36, 37, 38, 39})
        file[static_cast<size_t>(p - 1)] = 0x01; // ignored bytes do not leak into options
    // Indices are 0-based: index 41 is position 42, slot 0's first byte; 217 is 218, slot 44's
    // first; 220 is 221, slot 44's fourth.
    file[41] = 100; // slot 0 Ammo
    file[217] = 7;  // slot 44 Ammo
    file[220] = 99; // slot 44 Crate

    std::vector<int> positions;
    std::vector<int> slots;
    ReadHandlers h;
    h.onOption = [&](const OptionResult &r) {
        // Every option must be handed over before the first weapon slot.
        EXPECT_TRUE(slots.empty()) << "options come before weapons";
        positions.push_back(r.position);
        return true;
    };
    h.onWeapon = [&](int slot, const WeaponSettings &) {
        slots.push_back(slot);
        return true;
    };
    EXPECT_EQ(SchemeFileCodec::read(file, h).status, ReadOutcome::Status::Complete);

    std::vector<int> expected;
    // Positions 6 to 41 are 36 in all; without 13, 31 to 34 and 36 to 39 that leaves the 27 option
    // positions, in ascending order.
    for (int p = 6; p <= 41; ++p)
        if (p != 13 && !(p >= 31 && p <= 34) && !(p >= 36 && p <= 39))
            expected.push_back(p);
    EXPECT_EQ(positions, expected);
    ASSERT_EQ(slots.size(), 45u);
    EXPECT_EQ(slots.front(), 0);
    EXPECT_EQ(slots.back(), 44);

    const DecodedScheme d = SchemeFileCodec::readAll(file);
    EXPECT_FALSE(find(d, OptionId::IndTerrain)->value.on);
    // The fields not set above keep the startup file's values, which read as {100, 1, 0, 0} for
    // slot 0.
    EXPECT_EQ(d.weapons.at(0), (WeaponSettings{100, 1, 0, 0}));
    EXPECT_EQ(d.weapons.at(44), (WeaponSettings{7, 1, 0, 99}));
}

TEST(SchemeFileCodec, callerCanStopAfterAnyStep)
{
    const Bytes file = golden::startupFile();
    int seen = 0;
    ReadHandlers h;
    h.onOption = [&](const OptionResult &r) {
        ++seen;
        // Returning false at position 28 stops the walk; positions 6 to 28 are 23, less 13 gives
        // the 22 options seen.
        return r.position != 28;
    };
    h.onWeapon = [&](int, const WeaponSettings &) {
        ADD_FAILURE() << "walk went on after the stop";
        return true;
    };
    const ReadOutcome o = SchemeFileCodec::read(file, h);
    EXPECT_EQ(o.status, ReadOutcome::Status::Stopped);
    EXPECT_EQ(o.position, 28);
    EXPECT_EQ(seen, 22); // positions 6 to 28 without 13

    int weapons = 0;
    h.onOption = [](const OptionResult &) { return true; };
    h.onWeapon = [&](int slot, const WeaponSettings &) {
        ++weapons;
        // Returning false at slot 3 stops after slots 0 to 3, so four weapons are handed over.
        return slot < 3;
    };
    EXPECT_EQ(SchemeFileCodec::read(file, h).status, ReadOutcome::Status::Stopped);
    EXPECT_EQ(weapons, 4);
}

struct ShortFile {
    size_t length;
    // The first position whose byte is absent, which the outcome must report.
    int missingPosition;
    size_t optionsHanded;
    size_t weaponsHanded;
};

void PrintTo(const ShortFile &c, std::ostream *os)
{
    *os << c.length << " bytes";
}

class ShortFiles : public testing::TestWithParam<ShortFile> {};

TEST_P(ShortFiles, endAtTheFirstMissingByteWithoutInventingIt)
{
    const ShortFile c = GetParam();
    Bytes file = golden::startupFile();
    // Cuts the golden file to the case's length.
    file.resize(c.length);
    size_t options = 0, weapons = 0;
    ReadHandlers h;
    h.onOption = [&](const OptionResult &) { return ++options, true; };
    h.onWeapon = [&](int, const WeaponSettings &) { return ++weapons, true; };
    const ReadOutcome o = SchemeFileCodec::read(ByteView(file.data(), file.size()), h);
    EXPECT_EQ(o.status, ReadOutcome::Status::Truncated);
    EXPECT_EQ(o.position, c.missingPosition);
    EXPECT_EQ(options, c.optionsHanded);
    EXPECT_EQ(weapons, c.weaponsHanded);
}

// With 27 bytes the walk reaches position 28 after 21 options (6 to 27 without 13). With 32 bytes
// it ends at 33 after 24 options, even though 33 is an ignored position. With 43 bytes all 27
// options are handed over but slot 0, at 42 to 45, is not. With 220 bytes the last slot lacks its
// byte at 221.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortFiles,
                         testing::Values(ShortFile{0, 6, 0, 0}, ShortFile{5, 6, 0, 0},
                                         ShortFile{27, 28, 21, 0}, ShortFile{32, 33, 24, 0},
                                         ShortFile{43, 44, 27, 0},
                                         ShortFile{220, 221, size_t(kOptionCount), size_t(kWeaponSlotCount - 1)}),
                         [](const testing::TestParamInfo<ShortFile> &info) {
                             return "bytes" + std::to_string(info.param.length);
                         });

TEST(SchemeFileCodec, exactly221BytesIsAWholeScheme)
{
    Bytes file = golden::startupFile();
    // Positions 222 to 229 are not needed to read every option and slot.
    file.resize(221);
    EXPECT_EQ(SchemeFileCodec::readAll(file).outcome.status, ReadOutcome::Status::Complete);
}

TEST(SchemeFileCodec, writerRefusesValuesThatDoNotFitAndLeavesTheImage)
{
    struct Case {
        const char *name;
        std::function<void(Scheme &)> spoil;
    };
    // Each case spoils one value so that it cannot be stored in a byte or matched to a list item.
    const Case cases[] = {
        {"number not a number", [](Scheme &s) { s.options.setText(OptionId::TurnTime, "ten"); }},
        {"number over 255", [](Scheme &s) { s.options.setText(OptionId::HealthCrateValue, "256"); }},
        {"unknown code item", [](Scheme &s) { s.options.setText(OptionId::Stockpiling, "Maybe"); }},
        {"negative weapon field", [](Scheme &s) { s.weapons.setField(3, WeaponField::Delay, -1); }},
        {"weapon field over a byte", [](Scheme &s) { s.weapons.setField(44, WeaponField::Power, 256); }},
    };
    for (const Case &c : cases) {
        Scheme s = startupScheme();
        c.spoil(s);
        // The image is compared whole after the failed write, so the writer must not touch it when
        // it refuses.
        Bytes image(40, 0x5A);
        const Bytes before = image;
        EXPECT_FALSE(SchemeFileCodec::write(s.options, s.weapons, image).ok) << c.name;
        EXPECT_EQ(image, before) << c.name;
    }
}

// Any scheme whose values are items of their lists survives a write and a read,
// but for MineDelay "3", which comes back as "Random".
TEST(SchemeFileCodec, listValuesSurviveWriteThenRead)
{
    // A fixed seed makes every round repeat exactly, so a failure can be reproduced.
    std::mt19937 rng(20261212);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 500; ++round) {
        Scheme s;
        for (const OptionRow &row : OptionCatalogue::rows()) {
            if (row.kind == OptionKind::Switch) {
                s.options.setOn(row.id, pick(2) == 1);
            } else {
                const auto items = row.items();
                s.options.setText(row.id, items[static_cast<size_t>(pick(static_cast<int>(items.size())))]);
            }
        }
        for (int slot = 0; slot < kWeaponSlotCount; ++slot)
            s.weapons.set(slot, {static_cast<std::int16_t>(pick(256)), static_cast<std::int16_t>(pick(256)),
                                 static_cast<std::int16_t>(pick(256)), static_cast<std::int16_t>(pick(256))});
        // The old image has a random length of 0 to 399 random bytes, so both growing to 229 and
        // keeping a longer tail are exercised.
        Bytes old(static_cast<size_t>(pick(400)));
        for (auto &b : old)
            b = static_cast<std::uint8_t>(pick(256));

        const Bytes out = write(s, old);
        ASSERT_EQ(out.size(), std::max<size_t>(old.size(), 229));
        const DecodedScheme d = SchemeFileCodec::readAll(out);
        ASSERT_EQ(d.outcome.status, ReadOutcome::Status::Complete);
        ASSERT_EQ(d.options.size(), 27u);
        for (const OptionResult &r : d.options) {
            OptionValue want = s.options.value(r.id);
            // The writer stores "3" with a byte the reader takes as "Random", so that is the
            // expected value.
            if (r.id == OptionId::MineDelay && want.text == "3")
                want.text = "Random";
            ASSERT_TRUE(r.hasValue);
            EXPECT_EQ(r.value, want) << OptionCatalogue::row(r.id).caption;
        }
        for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
            WeaponSettings want = s.weapons.at(slot);
            // Ammo 100 is stored as 255 and reads back as 255; all other fields are drawn from 0
            // to 255 and return unchanged.
            if (want.ammo == 100)
                want.ammo = 255;
            EXPECT_EQ(d.weapons.at(slot), want) << "slot " << slot;
        }
    }
}

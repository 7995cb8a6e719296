/*
 * Tests that loading a scheme file is all or nothing. Each case cuts the golden start-up file to a
 * length and may overwrite one byte. It then checks the problem kind, the reported position, the
 * option and the sentence the load gives, and that loaded() agrees with the problem being None. A
 * second test checks the sentence built from a failed write, which names either the option or the
 * weapon slot.
 */
#include <scheme/load.h>

#include <gtest/gtest.h>
#include <startupfile.h>

#include <optional>
#include <string>
#include <vector>

using namespace scheme;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One byte of the start-up file changed (or the file cut), and what the load says.
struct LoadCase {
    const char *name;
    std::size_t length; // the start-up file cut to this many bytes
    // The position is counted from 1, so the test writes file[position - 1]. It must not exceed
    // length, because the cut is made first.
    int position;       // and this byte set (0: none)
    std::uint8_t byte;
    LoadProblem problem;
    // For a bad value this equals the changed byte's position (28 for Turn Time). For the cut
    // cases it is 221 for 220 bytes and 101 for 100 bytes.
    int problemPosition;
    std::optional<OptionId> option;
    const char *reason;
};

// Lets gtest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class SchemeLoads : public testing::TestWithParam<LoadCase> {};

TEST_P(SchemeLoads, areAllOrNothingWithTheEditorsSentence)
{
    const LoadCase &c = GetParam();
    Bytes file = golden::startupFile();
    file.resize(c.length);
    if (c.position)
        file[static_cast<std::size_t>(c.position - 1)] = c.byte;
    const SchemeLoad load = loadScheme(file);
    EXPECT_EQ(load.problem, c.problem);
    // A load with any problem must report nothing loaded, whatever else it read.
    EXPECT_EQ(load.loaded(), c.problem == LoadProblem::None);
    EXPECT_EQ(load.position, c.problemPosition);
    EXPECT_EQ(load.option, c.option);
    EXPECT_EQ(load.reason, c.reason);
}

// The last argument names each instance after its case, so every name must be unique and usable as
// a test name.
INSTANTIATE_TEST_SUITE_P(
    All, SchemeLoads,
    testing::Values(
        LoadCase{"startup", 229, 0, 0, LoadProblem::None, 0, std::nullopt, ""},
        LoadCase{"exactly221", 221, 0, 0, LoadProblem::None, 0, std::nullopt, ""},
        // A code that names no item leaves its option alone; it is no failure.
        LoadCase{"codeWithoutItem", 229, 14, 3, LoadProblem::None, 0, std::nullopt, ""},
        LoadCase{"empty", 0, 0, 0, LoadProblem::TooShort, 6, std::nullopt,
                 "The file is too short for a scheme: it holds 0 bytes, a scheme needs 221. Nothing was loaded."},
        LoadCase{"cut220", 220, 0, 0, LoadProblem::TooShort, 221, std::nullopt,
                 "The file is too short for a scheme: it holds 220 bytes, a scheme needs 221. Nothing was loaded."},
        // Cut short and holding a bad value: the length is reported first.
        LoadCase{"cutWithBadValue", 100, 28, 120, LoadProblem::TooShort, 101, std::nullopt,
                 "The file is too short for a scheme: it holds 100 bytes, a scheme needs 221. Nothing was loaded."},
        LoadCase{"turnTime120", 229, 28, 120, LoadProblem::BadValue, 28, OptionId::TurnTime,
                 "\"Turn Time (secs)\" is 120 in this file, but it can only be 0 to 99. Nothing was loaded."},
        LoadCase{"energy0", 229, 27, 0, LoadProblem::BadValue, 27, OptionId::StartingEnergy,
                 "\"Worm Starting Energy\" is 0 in this file, but it can only be 1 to 255. Nothing was loaded."},
        LoadCase{"timeBetweenTurns100", 229, 6, 100, LoadProblem::BadValue, 6, OptionId::TimeBetweenTurns,
                 "\"Time Between Turns (secs)\" is 100 in this file, but it can only be 0 to 99. Nothing was loaded."}),
    [](const testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

TEST(UnencodableReason, namesTheOptionOrTheSlot)
{
    Scheme s = startupScheme();
    s.options.setText(OptionId::TurnTime, "ten");
    Bytes image;
    const WriteOutcome option = SchemeFileCodec::write(s.options, s.weapons, image);
    EXPECT_EQ(unencodableReason(option, s.options), "The value \"ten\" of \"Turn Time (secs)\" cannot be written.");

    // The scheme is reset so that the bad weapon field is the only fault. 256 is the first value
    // past 0 to 255.
    s = startupScheme();
    s.weapons.setField(44, WeaponField::Crate, 256);
    const WriteOutcome slot = SchemeFileCodec::write(s.options, s.weapons, image);
    EXPECT_EQ(unencodableReason(slot, s.options), "Weapon slot 44 holds a value outside 0 to 255.");
}

} // namespace

/*
 * GoogleTest checks of the option and weapon catalogues and the start-up scheme. They cover that
 * each option appears once and is named unambiguously, list options hold the expected item counts
 * and ends, and coded lists map items to distinct codes and back. parseDecimal must accept only
 * plain decimal text, weapon names and panel fields are pinned, and WeaponTable must refuse slots
 * outside the table. The tests share no state and read everything through the scheme headers.
 */
#include <scheme/catalogue.h>
#include <scheme/model.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>

using namespace scheme;

// Also checks that row(id) returns the very object rows() holds for that id.
TEST(OptionCatalogue, holdsEachOptionOnce)
{
    std::set<int> ids;
    for (const OptionRow &row : OptionCatalogue::rows()) {
        EXPECT_TRUE(ids.insert(toIndex(row.id)).second) << row.caption;
        EXPECT_EQ(&OptionCatalogue::row(row.id), &row);
    }
    // 27 distinct ids means no option is missing or doubled.
    EXPECT_EQ(ids.size(), 27u);
}

// Tools name an option by its id word or its caption, in any letter case: no
// word may stand for two options.
TEST(OptionCatalogue, idWordsAndCaptionsNameOneOptionEach)
{
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    auto lower = [](std::string s) {
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::map<std::string, int> owner;
    for (const OptionRow &row : OptionCatalogue::rows()) {
        const std::string word = OptionCatalogue::idName(row.id);
        ASSERT_FALSE(word.empty());
        EXPECT_TRUE(std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            << word;
        // An option's id word and caption may coincide after lowering. The fresh-or-same test
        // allows that, and fails only when the owner is a different option.
        for (const std::string &name : {lower(word), lower(row.caption)}) {
            const auto [it, fresh] = owner.emplace(name, toIndex(row.id));
            EXPECT_TRUE(fresh || it->second == toIndex(row.id)) << name << " names two options";
        }
    }
    EXPECT_STREQ(OptionCatalogue::idName(OptionId::RoundEndEvent), "RoundEndEvent");
}

// One list option's expected item count and first and last items.
struct ListCase {
    OptionId id;
    size_t count;
    const char *first;
    const char *last;
};

// ctest names each case by what GoogleTest prints of it; unprinted, that is the
// struct's raw bytes, pointers included, and the names change with every build.
void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << OptionCatalogue::idName(c.id);
}

class OptionLists : public testing::TestWithParam<ListCase> {};

// The start-up text of every listed option must be its first item, and no list may repeat a text.
TEST_P(OptionLists, haveTheirItemsInListOrder)
{
    const ListCase c = GetParam();
    const std::vector<std::string> items = OptionCatalogue::row(c.id).items();
    ASSERT_EQ(items.size(), c.count);
    EXPECT_EQ(items.front(), c.first);
    EXPECT_EQ(items.back(), c.last);
    EXPECT_EQ(OptionCatalogue::row(c.id).startupValue().text, c.first);
    std::set<std::string> unique(items.begin(), items.end());
    EXPECT_EQ(unique.size(), items.size()) << "a list holds the same text twice";
}

INSTANTIATE_TEST_SUITE_P(
    All, OptionLists,
    testing::Values(ListCase{OptionId::StartingEnergy, 255, "1", "255"},
                    ListCase{OptionId::TimeBetweenTurns, 100, "0", "99"},
                    ListCase{OptionId::TurnTime, 100, "0", "99"},
                    ListCase{OptionId::RoundTime, 90, "1", "90"},
                    ListCase{OptionId::NumberOfRounds, 9, "1", "9"},
                    ListCase{OptionId::UtilityCrateProbability, 101, "0", "100"},
                    ListCase{OptionId::HealthCrateValue, 256, "0", "255"},
                    ListCase{OptionId::WaterRiseRate, 8, "0", "7"},
                    ListCase{OptionId::Stockpiling, 3, "Anti", "On"},
                    ListCase{OptionId::RoundEndEvent, 4, "End Round", "Reduce Energy"},
                    ListCase{OptionId::MinesBarrels, 4, "Mines", "None"},
                    ListCase{OptionId::MineDelay, 5, "0", "Random"}));

// Only the exact item text matches. "07", "-1", an empty string and "Mines/Barrels" without spaces
// are all refused.
TEST(OptionCatalogue, hasItemTakesOnlyTheListsOwnTexts)
{
    const OptionRow &turn = OptionCatalogue::row(OptionId::TurnTime);
    EXPECT_TRUE(turn.hasItem("0"));
    EXPECT_TRUE(turn.hasItem("99"));
    EXPECT_FALSE(turn.hasItem("120"));
    EXPECT_FALSE(turn.hasItem("07"));
    EXPECT_FALSE(turn.hasItem("-1"));
    EXPECT_FALSE(turn.hasItem(""));
    EXPECT_FALSE(OptionCatalogue::row(OptionId::RoundTime).hasItem("0"));
    EXPECT_TRUE(OptionCatalogue::row(OptionId::MinesBarrels).hasItem("Mines / Barrels"));
    EXPECT_FALSE(OptionCatalogue::row(OptionId::MinesBarrels).hasItem("Mines/Barrels"));
}

// Every item of a coded list must have a code, the codes must be distinct, and itemOfCode must
// lead back to the same item. A code no item uses gives nullptr.
TEST(OptionCatalogue, codedListsGiveEachItemItsOwnCode)
{
    for (const OptionRow &row : OptionCatalogue::rows()) {
        if (row.kind != OptionKind::CodeList)
            continue;
        std::set<int> codes;
        for (const std::string &item : row.items()) {
            const std::optional<int> code = row.codeOf(item);
            ASSERT_TRUE(code.has_value()) << item;
            EXPECT_TRUE(codes.insert(*code).second) << row.caption << ": code " << *code << " twice";
            EXPECT_EQ(row.itemOfCode(*code), item);
        }
        EXPECT_FALSE(row.codeOf("nothing like it").has_value()) << row.caption;
    }
    EXPECT_EQ(OptionCatalogue::row(OptionId::MinesBarrels).codeOf("Mines / Barrels"), 5);
    EXPECT_EQ(OptionCatalogue::row(OptionId::MinesBarrels).itemOfCode(3), nullptr);
}

// Accepts only digits with no sign, space or leading zero, up to 65535. "123456" is too large and
// gives nullopt.
TEST(Catalogue, parseDecimalTakesOnlyListStyleNumbers)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"0", 0}, {"7", 7}, {"255", 255}, {"65535", 65535},
        {"", std::nullopt}, {"07", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt},
        {" 1", std::nullopt}, {"1.0", std::nullopt}, {"Inf", std::nullopt}, {"123456", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseDecimal(text), expected) << '"' << text << '"';
}

// Pins the stored names exactly as they are spelled. Index 44 throws here even though the table
// has a slot 44.
TEST(WeaponCatalogue, namesTheFortyFourListedSlots)
{
    const auto &names = WeaponCatalogue::names();
    ASSERT_EQ(names.size(), 44u);
    EXPECT_STREQ(names.front(), "Bazooka");
    EXPECT_STREQ(names.back(), "Invisibility");
    EXPECT_STREQ(WeaponCatalogue::name(3), "Granade");
    EXPECT_STREQ(WeaponCatalogue::name(14), "Napalm Sprike");
    EXPECT_STREQ(WeaponCatalogue::name(18), "Kamizake");
    EXPECT_STREQ(WeaponCatalogue::name(34), "Holy Hand-Grenade");
    EXPECT_THROW(WeaponCatalogue::name(44), std::out_of_range);
    EXPECT_THROW(WeaponCatalogue::name(-1), std::out_of_range);
}

// The panel runs Ammo, Delay, Power, Crate. Ammo has 101 items, 0 through 99 followed by "Inf", so
// item 99 is "99".
TEST(WeaponCatalogue, panelListsRunAmmoDelayPowerCrate)
{
    const auto &fields = WeaponCatalogue::panelFields();
    const WeaponField order[] = {WeaponField::Ammo, WeaponField::Delay, WeaponField::Power, WeaponField::Crate};
    const size_t counts[] = {101, 10, 256, 100};
    const char *lasts[] = {"Inf", "9", "255", "99"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fields[i].panelIndex, i);
        EXPECT_EQ(fields[i].field, order[i]);
        const auto items = fields[i].items();
        ASSERT_EQ(items.size(), counts[i]);
        EXPECT_EQ(items.front(), "0");
        EXPECT_EQ(items.back(), lasts[i]);
    }
    EXPECT_EQ(fields[0].items()[99], "99");
}

// The first 11 options by index are list texts. Every switch from SelectWorm through IndTerrain
// starts off. Every slot starts as ammo 0, power 1, delay 0, crate 0.
TEST(Scheme, startupHoldsFirstItemsAndPowerOne)
{
    const Scheme s = startupScheme();
    const char *page1[] = {"1", "0", "0", "0", "0", "1", "1", "0", "0", "0", "0"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(s.options.value(static_cast<OptionId>(i)).text, page1[i]) << i;
    for (int i = toIndex(OptionId::SelectWorm); i <= toIndex(OptionId::IndTerrain); ++i)
        EXPECT_FALSE(s.options.value(static_cast<OptionId>(i)).on) << i;
    EXPECT_EQ(s.options.value(OptionId::WaterRiseRate).text, "0");
    EXPECT_EQ(s.options.value(OptionId::Stockpiling).text, "Anti");
    EXPECT_EQ(s.options.value(OptionId::RoundEndEvent).text, "End Round");
    EXPECT_EQ(s.options.value(OptionId::MinesBarrels).text, "Mines");
    EXPECT_EQ(s.options.value(OptionId::MineDelay).text, "0");
    for (int slot = 0; slot < kWeaponSlotCount; ++slot)
        EXPECT_EQ(s.weapons.at(slot), (WeaponSettings{0, 1, 0, 0})) << slot;
}

// Slots outside 0..kWeaponSlotCount-1 throw from at, set and setField, and leave the table
// unchanged. Slot 44 is the last valid slot.
TEST(WeaponTable, refusesSlotsOutsideTheTableAndTouchesNothing)
{
    WeaponTable table = startupWeapons();
    const WeaponTable before = table;
    for (int slot : {-1, kWeaponSlotCount, 1000, -32768}) {
        EXPECT_THROW(table.at(slot), std::out_of_range) << slot;
        EXPECT_THROW(table.set(slot, {9, 9, 9, 9}), std::out_of_range) << slot;
        EXPECT_THROW(table.setField(slot, WeaponField::Crate, 9), std::out_of_range) << slot;
    }
    EXPECT_EQ(table, before);
    table.setField(44, WeaponField::Delay, 50);
    EXPECT_EQ(table.at(44), (WeaponSettings{0, 1, 50, 0}));
}

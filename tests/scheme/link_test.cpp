/*
 * Tests share links: makeLink packs a file name and file bytes after a base address as a "#wsc1."
 * fragment, and readLink takes either the whole link or the bare fragment back to the name and
 * bytes. A CRC-32 and base64url writer local to this file builds fragments that makeLink refuses
 * to make, such as bad names or name lengths past the end. The tests cover round trips, fixed
 * expected strings, the length limit and its message, damaged or later-version links, and names
 * refused when making a link.
 */
#include <scheme/link.h>
#include <scheme/load.h>

#include <gtest/gtest.h>
#include <startupfile.h>

#include <string>
#include <vector>

using namespace scheme;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Base placed before the '#'; being 35 characters long, it enters the length figures below.
const std::string kBase = "https://vallorn.example.org/editor/";

Bytes withTail(Bytes bytes, std::size_t extra)
{
    for (std::size_t i = 0; i < extra; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return bytes;
}

Bytes everyByteValue()
{
    Bytes bytes;
    for (int v = 0; v < 256; ++v)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

// The test's own CRC-32 and base64url, bit by bit, to write links that
// makeLink never would (bad names, lengths that run past the end).
std::uint32_t crc32(const Bytes &bytes)
{
    // The reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverted at the
    // end. 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is XORed in only then.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Appends the CRC most significant byte first, then encodes the whole blob as base64url without
// padding behind "wsc1.".
std::string fragmentOf(Bytes blob)
{
    const std::uint32_t crc = crc32(blob);
    for (int shift : {24, 16, 8, 0})
        blob.push_back(static_cast<std::uint8_t>(crc >> shift));
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text = "wsc1.";
    std::uint32_t bits = 0;
    int held = 0;
    for (std::uint8_t b : blob) {
        // Only the low held bits matter, so older bits shifting out of the 32-bit value do no
        // harm.
        bits = (bits << 8) | b;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += alphabet[(bits >> held) & 0x3F];
        }
    }
    // Two or four bits are left over when the blob length is not a multiple of three; they are
    // shifted up and zero-filled into one last character.
    if (held > 0)
        text += alphabet[(bits << (6 - held)) & 0x3F];
    return text;
}

// A blob whose name-length byte says `length`, followed by these name bytes and file bytes.
std::string fragmentNaming(std::size_t length, const std::string &name, const Bytes &file = {1, 2, 3})
{
    // The length byte is cast to 8 bits and need not match name.size(), which is what lets the
    // damaged cases lie about it.
    Bytes blob{static_cast<std::uint8_t>(length)};
    blob.insert(blob.end(), name.begin(), name.end());
    blob.insert(blob.end(), file.begin(), file.end());
    return fragmentOf(blob);
}

struct RoundTrip {
    const char *label;
    std::string name;
    Bytes bytes;
};

void PrintTo(const RoundTrip &c, std::ostream *os)
{
    *os << c.label;
}

class LinkRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(LinkRoundTrip, readGivesBackTheNameAndEveryByte)
{
    const RoundTrip &c = GetParam();
    const MadeLink made = makeLink(kBase, c.name, c.bytes);
    ASSERT_TRUE(made.made()) << made.reason;
    EXPECT_EQ(made.reason, "");
    EXPECT_EQ(made.link.rfind(kBase + "#wsc1.", 0), 0u) << made.link;
    // linkLength must predict the exact size from the name and file size alone.
    EXPECT_EQ(made.link.size(), linkLength(kBase, c.name, c.bytes.size()));

    // Drops the base and the '#', leaving the fragment that starts with "wsc1.".
    const std::string fragment = made.link.substr(kBase.size() + 1);
    for (const std::string &text : {made.link, fragment}) {
        const ReadLink read = readLink(text);
        ASSERT_TRUE(read.read()) << read.reason;
        EXPECT_EQ(read.name, c.name);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.reason, "");
    }
}

// The name255 case is 251 + 4 = 255 bytes, the largest name allowed; the non-ASCII names are
// multi-byte UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Files, LinkRoundTrip,
    testing::Values(RoundTrip{"startup", "scheme.wsc", golden::startupFile()},
                    // The tail lengths cover every remainder of base64's groups of three.
                    RoundTrip{"tail1", "long.wsc", withTail(golden::startupFile(), 1)},
                    RoundTrip{"tail2", "long.wsc", withTail(golden::startupFile(), 2)},
                    RoundTrip{"tail300", "long.wsc", withTail(golden::startupFile(), 300)},
                    RoundTrip{"everyByteValue", "bytes.wsc", everyByteValue()},
                    RoundTrip{"empty", "empty.wsc", {}},
                    RoundTrip{"spaces", "my best scheme (2).wsc", golden::startupFile()},
                    RoundTrip{"nonAscii", "Schémas ÄÖ 名前 🎯.wsc", golden::startupFile()},
                    RoundTrip{"dotsInside", "..hidden..wsc", golden::startupFile()},
                    RoundTrip{"name255", std::string(251, 'n') + ".wsc", golden::startupFile()}),
    [](const testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.label); });

// The bytes of the agreed form, written out by another implementation
// (zlib's CRC-32, base64url without padding), so that a change of alphabet,
// byte order or polynomial shows here and not first in a player's chat.
TEST(Link, matchesTheAgreedFormByteForByte)
{
    EXPECT_EQ(makeLink("", "a", Bytes{}).link, "#wsc1.AWFid3Jw");
    EXPECT_EQ(makeLink("", "abc", Bytes{}).link, "#wsc1.A2FiY_mU6CI");
    EXPECT_EQ(makeLink("B", "a.wsc", Bytes{0xFB, 0xFF, 0xBF}).link, "B#wsc1.BWEud3Nj-_-_3_CD0A");
    EXPECT_EQ(makeLink("", "名前", Bytes{'S', 'C', 'H', 'M', 1}).link, "#wsc1.BuWQjeWJjVNDSE0BWuAf1w");
    // Name length 3, "abc" and no file bytes give the same fragment as makeLink, so the blob
    // layout here matches makeLink's.
    EXPECT_EQ(fragmentNaming(3, "abc", {}), "wsc1.A2FiY_mU6CI"); // the test's own writer agrees
}

TEST(Link, startupFileOnThePageIsWellUnder400Characters)
{
    const MadeLink made = makeLink(kBase, "scheme.wsc", golden::startupFile());
    ASSERT_TRUE(made.made()) << made.reason;
    EXPECT_LT(made.link.size(), 400u);
    // What a link hands over loads as the file would.
    const ReadLink read = readLink(made.link);
    ASSERT_TRUE(read.read());
    // loadScheme must accept the bytes taken back from the link.
    EXPECT_TRUE(loadScheme(read.bytes).loaded());
}

TEST(Link, longerThanTheLimitIsRefusedNotCut)
{
    const Bytes file = golden::startupFile();
    const std::string name = "scheme.wsc";
    // With an empty base the link needs withoutBase characters, so a base of kMaxLinkLength minus
    // that makes the link exactly the limit.
    const std::uint64_t withoutBase = linkLength("", name, file.size());
    const std::string fits(kMaxLinkLength - withoutBase, 'b');

    const MadeLink longest = makeLink(fits, name, file);
    ASSERT_TRUE(longest.made()) << longest.reason;
    EXPECT_EQ(longest.link.size(), kMaxLinkLength);

    const MadeLink over = makeLink(fits + "b", name, file);
    EXPECT_EQ(over.problem, LinkProblem::TooLong);
    EXPECT_EQ(over.link, "");
    EXPECT_EQ(over.reason, "scheme.wsc is too long to share as a link: a link holds at most 2000 characters, "
                           "this one would need 2001.");

    // A file far past the limit gets the same sentence with its own number.
    const MadeLink big = makeLink(kBase, "big.wsc", withTail(file, 5000));
    EXPECT_EQ(big.problem, LinkProblem::TooLong);
    EXPECT_EQ(big.reason, tooLongReason("big.wsc", linkLength(kBase, "big.wsc", file.size() + 5000)));
    // The blob is 1 + 7 + 5229 + 4 = 5241 bytes, encoded as 5241 * 8 / 6 = 6988 characters; adding
    // 35 for the base, 1 for '#' and 5 for "wsc1." gives 7029.
    EXPECT_NE(big.reason.find("would need 7029."), std::string::npos) << big.reason;
}

struct BadLink {
    const char *label;
    std::string text;
    LinkProblem problem;
};

void PrintTo(const BadLink &c, std::ostream *os)
{
    *os << c.label;
}

class DamagedLinks : public testing::TestWithParam<BadLink> {};

TEST_P(DamagedLinks, giveAFailureAndNoBytes)
{
    const BadLink &c = GetParam();
    const ReadLink read = readLink(c.text);
    EXPECT_EQ(read.problem, c.problem) << c.text;
    EXPECT_EQ(read.name, "");
    EXPECT_EQ(read.bytes, Bytes{});
    // Only a later version gets its own sentence; every other problem shares one.
    EXPECT_EQ(read.reason, c.problem == LinkProblem::Version
                               ? "The link was made in a later form, which this editor does not read."
                               : "The link is damaged or cut short.");
}

std::string goodLink()
{
    // With one tail byte the file is 230 bytes and the blob 1 + 10 + 230 + 4 = 245. That is 1960
    // bits, so the last character holds four data bits and two zero padding bits, which strayBits
    // disturbs.
    return makeLink(kBase, "scheme.wsc", withTail(golden::startupFile(), 1)).link;
}

std::string changed(std::string text, std::size_t at, char c)
{
    text.at(at) = c;
    return text;
}

std::vector<BadLink> badLinks()
{
    const std::string link = goodLink();
    // Starts the search after the base, because the base itself contains dots.
    const std::size_t data = link.find('.', kBase.size()) + 1; // first character after "wsc1."
    const std::size_t end = link.size();
    using P = LinkProblem;
    return {
        {"empty", "", P::Damaged},
        {"baseOnly", kBase, P::Damaged},
        {"hashOnly", kBase + "#", P::Damaged},
        {"noPrefix", kBase + "#" + link.substr(data), P::Damaged},
        {"otherWord", kBase + "#xyz1." + link.substr(data), P::Damaged},
        {"versionNoDot", kBase + "#wsc1" + link.substr(data), P::Damaged},
        {"prefixOnly", link.substr(0, data), P::Damaged},
        {"cutAfterOne", link.substr(0, data + 1), P::Damaged},
        {"cutInTheName", link.substr(0, data + 8), P::Damaged},
        {"cutInTheFile", link.substr(0, data + 150), P::Damaged},
        {"cutOneShort", link.substr(0, end - 1), P::Damaged},
        {"cutTwoShort", link.substr(0, end - 2), P::Damaged},
        {"cutFourShort", link.substr(0, end - 4), P::Damaged},
        {"changedInTheFile", changed(link, data + 100, link[data + 100] == 'A' ? 'B' : 'A'), P::Damaged},
        {"changedInTheCrc", changed(link, end - 3, link[end - 3] == 'A' ? 'B' : 'A'), P::Damaged},
        {"plus", changed(link, data + 40, '+'), P::Damaged},
        {"slash", changed(link, data + 40, '/'), P::Damaged},
        {"space", changed(link, data + 40, ' '), P::Damaged},
        {"trailingNewline", link + "\n", P::Damaged},
        {"padding", link + "=", P::Damaged},
        {"extraCharacter", link + "A", P::Damaged},
        // The last character carries bits past the end: only one spelling is taken.
        {"strayBits", changed(link, end - 1, char(link[end - 1] + 1)), P::Damaged},
        {"later", kBase + "#wsc2." + link.substr(data), P::Version},
        {"laterBare", "wsc10." + link.substr(data), P::Version},
        {"laterNoData", "wsc2.", P::Version},
        {"nameLength0", fragmentNaming(0, ""), P::Damaged},
        {"namePastTheEnd", fragmentNaming(200, "scheme.wsc"), P::Damaged},
        {"nameOneBytePastTheEnd", fragmentNaming(6, "a.wsc", {}), P::Damaged},
        {"blobTooShort", fragmentOf({}), P::Damaged},
        {"nameSlash", fragmentNaming(5, "a/wsc"), P::Damaged},
        {"nameBackslash", fragmentNaming(5, "a\\wsc"), P::Damaged},
        {"nameNul", fragmentNaming(5, std::string("a\0wsc", 5)), P::Damaged},
        {"nameTab", fragmentNaming(5, "a\twsc"), P::Damaged},
        {"nameDel", fragmentNaming(5, "a\x7fwsc"), P::Damaged},
        {"nameC1", fragmentNaming(6, "a\xc2\x85wsc"), P::Damaged},
        {"nameDot", fragmentNaming(1, "."), P::Damaged},
        {"nameDotDot", fragmentNaming(2, ".."), P::Damaged},
        {"nameNotUtf8", fragmentNaming(5, "a\xffwsc"), P::Damaged},
        {"nameOverlong", fragmentNaming(6, "a\xc0\xafwsc"), P::Damaged},
        {"nameSurrogate", fragmentNaming(7, "a\xed\xa0\x80wsc"), P::Damaged},
        {"nameCutMidCharacter", fragmentNaming(2, "a\xc3"), P::Damaged},
    };
}

INSTANTIATE_TEST_SUITE_P(All, DamagedLinks, testing::ValuesIn(badLinks()),
                         [](const testing::TestParamInfo<BadLink> &info) { return std::string(info.param.label); });

struct BadName {
    const char *label;
    std::string name;
};

void PrintTo(const BadName &c, std::ostream *os)
{
    *os << c.label;
}

class BadNames : public testing::TestWithParam<BadName> {};

TEST_P(BadNames, areRefusedWhenMakingALink)
{
    // makeLink must refuse before building anything, leaving the link empty.
    const MadeLink made = makeLink(kBase, GetParam().name, golden::startupFile());
    EXPECT_EQ(made.problem, LinkProblem::BadName);
    EXPECT_EQ(made.link, "");
    EXPECT_EQ(made.reason, "This name cannot go in a link: a link takes a plain file name of 1 to 255 bytes, "
                           "without slashes or control characters.");
}

// bytes256 is 252 + 4 = 256 bytes, one over the limit, and F4 90 80 80 encodes a code point past
// U+10FFFF. cutMidCharacter ends inside a three-byte sequence.
INSTANTIATE_TEST_SUITE_P(
    All, BadNames,
    testing::Values(BadName{"empty", ""}, BadName{"bytes256", std::string(252, 'n') + ".wsc"},
                    BadName{"slash", "dir/a.wsc"}, BadName{"backslash", "dir\\a.wsc"},
                    BadName{"nul", std::string("a\0.wsc", 6)}, BadName{"newline", "a\n.wsc"},
                    BadName{"del", "a\x7f.wsc"}, BadName{"c1", "a\xc2\x9f.wsc"}, BadName{"dot", "."},
                    BadName{"dotDot", ".."}, BadName{"notUtf8", "a\xff.wsc"}, BadName{"overlong", "a\xc0\xaf.wsc"},
                    BadName{"surrogate", "a\xed\xbf\xbf.wsc"}, BadName{"pastU10FFFF", "a\xf4\x90\x80\x80.wsc"},
                    BadName{"cutMidCharacter", "a\xe6\x97"}),
    [](const testing::TestParamInfo<BadName> &info) { return std::string(info.param.label); });

} // namespace

/*
 * Turns a file name and its bytes into a shareable link, and back. makeLink checks the name and
 * the final length first. It then builds a blob of one length byte, the name, the file bytes and a
 * big-endian CRC-32 of all of that, and appends it to base after "#" and kPrefix in unpadded
 * base64url. readLink reverses each step, rejects any text that makeLink could not have produced,
 * and reports Version only for a prefix in a later form. The sentences come from reasonFor and
 * tooLongReason so that callers can show them unchanged.
 */
#include "scheme/link.h"

#include <array>

namespace scheme {
namespace {

constexpr std::string_view kPrefix = "wsc1.";
// laterForm and the prefix check both rely on the prefix starting with the form word; the assert
// stops any build where the two disagree.
static_assert(kPrefix.substr(0, kLinkFormWord.size()) == kLinkFormWord, "this form's prefix is the form word's");
constexpr std::size_t kMaxNameLength = 255; // its length is one byte
constexpr std::size_t kCrcLength = 4;
// The URL-safe base64 alphabet. An index into it is a 6-bit value, and sextet is its inverse.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Every sentence a link gives, in one place.
std::string reasonFor(LinkProblem problem)
{
    switch (problem) {
    case LinkProblem::BadName:
        return "This name cannot go in a link: a link takes a plain file name of 1 to 255 bytes, "
               "without slashes or control characters.";
    case LinkProblem::Damaged:
        return "The link is damaged or cut short.";
    case LinkProblem::Version:
        return "The link was made in a later form, which this editor does not read.";
    case LinkProblem::TooLong: // needs the numbers: tooLongReason
    case LinkProblem::None:
        break;
    }
    return {};
}

// Standard reflected CRC-32 (polynomial 0xEDB88320, all-ones start and final inversion), giving
// the same value as zlib's crc32. The 256-entry table is built once on the first call, after which
// each byte costs one lookup.
std::uint32_t crc32(const std::uint8_t *data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF; and
// no control character (C0, DEL, C1), since a name shows in a file dialog.
bool plainUtf8Name(std::string_view name)
{
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        std::uint32_t code = 0;
        std::size_t extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            extra = 3;
        } else {
            return false;
        }
        // Fewer than extra bytes remain after the lead, so the sequence is cut short.
        if (name.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            // Every continuation byte must have the form 10xxxxxx.
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Two-byte overlongs are already excluded by the lead range, so three- and four-byte forms
        // are checked by value. E0 80 80, for example, decodes to 0 and is rejected.
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        // C1 controls arrive as two-byte forms; C2 85, for example, decodes to U+0085 and is
        // refused here.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            return false;
        i += extra + 1;
    }
    return true;
}

// A name only, never a path: what lands in a folder when the page saves it.
bool plainFileName(std::string_view name)
{
    // The 255 limit counts bytes, not characters, because the length goes into one byte of the
    // blob.
    return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".."
        && name.find_first_of("/\\") == std::string_view::npos && plainUtf8Name(name);
}

// Unpadded base64 length: 4 characters per 3 bytes, plus 2 or 3 for a remainder of 1 or 2 bytes.
// For example, 10 bytes give 3 × 4 + 2 = 14.
std::uint64_t encodedLength(std::uint64_t bytes)
{
    static constexpr std::uint64_t kTail[] = {0, 2, 3};
    return bytes / 3 * 4 + kTail[bytes % 3];
}

std::string base64url(const std::vector<std::uint8_t> &bytes)
{
    std::string text;
    text.reserve(encodedLength(bytes.size()));
    std::size_t i = 0;
    // Each full group of three bytes becomes four characters, most significant six bits first.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0})
            text += kAlphabet[(v >> shift) & 0x3F];
    }
    // A remainder of one or two bytes becomes two or three characters with no padding. The unused
    // low bits of the last character are zero, which fromBase64url requires.
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = bytes[i] << 16;
        text += kAlphabet[(v >> 18) & 0x3F];
        text += kAlphabet[(v >> 12) & 0x3F];
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += kAlphabet[(v >> 18) & 0x3F];
        text += kAlphabet[(v >> 12) & 0x3F];
        text += kAlphabet[(v >> 6) & 0x3F];
    }
    return text;
}

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

// Only the one spelling makeLink writes is taken: no padding, no other
// characters, no stray bits in the last character, so that a changed
// character never reads as the same bytes.
bool fromBase64url(std::string_view text, std::vector<std::uint8_t> &bytes)
{
    // A length of 4n + 1 cannot come from any byte count, since one character carries only six
    // bits.
    if (text.size() % 4 == 1)
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const int v = sextet(c);
        if (v < 0)
            return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        held += 6;
        // Once eight bits are held, the top eight go out and only the leftover low bits stay, so
        // bits never holds more than 13 bits.
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
            bits &= (1u << held) - 1;
        }
    }
    // Leftover bits must be zero. "QQ" gives 16 and 16: of the twelve bits, the top eight give 65
    // and the low four are 0, so it reads as one byte. "QR" leaves a 1 and is rejected.
    return bits == 0;
}

ReadLink failed(LinkProblem problem)
{
    ReadLink r;
    r.problem = problem;
    r.reason = reasonFor(problem);
    return r;
}

// "wsc" and digits: a form of ours, later than this one.
bool laterForm(std::string_view version)
{
    // version is the fragment's text up to its first dot. It must be the form word followed by one
    // or more digits.
    if (version.size() <= kLinkFormWord.size() || version.substr(0, kLinkFormWord.size()) != kLinkFormWord)
        return false;
    for (const char c : version.substr(kLinkFormWord.size()))
        if (c < '0' || c > '9')
            return false;
    // Any such form except this one's own (kPrefix without its dot) counts as later. This form's
    // own word arrives here only when its dot was missing, so that case is reported as damage.
    return version != kPrefix.substr(0, kPrefix.size() - 1);
}

} // namespace

std::uint64_t linkLength(std::string_view base, std::string_view name, std::uint64_t byteCount)
{
    const std::uint64_t blob = 1 + name.size() + byteCount + kCrcLength;
    return base.size() + 1 + kPrefix.size() + encodedLength(blob);
}

std::string tooLongReason(std::string_view name, std::uint64_t length)
{
    return std::string(name) + " is too long to share as a link: a link holds at most "
        + std::to_string(kMaxLinkLength) + " characters, this one would need " + std::to_string(length) + ".";
}

MadeLink makeLink(std::string_view base, std::string_view name, ByteView bytes)
{
    MadeLink made;
    // The name is checked first, so a bad name is reported even when the file is also too long.
    if (!plainFileName(name)) {
        made.problem = LinkProblem::BadName;
        made.reason = reasonFor(made.problem);
        return made;
    }
    const std::uint64_t length = linkLength(base, name, bytes.size);
    // Length is checked before the blob is built, so an oversized file is never copied or encoded.
    if (length > kMaxLinkLength) {
        made.problem = LinkProblem::TooLong;
        made.reason = tooLongReason(name, length);
        return made;
    }
    std::vector<std::uint8_t> blob;
    blob.reserve(1 + name.size() + bytes.size + kCrcLength);
    blob.push_back(static_cast<std::uint8_t>(name.size()));
    blob.insert(blob.end(), name.begin(), name.end());
    // An empty file adds nothing, so the CRC follows the name directly.
    if (bytes.size)
        blob.insert(blob.end(), bytes.data, bytes.data + bytes.size);
    // The CRC covers the length byte, the name and the file bytes, and is appended most
    // significant byte first.
    const std::uint32_t crc = crc32(blob.data(), blob.size());
    for (int shift : {24, 16, 8, 0})
        blob.push_back(static_cast<std::uint8_t>(crc >> shift));

    made.link.reserve(length);
    made.link.append(base).append("#").append(kPrefix).append(base64url(blob));
    return made;
}

ReadLink readLink(std::string_view text)
{
    const std::size_t hash = text.find('#');
    // Without a '#' the whole text is taken as the fragment, so a fragment pasted on its own also
    // reads.
    const std::string_view fragment = hash == std::string_view::npos ? text : text.substr(hash + 1);
    if (fragment.substr(0, kPrefix.size()) != kPrefix) {
        // A wrong prefix is a Version problem only when the text before the first dot names a
        // later form; anything else is Damaged.
        const bool later = laterForm(fragment.substr(0, fragment.find('.')));
        return failed(later ? LinkProblem::Version : LinkProblem::Damaged);
    }
    // No link we make is longer, so nothing longer is decoded.
    const std::string_view data = fragment.substr(kPrefix.size());
    std::vector<std::uint8_t> blob;
    if (data.size() > kMaxLinkLength || !fromBase64url(data, blob))
        return failed(LinkProblem::Damaged);
    // The blob needs at least the length byte and the CRC.
    if (blob.size() < 1 + kCrcLength)
        return failed(LinkProblem::Damaged);
    const std::size_t body = blob.size() - kCrcLength;
    const std::uint32_t stored = (std::uint32_t(blob[body]) << 24) | (std::uint32_t(blob[body + 1]) << 16)
        | (std::uint32_t(blob[body + 2]) << 8) | std::uint32_t(blob[body + 3]);
    // The CRC is checked before any field inside the blob is read, including the name length.
    if (stored != crc32(blob.data(), body))
        return failed(LinkProblem::Damaged);
    const std::size_t nameLength = blob[0];
    // A zero length, or one that runs into the CRC, is damage. A 12-byte blob, for example, has an
    // 8-byte body, so its name may be at most 7 bytes.
    if (nameLength == 0 || 1 + nameLength > body)
        return failed(LinkProblem::Damaged);

    ReadLink r;
    r.name.assign(reinterpret_cast<const char *>(blob.data()) + 1, nameLength);
    // The name is checked again, so even a link with a matching CRC cannot deliver a path or
    // control characters.
    if (!plainFileName(r.name))
        return failed(LinkProblem::Damaged);
    // Everything between the name and the CRC is the file, which may be empty.
    r.bytes.assign(blob.begin() + static_cast<std::ptrdiff_t>(1 + nameLength),
                   blob.begin() + static_cast<std::ptrdiff_t>(body));
    return r;
}

const char *linkProblemName(LinkProblem problem)
{
    // Gives a fixed identifier for each problem; None gives an empty string.
    switch (problem) {
    case LinkProblem::TooLong: return "TooLong";
    case LinkProblem::BadName: return "BadName";
    case LinkProblem::Damaged: return "Damaged";
    case LinkProblem::Version: return "Version";
    case LinkProblem::None: break;
    }
    return "";
}

} // namespace scheme

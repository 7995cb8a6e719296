#pragma once

#include "scheme/codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A scheme file shared as a link: BASE#wsc1.DATA, where DATA is base64url
// (no padding) of one byte holding the name's length, the name (UTF-8), every
// byte of the file, and a big-endian CRC-32 of all that. The file travels in
// the fragment, which a browser never sends to a server. "wsc1" is the form's
// version: a later form gets a new number.
namespace scheme {

enum class LinkProblem {
    None,
    TooLong, // making: the link would be longer than kMaxLinkLength
    BadName, // making: the name is not a plain file name
    Damaged, // reading: cut short, altered, or no link of ours
    Version, // reading: a later form than this one
};

// The word before a form's number: the page takes a fragment that starts
// with it and a digit for a link of ours.
constexpr std::string_view kLinkFormWord = "wsc";

// The longest link made, base included, so that it passes through chats whole.
constexpr std::size_t kMaxLinkLength = 2000;

struct MadeLink {
    LinkProblem problem = LinkProblem::None;
    std::string link;   // when made
    std::string reason; // a sentence for the user; empty when made
    bool made() const { return problem == LinkProblem::None; }
};

struct ReadLink {
    LinkProblem problem = LinkProblem::None;
    std::string name;                // the file's name, a plain name (no folder)
    std::vector<std::uint8_t> bytes; // every byte of the file, not yet loaded
    std::string reason;              // a sentence for the user; empty when read
    bool read() const { return problem == LinkProblem::None; }
};

// The link for a file, or why not: a name that is empty, longer than 255
// bytes, not UTF-8, or holds a slash, a backslash or a control character, or
// is "." or "..", is refused, and so is a link longer than kMaxLinkLength.
MadeLink makeLink(std::string_view base, std::string_view name, ByteView bytes);

// The name and bytes a link holds. text is a whole link (everything up to the
// first '#' is skipped) or its fragment alone. The bytes are not checked as a
// scheme: loadScheme does that, as for any file.
ReadLink readLink(std::string_view text);

// The characters a link for a file of byteCount bytes takes, and the refusal
// of one that takes more than kMaxLinkLength: for a caller that knows a
// file's size without holding its bytes.
std::uint64_t linkLength(std::string_view base, std::string_view name, std::uint64_t byteCount);
std::string tooLongReason(std::string_view name, std::uint64_t length);

// The problem's name, as the page's and the tools' answers spell it ("Damaged").
const char *linkProblemName(LinkProblem problem);

} // namespace scheme

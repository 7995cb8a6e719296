// Any text at all goes into the link reader, as a player might paste it. What
// it hands back must make a link again, one that reads back as the same name
// and bytes and is spelled as the text was; or it is refused as too long.

#include "file_model.h"

#include <scheme/link.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace scheme;

namespace {

const std::string kBase = "https://vallorn.example.org/editor/";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const ReadLink read = readLink(text);
    if (!read.read()) {
        FUZZ_CHECK(read.problem == LinkProblem::Damaged || read.problem == LinkProblem::Version);
        FUZZ_CHECK(!read.reason.empty());
        FUZZ_CHECK(read.name.empty() && read.bytes.empty());
        return 0;
    }
    FUZZ_CHECK(read.reason.empty());
    FUZZ_CHECK(!read.name.empty() && read.name.size() <= 255);
    // Nothing longer than a link is ever decoded.
    FUZZ_CHECK(read.bytes.size() <= kMaxLinkLength);

    const MadeLink made = makeLink(kBase, read.name, read.bytes);
    const std::uint64_t length = linkLength(kBase, read.name, read.bytes.size());
    if (!made.made()) {
        FUZZ_CHECK(made.problem == LinkProblem::TooLong && made.link.empty());
        FUZZ_CHECK(length > kMaxLinkLength);
        return 0;
    }
    FUZZ_CHECK(made.link.size() == length && length <= kMaxLinkLength);

    const ReadLink again = readLink(made.link);
    FUZZ_CHECK(again.read());
    FUZZ_CHECK(again.name == read.name);
    FUZZ_CHECK(again.bytes == read.bytes);
    // One spelling per file: the fragment that was read is the one made.
    const std::size_t hash = text.find('#');
    const std::string_view fragment = hash == std::string_view::npos ? text : text.substr(hash + 1);
    FUZZ_CHECK(std::string_view(made.link).substr(kBase.size() + 1) == fragment);
    return 0;
}

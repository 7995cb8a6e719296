#pragma once

#include "scheme/codec.h"
#include "scheme/model.h"

#include <optional>
#include <string>

namespace scheme {

// Why a file's bytes are not a scheme the editor can take.
enum class LoadProblem {
    None,
    TooShort, // the bytes end before position 221
    BadValue, // a number the option's list does not offer
};

struct SchemeLoad {
    LoadProblem problem = LoadProblem::None;
    int position = 0;               // 1-based: the first missing byte, or the bad one
    std::optional<OptionId> option; // BadValue: the option at that position
    std::string reason;             // whole sentences for the user; empty when loaded
    DecodedScheme decoded;          // everything read; only to be applied when loaded

    bool loaded() const { return problem == LoadProblem::None; }
};

// A load is all or nothing: the bytes are decoded, then every list value is
// checked against its list, before anything is handed over. Only the first
// SchemeFileCodec::kReadLength bytes are looked at.
SchemeLoad loadScheme(ByteView bytes);

// The sentence for a scheme that write() refused.
std::string unencodableReason(const WriteOutcome &written, const SchemeOptions &options);

} // namespace scheme

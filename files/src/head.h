#pragma once

#include <scheme/codec.h>

#include <cstdint>
#include <vector>

namespace files::detail {

using Bytes = std::vector<std::uint8_t>;

// The encoded head laid over an old file's head: the codec's positions take
// the new bytes, the others keep the old file's (0 where it is shorter).
inline Bytes overOldHead(const Bytes &head, const Bytes &old)
{
    Bytes laid = head;
    for (std::size_t i = 0; i < laid.size() && i < old.size(); ++i)
        if (!scheme::SchemeFileCodec::writes(int(i) + 1))
            laid[i] = old[i];
    return laid;
}

} // namespace files::detail

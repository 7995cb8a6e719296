#pragma once

#include <cstdint>

// What the saver helper shares with the test through a mapped file. It stays
// readable after a SIGKILL because it lives in the page cache.
struct SaverState {
    std::uint32_t started; // the loop has begun
    std::uint32_t inSave;  // inside files::save right now
    std::uint64_t saves;   // saves that returned success
};

#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace golden {

// The start-up scheme saved to a new file, written out by position: the one
// copy the codec's and the editor's tests compare against.
inline std::vector<std::uint8_t> startupFile()
{
    std::vector<std::uint8_t> b;
    auto add = [&](std::initializer_list<int> values) {
        for (int v : values)
            b.push_back(static_cast<std::uint8_t>(v));
    };
    auto repeat = [&](int count, int v) { b.insert(b.end(), static_cast<size_t>(count), static_cast<std::uint8_t>(v)); };
    add({0x53, 0x43, 0x48, 0x4D, 0x01}); // 1-5
    repeat(8, 0x00);                     // 6-13
    add({0x02});                         // 14
    repeat(8, 0x00);                     // 15-22
    add({0x01});                         // 23
    repeat(3, 0x00);                     // 24-26
    add({0x01, 0x00, 0x01, 0x01});       // 27-30
    repeat(11, 0x00);                    // 31-41
    for (int slot = 0; slot < 45; ++slot)
        add({0x00, 0x01, 0x00, 0x00});   // 42-221
    repeat(3, 0x00);                     // 222-224
    add({0x53, 0x43, 0x48, 0x4D, 0x00}); // 225-229
    return b;
}

} // namespace golden

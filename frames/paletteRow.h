// One row of colour indices turned into 32-bit pixels through a 256-entry
// palette already in the target's pixel layout. Shared by the standard
// compositor (RGBA canvas) and the classic frame painter (surface pixels):
// the work per pixel is one table lookup, and an image with a transparent
// index pays for the comparison only in groups that hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every index painted.
inline void paintPaletteRow(uint32_t* to, const uint8_t* indices, size_t count, const uint32_t* palette)
{
#pragma GCC unroll 8
    for (size_t i = 0; i < count; ++i)
        to[i] = palette[indices[i]];
}

// Pixels whose index is `transparentIndex` keep what `to` held. Frames stored
// as changes mark what stays with that index, often for long stretches: eight
// such indices are passed over at once, and eight without one are straight
// lookups that never read `to`.
inline void paintPaletteRowOver(uint32_t* to, const uint8_t* indices, size_t count, const uint32_t* palette,
                                uint8_t transparentIndex)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const uint64_t spread = ones * transparentIndex;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, indices + i, 8);
        const uint64_t differ = eight ^ spread; // a zero byte where the index is transparent
        if (differ == 0)
            continue;
        if (((differ - ones) & ~differ & highs) == 0) {
            paintPaletteRow(to + i, indices + i, 8, palette);
            continue;
        }
        for (size_t j = i; j < i + 8; ++j)
            to[j] = indices[j] == transparentIndex ? to[j] : palette[indices[j]];
    }
    for (; i < count; ++i)
        to[i] = indices[i] == transparentIndex ? to[i] : palette[indices[i]];
}

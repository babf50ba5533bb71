// 8-bit colour indices turned into pixels through a 256-entry colour table:
// the inner loop of every 8-bit image drawn with SetDIBitsToDevice and
// StretchDIBits. Where the processor has AVX2 (checked once, at run time),
// stretches whose indices all lie below 16 go through byte shuffles, 32
// pixels at a time, and the rest through gathers; elsewhere a plain loop.
#pragma once

#include <cstdint>

struct paletteRows {
    uint32_t colours[256];  // 0x00RRGGBB
    uint8_t lowPlanes[48];  // entries 0..15 as three 16-byte planes: blue, green, red

    explicit paletteRows(const uint32_t* table);

    // out[i] = colours[in[i]] for i < count.
    void convert(uint32_t* __restrict out, const uint8_t* in, int64_t count) const;
};

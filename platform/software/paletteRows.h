// 8-bit colour indices turned into pixels through a 256-entry colour table:
// the inner loop of every 8-bit image drawn with SetDIBitsToDevice and
// StretchDIBits. The widest way the processor offers is chosen once, at run
// time: with AVX-512 VBMI, 64 pixels at a time through byte permutes of the
// whole table (dword permutes of its first 32 colours when the indices lie
// below 32); with AVX2, byte shuffles for stretches whose indices all lie
// below 16; elsewhere, and for short stretches, a plain loop.
#pragma once

#include <cstdint>
#include <vector>

struct paletteRows {
    uint32_t colours[256]; // 0x00RRGGBB
    uint8_t planes[3][256]; // the colours' blue, green and red bytes

    explicit paletteRows(const uint32_t* table);

    // out[i] = colours[in[i]] for i < count.
    void convert(uint32_t* __restrict out, const uint8_t* in, int64_t count) const;
};

// One way of doing `convert`, and every way this processor can run, the
// plain loop first: tests hold each to the plain loop, whichever the
// machine that runs them would choose.
using paletteRowsWay = void (*)(const paletteRows&, uint32_t* __restrict, const uint8_t*, int64_t);
struct paletteRowsNamedWay {
    const char* name;
    paletteRowsWay convert;
};
std::vector<paletteRowsNamedWay> paletteRowsWaysHere();

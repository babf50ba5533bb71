// 8-bit colour indices turned into 32-bit pixels through a 256-entry colour
// table: the inner loop of every 8-bit image the software GDI draws
// (SetDIBitsToDevice, StretchDIBits) and of every image the GIF layer's
// compositor paints. It lives in a library of its own below both, which
// depends on nothing: pure computation, no OS, no surface, so the compositor
// gets it without the GDI and the GDI without the component. Its door is
// platform/colourRows.h.
//
// The widest way the processor offers is chosen once, at run time (the build
// targets the baseline processor, while the machines that draw most have
// wider vectors): with AVX-512 VBMI, 64 pixels at a time through byte
// permutes of the whole table, or dword permutes of its first 32 colours
// when the indices lie below 32; with AVX2, byte shuffles for stretches whose
// indices all lie below 16; elsewhere, and for short stretches, a plain loop
// (with SSE2 compares over transparent stretches). Every way stores plainly:
// masked stores cost the processors at hand several plain ones, so pixels
// that keep what is there are blended in, and a row's last partial group is
// stored whole over pixels done already (its first pixels put together from
// those, or painted again: painting a pixel twice gives what painting it
// once gives).
#pragma once

#include <cstdint>
#include <vector>

struct paletteRows {
    alignas(64) uint32_t colours[256];  // any 32-bit pixels, as the caller filled them
    alignas(64) uint8_t planes[4][256]; // the colours' bytes, lowest first
    bool oneTopByte = false;            // every colour's top byte is the same: the vector ways need not look it up

    paletteRows() = default;
    explicit paletteRows(const uint32_t* table);
    // The table's 256 colours taken again.
    void setColours(const uint32_t* table);

    // out[i] = colours[in[i]] for i < count.
    void convert(uint32_t* __restrict out, const uint8_t* in, int64_t count) const;
    // The same, except where in[i] is `transparentIndex`: there out[i] keeps
    // what it held. Long stretches of that index cost one compare per group.
    void convertOver(uint32_t* __restrict out, const uint8_t* in, int64_t count, uint8_t transparentIndex) const;
};

// One way of doing `convert` and `convertOver`, and every way this processor
// can run, the plain loop first: tests hold each to the plain loop,
// whichever the machine that runs them would choose.
using paletteRowsWay = void (*)(const paletteRows&, uint32_t* __restrict, const uint8_t*, int64_t);
using paletteRowsOverWay = void (*)(const paletteRows&, uint32_t* __restrict, const uint8_t*, int64_t, uint8_t);
struct paletteRowsNamedWay {
    const char* name;
    paletteRowsWay convert;
    paletteRowsOverWay convertOver;
};
std::vector<paletteRowsNamedWay> paletteRowsWaysHere();
// The widest of them, which convert and convertOver take, chosen once: for a
// caller that paints many short stretches through one table and calls it
// itself, without a choice per stretch.
const paletteRowsNamedWay& paletteRowsChosenWay();

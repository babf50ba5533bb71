// A bitmap selected into a memory device context, with its pixels read
// back as 0x00RRGGBB values, for tests that look at what a call drew; and
// the reference every copy test checks its destination against.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/software/gdi.h"

struct memorySurface {
    memorySurface(int width, int height);
    ~memorySurface();
    memorySurface(const memorySurface&) = delete;
    memorySurface& operator=(const memorySurface&) = delete;

    std::vector<uint32_t> pixels() const;
    uint32_t at(int x, int y) const { return pixels()[size_t(y * width + x)]; }
    // Every pixel set to `pixel` (0x00RRGGBB).
    void setAll(uint32_t pixel);
    // Pixel (x, y) = base + y * 16 + x, so every pixel tells where it came from.
    void setNumbered(uint32_t base);

    int width;
    int height;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ saved;
};

// One copied rectangle: to (x, y), `width` x `height`, from (sourceX, sourceY).
struct copyCase {
    const char* name;
    int x, y, width, height, sourceX, sourceY;
};

// The reference: a destination pixel (0x00EEEEEE before the copy) takes the
// pixel of the numbered source (setNumbered(0x100000)) it maps to when both
// lie inside their surfaces and inside the copied rectangle.
void expectCopy(const memorySurface& destination, const copyCase& c, int sourceWidth, int sourceHeight);

// Each case copied by `copy` from `source` into a fresh destination of the
// given size, and checked against the reference.
using copyCall = void (*)(memorySurface& destination, const memorySurface& source, const copyCase& c);
void checkCopyCases(std::span<const copyCase> cases, const memorySurface& source, int destinationWidth,
                    int destinationHeight, copyCall copy);

// A bitmap selected into a memory device context, with its pixels read
// back as 0x00RRGGBB values, for tests that look at what a call drew.
#pragma once

#include <cstdint>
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

// Screens with known pictures for the SDL backend tests, and a check of how
// close two colours are (scaled or antialiased pixels are not exact).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

struct testScreen {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};

constexpr uint32_t patternRed = 0xFF0000, patternGreen = 0x00FF00, patternBlue = 0x0000FF, patternWhite = 0xFFFFFF,
                   patternBlack = 0x000000;

// Four quadrants (red, green / blue, white) with a black dot at (dotX, dotY)
// in the white one, so both the placement and pixel-for-pixel copying show.
inline testScreen quadrantPattern(int32_t width, int32_t height, int32_t dotX, int32_t dotY)
{
    testScreen s{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            bool right = x >= width / 2, bottom = y >= height / 2;
            s.pixels[size_t(y) * width + x] =
                bottom ? (right ? patternWhite : patternBlue) : (right ? patternGreen : patternRed);
        }
    s.pixels[size_t(dotY) * width + dotX] = patternBlack;
    return s;
}

inline bool nearColour(uint32_t a, uint32_t b, int tolerance = 8)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

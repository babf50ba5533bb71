// Colour reduction for the writer: true-colour pictures become a palette of
// at most 256 colours and one index per pixel. Median cut picks the palette;
// Floyd-Steinberg or ordered dithering hides the steps between its colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct gifColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const gifColor&) const = default;
};

// A true-colour picture, row by row.
struct gifRgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<gifColor> pixels;

    gifColor& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
    const gifColor& at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

enum class gifDither { none, ordered, floydSteinberg };

struct gifIndexedImage {
    std::vector<gifColor> palette;
    std::vector<uint8_t> indices;
};

// `entries` greys from black to white.
std::vector<gifColor> gifGrayPalette(int entries);
// The 252-colour cube of 6 red x 7 green x 6 blue levels.
std::vector<gifColor> gifCubePalette();
// Up to `maxColors` colours chosen by median cut from the pictures' pixels
// (several pictures share one palette, as an animation's frames do).
std::vector<gifColor> gifMedianCutPalette(const std::vector<const gifRgbImage*>& pictures, int maxColors);
// Each pixel mapped to the nearest palette colour, with dithering.
std::vector<uint8_t> gifMapToPalette(const gifRgbImage& picture, const std::vector<gifColor>& palette,
                                     gifDither dither);
// Median cut and mapping in one: at most `maxColors` colours.
gifIndexedImage gifQuantize(const gifRgbImage& picture, int maxColors = 256,
                            gifDither dither = gifDither::floydSteinberg);

// The distinct pixel values of a frame, when there are at most 256 of them,
// and each pixel's index among them: what an indexed PNG is made of. A GIF
// frame's colours usually fit, a composited one often does too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t mostPaletteColours = 256;

struct framePalette {
    std::vector<uint32_t> colours; // the distinct values, in the order they first appear
    std::vector<uint8_t> indices;  // one per pixel, rows top-down, width apart

    // Collects the values of width x height pixels whose rows lie `pitch`
    // pixels apart. False as soon as a 257th value turns up.
    bool collect(const uint32_t* pixels, int32_t width, int32_t height, size_t pitch);
};

// Pictures held as colour indices, for the generated animations that are
// drawn straight in a fixed palette, and what the animation encoders share:
// the rectangle in which two frames differ and its pixels, unchanged ones
// made transparent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct indexCanvas {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    indexCanvas(uint32_t w, uint32_t h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) { }
    uint8_t& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
    // A rectangle of one index, clipped to the canvas.
    void fill(int left, int top, int w, int h, uint8_t index);
    // A disc of one index (pixel centres inside the circle), clipped.
    void fillDisc(double cx, double cy, double radius, uint8_t index);
};

struct changedRect {
    uint32_t left, top, right, bottom; // right, bottom exclusive
};

// The smallest rectangle holding every pixel that differs between two
// frames of width x height; one pixel at (0, 0) when none does.
changedRect findChanges(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, uint32_t width,
                        uint32_t height);

// The pixels of `after` inside `r`, row by row; those that `before` already
// shows become `transparent`.
std::vector<uint8_t> changedPixels(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                   uint32_t width, const changedRect& r, uint8_t transparent);

/*
 * Paints clipped shapes into a row-major array of colour indices and reduces an animation frame to
 * what differs from the one before it. The rectangle from findChanges, whose right and bottom
 * edges are exclusive, tells changedPixels which part to copy. Both take whole frames of width x
 * height indices and leave them unchanged.
 */
#include "tools/gifgen/indexCanvas.h"

#include <algorithm>

void indexCanvas::fill(int left, int top, int w, int h, uint8_t index)
{
    int x0 = std::max(0, left), x1 = std::min(int(width), left + w);
    int y0 = std::max(0, top), y1 = std::min(int(height), top + h);
    for (int y = y0; y < y1; ++y)
        std::fill(pixels.begin() + ptrdiff_t(y) * width + x0, pixels.begin() + ptrdiff_t(y) * width + x1, index);
}

void indexCanvas::fillDisc(double cx, double cy, double radius, uint8_t index)
{
    // The box may be a pixel too large, since the distance test at pixel centres decides; the
    // limits keep at() inside the buffer.
    int y0 = std::max(0, int(cy - radius)), y1 = std::min(int(height) - 1, int(cy + radius) + 1);
    int x0 = std::max(0, int(cx - radius)), x1 = std::min(int(width) - 1, int(cx + radius) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double u = x + 0.5 - cx, v = y + 0.5 - cy;
            if (u * u + v * v <= radius * radius)
                at(uint32_t(x), uint32_t(y)) = index;
        }
}

changedRect findChanges(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, uint32_t width,
                        uint32_t height)
{
    // Starts inside out, so the first difference sets all four edges. A change in column 0 already
    // makes right 1, so right stays 0 only when the frames are equal.
    changedRect r = {width, height, 0, 0};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (before[size_t(y) * width + x] != after[size_t(y) * width + x]) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    if (r.right == 0)
        r = {0, 0, 1, 1}; // nothing changed: one transparent pixel
    return r;
}

std::vector<uint8_t> changedPixels(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                   uint32_t width, const changedRect& r, uint8_t transparent)
{
    std::vector<uint8_t> part;
    part.reserve(size_t(r.right - r.left) * (r.bottom - r.top));
    for (uint32_t y = r.top; y < r.bottom; ++y)
        for (uint32_t x = r.left; x < r.right; ++x) {
            size_t at = size_t(y) * width + x;
            // The transparent index must not be a colour of the frames, or a change to that colour
            // would look like no change.
            part.push_back(after[at] == before[at] ? transparent : after[at]);
        }
    return part;
}

// Finding where two frames differ: matching stretches of a row are passed
// over a block at a time by memcmp, at memory speed, and only the span
// between a row's first and last difference is written.
#include "frames/canvasDifference.h"

#include <algorithm>
#include <cstring>

namespace {

// The first pixel where rows `a` and `b` differ; `count` when none does.
// Blocks that match are passed over at memory speed: most of a frame is
// often what the frame before showed.
uint32_t firstDifference(const uint32_t* a, const uint32_t* b, uint32_t count)
{
    constexpr uint32_t block = 64;
    uint32_t x = 0;
    while (x + block <= count && std::memcmp(a + x, b + x, block * 4) == 0)
        x += block;
    while (x < count && a[x] == b[x])
        ++x;
    return x;
}

// One past the last pixel where rows `a` and `b` differ, `a` and `b`
// differing at `first`.
uint32_t endOfDifference(const uint32_t* a, const uint32_t* b, uint32_t first, uint32_t count)
{
    constexpr uint32_t block = 64;
    uint32_t end = count;
    while (end >= first + block && std::memcmp(a + end - block, b + end - block, block * 4) == 0)
        end -= block;
    while (end > first && a[end - 1] == b[end - 1])
        --end;
    return end;
}

} // namespace

gifCanvasRect copyWhatDiffers(const uint32_t* from, uint32_t* to, uint32_t pitch, const gifCanvasRect& area)
{
    uint32_t left = area.width, right = 0, top = area.height, bottom = 0;
    for (uint32_t y = 0; y < area.height; ++y) {
        const size_t start = size_t(area.top + y) * pitch + area.left;
        const uint32_t* source = from + start;
        uint32_t* row = to + start;
        const uint32_t first = firstDifference(source, row, area.width);
        if (first == area.width)
            continue;
        const uint32_t end = endOfDifference(source, row, first, area.width);
        std::copy(source + first, source + end, row + first);
        left = std::min(left, first);
        right = std::max(right, end);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (top >= bottom)
        return {};
    return {area.left + left, area.top + top, right - left, bottom - top};
}

// An opaque image that repeats the one drawn before it, over the same
// rectangle in the same colours, painted only where its indices differ from
// that one's: rows of indices are compared sixteen to sixty-four at a time,
// a quarter of what comparing painted pixels reads, and only the stretches
// that differ are painted, by the image's own row painter.
#pragma once

#include <algorithm>
#include <cstdint>

#include "frames/canvasRect.h"
#include "frames/storedRows.h"
#include "gif/gifPartDefenitions.h"

// Indices [first, end) of a row.
struct gifIndexStretch {
    uint32_t first;
    uint32_t end;
};

// Equal indices between two differences that end a stretch: a shorter run
// is painted over (the same index gives the same colour again), which costs
// less than starting another stretch.
constexpr uint32_t gifStretchGap = 32;

// The first stretch at or after `from` where the `count` indices of `now`
// and `before` differ, from its first difference to its last before the
// next gifStretchGap equal indices; first == count when none differs.
gifIndexStretch nextDifferingStretch(const uint8_t* now, const uint8_t* before, uint32_t from, uint32_t count);

// The visible part of `image` (complete data: width x height `indices`, in
// stored order) painted where its indices differ from `previous`, the
// indices the canvas there was painted from with the same colours; each
// differing stretch by `painter.paint(to, indices, count)`. The bounding box
// of what differed, on the canvas; empty when nothing did.
template <typename RowPainter>
gifCanvasRect paintWhereIndicesDiffer(uint32_t* canvas, uint32_t canvasWidth, const gifCanvasRect& visible,
                                      const uint8_t* indices, const uint8_t* previous,
                                      const gifImageDescriptor& image, const RowPainter& painter)
{
    uint32_t left = visible.width, right = 0, top = visible.height, bottom = 0;
    uint32_t stored = 0;
    for (const gifRowPass& pass : gifStoredRowPasses(image.interlaceFlag == 1))
        for (uint32_t row = pass.first; row < image.height; row += pass.step, ++stored) {
            if (row >= visible.height)
                continue;
            const size_t offset = size_t(stored) * image.width;
            const uint8_t* now = indices + offset;
            const uint8_t* before = previous + offset;
            uint32_t* to = canvas + size_t(visible.top + row) * canvasWidth + visible.left;
            for (gifIndexStretch stretch = nextDifferingStretch(now, before, 0, visible.width);
                 stretch.first < visible.width;
                 stretch = nextDifferingStretch(now, before, stretch.end, visible.width)) {
                painter.paint(to + stretch.first, now + stretch.first, stretch.end - stretch.first);
                left = std::min(left, stretch.first);
                right = std::max(right, stretch.end);
                top = std::min(top, row);
                bottom = std::max(bottom, row + 1);
            }
        }
    if (top >= bottom)
        return {};
    return {visible.left + left, visible.top + top, right - left, bottom - top};
}

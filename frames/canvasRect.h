// A rectangle of the canvas, the unit every changed or painted area of the
// frames layer is told in.
#pragma once

#include <cstdint>

// A rectangle of the canvas, already clipped to it.
struct gifCanvasRect {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// `box` grown to take in `rect` too (an empty one adds nothing).
void growToInclude(gifCanvasRect& box, const gifCanvasRect& rect);

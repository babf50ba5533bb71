// Canvas rectangles put together.
#include "frames/canvasRect.h"

#include <algorithm>

void growToInclude(gifCanvasRect& box, const gifCanvasRect& rect)
{
    if (rect.width == 0 || rect.height == 0)
        return;
    // An empty box is replaced, since its default left and top of 0 would stretch the union to the
    // canvas corner.
    if (box.width == 0 || box.height == 0) {
        box = rect;
        return;
    }
    // The far edges are computed first, while box.left and box.top still hold their old values.
    const uint32_t right = std::max(box.left + box.width, rect.left + rect.width);
    const uint32_t bottom = std::max(box.top + box.height, rect.top + rect.height);
    box.left = std::min(box.left, rect.left);
    box.top = std::min(box.top, rect.top);
    box.width = right - box.left;
    box.height = bottom - box.top;
}

// Where a frame differs from the one before it, for the standard displayer:
// the copies made of a frame then cover only that part.
#pragma once

#include <cstdint>

#include "frames/standardCompositor.h"

// `area` of `to` made equal to `from` (both `pitch` pixels a row), writing
// only each row's span from its first to its last differing pixel; the
// bounding box of those spans (empty when nothing differs).
gifCanvasRect copyWhatDiffers(const uint32_t* from, uint32_t* to, uint32_t pitch, const gifCanvasRect& area);

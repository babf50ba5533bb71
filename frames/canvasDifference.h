// Where one canvas differs from another: a reader that keeps copies of
// frames (the standard displayer) then copies only that part.
#pragma once

#include <cstdint>

#include "frames/standardCompositor.h"

// `area` of `to` made equal to `from` (both `pitch` pixels a row), writing
// only each row's span from its first to its last differing pixel; the
// bounding box of those spans (empty when nothing differs).
gifCanvasRect copyWhatDiffers(const uint32_t* from, uint32_t* to, uint32_t pitch, const gifCanvasRect& area);

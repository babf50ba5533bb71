// How an image's colour indices become canvas pixels: through the lookup of
// its palette (already in the canvas's pixel layout), over what is there
// when the image has a transparent index. The lookup is the platform's, the
// one the GDI draws 8-bit images with, vector paths and all.
#pragma once

#include <cstdint>

#include "platform/colourRows.h"

struct gifRowPainter {
    const paletteRows* lookup = nullptr;
    bool transparent = false;
    uint8_t transparentIndex = 0;
    // The lookup's way, taken once per painter rather than once per row (an
    // image of short rows paints thousands of them).
    const paletteRowsNamedWay* way = &paletteRowsChosenWay();

    // `count` indices painted at `to`: a whole row or any stretch of one.
    void paint(uint32_t* to, const uint8_t* indices, uint32_t count) const
    {
        if (transparent)
            way->convertOver(*lookup, to, indices, count, transparentIndex);
        else
            way->convert(*lookup, to, indices, count);
    }
};

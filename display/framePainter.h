// The pixel work of the frame compositor: device-pixel extents computed
// without overflow, GIF delays in milliseconds, interlaced row placement and
// the painting of one image's colour indices into a frame bitmap, or
// straight into a frame's pixels.
#pragma once

#include <cstdint>

#include "platform/colourRows.h"
#include "platform/containers.h"
#include "platform/drawingCalls.h"
#include "platform/messageCalls.h"
#include "platform/threadCalls.h"

// A device coordinate or extent from 64-bit arithmetic. Values a surface
// cannot have (past the 32-bit range) become 0, so a creation gives a null
// handle and a copy or fill draws nothing.
int32_t deviceExtent(int64_t value);

// The frame delay in milliseconds for a GIF delay time in hundredths of a
// second: 100 for 0, otherwise scaled by the animation tick (times 1 up to a
// 10 ms tick, times 10 up to 100 ms, times 100 above).
uint32_t frameDelayMilliseconds(uint32_t delayTime, uint8_t tickPeriod);

// The image row that stored row `storedRow` of an interlaced image of
// `height` rows belongs to: GIF stores rows 0, 8, 16..; 4, 12..; 2, 6..;
// then 1, 3, 5...
uint32_t interlacedImageRow(uint32_t storedRow, uint32_t height);
// The stored row of an interlaced image of `height` rows that belongs to
// image row `imageRow`: the inverse of interlacedImageRow.
uint32_t interlacedStoredRow(uint32_t imageRow, uint32_t height);

// Rows of 0x00RRGGBB pixels, `pitch` pixels apart.
struct pixelRows {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// One image to paint: its rectangle on the logical screen, its colour
// indices in stored order (width x height bytes), and how they map to colours.
struct gifImagePaint {
    const uint8_t* indices = nullptr;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool interlaced = false;
    const COLORREF* palette = nullptr; // 256 entries
    // When set, `palette` as surfaceColours makes it: paintImagePixels then
    // takes it rather than making it again for each image.
    const paletteRows* surfaceColours = nullptr;
    bool transparent = false;
    uint8_t transparentIndex = 0;
    int32_t zoom = 1;
    uint32_t screenWidth = 0; // the logical screen: squares past it are clipped
    uint32_t screenHeight = 0;
};

// Fills, for every pixel that is not transparent, the zoom x zoom square of
// logical-screen pixel (left + c, top + r) with its palette colour; each
// stored row lands on its image row (interlace passes undone). The image is
// drawn with StretchDIBits, clipped as a FillRect of each square would be:
// the picture is the same, in one call per band of rows (transparent pixels
// as run lengths that move past them).
void paintImage(HDC frameDc, const gifImagePaint& image);

// The same picture as paintImage at zoom 1, painted straight into the
// pixels of a frame surface (a DIB section's) as the standard compositor
// paints: transparent stretches cost a compare per group of pixels, not a
// run length each. Clipped to the logical screen and to `frame`; returns
// the rectangle of device pixels painted (empty when none, and at any
// other zoom, which is not painted here).
RECT paintImagePixels(const pixelRows& frame, const gifImagePaint& image);

// A palette's 256 colours as the frame surfaces' pixels (0x00RRGGBB), ready
// for painting rows of indices with them.
void surfaceColours(const COLORREF* palette, paletteRows& colours);

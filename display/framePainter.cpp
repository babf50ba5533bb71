// The frame compositor's pixel work: overflow-free extents, delays, interlace
// row placement and the painting of one image into a frame, written straight
// into the pixels of the surface the frame's device context draws on.
#include "display/framePainter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "frames/paletteRow.h"
#include "platform/software/surfaceAccess.h"

int32_t deviceExtent(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return 0;
    return int32_t(value);
}

uint32_t frameDelayMilliseconds(uint32_t delayTime, uint8_t tickPeriod)
{
    if (delayTime == 0)
        return 100;
    if (tickPeriod <= 10)
        return delayTime;
    if (tickPeriod <= 100)
        return delayTime * 10;
    return delayTime * 100;
}

uint32_t interlacedImageRow(uint32_t storedRow, uint32_t height)
{
    uint32_t firstPass = (height + 7) / 8;  // rows 0, 8, 16, ...
    uint32_t secondPass = (height + 3) / 8; // rows 4, 12, 20, ...
    uint32_t thirdPass = (height + 1) / 4;  // rows 2, 6, 10, ...
    if (storedRow < firstPass)
        return storedRow * 8;
    storedRow -= firstPass;
    if (storedRow < secondPass)
        return 4 + storedRow * 8;
    storedRow -= secondPass;
    if (storedRow < thirdPass)
        return 2 + storedRow * 4;
    storedRow -= thirdPass;
    return 1 + storedRow * 2; // rows 1, 3, 5, ...
}

namespace {

// Floor and ceiling of a / b for b > 0, any sign of a.
int64_t floorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t ceilDivide(int64_t a, int64_t b) { return -floorDivide(-a, b); }

// One row of GIF pixels at zoom 1: `indices[i]` lands on `to[i]`.
void paintRow(uint32_t* to, const uint8_t* indices, int64_t count, const uint32_t* colours, bool transparent,
              uint8_t transparentIndex)
{
    if (transparent)
        paintPaletteRowOver(to, indices, size_t(count), colours, transparentIndex);
    else
        paintPaletteRow(to, indices, size_t(count), colours);
}

// One device row of GIF pixels at a larger zoom: GIF column `first` + i
// covers device columns from `start` + i * zoom, clipped to [clipLeft, clipRight).
void paintZoomedRow(uint32_t* row, const uint8_t* indices, int64_t first, int64_t end, int64_t start, int64_t zoom,
                    int64_t clipLeft, int64_t clipRight, const uint32_t* colours, bool transparent,
                    uint8_t transparentIndex)
{
    for (int64_t column = first; column < end; ++column) {
        uint8_t index = indices[column];
        if (transparent && index == transparentIndex)
            continue;
        int64_t left = std::max(start + column * zoom, clipLeft);
        int64_t right = std::min(start + (column + 1) * zoom, clipRight);
        std::fill(row + left, row + right, colours[index]);
    }
}

} // namespace

void paintImage(HDC frameDc, const gifImagePaint& image)
{
    // Squares wholly past the logical screen are past the frame surface too,
    // so clip here, in GIF pixels, where nothing can overflow.
    if (image.left >= image.screenWidth || image.top >= image.screenHeight)
        return;
    const int64_t visibleColumns = std::min(image.width, image.screenWidth - image.left);
    const int64_t zoom = image.zoom;

    // The palette as surface pixels, 0x00RRGGBB.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        COLORREF c = image.palette[i];
        colours[i] = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }

    accessDcPixels(frameDc, [&](const dcPixels& target) {
        const surfacePixels& surface = target.surface;
        for (int32_t k = 0; k < target.clipCount; ++k) {
            const RECT& clip = target.clips[k];
            // GIF column c (of the image) covers device columns from `start` + c * zoom.
            const int64_t start = int64_t(target.originX) + int64_t(image.left) * zoom;
            const int64_t first = std::max<int64_t>(0, floorDivide(clip.left - start, zoom));
            const int64_t end = std::min<int64_t>(visibleColumns, ceilDivide(clip.right - start, zoom));
            if (first >= end)
                continue;
            for (uint32_t stored = 0; stored < image.height; ++stored) {
                uint32_t row = image.interlaced ? interlacedImageRow(stored, image.height) : stored;
                if (image.top + row >= image.screenHeight)
                    continue;
                const int64_t top = int64_t(target.originY) + int64_t(image.top + row) * zoom;
                const int64_t bottom = std::min<int64_t>(top + zoom, clip.bottom);
                const uint8_t* indices = image.indices + size_t(stored) * image.width;
                for (int64_t y = std::max<int64_t>(top, clip.top); y < bottom; ++y) {
                    uint32_t* line = surface.pixels + y * surface.pitch;
                    if (zoom == 1)
                        paintRow(line + start + first, indices + first, end - first, colours, image.transparent,
                                 image.transparentIndex);
                    else
                        paintZoomedRow(line, indices, first, end, start, zoom, clip.left, clip.right, colours,
                                       image.transparent, image.transparentIndex);
                }
            }
        }
    });
}

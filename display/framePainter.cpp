// The frame compositor's pixel work: overflow-free extents, delays, interlace
// row placement and the run-length painting of one image into a frame.
#include "display/framePainter.h"

#include <algorithm>
#include <limits>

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

void paintImage(HDC frameDc, const gifImagePaint& image)
{
    // Squares wholly past the logical screen are past the frame surface too,
    // so clip here, in GIF pixels, where nothing can overflow.
    if (image.left >= image.screenWidth || image.top >= image.screenHeight)
        return;
    uint32_t visibleColumns = std::min(image.width, image.screenWidth - image.left);
    int64_t zoom = image.zoom;

    HBRUSH brushes[256] = {};
    for (uint32_t stored = 0; stored < image.height; ++stored) {
        uint32_t row = image.interlaced ? interlacedImageRow(stored, image.height) : stored;
        if (image.top + row >= image.screenHeight)
            continue;
        const uint8_t* indices = image.indices + size_t(stored) * image.width;
        RECT square;
        square.top = deviceExtent((image.top + row) * zoom);
        square.bottom = deviceExtent((image.top + row + 1) * zoom);
        uint32_t column = 0;
        while (column < visibleColumns) {
            uint8_t index = indices[column];
            uint32_t runEnd = column + 1;
            while (runEnd < visibleColumns && indices[runEnd] == index)
                ++runEnd;
            if (!image.transparent || index != image.transparentIndex) {
                if (!brushes[index])
                    brushes[index] = CreateSolidBrush(image.palette[index]);
                square.left = deviceExtent((image.left + column) * zoom);
                square.right = deviceExtent((image.left + runEnd) * zoom);
                FillRect(frameDc, &square, brushes[index]);
            }
            column = runEnd;
        }
    }
    for (HBRUSH brush : brushes) {
        if (brush)
            DeleteObject(brush);
    }
}

// The frame compositor's pixel work: overflow-free extents, delays, interlace
// row placement and the painting of one image into a frame, drawn as an
// 8-bit device-independent image with the image's colours.
#include "display/framePainter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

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

uint32_t interlacedStoredRow(uint32_t imageRow, uint32_t height)
{
    uint32_t firstPass = (height + 7) / 8;
    uint32_t secondPass = (height + 3) / 8;
    uint32_t thirdPass = (height + 1) / 4;
    if (imageRow % 8 == 0)
        return imageRow / 8;
    if (imageRow % 8 == 4)
        return firstPass + imageRow / 8;
    if (imageRow % 4 == 2)
        return firstPass + secondPass + imageRow / 4;
    return firstPass + secondPass + thirdPass + imageRow / 2;
}

namespace {

// An 8-bit image of the rows being drawn, top row first, with its colours.
struct indexedImage {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

RGBQUAD quadFromColorref(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

// The colour tables of the drawing passes. Opaque: one copy in the
// palette's colours. Transparent: what stays is kept by two combinations,
// AND with white there and black elsewhere, then OR with the palette's
// colours and black there.
struct paintPass {
    DWORD rop;
    RGBQUAD colours[256];
};

// Whether the transparent index occurs in the rows drawn: an image that marks
// none of its pixels is drawn in one pass.
bool keepsAnyPixel(const gifImagePaint& image, int64_t rows)
{
    const size_t bytes = size_t(rows) * image.width; // all rows when interlaced: any of them may be drawn
    const size_t stored = size_t(image.height) * image.width;
    return std::memchr(image.indices, image.transparentIndex, image.interlaced ? stored : bytes) != nullptr;
}

int preparePasses(const gifImagePaint& image, int64_t rows, paintPass* passes)
{
    const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
    if (!image.transparent || !keepsAnyPixel(image, rows)) {
        passes[0].rop = SRCCOPY;
        for (int i = 0; i < 256; ++i)
            passes[0].colours[i] = quadFromColorref(image.palette[i]);
        return 1;
    }
    passes[0].rop = SRCAND;
    passes[1].rop = SRCPAINT;
    for (int i = 0; i < 256; ++i) {
        bool kept = i == image.transparentIndex;
        passes[0].colours[i] = kept ? white : black;
        passes[1].colours[i] = kept ? black : quadFromColorref(image.palette[i]);
    }
    return 2;
}

// Draws image rows [firstRow, firstRow + rowCount) from `rows` (top row
// first, `stride` bytes apart) at their place in the frame.
void drawRows(HDC frameDc, const gifImagePaint& image, const paintPass* passes, int passCount, const uint8_t* rows,
              uint32_t stride, int64_t firstRow, int64_t rowCount, int64_t columns)
{
    indexedImage dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = LONG(stride);
    dib.header.biHeight = -LONG(rowCount);
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 8;
    dib.header.biCompression = BI_RGB;
    const int64_t zoom = image.zoom;
    for (int p = 0; p < passCount; ++p) {
        std::memcpy(dib.colours, passes[p].colours, sizeof dib.colours);
        StretchDIBits(frameDc, int(int64_t(image.left) * zoom), int((image.top + firstRow) * zoom), int(columns * zoom),
                      int(rowCount * zoom), 0, 0, int(columns), int(rowCount), rows,
                      reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, passes[p].rop);
    }
}

// Rows that cannot be drawn from where they are stored are copied into
// bands of about this many bytes, a band at a time.
constexpr int64_t bandBytes = 256 * 1024;

} // namespace

void paintImage(HDC frameDc, const gifImagePaint& image)
{
    // Pixels past the logical screen are past the frame surface too, so clip
    // here, in GIF pixels, where nothing can overflow; and to what device
    // coordinates can reach.
    if (image.left >= image.screenWidth || image.top >= image.screenHeight || image.zoom < 1)
        return;
    const int64_t reach = std::numeric_limits<int32_t>::max() / image.zoom;
    if (image.left >= reach || image.top >= reach)
        return;
    const int64_t columns =
        std::min<int64_t>({image.width, image.screenWidth - image.left, reach - image.left});
    const int64_t rows = std::min<int64_t>({image.height, image.screenHeight - image.top, reach - image.top});
    if (columns <= 0 || rows <= 0)
        return;

    paintPass passes[2];
    int passCount = preparePasses(image, rows, passes);

    // Image rows are drawn as 8-bit device-independent rows, which are a
    // multiple of 4 bytes long: stored rows of such a width in display order
    // are drawn where they are; others are copied, in display order, into a
    // band of padded rows.
    if (!image.interlaced && image.width % 4 == 0) {
        drawRows(frameDc, image, passes, passCount, image.indices, image.width, 0, rows, columns);
        return;
    }
    const uint32_t stride = (image.width + 3) / 4 * 4;
    const int64_t bandRows = std::max<int64_t>(1, bandBytes / stride);
    std::vector<uint8_t> band(size_t(std::min(bandRows, rows)) * stride);
    for (int64_t first = 0; first < rows; first += bandRows) {
        int64_t count = std::min(bandRows, rows - first);
        for (int64_t r = 0; r < count; ++r) {
            uint32_t row = uint32_t(first + r);
            uint32_t stored = image.interlaced ? interlacedStoredRow(row, image.height) : row;
            std::memcpy(band.data() + size_t(r) * stride, image.indices + size_t(stored) * image.width, image.width);
        }
        drawRows(frameDc, image, passes, passCount, band.data(), stride, first, count, columns);
    }
}

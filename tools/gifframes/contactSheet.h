// A contact sheet of an animation: every frame in one image, in a grid close
// to square, each frame's index and delay written beneath it in a tiny
// built-in bitmap font. The frames' pixels are copied as they are given, so
// the sheet shows exactly what the frame files hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a frame's pixels are laid out in memory.
enum class sheetPixels {
    rgb,      // 3 bytes a pixel: red, green, blue
    rgba,     // 4 bytes a pixel: red, green, blue, straight alpha
    xrgbWords // one 32-bit word 0x00RRGGBB a pixel, as the display layer's bitmaps hold them
};

// One frame's pixel rows, top to bottom, `rowBytes` apart.
struct sheetFrame {
    const void* pixels = nullptr;
    size_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    sheetPixels layout = sheetPixels::rgb;
};

// Where things go on a sheet of `frameCount` cells; all sizes in pixels.
struct sheetLayout {
    int32_t frameCount = 0;
    int32_t frameWidth = 0, frameHeight = 0; // the largest frame: the cell's picture area
    int32_t fontScale = 1;                   // each font pixel is fontScale x fontScale
    int32_t columns = 0, rows = 0;
    int32_t cellWidth = 0, cellHeight = 0; // picture area and label beneath it
    int32_t gap = 0;                       // around and between the cells
    int32_t width = 0, height = 0;         // the whole sheet

    int32_t cellLeft(int32_t frame) const { return gap + (frame % columns) * (cellWidth + gap); }
    int32_t cellTop(int32_t frame) const { return gap + (frame / columns) * (cellHeight + gap); }
    int32_t labelTop(int32_t frame) const;
};

// The grid for `frameCount` frames of at most frameWidth x frameHeight
// pixels whose longest label is `longestLabel` pixels wide at scale 1: of
// all column counts, the one giving the squarest sheet (the smaller area on
// a tie). Width and height 0 when the sheet would not fit in memory.
sheetLayout layOutSheet(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestLabel);

// The label beneath frame `index`: "index delayms" ("12 100ms").
std::string sheetLabel(int32_t index, int32_t delayMs);

// The width in pixels of `text` in the sheet's font at scale 1.
int32_t labelWidth(const std::string& text);

// Builds a sheet frame by frame: made once the number of frames, their size
// and the longest delay are known (so memory is the sheet's alone), then
// given each frame as it is written.
struct contactSheet {
    sheetLayout layout;
    int32_t channels = 3;        // 3 for RGB sheets, 4 when the frames carry alpha
    std::vector<uint8_t> pixels; // layout.width x layout.height x channels, rows top-down

    // The background of the sheet: the gaps and the empty cells.
    static constexpr uint8_t backgroundRgb[3] = {0x40, 0x40, 0x40};
    // The labels' ink.
    static constexpr uint8_t inkRgb[3] = {0xF0, 0xF0, 0xF0};

    // A sheet for `frameCount` frames of frameWidth x frameHeight (larger
    // frames are shrunk to it) with delays of at most `longestDelayMs`;
    // `withAlpha` makes it RGBA. Every cell starts empty.
    contactSheet(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestDelayMs,
                 bool withAlpha);
    virtual ~contactSheet() = default;

    // Copies frame `index`'s pixels into its cell (shrunk to the cell when
    // larger) and writes its label beneath; a frame without pixels (one that was not built) gets the label alone.
    void place(int32_t index, const sheetFrame& frame, int32_t delayMs);

    // Encodes the sheet as a PNG with the frames' PNG writer into `png`.
    // False, with `error` set, when it cannot be encoded or has no frames.
    bool encode(std::vector<uint8_t>& png, std::string& error) const;

private:
    uint8_t* pixel(int32_t x, int32_t y);
    void fill(int32_t left, int32_t top, int32_t width, int32_t height, const uint8_t rgb[3]);
    void drawLabel(int32_t index, int32_t delayMs);
};

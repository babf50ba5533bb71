// Helpers of the display tests: GIF files built with gifwrite and written to
// a temporary folder, a memory surface standing in for the window, and frames
// read back as rows of letters so an expected picture reads like a drawing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "tools/gifwrite/gifWriter.h"

// The colours of the test palettes, by letter. Index 0..5 of testPalette().
namespace testColor {
constexpr COLORREF red = RGB(255, 0, 0);       // R, index 0
constexpr COLORREF green = RGB(0, 255, 0);     // G, index 1
constexpr COLORREF blue = RGB(0, 0, 255);      // B, index 2
constexpr COLORREF white = RGB(255, 255, 255); // W, index 3
constexpr COLORREF yellow = RGB(255, 255, 0);  // Y, index 4
constexpr COLORREF cyan = RGB(0, 255, 255);    // C, index 5
constexpr COLORREF zero = RGB(0, 0, 0);        // K: black, also a bitmap never painted
constexpr COLORREF window = RGB(10, 20, 30);   // S: the window behind the animation
constexpr COLORREF marker = RGB(40, 50, 60);   // M: the window pixel at the animation's origin
} // namespace testColor

// R G B W Y C as gifColor entries, in index order.
std::vector<gifColor> testPalette();

// One image of a small looping test stream: its rectangle, disposal,
// transparent index (-1: none) and a value its indices are made from.
struct testImageStep {
    uint16_t left, top, width, height;
    uint8_t disposal;
    int transparentIndex;
    uint8_t value;
};
// A width x height stream over testPalette() that loops for ever, an image
// of `steps` every 10 centiseconds, each with the indices `indicesOf` gives.
std::vector<uint8_t> loopingTestStream(const std::vector<testImageStep>& steps, uint16_t width, uint16_t height,
                                       std::vector<uint8_t> (*indicesOf)(const testImageStep&));

// A folder of its own for the running test, under the test temporary folder.
std::string testTempFolder();
// Writes `bytes` to a new file in the test's temporary folder; returns its path.
std::string writeTempGif(const std::vector<uint8_t>& bytes, const std::string& name = "test.gif");

// A memory device context with a bitmap of width x height, filled with
// testColor::window except one testColor::marker pixel at (markX, markY):
// the window a displayer draws on.
struct testSurface {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    testSurface(int32_t width, int32_t height, int32_t markX = -1, int32_t markY = -1);
    ~testSurface();
    testSurface(const testSurface&) = delete;
    testSurface& operator=(const testSurface&) = delete;
};

// Frame g of `displayer` (W*zoom x H*zoom device pixels), one string per row,
// each pixel as the letter of its colour in the legend above ('?' for others).
std::vector<std::string> frameLetters(const gifDisplayer& displayer, int32_t g);
// The same for any device context, a rectangle of it.
std::vector<std::string> dcLetters(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height);

// Loads `bytes` into `displayer` with the given zoom and position on `target`.
int32_t loadGif(gifDisplayer& displayer, const std::vector<uint8_t>& bytes, HDC target, int32_t allFrames = 1,
                int32_t zoom = 1, int32_t x = 0, int32_t y = 0);

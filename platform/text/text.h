// Text on the emulated screen: measuring, wrapping and drawing UTF-16 strings
// into 0x00RRGGBB pixel buffers. The DejaVu Sans faces stand in for the
// handheld's dialog font. Every call may come from any thread; one lock
// serialises the font engine and its cache of opened sizes (the 16 most
// recently used; any size may be asked for, at the cost of reopening it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/winTypes.h"

// A font is chosen by its em size in screen pixels (the size of the face, not
// the height of a line: a line is taller, see textLineMetrics) and weight.
struct textFont {
    int32_t pixelSize = 0;
    bool bold = false;
};

// The screen is a high-resolution handheld one: 192 pixels per inch, so a
// point is 192 / 72 pixels. textPixelsForPoints(8) is 21, the dialog font.
constexpr int32_t textScreenDpi = 192;
constexpr int32_t textPixelsForPoints(int32_t points) { return (points * textScreenDpi + 36) / 72; }

struct textLineMetrics {
    int32_t ascent = 0;     // pixels from the top of a line to the baseline
    int32_t descent = 0;    // pixels from the baseline to the bottom of the glyph box
    int32_t height = 0;     // the height of one drawn line's box (at least ascent + descent)
    int32_t lineHeight = 0; // distance between the tops of two lines of text
};

// A pixel buffer to draw into: `pitch` is counted in pixels, not bytes.
struct textPixelBuffer {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// One line of wrapped text: a range of the string given to textWrap.
struct textLine {
    size_t start = 0;
    size_t length = 0;
};

// Line metrics of a font; false (metrics zeroed) when the font file cannot be opened.
bool textGetLineMetrics(const textFont& font, textLineMetrics* metrics);

// Width and height in pixels of `text` drawn as one line (the height is the
// font's textLineMetrics::height, also for empty text, whose width is 0).
// False, with both zeroed, when the font file cannot be opened.
bool textMeasure(const textFont& font, std::u16string_view text, int32_t* width, int32_t* height);

// Draws `text` as one line whose box has its top-left corner at (x, y), in
// the colour `rgb` (0x00RRGGBB, the buffer's own format), antialiased over
// what the buffer holds. Only pixels inside both `clip` (right and bottom
// exclusive) and the buffer change. False, drawing nothing, when the font
// file cannot be opened; empty or wholly clipped text is drawn (as nothing)
// with true.
bool textDraw(const textPixelBuffer& target, const RECT& clip, int32_t x, int32_t y, uint32_t rgb,
              const textFont& font, std::u16string_view text);

// Splits `text` into lines no wider than maxWidth pixels: at line feeds
// ("\r\n" counts as one), else after the last space that still fits, else
// (a word too long for the width) after as many characters as fit, at least
// one. Spaces at which a line was broken belong to no line. Empty text gives
// one empty line. False, with `lines` emptied, when the font cannot be opened.
bool textWrap(const textFont& font, std::u16string_view text, int32_t maxWidth, std::vector<textLine>* lines);

// The font files to use; null restores the default for that weight
// (/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf and DejaVuSans-Bold.ttf).
// When the bold file cannot be opened, bold text uses the regular file with
// an emboldened style. Closes every cached font.
void textSetFontFiles(const char* regularPath, const char* boldPath);

// Closes every cached font and the font engine; a later call opens them again.
void textShutdown();

// What the scenes drawn in a small fixed palette share: the encoder that
// stores each frame as the rectangle that changed, and the pieces of a
// desktop (made-up text, windows, the pointer, seven-segment digits).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/gifgen/indexCanvas.h"
#include "tools/gifgen/picture.h"

// Frame 0 whole, then each frame as the rectangle in which it differs from
// the one before, unchanged pixels transparent (index 15, which the scenes
// never draw), every frame left in place: how screen recorders store their
// frames. `paint` draws frame f whole.
std::vector<uint8_t> encodeChangedRectangles(uint32_t width, uint32_t height, const std::vector<gifColor>& palette,
                                             int frameCount, uint16_t delay,
                                             const std::function<void(int, indexCanvas&)>& paint);

// Text without a font: each glyph a few strokes of a 5 x 8 cell, picked by
// a seeded draw, so lines of it look and compress like lines of text.
void glyph(indexCanvas& c, int x, int y, uint32_t code, uint8_t ink);
uint32_t glyphCode(seededRandom& random);
// A line of made-up words from (x, y), at most `width` pixels long.
void textLine(indexCanvas& c, int x, int y, int width, uint8_t ink, seededRandom& random);
// A window: border, title bar with its title, client area from 50 pixels down.
void window(indexCanvas& c, int x, int y, int w, int h, uint8_t face, uint8_t shadow, uint8_t title,
            uint8_t titleInk, uint8_t client, seededRandom& random);
// The mouse pointer: an arrow, black outline round white.
void pointer(indexCanvas& c, int x, int y, uint8_t outline, uint8_t inside);
// One digit of a seven-segment display at (x, y), 20 x 36; unlit segments dim.
void sevenSegmentDigit(indexCanvas& c, int x, int y, int digit, uint8_t lit, uint8_t dim);

// The desktop recordings' colours by name and their palette (index 15 the
// transparent one, never drawn).
namespace desktopColours {
enum : uint8_t { desktop, white, black, face, shadow, title, text, red, green, yellow, lightBlue };
}
const std::vector<gifColor>& desktopPalette();

// The dashboards' colours by name, their palette (index 15 the transparent
// one, never drawn), and their backdrop: the night screen with its title bar
// and a title drawn from `random`.
namespace dashboardColours {
enum : uint8_t { night, panel, edge, ink, green, orange, alarm, dim };
}
const std::vector<gifColor>& dashboardPalette();
indexCanvas dashboardBackdrop(uint32_t width, uint32_t height, seededRandom& random);

// The animations of the benchmark set that are drawn straight in a small
// fixed palette, the way screen recorders, dashboards, one-bit drawings and
// sprite animations come to users: a screen recording, a 1000-frame
// dashboard, a two-colour maze, sprites over a still scene, and a counter
// of as many frames as asked for.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/gifgen/generators.h"
#include "tools/gifgen/indexCanvas.h"
#include "tools/gifgen/sceneParts.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// t = 0 gives `from` and t = 1 gives `to`; t is not limited to that range.
double towards(double from, double to, double t) { return from + (to - from) * t; }

} // namespace

std::vector<uint8_t> makeScreenRecording(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    using namespace desktopColours;
    const std::vector<gifColor>& palette = desktopPalette();
    seededRandom random(seed);
    const int w = int(width), h = int(height);
    // Holds what lasts from frame to frame; the caret and the pointer are drawn only on each
    // frame's copy.
    indexCanvas scene(width, height, desktop);
    for (int i = 0; i < 5; ++i) { // desktop icons with their names
        scene.fill(24, 24 + 86 * i, 44, 44, yellow);
        scene.fill(30, 30 + 86 * i, 32, 20, lightBlue);
        textLine(scene, 14, 74 + 86 * i, 64, white, random);
    }
    scene.fill(0, h - 32, w, 32, face); // the task bar, its start button and clock
    scene.fill(0, h - 32, w, 1, white);
    scene.fill(4, h - 28, 70, 24, shadow);
    scene.fill(5, h - 27, 68, 22, face);
    textLine(scene, 14, h - 20, 50, black, random);
    textLine(scene, w - 70, h - 20, 56, black, random);

    const int editorX = 120, editorY = 50, editorW = 720, editorH = 560;
    window(scene, editorX, editorY, editorW, editorH, face, shadow, title, white, white, random);
    textLine(scene, editorX + 10, editorY + 32, 300, black, random); // the menu row
    const int textLeft = editorX + 14, textRight = editorX + editorW - 20, lineStep = 14;
    int caretX = textLeft, caretY = editorY + 60;
    // The caret moves down with the lines and ends below the fourteenth, at 110 + 14 * 14 = 306,
    // where the typing begins.
    for (int line = 0; line < 14; ++line, caretY += lineStep)
        textLine(scene, textLeft, caretY, int(random.range(200, textRight - textLeft)), text, random);

    const int chartX = 880, chartY = 140, chartW = 360, chartH = 320;
    window(scene, chartX, chartY, chartW, chartH, face, shadow, title, white, white, random);
    const int barBase = chartY + chartH - 20, bars = 8;
    std::vector<int> barHeights(bars);
    auto drawBar = [&](int b) {
        int x = chartX + 24 + b * 40;
        // The whole column is cleared first, or a bar that shrinks would leave its old top behind.
        scene.fill(x, chartY + 60, 28, barBase - chartY - 60, white);
        // The colours run over three successive palette entries starting at `red`, so the order of
        // desktopColours matters here.
        scene.fill(x, barBase - barHeights[size_t(b)], 28, barHeights[size_t(b)], uint8_t(red + b % 3));
    };
    for (int b = 0; b < bars; ++b) {
        barHeights[size_t(b)] = 20 + random.below(180);
        drawBar(b);
    }
    scene.fill(chartX + 16, barBase, chartW - 32, 1, black);

    // Cycles of 40 frames: 30 of typing, then the pointer travels to a bar of
    // the chart or back into the text, and a click on a bar changes it.
    double pointerX = 600, pointerY = 400, fromX = pointerX, fromY = pointerY, toX = pointerX, toY = pointerY;
    // A bar's number, or -1 while the pointer heads for the text.
    int targetBar = -1;
    // Each call carries on from the last one's caret, pointer, bars and random state, so frames
    // must be painted once each and in order from 0.
    auto paint = [&](int f, indexCanvas& frame) {
        int phase = f % 40;
        // Frame 0 is left out so that it shows the scene before any typing.
        if (f > 0 && phase < 30) {
            // Drawn into `scene`, so the typed text stays in later frames.
            glyph(scene, caretX, caretY, random.below(6) ? glyphCode(random) : 0, text);
            caretX += 7;
            // Wraps before a glyph 6 pixels wide would pass the right margin.
            if (caretX + 6 > textRight) {
                caretX = textLeft;
                caretY += lineStep;
            }
        } else if (phase == 30) {
            // The trip's start is fixed once, at phase 30; interpolating from the moving pointer
            // itself would bend its pace.
            fromX = pointerX, fromY = pointerY;
            // Trips alternate: at f = 30 the quotient is 0 and a bar is chosen, at f = 70 it is 1
            // and the pointer returns to the text.
            targetBar = (f / 40) % 2 ? -1 : random.below(bars);
            // A point 10 pixels into the bar and 10 above its base, which is always on the bar,
            // since none is lower than 20.
            toX = targetBar < 0 ? random.range(textLeft, textRight - 100) : chartX + 34 + targetBar * 40;
            toY = targetBar < 0 ? random.range(editorY + 80, editorY + 300) : barBase - 10;
        }
        if (phase >= 30) {
            // Phase 30 gives 0.1 and phase 39 gives 1, so the pointer arrives in the very frame in
            // which the bar changes.
            pointerX = towards(fromX, toX, (phase - 29) / 10.0);
            pointerY = towards(fromY, toY, (phase - 29) / 10.0);
        }
        if (phase == 39 && targetBar >= 0) {
            barHeights[size_t(targetBar)] = 20 + random.below(180);
            drawBar(targetBar);
        }
        // Copied before the caret and the pointer are drawn, so that they leave no trail in
        // `scene`.
        frame.pixels = scene.pixels;
        frame.fill(caretX, caretY - 1, 1, 10, black);
        pointer(frame, int(pointerX), int(pointerY), black, white);
    };
    return encodeChangedRectangles(width, height, palette, frameCount, 4, paint);
}

std::vector<uint8_t> makeDashboard(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    using namespace dashboardColours;
    const std::vector<gifColor>& palette = dashboardPalette();
    seededRandom random(seed);
    indexCanvas scene = dashboardBackdrop(width, height, random);
    // Six panels of still charts round the live one in the middle.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            int x = 20 + col * 260, y = 60 + row * 180;
            // The panel is laid 1 pixel inside this rectangle, which leaves a border of that
            // width.
            scene.fill(x, y, 240, 160, edge);
            scene.fill(x + 1, y + 1, 238, 158, panel);
            // The middle panel gets its frame only; its live parts are drawn below and in `paint`.
            if (row == 1 && col == 1)
                continue;
            textLine(scene, x + 10, y + 10, 120, ink, random);
            double level = random.range(40, 100);
            for (int t = 0; t < 220; t += 2) {
                // A random walk held between 10 and 120, so that the curve stays between y + 30,
                // under the title, and y + 140, inside the panel.
                level = std::clamp(level + random.range(-6, 6), 10.0, 120.0);
                scene.fill(x + 10 + t, y + 150 - int(level), 2, 2, uint8_t(green + (row + col) % 3));
            }
        }
    // The middle panel's corner, 280 and 240, moved in by 20 each way.
    const int liveX = 300, liveY = 260;
    textLine(scene, liveX, liveY, 120, ink, random);
    scene.fill(liveX, liveY + 16, 204, 14, edge);
    scene.fill(liveX + 2, liveY + 18, 200, 10, night);

    auto paint = [&](int f, indexCanvas& frame) {
        // Multiplied before dividing, or the whole-number quotient would be 0 until the last
        // frame. With 1000 frames the bar grows a pixel every 5 frames and is full, at 200, in the
        // last. It never shrinks, so nothing needs clearing.
        scene.fill(liveX + 2, liveY + 18, 200 * (f + 1) / frameCount, 10, green);
        // Digits go from the units at the right to the left, with leading zeros: f = 42 shows
        // 0042. Above 9999 only the last four digits show.
        for (int d = 0, value = f; d < 4; ++d, value /= 10)
            sevenSegmentDigit(scene, liveX + 3 * 26 - d * 26, liveY + 44, value % 10, orange, dim);
        // All eight dots are redrawn each time, which dims the one lit before; the light goes
        // round once in 8 frames.
        for (int dot = 0; dot < 8; ++dot) {
            double a = dot * M_PI / 4;
            scene.fillDisc(liveX + 180 + 18 * std::cos(a), liveY + 62 + 18 * std::sin(a), 4,
                           dot == f % 8 ? alarm : dim);
        }
        frame.pixels = scene.pixels;
    };
    return encodeChangedRectangles(width, height, palette, frameCount, 4, paint);
}

std::vector<uint8_t> makeCounter(uint32_t width, uint32_t height, int frameCount)
{
    // These names are indices into the palette below, so its first four colours must keep this
    // order.
    enum : uint8_t { night, panel, orange, dim };
    const std::vector<gifColor> palette = {
        {20, 24, 40}, {40, 48, 72}, {240, 150, 40}, {60, 66, 96}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
        {0, 0, 0},    {0, 0, 0},    {0, 0, 0},      {0, 0, 0},    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 255}};
    indexCanvas scene(width, height, night);
    scene.fill(4, 4, int(width) - 8, int(height) - 8, panel);
    auto paint = [&](int f, indexCanvas& frame) {
        // Six digits, units first at x = 140, so f = 1234 shows 001234.
        for (int d = 0, value = f; d < 6; ++d, value /= 10)
            sevenSegmentDigit(scene, 10 + 5 * 26 - d * 26, 12, value % 10, orange, dim);
        frame.pixels = scene.pixels;
    };
    return encodeChangedRectangles(width, height, palette, frameCount, 4, paint);
}

std::vector<uint8_t> makeMazeAnimation(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    // A disc bouncing over a maze, drawn inverted; every frame stored whole,
    // as simple encoders store one-bit animations.
    const std::vector<uint8_t> maze = paintMaze(width, height, seed, 8);
    gifWriter w;
    w.header();
    w.screen({.width = uint16_t(width), .height = uint16_t(height), .globalTable = {{255, 255, 255}, {0, 0, 0}}});
    w.loopForever();
    // Steps follow the picture's size, so the disc takes about as many frames to cross a large
    // picture as a small one.
    double x = width * 0.3, y = height * 0.4, dx = width / 45.0, dy = height / 50.0;
    const double radius = height / 10.0;
    for (int f = 0; f < frameCount; ++f) {
        indexCanvas frame(width, height, 0);
        frame.pixels = maze;
        // The disc is drawn on a canvas of its own, as a mask of 0 and 1. Drawn straight into the
        // frame it would cover the maze.
        indexCanvas disc(width, height, 0);
        disc.fillDisc(x, y, radius, 1);
        // With only two colours, XOR with 1 swaps black and white inside the disc, and XOR with 0
        // leaves the rest alone.
        for (size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] ^= disc.pixels[i];
        w.graphicControl({.disposalMethod = 1, .delayTime = 5});
        w.image({.width = uint16_t(width), .height = uint16_t(height)}, frame.pixels);
        x += dx;
        y += dy;
        if (x < radius || x > width - radius)
            dx = -dx;
        if (y < radius || y > height - radius)
            dy = -dy;
    }
    w.trailer();
    return w.bytes;
}

std::vector<uint8_t> makeSprites(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    // Sprites on a transparent background, as sprite animations for web
    // pages are made. Frame 0 is the scene: a house on a field under a sun,
    // the sky left transparent. Then one sprite per frame in its own
    // rectangle, with transparent corners: a figure walking along the field,
    // the scene restored after each step (disposal 3), then a ball bouncing
    // in the empty sky, cleared after each frame (disposal 2).
    enum : uint8_t { grass, soil, wall, roof, glass, sun, skin, shirt, trousers, ballRed, ballWhite };
    // The last index of a 32-entry table, clear of the drawing colours, which take 0 to 10 in the
    // order of the enum.
    const uint8_t clear = 31;
    std::vector<gifColor> palette = {{70, 160, 60},  {120, 90, 50},   {230, 220, 200}, {170, 50, 40},
                                     {90, 140, 200}, {255, 230, 100}, {240, 200, 170}, {40, 90, 200},
                                     {50, 50, 60},   {220, 30, 40},   {250, 250, 250}};
    // Fills the table from 11 to 32 entries, so that index 31 exists.
    palette.resize(32, gifColor{255, 0, 255});
    seededRandom random(seed);
    const int w = int(width), h = int(height), ground = h * 3 / 4;
    indexCanvas scene(width, height, clear);
    scene.fillDisc(w * 0.85, h * 0.15, 20, sun);
    scene.fill(0, ground, w, h - ground, grass);
    // The marks begin 8 pixels below the field's edge, so the picture must be high enough for h -
    // ground - 8 to be positive.
    for (int i = 0; i < 40; ++i)
        scene.fill(random.below(w), ground + 8 + random.below(h - ground - 8), 6, 3, soil);
    const int houseX = w / 2, houseW = 90, houseH = 60;
    scene.fill(houseX, ground - houseH, houseW, houseH, wall);
    // Each row is 4 pixels wider than the one above and centred on the house: 8 at the top, 124 at
    // the bottom, which overhangs the 90-pixel wall by 17 on each side.
    for (int r = 0; r < 30; ++r)
        scene.fill(houseX + houseW / 2 - r * 2 - 4, ground - houseH - 30 + r, r * 4 + 8, 1, roof);
    scene.fill(houseX + 14, ground - houseH + 14, 18, 16, glass);
    scene.fill(houseX + 58, ground - houseH + 14, 18, 16, glass);

    gifWriter gw;
    gw.header();
    gw.screen(
        {.width = uint16_t(width), .height = uint16_t(height), .globalTable = palette, .backgroundIndex = clear});
    gw.loopForever();
    // Disposal 1 keeps the scene on the screen, as the ground for each sprite that follows.
    gw.graphicControl({.disposalMethod = 1, .transparencyFlag = 1, .delayTime = 10, .transparentIndex = clear});
    gw.image({.width = uint16_t(width), .height = uint16_t(height)}, scene.pixels);

    // The ball keeps to the sky left of the sun and above the roof.
    const int walkFrames = frameCount / 2, ballSize = 28, floor = ground - houseH - 34 - ballSize;
    // The sun's radius is 20, so the 24 leaves 4 pixels between it and the ball. The width must be
    // large enough to keep this limit from going negative, since it is the upper bound of a clamp
    // from 0.
    const double ballRight = w * 0.85 - 24 - ballSize;
    double ballX = 20, ballY = 10, ballDx = 7, ballDy = 0;
    for (int f = 1; f < frameCount; ++f) {
        // With 40 frames, 1 to 20 show the walk and 21 to 39 the ball.
        const bool walking = f <= walkFrames;
        const int spriteW = walking ? 24 : ballSize, spriteH = walking ? 44 : ballSize;
        // The walk ends at 8 + w - 40 = w - 32, which leaves the 24-pixel figure 8 pixels from the
        // right edge.
        int left = walking ? 8 + f * (w - 40) / walkFrames : int(ballX);
        int top = walking ? ground - spriteH + 4 : int(ballY);
        // Keeps the sprite's rectangle on the screen and its corner from being negative, which the
        // casts to uint16_t below would turn into a large number.
        left = std::clamp(left, 0, w - spriteW);
        top = std::clamp(top, 0, h - spriteH);
        indexCanvas sprite(uint32_t(spriteW), uint32_t(spriteH), clear);
        if (walking) {
            // Runs through -4, -1, 2 and 5; halved towards zero these are -2, 0, 1 and 2, by which
            // the arms and legs move in opposite ways.
            int stride = (f % 4) * 3 - 4;
            sprite.fillDisc(12, 6, 6, skin);
            sprite.fill(6, 12, 12, 14, shirt);
            sprite.fill(3, 13, 3, 10 + stride / 2, skin);
            sprite.fill(18, 13, 3, 10 - stride / 2, skin);
            sprite.fill(8 + stride / 2, 26, 4, 18, trousers);
            sprite.fill(12 - stride / 2, 26, 4, 18, trousers);
        } else {
            sprite.fillDisc(14, 14, 13.5, ballRed);
            sprite.fill(4, 11, 20, 6, ballWhite);
            sprite.fillDisc(9, 8, 2.5, ballWhite);
            // The move comes after left and top were taken, so it shows in the next frame.
            ballX = std::clamp(ballX + ballDx, 0.0, ballRight);
            ballDy += 2.2;
            ballY += ballDy;
            // Put back on the floor, the ball rises with 92% of its speed, so each bounce is lower
            // than the last.
            if (ballY > floor) {
                ballY = floor;
                ballDy = -ballDy * 0.92;
            }
            // The clamp above sets ballX to exactly 0 or ballRight at a side, so the comparison
            // cannot miss it.
            if (ballX <= 0 || ballX >= ballRight)
                ballDx = -ballDx;
        }
        // Disposal 3 puts back the scene behind the figure. Disposal 2 clears the rectangle
        // instead, which would tear a hole in the scene, so it suits only the ball, whose limits
        // keep it in the empty sky.
        gw.graphicControl({.disposalMethod = uint8_t(walking ? 3 : 2),
                           .transparencyFlag = 1,
                           .delayTime = 6,
                           .transparentIndex = clear});
        gw.image({.left = uint16_t(left),
                  .top = uint16_t(top),
                  .width = uint16_t(spriteW),
                  .height = uint16_t(spriteH)},
                 sprite.pixels);
    }
    gw.trailer();
    return gw.bytes;
}

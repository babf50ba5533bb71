// The viewer's arithmetic without a display: the scale that fits, the zoom
// steps, the picture's place (centred, panned without gaps, zoomed about a
// point), the window's pixels over each background with nearest and smooth
// scaling, and the status line with its name shortened in the middle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gifframes/viewerStatus.h"
#include "tools/gifframes/viewerView.h"

namespace {

TEST(viewerView, theFittingScaleIsTheLargestWholeZoomElseTheFractionThatFits)
{
    struct fitCase {
        viewSize picture, area;
        double scale;
    } cases[] = {
        {{20, 10}, {1008, 680}, 16},  // capped at the largest zoom
        {{200, 100}, {1264, 936}, 6}, // the tighter direction decides
        {{200, 100}, {500, 260}, 2},  // exactly twice, not more
        {{200, 100}, {200, 100}, 1},  // its own size
        {{200, 100}, {160, 80}, 0.8}, // smaller than the picture: the fraction
        {{2000, 1000}, {1008, 680}, 0.504},
        {{1600, 1200}, {1008, 680}, 680.0 / 1200},
        {{65535, 1}, {100, 100}, 1.0 / 64}, // never below the smallest scale
        {{0, 0}, {100, 100}, 1},            // nothing to fit
    };
    for (const fitCase& c : cases)
        EXPECT_DOUBLE_EQ(viewFittingScale(c.picture, c.area), c.scale)
            << c.picture.width << "x" << c.picture.height << " in " << c.area.width << "x" << c.area.height;
}

TEST(viewerView, zoomStepsGoByWholeZoomsAndByHalvesBelowOne)
{
    struct stepCase {
        double from;
        int direction;
        double to;
    } cases[] = {
        {1, 1, 2},
        {2, 1, 3},
        {15, 1, 16},
        {16, 1, 16},
        {2, -1, 1},
        {1, -1, 0.5},
        {0.5, 1, 1},
        {0.8, 1, 1},
        {0.8, -1, 0.5},
        {0.5, -1, 0.25},
        {2.5, 1, 3},
        {2.5, -1, 2},
        {1.0 / 64, -1, 1.0 / 64},
    };
    for (const stepCase& c : cases)
        EXPECT_DOUBLE_EQ(viewZoomStep(c.from, c.direction), c.to) << c.from << " by " << c.direction;
    EXPECT_EQ(viewPercent(0.504), 50);
    EXPECT_EQ(viewPercent(680.0 / 1200), 57);
    EXPECT_EQ(viewPercent(16), 1600);
}

TEST(viewerView, thePictureIsCentredWhereItFitsAndPannedWithoutGapsWhereNot)
{
    const viewSize picture = {200, 100};
    const viewSize window = {400, 200};
    viewPlace centred = viewCentred(1, picture, window);
    EXPECT_EQ(centred.left, 100);
    EXPECT_EQ(centred.top, 50);
    // At 3x (600 x 300) a pan may go no further than the edges.
    struct panCase {
        double left, top, clampedLeft, clampedTop;
    } pans[] = {{-50, -50, -50, -50}, {20, 10, 0, 0}, {-500, -500, -200, -100}, {-99.6, 0, -100, 0}};
    for (const panCase& p : pans) {
        viewPlace place = viewClamped({3, p.left, p.top}, picture, window);
        EXPECT_EQ(place.left, p.clampedLeft) << p.left;
        EXPECT_EQ(place.top, p.clampedTop) << p.top;
    }
    // Zooming about a point keeps the picture point under it.
    viewPlace zoomed = viewZoomedAbout({2, 0, 0}, 3, 100, 100);
    EXPECT_EQ(zoomed.scale, 3);
    EXPECT_EQ(zoomed.left, -50);
    EXPECT_EQ(zoomed.top, -50);
}

// A 2 x 1 picture: one red pixel and one transparent one.
struct paintedWindow {
    std::vector<uint32_t> pixels;
    int32_t width;
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y * width + x)]; }
};

paintedWindow paint(viewPlace place, viewLook look, viewSize size)
{
    static const uint32_t picture[2] = {0xFF0000, 0x123456};
    paintedWindow out{std::vector<uint32_t>(size_t(size.width * size.height), 1), size.width};
    viewPaint(viewPicture{picture, {2, 1}, 0x123456}, place, look,
              viewTarget{out.pixels.data(), size, size.width});
    return out;
}

TEST(viewerView, transparentPixelsShowTheChosenBackgroundOnlyUnderThePicture)
{
    struct backgroundCase {
        viewBackground background;
        uint32_t first, second; // under the transparent pixel, at two checker squares
    } cases[] = {
        {viewBackground::checkerboard, viewCheckerLight, viewCheckerDark},
        {viewBackground::black, 0x000000, 0x000000},
        {viewBackground::white, 0xFFFFFF, 0xFFFFFF},
        {viewBackground::gifColour, 0x00FF00, 0x00FF00},
    };
    for (const backgroundCase& c : cases) {
        SCOPED_TRACE(viewBackgroundName(c.background));
        // 16x at (4, 4): red 4..19, the transparent pixel 20..35, rows 4..19.
        paintedWindow w = paint({16, 4, 4}, {c.background, 0x00FF00, true}, {40, 24});
        EXPECT_EQ(w.at(4, 4), 0xFF0000u);
        EXPECT_EQ(w.at(19, 19), 0xFF0000u);
        EXPECT_EQ(w.at(20, 4), c.first);  // the checkerboard starts at the picture's corner
        EXPECT_EQ(w.at(28, 4), c.second); // one square on
        EXPECT_EQ(w.at(3, 4), viewSurround);
        EXPECT_EQ(w.at(36, 4), viewSurround);
        EXPECT_EQ(w.at(20, 20), viewSurround);
    }
}

TEST(viewerView, wholeZoomsAreExactAndFractionsBlendOnlyWhenSmooth)
{
    // 1.5x: window column 1 is centred on the picture's edge between the
    // red and the transparent pixel.
    paintedWindow nearest = paint({1.5, 0, 0}, {viewBackground::black, 0, false}, {3, 1});
    EXPECT_EQ(nearest.at(0, 0), 0xFF0000u);
    EXPECT_EQ(nearest.at(1, 0), 0x000000u);
    EXPECT_EQ(nearest.at(2, 0), 0x000000u);
    paintedWindow smooth = paint({1.5, 0, 0}, {viewBackground::white, 0, true}, {3, 1});
    EXPECT_EQ(smooth.at(0, 0), 0xFF0000u);
    const uint32_t between = smooth.at(1, 0);
    EXPECT_EQ(between >> 16, 0xFFu); // red over white: full red, part green and blue
    EXPECT_GT(between & 0xFF, 0u);
    EXPECT_LT(between & 0xFF, 0xFFu);
    EXPECT_EQ(smooth.at(2, 0), 0xFFFFFFu);
    // A whole zoom stays exact however smooth is set.
    paintedWindow whole = paint({2, 0, 0}, {viewBackground::white, 0, true}, {4, 2});
    EXPECT_EQ(whole.at(1, 1), 0xFF0000u);
    EXPECT_EQ(whole.at(2, 0), 0xFFFFFFu);
}

// Each character 10 pixels wide (the "…" too).
int32_t tenPerCharacter(const std::string& text)
{
    int32_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    return characters * 10;
}

TEST(viewerStatus, whatMattersComesFirstAndTheNameIsShortenedInTheMiddle)
{
    viewStatus status;
    status.frame = 2;
    status.frames = 5;
    status.delayMs = 80;
    status.percent = 79;
    status.play = 2;
    status.name = "holiday-beach.gif";
    const std::string full = "frame 3 of 5 | 80 ms | 79% | play 2 | holiday-beach.gif";
    EXPECT_EQ(viewStatusLine(status, 10000, tenPerCharacter), full);
    struct roomCase {
        int32_t room;
        std::string line;
    } rooms[] = {
        {int32_t(full.size()) * 10, full},
        {int32_t(full.size()) * 10 - 1, "frame 3 of 5 | 80 ms | 79% | play 2 | holiday-\u2026ach.gif"},
        {400, "frame 3 of 5 | 80 ms | 79% | play 2 | h\u2026"},
        {10, "frame 3 of 5 | 80 ms | 79% | play 2 | \u2026"},
    };
    for (const roomCase& r : rooms)
        EXPECT_EQ(viewStatusLine(status, r.room, tenPerCharacter), r.line) << r.room;

    status.paused = true;
    status.speed = 2;
    status.warnings = 3;
    status.index = 1;
    status.files = 4;
    EXPECT_EQ(
        viewStatusLine(status, 10000, tenPerCharacter),
        "frame 3 of 5 | 80 ms | 79% | play 2 | paused | speed 2 | damaged: 3 warnings | holiday-beach.gif [2/4]");
    status.warnings = 1;
    EXPECT_NE(viewStatusLine(status, 10000, tenPerCharacter).find("damaged: 1 warning |"), std::string::npos);
    status.problem = "not a GIF file";
    EXPECT_EQ(viewStatusLine(status, 10000, tenPerCharacter), "holiday-beach.gif [2/4]: not a GIF file");
}

TEST(viewerStatus, shorteningCutsWholeCharacters)
{
    EXPECT_EQ(shortenedInTheMiddle("abcdef", 6), "abcdef");
    EXPECT_EQ(shortenedInTheMiddle("abcdef", 4), "ab\u2026ef");
    EXPECT_EQ(shortenedInTheMiddle("abcdef", 3), "ab\u2026f");
    EXPECT_EQ(shortenedInTheMiddle("abcdef", 0), "\u2026");
    EXPECT_EQ(shortenedInTheMiddle("\u00e9t\u00e9-\u00e0-caf\u00e9", 4), "\u00e9t\u2026f\u00e9");
}

} // namespace

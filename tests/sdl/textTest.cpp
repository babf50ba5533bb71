// Text measuring, wrapping and drawing into a pixel buffer with the DejaVu
// faces, and the graceful failure when the font files are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/text/text.h"

namespace {

const textFont dialogFont = {textPixelsForPoints(8), false};
constexpr uint32_t background = 0x00FFFFFF;

struct canvas {
    int32_t width, height, pitch;
    std::vector<uint32_t> pixels;
    canvas(int32_t w, int32_t h, int32_t p) : width(w), height(h), pitch(p), pixels(size_t(p) * h, background) { }
    textPixelBuffer buffer() { return {pixels.data(), width, height, pitch}; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * pitch + x]; }
    int countChanged(const RECT& r) const
    {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += at(x, y) != background;
        return n;
    }
};

int32_t widthOf(const textFont& font, std::u16string_view text)
{
    int32_t w = -1, h = -1;
    EXPECT_TRUE(textMeasure(font, text, &w, &h));
    return w;
}

} // namespace

TEST(text, dialogFontIsTwentyOnePixelsOnTheHighResolutionScreen)
{
    EXPECT_EQ(textPixelsForPoints(8), 21);
    textLineMetrics m;
    ASSERT_TRUE(textGetLineMetrics(dialogFont, &m));
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
    EXPECT_GE(m.height, m.ascent + m.descent);
    EXPECT_GE(m.lineHeight, m.height - 1);
    EXPECT_GE(m.height, dialogFont.pixelSize);
}

TEST(text, widerTextMeasuresWider)
{
    EXPECT_EQ(widthOf(dialogFont, u""), 0);
    int32_t one = widthOf(dialogFont, u"About");
    int32_t two = widthOf(dialogFont, u"About PellandorPPC");
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);
    EXPECT_GT(widthOf({dialogFont.pixelSize * 2, false}, u"About"), one);
    EXPECT_GT(widthOf({dialogFont.pixelSize, true}, u"About"), one);
    // Characters outside the Basic Multilingual Plane arrive as surrogate pairs.
    EXPECT_GT(widthOf(dialogFont, u"a\u00e9\u20ac\U0001D11E"), widthOf(dialogFont, u"a"));
}

TEST(text, drawingChangesPixelsOnlyInsideTheClip)
{
    // A pitch wider than the width: the pixels past the width must stay untouched too.
    canvas c(200, 60, 230);
    RECT clip = {10, 5, 90, 40};
    ASSERT_TRUE(textDraw(c.buffer(), clip, 0, 0, 0x00000000, dialogFont, u"MWMWMWMWMWMWMW"));
    EXPECT_GT(c.countChanged(clip), 50);
    int outside = 0;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.pitch; ++x)
            if (!(x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom))
                outside += c.at(x, y) != background;
    EXPECT_EQ(outside, 0);
}

TEST(text, drawnPixelsTakeTheColourAndSitAtThePosition)
{
    canvas c(120, 60, 120);
    RECT all = {0, 0, 120, 60};
    int32_t w = 0, h = 0;
    ASSERT_TRUE(textMeasure(dialogFont, u"H", &w, &h));
    ASSERT_TRUE(textDraw(c.buffer(), all, 30, 20, 0x00FF0000, dialogFont, u"H"));
    // Everything drawn lies in the measured box, and the strongest pixel is pure red.
    EXPECT_EQ(c.countChanged({0, 0, 120, 20}), 0);
    EXPECT_EQ(c.countChanged({0, 0, 30, 60}), 0);
    EXPECT_EQ(c.countChanged({30 + w + 1, 0, 120, 60}), 0);
    EXPECT_GT(c.countChanged({30, 20, 30 + w, 20 + h}), 10);
    bool sawRed = false;
    for (uint32_t p : c.pixels) {
        sawRed |= p == 0x00FF0000;
        // Antialiased pixels mix red over white: red stays full, green equals blue.
        EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
    EXPECT_TRUE(sawRed);
}

TEST(text, drawingOutsideTheBufferOrWithAnEmptyClipIsHarmless)
{
    // The sanitizer builds catch any write past the buffer.
    struct drawCase {
        RECT clip;
        int32_t x, y;
        bool drawsSomething;
    } cases[] = {
        {{0, 0, 40, 30}, -500, -500, false},
        {{0, 0, 40, 30}, 5000, 10, false},
        {{-100, -100, 1000, 1000}, -10, -10, true}, // clip larger than the buffer
        {{20, 20, 10, 10}, 0, 0, false},            // inverted clip
        {{0, 0, 0, 0}, 0, 0, false},
    };
    for (const drawCase& d : cases) {
        canvas c(40, 30, 40);
        EXPECT_TRUE(textDraw(c.buffer(), d.clip, d.x, d.y, 0, dialogFont, u"Wide text to clip"));
        EXPECT_EQ(c.countChanged({0, 0, 40, 30}) > 0, d.drawsSomething) << d.x << "," << d.y;
    }
    canvas c(40, 30, 40);
    EXPECT_TRUE(textDraw(c.buffer(), {0, 0, 40, 30}, 0, 0, 0, dialogFont, u""));
    EXPECT_EQ(c.countChanged({0, 0, 40, 30}), 0);
}

TEST(text, wrapBreaksAtSpacesLineFeedsAndInsideLongWords)
{
    const std::u16string text = u"PellandorPPC Version 1.0 draws animated pictures";
    int32_t limit = widthOf(dialogFont, u"PellandorPPC Version");
    std::vector<textLine> lines;
    ASSERT_TRUE(textWrap(dialogFont, text, limit, &lines));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(text.substr(lines[0].start, lines[0].length), u"PellandorPPC Version");
    for (const textLine& l : lines) {
        EXPECT_LE(widthOf(dialogFont, std::u16string_view(text).substr(l.start, l.length)), limit);
        EXPECT_NE(text[l.start], u' ');
    }

    struct wrapCase {
        std::u16string text;
        std::vector<std::u16string> expected;
    } cases[] = {
        {u"", {u""}},
        {u"one\ntwo", {u"one", u"two"}},
        {u"one\r\ntwo", {u"one", u"two"}},
        {u"one\n\ntwo\n", {u"one", u"", u"two", u""}},
    };
    for (const wrapCase& w : cases) {
        ASSERT_TRUE(textWrap(dialogFont, w.text, 10000, &lines));
        std::vector<std::u16string> got;
        for (const textLine& l : lines)
            got.push_back(w.text.substr(l.start, l.length));
        EXPECT_EQ(got, w.expected);
    }

    // A word wider than the limit is cut, at least one character per line.
    ASSERT_TRUE(textWrap(dialogFont, u"WWWW", 1, &lines));
    EXPECT_EQ(lines.size(), 4u);
}

TEST(text, missingFontFilesFailGracefully)
{
    textSetFontFiles("/nonexistent/regular.ttf", "/nonexistent/bold.ttf");
    canvas c(50, 30, 50);
    int32_t w = 7, h = 7;
    textLineMetrics m;
    std::vector<textLine> lines(3);
    EXPECT_FALSE(textMeasure(dialogFont, u"abc", &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(textGetLineMetrics(dialogFont, &m));
    EXPECT_FALSE(textDraw(c.buffer(), {0, 0, 50, 30}, 0, 0, 0, dialogFont, u"abc"));
    EXPECT_EQ(c.countChanged({0, 0, 50, 30}), 0);
    EXPECT_FALSE(textWrap(dialogFont, u"abc", 100, &lines));
    EXPECT_TRUE(lines.empty());

    // A missing bold file falls back to the regular face made bold.
    textSetFontFiles(nullptr, "/nonexistent/bold.ttf");
    int32_t plain = widthOf(dialogFont, u"About");
    EXPECT_GT(widthOf({dialogFont.pixelSize, true}, u"About"), plain);
    textSetFontFiles(nullptr, nullptr);
    EXPECT_GT(widthOf(dialogFont, u"abc"), 0);
}

TEST(text, badSizesAreRefused)
{
    int32_t w, h;
    for (int32_t size : {0, -5, 100000})
        EXPECT_FALSE(textMeasure({size, false}, u"abc", &w, &h)) << size;
}

namespace {
// Open descriptors of this process: each open face holds its font file open.
int openDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
} // namespace

TEST(text, manySizesDrawAlikeWhileFewFacesStayOpen)
{
    // A dialog template may ask for any point size; faces past the cache's
    // few are closed and reopened on demand, drawing the same each time.
    struct drawn {
        int32_t width;
        std::vector<uint32_t> pixels;
    };
    auto draw = [](const textFont& font) {
        canvas c(400, 200, 400);
        int32_t w = 0, h = 0;
        EXPECT_TRUE(textMeasure(font, u"Ag", &w, &h));
        EXPECT_TRUE(textDraw(c.buffer(), {0, 0, 400, 200}, 0, 0, 0, font, u"Ag"));
        EXPECT_GT(c.countChanged({0, 0, 400, 200}), 0) << font.pixelSize;
        return drawn{w, c.pixels};
    };
    textShutdown();
    const int before = openDescriptors();
    const drawn dialog = draw(dialogFont);
    std::vector<drawn> first;
    for (int32_t size = 4; size < 84; ++size)
        for (bool bold : {false, true})
            first.push_back(draw({size, bold}));
    EXPECT_LE(openDescriptors() - before, 16);
    // Backwards, so the faces closed first are opened again; the dialog font
    // in between each time.
    for (int32_t size = 83; size >= 4; --size) {
        for (bool bold : {true, false}) {
            const drawn again = draw({size, bold});
            const drawn& was = first[size_t(size - 4) * 2 + bold];
            EXPECT_EQ(again.width, was.width) << size;
            EXPECT_TRUE(again.pixels == was.pixels) << size;
        }
        EXPECT_TRUE(draw(dialogFont).pixels == dialog.pixels);
    }
    EXPECT_LE(openDescriptors() - before, 16);
    EXPECT_GT(first.back().width, first.front().width);
}

// Every compositing rule as one row of small fixtures, each shown under every
// rule set: the classic frames (one bitmap per image, over the window 'S')
// beside the standard displayed frames (the RGBA canvas, '.' transparent) and
// the gif89a ones (the same canvas, the GIF89a text's framing).
#include <gtest/gtest.h>

#include <optional>

#include "frames/frameSequence.h"
#include "frames/rgbaPixel.h"
#include "tests/display/displayFixtures.h"
#include "tests/support/messageRecorder.h"

namespace {

// One image of a strip recipe: a 1-row image on a 3 x 1 screen whose global
// table is the test palette and whose background is white (3).
struct stripImage {
    std::vector<uint8_t> indices;
    uint16_t left = 0;
    int disposal = 0;
    int transparentIndex = -1; // -1: transparency off
    uint16_t delay = 10;
    bool control = true; // false: no graphic control extension
    std::vector<gifColor> localTable;
};

struct stripScreen {
    uint16_t width = 3;
    uint16_t height = 1;
    bool globalTable = true;
    bool loop = false;
};

std::vector<uint8_t> stripGif(const std::vector<stripImage>& images, const stripScreen& screen = {})
{
    gifWriter w;
    w.header().screen({.width = screen.width,
                       .height = screen.height,
                       .globalTable = screen.globalTable ? testPalette() : std::vector<gifColor>{},
                       .backgroundIndex = 3});
    if (screen.loop)
        w.loopForever();
    for (const stripImage& image : images) {
        if (image.control)
            w.graphicControl(
                {.disposalMethod = uint8_t(image.disposal),
                 .transparencyFlag = uint8_t(image.transparentIndex >= 0),
                 .delayTime = image.delay,
                 .transparentIndex = uint8_t(image.transparentIndex < 0 ? 0 : image.transparentIndex)});
        w.image({.left = image.left,
                 .width = uint16_t(image.indices.size()),
                 .height = uint16_t(image.indices.empty() ? 0 : 1),
                 .localTable = image.localTable},
                image.indices);
    }
    return w.trailer().bytes;
}

char canvasLetter(uint32_t pixel)
{
    if (!rgbaOpaque(pixel))
        return '.';
    const uint32_t surface = rgbaToSurfacePixel(pixel);
    const COLORREF colour = RGB(surface >> 16, (surface >> 8) & 0xFF, surface & 0xFF);
    static const std::pair<COLORREF, char> legend[] = {
        {testColor::red, 'R'},    {testColor::green, 'G'}, {testColor::blue, 'B'}, {testColor::white, 'W'},
        {testColor::yellow, 'Y'}, {testColor::cyan, 'C'},  {testColor::zero, 'K'},
    };
    for (const auto& [c, letter] : legend)
        if (c == colour)
            return letter;
    return '?';
}

// Rows of a picture joined with '/'.
std::string joined(const std::vector<std::string>& rows)
{
    std::string all;
    for (const std::string& row : rows)
        all += (all.empty() ? "" : "/") + row;
    return all;
}

// The classic frames of `gif` over the window, "-" for a frame not built.
std::vector<std::string> classicFrames(const std::vector<uint8_t>& gif, uint16_t width, uint16_t height)
{
    messageRecorder quiet;
    testSurface window(width, height);
    gifDisplayer d(initialDecodeCapacity);
    loadGif(d, gif, window.dc);
    std::vector<std::string> frames;
    for (int32_t g = 0; g < d.frameCount; ++g)
        frames.push_back(d.frameBitmaps[g] ? joined(frameLetters(d, g)) : "-");
    d.releaseResources();
    return frames;
}

struct standardFrame {
    std::string picture;
    uint32_t delayMs;
    uint32_t images;
    bool operator==(const standardFrame&) const = default;
};

void PrintTo(const standardFrame& f, std::ostream* out)
{
    *out << "{\"" << f.picture << "\", " << f.delayMs << ", " << f.images << "}";
}

// The displayed frames of an opened sequence, built from where it stands.
std::vector<standardFrame> framesShown(gifFrameSequence& sequence)
{
    std::vector<standardFrame> frames;
    while (sequence.next()) {
        std::vector<std::string> rows;
        for (uint32_t y = 0; y < sequence.height(); ++y) {
            std::string row;
            for (uint32_t x = 0; x < sequence.width(); ++x)
                row += canvasLetter(sequence.compositor.pixels[size_t(y) * sequence.width() + x]);
            rows.push_back(row);
        }
        const gifDisplayedFrame& shown = sequence.frames[size_t(sequence.shownFrame)];
        frames.push_back({joined(rows), shown.delayMs, shown.imageCount});
    }
    return frames;
}

// The displayed frames of `gif` under rules that read like browsers.
std::vector<standardFrame> standardFrames(const std::vector<uint8_t>& gif, gifRules rules = gifRules::standard)
{
    messageRecorder quiet;
    gifReader reader(initialDecodeCapacity);
    reader.rules = rules;
    reader.parseStream(gif.data(), uint32_t(gif.size()));
    gifFrameSequence sequence;
    sequence.open(reader);
    return framesShown(sequence);
}

struct ruleCase {
    const char* rule;
    std::vector<uint8_t> gif;
    std::vector<std::string> classic;
    std::vector<standardFrame> standard;
    stripScreen screen = {};
    std::optional<std::vector<standardFrame>> gif89a = {}; // not given: as standard
};

// A 1 x 5 interlaced image of R G B W Y, top to bottom.
std::vector<uint8_t> interlacedColumn()
{
    return gifWriter()
        .header()
        .screen({.width = 1, .height = 5, .globalTable = testPalette(), .backgroundIndex = 3})
        .image({.width = 1, .height = 5, .interlaceFlag = 1}, {0, 1, 2, 3, 4})
        .trailer()
        .bytes;
}

// The 1 x 5 interlaced column of interlacedColumn, its data ending after the
// first two stored rows (image rows 0 and 4: R and Y); with a transparent
// index (5, which it does not use) when `transparent`.
std::vector<uint8_t> cutInterlacedColumn(bool transparent = false)
{
    gifWriter w;
    w.header().screen({.width = 1, .height = 5, .globalTable = testPalette(), .backgroundIndex = 3});
    if (transparent)
        w.graphicControl({.transparencyFlag = 1, .transparentIndex = 5});
    return w.imageDescriptor({.width = 1, .height = 5, .interlaceFlag = 1})
        .imageData(3, gifLzwEncode({0, 4}, {.minimumCodeSize = 3}))
        .trailer()
        .bytes;
}

// A full green image, then a 3 x 1 blue one whose data ends after two pixels.
std::vector<uint8_t> shortData()
{
    return gifWriter()
        .header()
        .screen({.width = 3, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3})
        .graphicControl({.delayTime = 10})
        .image({.width = 3, .height = 1}, {1, 1, 1})
        .graphicControl({.delayTime = 10})
        .imageDescriptor({.width = 3, .height = 1})
        .imageData(2, gifLzwEncode({2, 2}, {.minimumCodeSize = 2}))
        .trailer()
        .bytes;
}

std::vector<ruleCase> ruleCases()
{
    const std::vector<gifColor> cyanYellow = {{0, 255, 255}, {255, 255, 0}};
    return {
        {"the canvas starts transparent; the background index is not drawn",
         stripGif({{.indices = {0, 1}, .left = 1}}),
         {"WRG"},
         {{".RG", 100, 1}}},
        {"a transparent pixel leaves the previous frame, whatever the background index",
         stripGif({{.indices = {0, 0, 0}}, {.indices = {1, 2, 1}, .transparentIndex = 1}}),
         {"RRR", "WBW"},
         {{"RRR", 100, 1}, {"RBR", 100, 1}}},
        {"a transparent pixel over nothing stays transparent",
         stripGif({{.indices = {3, 2, 3}, .transparentIndex = 3}}),
         {"SBS"},
         {{".B.", 100, 1}}},
        {"a local table wins over the global one; an index past its declared entries is opaque black",
         stripGif({{.indices = {0, 1, 2}, .localTable = cyanYellow}}),
         {"CYK"},
         {{"CYK", 100, 1}}},
        {"an image with no table at all is opaque black (classic: the last local table's colours)",
         stripGif({{.indices = {0, 1, 2}, .localTable = cyanYellow}, {.indices = {1, 1, 1}}},
                  {.globalTable = false}),
         {"CYK", "YYY"},
         {{"CYK", 100, 1}, {"KKK", 100, 1}},
         {.globalTable = false}},
        {"a first image reaching past the screen grows the canvas (classic: clipped to the screen)",
         stripGif({{.indices = {0, 1}, .left = 2}}),
         {"WWR"},
         {{"..RG", 100, 1}}},
        {"a later image reaching past the canvas is clipped to it",
         stripGif({{.indices = {0, 0, 0}}, {.indices = {1, 2}, .left = 2}}),
         {"RRR", "WWG"},
         {{"RRR", 100, 1}, {"RRG", 100, 1}}},
        {"disposal 0 leaves the image for the next frame",
         stripGif({{.indices = {0, 0, 0}, .disposal = 0}, {.indices = {2}, .left = 1}}),
         {"RRR", "WBW"},
         {{"RRR", 100, 1}, {"RBR", 100, 1}}},
        {"disposal 1 leaves the image for the next frame",
         stripGif({{.indices = {0, 0, 0}, .disposal = 1}, {.indices = {2}, .left = 1}}),
         {"RRR", "RBR"},
         {{"RRR", 100, 1}, {"RBR", 100, 1}}},
        {"disposal 4 puts back what the rectangle held, like 3; 7 leaves the image",
         stripGif({{.indices = {0, 0, 0}, .disposal = 1},
                   {.indices = {1}, .left = 1, .disposal = 4},
                   {.indices = {2}, .left = 2, .disposal = 7},
                   {.indices = {3}, .left = 0}}),
         {"RRR", "RGR", "RRB", "WRR"},
         {{"RRR", 100, 1}, {"RGR", 100, 1}, {"RRB", 100, 1}, {"WRB", 100, 1}}},
        {"disposals 4 to 7 before an image covering their rectangle",
         stripGif({{.indices = {0, 0, 0}, .disposal = 4},
                   {.indices = {1, 1, 1}, .disposal = 7},
                   {.indices = {2}, .left = 1}}),
         {"RRR", "GGG", "WBW"},
         {{"RRR", 100, 1}, {"GGG", 100, 1}, {"GBG", 100, 1}}},
        {"disposal 2 clears the image's rectangle to transparent",
         stripGif({{.indices = {0, 0}, .disposal = 1},
                   {.indices = {1, 1}, .left = 1, .disposal = 2},
                   {.indices = {2}, .left = 2}}),
         {"RRW", "RGG", "RSB"},
         {{"RR.", 100, 1}, {"RGG", 100, 1}, {"R.B", 100, 1}}},
        {"disposal 3 puts back what the rectangle held before the image",
         stripGif({{.indices = {0, 0, 0}, .disposal = 1},
                   {.indices = {1, 1}, .left = 1, .disposal = 3},
                   {.indices = {2}, .left = 0}}),
         {"RRR", "RGG", "BRR"},
         {{"RRR", 100, 1}, {"RGG", 100, 1}, {"BRR", 100, 1}}},
        {"disposal 3 on a first image puts back transparency",
         stripGif({{.indices = {1, 1, 1}, .disposal = 3}, {.indices = {2}, .left = 1}}),
         {"GGG", "KBK"},
         {{"GGG", 100, 1}, {".B.", 100, 1}}},
        {"every image is a frame with its own delay; gif89a: images with delay 0 are shown together with the "
         "images after them",
         stripGif({{.indices = {0, 0, 0}, .delay = 0},
                   {.indices = {1}, .left = 1, .delay = 20},
                   {.indices = {2}, .left = 2, .delay = 0}}),
         {"RRR", "WGW", "WWB"},
         {{"RRR", 0, 1}, {"RGR", 200, 1}, {"RGB", 0, 1}},
         {},
         {{{"RGR", 200, 2}, {"RGB", 0, 1}}}},
        {"an image without a graphic control is a frame of delay 0; gif89a: it is shown together with the "
         "images after it",
         stripGif({{.indices = {0, 0, 0}, .control = false}, {.indices = {1}, .left = 1, .delay = 5}}),
         {"RRR", "WGW"},
         {{"RRR", 0, 1}, {"RGR", 50, 1}},
         {},
         {{{"RGR", 50, 2}}}},
        {"no delay anywhere: each image a frame of delay 0; gif89a: one frame of all the images",
         stripGif({{.indices = {0}, .delay = 0}, {.indices = {1}, .left = 1, .delay = 0}}),
         {"RWW", "WGW"},
         {{"R..", 0, 1}, {"RG.", 0, 1}},
         {},
         {{{"RG.", 0, 2}}}},
        {"no delay anywhere but a loop extension: each image a frame of delay 0; gif89a: of 100 ms",
         stripGif({{.indices = {0}, .delay = 0}, {.indices = {1}, .left = 1, .delay = 0}}, {.loop = true}),
         {"RWW", "WGW"},
         {{"R..", 0, 1}, {"RG.", 0, 1}},
         {},
         {{{"R..", 100, 1}, {"RG.", 100, 1}}}},
        {"an image of width 0 draws nothing but its delay and disposal count",
         stripGif({{.indices = {0, 0, 0}, .disposal = 1},
                   {.indices = {}, .disposal = 2, .delay = 30},
                   {.indices = {2}, .left = 1}}),
         {"RRR", "RRR", "RBR"},
         {{"RRR", 100, 1}, {"RRR", 300, 1}, {"RBR", 100, 1}}},
        {"interlaced rows land on their image rows",
         interlacedColumn(),
         {"R/G/B/W/Y"},
         {{"R/G/B/W/Y", 0, 1}},
         {.width = 1, .height = 5}},
        {"a cut interlaced first image: each row not decoded is the decoded row above (classic: black)",
         cutInterlacedColumn(),
         {"K/K/K/K/K"},
         {{"R/R/R/R/Y", 0, 1}},
         {.width = 1, .height = 5}},
        {"a cut interlaced first image with a transparent index is not filled",
         cutInterlacedColumn(true),
         {"K/K/K/K/K"},
         {{"R/./././Y", 0, 1}},
         {.width = 1, .height = 5}},
        {"data that ends early draws the pixels it has and leaves the rest of the rectangle",
         shortData(),
         {"GGG", "KKK"},
         {{"GGG", 100, 1}, {"BBG", 100, 1}}},
    };
}

} // namespace

TEST(compositingRules, eachRuleUnderEveryRuleSet)
{
    for (const ruleCase& c : ruleCases()) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(classicFrames(c.gif, c.screen.width, c.screen.height), c.classic);
        EXPECT_EQ(standardFrames(c.gif), c.standard);
        EXPECT_EQ(standardFrames(c.gif, gifRules::gif89a), c.gif89a.value_or(c.standard)) << "gif89a";
    }
}

// A canvas painted in memory the reader gives (a bitmap's own, at zoom 1)
// shows the same frames, whatever that memory held, and keeps none of its own.
TEST(compositingRules, aCanvasInMemoryGivenShowsWhatItsOwnWould)
{
    for (const ruleCase& c : ruleCases()) {
        SCOPED_TRACE(c.rule);
        messageRecorder quiet;
        gifReader reader(initialDecodeCapacity);
        reader.rules = gifRules::standard;
        reader.parseStream(c.gif.data(), uint32_t(c.gif.size()));
        std::vector<uint32_t> given(size_t(reader.screenDescriptor.width) * reader.screenDescriptor.height,
                                    rgbaPixel(9, 9, 9, 255));
        gifFrameSequence sequence;
        sequence.compositor.layout.pixels = given.data();
        sequence.open(reader);
        EXPECT_EQ(sequence.compositor.pixels, given.data());
        EXPECT_TRUE(sequence.compositor.ownPixels.empty());
        EXPECT_EQ(framesShown(sequence), c.standard);
        sequence.reset();
        EXPECT_EQ(framesShown(sequence), c.standard) << "played again";
    }
}

TEST(compositingRules, playingHoldsFramesOfTenMillisecondsOrLessForOneHundred)
{
    const struct {
        uint32_t fileMs, playedMs;
    } cases[] = {{0, 100}, {10, 100}, {20, 20}, {100, 100}, {650, 650}};
    for (const auto& c : cases)
        EXPECT_EQ(playbackDelayMs(c.fileMs), c.playedMs) << c.fileMs;
}

TEST(compositingRules, aLogicalScreenPastTheCanvasLimitGetsNoCanvasAndNoFrames)
{
    // A header may ask for 65535 x 65535 (16 GiB of RGBA): refused before
    // anything is allocated, as is a small screen past a small limit.
    const struct {
        uint16_t width, height;
        uint64_t limit;
        size_t frames;
    } cases[] = {{65535, 65535, gifDefaultCanvasPixelLimit, 0}, {3, 1, 2, 0}, {3, 1, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", limit " +
                     std::to_string(c.limit));
        std::vector<uint8_t> gif =
            gifWriter()
                .header()
                .screen({.width = c.width, .height = c.height, .globalTable = testPalette()})
                .image({.width = 1, .height = 1}, {0})
                .trailer()
                .bytes;
        gifReader reader(initialDecodeCapacity);
        reader.rules = gifRules::standard;
        ASSERT_EQ(reader.parseStream(gif.data(), uint32_t(gif.size())), 1);
        gifFrameSequence sequence;
        sequence.compositor.canvasPixelLimit = c.limit;
        sequence.open(reader);
        EXPECT_EQ(sequence.frames.size(), c.frames);
        EXPECT_EQ(sequence.next(), c.frames > 0);
        if (c.frames == 0) {
            EXPECT_EQ(sequence.compositor.pixels, nullptr);
            EXPECT_EQ(sequence.result, 0);
            ASSERT_FALSE(reader.warnings.empty());
            EXPECT_NE(reader.warnings.back().find("past the canvas limit"), std::string::npos);
        }
    }
}

// What the compositor reports as changed after each displayed frame: the
// area a reader repaints, and the part of it where what lies beneath
// transparent pixels must be shown again (a reader that keeps its own copy
// relies on pixels outside it only ever turning opaque).
TEST(compositingRules, eachFrameReportsWhatChangedAndWhatWasUncovered)
{
    struct rect {
        uint32_t left, width; // on the 3 x 1 strip
    };
    struct changeCase {
        const char* name;
        std::vector<stripImage> images;
        rect area, uncovered; // of the second frame
    };
    const changeCase cases[] = {
        {"left in place: only drawn",
         {{.indices = {0}, .disposal = 1}, {.indices = {1}, .left = 2}},
         {2, 1},
         {0, 0}},
        {"transparent pixels drawn: still only drawn",
         {{.indices = {0, 1, 2}, .disposal = 1}, {.indices = {3, 1}, .left = 1, .transparentIndex = 1}},
         {1, 2},
         {0, 0}},
        {"cleared to transparent",
         {{.indices = {0, 1}, .disposal = 2}, {.indices = {2}, .left = 2}},
         {0, 3},
         {0, 2}},
        {"put back",
         {{.indices = {0}, .disposal = 1}, {.indices = {1}, .left = 1, .disposal = 3}, {.indices = {2}}},
         {0, 2},
         {1, 1}},
    };
    for (const changeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> gif = stripGif(c.images);
        messageRecorder quiet;
        gifReader reader(initialDecodeCapacity);
        reader.rules = gifRules::standard;
        ASSERT_EQ(reader.parseStream(gif.data(), uint32_t(gif.size())), 1);
        gifFrameSequence sequence;
        sequence.open(reader);
        ASSERT_TRUE(sequence.next());
        const gifCanvasChange first = sequence.compositor.takeChanged();
        EXPECT_EQ(first.area.width, 3u); // a new canvas: all of it, uncovered
        EXPECT_EQ(first.uncovered.width, 3u);
        // "put back" shows its third image as the second displayed frame's
        // change from the second: step to the frame before the one examined.
        while (sequence.shownFrame + 2 < int32_t(c.images.size())) {
            ASSERT_TRUE(sequence.next());
            sequence.compositor.takeChanged();
        }
        ASSERT_TRUE(sequence.next());
        const gifCanvasChange change = sequence.compositor.takeChanged();
        EXPECT_EQ(change.area.left, c.area.left);
        EXPECT_EQ(change.area.width, c.area.width);
        EXPECT_EQ(change.uncovered.width, c.uncovered.width);
        if (c.uncovered.width != 0) {
            EXPECT_EQ(change.uncovered.left, c.uncovered.left);
        }
        EXPECT_EQ(sequence.compositor.takeChanged().area.width, 0u); // taken: nothing until the next frame
        sequence.reset();
        EXPECT_EQ(sequence.compositor.takeChanged().uncovered.width, 3u);
    }
}

// A canvas is cleared when its first image is drawn, and not at all when that
// image covers it opaquely: a sequence opened again on a canvas of the same
// size, or played again after reset, shows exactly what a new one shows,
// whatever the first image leaves undrawn (a smaller image, a transparent
// index, data that stops short, an image of no pixels).
TEST(compositingRules, aCanvasUsedBeforeShowsNothingOfItsPastFrames)
{
    gifWriter cut;
    cut.header().screen({.width = 3, .height = 1, .globalTable = testPalette()});
    cut.imageDescriptor({.width = 3, .height = 1})
        .imageData(2, gifLzwEncode({1}, {.minimumCodeSize = 2}))
        .trailer();
    const struct {
        const char* what;
        std::vector<uint8_t> gif;
    } cases[] = {
        {"a smaller first image", stripGif({{.indices = {1, 2}, .left = 1}})},
        {"a transparent first image", stripGif({{.indices = {0, 1, 2}, .transparentIndex = 1}})},
        {"a first image cut short", cut.bytes},
        {"a first image of no pixels", stripGif({{.indices = {}}, {.indices = {2}, .left = 2}})},
        {"a covering first image",
         stripGif({{.indices = {0, 1, 2}}, {.indices = {1}, .disposal = 2}, {.indices = {2}}})},
        {"a covering first image with disposal 3, which puts back the cleared canvas",
         stripGif({{.indices = {0, 1, 2}, .disposal = 3},
                   {.indices = {2}, .disposal = 1},
                   {.indices = {1}, .left = 2}})},
        {"a covering first image with disposal 4, read as 3", stripGif({{.indices = {0, 1, 2}, .disposal = 4},
                                                                        {.indices = {2}, .disposal = 1},
                                                                        {.indices = {1}, .left = 2}})},
    };
    // Every pixel opaque, so anything left of it shows.
    const std::vector<uint8_t> opaque = stripGif({{.indices = {3, 3, 3}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<standardFrame> expected = standardFrames(c.gif);
        messageRecorder quiet;
        gifReader before(initialDecodeCapacity), reader(initialDecodeCapacity);
        before.rules = reader.rules = gifRules::standard;
        before.parseStream(opaque.data(), uint32_t(opaque.size()));
        reader.parseStream(c.gif.data(), uint32_t(c.gif.size()));
        gifFrameSequence sequence;
        sequence.open(before);
        ASSERT_TRUE(sequence.next());
        sequence.open(reader);
        EXPECT_EQ(framesShown(sequence), expected) << "opened again";
        sequence.reset();
        EXPECT_EQ(framesShown(sequence), expected) << "played again";
    }
}

// The frame compositor, pixel by pixel through the software surfaces: base
// choice, transparency, every disposal method, palette choice and skipping,
// clipping, zoom squares, interlace placement, delays and bad data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gif/gifMemory.h"
#include "platform/software/surfaceAccess.h"
#include "tests/display/displayFixtures.h"
#include "tests/support/messageRecorder.h"

namespace {

// `rows` with every letter drawn as a zoom x zoom square.
std::vector<std::string> zoomed(const std::vector<std::string>& rows, int zoom)
{
    // Each row is widened first and then repeated, so {"WR"} at zoom 2 becomes {"WWRR", "WWRR"},
    // the same layout frameLetters returns for a zoomed frame.
    std::vector<std::string> result;
    for (const std::string& row : rows) {
        std::string wide;
        for (char c : row)
            wide += std::string(size_t(zoom), c);
        for (int i = 0; i < zoom; ++i)
            result.push_back(wide);
    }
    return result;
}

// One frame of a recipe on a 3 x 1 screen with the test palette as global
// table and white (3) as background.
struct frameRecipe {
    int disposal = -1;         // -1: no graphic control extension at all
    int transparentIndex = -1; // -1: transparency off
    uint16_t left = 0;
    std::vector<uint8_t> indices;
};

// Turns recipes into a stream of one-row images, each as wide as its list of indices. A recipe
// with neither disposal nor transparency writes no graphic control at all, which is a different
// input from a control with disposal 0.
std::vector<uint8_t> stripGif(const std::vector<frameRecipe>& frames)
{
    gifWriter w;
    w.header().screen({.width = 3, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3});
    for (const frameRecipe& f : frames) {
        // One of the two settings is enough to write the extension, and the other then falls back
        // to 0. A recipe with only transparentIndex 5 gets disposal 0, flag 1 and index 5.
        if (f.disposal >= 0 || f.transparentIndex >= 0)
            w.graphicControl({.disposalMethod = uint8_t(f.disposal < 0 ? 0 : f.disposal),
                              .transparencyFlag = uint8_t(f.transparentIndex >= 0),
                              .transparentIndex = uint8_t(f.transparentIndex < 0 ? 0 : f.transparentIndex)});
        w.image({.left = f.left, .width = uint16_t(f.indices.size()), .height = 1}, f.indices);
    }
    return w.trailer().bytes;
}

// Shared by every compositor test. TearDown also runs after a failed ASSERT, so the member
// displayer gives its surfaces back on each path; displayers made inside a test body are released
// there. `messages` is declared first and therefore outlives the displayer.
class frameCompositor : public testing::Test {
protected:
    void TearDown() override { displayer.releaseResources(); }

    messageRecorder messages;
    gifDisplayer displayer{initialDecodeCapacity};
};

} // namespace

TEST_F(frameCompositor, oneImageOverTheBackgroundAtEveryZoom)
{
    // Zooms of 1 or less are taken as 1.
    struct {
        int32_t requested;
        int32_t stored;
    } cases[] = {{0, 1}, {1, 1}, {-5, 1}, {2, 2}, {3, 3}};
    std::vector<uint8_t> gif =
        gifWriter()
            .header()
            .screen({.width = 4, .height = 2, .globalTable = testPalette(), .backgroundIndex = 3})
            .image({.left = 1, .top = 1, .width = 2, .height = 1}, {0, 1})
            .trailer()
            .bytes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        testSurface window(16, 8);
        gifDisplayer d(initialDecodeCapacity);
        ASSERT_EQ(loadGif(d, gif, window.dc, 1, c.requested), 1);
        EXPECT_EQ(d.zoom, c.stored);
        EXPECT_EQ(d.frameCount, 1);
        EXPECT_EQ(d.frameDelays[0], 100u); // no graphic control: 100 ms
        EXPECT_EQ(frameLetters(d, 0), zoomed({"WWWW", "WRGW"}, c.stored));
        d.releaseResources();
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(frameCompositor, delaysAreScaledToMilliseconds)
{
    gifWriter w;
    w.header().screen({.width = 1, .height = 1, .globalTable = testPalette()});
    // Stream delays count hundredths of a second and are multiplied by 10: 5 becomes 50 ms and 300
    // becomes 3000 ms. A delay of 0 becomes 100 ms, the same as a frame without a graphic control.
    for (uint16_t delay : {0, 5, 300}) {
        w.graphicControl({.delayTime = delay});
        w.image({}, {0});
    }
    testSurface window(1, 1);
    ASSERT_EQ(loadGif(displayer, w.trailer().bytes, window.dc), 1);
    ASSERT_EQ(displayer.frameCount, 3);
    EXPECT_EQ(displayer.frameDelays[0], 100u);
    EXPECT_EQ(displayer.frameDelays[1], 50u);
    EXPECT_EQ(displayer.frameDelays[2], 3000u);
}

TEST_F(frameCompositor, transparentPixelsShowTheBaseTheyStartFrom)
{
    // Placed at (2, 1) on a window whose pixel (2, 1) is the marker: the
    // snapshot is read from the animation's origin, not from (0, 0).
    struct {
        const char* name;
        uint8_t transparentIndex;
        std::vector<uint8_t> indices;
        // The background index is 3 in both cases. With 3 also transparent, the base is the
        // window: marker, painted red, plain window, "MRS". With 2 transparent, the base is the
        // background colour, so the outer pixels are white, "WRW".
        std::string expected;
    } cases[] = {
        {"transparent is the background index: the window shows", 3, {3, 0, 3}, "MRS"},
        {"transparent differs: the background colour shows", 2, {2, 0, 2}, "WRW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> gif =
            gifWriter()
                .header()
                .screen({.width = 3, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3})
                .graphicControl({.transparencyFlag = 1, .transparentIndex = c.transparentIndex})
                .image({.width = 3, .height = 1}, c.indices)
                .trailer()
                .bytes;
        // The marker sits exactly at the animation's origin. A base taken from the window's (0, 0)
        // would show S where M is expected.
        testSurface window(8, 4, 2, 1);
        gifDisplayer d(initialDecodeCapacity);
        ASSERT_EQ(loadGif(d, gif, window.dc, 1, 1, 2, 1), 1);
        EXPECT_EQ(frameLetters(d, 0), std::vector<std::string>{c.expected});
        // The snapshot covers the window from (0, 0) to the animation's far corner.
        EXPECT_EQ(dcLetters(d.snapshotDc, 0, 0, 5, 2), (std::vector<std::string>{"SSSSS", "SSMSS"}));
        // Each case has its own displayer, so its surfaces are released here and not by TearDown.
        d.releaseResources();
    }
}

TEST_F(frameCompositor, disposalDecidesWhatTheNextFrameStartsFrom)
{
    // The last frame of each recipe is transparent (index 5) but for its
    // right pixel, so it shows the base it started from. A previous canvas
    // never filled reads as zero (K); restored areas show the window (S).
    const frameRecipe lastFrame = {.transparentIndex = 5, .indices = {5, 5, 1}};
    struct {
        const char* name;
        std::vector<frameRecipe> frames;
        std::string expected;
    } cases[] = {
        {"0: background", {{.disposal = 0, .left = 1, .indices = {0}}, lastFrame}, "WWG"},
        {"1: left in place", {{.disposal = 1, .left = 1, .indices = {0}}, lastFrame}, "WRG"},
        {"2: the image's rectangle restored to the window",
         {{.disposal = 2, .left = 1, .indices = {0}}, lastFrame},
         "KSG"},
        {"3: previous canvas, never filled", {{.disposal = 3, .left = 1, .indices = {0}}, lastFrame}, "KKG"},
        {"4", {{.disposal = 4, .left = 1, .indices = {0}}, lastFrame}, "WWG"},
        {"5", {{.disposal = 5, .left = 1, .indices = {0}}, lastFrame}, "WWG"},
        {"6", {{.disposal = 6, .left = 1, .indices = {0}}, lastFrame}, "WWG"},
        {"7", {{.disposal = 7, .left = 1, .indices = {0}}, lastFrame}, "WWG"},
        {"none", {{.left = 1, .indices = {0}}, lastFrame}, "WWG"},
        {"3 after 1: the picture 1 left",
         {{.disposal = 1, .left = 1, .indices = {0}}, {.disposal = 3, .indices = {0, 1, 2}}, lastFrame},
         "WRG"},
        {"2 after 1: only the rectangle shows the window",
         {{.disposal = 1, .indices = {0, 0, 0}}, {.disposal = 2, .left = 1, .indices = {1}}, lastFrame},
         "RSG"},
        {"4 after 1 keeps starting from the previous canvas",
         {{.disposal = 1, .left = 1, .indices = {0}},
          {.disposal = 4, .transparentIndex = 5, .indices = {5, 5, 5}},
          lastFrame},
         "WRG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testSurface window(3, 1);
        gifDisplayer d(initialDecodeCapacity);
        ASSERT_EQ(loadGif(d, stripGif(c.frames), window.dc), 1);
        EXPECT_EQ(frameLetters(d, d.frameCount - 1), std::vector<std::string>{c.expected});
        d.releaseResources();
    }
}

TEST_F(frameCompositor, paletteComesFromLocalGlobalOrLastLocalTable)
{
    // The two local tables share no colour, so each letter tells which table a pixel was resolved
    // with.
    std::vector<gifColor> yellowCyan = {{255, 255, 0}, {0, 255, 255}};
    std::vector<gifColor> blueWhite = {{0, 0, 255}, {255, 255, 255}};
    // Screen without a global table; a frame with no table takes the colours
    // of the latest frame that had one.
    std::vector<uint8_t> gif = gifWriter()
                                   .header()
                                   .screen({.width = 2, .height = 1})
                                   .image({.width = 2, .height = 1, .localTable = yellowCyan}, {0, 1})
                                   .image({.width = 2, .height = 1}, {1, 0})
                                   .image({.width = 2, .height = 1, .localTable = blueWhite}, {0, 1})
                                   .image({.width = 2, .height = 1}, {1, 1})
                                   .trailer()
                                   .bytes;
    testSurface window(2, 1);
    ASSERT_EQ(loadGif(displayer, gif, window.dc), 1);
    EXPECT_EQ(frameLetters(displayer, 0), std::vector<std::string>{"YC"});
    // Frame 1 has no table and reads its indices 1, 0 through the yellow and cyan table of frame
    // 0: "CY".
    EXPECT_EQ(frameLetters(displayer, 1), std::vector<std::string>{"CY"});
    EXPECT_EQ(frameLetters(displayer, 2), std::vector<std::string>{"BW"});
    // Index 1 is white in the table of frame 2. Had the first local table stayed in use, this
    // frame would read "CC".
    EXPECT_EQ(frameLetters(displayer, 3), std::vector<std::string>{"WW"});

    // With a global table, a local table still wins, and the global one
    // serves a frame without a table of its own.
    gifDisplayer withGlobal(initialDecodeCapacity);
    // A second displayer is needed because the first one still holds its frames, and a load
    // without a release changes nothing.
    gif = gifWriter()
              .header()
              .screen({.width = 2, .height = 1, .globalTable = testPalette()})
              .image({.width = 2, .height = 1, .localTable = yellowCyan}, {0, 1})
              .image({.width = 2, .height = 1}, {0, 1})
              .trailer()
              .bytes;
    ASSERT_EQ(loadGif(withGlobal, gif, window.dc), 1);
    EXPECT_EQ(frameLetters(withGlobal, 0), std::vector<std::string>{"YC"});
    // With a global table present, the local table of frame 0 is not carried over: indices 0, 1
    // give "RG" and not "YC".
    EXPECT_EQ(frameLetters(withGlobal, 1), std::vector<std::string>{"RG"});
    withGlobal.releaseResources();
}

TEST_F(frameCompositor, framesWithoutAnyPaletteAreSkipped)
{
    std::vector<gifColor> redGreen = {{255, 0, 0}, {0, 255, 0}};
    // No global table. Frame 0 has no table either: it is skipped, and its
    // disposal 3 must not make frame 1 start from the (empty) previous canvas:
    // frame 1's transparent pixel, the background index, shows the window.
    std::vector<uint8_t> gif = gifWriter()
                                   .header()
                                   .screen({.width = 2, .height = 1, .backgroundIndex = 0})
                                   .graphicControl({.disposalMethod = 3, .delayTime = 7})
                                   .image({.width = 2, .height = 1}, {1, 1})
                                   .graphicControl({.transparencyFlag = 1, .transparentIndex = 0})
                                   .image({.width = 2, .height = 1, .localTable = redGreen}, {0, 1})
                                   .image({.width = 2, .height = 1}, {1, 0})
                                   .trailer()
                                   .bytes;
    testSurface window(2, 1);
    ASSERT_EQ(loadGif(displayer, gif, window.dc), 1);
    // A skipped image still counts and keeps its number, so code that walks the frames has to
    // expect null handles in between.
    EXPECT_EQ(displayer.frameCount, 3);
    EXPECT_EQ(displayer.frameBitmaps[0], nullptr);
    EXPECT_EQ(displayer.frameDcs[0], nullptr);
    EXPECT_EQ(displayer.frameSavedObjects[0], nullptr);
    // The stream gives this image a delay of 7, which would be 70 ms. The 0 shows that the skip
    // happens before the delay is stored.
    EXPECT_EQ(displayer.frameDelays[0], 0u); // a skipped frame keeps the delay it had
    // Index 0 is both transparent and background, so the first pixel shows the window, S. Starting
    // from the unfilled previous canvas would give K.
    EXPECT_EQ(frameLetters(displayer, 1), std::vector<std::string>{"SG"});
    // Frame 2 has no table either, but by now frame 1 has supplied one, so indices 1, 0 give "GR".
    EXPECT_EQ(frameLetters(displayer, 2), std::vector<std::string>{"GR"});
    EXPECT_TRUE(messages.messages().empty());

    // When the last frame handled is skipped, the result is 0.
    gifDisplayer lastSkipped(initialDecodeCapacity);
    gif = gifWriter().header().screen({.width = 1, .height = 1}).image({}, {0}).trailer().bytes;
    // The result follows the last frame handled, not the file: the image is parsed and counted,
    // yet 0 comes back because it has no colours.
    EXPECT_EQ(loadGif(lastSkipped, gif, window.dc), 0);
    EXPECT_EQ(lastSkipped.frameCount, 1);
    EXPECT_EQ(lastSkipped.frameBitmaps[0], nullptr);
    lastSkipped.releaseResources();
}

TEST_F(frameCompositor, indexesPickTheirOwnEntryOfTheChosenTable)
{
    // All 256 entries of a table are copied: index 255 takes entry 255.
    std::vector<gifColor> table(256);
    table[255] = {255, 255, 0};
    std::vector<uint8_t> gif =
        gifWriter()
            .header()
            .screen({.width = 2, .height = 1, .globalTable = table})
            .image({.width = 2, .height = 1}, {255, 0})
            // A 2-entry local table: index 3 lies past what it declares
            // and has no colour of its own (zero), not the global one.
            .image({.width = 2, .height = 1, .localTable = {{255, 0, 0}, {0, 255, 0}}}, {3, 1})
            .trailer()
            .bytes;
    testSurface window(2, 1);
    ASSERT_EQ(loadGif(displayer, gif, window.dc), 1);
    EXPECT_EQ(frameLetters(displayer, 0), std::vector<std::string>{"YK"});
    EXPECT_EQ(frameLetters(displayer, 1), std::vector<std::string>{"KG"});
}

TEST_F(frameCompositor, imagesAreClippedToTheLogicalScreen)
{
    struct {
        const char* name;
        gifFrame frame;
        std::vector<uint8_t> indices;
        std::vector<std::string> expected; // GIF pixels, before the zoom of 2
    } cases[] = {
        {"past the right and bottom edges",
         {.left = 2, .top = 1, .width = 2, .height = 2},
         {0, 1, 2, 0},
         {"WWW", "WWR"}},
        {"wholly to the right", {.left = 5, .top = 0, .width = 2, .height = 1}, {0, 1}, {"WWW", "WWW"}},
        {"wholly below", {.left = 0, .top = 2, .width = 1, .height = 1}, {0}, {"WWW", "WWW"}},
        {"at its place", {.left = 1, .top = 1, .width = 2, .height = 1}, {2, 0}, {"WWW", "WBR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> gif =
            gifWriter()
                .header()
                .screen({.width = 3, .height = 2, .globalTable = testPalette(), .backgroundIndex = 3})
                .image(c.frame, c.indices)
                .trailer()
                .bytes;
        testSurface window(6, 4);
        gifDisplayer d(initialDecodeCapacity);
        ASSERT_EQ(loadGif(d, gif, window.dc, 1, 2), 1);
        EXPECT_EQ(frameLetters(d, 0), zoomed(c.expected, 2));
        d.releaseResources();
    }
}

// Builds a picture whose rows can be told apart, stores it interlaced and expects it back in
// natural order, for each height from 1 to 17.
TEST_F(frameCompositor, interlacedRowsLandAtTheirPlace)
{
    // The four passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. Small heights leave
    // passes empty: height 1 has only the first, height 2 the first and the last. Height 9 gives
    // the first pass a second row, and height 17 a third.
    for (uint16_t height = 1; height <= 17; ++height) {
        SCOPED_TRACE(height);
        // Row r is colour r % 6; the writer stores the rows in the four passes.
        std::vector<uint8_t> rows;
        std::vector<std::string> expected;
        for (uint16_t r = 0; r < height; ++r) {
            // Both pixels of a row have the same colour, and neighbouring rows differ, so a row
            // put one place too high or too low changes the letters.
            rows.push_back(uint8_t(r % 6));
            rows.push_back(uint8_t(r % 6));
            expected.push_back(std::string(2, "RGBWYC"[r % 6]));
        }
        std::vector<uint8_t> gif = gifWriter()
                                       .header()
                                       .screen({.width = 2, .height = height, .globalTable = testPalette()})
                                       .image({.width = 2, .height = height, .interlaceFlag = 1}, rows)
                                       .trailer()
                                       .bytes;
        testSurface window(2, height);
        gifDisplayer d(initialDecodeCapacity);
        ASSERT_EQ(loadGif(d, gif, window.dc), 1);
        EXPECT_EQ(frameLetters(d, 0), expected);
        // The index buffer itself stays in the order the stream stores it.
        std::vector<uint8_t> stored = gifInterlaceRows(rows, 2, height);
        // The length is asserted first, so that memcmp cannot read past the decoded buffer. For
        // height 5 the stored row order is 0, 4, 2, 1, 3; the compositor sorts the rows while
        // painting and leaves the buffer alone.
        ASSERT_EQ(d.indexBufferLengths.at(0), stored.size());
        EXPECT_EQ(0, std::memcmp(d.indexBuffers.at(0), stored.data(), stored.size()));
        d.releaseResources();
    }
}

TEST_F(frameCompositor, inconsistentImageIsReportedAndLeftUnpainted)
{
    // Image 0 claims 2 x 2 pixels but its data holds 3; image 1 is sound.
    std::vector<uint8_t> gif =
        gifWriter()
            .header()
            .screen({.width = 2, .height = 2, .globalTable = testPalette(), .backgroundIndex = 3})
            .graphicControl({.delayTime = 20})
            .imageDescriptor({.width = 2, .height = 2})
            .imageData(2, gifLzwEncode({0, 1, 2}, {.minimumCodeSize = 2}))
            .image({.width = 2, .height = 2}, {1, 1, 1, 1})
            .trailer()
            .bytes;
    testSurface window(2, 2);
    ASSERT_EQ(loadGif(displayer, gif, window.dc), 1);
    std::vector<recordedMessage> expected{{"error", "The gif file contains details that are inconsistant."}};
    EXPECT_EQ(messages.messages(), expected);
    ASSERT_NE(displayer.frameBitmaps[0], nullptr); // the frame exists, with its delay, unpainted
    EXPECT_EQ(displayer.frameDelays[0], 200u);
    EXPECT_EQ(frameLetters(displayer, 0), (std::vector<std::string>{"KK", "KK"}));
    EXPECT_EQ(frameLetters(displayer, 1), (std::vector<std::string>{"GG", "GG"}));
}

TEST_F(frameCompositor, imageThatDecodedToNothingIsReported)
{
    // The parser keeps the place of an image that yielded no buffer with a
    // null entry of length 0; a 0 x 0 image must not pass for consistent.
    std::vector<uint8_t> gif = gifWriter()
                                   .header()
                                   .screen({.width = 1, .height = 1, .globalTable = testPalette()})
                                   .image({.width = 0, .height = 0}, {})
                                   .image({}, {1})
                                   .trailer()
                                   .bytes;
    ASSERT_EQ(displayer.parseStream(gif.data(), uint32_t(gif.size())), 1);
    ASSERT_EQ(displayer.indexBuffers.size(), 2u);
    gifRelease(displayer.indexBuffers.at(0));
    displayer.indexBuffers.setAt(0, nullptr);
    displayer.indexBufferLengths.setAt(0, 0);
    testSurface window(1, 1);
    displayer.targetDc = window.dc;
    EXPECT_EQ(displayer.buildFrames(1), 1);
    std::vector<recordedMessage> expected{{"error", "The gif file contains details that are inconsistant."}};
    EXPECT_EQ(messages.messages(), expected);
    EXPECT_EQ(frameLetters(displayer, 0), std::vector<std::string>{"K"});
    EXPECT_EQ(frameLetters(displayer, 1), std::vector<std::string>{"G"});
}

TEST_F(frameCompositor, noImageGivesOnlyTheSnapshot)
{
    testSurface window(3, 3);
    displayer.targetDc = window.dc;
    // No stream is parsed, so the screen size that the snapshot depends on is filled in directly.
    displayer.screenDescriptor.width = 2;
    displayer.screenDescriptor.height = 2;
    displayer.originX = 1;
    // With no image there is no last frame to succeed, so the result is 0 although the snapshot
    // was made.
    EXPECT_EQ(displayer.buildFrames(1), 0);
    EXPECT_EQ(displayer.frameCount, 0);
    EXPECT_NE(displayer.snapshotDc, nullptr);
    // The snapshot runs from the window's (0, 0) to the far corner of the animation: 1 + 2 pixels
    // wide and 0 + 2 high.
    EXPECT_EQ(dcLetters(displayer.snapshotDc, 0, 0, 3, 2), (std::vector<std::string>{"SSS", "SSS"}));
    for (HBITMAP bitmap : displayer.frameBitmaps)
        EXPECT_EQ(bitmap, nullptr);
}

TEST_F(frameCompositor, missingFileIsReportedOnce)
{
    testSurface window(2, 2);
    // load is called directly because loadGif writes a file first and so cannot have a missing
    // one.
    EXPECT_EQ(displayer.load(u"/nonexistent/folder/none.gif", window.dc, 1, nullptr, 3, 4, 5), 0);
    std::vector<recordedMessage> expected{{"error", "Could not load gif."}};
    EXPECT_EQ(messages.messages(), expected);
    EXPECT_EQ(displayer.zoom, 3); // the display fields stay set
    EXPECT_EQ(displayer.originX, 4);
    EXPECT_EQ(displayer.originY, 5);
    EXPECT_EQ(displayer.frameCount, 0);
    // The failed load ends before any surface is made: there is no snapshot and no frame bitmap.
    EXPECT_EQ(displayer.snapshotBitmap, nullptr);
    for (HBITMAP bitmap : displayer.frameBitmaps)
        EXPECT_EQ(bitmap, nullptr);
}

// With allFrames 0 the whole stream is still parsed and counted, but a single frame is composed.
TEST_F(frameCompositor, allFramesZeroBuildsOnlyTheFirst)
{
    gifWriter w;
    w.header().screen({.width = 1, .height = 1, .globalTable = testPalette()});
    // Each image has its own colour and its own delay, 100 ms up to 500 ms, so a later frame
    // composed over the first would show in either value.
    for (uint16_t i = 0; i < 5; ++i)
        w.graphicControl({.delayTime = uint16_t(10 * (i + 1))}).image({}, {uint8_t(i)});
    testSurface window(1, 1);
    ASSERT_EQ(loadGif(displayer, w.trailer().bytes, window.dc, 0), 1);
    // frameCount is the number of images in the file, not of frames built. A caller that passes
    // allFrames 0 cannot use it as the limit for drawing.
    EXPECT_EQ(displayer.frameCount, 5);
    ASSERT_NE(displayer.frameBitmaps[0], nullptr);
    EXPECT_EQ(displayer.frameDelays[0], 100u);
    EXPECT_EQ(frameLetters(displayer, 0), std::vector<std::string>{"R"});
    for (int g = 1; g < 5; ++g) {
        EXPECT_EQ(displayer.frameBitmaps[g], nullptr);
        EXPECT_EQ(displayer.frameDcs[g], nullptr);
        // Delays are stored when a frame is built, so those of the unbuilt frames remain 0.
        EXPECT_EQ(displayer.frameDelays[g], 0u);
    }
}

TEST_F(frameCompositor, surfacesThatCannotBeHadAreNullHandles)
{
    // Huge screens, zooms and positions: sizes past memory or past 32 bits
    // give null bitmaps, never a wrapped size; the load itself goes through.
    struct {
        const char* name;
        uint16_t width, height;
        int32_t zoom, x, y;
        bool frameBitmap;
    } cases[] = {
        {"a 65535 x 65535 screen", 65535, 65535, 1, 0, 0, false},
        {"the largest zoom", 4, 2, 0x7FFFFFFF, 0, 0, false},
        {"a zoom that overflows 32 bits by the width", 40000, 1, 0x10000, 0, 0, false},
        {"a position at the end of the coordinates", 2, 1, 1, 0x7FFFFFFF, 0x7FFFFFFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> gif =
            gifWriter()
                .header()
                .screen({.width = c.width, .height = c.height, .globalTable = testPalette()})
                .image({.width = 2, .height = 1}, {0, 1})
                .trailer()
                .bytes;
        testSurface window(4, 4);
        uint64_t before = surfaceBytesInUse();
        gifDisplayer d(initialDecodeCapacity);
        ASSERT_EQ(loadGif(d, gif, window.dc, 1, c.zoom, c.x, c.y), 1);
        EXPECT_NE(d.frameDcs[0], nullptr);
        EXPECT_EQ(d.frameBitmaps[0] != nullptr, c.frameBitmap);
        if (c.frameBitmap) {
            EXPECT_EQ(d.snapshotBitmap, nullptr); // the snapshot would reach past 32 bits
            EXPECT_EQ(GetPixel(d.frameDcs[0], 0, 0), testColor::red);
            EXPECT_EQ(GetPixel(d.frameDcs[0], 1, 0), testColor::green);
        }
        d.releaseResources();
        EXPECT_EQ(surfaceBytesInUse(), before);
    }
}

TEST_F(frameCompositor, loadKeepsOnlyTheSnapshotAndFramesAndReleaseGivesAllBack)
{
    gifWriter w;
    w.header().screen({.width = 3, .height = 2, .globalTable = testPalette()});
    for (uint8_t i = 0; i < 4; ++i)
        w.graphicControl({.disposalMethod = uint8_t(i % 4)})
            .image({.width = 3, .height = 2}, std::vector<uint8_t>(6, i));
    std::vector<uint8_t> gif = w.trailer().bytes;
    testSurface window(10, 10);
    uint64_t before = surfaceBytesInUse();
    ASSERT_EQ(loadGif(displayer, gif, window.dc, 1, 2, 1, 3), 1);
    // The canvases are gone: one snapshot of (1 + 6) x (3 + 4), four frames of 6 x 4.
    EXPECT_EQ(surfaceBytesInUse() - before, uint64_t(4 * (7 * 7 + 4 * 6 * 4)));
    displayer.releaseResources();
    EXPECT_EQ(surfaceBytesInUse(), before);
    EXPECT_EQ(displayer.snapshotDc, nullptr);
    EXPECT_EQ(displayer.snapshotSavedObject, nullptr);
    EXPECT_EQ(displayer.indexBuffers.size(), 0u);
    // What release leaves as it was.
    EXPECT_EQ(displayer.zoom, 2);
    EXPECT_EQ(displayer.frameCount, 4);
    EXPECT_EQ(displayer.frameDelays[3], 100u);
}

TEST_F(frameCompositor, framesPaintedInPlaceAreTheFramesAndNeverTakeTheirMemory)
{
    // Frames that start from the frame before them are painted in a working
    // surface of the frame's size (12 bytes here, as every frame and the
    // snapshot), which after a disposal 3 holds the frame before again;
    // under a total that leaves no room for it, the frames that can be had
    // are still had, and hold the same pixels.
    const std::vector<uint8_t> gif = stripGif({
        {.disposal = 1, .indices = {0, 0, 0}},
        {.disposal = 1, .transparentIndex = 3, .indices = {1, 3, 3}},
        {.disposal = 1, .transparentIndex = 3, .indices = {3, 2, 3}},
        {.disposal = 1, .transparentIndex = 3, .indices = {3, 3, 4}},
        {.disposal = 3, .transparentIndex = 3, .indices = {3, 0, 3}},
        {.disposal = 2, .transparentIndex = 3, .indices = {5}},
        {.transparentIndex = 3, .indices = {3, 3, 0}},
    });
    const std::vector<std::vector<std::string>> frames = {{"RRR"}, {"GRR"}, {"GBR"}, {"GBY"},
                                                          {"GRY"}, {"CBY"}, {"SBR"}};
    struct {
        const char* name;
        uint64_t extraTotal; // bytes all surfaces may have beyond those in use before the load
        int32_t framesMade;
    } cases[] = {
        {"room for everything", 1000, 7},
        {"room for the snapshot and three frames", 12 + 3 * 12, 3},
        {"room for the snapshot, four frames and the working surface", 12 + 4 * 12 + 12, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testSurface window(3, 1);
        setSurfaceMemoryLimits(uint64_t(256) << 20, surfaceBytesInUse() + c.extraTotal);
        gifDisplayer d(initialDecodeCapacity);
        const int32_t loaded = loadGif(d, gif, window.dc);
        setSurfaceMemoryLimits(uint64_t(256) << 20, uint64_t(2) << 30);
        ASSERT_EQ(loaded, 1);
        ASSERT_EQ(d.frameCount, 7);
        for (int32_t g = 0; g < 7; ++g) {
            EXPECT_EQ(d.frameBitmaps[g] != nullptr, g < c.framesMade) << g;
            if (d.frameBitmaps[g]) {
                EXPECT_EQ(frameLetters(d, g), frames[size_t(g)]) << g;
            }
        }
        d.releaseResources();
    }
}

TEST_F(frameCompositor, framesStartingFromTheRestoredCanvasAreItsPictureAndTheirImage)
{
    // After a disposal 2 the frames start from the canvas, which the next
    // disposal 2 restores again; at zoom 1 they are painted in the canvas
    // itself, with the canvas wider than the frame when the animation sits
    // right of the window's corner. Every frame must hold the same pixels
    // at every zoom and origin.
    struct image {
        int disposal;     // -1: none
        bool transparent; // index 5
        uint16_t left, top, width, height;
        std::vector<uint8_t> indices;
    };
    const image images[] = {
        {1, false, 0, 0, 3, 2, {0, 0, 0, 0, 0, 0}}, {2, false, 1, 1, 1, 1, {1}},
        {2, true, 0, 0, 3, 2, {5, 5, 5, 5, 2, 5}},  {2, false, 2, 1, 1, 1, {4}},
        {-1, true, 0, 0, 3, 2, {5, 5, 5, 5, 5, 1}},
    };
    gifWriter w;
    w.header().screen({.width = 3, .height = 2, .globalTable = testPalette(), .backgroundIndex = 3});
    for (const image& i : images) {
        if (i.disposal >= 0 || i.transparent)
            w.graphicControl({.disposalMethod = uint8_t(std::max(i.disposal, 0)),
                              .transparencyFlag = uint8_t(i.transparent),
                              .transparentIndex = 5});
        w.image({.left = i.left, .top = i.top, .width = i.width, .height = i.height}, i.indices);
    }
    const std::vector<uint8_t> gif = w.trailer().bytes;
    const std::vector<std::vector<std::string>> frames = {
        {"RRR", "RRR"}, {"RRR", "RGR"}, {"RRR", "RBR"}, {"SSS", "SSY"}, {"SSS", "SSG"}};
    struct {
        const char* name;
        int32_t zoom, x, y;
    } cases[] = {
        {"zoom 1 at the corner", 1, 0, 0},
        {"zoom 1 right of and below the corner", 1, 1, 2},
        {"zoom 2", 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testSurface window(10, 10);
        gifDisplayer d(initialDecodeCapacity);
        ASSERT_EQ(loadGif(d, gif, window.dc, 1, c.zoom, c.x, c.y), 1);
        ASSERT_EQ(d.frameCount, 5);
        for (int32_t g = 0; g < 5; ++g)
            EXPECT_EQ(frameLetters(d, g), zoomed(frames[size_t(g)], c.zoom)) << g;
        d.releaseResources();
    }
}

// Opaque images that repeat the one before them are painted only where their
// indices differ: the canvas after every image must be what painting every
// image whole gives, and the change reported must be the box of what
// differs. The fixture walks the cases where the shortcut holds (changes at
// rows' starts and ends, an identical image, stretches far apart in a row,
// equal palettes from different tables, an interlaced pair, images clipped
// by the screen) and those where it must not (another palette, data cut
// short, a disposal or transparency in between).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "frames/standardCompositor.h"
#include "tests/display/repeatedImages.h"
#include "tests/support/messageRecorder.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

constexpr uint16_t screenWidth = 70;
constexpr uint16_t screenHeight = 20;

struct fixtureImage {
    gifFrame frame;
    std::vector<uint8_t> indices; // width x height, top to bottom
    bool repeats;                 // painted only where it differs from the image before
    uint8_t disposal = 1;
    int transparentIndex = -1;      // -1: none
    size_t storedPixels = SIZE_MAX; // fewer: the data ends after this many, in stored order
};

std::vector<gifColor> paletteOf(uint32_t colours)
{
    std::vector<gifColor> palette;
    for (uint32_t i = 0; i < colours; ++i)
        palette.push_back({uint8_t(i * 37 + 11), uint8_t(255 - i), uint8_t(i * 5 + 90)});
    return palette;
}

std::vector<uint8_t> patternOf(uint16_t width, uint16_t height, uint32_t colours, uint32_t seed)
{
    std::vector<uint8_t> indices(size_t(width) * height);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t((i * 7 + (i / width) * 13 + seed) % colours);
    return indices;
}

// `indices` (`width` a row) with the pixels at (x, y) turned to another colour.
std::vector<uint8_t> changed(std::vector<uint8_t> indices, uint16_t width, uint32_t colours,
                             const std::vector<std::pair<uint32_t, uint32_t>>& at)
{
    for (const auto& [x, y] : at) {
        uint8_t& index = indices[size_t(y) * width + x];
        index = uint8_t((index + 1) % colours);
    }
    return indices;
}

std::vector<fixtureImage> repeatedImages(uint32_t colours)
{
    const gifFrame whole = {.width = screenWidth, .height = screenHeight};
    std::vector<gifColor> oneEntryOff = paletteOf(colours);
    oneEntryOff[0] = {1, 2, 3};
    gifFrame otherTable = whole;
    otherTable.localTable = oneEntryOff;
    gifFrame globalAsLocal = whole;
    globalAsLocal.localTable = paletteOf(colours);
    const gifFrame interlaced = {.left = 3, .top = 1, .width = 60, .height = 17, .interlaceFlag = 1};
    const gifFrame clipped = {.left = 60, .top = 15, .width = 20, .height = 10};

    const std::vector<uint8_t> first = patternOf(screenWidth, screenHeight, colours, 0);
    const std::vector<uint8_t> second = changed(first, screenWidth, colours, {{0, 0}, {40, 1}});
    std::vector<std::pair<uint32_t, uint32_t>> run;
    for (uint32_t x = 10; x < 50; ++x)
        run.push_back({x, 10});
    run.push_back({69, 19});
    const std::vector<uint8_t> third = changed(second, screenWidth, colours, run);
    const std::vector<uint8_t> farApart = changed(third, screenWidth, colours, {{2, 7}, {66, 7}});
    const std::vector<uint8_t> onePixel = changed(farApart, screenWidth, colours, {{33, 4}});
    const std::vector<uint8_t> another = changed(onePixel, screenWidth, colours, {{5, 15}});
    const std::vector<uint8_t> inRect = patternOf(60, 17, colours, 3);
    const std::vector<uint8_t> inRectChanged = changed(inRect, 60, colours, {{0, 0}, {59, 5}, {30, 16}, {7, 9}});
    const std::vector<uint8_t> cutShort = changed(inRectChanged, 60, colours, {{1, 1}});
    const std::vector<uint8_t> overEdge = patternOf(20, 10, colours, 5);
    const std::vector<uint8_t> overEdgeChanged = changed(overEdge, 20, colours, {{2, 1}, {15, 8}});

    return {
        {whole, first, false},
        {whole, second, true},
        {whole, second, true}, // identical: nothing to paint
        {whole, third, true},
        {whole, farApart, true},
        {otherTable, farApart, false}, // the same indices in other colours
        {otherTable, onePixel, true},
        {globalAsLocal, onePixel, false},
        {whole, another, true}, // the global table in the same colours as the local one before
        {interlaced, inRect, false},
        {interlaced, inRectChanged, true},
        {interlaced, cutShort, false, 1, -1, 60 * 9 + 17},
        {interlaced, cutShort, false}, // the image before was not complete
        {clipped, overEdge, false},
        {clipped, overEdgeChanged, true},
        {whole, first, false, 2},
        {whole, second, false}, // disposal 2 cleared the canvas in between
        {whole, third, false, 1, int(colours - 1)},
        {whole, farApart, false}, // the image before let the canvas show through
    };
}

std::vector<uint8_t> gifOf(const std::vector<fixtureImage>& images, uint32_t colours)
{
    gifWriter w;
    w.header().screen({.width = screenWidth, .height = screenHeight, .globalTable = paletteOf(colours)});
    w.loopForever();
    const int codeSize = std::max(2, gifSizeCodeFor(colours) + 1);
    for (const fixtureImage& image : images) {
        w.graphicControl({.disposalMethod = image.disposal,
                          .transparencyFlag = uint8_t(image.transparentIndex >= 0),
                          .delayTime = 10,
                          .transparentIndex = uint8_t(std::max(0, image.transparentIndex))});
        std::vector<uint8_t> stored = image.frame.interlaceFlag
                                          ? gifInterlaceRows(image.indices, image.frame.width, image.frame.height)
                                          : image.indices;
        stored.resize(std::min(stored.size(), image.storedPixels));
        w.imageDescriptor(image.frame);
        w.imageData(uint8_t(codeSize), gifLzwEncode(stored, {.minimumCodeSize = codeSize}));
    }
    return w.trailer().bytes;
}

struct drawn {
    std::vector<uint32_t> canvas;
    gifCanvasChange change;
    bool kept; // the compositor kept the image for the next to be compared with
};

// Every image of `gif` drawn in turn; `whole`: each painted whole, as
// without the shortcut.
std::vector<drawn> drawEach(const std::vector<uint8_t>& gif, bool whole)
{
    messageRecorder quiet;
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    EXPECT_EQ(reader.parseStream(gif.data(), uint32_t(gif.size())), 1);
    gifStandardCompositor compositor;
    EXPECT_TRUE(compositor.begin(reader));
    compositor.takeChanged();
    std::vector<drawn> all;
    for (uint32_t image = 0; image < reader.imageDescriptors.size(); ++image) {
        if (whole)
            compositor.forgetLastImage();
        compositor.drawImage(reader, image);
        all.push_back({{compositor.pixels, compositor.pixels + compositor.pixelCount()},
                       compositor.takeChanged(),
                       compositor.keepsLastImage()});
    }
    return all;
}

// The bounding box of the pixels where `a` and `b` differ.
gifCanvasRect differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    gifCanvasRect box;
    for (uint32_t y = 0; y < screenHeight; ++y)
        for (uint32_t x = 0; x < screenWidth; ++x)
            if (a[size_t(y) * screenWidth + x] != b[size_t(y) * screenWidth + x])
                growToInclude(box, {x, y, 1, 1});
    return box;
}

bool contains(const gifCanvasRect& outer, const gifCanvasRect& inner)
{
    if (inner.width == 0 || inner.height == 0)
        return true;
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

std::string text(const gifCanvasRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

gifCanvasRect visibleRect(const gifFrame& frame)
{
    return {frame.left, frame.top, std::min<uint32_t>(frame.width, screenWidth - frame.left),
            std::min<uint32_t>(frame.height, screenHeight - frame.top)};
}

} // namespace

std::vector<uint8_t> repeatedImagesGif(uint32_t colours) { return gifOf(repeatedImages(colours), colours); }

TEST(repeatedImage, paintsTheCanvasAsPaintingEveryImageWholeDoesAndReportsWhatDiffers)
{
    for (const uint32_t colours : {4u, 16u, 256u}) {
        SCOPED_TRACE(std::to_string(colours) + " colours");
        const std::vector<fixtureImage> images = repeatedImages(colours);
        const std::vector<uint8_t> gif = gifOf(images, colours);
        const std::vector<drawn> shortcut = drawEach(gif, false);
        const std::vector<drawn> whole = drawEach(gif, true);
        ASSERT_EQ(shortcut.size(), images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE("image " + std::to_string(i));
            ASSERT_EQ(shortcut[i].canvas, whole[i].canvas);
            const gifCanvasRect area = shortcut[i].change.area;
            const gifCanvasRect differ =
                i == 0 ? gifCanvasRect{} : differences(shortcut[i - 1].canvas, shortcut[i].canvas);
            EXPECT_TRUE(contains(area, differ)) << text(area) << " misses " << text(differ);
            if (images[i].repeats)
                EXPECT_EQ(text(area), text(differ));
            else
                EXPECT_TRUE(contains(area, visibleRect(images[i].frame))) << text(area);
        }
    }
}

TEST(repeatedImage, isKeptOnlyWhileTheNextImageMayRepeatIt)
{
    const std::vector<fixtureImage> images = repeatedImages(16);
    const std::vector<drawn> all = drawEach(gifOf(images, 16), false);
    ASSERT_EQ(all.size(), images.size());
    const struct {
        size_t image;
        bool kept;
    } cases[] = {
        {0, true},                  // the next image is opaque over the same rectangle
        {8, false},                 // the next lies elsewhere
        {11, false},                // cut short
        {15, false},                // disposal 2
        {16, false},                // the next has a transparent index
        {17, false},                // itself transparent
        {images.size() - 1, false}, // no next image
    };
    for (const auto& c : cases)
        EXPECT_EQ(all[c.image].kept, c.kept) << "image " << c.image;
}

TEST(repeatedImage, theReaderHandsOverItsIndicesAndDecodesIntoTheBlockGivenBack)
{
    messageRecorder quiet;
    const std::vector<fixtureImage> images = repeatedImages(256);
    const std::vector<uint8_t> gif = gifOf(images, 256);
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    ASSERT_EQ(reader.parseStream(gif.data(), uint32_t(gif.size())), 1);
    gifKeptIndices kept;
    for (uint32_t image = 0; image < 5; ++image) {
        const gifDecodedImage decoded = reader.decodeImage(image);
        ASSERT_EQ(std::vector<uint8_t>(decoded.indices, decoded.indices + decoded.length), images[image].indices);
        if (image > 0) { // the image before is still intact
            ASSERT_EQ(std::vector<uint8_t>(kept.indices, kept.indices + kept.length), images[image - 1].indices);
        }
        ASSERT_TRUE(reader.keepDecodedIndices(decoded, kept));
        EXPECT_EQ(kept.indices, decoded.indices);
        EXPECT_FALSE(reader.keepDecodedIndices(decoded, kept)) << "handed over once only";
    }

    gifReader classic(initialDecodeCapacity);
    ASSERT_EQ(classic.parseStream(gif.data(), uint32_t(gif.size())), 1);
    gifKeptIndices none;
    EXPECT_FALSE(classic.keepDecodedIndices(classic.decodeImage(0), none));
    EXPECT_EQ(none.indices, nullptr);
}

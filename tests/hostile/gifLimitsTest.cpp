// The GIF layer's limits, as the entry points set them: the standard walk
// stops at the image that passes one (with the warning, the images before
// kept); the classic parse refuses the stream before decoding anything, and
// the classic load refuses frames past outputBytes, each with the handheld's
// kind of message box; a reader given no limits keeps the handheld's ways.
// And the bound on what LZW data can decode to holds on the data our writer
// makes.
#include <gtest/gtest.h>

#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "tests/support/messageRecorder.h"
#include "tools/gifgen/hostileStreams.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// Five 4 x 4 images, each its own index, on a 4 x 4 screen.
std::vector<uint8_t> fiveImages()
{
    gifWriter w;
    w.header().screen({.width = 4, .height = 4, .globalTable = gifGrayPalette(8)});
    for (uint8_t i = 0; i < 5; ++i)
        w.image({.width = 4, .height = 4}, std::vector<uint8_t>(16, i));
    return w.trailer().bytes;
}

struct limitCase {
    const char* name;
    gifLimits limits;
    uint32_t standardImages; // listed by the standard walk
    int32_t classicResult;
    const char* passed; // the limit named; "" when none is passed
};

const limitCase cases[] = {
    {"within every limit", gifLimits{}, 5, 1, ""},
    {"images", {.images = 3}, 3, 0, "limit images (3) passed: more than 3 images"},
    {"pixels per image",
     {.pixelsPerImage = 15},
     0,
     0,
     "limit pixelsPerImage (15) passed: image 0 of 4 x 4 pixels"},
    {"decoded pixels", {.decodedPixels = 40}, 2, 1, "limit decodedPixels (40) passed"},
    {"output bytes", {.outputBytes = 80}, 5, 0, "limit outputBytes (80) passed: 5 images of up to 80 pixels"},
};

} // namespace

TEST(gifLayerLimits, theStandardWalkStopsAndTheClassicParseRefuses)
{
    const std::vector<uint8_t> bytes = fiveImages();
    for (const limitCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            gifReader reader(initialDecodeCapacity);
            reader.rules = gifRules::standard;
            reader.limits = c.limits;
            EXPECT_EQ(reader.parseStream(bytes.data(), uint32_t(bytes.size())), c.standardImages > 0 ? 1 : 0);
            EXPECT_EQ(reader.imageDescriptors.size(), c.standardImages);
            // Classic only: the standard walk holds the images one at a time.
            const bool standardPasses = *c.passed && std::string(c.name) != "output bytes";
            EXPECT_EQ(reader.limitPassed.rfind(standardPasses ? c.passed : "", 0), 0u) << reader.limitPassed;
            EXPECT_EQ(reader.limitPassed.empty(), !standardPasses);
            if (standardPasses) {
                ASSERT_FALSE(reader.warnings.empty());
                EXPECT_NE(reader.warnings.back().find("it and the images after it are left out"),
                          std::string::npos);
            }
        }
        {
            messageRecorder messages;
            gifReader reader(initialDecodeCapacity);
            reader.limits = c.limits;
            EXPECT_EQ(reader.parseStream(bytes.data(), uint32_t(bytes.size())), c.classicResult);
            // decodedPixels is the standard walk's budget: the classic rules keep it in outputBytes.
            const bool classicPasses = c.classicResult == 0;
            EXPECT_EQ(reader.indexBuffers.size(), classicPasses ? 0u : 5u);
            if (classicPasses) {
                ASSERT_EQ(messages.messages().size(), 1u);
                EXPECT_EQ(messages.messages()[0].caption, "error");
                EXPECT_EQ(messages.messages()[0].text, reader.limitPassed);
                EXPECT_EQ(reader.limitPassed.rfind(c.passed, 0), 0u) << reader.limitPassed;
            } else {
                EXPECT_TRUE(messages.messages().empty());
            }
        }
    }
}

TEST(gifLayerLimits, theClassicLoadRefusesFramesPastOutputBytes)
{
    const std::vector<uint8_t> bytes = fiveImages();
    // Five frames of 4 x 4 at zoom 2, the snapshot and a canvas of 8 x 8, 80 bytes of indices.
    const uint64_t kept = 80 + 5 * 64 * 4 + 2 * 64 * 4;
    for (const uint64_t bound : {kept, kept - 1}) {
        SCOPED_TRACE(bound);
        messageRecorder messages;
        filledSurface window(8, 8, RGB(255, 255, 255));
        gifDisplayer d(initialDecodeCapacity);
        d.limits.outputBytes = bound;
        const int32_t result = d.loadStream(bytes.data(), uint32_t(bytes.size()), window.dc, 1, nullptr, 2, 0, 0);
        if (bound == kept) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(d.frameCount, 5);
            EXPECT_TRUE(messages.messages().empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(d.frameBitmaps[0], nullptr);
            ASSERT_EQ(messages.messages().size(), 1u);
            EXPECT_EQ(messages.messages()[0].text,
                      "limit outputBytes (" + std::to_string(bound) +
                          ") passed: 5 frames of 8 x 8 pixels with the snapshot and 80 bytes of indices");
        }
        d.releaseResources();
    }
}

// No limits set: the handheld's reader decodes a 65535 x 65535 claim with
// a byte of data, and the bound says that byte decodes to a few pixels.
TEST(gifLayerLimits, aReaderGivenNoLimitsKeepsTheHandheldsWays)
{
    gifWriter w;
    w.header().screen({.width = 1, .height = 1, .globalTable = gifGrayPalette(4)});
    w.imageDescriptor({.width = 65535, .height = 65535}).imageData(2, {0x8c}).trailer();
    messageRecorder messages;
    gifReader reader(initialDecodeCapacity);
    reader.parseStream(w.bytes.data(), uint32_t(w.bytes.size()));
    EXPECT_EQ(reader.indexBuffers.size(), 1u);
    EXPECT_TRUE(reader.limitPassed.empty());
    EXPECT_LE(gifDecodedPixelsAtMost(65535, 65535, 1, 2), 10u);
    reader.clearParts();
    reader.limits = gifLimits{};
    reader.parseStream(w.bytes.data(), uint32_t(w.bytes.size()));
    EXPECT_EQ(reader.indexBuffers.size(), 1u) << "a byte of data is within pixelsPerImage";
}

// What an image decodes to never passes the bound, on runs (the most LZW
// expands) and on the writer's ordinary data.
TEST(gifLayerLimits, theDecodedPixelsBoundHoldsOnRunsAndOrdinaryData)
{
    struct boundCase {
        uint16_t width, height;
        std::vector<uint8_t> data;
        uint8_t codeSize;
    };
    std::vector<uint8_t> mixed(64 * 64);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = uint8_t((i * 7 + i / 64) % 4);
    const boundCase boundCases[] = {
        {2048, 2048, gifLzwRun(2048 * 2048, {.minimumCodeSize = 2, .clearWhenFull = false}), 2},
        {2048, 2048, gifLzwRun(2048 * 2048, {.minimumCodeSize = 8}), 8},
        {64, 64, gifLzwEncode(mixed, {.minimumCodeSize = 2}), 2},
    };
    for (const boundCase& c : boundCases) {
        gifWriter w;
        w.header().screen({.width = c.width, .height = c.height, .globalTable = gifGrayPalette(4)});
        w.imageDescriptor({.width = c.width, .height = c.height}).imageData(c.codeSize, c.data).trailer();
        gifReader reader(initialDecodeCapacity);
        reader.rules = gifRules::standard;
        ASSERT_EQ(reader.parseStream(w.bytes.data(), uint32_t(w.bytes.size())), 1);
        const gifDecodedImage decoded = reader.decodeImage(0);
        EXPECT_EQ(decoded.length, uint32_t(c.width) * c.height);
        // The image stands for its claim; the data alone for more than it decodes to.
        EXPECT_GE(gifDecodedPixelsAtMost(UINT16_MAX, UINT16_MAX, c.data.size(), c.codeSize), decoded.length);
    }
}

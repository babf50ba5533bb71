// Our GIF writer against our decoder: what the writer encodes, parseStream
// gives back index for index, for every code size and the stream shapes the
// writer can make (no clear at the start, deferred clear, no end code, small
// sub-blocks, interlaced rows). Also the packer's bit order and the
// quantiser's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gif/gifReader.h"
#include "tests/support/messageRecorder.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// What one parse leaves behind: parseStream's return value and a copy of each image's indices, so
// the tests can compare them after the reader is gone.
struct decoded {
    int32_t result;
    std::vector<std::vector<uint8_t>> images;
};

decoded parse(const std::vector<uint8_t>& stream)
{
    gifReader reader(initialDecodeCapacity);
    decoded d;
    d.result = reader.parseStream(stream.data(), uint32_t(stream.size()));
    for (uint32_t i = 0; i < reader.indexBuffers.size(); ++i) {
        const uint8_t* b = reader.indexBuffers.at(i);
        // An image without a buffer becomes an empty vector instead of being skipped, so a
        // position in images still matches the position in the reader. The length is read only
        // when the buffer exists.
        d.images.emplace_back(b, b + (b ? reader.indexBufferLengths.at(i) : 0));
    }
    return d;
}

// Repeats each random value runLength times and cuts the last run off at count. The same seed
// gives the same data on any platform, since the standard fixes mt19937's output. runLength must
// be at least 1, or the outer loop never ends.
std::vector<uint8_t> randomIndices(size_t count, int codeSize, uint64_t seed, int runLength = 1)
{
    std::mt19937 random{uint32_t(seed)};
    std::vector<uint8_t> out;
    while (out.size() < count) {
        // Keeps the low codeSize bits, so a value stays below the clear code, 1 << codeSize; for
        // code size 8 the largest is 255, which still fits the byte.
        uint8_t v = uint8_t(random() % (1u << codeSize));
        for (int r = 0; r < runLength && out.size() < count; ++r)
            out.push_back(v);
    }
    return out;
}

// The global table has 256 entries, so an index of any code size up to 8 has a colour.
std::vector<uint8_t> oneImageStream(uint16_t width, uint16_t height, const std::vector<uint8_t>& indices,
                                    const gifImageOptions& options, uint8_t interlace = 0)
{
    return gifWriter()
        .header()
        .screen({.width = width, .height = height, .globalTable = gifGrayPalette(256)})
        .image({.width = width, .height = height, .interlaceFlag = interlace}, indices, options)
        .trailer()
        .bytes;
}

} // namespace

// In the first case 4 fills bits 0 to 2, 0 fills bits 3 to 5 and 5 starts at bit 6. Its lowest bit
// lands in the first byte (4 + 64 = 0x44) and its highest becomes bit 0 of the second.
TEST(gifwritePacking, codesArePackedLeastSignificantBitFirst)
{
    // clear, 0, end at width 3; then clear, 1, 6 (the first free code), end.
    EXPECT_EQ(gifPackCodes({{4, 3}, {0, 3}, {5, 3}}), (std::vector<uint8_t>{0x44, 0x01}));
    // The second and third pixel go out together as code 6, the entry made right after the first
    // 1. At three bits each, 4 + (1 << 3) + (6 << 6) + (5 << 9) is 0xB8C, stored low byte first.
    EXPECT_EQ(gifLzwEncode({1, 1, 1}, {.minimumCodeSize = 2}), (std::vector<uint8_t>{0x8C, 0x0B}));
    // Widths up to 16 bits cross byte boundaries.
    EXPECT_EQ(gifPackCodes({{0x1FF, 9}, {0xABCD, 16}, {1, 1}}), (std::vector<uint8_t>{0xFF, 0x9B, 0x57, 0x03}));
}

TEST(gifwritePacking, interlacedRowsFollowTheFourPasses)
{
    // With a width of 1 and each pixel holding its own row number, the result reads directly as
    // the row order: 0 and 8, then 4, then 2 and 6, then the odd rows.
    std::vector<uint8_t> rows(10);
    for (int i = 0; i < 10; ++i)
        rows[i] = uint8_t(i);
    EXPECT_EQ(gifInterlaceRows(rows, 1, 10), (std::vector<uint8_t>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

struct roundTripCase {
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    int codeSize;
    // Also the image's width, as the image is a single row, so it must not exceed 65535.
    size_t pixels;
    int runLength;
    // The minimum code size in here is overwritten with codeSize before encoding, so setting it in
    // a case has no effect.
    gifImageOptions options;
};

class gifwriteRoundTrip : public testing::TestWithParam<roundTripCase> { };

TEST_P(gifwriteRoundTrip, decoderReturnsTheIndicesWritten)
{
    const roundTripCase& c = GetParam();
    // Stands before the parse so that the check below covers what is reported during decoding: a
    // good stream must decode silently as well as correctly.
    messageRecorder messages;
    std::vector<uint8_t> indices = randomIndices(c.pixels, c.codeSize, c.pixels * 31 + c.codeSize, c.runLength);
    gifImageOptions options = c.options;
    options.lzw.minimumCodeSize = c.codeSize;
    decoded d = parse(oneImageStream(uint16_t(c.pixels), 1, indices, options));
    EXPECT_EQ(d.result, 1);
    EXPECT_TRUE(messages.messages().empty());
    // Stops the test here on a wrong count, because the next line takes the first image.
    ASSERT_EQ(d.images.size(), 1u);
    std::vector<uint8_t>& got = d.images[0];
    if (!options.lzw.endCode) {
        // Without an end code the zero bits that pad the last byte decode too.
        ASSERT_GE(got.size(), indices.size());
        // Padding is at most 7 bits and the narrowest code has 3, so no more than two whole codes
        // fit in it. Each is code 0, which stands for a single pixel of index 0.
        EXPECT_LE(got.size(), indices.size() + 2);
        for (size_t i = indices.size(); i < got.size(); ++i)
            EXPECT_EQ(got[i], 0) << "padding index " << i;
        // Drops the padding pixels just checked, so the comparison below is exact with or without
        // an end code.
        got.resize(indices.size());
    }
    EXPECT_EQ(got, indices);
}

INSTANTIATE_TEST_SUITE_P(
    shapes, gifwriteRoundTrip,
    testing::Values(roundTripCase{"size2Single", 2, 1, 1, {}}, roundTripCase{"size2", 2, 3000, 1, {}},
                    roundTripCase{"size3", 3, 3000, 2, {}}, roundTripCase{"size4", 4, 5000, 1, {}},
                    roundTripCase{"size5", 5, 5000, 3, {}}, roundTripCase{"size6", 6, 9000, 1, {}},
                    roundTripCase{"size7", 7, 9000, 1, {}},
                    // Random 8-bit data fills the table many times over.
                    roundTripCase{"size8ClearWhenFull", 8, 60000, 1, {}},
                    roundTripCase{"size8DeferredClear", 8, 60000, 1, {.lzw = {.clearWhenFull = false}}},
                    roundTripCase{"size2DeferredClearLongRuns", 2, 65000, 7, {.lzw = {.clearWhenFull = false}}},
                    roundTripCase{"noClearAtStart", 4, 4000, 1, {.lzw = {.clearAtStart = false}}},
                    roundTripCase{"noEndCode", 5, 4000, 1, {.lzw = {.endCode = false}}},
                    roundTripCase{"subBlocksOfOne", 6, 2000, 1, {.subBlockSize = 1}},
                    roundTripCase{"subBlocksOfSeven", 8, 2000, 2, {.subBlockSize = 7}}),
    [](const testing::TestParamInfo<roundTripCase>& info) { return std::string(info.param.name); });

// At code size 8 the free codes run from 258 to 4095, so 3838 entries fill the table. Random bytes
// seldom repeat a pair, so 50000 of them fill it several times when it is cleared, and once when
// it is left frozen.
TEST(gifwriteLzw, codesNeverExceedTwelveBitsAndDeferredClearSendsNoClear)
{
    std::vector<uint8_t> indices = randomIndices(50000, 8, 5);
    std::vector<gifCode> normal = gifLzwCodes(indices, {.minimumCodeSize = 8});
    std::vector<gifCode> deferred = gifLzwCodes(indices, {.minimumCodeSize = 8, .clearWhenFull = false});
    // Besides counting clears, this requires the widest code to be exactly 12 bits, which shows
    // both that the limit is reached and that it is not passed. It uses EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    auto clears = [](const std::vector<gifCode>& codes) {
        int n = 0;
        int widest = 0;
        for (const gifCode& c : codes) {
            // 256 is the clear code for minimum code size 8; the comparison adds 1 or 0.
            n += c.code == 256;
            widest = std::max(widest, int(c.width));
        }
        EXPECT_EQ(widest, 12);
        return n;
    };
    // The count includes the clear at the start, so more than 3 means the table was also cleared
    // at least three times along the way.
    EXPECT_GT(clears(normal), 3);
    EXPECT_EQ(clears(deferred), 1); // only the one at the start
}

TEST(gifwriteImages, interlacedImageIsStoredInPassOrderAndSeveralImagesKeepTheirOrder)
{
    // A height that is not a multiple of 8 gives passes of uneven length: rows 0 and 8, then 4,
    // then 2, 6 and 10, then the five odd rows.
    const uint16_t width = 5, height = 11;
    std::vector<uint8_t> natural = randomIndices(size_t(width) * height, 3, 9);
    std::vector<uint8_t> second = randomIndices(12, 2, 10);
    // The rows go in top to bottom and the writer reorders them because interlaceFlag is set. The
    // comment and graphic control blocks must not show up as images or disturb the two that
    // follow.
    std::vector<uint8_t> stream = gifWriter()
                                      .header()
                                      .screen({.width = width, .height = height, .globalTable = gifGrayPalette(8)})
                                      .comment("two images")
                                      .graphicControl({.disposalMethod = 2, .delayTime = 5})
                                      .image({.width = width, .height = height, .interlaceFlag = 1}, natural)
                                      .image({.width = 4, .height = 3, .localTable = gifGrayPalette(4)}, second)
                                      .trailer()
                                      .bytes;
    decoded d = parse(stream);
    EXPECT_EQ(d.result, 1);
    ASSERT_EQ(d.images.size(), 2u);
    // The decoder hands rows back in stored order and does not undo the interlacing, so the
    // expected value is the reordered picture, not natural.
    EXPECT_EQ(d.images[0], gifInterlaceRows(natural, width, height));
    EXPECT_EQ(d.images[1], second);
}

// Every field of a graphic control, for the disposal methods and
// transparency that sprite animations use, comes back as written.
TEST(gifwriteImages, graphicControlFieldsComeBackAsWritten)
{
    // The values sit at the edges of their fields: delays of 0 and 65535, transparent indices 0
    // and 255. A delay of 300 needs both bytes (0x012C), so swapped bytes would show.
    const gifControl controls[] = {
        {.disposalMethod = 0, .delayTime = 0},
        {.disposalMethod = 1, .transparencyFlag = 1, .delayTime = 7, .transparentIndex = 3},
        {.disposalMethod = 2, .userInputFlag = 1, .transparencyFlag = 1, .delayTime = 300, .transparentIndex = 0},
        {.disposalMethod = 3, .transparencyFlag = 1, .delayTime = 65535, .transparentIndex = 255},
    };
    gifWriter w;
    w.header().screen({.width = 4, .height = 4, .globalTable = gifGrayPalette(256)});
    for (const gifControl& c : controls)
        w.graphicControl(c).image({.width = 2, .height = 2}, {0, 1, 2, 3});
    w.trailer();
    // Uses the reader directly because decoded keeps no graphic controls. The references taken in
    // the loop point into it, so it has to live until the checks are done.
    gifReader reader(initialDecodeCapacity);
    ASSERT_EQ(reader.parseStream(w.bytes.data(), uint32_t(w.bytes.size())), 1);
    ASSERT_EQ(reader.graphicControls.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const gifGraphicControl& got = *reader.graphicControls.at(i);
        EXPECT_EQ(got.disposalMethod, controls[i].disposalMethod);
        EXPECT_EQ(got.userInputFlag, controls[i].userInputFlag);
        EXPECT_EQ(got.transparencyFlag, controls[i].transparencyFlag);
        EXPECT_EQ(got.delayTime, controls[i].delayTime);
        EXPECT_EQ(got.transparentIndex, controls[i].transparentIndex);
    }
}

// An old still: the header names GIF87a and everything after it is the
// stream the same calls make under GIF89a, which reads back whole.
TEST(gifwriteImages, oldStillDiffersFromItsGif89aTwinOnlyInTheHeader)
{
    std::vector<uint8_t> indices = randomIndices(48 * 20, 8, 11);
    auto still = [&](const std::string& version) {
        return gifWriter()
            .header(version)
            .screen({.width = 48, .height = 20, .globalTable = gifGrayPalette(256)})
            .image({.width = 48, .height = 20}, indices)
            .trailer()
            .bytes;
    };
    std::vector<uint8_t> old = still("GIF87a"), current = still("GIF89a");
    EXPECT_EQ(std::string(old.begin(), old.begin() + 6), "GIF87a");
    // Must hold before the next check, which reads as many bytes from current as old has and would
    // run past the end of a shorter stream.
    ASSERT_EQ(old.size(), current.size());
    EXPECT_TRUE(std::equal(old.begin() + 6, old.end(), current.begin() + 6));
    decoded d = parse(current);
    EXPECT_EQ(d.result, 1);
    ASSERT_EQ(d.images.size(), 1u);
    EXPECT_EQ(d.images[0], indices);
}

TEST(gifwriteQuantizer, fewDistinctColoursAreKeptExactly)
{
    const gifColor colours[6] = {{0, 0, 0},     {255, 255, 255}, {200, 30, 30},
                                 {30, 200, 30}, {30, 30, 200},   {250, 200, 40}};
    gifRgbImage picture{30, 20, std::vector<gifColor>(600)};
    // x / 5 runs from 0 to 5, so each row holds all six colours, and every four rows the pattern
    // shifts by one colour.
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 30; ++x)
            picture.at(x, y) = colours[(x / 5 + y / 4) % 6];
    // When the palette holds each colour exactly, there is no error to spread, so neither kind of
    // dithering may change a pixel.
    for (gifDither dither : {gifDither::none, gifDither::ordered, gifDither::floydSteinberg}) {
        gifIndexedImage q = gifQuantize(picture, 256, dither);
        EXPECT_EQ(q.palette.size(), 6u);
        // Compares colours through the palette rather than indices, so the order of the palette's
        // entries does not matter.
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            ASSERT_EQ(q.palette[q.indices[i]], picture.pixels[i]) << "pixel " << i;
    }
}

// Single pixels may be far from their source after dithering; what must survive is the average
// over a small area, so the test compares block sums.
TEST(gifwriteQuantizer, ditheringKeepsTheAverageColourOfEveryBlock)
{
    struct ditherCase {
        const char* name;
        bool colourful; // else a grey ramp
        int colours;
        double bound; // mean absolute error of 8 x 8 block averages, green channel
    };
    for (ditherCase c :
         {ditherCase{"colourful, 256", true, 256, 2.0}, ditherCase{"grey ramp, 4", false, 4, 2.0}}) {
        SCOPED_TRACE(c.name);
        gifRgbImage picture{120, 80, std::vector<gifColor>(120 * 80)};
        for (uint32_t y = 0; y < 80; ++y)
            for (uint32_t x = 0; x < 120; ++x) {
                // The largest value is 238 + 9 = 247, so the ramp never wraps around in the byte.
                // The colourful picture stays in range too: its green lies between 28 and 228.
                uint8_t grey = uint8_t(x * 2 + y / 8);
                picture.at(x, y) =
                    c.colourful ? gifColor{uint8_t(x * 2), uint8_t(128 + 100 * std::sin(x * 0.05 + y * 0.08)),
                                           uint8_t(y * 3)}
                                : gifColor{grey, grey, grey};
            }
        gifIndexedImage q = gifQuantize(picture, c.colours, gifDither::floydSteinberg);
        EXPECT_LE(q.palette.size(), size_t(c.colours));
        // Only where the palette can reach the colour: median cut's extreme
        // colours are box averages, so the ends of a ramp lie outside them.
        double lowest = 255, highest = 0;
        for (const gifColor& p : q.palette) {
            lowest = std::min(lowest, double(p.green));
            highest = std::max(highest, double(p.green));
        }
        double error = 0;
        int blocks = 0;
        for (uint32_t by = 0; by < 80; by += 8)
            for (uint32_t bx = 0; bx < 120; bx += 8) {
                double sum[2] = {0, 0};
                for (uint32_t y = by; y < by + 8; ++y)
                    for (uint32_t x = bx; x < bx + 8; ++x) {
                        sum[0] += picture.at(x, y).green;
                        sum[1] += q.palette[q.indices[y * 120 + x]].green;
                    }
                // A block's sum covers 64 pixels. Blocks whose average lies within 4 of the
                // palette's darkest or lightest green, or beyond them, are left out.
                if (sum[0] / 64 < lowest + 4 || sum[0] / 64 > highest - 4)
                    continue;
                // The absolute value is taken after summing, so pixels 10 too bright and 10 too
                // dark cancel within a block and only a shift of its average counts.
                error += std::abs(sum[0] - sum[1]) / 64;
                ++blocks;
            }
        // There are 15 x 10 = 150 blocks, so this keeps the skipping above from leaving too few
        // for the mean to say anything.
        EXPECT_GT(blocks, 100);
        EXPECT_LT(error / blocks, c.bound);
    }
}

// The run writer gives the very bytes the encoder gives for the run's
// pixels, through each table state: short runs, the widening points, a full
// table cleared or frozen, and the end code left out.
TEST(gifwriteLzw, runDataEqualsTheEncodedRun)
{
    struct runCase {
        uint64_t count;
        gifLzwOptions options;
    };
    // In a run each new code covers one pixel more than the last, so 21 = 1 + 2 + 3 + 4 + 5 + 6
    // ends exactly on a code, while 2 leaves a remainder. Filling the table takes about 8.37
    // million pixels at code size 2 and 7.37 million at 8, hence the 9000000.
    const runCase cases[] = {
        {0, {.minimumCodeSize = 2}},
        {1, {.minimumCodeSize = 2}},
        {2, {.minimumCodeSize = 2}},
        {3, {.minimumCodeSize = 2}},
        {21, {.minimumCodeSize = 2}},
        {5000, {.minimumCodeSize = 8}},
        {9000000, {.minimumCodeSize = 2}},
        {9000000, {.minimumCodeSize = 2, .clearWhenFull = false}},
        {9000000, {.minimumCodeSize = 8, .clearWhenFull = false, .endCode = false}},
        {100, {.minimumCodeSize = 4, .clearAtStart = false}},
    };
    for (const runCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " pixels, code size " + std::to_string(c.options.minimumCodeSize));
        // The run writer takes just a count, and its pixels are index 0, so the encoder is given
        // that many zeros.
        EXPECT_EQ(gifLzwRun(c.count, c.options), gifLzwEncode(std::vector<uint8_t>(c.count, 0), c.options));
    }
}

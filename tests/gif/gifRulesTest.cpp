// The rule sets side by side: every stream of the table is read under
// classic, standard and gif89a rules, and each row shows what each makes of
// it (gif89a reads as standard does unless its row says otherwise). Read
// like browsers, no message box is ever shown, the images are not decoded at
// parse (indexBuffers stays empty) and the graphic control lists hold
// exactly one entry per image.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "gif/gifReader.h"
#include "tests/gif/gifTestSupport.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// Builds small GIF streams in memory, reads them with gifReader and compares the outcome with
// fixed texts. The helpers chain blocks onto one gifWriter, so a stream follows the order of the
// calls. The first test gives a new reader to each pairing of stream and rule set and reduces it
// to one line with summary. The second keeps two readers of one three-image stream and decodes its
// images repeatedly.
const std::vector<uint8_t> fourPixels = {0, 1, 2, 3};

gifWriter& start(gifWriter& w, const std::string& version = "GIF89a")
{
    return w.header(version).screen({.width = 4, .height = 4, .globalTable = gifGrayPalette(4)});
}

// Writes no graphic control, so the delay shows as "-" unless the caller wrote one before it.
gifWriter& square(gifWriter& w) { return w.image({.width = 2, .height = 2}, fourPixels); }

gifWriter& delayed(gifWriter& w, uint16_t delay)
{
    w.graphicControl({.delayTime = delay});
    return square(w);
}

// The codes clear, 1, 7, 7, end for a 2 x 2 image of code size 2. Classic:
// three indices (the first 7, past the next free slot 6, read as 6), then
// the second 7 is past the table; standard: one index, ended at the first 7.
gifWriter& damagedSquare(gifWriter& w)
{
    w.imageDescriptor({.width = 2, .height = 2});
    // Read from the lowest bit up in threes, the two bytes form 0x5FCC and give 4, 1, 7, 7, 5.
    // Clearing leaves 6 entries; the first 7 is taken as the next string, 1 1, although that
    // string gets number 6. The second 7 then finds no string 7 to build on.
    return w.imageData(2, {0xCC, 0x5F});
}

std::vector<uint8_t> loopStream(const std::string& identifier, uint16_t loops)
{
    gifWriter w;
    start(w).application(identifier.substr(0, 8), identifier.substr(8, 3),
                         {{1, uint8_t(loops), uint8_t(loops >> 8)}});
    delayed(w, 10);
    return delayed(w, 10).trailer().bytes;
}

// Two loop extensions before the images: NETSCAPE2.0 counts of `first`
// then `second`, the second's sub-block `secondBlock` bytes long (the count
// then zero padding past 3).
std::vector<uint8_t> twoLoops(uint16_t first, uint16_t second, size_t secondBlock = 3)
{
    std::vector<uint8_t> block = {1, uint8_t(second), uint8_t(second >> 8)};
    block.resize(secondBlock, 0);
    gifWriter w;
    start(w).application("NETSCAPE", "2.0", {{1, uint8_t(first), uint8_t(first >> 8)}});
    w.application("NETSCAPE", "2.0", {block});
    delayed(w, 10);
    return delayed(w, 10).trailer().bytes;
}

// One image with a local table of 4 entries (12 bytes), the stream cut
// `cut` bytes into what follows its descriptor.
std::vector<uint8_t> cutAfterDescriptor(size_t cut)
{
    gifWriter w;
    start(w).graphicControl({.delayTime = 3});
    const size_t descriptorEnd = w.bytes.size() + 10;
    w.image({.width = 2, .height = 2, .localTable = gifGrayPalette(4)}, fourPixels).trailer();
    w.bytes.resize(descriptorEnd + cut);
    return w.bytes;
}

// Each image costs two blocks, its control and itself, so 70 images make 140 blocks and a walk of
// 128 blocks ends after 64 images.
std::vector<uint8_t> manyImages(int count)
{
    gifWriter w;
    start(w);
    for (int i = 0; i < count; ++i)
        delayed(w, 1);
    return w.trailer().bytes;
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// cut must not exceed the size, or the unsigned subtraction wraps to a huge length.
std::vector<uint8_t> withoutLastBytes(std::vector<uint8_t> bytes, size_t cut)
{
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// What one reading of a stream came to, as one line: the result, then per
// image its usable index count and decode result and its control's delay
// ("-" without one), then the plays. Classic counts come from the index
// buffers, standard ones from decodeImage.
std::string summary(gifReader& reader, int32_t result)
{
    std::string text = "result " + std::to_string(result) + ", images";
    const bool standard = reader.switches().readsLikeBrowsers;
    for (uint32_t i = 0; i < reader.imageDescriptors.size(); ++i) {
        std::string length = "?";
        std::string decoded = "?";
        if (standard) {
            gifDecodedImage image = reader.decodeImage(i);
            length = std::to_string(image.length);
            decoded = std::to_string(image.result);
        } else if (i < reader.indexBufferLengths.size()) {
            length = std::to_string(reader.indexBufferLengths.at(i));
            decoded = std::to_string(reader.decodeResults.at(i));
        }
        const gifGraphicControl* control =
            i < reader.graphicControls.size() ? reader.graphicControls.at(i) : nullptr;
        text += " " + length + "/" + decoded + "/" + (control ? std::to_string(control->delayTime) : "-");
    }
    return text + ", plays " + std::to_string(reader.plays);
}

struct ruleCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string classic;
    std::string standard;
    std::string warning; // a part of a standard warning; "" when there is none
    uint64_t pixelBudget = gifReader::defaultPixelBudget;
};

// Each warning adds its own newline, so the text is empty only when the list is.
std::string allWarnings(const gifReader& reader)
{
    std::string text;
    for (const std::string& w : reader.warnings)
        text += w + "\n";
    return text;
}

TEST(gifReaderRules, eachStreamUnderEveryRuleSet)
{
    gifWriter older, unknownLabel, twoControls, cutData, damaged, extraPixels, emptyImage, zeroWidth, noTrailer,
        strayByte, otherApplication;
    start(older, "GIF87a");
    square(older).trailer();

    start(unknownLabel);
    delayed(unknownLabel, 5).u8(0x21).u8(0x99).subBlocks({1, 2, 3, 4, 5});
    delayed(unknownLabel, 6).trailer();

    start(twoControls).graphicControl({.delayTime = 3});
    delayed(twoControls, 7).trailer();

    start(cutData);
    delayed(cutData, 1);
    cutData.graphicControl({.delayTime = 2})
        .image({.width = 4, .height = 4}, {0, 1, 2, 3, 3, 2, 1, 0, 0, 2, 1, 3, 1, 3, 0, 2},
               {.lzw = {.minimumCodeSize = 2}, .subBlockSize = 1});

    start(damaged);
    delayed(damaged, 1);
    damagedSquare(damaged).trailer();

    start(extraPixels).imageDescriptor({.width = 2, .height = 2});
    extraPixels.imageData(2, gifLzwEncode({0, 1, 2, 3, 3}, {.minimumCodeSize = 2})).trailer();

    start(emptyImage).imageDescriptor({.width = 2, .height = 2}).u8(2).u8(0);
    square(emptyImage).trailer();

    start(zeroWidth).graphicControl({.delayTime = 50}).image({.width = 0, .height = 2}, {});
    delayed(zeroWidth, 4).trailer();

    start(noTrailer);
    delayed(noTrailer, 1);

    start(strayByte);
    square(strayByte).u8(0x00);
    square(strayByte).trailer();

    start(otherApplication).application("XMPDataX", "MP ", {{1, 2, 0}, {9, 9}});
    square(otherApplication).trailer();

    const ruleCase cases[] = {
        {"a GIF89a stream", manyImages(2), "result 1, images 4/1/1 4/1/1, plays 1",
         "result 1, images 4/1/1 4/1/1, plays 1", ""},
        {"a GIF87a stream", older.bytes, "result 0, images, plays 1", "result 1, images 4/1/-, plays 1", ""},
        {"another version",
         {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B},
         "result 0, images, plays 1",
         "result 0, images, plays 1",
         ""},
        {"70 images: the classic walk stops after 128 blocks", manyImages(70),
         "result 1, images" + repeated(" 4/1/1", 64) + ", plays 1",
         "result 1, images" + repeated(" 4/1/1", 70) + ", plays 1", ""},
        {"an extension of an unknown label", unknownLabel.bytes, "result 1, images 4/1/5, plays 1",
         "result 1, images 4/1/5 4/1/6, plays 1", ""},
        {"NETSCAPE2.0 loop count 0: for ever", loopStream("NETSCAPE2.0", 0),
         "result 1, images 4/1/10 4/1/10, plays 1", "result 1, images 4/1/10 4/1/10, plays 0", ""},
        {"NETSCAPE2.0 loop count 3: four plays", loopStream("NETSCAPE2.0", 3),
         "result 1, images 4/1/10 4/1/10, plays 1", "result 1, images 4/1/10 4/1/10, plays 4", ""},
        {"ANIMEXTS1.0 loop count 1: two plays", loopStream("ANIMEXTS1.0", 1),
         "result 1, images 4/1/10 4/1/10, plays 1", "result 1, images 4/1/10 4/1/10, plays 2", ""},
        {"another application extension", otherApplication.bytes, "result 1, images 4/1/-, plays 1",
         "result 1, images 4/1/-, plays 1", ""},
        {"two graphic controls before one image: the last applies", twoControls.bytes, "result 0, images, plays 1",
         "result 1, images 4/1/7, plays 1", ""},
        {"the stream ends inside the last image's data", withoutLastBytes(cutData.bytes, 8),
         "result 1, images 4/1/1, plays 1", "result 1, images 4/1/1 8/0/2, plays 1",
         "image 1: the stream ends inside"},
        {"a code past the table", damaged.bytes, "result 0, images 4/1/1 3/0/-, plays 1",
         "result 1, images 4/1/1 1/0/-, plays 1", "image 1: damaged data after 1 of 4 pixels"},
        {"more pixels than the image", extraPixels.bytes, "result 1, images 5/1/-, plays 1",
         "result 1, images 4/1/-, plays 1", "image 0: data holds more"},
        {"an image without data", emptyImage.bytes, "result 0, images, plays 1",
         "result 1, images 0/0/- 4/1/-, plays 1", "image 0: has no image data"},
        {"an image of width 0 still counts", zeroWidth.bytes, "result 1, images 0/1/50 4/1/4, plays 1",
         "result 1, images 0/1/50 4/1/4, plays 1", ""},
        {"no trailer", noTrailer.bytes, "result 1, images 4/1/1, plays 1", "result 1, images 4/1/1, plays 1",
         "without a trailer"},
        {"a stray byte between images ends the standard walk", strayByte.bytes, "result 1, images 4/1/-, plays 1",
         "result 1, images 4/1/-, plays 1", "unknown block (byte 0) at offset"},
        {"two loop extensions: the last counts", twoLoops(3, 1), "result 1, images 4/1/10 4/1/10, plays 1",
         "result 1, images 4/1/10 4/1/10, plays 2", ""},
        {"a loop extension whose sub-block is not 3 bytes is ignored", twoLoops(3, 1, 5),
         "result 1, images 4/1/10 4/1/10, plays 1", "result 1, images 4/1/10 4/1/10, plays 4", ""},
        {"the stream ends inside the local colour table: the image is a frame with no data", cutAfterDescriptor(7),
         "result 0, images, plays 1", "result 1, images 0/0/3, plays 1",
         "image 0: the stream ends inside the local colour table"},
        {"the stream ends before the image's code size: the image is a frame with no data", cutAfterDescriptor(12),
         "result 0, images, plays 1", "result 1, images 0/0/3, plays 1",
         "image 0: the stream ends before the image's data"},
        {"past the pixel budget: later images left out", manyImages(3),
         "result 1, images 4/1/1 4/1/1 4/1/1, plays 1", "result 1, images 4/1/1 4/1/1, plays 1",
         "image 2: its pixels would pass the budget of 11", 11},
    };
    for (const ruleCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (gifRules rules : {gifRules::classic, gifRules::standard, gifRules::gif89a}) {
            SCOPED_TRACE(gifRulesName(rules));
            const bool standard = gifSwitchesOf(rules).readsLikeBrowsers;
            gifReader reader(initialDecodeCapacity);
            reader.rules = rules;
            reader.pixelBudget = c.pixelBudget;
            messageRecorder boxes;
            int32_t result = reader.parseStream(c.bytes.data(), uint32_t(c.bytes.size()));
            EXPECT_EQ(summary(reader, result), standard ? c.standard : c.classic);
            if (!standard)
                continue;
            EXPECT_TRUE(boxes.messages().empty());
            EXPECT_EQ(reader.indexBuffers.size(), 0u);
            EXPECT_EQ(reader.graphicControls.size(), reader.imageDescriptors.size());
            EXPECT_EQ(reader.rawGraphicControls.size(), reader.imageDescriptors.size());
            if (c.warning.empty())
                EXPECT_EQ(allWarnings(reader), "");
            else
                EXPECT_NE(allWarnings(reader).find(c.warning), std::string::npos) << allWarnings(reader);
        }
    }
}

// Under standard rules decodeImage gives each image's indices in stored
// order from one buffer of the reader's, and the first decode's problems
// only once, however often the image is decoded again. A stream whose table
// fills without a clear code goes on with the full table at 12 bits, under
// both rule sets alike.
TEST(gifReaderRules, decodeImageGivesTheIndicesAndWarnsOnce)
{
    // 16384 random indices take far more than the 3838 codes that fill the table.
    std::mt19937 random(7);
    std::vector<uint8_t> large(128 * 128);
    for (uint8_t& index : large)
        index = uint8_t(random());
    std::vector<gifCode> codes = gifLzwCodes(large, {.clearWhenFull = false});
    ASSERT_GT(codes.size(), 5000u);
    ASSERT_EQ(std::count_if(codes.begin(), codes.end(), [](gifCode c) { return c.code == 256; }), 1);
    gifWriter w;
    w.header().screen({.width = 128, .height = 128});
    w.image({.width = 128, .height = 128}, large, {.lzw = {.minimumCodeSize = 8, .clearWhenFull = false}});
    square(w);
    damagedSquare(w).trailer();

    gifReader classic(initialDecodeCapacity);
    {
        messageRecorder boxes;
        ASSERT_EQ(classic.parseStream(w.bytes.data(), uint32_t(w.bytes.size())), 0) << "the last image fails";
        EXPECT_EQ(boxes.messages().size(), 2u);
    }
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    ASSERT_EQ(reader.parseStream(w.bytes.data(), uint32_t(w.bytes.size())), 1);
    for (int pass = 0; pass < 2; ++pass) {
        gifDecodedImage first = reader.decodeImage(0);
        ASSERT_EQ(first.length, large.size());
        EXPECT_EQ(first.result, 1);
        EXPECT_EQ(std::vector<uint8_t>(first.indices, first.indices + first.length), large);
        gifDecodedImage classicFirst = classic.decodeImage(0);
        EXPECT_EQ(std::vector<uint8_t>(classicFirst.indices, classicFirst.indices + classicFirst.length), large);
        gifDecodedImage second = reader.decodeImage(1);
        EXPECT_EQ(std::vector<uint8_t>(second.indices, second.indices + second.length), fourPixels);
        gifDecodedImage third = reader.decodeImage(2);
        EXPECT_EQ(std::vector<uint8_t>(third.indices, third.indices + third.length), (std::vector<uint8_t>{1}));
        EXPECT_EQ(third.result, 0);
    }
    EXPECT_EQ(reader.warnings, (std::vector<std::string>{"image 2: damaged data after 1 of 4 pixels "
                                                         "(gifDecompressor - error - no string at: 7)"}));
    EXPECT_EQ(reader.decodeResults.at(2), 0);
    gifDecodedImage missing = reader.decodeImage(3);
    EXPECT_EQ(missing.indices, nullptr);
    EXPECT_EQ(missing.length, 0u);
}

// Data kept apart (as the incremental decoder keeps it) is given back one
// image at a time: the image given back decodes as one with no data, the
// others as they were, and the model's end frees the rest.
TEST(standardImageData, anImageGivenBackDecodesAsNoDataAndLeavesTheOthers)
{
    gifWriter w;
    start(w);
    square(w);
    square(w);
    w.trailer();
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    reader.imageDataApart = true;
    ASSERT_EQ(reader.parseStream(w.bytes.data(), uint32_t(w.bytes.size())), 1);
    reader.releaseImageData(0);
    reader.releaseImageData(0); // twice is harmless
    EXPECT_EQ(reader.imageData.at(0), nullptr);
    EXPECT_EQ(reader.imageDataSizes.at(0), 0u);
    const gifDecodedImage second = reader.decodeImage(1);
    ASSERT_EQ(second.length, 4u);
    EXPECT_EQ(std::vector<uint8_t>(second.indices, second.indices + 4), fourPixels);
    EXPECT_EQ(reader.decodeImage(0).result, 0);
}

} // namespace

// Streams that are wrong, or odd, in one chosen way, each with the result,
// the decoded indices and the messages the parser must give: bad block
// labels, two controls before one image, empty image data, images past the
// screen, huge screens and images, unusual LZW code sizes, data without an
// end code, codes past the table, deferred clears, and more data than an
// image can show.
#include <gtest/gtest.h>

#include <random>

#include "gif/gifReader.h"
#include "tests/malformed/gifModelChecks.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

using gifChecks::shownMessage;
using indexList = std::vector<uint8_t>;

const shownMessage decompressionFailed = {"error", "Decompression of giff failed."};
shownMessage noStringAt(int code) { return {"gifDecompressor - error - no string at:", std::to_string(code)}; }

// The low 16 bits of each code at `width` bits apart, least significant bit
// first: codes of any width, as the decoder reads them.
std::vector<uint8_t> packFixedWidth(const std::vector<uint32_t>& codes, uint32_t width)
{
    std::vector<uint8_t> bytes((size_t(codes.size()) * width + 7) / 8, 0);
    for (size_t i = 0; i < codes.size(); ++i)
        for (uint32_t bit = 0; bit < width && bit < 16; ++bit)
            if ((codes[i] >> bit) & 1) {
                size_t at = i * width + bit;
                bytes[at / 8] |= uint8_t(1u << (at % 8));
            }
    return bytes;
}

gifWriter start(uint16_t width = 4, uint16_t height = 4)
{
    gifWriter w;
    w.header().screen({.width = width, .height = height, .globalTable = gifGrayPalette(4)});
    return w;
}

// A 2 x 2 image with the given LZW data and minimum code size.
gifWriter& rawImage(gifWriter& w, uint8_t codeSize, const std::vector<uint8_t>& data, uint16_t width = 2,
                    uint16_t height = 2)
{
    w.imageDescriptor({.width = width, .height = height});
    return w.imageData(codeSize, data);
}

const indexList fourPixels = {0, 1, 2, 3};
gifWriter& goodImage(gifWriter& w) { return w.image({.width = 2, .height = 2}, fourPixels); }

struct streamCase {
    std::string what;
    std::vector<uint8_t> bytes;
    int32_t result;
    std::vector<indexList> indices; // per decoded image
    std::vector<shownMessage> messages;
};

void expectCase(const streamCase& c)
{
    SCOPED_TRACE(c.what);
    gifChecks::messageCapture capture;
    gifReader reader(initialDecodeCapacity);
    std::vector<uint8_t> copy = c.bytes; // exact size: reads past the end are caught
    int32_t result = reader.parseStream(copy.data(), uint32_t(copy.size()));
    EXPECT_EQ(gifChecks::checkParsedModel(reader, result, capture.messages()), "");
    EXPECT_EQ(result, c.result);
    std::vector<indexList> decoded;
    for (uint32_t i = 0; i < reader.indexBuffers.size(); ++i) {
        const uint8_t* buffer = reader.indexBuffers.at(i);
        decoded.emplace_back(buffer, buffer + reader.indexBufferLengths.at(i));
    }
    EXPECT_EQ(decoded, c.indices);
    EXPECT_EQ(capture.messages(), c.messages);
}

TEST(streamCases, blockStructure)
{
    std::vector<streamCase> cases;
    {
        gifWriter w = start();
        goodImage(w).raw({0x21, 0x02, 0x01, 0x00, 0x00});
        goodImage(w).trailer();
        cases.push_back({"an unknown extension label ends the walk there", w.bytes, 1, {fourPixels}, {}});
    }
    {
        gifWriter w = start();
        w.raw({0x21, 0x77});
        goodImage(w).trailer();
        cases.push_back({"an unknown label before any image", w.bytes, 0, {}, {}});
    }
    {
        gifWriter w = start();
        w.graphicControl({}).graphicControl({});
        goodImage(w).trailer();
        cases.push_back({"two graphic controls before one image", w.bytes, 0, {}, {}});
    }
    {
        gifWriter w = start();
        w.graphicControl({});
        goodImage(w).graphicControl({}).graphicControl({});
        goodImage(w).trailer();
        cases.push_back({"two controls before the second image: nothing is decoded", w.bytes, 0, {}, {}});
    }
    {
        gifWriter w = start();
        w.graphicControl({.blockSize = 9, .terminator = 7});
        goodImage(w).trailer();
        cases.push_back({"a control's size byte and terminator are not tested", w.bytes, 1, {fourPixels}, {}});
    }
    {
        gifWriter w = start();
        w.graphicControl({}).imageDescriptor({.width = 2, .height = 2}).u8(2).u8(0).trailer();
        cases.push_back({"an image whose data has length 0 is not counted", w.bytes, 0, {}, {}});
    }
    {
        gifWriter w = start();
        goodImage(w);
        w.imageDescriptor({.width = 2, .height = 2}).u8(2).u8(0);
        cases.push_back({"an empty image after a good one, at the end", w.bytes, 1, {fourPixels}, {}});
    }
    {
        gifWriter w = start();
        rawImage(w, 2, {0x2C}).trailer(); // clear, end
        cases.push_back({"image data that decodes to no index", w.bytes, 1, {{}}, {}});
    }
    {
        gifWriter w = start();
        goodImage(w);
        cases.push_back({"no trailer after the last image", w.bytes, 1, {fourPixels}, {}});
    }
    for (const streamCase& c : cases)
        expectCase(c);
}

TEST(streamCases, imageAndScreenSizes)
{
    std::vector<streamCase> cases;
    const indexList sixteen = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};
    {
        gifWriter w = start(2, 2);
        w.image({.left = 1, .top = 1, .width = 4, .height = 4}, sixteen).trailer();
        cases.push_back({"an image reaching past the screen", w.bytes, 1, {sixteen}, {}});
    }
    {
        gifWriter w = start(2, 2);
        w.image({.left = 65535, .top = 65535, .width = 4, .height = 4}, sixteen).trailer();
        cases.push_back({"an image placed far outside the screen", w.bytes, 1, {sixteen}, {}});
    }
    {
        gifWriter w = start(65535, 65535);
        goodImage(w).trailer();
        cases.push_back({"a screen of 65535 x 65535", w.bytes, 1, {fourPixels}, {}});
    }
    {
        gifWriter w = start();
        rawImage(w, 2, gifLzwEncode(fourPixels, {.minimumCodeSize = 2}), 65535, 65535).trailer();
        cases.push_back(
            {"an image claiming 65535 x 65535 with four pixels of data", w.bytes, 1, {fourPixels}, {}});
    }
    {
        gifWriter w = start();
        rawImage(w, 2, gifLzwEncode(fourPixels, {.minimumCodeSize = 2}), 0, 4).trailer();
        cases.push_back({"an image of width 0 keeps one index", w.bytes, 1, {{0}}, {}});
    }
    {
        // 100000 indices of data for a 2 x 2 image: one more than it can show
        // is kept, so the compositor still sees the mismatch.
        gifWriter w = start();
        rawImage(w, 2, gifLzwEncode(indexList(100000, 1), {.minimumCodeSize = 2})).trailer();
        cases.push_back({"far more data than the image can show", w.bytes, 1, {{1, 1, 1, 1, 1}}, {}});
    }
    {
        // Every pixel its own root code (a clear every 254 codes keeps the
        // width at 9), 100 pixels more than the decoder's first 100000-byte
        // buffer: the buffer grows by little while a root is being output.
        std::mt19937 random(12);
        indexList pixels(initialDecodeCapacity + 100);
        std::vector<gifCode> codes;
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = uint8_t(random());
            if (i % 254 == 0)
                codes.push_back({256, 9});
            codes.push_back({pixels[i], 9});
        }
        codes.push_back({257, 9});
        gifWriter w = start();
        rawImage(w, 8, gifPackCodes(codes), 1001, 100).trailer();
        cases.push_back({"an image a little larger than the first output buffer", w.bytes, 1, {pixels}, {}});
    }
    for (const streamCase& c : cases)
        expectCase(c);
}

// Minimum code sizes a file may carry but GIF's encoders do not write. Below
// 2 and above 7 the roots are 256 and the first width is the size plus one,
// so sizes 0 and 1 read the raw bits as roots, and sizes 9 to 15 and 255
// name the clear and end codes 256 and 257 in wider codes.
TEST(streamCases, unusualCodeSizes)
{
    std::vector<streamCase> cases;
    {
        gifWriter w = start(8, 1);
        rawImage(w, 0, {0xB2}, 8, 1).trailer(); // 1-bit codes 0,1,0,0,1,1,0,1
        cases.push_back({"code size 0", w.bytes, 1, {{0, 1, 0, 0, 1, 1, 0, 1}}, {}});
    }
    {
        gifWriter w = start();
        rawImage(w, 1, {0xE4}).trailer(); // 2-bit codes 0,1,2,3
        cases.push_back({"code size 1", w.bytes, 1, {{0, 1, 2, 3}}, {}});
    }
    for (int codeSize : {9, 10, 11, 12, 13, 14, 15, 255}) {
        // clear, 65, 66, the new entry 258 ("65 66"), end.
        gifWriter w = start();
        rawImage(w, uint8_t(codeSize), packFixedWidth({256, 65, 66, 258, 257}, codeSize + 1)).trailer();
        cases.push_back({"code size " + std::to_string(codeSize), w.bytes, 1, {{65, 66, 65, 66}}, {}});
    }
    for (const streamCase& c : cases)
        expectCase(c);
}

TEST(streamCases, codeStreamEnds)
{
    std::vector<streamCase> cases;
    {
        gifWriter w = start();
        rawImage(w, 2, {0x04, 0x00}).trailer(); // clear, 0, 0, then zero bits
        cases.push_back({"no end code: zero bits fill the last byte", w.bytes, 1, {{0, 0, 0, 0}}, {}});
    }
    {
        gifWriter w = start();
        rawImage(w, 2, {0x49, 0x01}).trailer(); // 1, 1, end
        cases.push_back({"no clear code at the start", w.bytes, 1, {{1, 1}}, {}});
    }
    {
        gifWriter w = start();
        rawImage(w, 2, {0xCC, 0x5F}).trailer(); // clear, 1, 7, 7, end
        cases.push_back({"a code past the table after one that was not yet in it",
                         w.bytes,
                         0,
                         {{1, 1, 1}},
                         {noStringAt(7), decompressionFailed}});
    }
    {
        gifWriter w = start();
        rawImage(w, 2, {0x3C}).trailer(); // clear, 7 as the first code
        cases.push_back({"a first code past the table", w.bytes, 0, {{}}, {noStringAt(7), decompressionFailed}});
    }
    {
        gifWriter w = start();
        rawImage(w, 2, {0xCC, 0x5F});
        goodImage(w).trailer();
        cases.push_back({"a failing image before a good last one: the result is the last one's",
                         w.bytes,
                         1,
                         {{1, 1, 1}, fourPixels},
                         {noStringAt(7), decompressionFailed}});
    }
    {
        // 64 x 64 random 8-bit pixels fill the table; the encoder then keeps
        // sending 12-bit codes from the full table.
        std::mt19937 random(11);
        indexList pixels(64 * 64);
        for (uint8_t& p : pixels)
            p = uint8_t(random());
        gifWriter w = start(64, 64);
        w.image({.width = 64, .height = 64}, pixels, {.lzw = {.minimumCodeSize = 8, .clearWhenFull = false}});
        w.trailer();
        cases.push_back({"a deferred clear", w.bytes, 1, {pixels}, {}});
    }
    {
        // The same, with a clear code sent late, after the table has been full
        // for a while: the table starts again from the roots.
        std::vector<gifCode> codes = {{256, 9}};
        for (int i = 0; i < 4000; ++i) // roots only, at the widths the table's growth gives
            codes.push_back({uint16_t(i % 256), uint8_t(i <= 254 ? 9 : i <= 766 ? 10 : i <= 1790 ? 11 : 12)});
        codes.push_back({256, 12});
        codes.push_back({7, 9});
        codes.push_back({257, 9});
        indexList expected;
        for (int i = 0; i < 4000; ++i)
            expected.push_back(uint8_t(i % 256));
        expected.push_back(7);
        gifWriter w = start(64, 64);
        rawImage(w, 8, gifPackCodes(codes), 64, 64).trailer();
        cases.push_back({"a clear code long after the table filled", w.bytes, 1, {expected}, {}});
    }
    for (const streamCase& c : cases)
        expectCase(c);
}

} // namespace

// The decoder's parts on their own: roots, code reading, output reservation,
// the reset and the number text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gif/gifDecompressor.h"
#include "gif/gifMemory.h"
#include "tests/gif/gifTestSupport.h"

namespace {

// A count below 4 rises to 4 and one above 256 falls to 256; the clear code then sits right after
// the last root and the end code after that. So 2 gives 4 roots, clear 4, end 5 and six entries,
// while 300 gives clear 256, end 257 and 258 entries.
TEST(gifDecompressorParts, initRootsClampsTheCountAndPlacesClearAndEnd)
{
    struct rootCase {
        uint32_t count;
        uint32_t roots;
    };
    for (rootCase c : {rootCase{2, 4}, {0, 4}, {4, 4}, {8, 8}, {256, 256}, {300, 256}}) {
        SCOPED_TRACE(c.count);
        gifDecompressor decoder(16);
        decoder.initRoots(c.count);
        EXPECT_EQ(decoder.clearCode, c.roots);
        EXPECT_EQ(decoder.endCode, c.roots + 1);
        ASSERT_EQ(decoder.strings.size(), c.roots + 2);
        ASSERT_EQ(decoder.stringLengths.size(), c.roots + 2);
        for (uint32_t code = 0; code < c.roots; ++code) {
            ASSERT_EQ(decoder.stringLengths.at(code), 1u);
            ASSERT_EQ(decoder.strings.at(code)[0], uint8_t(code));
        }
        // The clear and end codes hold their own number as two bytes, low byte first, since 256
        // and 257 do not fit in one: with 256 roots, clear is 0, 1 and end is 1, 1.
        for (uint32_t code : {c.roots, c.roots + 1}) {
            EXPECT_EQ(decoder.stringLengths.at(code), 2u);
            EXPECT_EQ(decoder.strings.at(code)[0], uint8_t(code));
            EXPECT_EQ(decoder.strings.at(code)[1], uint8_t(code >> 8));
        }
        EXPECT_EQ(decoder.strings.growStep(), 1);
        EXPECT_EQ(decoder.stringLengths.growStep(), 1);
        decoder.initRoots(c.count); // a second run replaces the first (no leak under ASan)
        EXPECT_EQ(decoder.strings.size(), c.roots + 2);
    }
}

TEST(gifDecompressorParts, initRootsStopsAtAFailedAllocation)
{
    gifDecompressor decoder(16);
    // The hook is set up after the decoder is built, so the failure falls inside initRoots and not
    // in the constructor. Both tables stop at five of the ten entries that 8 roots need, and at
    // the same length, so every string present still has its length.
    failingAllocations failing([](uint64_t number, size_t) { return number == 5; });
    decoder.initRoots(8);
    EXPECT_EQ(decoder.initOk, 0);
    EXPECT_EQ(decoder.strings.size(), 5u);
    EXPECT_EQ(decoder.stringLengths.size(), 5u);
}

TEST(gifDecompressorParts, readCodeTakesBitsLeastSignificantFirstAndZerosPastTheEnd)
{
    struct readCase {
        std::vector<uint8_t> data;
        uint16_t width;
        uint32_t position;
        uint16_t code;
    };
    // Bit 0 is the lowest bit of the first byte. 0x44, 0x01 read three bits at a time gives 4, 0,
    // 5, which for minimum code size 2 is clear, root 0, end.
    const readCase cases[] = {
        {{0x44, 0x01}, 3, 0, 4},
        {{0x44, 0x01}, 3, 3, 0},
        {{0x44, 0x01}, 3, 6, 5},  // two bits of the first byte, one of the second
        {{0x44, 0xC1}, 3, 14, 3}, // two data bits, then a zero past the end
        {{0x44, 0xC1}, 3, 16, 0},
        {{0x44, 0xC1}, 3, 40, 0},
        {{0xFF}, 5, 6, 3},
        {{}, 9, 0, 0},
        {{0x34, 0x12, 0x00, 0x00, 0x00}, 12, 4, 0x123},
        {{0x00, 0x00, 0x00, 0xF0, 0xAB}, 12, 28, 0xABF}, // the last four bytes, shifted
        {{0xFF, 0xFF, 0xFF, 0xFF}, 16, 8, 0xFFFF},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 20, 8, 0xFFFF}, // codes keep their low 16 bits
        {{0xFF, 0xFF, 0xFF, 0xFF}, 40, 0, 0xFFFF},
        {{0xA5, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF}, 1, 9, 1},
    };
    for (const readCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " at bit " << c.position);
        gifDecompressor decoder(16);
        decoder.codeWidth = c.width;
        decoder.bitPosition = c.position;
        // Running out of data is no error here: the result is 1 even for an empty stream, so a
        // caller has to find the end of the data from the bit position and the length.
        EXPECT_EQ(decoder.readCode(c.data.data(), uint32_t(c.data.size())), 1);
        // The code is left in codeBuffer low byte first, so 0x123 is stored as 0x23, 0x01.
        EXPECT_EQ(decoder.codeBuffer[0] | (decoder.codeBuffer[1] << 8), c.code);
        // Reading does not move the position; whoever steps through the codes must advance it by
        // the code width.
        EXPECT_EQ(decoder.bitPosition, c.position);
    }
}

TEST(gifDecompressorParts, reserveOutputGrowsToExactlyTheSizeAndKeepsTheBytes)
{
    gifDecompressor decoder(8);
    uint8_t* before = decoder.outputBuffer;
    // Requests at or below the capacity succeed without touching the block, so pointers into it
    // stay valid. Only a larger request may move it.
    EXPECT_EQ(decoder.reserveOutput(8), 1);
    EXPECT_EQ(decoder.reserveOutput(3), 1);
    EXPECT_EQ(decoder.outputBuffer, before);
    EXPECT_EQ(decoder.outputCapacity, 8u);

    std::memcpy(decoder.outputBuffer, "abcdefgh", 8);
    // Writing through outputBuffer does not count the bytes, so the length is set by hand to
    // match.
    decoder.outputLength = 8;
    EXPECT_EQ(decoder.reserveOutput(1000), 1);
    // Growth is to the requested size with no spare room, so reserving string by string
    // reallocates again and again.
    EXPECT_EQ(decoder.outputCapacity, 1000u);
    EXPECT_EQ(std::memcmp(decoder.outputBuffer, "abcdefgh", 8), 0);
    EXPECT_EQ(decoder.outputLength, 8u);
    decoder.outputBuffer[999] = 1; // the whole new size is usable
}

TEST(gifDecompressorParts, reserveOutputThatCannotGrowReportsAndKeepsTheBuffer)
{
    messageRecorder boxes;
    gifDecompressor decoder(8);
    std::memcpy(decoder.outputBuffer, "abc", 3);
    decoder.outputLength = 3;
    uint8_t* before = decoder.outputBuffer;
    {
        failingAllocations failing(failingAllocations::all());
        EXPECT_EQ(decoder.reserveOutput(9), 0);
    }
    // A failed growth leaves the decoder owning its old block, with capacity and length still
    // describing it, so the output so far is not lost.
    EXPECT_EQ(decoder.outputBuffer, before);
    EXPECT_EQ(decoder.outputCapacity, 8u);
    EXPECT_EQ(decoder.outputLength, 3u);
    EXPECT_EQ(std::memcmp(decoder.outputBuffer, "abc", 3), 0);
    EXPECT_EQ(boxes.messages(),
              (std::vector<recordedMessage>{{"gifDecompressor", "failed - could not reallocate enough memory"}}));
}

TEST(gifDecompressorParts, resetTableLeavesAnEmptyTableAndAZeroedBufferOfTheCapacity)
{
    gifDecompressor decoder(64);
    decoder.initRoots(4);
    // Growing past the constructor's 64 shows which capacity the reset keeps. The lines after it
    // dirty each piece of decode state, so a field the reset forgot would show.
    decoder.reserveOutput(200);
    std::memset(decoder.outputBuffer, 0xEE, 200);
    decoder.outputLength = 200;
    decoder.bitPosition = 77;
    decoder.codeBuffer[0] = 9;
    decoder.previousCodeBuffer[1] = 9;
    decoder.resetTable();
    EXPECT_EQ(decoder.initOk, 1);
    EXPECT_EQ(decoder.strings.size(), 0u);
    EXPECT_EQ(decoder.stringLengths.size(), 0u);
    EXPECT_EQ(decoder.outputLength, 0u);
    EXPECT_EQ(decoder.bitPosition, 0u);
    EXPECT_EQ(decoder.outputCapacity, 200u); // the reset never lowers it
    ASSERT_NE(decoder.outputBuffer, nullptr);
    // The whole capacity is checked, not just outputLength bytes, which would be none after the
    // reset.
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(decoder.outputBuffer[i], 0) << i;
    EXPECT_EQ(decoder.codeBufferLength, 2);
    EXPECT_EQ(decoder.previousCodeBufferLength, 2);
    EXPECT_EQ(decoder.codeBuffer[0] | decoder.codeBuffer[1] | decoder.previousCodeBuffer[0] |
                  decoder.previousCodeBuffer[1],
              0);
}

TEST(gifDecompressorParts, resetTableHandsOutAZeroFilledBufferWhateverWasWrittenThroughIt)
{
    // Written straight through outputBuffer, as a caller that has reserved
    // its room does: on the block a reset or a decode left behind.
    gifDecompressor decoder(64);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the constructor's block" : "the block after a decode");
        // outputLength is not raised to match this write, so a reset that cleared only the bytes
        // it counts would leave 0xEE behind.
        std::memset(decoder.outputBuffer, 0xEE, decoder.outputCapacity);
        decoder.resetTable();
        ASSERT_NE(decoder.outputBuffer, nullptr);
        for (uint32_t i = 0; i < decoder.outputCapacity; ++i)
            ASSERT_EQ(decoder.outputBuffer[i], 0) << i;
        // Clear, root 0 and end in 3-bit codes: a complete decode that ends normally and leaves
        // its own block for the second round.
        const uint8_t data[] = {0x44, 0x01};
        uint8_t* indices = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(decoder.decompress(data, 2, &indices, &length, 2), 1);
        // The indices belong to the caller after decompress and are released apart from the
        // decoder's outputBuffer.
        gifRelease(indices);
    }
}

TEST(gifDecompressorParts, aResetThatCannotAllocateClearsInitOkAndTheNextOneRecovers)
{
    gifDecompressor decoder(64);
    decoder.reserveOutput(100); // the block is no longer the reset's own
    {
        failingAllocations failing(failingAllocations::all());
        decoder.resetTable();
        EXPECT_EQ(decoder.initOk, 0);
        EXPECT_EQ(decoder.outputBuffer, nullptr);
        EXPECT_EQ(decoder.outputLength, 0u);
    }
    // initOk tells how the latest reset went and does not stay at 0, so a decoder that once ran
    // out of memory can be used again.
    decoder.resetTable();
    EXPECT_EQ(decoder.initOk, 1);
    ASSERT_NE(decoder.outputBuffer, nullptr);
    // The capacity outlives the lost block: the new one has the 100 bytes reserved earlier, not
    // the constructor's 64.
    EXPECT_EQ(decoder.outputCapacity, 100u);
}

TEST(gifDecompressorParts, aDecoderBuiltWithoutMemoryWritesThroughNothing)
{
    // Declared outside the block so that the decoder is built while allocations fail but examined
    // once they work again.
    std::unique_ptr<gifDecompressor> decoder;
    {
        failingAllocations failing(failingAllocations::all());
        // The decoder object itself is still created, so the failures reach the buffers it asks
        // for and not operator new.
        decoder = std::make_unique<gifDecompressor>(64);
    }
    EXPECT_EQ(decoder->initOk, 0);
    EXPECT_EQ(decoder->outputBuffer, nullptr);
    EXPECT_EQ(decoder->codeBuffer, nullptr);
    // With no codeBuffer to store into, readCode must skip the write, yet it still returns 1. Only
    // initOk reveals the failed construction.
    EXPECT_EQ(decoder->readCode(nullptr, 0), 1);
}

// INT32_MIN is the hard case: its magnitude, 2147483648, does not fit in an int32_t, so plain
// negation would overflow. It also gives the longest text, 11 characters with the sign.
TEST(gifDecompressorParts, numberToTextHoldsEveryThirtyTwoBitValue)
{
    gifDecompressor decoder(1);
    struct numberCase {
        int32_t value;
        const char16_t* text;
    };
    for (numberCase c : {numberCase{0, u"0"},
                         {7, u"7"},
                         {4096, u"4096"},
                         {65535, u"65535"},
                         {-1, u"-1"},
                         {INT32_MAX, u"2147483647"},
                         {INT32_MIN, u"-2147483648"}})
        EXPECT_EQ(decoder.numberToText(c.value), wideString(c.text));
}

} // namespace

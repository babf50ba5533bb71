// decompress: the byte-level cases of GIF's LZW, its reports, the output
// bound and buffer hand-over, and agreement with the plain reference decoder
// on random and encoded streams.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <random>

#include "gif/gifMemory.h"
#include "gif/gifDecompressor.h"
#include "tests/gif/gifTestSupport.h"
#include "tools/gifwrite/gifLzwEncoder.h"

namespace {

// Runs one decode through the entry point that hands its buffer over, with the messages recorded.
// The indices are copied out before the buffer goes back through gifRelease, so the outcome owns
// what it holds. A buffer is expected even from a failed decode; a test whose decode yields none
// has to call decompress itself.
lzwOutcome decode(gifDecompressor& decoder, const std::vector<uint8_t>& data, uint16_t minimumCodeSize)
{
    messageRecorder boxes;
    uint8_t* indices = nullptr;
    uint32_t length = 0;
    lzwOutcome outcome;
    outcome.result = decoder.decompress(data.data(), uint32_t(data.size()), &indices, &length, minimumCodeSize);
    EXPECT_NE(indices, nullptr);
    if (indices)
        outcome.indices.assign(indices, indices + length);
    gifRelease(indices);
    outcome.messages = boxes.messages();
    return outcome;
}

// The report for a code that has no string: a fixed first part, and the code in decimal as the
// second.
const recordedMessage noStringAt(const char* code) { return {"gifDecompressor - error - no string at:", code}; }

// Codes are packed from the low bit up, three bits wide at first for minimum code size 2. 0x44
// 0x01 reads as 100, 000, 101: clear (4), 0, end (5), the last one taking two bits of the first
// byte and one of the second.
struct byteCase {
    const char* what;
    std::vector<uint8_t> data;
    lzwOutcome expected;
};

TEST(gifDecompressor, decodesTheSmallStreamsOfGifsLzw)
{
    // The case without an end code shows the width rule. After clear and three zeros of three bits
    // each, 12 bits are used and the table holds 8 entries, so the next code is four bits wide and
    // ends exactly at bit 16: four zeros in all.
    const byteCase cases[] = {
        {"clear, 0, end", {0x44, 0x01}, {1, {0}, {}}},
        {"clear, 1, 6 (the first free code), end", {0x8C, 0x0B}, {1, {1, 1, 1}, {}}},
        {"clear, 1, 7 (above the first free code), end", {0xCC, 0x0B}, {1, {1, 1, 1}, {}}},
        {"clear, 1, 7, 7: the previous code is not in the table", {0xCC, 0x5F}, {0, {1, 1, 1}, {noStringAt("7")}}},
        {"clear, end", {0x2C}, {1, {}, {}}},
        {"end alone", {0x05}, {1, {}, {}}},
        {"clear, clear, 2, end", {0xA4, 0x0A}, {1, {2}, {}}},
        {"1, 1, end: no clear code at the start", {0x49, 0x01}, {1, {1, 1}, {}}},
        {"clear, 0, 0, no end: the zero bits after are codes too", {0x04, 0x00}, {1, {0, 0, 0, 0}, {}}},
        {"no data: a first code and one loop code of zero bits", {}, {1, {0, 0}, {}}},
        // Damaged streams never read outside the table:
        {"clear, then a first code above the table", {0x3C}, {0, {}, {noStringAt("7")}}},
        {"a first code equal to the table size", {0x06}, {0, {}, {noStringAt("6")}}},
        {"clear, 1, 7, then 1 (in the table) after a previous code outside it",
         {0xCC, 0x03},
         {0, {1, 1, 1, 1}, {noStringAt("7")}}},
    };
    gifDecompressor decoder(initialDecodeCapacity); // one decoder for all: nothing carries over
    for (const byteCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(decoder, c.data, 2), c.expected);
        // The reference decoder is held to the same handwritten outcomes, which is what lets the
        // random tests below measure against it.
        EXPECT_EQ(referenceDecode(c.data, 2), c.expected);
    }
}

TEST(gifDecompressor, returnsToTheResetStateAfterEveryDecode)
{
    gifDecompressor decoder(64);
    // This stream fails at its second 7, so the state checked below is the one left behind by an
    // error, after a table entry and three indices were made.
    decode(decoder, {0xCC, 0x5F}, 2);
    EXPECT_EQ(decoder.strings.size(), 0u);
    EXPECT_EQ(decoder.outputLength, 0u);
    EXPECT_EQ(decoder.bitPosition, 0u);
    EXPECT_EQ(decoder.initOk, 1);
    // Minimum code size 2 gives four roots, so clear is 1 << 2 = 4 and end is 4 + 1 = 5.
    EXPECT_EQ(decoder.clearCode, 4);
    EXPECT_EQ(decoder.endCode, 5);
    ASSERT_NE(decoder.outputBuffer, nullptr);
    // The whole capacity is checked, not just the three bytes the failed decode produced.
    for (uint32_t i = 0; i < decoder.outputCapacity; ++i)
        ASSERT_EQ(decoder.outputBuffer[i], 0);
}

TEST(gifDecompressor, aResetWithoutMemoryIsReportedAndLeavesTheOutParametersAlone)
{
    messageRecorder boxes;
    gifDecompressor decoder(64);
    decoder.reserveOutput(100); // so the reset must allocate
    // Both out-parameters start at recognisable values, so a write to either one shows.
    uint8_t sentinel = 0;
    uint8_t* indices = &sentinel;
    uint32_t length = 12345;
    {
        failingAllocations failing(failingAllocations::all());
        const uint8_t data[] = {0x44, 0x01};
        EXPECT_EQ(decoder.decompress(data, 2, &indices, &length, 2), 0);
    }
    EXPECT_EQ(indices, &sentinel);
    EXPECT_EQ(length, 12345u);
    EXPECT_EQ(boxes.messages(),
              (std::vector<recordedMessage>{{"gifDecompressor", "failed to init string table"}}));
    // The same decoder works again once memory can be had: the failed reset is not permanent.
    EXPECT_EQ(decode(decoder, {0x44, 0x01}, 2), (lzwOutcome{1, {0}, {}}));
}

TEST(gifDecompressor, outputThatCannotGrowIsReportedAndWhatWasDecodedIsHandedOver)
{
    // There is room for 4 of the 40 indices, so the decode has to grow its buffer partway through.
    gifDecompressor decoder(4);
    std::vector<uint8_t> indices(40, 3);
    std::vector<uint8_t> data = gifLzwEncode(indices, {.minimumCodeSize = 2});
    lzwOutcome outcome;
    {
        failingAllocations failing(failingAllocations::all()); // the reset before reuses its block
        outcome = decode(decoder, data, 2);
    }
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.messages,
              (std::vector<recordedMessage>{{"gifDecompressor", "failed - could not reallocate enough memory"}}));
    // The count is bounded by the capacity of 4 but not pinned, which leaves open how much of a
    // string that did not fit is kept. Whatever is there must be right.
    ASSERT_LE(outcome.indices.size(), 4u);
    EXPECT_EQ(outcome.indices, std::vector<uint8_t>(outcome.indices.size(), 3));
}

// With minimum code size 12 the codes are 13 to 16 bits wide, so entries past
// 4095 can be named and the table has to widen when it reaches 4096.
TEST(gifDecompressor, aTableThatCannotWidenIsReported)
{
    // Clear is 256 and end 257 here, so the first free entry is 258. The first 0 adds nothing and
    // the 4096 - 258 = 3838 zeros after it add one entry each, which brings the table to exactly
    // 4096. The next code forces the widening: 0 is already in the table, while 4096 names the
    // entry about to be made, and each has its own message.
    struct widenCase {
        uint32_t lastCode;
        const char* text;
    };
    for (widenCase c : {widenCase{0, "failed - could not allocate string (1)"},
                        {4096, "failed - could not allocate string (2)"}}) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> codes = {256, 0};
        codes.insert(codes.end(), 4096 - 258, 0);
        codes.push_back(c.lastCode);
        codes.push_back(257);
        std::vector<uint8_t> data = packWithWidthRule(12, codes);
        gifDecompressor decoder(initialDecodeCapacity);
        lzwOutcome outcome;
        {
            // Failing one exact size, that of a table of 65536 entries, lets allocations of other
            // sizes through, so the failure falls on the widening.
            failingAllocations failing(failingAllocations::ofSize(65536 * sizeof(gifCodeEntry)));
            outcome = decode(decoder, data, 12);
        }
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.messages, (std::vector<recordedMessage>{{"gifDecompressor", c.text}}));
        lzwOutcome whole = decode(decoder, data, 12);
        EXPECT_EQ(whole, referenceDecode(data, 12));
        EXPECT_EQ(whole.result, 1);
    }
}

TEST(gifDecompressor, keepsAtMostTheLimitAndStillDecodesTheRest)
{
    gifDecompressor decoder(initialDecodeCapacity);
    std::vector<uint8_t> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(i * 7 % 16);
    std::vector<uint8_t> data = gifLzwEncode(ramp, {.minimumCodeSize = 4});
    // Limits of 1 and 5 fall early in the ramp; 299, 300 and 301 stand just below, at and just
    // above its length. The result is 1 each time because passing the limit is not an error.
    for (uint32_t limit : {1u, 5u, 299u, 300u, 301u}) {
        SCOPED_TRACE(limit);
        decoder.outputLimit = limit;
        lzwOutcome outcome = decode(decoder, data, 4);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.indices,
                  std::vector<uint8_t>(ramp.begin(), ramp.begin() + std::min<size_t>(limit, 300)));
    }
    // A failure past the limit is still found and reported.
    decoder.outputLimit = 2;
    EXPECT_EQ(decode(decoder, {0xCC, 0x5F}, 2), (lzwOutcome{0, {1, 1}, {noStringAt("7")}}));
}

TEST(gifDecompressor, readsARootFromItsNewPlaceWhenTheBufferGrowsALittle)
{
    // Capacity 5 and a limit of 6: the sixth index grows the buffer by one
    // byte, which moves the roots kept past its end by one byte too.
    gifDecompressor decoder(5);
    decoder.outputLimit = 6;
    // Packed code by code so that each index comes from a root. An encoder would write the second
    // 1, 2 as code 6, two indices at once; here the buffer fills one index at a time and the last
    // 3 is the one that needs the sixth byte.
    std::vector<uint8_t> data = packWithWidthRule(2, {4, 1, 2, 3, 1, 2, 3, 5});
    EXPECT_EQ(decode(decoder, data, 2), (lzwOutcome{1, {1, 2, 3, 1, 2, 3}, {}}));
}

TEST(gifDecompressor, growsTheBufferToTheOutputAndStartsTheNextDecodeThere)
{
    gifDecompressor decoder(16);
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t((i * i) % 251);
    lzwOutcome outcome = decode(decoder, gifLzwEncode(big), 8);
    EXPECT_EQ(outcome.indices, big);
    // The capacity ends at the exact length of the output, with no slack left from growing up from
    // 16.
    EXPECT_EQ(decoder.outputCapacity, 5000u);

    // A small image after it: the capacity stays, the handed buffer is small.
    uint8_t* indices = nullptr;
    uint32_t length = 0;
    std::vector<uint8_t> small = gifLzwEncode({1, 2, 3}, {.minimumCodeSize = 2});
    EXPECT_EQ(decoder.decompress(small.data(), uint32_t(small.size()), &indices, &length, 2), 1);
    EXPECT_EQ(length, 3u);
    // A block of the full capacity would measure at least 5000 bytes, so a size under 1000 shows
    // that the caller does not get one that large for three indices.
    EXPECT_LT(malloc_usable_size(indices), 1000u);
    gifRelease(indices);
    EXPECT_EQ(decoder.outputCapacity, 5000u);

    // The limit bounds the growth too.
    decoder.outputLimit = 6000;
    std::vector<uint8_t> larger(9000, 7);
    outcome = decode(decoder, gifLzwEncode(larger), 8);
    EXPECT_EQ(outcome.indices.size(), 6000u);
    EXPECT_EQ(decoder.outputCapacity, 6000u);
}

TEST(gifDecompressor, decodesWhatTheEncoderWritesInEveryStreamShape)
{
    std::mt19937 random(11);
    gifDecompressor decoder(1000);
    for (int minimumCodeSize = 2; minimumCodeSize <= 8; ++minimumCodeSize) {
        // Shape 0 has every option on; 1 starts without a clear code, 2 goes on with a full table,
        // and 3 leaves out the end code.
        for (int shape = 0; shape < 4; ++shape) {
            gifLzwOptions options{.minimumCodeSize = minimumCodeSize,
                                  .clearAtStart = shape != 1,
                                  .clearWhenFull = shape != 2,
                                  .endCode = shape != 3};
            SCOPED_TRACE(::testing::Message() << "minimum code size " << minimumCodeSize << ", shape " << shape);
            // Noise fills the table fast; long runs make long strings.
            std::vector<uint8_t> indices(20000);
            std::uniform_int_distribution<int> colour(0, (1 << minimumCodeSize) - 1);
            for (size_t i = 0; i < indices.size();) {
                // About one draw in four is a run of 0 to 2999 indices. A run of 0 writes nothing
                // and the loop simply draws again.
                size_t run = random() % 4 == 0 ? random() % 3000 : 1;
                uint8_t value = uint8_t(colour(random));
                for (size_t k = 0; k < run && i < indices.size(); ++k)
                    indices[i++] = value;
            }
            std::vector<uint8_t> data = gifLzwEncode(indices, options);
            lzwOutcome outcome = decode(decoder, data, uint16_t(minimumCodeSize));
            ASSERT_EQ(outcome, referenceDecode(data, uint16_t(minimumCodeSize)));
            EXPECT_EQ(outcome.result, 1);
            if (options.endCode)
                EXPECT_EQ(outcome.indices, indices);
            else // the padding bits after the last code decode as codes too
                EXPECT_EQ(std::vector<uint8_t>(outcome.indices.begin(), outcome.indices.begin() + indices.size()),
                          indices);
            // The width stays within 12 bits even in shape 2, where codes go on after the table is
            // full.
            EXPECT_LE(decoder.codeWidth, 12);
        }
    }
}

// Random code streams, valid and damaged, for every kind of minimum code
// size (the GIF ones, the small and large ones that fall back to 256 roots
// under classic rules, and widths beyond the 64-bit buffer), against the
// reference decoder, under the decode edges of both rule sets.
TEST(gifDecompressor, agreesWithTheReferenceOnRandomCodeStreams)
{
    std::mt19937 random(5);
    for (gifRules rules : {gifRules::classic, gifRules::standard}) {
        gifDecompressor decoder(512);
        decoder.lzwEdges = lzwEdgesOf(rules);
        for (uint16_t minimumCodeSize : {2, 3, 4, 5, 6, 7, 8, 0, 1, 9, 11, 12, 15, 16, 20, 60, 100}) {
            for (int round = 0; round < 12; ++round) {
                SCOPED_TRACE(::testing::Message() << gifRulesName(rules) << ", minimum code size "
                                                  << minimumCodeSize << ", round " << round);
                int codes = int(random() % 9000) + 1;
                // Rounds 0, 3, 4, 6, 8 and 9 have no random clears, since round % 4 brings the
                // rate to zero as well; the others use 0.0005 to 0.0015. Even rounds also get
                // stray codes.
                double clearRate = round % 3 == 0 ? 0.0 : 0.0005 * (round % 4);
                double strayRate = round % 2 ? 0.0 : 0.0004;
                std::vector<uint8_t> data =
                    randomCodeStream(random, minimumCodeSize, codes, clearRate, strayRate, decoder.lzwEdges);
                // Rounds 4 and 9 are cut to a random length, which can be 0, so empty data may be
                // compared too.
                if (round % 5 == 4 && !data.empty())
                    data.resize(random() % data.size()); // cut short
                // Rounds 3, 7 and 11 get a limit of 1 to 20000, and 0 stands for no limit. It is
                // set in every round because the decoder outlives the round and would keep the
                // last one.
                uint32_t limit = round % 4 == 3 ? uint32_t(random() % 20000) + 1 : 0;
                decoder.outputLimit = limit;
                ASSERT_EQ(decode(decoder, data, minimumCodeSize),
                          referenceDecode(data, minimumCodeSize, limit, decoder.lzwEdges));
            }
        }
    }
}

} // namespace

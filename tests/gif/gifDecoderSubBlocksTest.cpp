// The decoder reading an image's data where it lies, in its sub-blocks with
// their length bytes between them, against the same data joined: the same
// result, indices and messages under the decode edges of both rule sets,
// whatever the sub-block sizes (1 and 2 bytes, where one code spans three
// sub-blocks; 255, the usual; mixed), with codes cut at the end of the data
// and chains cut inside their last sub-block. Each chain is held in a buffer
// of exactly its bytes, so a read past them shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "gif/gifMemory.h"
#include "gif/gifDecompressor.h"
#include "tests/gif/gifTestSupport.h"
#include "tools/gifwrite/gifLzwEncoder.h"

namespace {

// `data` cut into sub-blocks of the sizes of `pattern`, taken in turn, each
// after its length byte; with the terminator when `terminated`. A
// `claimedLast` above 0 is what the last sub-block's length byte says
// instead (a chain cut short inside its last sub-block).
std::vector<uint8_t> chainOf(const std::vector<uint8_t>& data, const std::vector<uint8_t>& pattern,
                             bool terminated, uint8_t claimedLast = 0)
{
    std::vector<uint8_t> chain;
    size_t lastLengthByte = 0;
    for (size_t at = 0, turn = 0; at < data.size(); ++turn) {
        const size_t size = std::min<size_t>(pattern[turn % pattern.size()], data.size() - at);
        lastLengthByte = chain.size();
        chain.push_back(uint8_t(size));
        chain.insert(chain.end(), data.begin() + long(at), data.begin() + long(at + size));
        at += size;
    }
    if (claimedLast && !data.empty())
        chain[lastLengthByte] = claimedLast;
    if (terminated)
        chain.push_back(0);
    return chain;
}

// A decode by either entry point (the handed-over buffer or the decoder's
// own block) of `data`, with its messages.
lzwOutcome decodeOf(gifDecompressor& decoder, const gifCodeData& data, uint16_t minimumCodeSize, bool held)
{
    messageRecorder boxes;
    lzwOutcome outcome;
    if (held) {
        outcome.result = decoder.decompressHeld(data, minimumCodeSize);
        outcome.indices.assign(decoder.outputBuffer, decoder.outputBuffer + decoder.outputLength);
    } else {
        uint8_t* indices = nullptr;
        uint32_t count = 0;
        outcome.result = decoder.decompress(data, &indices, &count, minimumCodeSize);
        if (indices)
            outcome.indices.assign(indices, indices + count);
        gifRelease(indices);
    }
    outcome.messages = boxes.messages();
    return outcome;
}

// Decodes `data` joined and in sub-blocks of every pattern, under both rule
// sets and both entry points, and expects the same outcome each time.
void expectChainsDecodeAsJoined(const std::vector<uint8_t>& data, uint16_t minimumCodeSize)
{
    const std::vector<std::vector<uint8_t>> patterns = {{1}, {2}, {255}, {3, 1, 255, 2}, {254, 1}, {17}};
    for (gifRules rules : {gifRules::classic, gifRules::standard}) {
        for (bool held : {false, true}) {
            gifDecompressor joinedDecoder(initialDecodeCapacity), chainDecoder(initialDecodeCapacity);
            joinedDecoder.lzwEdges = chainDecoder.lzwEdges = lzwEdgesOf(rules);
            // Exactly the data's bytes, so a read past them shows.
            std::vector<uint8_t> joined(data);
            const lzwOutcome expected =
                decodeOf(joinedDecoder, {joined.empty() ? nullptr : joined.data(), uint32_t(joined.size())},
                         minimumCodeSize, held);
            for (const std::vector<uint8_t>& pattern : patterns) {
                for (bool terminated : {true, false}) {
                    SCOPED_TRACE(::testing::Message() << gifRulesName(rules) << (held ? ", held" : ", handed over")
                                                      << ", sub-blocks of " << int(pattern[0]) << " first, "
                                                      << (terminated ? "terminated" : "cut after the data"));
                    const std::vector<uint8_t> chain = chainOf(data, pattern, terminated);
                    const gifCodeData inSubBlocks{chain.data(), uint32_t(data.size()), true};
                    EXPECT_EQ(decodeOf(chainDecoder, inSubBlocks, minimumCodeSize, held), expected);
                }
            }
        }
    }
}

std::vector<uint8_t> randomPixels(std::mt19937& random, size_t count, int colours, int runLength)
{
    std::vector<uint8_t> pixels(count);
    std::uniform_int_distribution<int> colour(0, colours - 1);
    for (size_t at = 0; at < count;) {
        const uint8_t value = uint8_t(colour(random));
        for (int i = 0; i < runLength && at < count; ++i)
            pixels[at++] = value;
    }
    return pixels;
}

TEST(gifDecoderSubBlocks, imagesDecodeAsJoinedWhateverTheSubBlockSizes)
{
    std::mt19937 random(20);
    struct imageCase {
        const char* what;
        int minimumCodeSize;
        int colours;
        int runLength;
        bool clearWhenFull;
    };
    const imageCase cases[] = {
        {"noise of 256 colours (codes of 9 to 12 bits, clears when full)", 8, 256, 1, true},
        {"noise of 4 colours", 2, 4, 1, true},
        {"runs of 16 colours (long strings)", 4, 16, 40, true},
        {"noise with a deferred clear (12-bit codes from a full table)", 8, 256, 1, false},
        {"a two-colour image", 2, 2, 3, true},
    };
    for (const imageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = randomPixels(random, 60000, c.colours, c.runLength);
        const std::vector<uint8_t> data =
            gifLzwEncode(pixels, {.minimumCodeSize = c.minimumCodeSize, .clearWhenFull = c.clearWhenFull});
        expectChainsDecodeAsJoined(data, uint16_t(c.minimumCodeSize));
        // Cut inside, at a byte that starts no code: the last code is cut.
        expectChainsDecodeAsJoined(std::vector<uint8_t>(data.begin(), data.begin() + long(data.size() / 3)),
                                   uint16_t(c.minimumCodeSize));
    }
}

TEST(gifDecoderSubBlocks, theDecodeEdgesFallAsJoinedAtSubBlockBounds)
{
    std::mt19937 random(24);
    for (uint16_t minimumCodeSize : {0, 1, 2, 5, 8, 11, 12, 13, 30}) {
        SCOPED_TRACE(::testing::Message() << "minimum code size " << minimumCodeSize);
        for (double strayRate : {0.0, 0.01}) {
            const std::vector<uint8_t> data = randomCodeStream(random, minimumCodeSize, 3000, 0.002, strayRate);
            expectChainsDecodeAsJoined(data, minimumCodeSize);
            // The end of the data at every bit of the last few codes.
            for (size_t cut = 1; cut <= 6 && cut < data.size(); ++cut)
                expectChainsDecodeAsJoined(std::vector<uint8_t>(data.begin(), data.end() - long(cut)),
                                           minimumCodeSize);
        }
    }
    for (const std::vector<uint8_t>& tiny :
         {std::vector<uint8_t>{}, {0x05}, {0x44, 0x01}, {0x8C, 0x2D, 0x99}, {0x00, 0x00, 0x00, 0x00, 0x00}})
        expectChainsDecodeAsJoined(tiny, 2);
}

TEST(gifDecoderSubBlocks, aChainCutInsideItsLastSubBlockEndsWhereItsBytesDo)
{
    std::mt19937 random(6);
    const std::vector<uint8_t> pixels = randomPixels(random, 20000, 64, 2);
    const std::vector<uint8_t> data = gifLzwEncode(pixels, {.minimumCodeSize = 6});
    for (size_t kept : {size_t(1), size_t(100), size_t(255), size_t(256), data.size() / 2 + 7}) {
        SCOPED_TRACE(::testing::Message() << kept << " bytes kept");
        const std::vector<uint8_t> part(data.begin(), data.begin() + long(kept));
        for (gifRules rules : {gifRules::classic, gifRules::standard}) {
            gifDecompressor joinedDecoder(initialDecodeCapacity), chainDecoder(initialDecodeCapacity);
            joinedDecoder.lzwEdges = chainDecoder.lzwEdges = lzwEdgesOf(rules);
            const lzwOutcome expected = decodeOf(joinedDecoder, {part.data(), uint32_t(part.size())}, 6, true);
            // The last length byte says 255 (or 200), the stream ends before.
            for (uint8_t claimed : {uint8_t(255), uint8_t(200)}) {
                const std::vector<uint8_t> chain = chainOf(part, {200}, false, claimed);
                EXPECT_EQ(decodeOf(chainDecoder, {chain.data(), uint32_t(part.size()), true}, 6, true), expected)
                    << gifRulesName(rules);
            }
        }
    }
}

} // namespace

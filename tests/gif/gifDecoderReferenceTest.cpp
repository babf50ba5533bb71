// decompress against gifReferenceDecompress, the plain decoder made of the
// decoder's own parts: the same result, indices and messages on every image
// of every GIF file in the tree, and on generated streams at the edges of the
// decode rules, under the decode edges of both rule sets. Each pair of
// decoders is reused from case to case, so what one decode leaves behind
// would show in the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "gif/gifDecompressor.h"
#include "gif/gifMemory.h"
#include "gif/gifReader.h"
#include "tests/gif/gifReferenceDecoder.h"
#include "tests/gif/gifTestSupport.h"
#include "tests/malformed/validFixtures.h"

namespace {

enum class decodePath { fast, reference };

lzwOutcome decodeBy(decodePath path, gifDecompressor& decoder, const uint8_t* data, uint32_t length,
                    uint16_t minimumCodeSize, uint32_t limit)
{
    messageRecorder boxes;
    uint8_t* indices = nullptr;
    uint32_t count = 0;
    decoder.outputLimit = limit;
    lzwOutcome outcome;
    outcome.result = path == decodePath::fast
                         ? decoder.decompress(data, length, &indices, &count, minimumCodeSize)
                         : gifReferenceDecompress(decoder, data, length, &indices, &count, minimumCodeSize);
    EXPECT_NE(indices, nullptr);
    if (indices)
        outcome.indices.assign(indices, indices + count);
    gifRelease(indices);
    outcome.messages = boxes.messages();
    // Both end in the reset state, which the next decode starts from.
    EXPECT_EQ(decoder.strings.size(), 0u);
    EXPECT_EQ(decoder.outputLength, 0u);
    EXPECT_EQ(decoder.bitPosition, 0u);
    EXPECT_NE(decoder.outputBuffer, nullptr);
    return outcome;
}

struct decoderPair {
    gifDecompressor fast;
    gifDecompressor reference;
    decoderPair(uint32_t capacity, gifRules rules) : fast(capacity), reference(capacity)
    {
        fast.lzwEdges = lzwEdgesOf(rules);
        reference.lzwEdges = fast.lzwEdges;
    }

    void expectAgreement(const std::vector<uint8_t>& data, uint16_t minimumCodeSize, uint32_t limit = 0)
    {
        const uint8_t* bytes = data.empty() ? nullptr : data.data();
        lzwOutcome fastOutcome =
            decodeBy(decodePath::fast, fast, bytes, uint32_t(data.size()), minimumCodeSize, limit);
        lzwOutcome referenceOutcome =
            decodeBy(decodePath::reference, reference, bytes, uint32_t(data.size()), minimumCodeSize, limit);
        EXPECT_EQ(fastOutcome, referenceOutcome);
    }
};

TEST(gifDecoderReference, agreesOnEveryImageOfEveryGifInTheTree)
{
    std::vector<validFixture> fixtures = validFixtures(SIZE_MAX);
    ASSERT_GE(fixtures.size(), 10u); // the recipes and the shipped files were found
    for (const validFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        gifReader reader(initialDecodeCapacity);
        {
            messageRecorder quiet;
            reader.parseStream(fixture.bytes.data(), uint32_t(fixture.bytes.size()));
        }
        // The reference grows its buffer exactly as each string needs, so it
        // starts at the largest image to stay quick.
        uint32_t largest = 1;
        for (uint32_t i = 0; i < reader.indexBufferLengths.size(); ++i)
            largest = std::max(largest, reader.indexBufferLengths.at(i));
        for (gifRules rules : {gifRules::classic, gifRules::standard}) {
            decoderPair pair(largest, rules);
            for (uint32_t i = 0; i < reader.imageData.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << gifRulesName(rules) << ", image " << i);
                std::vector<uint8_t> data(reader.imageData.at(i),
                                          reader.imageData.at(i) + reader.imageDataSizes.at(i));
                pair.expectAgreement(data, *reader.minimumCodeSizes.at(i));
            }
        }
    }
}

// Codes packed with the decoder's width rule, then an end code (or not).
std::vector<uint8_t> withEnd(uint16_t minimumCodeSize, const gifLzwEdges& edges, std::vector<uint32_t> codes,
                             bool end)
{
    if (end)
        codes.push_back(lzwCodeWidths(minimumCodeSize, edges).endCode());
    return packWithWidthRule(minimumCodeSize, codes, edges);
}

// The first `count` codes of a run of root 0 that names each entry as soon
// as it exists: strings of 1, 2, 3... bytes, with no clear code, so the table
// fills and stays full (GIF's deferred clear).
std::vector<uint32_t> growingRun(uint16_t minimumCodeSize, const gifLzwEdges& edges, int count)
{
    uint32_t roots = lzwCodeWidths(minimumCodeSize, edges).rootCount();
    std::vector<uint32_t> codes = {roots, 0};
    for (int i = 0; i < count; ++i)
        codes.push_back(std::min<uint32_t>(roots + 2 + i, 4095));
    return codes;
}

TEST(gifDecoderReference, agreesAtTheEdgesOfTheDecodeRules)
{
    struct edgeCase {
        const char* what;
        double clearRate;
        double strayRate;
        int codes;
        bool cut;
    };
    const edgeCase cases[] = {
        {"clear codes mid-stream", 0.01, 0, 3000, false},
        {"full table without clear", 0, 0, 9000, false},
        {"codes past the table", 0.002, 0.003, 3000, false},
        {"data cut inside a code", 0.002, 0, 2000, true},
    };
    std::mt19937 random(12);
    for (gifRules rules : {gifRules::classic, gifRules::standard}) {
        decoderPair pair(64, rules); // small, so both grow their output
        const gifLzwEdges edges = pair.fast.lzwEdges;
        for (uint16_t minimumCodeSize = 0; minimumCodeSize <= 11; ++minimumCodeSize) {
            for (const edgeCase& c : cases) {
                SCOPED_TRACE(::testing::Message() << gifRulesName(rules) << ", " << c.what
                                                  << ", minimum code size " << minimumCodeSize);
                // Random streams carry no end code: they end with the data.
                std::vector<uint8_t> data =
                    randomCodeStream(random, minimumCodeSize, c.codes, c.clearRate, c.strayRate, edges);
                if (c.cut && data.size() > 1)
                    data.resize(data.size() - 1 - random() % (data.size() / 2));
                pair.expectAgreement(data, minimumCodeSize);
                pair.expectAgreement(data, minimumCodeSize, uint32_t(random() % 5000) + 1); // a cap on the output
            }
            SCOPED_TRACE(::testing::Message()
                         << gifRulesName(rules) << ", long runs, minimum code size " << minimumCodeSize);
            // The long run past a full table is slow to grow into under
            // ASan: the classic pass takes it at full length, and the random
            // full tables above take a full table under both.
            const std::vector<int> counts =
                rules == gifRules::classic ? std::vector<int>{300, 5000} : std::vector<int>{300};
            for (bool end : {true, false}) {
                for (int count : counts)
                    pair.expectAgreement(
                        withEnd(minimumCodeSize, edges, growingRun(minimumCodeSize, edges, count), end),
                        minimumCodeSize);
            }
        }
    }
}

TEST(gifDecoderReference, agreesOnTheSmallestStreams)
{
    const std::vector<uint8_t> streams[] = {
        {},           {0x05},       {0x2C},       {0x44, 0x01},
        {0x8C, 0x0B}, {0xCC, 0x0B}, {0xCC, 0x5F}, {0xA4, 0x0A},
        {0x49, 0x01}, {0x04, 0x00}, {0xFF},       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (gifRules rules : {gifRules::classic, gifRules::standard}) {
        decoderPair pair(16, rules);
        for (uint16_t minimumCodeSize : {0, 1, 2, 3, 8, 9, 11, 12, 15, 16, 40}) {
            for (const std::vector<uint8_t>& data : streams) {
                SCOPED_TRACE(::testing::Message() << gifRulesName(rules) << ", " << data.size()
                                                  << " bytes, minimum code size " << minimumCodeSize);
                pair.expectAgreement(data, minimumCodeSize);
                pair.expectAgreement(data, minimumCodeSize, 2);
            }
        }
    }
}

} // namespace

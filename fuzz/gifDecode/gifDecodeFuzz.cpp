// Fuzz target: gifDecompressor::decompress on arbitrary data, under the
// edges of both rule sets in turn (the handheld's, and complete codes only,
// an end at a code past the next slot, any minimum code size). Byte 0 is the
// minimum code size (any value, as a file may carry), byte 1 chooses the cap
// on the indices kept (outputLimit), the rest is the LZW data. The hand-over
// is checked (exact buffer, only root values, one message per failure) and
// compared, on every input, with the reference decoder built from the
// decoder's parts (gifReferenceDecompress: indices, length, result and
// messages) and, for inputs small enough, with the tests' plain decoder too.
// One decoder decodes the data twice, so that what a decode leaves behind is
// proved not to change the next one; and the same data read where it lies in
// sub-blocks of 1, 2, 255 and a size the input picks (a chain cut after its
// last payload byte, as a stream cut short ends) decodes as the joined data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gif/gifDecompressor.h"
#include "gif/gifMemory.h"
#include "tests/gif/gifReferenceDecoder.h"
#include "tests/gif/gifTestSupport.h"
#include "tests/malformed/gifModelChecks.h"

namespace {
void fail(const std::string& problem)
{
    std::fprintf(stderr, "gifDecode: %s\n", problem.c_str());
    std::abort();
}

// Byte 1: 0 keeps everything up to 16 MiB, others cap the output at a size
// around the small and the 100000-byte buffer sizes.
uint32_t limitFor(uint8_t choice)
{
    if (choice == 0)
        return 16u << 20;
    if (choice < 128)
        return choice;
    return uint32_t(choice - 127) * 1000;
}

struct decodeOutcome {
    int32_t result;
    std::vector<uint8_t> indices;
    std::vector<gifChecks::shownMessage> messages;
};

enum class decodePath { fast, reference };

decodeOutcome decodeOnce(gifDecompressor& decoder, const gifCodeData& lzw, uint16_t codeSize, uint32_t limit,
                         decodePath path = decodePath::fast)
{
    gifChecks::messageCapture capture;
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    decoder.outputLimit = limit;
    int32_t result = path == decodePath::fast
                         ? decoder.decompress(lzw, &buffer, &length, codeSize)
                         : gifReferenceDecompress(decoder, lzw.data, lzw.length, &buffer, &length, codeSize);
    std::string problem =
        gifChecks::checkDecode(result, buffer, length, codeSize, capture.messages(), decoder.lzwEdges);
    if (!problem.empty())
        fail(problem);
    if (length > limit)
        fail("kept " + std::to_string(length) + " indices past a limit of " + std::to_string(limit));
    decodeOutcome outcome{result, std::vector<uint8_t>(buffer, buffer + length), capture.messages()};
    gifRelease(buffer);
    if (decoder.strings.size() || decoder.stringLengths.size() || decoder.outputLength || decoder.bitPosition)
        fail("the decoder is not reset after the hand-over");
    return outcome;
}

// `lzw` in sub-blocks of `size` bytes, each after its length byte, without
// a terminator.
std::vector<uint8_t> subBlocksOf(const std::vector<uint8_t>& lzw, size_t size)
{
    std::vector<uint8_t> chain;
    for (size_t at = 0; at < lzw.size(); at += size) {
        const size_t n = std::min(size, lzw.size() - at);
        chain.push_back(uint8_t(n));
        chain.insert(chain.end(), lzw.begin() + long(at), lzw.begin() + long(at + n));
    }
    return chain;
}

// One input under one set of edges.
void decodeUnder(const gifLzwEdges& edges, const std::vector<uint8_t>& lzw, uint16_t codeSize, uint32_t limit,
                 size_t pickedSize)
{
    gifDecompressor decoder(100);
    decoder.lzwEdges = edges;
    const gifCodeData joined{lzw.data(), uint32_t(lzw.size())};
    decodeOutcome first = decodeOnce(decoder, joined, codeSize, limit);
    decodeOutcome second = decodeOnce(decoder, joined, codeSize, limit);
    if (first.result != second.result || first.indices != second.indices || first.messages != second.messages)
        fail("a second decode of the same data differs from the first");
    for (size_t size : {size_t(1), size_t(2), size_t(255), pickedSize}) {
        const std::vector<uint8_t> chain = subBlocksOf(lzw, size);
        decodeOutcome read = decodeOnce(decoder, {chain.data(), uint32_t(lzw.size()), true}, codeSize, limit);
        if (read.result != first.result || read.indices != first.indices || read.messages != first.messages)
            fail("in sub-blocks of " + std::to_string(size) + " bytes the data decodes unlike joined: result " +
                 std::to_string(read.result) + " vs " + std::to_string(first.result) + ", " +
                 std::to_string(read.indices.size()) + " vs " + std::to_string(first.indices.size()) + " indices");
    }

    // The reference grows its output exactly as each string needs; started
    // at the size of the result, it stays quick on long outputs.
    gifDecompressor reference(uint32_t(first.indices.size()) + 1);
    reference.lzwEdges = edges;
    decodeOutcome plain = decodeOnce(reference, joined, codeSize, limit, decodePath::reference);
    if (plain.result != first.result || plain.indices != first.indices || plain.messages != first.messages)
        fail("differs from gifReferenceDecompress: result " + std::to_string(first.result) + " vs " +
             std::to_string(plain.result) + ", " + std::to_string(first.indices.size()) + " vs " +
             std::to_string(plain.indices.size()) + " indices");

    if (lzw.size() <= 2048) {
        lzwOutcome expected = referenceDecode(lzw, codeSize, limit, edges);
        std::vector<gifChecks::shownMessage> expectedMessages;
        for (const recordedMessage& m : expected.messages)
            expectedMessages.push_back({m.caption, m.text});
        if (expected.result != first.result || expected.indices != first.indices ||
            expectedMessages != first.messages)
            fail("differs from the plain decoder: result " + std::to_string(first.result) + " vs " +
                 std::to_string(expected.result) + ", " + std::to_string(first.indices.size()) + " vs " +
                 std::to_string(expected.indices.size()) + " indices");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t codeSize = data[0];
    const uint32_t limit = limitFor(data[1]);
    // An exact copy, so a read past the data is caught.
    std::vector<uint8_t> lzw(data + 2, data + size);
    // A sub-block size from 1 to 255 the input picks, from its last byte.
    const size_t pickedSize = size_t(data[size - 1] % 255) + 1;
    decodeUnder(gifLzwEdges{}, lzw, codeSize, limit, pickedSize);
    decodeUnder(gifLzwEdges{true, true, true}, lzw, codeSize, limit, pickedSize);
    return 0;
}

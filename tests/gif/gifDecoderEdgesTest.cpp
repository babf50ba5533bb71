// The edges where LZW decoders differ, under the decode edges of both rule
// sets: a last code cut by the end of the data at every bit of it, data that
// ends right after a code, a code past the next free slot and the code after
// it, and every minimum code size from 0 to 12. Each case is written by an
// LZW encoder of this file's own, which knows the pixels every code stands
// for; the indices each rule set must give are worked out from those, and
// the fast decoder, the reference decoder and the tests' plain decoder must
// all give them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "gif/gifMemory.h"
#include "gif/gifDecompressor.h"
#include "gif/gifReader.h"
#include "tests/gif/gifReferenceDecoder.h"
#include "tests/gif/gifTestSupport.h"

namespace {

using symbols = std::vector<uint16_t>; // roots, which may pass 255 for the large code sizes

// One code as the encoder wrote it.
struct writtenCode {
    uint32_t code;
    uint16_t width;
    uint64_t start;     // its first bit
    symbols text;       // what it stands for (empty for the clear and end codes)
    uint32_t tableSize; // the entries the decoder holds when it reads this code
    size_t epoch;       // which table (counted in clear codes) it was read with
};

// A plain LZW encoder for GIF. The code width starts at n + 1 and grows by a
// bit as soon as the code just assigned no longer fits it, so each code is
// written as wide as the largest code assigned before it; the table is
// cleared once all 4096 codes are assigned, or after `clearAfter` entries.
class lzwWriter {
public:
    explicit lzwWriter(uint16_t minimumCodeSize, uint32_t clearAfter = 4096)
        : roots(1u << minimumCodeSize), firstWidth(uint16_t(minimumCodeSize + 1)), clearAfter(clearAfter)
    {
        startTable();
        put(roots, {}); // every stream starts with a clear code
    }

    // Writes `pixels`, then the end code (or not).
    void encode(const symbols& pixels, bool end = true)
    {
        std::optional<uint32_t> prefix; // the code of the longest string matched so far
        for (uint16_t pixel : pixels) {
            if (!prefix) {
                prefix = pixel;
                continue;
            }
            auto known = dictionary.find(keyOf(*prefix, pixel));
            if (known != dictionary.end()) {
                prefix = known->second;
                continue;
            }
            put(*prefix, tables.back()[*prefix]);
            assign(*prefix, pixel);
            prefix = pixel;
        }
        if (prefix)
            put(*prefix, tables.back()[*prefix]);
        if (end)
            put(roots + 1, {});
    }

    // A clear code, here and now.
    void clear()
    {
        put(roots, {});
        startTable();
    }

    // Any code, `width` bits wide, standing for nothing the table knows.
    void raw(uint32_t code, uint16_t width)
    {
        codes.push_back({code, width, bits, {}, decoderSize, tables.size() - 1});
        bits += width;
    }

    std::vector<uint8_t> bytes() const
    {
        std::vector<std::pair<uint32_t, uint16_t>> packed;
        for (const writtenCode& c : codes)
            packed.push_back({c.code, c.width});
        return packCodes(packed);
    }

    // What `code` stood for when code number `at` was read.
    symbols textOf(size_t at, uint32_t code) const { return tables[codes[at].epoch].at(code); }

    std::vector<writtenCode> codes;

private:
    static uint64_t keyOf(uint32_t prefix, uint16_t pixel) { return uint64_t(prefix) << 16 | pixel; }

    void startTable()
    {
        dictionary.clear();
        tables.push_back({});
        for (uint32_t root = 0; root < roots; ++root)
            tables.back().push_back({uint16_t(root)});
        tables.back().push_back({}); // the clear code
        tables.back().push_back({}); // the end code
        next = roots + 2;
        width = firstWidth;
        decoderSize = roots + 2;
        firstAfterClear = true;
    }

    void put(uint32_t code, const symbols& text)
    {
        codes.push_back({code, width, bits, text, decoderSize, tables.size() - 1});
        bits += width;
        if (code == roots || code == roots + 1)
            return;
        // The decoder adds an entry for every code but a first one.
        if (!firstAfterClear)
            ++decoderSize;
        firstAfterClear = false;
    }

    // The code `next` for the string of `prefix` followed by `pixel`.
    void assign(uint32_t prefix, uint16_t pixel)
    {
        dictionary[keyOf(prefix, pixel)] = next;
        symbols text = tables.back()[prefix];
        text.push_back(pixel);
        tables.back().push_back(text);
        if ((next >> width) != 0)
            ++width;
        ++next;
        if (next == 4096 || next - (roots + 2) == clearAfter)
            clear();
    }

    uint32_t roots;
    uint16_t firstWidth;
    uint32_t clearAfter;
    std::unordered_map<uint64_t, uint32_t> dictionary; // (prefix code, pixel) -> code
    std::vector<std::vector<symbols>> tables;          // code -> text, one table per clear code
    uint32_t next = 0;
    uint16_t width = 0;
    uint64_t bits = 0;
    uint32_t decoderSize = 0;
    bool firstAfterClear = true;
};

std::vector<uint8_t> indicesOf(const symbols& text)
{
    std::vector<uint8_t> bytes;
    for (uint16_t s : text)
        bytes.push_back(uint8_t(s & 0xFF)); // root r is the index r mod 256
    return bytes;
}

// The pixels of the codes before code number `upTo`.
std::vector<uint8_t> pixelsBefore(const lzwWriter& writer, size_t upTo)
{
    symbols text;
    for (size_t i = 0; i < upTo; ++i)
        text.insert(text.end(), writer.codes[i].text.begin(), writer.codes[i].text.end());
    return indicesOf(text);
}

// A pattern of `count` pixels of `colours` colours, with runs long enough to
// make long strings and codes that name the entry not yet in the table.
symbols pattern(size_t count, uint32_t colours, uint32_t seed)
{
    symbols pixels;
    uint32_t state = seed;
    while (pixels.size() < count) {
        state = state * 1103515245u + 12345u;
        uint16_t colour = uint16_t((state >> 16) % colours);
        size_t run = (state >> 8) % 4 == 0 ? (state >> 4) % 40 : 1;
        for (size_t k = 0; k < run && pixels.size() < count; ++k)
            pixels.push_back(colour);
    }
    return pixels;
}

struct edgeCase {
    std::string what;
    uint16_t minimumCodeSize;
    std::vector<uint8_t> data;
    std::optional<lzwOutcome> classic; // unset: only the decoders' agreement is checked
    lzwOutcome standard;
};

recordedMessage noStringAt(uint32_t code)
{
    return {"gifDecompressor - error - no string at:", std::to_string(code)};
}

lzwOutcome decodeWith(gifDecompressor& decoder, const std::vector<uint8_t>& data, uint16_t minimumCodeSize,
                      bool reference)
{
    messageRecorder boxes;
    uint8_t* indices = nullptr;
    uint32_t count = 0;
    lzwOutcome outcome;
    const uint8_t* bytes = data.empty() ? nullptr : data.data();
    outcome.result =
        reference
            ? gifReferenceDecompress(decoder, bytes, uint32_t(data.size()), &indices, &count, minimumCodeSize)
            : decoder.decompress(bytes, uint32_t(data.size()), &indices, &count, minimumCodeSize);
    if (indices)
        outcome.indices.assign(indices, indices + count);
    gifRelease(indices);
    outcome.messages = boxes.messages();
    return outcome;
}

// Every decoder under `rules` gives `expected`.
void expectEveryDecoderGives(gifRules rules, const edgeCase& c, const std::optional<lzwOutcome>& expected)
{
    SCOPED_TRACE(::testing::Message() << c.what << ", " << gifRulesName(rules) << ", minimum code size "
                                      << c.minimumCodeSize);
    const gifLzwEdges edges = lzwEdgesOf(rules);
    // Room for every case's output: the reference would otherwise grow it
    // for every code, and growth is not what these cases are about.
    gifDecompressor fast(initialDecodeCapacity);
    gifDecompressor reference(initialDecodeCapacity);
    fast.lzwEdges = edges;
    reference.lzwEdges = edges;
    lzwOutcome fastOutcome = decodeWith(fast, c.data, c.minimumCodeSize, false);
    EXPECT_EQ(fastOutcome, decodeWith(reference, c.data, c.minimumCodeSize, true));
    EXPECT_EQ(fastOutcome, referenceDecode(c.data, c.minimumCodeSize, 0, edges));
    if (expected) {
        EXPECT_EQ(fastOutcome, *expected);
    }
}

void expectBothRuleSets(const edgeCase& c)
{
    expectEveryDecoderGives(gifRules::classic, c, c.classic);
    expectEveryDecoderGives(gifRules::standard, c, c.standard);
}

// What the handheld's decoding makes of a stream whose data ends `present`
// bits into code number `at` (not a first code): that code read with zero
// bits for the missing ones, after everything before it.
lzwOutcome classicOfCutCode(const lzwWriter& writer, size_t at, uint32_t present)
{
    const writtenCode& cut = writer.codes[at];
    const uint32_t value = cut.code & ((1u << present) - 1);
    const uint32_t roots = writer.codes[0].code;
    lzwOutcome outcome{1, pixelsBefore(writer, at), {}};
    if (value == roots) {
        outcome.indices.push_back(0); // then a first code of zero bits from past the data
    } else if (value == roots + 1) {
        // the end code
    } else if (value < cut.tableSize) {
        std::vector<uint8_t> text = indicesOf(writer.textOf(at, value));
        outcome.indices.insert(outcome.indices.end(), text.begin(), text.end());
    } else { // the entry not yet in the table: the previous string and its first pixel
        std::vector<uint8_t> text = indicesOf(writer.codes[at - 1].text);
        text.push_back(text.front());
        outcome.indices.insert(outcome.indices.end(), text.begin(), text.end());
    }
    return outcome;
}

TEST(gifDecoderEdges, aLastCodeCutAtAnyBitIsDroppedOnlyUnderTheStandardRules)
{
    // Widths from 3 to 12 bits: tables cleared early, so that the narrow
    // codes come often, and tables filled up; 0 to 7 clear codes of an odd
    // width first, so that codes of every width start at every bit offset.
    for (uint16_t minimumCodeSize : {2, 4, 8}) {
        std::map<std::pair<uint16_t, uint32_t>, bool> seen; // (width, bits present) cut so far
        for (uint32_t clearAfter : {4u << minimumCodeSize, 4096u})
            for (uint32_t clears = 0; clears < 8; ++clears) {
                lzwWriter writer(minimumCodeSize, clearAfter);
                for (uint32_t i = 0; i < clears; ++i)
                    writer.clear();
                writer.encode(pattern(clearAfter < 4096 ? 2000 : 40000, 1u << minimumCodeSize, minimumCodeSize),
                              false);
                const std::vector<uint8_t> whole = writer.bytes();
                // Not the very first pixel's code: the handheld reads one code more after it.
                for (size_t at = clears + 2; at < writer.codes.size(); ++at) {
                    const writtenCode& code = writer.codes[at];
                    for (uint64_t end = (code.start + 8) / 8 * 8; end < code.start + code.width; end += 8) {
                        const uint32_t present = uint32_t(end - code.start);
                        if (!seen.emplace(std::make_pair(code.width, present), true).second)
                            continue;
                        expectBothRuleSets(
                            {"code " + std::to_string(at) + " of " + std::to_string(code.width) +
                                 " bits cut after " + std::to_string(present),
                             minimumCodeSize, std::vector<uint8_t>(whole.begin(), whole.begin() + end / 8),
                             classicOfCutCode(writer, at, present), lzwOutcome{1, pixelsBefore(writer, at), {}}});
                    }
                }
            }
        // Every bit position of every width was cut at.
        for (uint16_t width = uint16_t(minimumCodeSize + 1); width <= 12; ++width)
            for (uint32_t present = 1; present < width; ++present)
                EXPECT_TRUE(seen.count({width, present})) << "width " << width << ", " << present << " bits";
    }
}

TEST(gifDecoderEdges, dataThatEndsRightAfterACodeGivesNoCodeMore)
{
    lzwWriter writer(4);
    writer.encode(pattern(3000, 16, 7), false);
    const std::vector<uint8_t> whole = writer.bytes();
    int ends = 0;
    for (size_t at = 2; at < writer.codes.size() && ends < 40; ++at) {
        const uint64_t after = writer.codes[at].start + writer.codes[at].width;
        if (after % 8 != 0)
            continue;
        ++ends;
        const lzwOutcome both{1, pixelsBefore(writer, at + 1), {}};
        expectBothRuleSets({"data ending right after code " + std::to_string(at), 4,
                            std::vector<uint8_t>(whole.begin(), whole.begin() + after / 8), both, both});
    }
    EXPECT_GT(ends, 10);
}

TEST(gifDecoderEdges, dataThatEndsRightAfterTheFirstCodeGivesNoExtraCodeUnderTheStandardRules)
{
    struct firstCase {
        uint16_t minimumCodeSize;
        uint16_t pixel;
    };
    // Clear and first code: 6 bits in one byte (2 bits to spare), or 8 bits.
    for (firstCase f : {firstCase{2, 3}, firstCase{3, 5}}) {
        lzwWriter writer(f.minimumCodeSize);
        writer.encode({f.pixel}, false);
        const uint8_t pixel = uint8_t(f.pixel);
        expectBothRuleSets({"clear and one code",
                            f.minimumCodeSize,
                            writer.bytes(),
                            lzwOutcome{1, {pixel, 0}, {}}, // a code of zero bits from past the data
                            {1, {pixel}, {}}});
    }
    expectBothRuleSets({"no data at all", 2, {}, lzwOutcome{1, {0, 0}, {}}, {1, {}, {}}});
}

TEST(gifDecoderEdges, aCodePastTheNextFreeSlotEndsTheImageUnderTheStandardRules)
{
    // Clear, 1, 2, 3 (the table then holds 8 entries: the next free slot is
    // 8), a code past it, and a code after that.
    struct pastCase {
        const char* what;
        uint32_t past;
        uint32_t after;
        lzwOutcome classic;
    };
    const pastCase cases[] = {
        // The code past is decoded as the one at the slot (3, 3); the code
        // after it, in the table, is output before its previous code is found missing.
        {"9, then 1", 9, 1, {0, {1, 2, 3, 3, 3, 1}, {noStringAt(9)}}},
        {"9, then 12 (past again)", 9, 12, {0, {1, 2, 3, 3, 3}, {noStringAt(9)}}},
        {"15, then 2", 15, 2, {0, {1, 2, 3, 3, 3, 2}, {noStringAt(15)}}},
    };
    // The decoder reads them at 4 bits, the width that holds 8.
    for (const pastCase& p : cases) {
        lzwWriter writer(2);
        writer.encode({1, 2, 3}, false);
        writer.raw(p.past, 4);
        writer.raw(p.after, 4);
        writer.raw(5, 4); // end
        expectBothRuleSets({p.what, 2, writer.bytes(), p.classic, {0, {1, 2, 3}, {noStringAt(p.past)}}});
    }
    // The code at the slot is the previous string and its own first pixel under both.
    lzwWriter writer(2);
    writer.encode({1, 2, 3}, false);
    writer.raw(8, 4);
    writer.raw(5, 4);
    const lzwOutcome both{1, {1, 2, 3, 3, 3}, {}};
    expectBothRuleSets({"8, the next free slot", 2, writer.bytes(), both, both});
}

TEST(gifDecoderEdges, everyMinimumCodeSizeDecodesAsLzwDefinesItUnderTheStandardRules)
{
    for (uint16_t minimumCodeSize = 0; minimumCodeSize <= 11; ++minimumCodeSize) {
        const uint32_t roots = 1u << minimumCodeSize;
        // Short: under the handheld's 256 roots, sizes 0 and 1 keep 1- and
        // 2-bit codes throughout, each code a root of its own value.
        lzwWriter shortWriter(minimumCodeSize);
        symbols pixels = pattern(24, roots, 3 + minimumCodeSize);
        if (roots > 256)
            pixels.back() = uint16_t(roots - 1); // a root past 255: its index is its low byte
        shortWriter.encode(pixels);
        const std::vector<uint8_t> data = shortWriter.bytes();
        std::optional<lzwOutcome> classic;
        if (minimumCodeSize >= 2 && minimumCodeSize <= 8) {
            classic = lzwOutcome{1, indicesOf(pixels), {}};
        } else if (minimumCodeSize <= 1) {
            // Every code a root: the data's bits in groups of n + 1.
            lzwOutcome bits{1, {}, {}};
            for (uint64_t at = 0; at < data.size() * 8; at += minimumCodeSize + 1u) {
                uint32_t value = 0;
                for (uint32_t k = 0; k <= minimumCodeSize; ++k)
                    value |= ((data[(at + k) / 8] >> ((at + k) % 8)) & 1u) << k;
                bits.indices.push_back(uint8_t(value));
            }
            classic = bits;
        } else {
            // 256 roots: the clear code 2^n is no code the table holds.
            classic = lzwOutcome{0, {}, {noStringAt(roots)}};
        }
        expectBothRuleSets({"24 pixels", minimumCodeSize, data, classic, {1, indicesOf(pixels), {}}});

        // Long: the width grows to 12 and the table fills and is cleared.
        lzwWriter longWriter(minimumCodeSize);
        symbols many = pattern(12000, roots, 11 + minimumCodeSize);
        longWriter.encode(many);
        std::optional<lzwOutcome> classicLong;
        if (minimumCodeSize >= 2 && minimumCodeSize <= 8)
            classicLong = lzwOutcome{1, indicesOf(many), {}};
        expectBothRuleSets(
            {"12000 pixels", minimumCodeSize, longWriter.bytes(), classicLong, {1, indicesOf(many), {}}});
    }

    // 12 and above: the codes would start at 13 bits. The handheld reads them
    // with 256 roots; the standard rules decode nothing and say why.
    for (uint16_t minimumCodeSize : {12, 13, 40}) {
        const uint16_t width = uint16_t(minimumCodeSize + 1);
        std::vector<uint8_t> data = packCodes({{256, width}, {5, width}, {6, width}, {257, width}});
        expectBothRuleSets({"clear, 5, 6, end",
                            minimumCodeSize,
                            data,
                            lzwOutcome{1, {5, 6}, {}},
                            {0,
                             {},
                             {{"gifDecompressor",
                               "LZW minimum code size " + std::to_string(minimumCodeSize) + " is above 11"}}}});
    }
}

// The reader sets the edges from its rule set's switches for every decode.
TEST(gifDecoderEdges, theReaderDecodesByTheEdgesOfItsRules)
{
    EXPECT_FALSE(lzwEdgesOf(gifRules::classic).completeCodesOnly);
    EXPECT_FALSE(lzwEdgesOf(gifRules::classic).endsAtCodePastNextSlot);
    EXPECT_FALSE(lzwEdgesOf(gifRules::classic).anyMinimumCodeSize);
    for (gifRules rules : {gifRules::standard, gifRules::gif89a}) {
        const gifSwitches& switches = gifSwitchesOf(rules);
        const gifLzwEdges edges = lzwEdgesOf(rules);
        EXPECT_EQ(edges.completeCodesOnly, switches.lzwCompleteCodesOnly);
        EXPECT_EQ(edges.endsAtCodePastNextSlot, switches.lzwEndsAtCodePastNextSlot);
        EXPECT_EQ(edges.anyMinimumCodeSize, switches.lzwAnyMinimumCodeSize);
    }

    // A 2 x 2 image of minimum code size 12: nothing drawn, and a warning.
    std::vector<uint8_t> stream = streamStart(2, 2);
    append(stream, {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 12});
    std::vector<uint8_t> data = packCodes({{256, 13}, {5, 13}, {257, 13}});
    stream.push_back(uint8_t(data.size()));
    append(stream, data);
    append(stream, {0, 0x3B});
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    ASSERT_EQ(reader.parseStream(stream.data(), uint32_t(stream.size())), 1);
    gifDecodedImage image = reader.decodeImage(0);
    EXPECT_EQ(image.length, 0u);
    EXPECT_EQ(image.result, 0);
    ASSERT_EQ(reader.warnings.size(), 1u);
    EXPECT_NE(reader.warnings[0].find("LZW minimum code size 12 is above 11"), std::string::npos)
        << reader.warnings[0];
}

} // namespace

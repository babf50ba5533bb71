// The GIF tests' helpers: allocation failures, the width of every code, the
// plain decoder and the random code streams.
#include "tests/gif/gifTestSupport.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "gif/gifMemory.h"
#include "gif/gifReader.h"

namespace {
// The filter is installed as a plain function pointer, which can carry no captures, so the rule
// and its count live at file level. There is one set for the whole program, so only one
// failingAllocations may be alive at a time.
std::function<bool(uint64_t, size_t)> currentRule;
uint64_t allocationNumber = 0;
gifAllocationFilter previousFilter = nullptr;

// The number goes up for each allocation asked about, whether the rule fails it or not, so the
// first is number 0.
bool applyRule(size_t size) { return currentRule(allocationNumber++, size); }
} // namespace

failingAllocations::failingAllocations(std::function<bool(uint64_t, size_t)> rule)
{
    currentRule = std::move(rule);
    allocationNumber = 0;
    // Installed last: from here on an allocation may call applyRule, which needs the rule and a
    // count of 0 in place.
    previousFilter = setGifAllocationFilter(&applyRule);
}

failingAllocations::~failingAllocations()
{
    // The filter goes before the rule is dropped, since calling an empty std::function throws.
    setGifAllocationFilter(previousFilter);
    currentRule = nullptr;
}

std::function<bool(uint64_t, size_t)> failingAllocations::ofSize(size_t size)
{
    // The rule looks at the exact size only and ignores the allocation's number.
    return [size](uint64_t, size_t asked) { return asked == size; };
}

std::function<bool(uint64_t, size_t)> failingAllocations::all()
{
    return [](uint64_t, size_t) { return true; };
}

gifLzwEdges lzwEdgesOf(gifRules rules)
{
    // Every parse sets them, even one that finds no header.
    gifReader reader(16);
    // Set before the parse, which takes the edges from the rules. The parse's result does not
    // matter here.
    reader.rules = rules;
    reader.parseStream(nullptr, 0);
    return reader.lzwEdges;
}

// With anyMinimumCodeSize there are 2 to the code size roots, the exponent held at 16; without it,
// sizes 2 to 7 give 4 to 128 roots and any other size 256. So size 1 means 2 roots or 256, while
// the first width is 2 bits in both cases. The table starts two past the roots, for the clear and
// end codes.
lzwCodeWidths::lzwCodeWidths(uint16_t minimumCodeSize, const gifLzwEdges& edges)
    : roots(edges.anyMinimumCodeSize                       ? 1u << (minimumCodeSize < 16 ? minimumCodeSize : 16)
            : minimumCodeSize >= 2 && minimumCodeSize <= 7 ? 1u << minimumCodeSize
                                                           : 256),
      firstWidth(uint16_t(minimumCodeSize + 1)), anySize(edges.anyMinimumCodeSize), size(roots + 2),
      current(firstWidth), first(true)
{
}

void lzwCodeWidths::take(uint32_t code)
{
    if (code == roots) {
        size = roots + 2;
        current = firstWidth;
        first = true;
        return;
    }
    if (code == roots + 1)
        return;
    // The first code after a clear has no string before it to extend, so it adds no entry.
    if (!first)
        ++size;
    // This runs after a first code too: code size 1 starts with 4 entries and a width of 2, and as
    // 4 needs three bits the next code is read at 3.
    if (anySize) {
        // Wide enough for the next free code, the one a code may name next.
        while (current < 12 && (size >> current) != 0)
            ++current;
    } else if (!first && size >= 4 && size <= 2048 && (size & (size - 1)) == 0) {
        // One bit more each time the table reaches a power of two from 4 to 2048. With code size 2
        // it starts at 6 entries and 3 bits, and the third code brings it to 8 entries and 4 bits.
        ++current;
    }
    first = false;
}

// At most 16 bits of a code count, as in referenceDecode's reading, however wide the code is.
uint32_t lzwCodeWidths::mask() const { return current >= 16 ? 0xFFFFu : (1u << current) - 1; }

lzwOutcome referenceDecode(const std::vector<uint8_t>& data, uint16_t minimumCodeSize, uint32_t limit,
                           const gifLzwEdges& edges)
{
    lzwOutcome outcome;
    outcome.result = 1;
    if (edges.anyMinimumCodeSize && minimumCodeSize > 11) {
        outcome.result = 0;
        outcome.messages.push_back(
            {"gifDecompressor", "LZW minimum code size " + std::to_string(minimumCodeSize) + " is above 11"});
        return outcome;
    }
    lzwCodeWidths widths(minimumCodeSize, edges);
    const uint32_t clearCode = widths.clearCode();
    const uint32_t endCode = widths.endCode();
    std::vector<std::vector<uint8_t>> table;
    uint64_t position = 0;
    const uint64_t totalBits = uint64_t(data.size()) * 8;

    auto roots = [&] {
        table.clear();
        for (uint32_t code = 0; code < widths.rootCount(); ++code)
            table.push_back({uint8_t(code)});
        // These two entries are never emitted. They hold the places of the clear and end codes, so
        // that an index into the table is the code itself and table.size() is the next free code.
        table.push_back({uint8_t(clearCode), uint8_t(clearCode >> 8)});
        table.push_back({uint8_t(endCode), uint8_t(endCode >> 8)});
    };
    // Reads the next code into `code`; false when, taking complete codes
    // only, it runs past the data.
    auto read = [&](uint32_t& code) {
        const uint16_t width = widths.width();
        if (edges.completeCodesOnly && position + width > totalBits)
            return false;
        code = 0;
        // Bits past the 16th are skipped, not read: the position still moves by the full width.
        // Bits past the end of the data read as 0.
        int bitsRead = width < 16 ? width : 16;
        for (int bit = 0; bit < bitsRead; ++bit) {
            uint64_t at = position + bit;
            if (at < totalBits && ((data[at / 8] >> (at % 8)) & 1))
                code |= 1u << bit;
        }
        position += width;
        return true;
    };
    auto emit = [&](const std::vector<uint8_t>& text) {
        // The limit can cut a string in the middle. Decoding goes on past it, so later errors
        // still reach the result and messages.
        for (uint8_t byte : text)
            if (limit == 0 || outcome.indices.size() < limit)
                outcome.indices.push_back(byte);
    };
    auto missing = [&](uint32_t code) {
        outcome.messages.push_back({"gifDecompressor - error - no string at:", std::to_string(code)});
        outcome.result = 0;
    };
    uint32_t previous = 0;
    // true when the first code ends decoding
    auto first = [&] {
        // Loops because clear codes may follow each other. The code that ends the loop must
        // already be in the table, as there is no previous string to build it from.
        for (;;) {
            uint32_t code;
            if (!read(code))
                return true;
            if (code == clearCode) {
                roots();
                widths.take(code);
                continue;
            }
            if (code == endCode)
                return true;
            if (code >= table.size()) {
                missing(code);
                return true;
            }
            emit(table[code]);
            previous = code;
            widths.take(code);
            return false;
        }
    };

    roots();
    bool done = first();
    while (!done) {
        uint32_t code;
        if (!read(code))
            break;
        if (code == clearCode) {
            roots();
            widths.take(code);
            done = first();
        } else if (code == endCode) {
            done = true;
        } else if (code > table.size() && edges.endsAtCodePastNextSlot) {
            missing(code);
            break;
        } else {
            if (code < table.size()) {
                // Emitted before the previous code is checked, so these indices stay even when
                // that check ends the decode.
                emit(table[code]);
                if (previous >= table.size()) {
                    missing(previous);
                    break;
                }
                std::vector<uint8_t> entry = table[previous];
                entry.push_back(table[code][0]);
                table.push_back(entry);
            } else {
                if (previous >= table.size()) {
                    missing(previous);
                    break;
                }
                // The code names the entry being made now: the previous string plus its own first
                // byte. With code size 2, codes 1, 6 give 1 and then 1 1, stored at 6. Without
                // endsAtCodePastNextSlot a code further on is read the same way, but previous
                // keeps its number: after 1, 7 the entry is at 6, and another 7 is reported as
                // missing.
                std::vector<uint8_t> entry = table[previous];
                entry.push_back(entry[0]);
                table.push_back(entry);
                emit(entry);
            }
            previous = code;
            widths.take(code);
        }
        // Data that runs out without an end code ends the decode with no message and leaves the
        // result as it is.
        if (position >= totalBits)
            done = true;
    }
    return outcome;
}

std::vector<uint8_t> packCodes(const std::vector<std::pair<uint32_t, uint16_t>>& codes)
{
    std::vector<uint8_t> bytes;
    uint64_t bit = 0;
    for (auto [code, width] : codes) {
        for (uint32_t k = 0; k < width; ++k, ++bit) {
            if (bit / 8 >= bytes.size())
                bytes.push_back(0);
            // Widths above 32 are padded with zero bits, since shifting a 32-bit value that far is
            // undefined. Codes 4 and 1 at 3 bits each pack into the byte 12.
            if (k < 32 && ((code >> k) & 1))
                bytes[bit / 8] |= uint8_t(1u << (bit % 8));
        }
    }
    return bytes;
}

std::vector<uint8_t> packWithWidthRule(uint16_t minimumCodeSize, const std::vector<uint32_t>& codes,
                                       const gifLzwEdges& edges)
{
    lzwCodeWidths widths(minimumCodeSize, edges);
    std::vector<std::pair<uint32_t, uint16_t>> packed;
    for (uint32_t code : codes) {
        // The width is taken before the code is, because take() sets the width of the code after
        // it.
        packed.push_back({code, widths.width()});
        widths.take(code);
    }
    return packCodes(packed);
}

std::vector<uint8_t> randomCodeStream(std::mt19937& random, uint16_t minimumCodeSize, int codes, double clearRate,
                                      double strayRate, const gifLzwEdges& edges)
{
    lzwCodeWidths widths(minimumCodeSize, edges);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<std::pair<uint32_t, uint16_t>> packed;
    auto pick = [&](uint64_t below) {
        return uint32_t(std::uniform_int_distribution<uint64_t>(0, below - 1)(random));
    };
    const uint32_t roots = widths.rootCount();
    for (int i = 0; i < codes; ++i) {
        const uint32_t mask = widths.mask();
        const uint64_t tableSize = widths.tableSize();
        uint32_t code;
        if (chance(random) < clearRate) {
            code = widths.clearCode();
        } else if (chance(random) < strayRate && tableSize < mask) {
            // A code beyond the next free one, up to the widest the width can hold. With 6 entries
            // and 3 bits that is only 7.
            code = uint32_t(tableSize) + 1 + pick(mask - tableSize);
        } else if (widths.atFirstCode()) {
            // A first code must be a root, and one that fits the width: 256 roots at 2 bits leave
            // 0 to 3.
            code = pick(roots < mask + 1 ? roots : mask + 1);
        } else {
            // The span includes the next free code itself, which a decoder must build from the
            // previous string. Clear and end codes are drawn again, so clears come from clearRate
            // alone and the stream gets no end code.
            uint64_t span = tableSize + 1 < uint64_t(mask) + 1 ? tableSize + 1 : uint64_t(mask) + 1;
            do
                code = pick(span);
            while (code == roots || code == roots + 1);
        }
        packed.push_back({code, widths.width()});
        widths.take(code);
    }
    return packCodes(packed);
}

std::vector<uint8_t> streamStart(uint16_t width, uint16_t height, uint8_t packed)
{
    // Sizes are stored low byte first. The two closing zeros are the background colour index and
    // the pixel aspect ratio. A caller whose packed byte announces a global table must append that
    // table itself.
    return {'G',
            'I',
            'F',
            '8',
            '9',
            'a',
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            packed,
            0,
            0};
}

void append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

std::ostream& operator<<(std::ostream& out, const lzwOutcome& outcome)
{
    // At most 24 indices are printed, so a failed comparison of a large image stays readable.
    out << "result " << outcome.result << ", " << outcome.indices.size() << " indices [";
    for (size_t i = 0; i < outcome.indices.size() && i < 24; ++i)
        out << (i ? " " : "") << int(outcome.indices[i]);
    out << (outcome.indices.size() > 24 ? " ...]" : "]");
    for (const recordedMessage& message : outcome.messages)
        out << ", box \"" << message.caption << "\": \"" << message.text << "\"";
    return out;
}

std::string joinedImageData(const gifPartDefenitions& model, uint32_t image)
{
    const gifCodeData data = model.codeDataOf(image);
    if (!data.inSubBlocks)
        return data.data ? std::string(data.data, data.data + data.length) : std::string();
    std::string joined;
    // Each sub-block is a size byte and its payload, and the length counts payload bytes only: 3 a
    // b c 2 d e has length 5. The minimum cuts the last payload to that length.
    for (const uint8_t* at = data.data; joined.size() < data.length; at += 1 + *at)
        joined.append(at + 1, at + 1 + std::min<size_t>(*at, data.length - joined.size()));
    return joined;
}

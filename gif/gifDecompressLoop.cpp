// The LZW decode loop: GIF's variable-width codes, the clear and end codes,
// the table growth rule and the hand-over of the output buffer.
//
// Table entries are (offset, length) places in the output block (see
// gifDecompressor.h): a new entry is the previous code's string followed by
// the first byte of the current one, and that is exactly the previous output
// extended by one byte, so the entry is the previous output's offset with
// its length plus one. Strings are copied 16 bytes at a time; the block's
// tail gives the copies room to run past the end.
#include <bit>
#include <cstring>

#include "gif/gifDecompressor.h"
#include "gif/gifDecompressorOutput.h"
#include "gif/gifMemory.h"

namespace {
constexpr uint32_t neverGrows = 0xFFFFFFFFu;
// Codes are 16-bit values: once the table size passes 65536 every code is in
// it, so the size is not counted further.
constexpr uint32_t tableSizeCeiling = gifWideTableEntries + 1;

// The table size at which the width next grows by one bit: the next of 4, 8,
// ..., 2048 above `size`.
uint32_t nextGrowthAfter(uint32_t size)
{
    for (uint32_t point = 4; point <= 2048; point *= 2)
        if (point > size)
            return point;
    return neverGrows;
}

inline void copy16(uint8_t* to, const uint8_t* from)
{
    uint8_t chunk[16];
    std::memcpy(chunk, from, 16);
    std::memcpy(to, chunk, 16);
}

// Copies `length` bytes that end at or before `to`; may write up to 15 bytes
// past to + length and read up to 15 past from + length.
inline void copyString(uint8_t* to, const uint8_t* from, uint32_t length)
{
    copy16(to, from);
    for (uint32_t done = 16; done < length; done += 16)
        copy16(to + done, from + done);
}

// GIF's code stream, least significant bit first, held in a 64-bit buffer
// refilled a word at a time. Bits past the data read as 0.
struct codeStream {
    const uint8_t* data;
    uint64_t length;
    uint64_t nextByte = 0;
    uint64_t bits = 0;
    uint32_t held = 0;
    uint64_t consumed = 0;

    void refill()
    {
        if (nextByte + 8 <= length) {
            uint64_t word;
            std::memcpy(&word, data + nextByte, 8);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            bits |= word << held;
            nextByte += (63 - held) >> 3;
            held |= 56;
        } else {
            while (held <= 56) {
                uint64_t byte = nextByte < length ? data[nextByte] : 0;
                bits |= byte << held;
                held += 8;
                ++nextByte;
            }
        }
    }

    // The low min(width, 16) bits of the next code; `width` bits are used up.
    inline uint32_t take(uint32_t width, uint32_t mask)
    {
        consumed += width;
        if (held < width) {
            if (width > 56)
                return takeWide(width, mask);
            refill();
        }
        uint32_t code = uint32_t(bits) & mask;
        bits >>= width;
        held -= width;
        return code;
    }

    // Codes wider than the buffer: only 16 bits of them count; the rest is
    // skipped by moving the buffer to the next code's first bit.
    uint32_t takeWide(uint32_t width, uint32_t mask)
    {
        if (held < 16)
            refill();
        uint32_t code = uint32_t(bits) & mask;
        if (width <= held) {
            bits >>= width;
            held -= width;
            return code;
        }
        uint64_t skip = width - held;
        nextByte += skip / 8;
        bits = 0;
        held = 0;
        refill();
        bits >>= skip % 8;
        held -= uint32_t(skip % 8);
        return code;
    }
};

struct decodeRun {
    gifDecompressor& decoder;
    uint32_t rootCount;
    uint32_t limit; // most bytes kept, never 0
    uint32_t writeEnd = 0; // fast copies go up to here
    int discarding = 0; // the limit was reached: further output is counted away

    void updateWriteEnd()
    {
        writeEnd = discarding ? decoder.outputLength
                              : (decoder.outputAllocated < limit ? decoder.outputAllocated : limit);
    }

    void placeRoots()
    {
        for (uint32_t code = 0; code < rootCount; ++code)
            decoder.codeTable[code] = {gifRootOffset(decoder, code), 1};
    }

    // Grows the block to hold `needed` bytes, in a large step when memory
    // allows; 0 after the failure message.
    int grow(uint32_t needed)
    {
        uint64_t step = decoder.outputAllocated > 65536 ? decoder.outputAllocated : 65536;
        uint64_t wanted = uint64_t(decoder.outputAllocated) + step;
        if (wanted > limit)
            wanted = limit;
        if (wanted < needed)
            wanted = needed;
        if (!gifResizeOutput(decoder, uint32_t(wanted)) &&
            (wanted == needed || !gifResizeOutput(decoder, needed))) {
            gifReportOutputFailure();
            return 0;
        }
        placeRoots();
        updateWriteEnd();
        return 1;
    }

    // Output that does not fit below writeEnd: grow, or keep what the limit
    // allows. `repeat` marks the string of a code not yet in the table (the
    // `length` - 1 bytes at `from` and then the first of them again).
    int outputSlowly(uint32_t from, uint32_t length, int repeat)
    {
        if (discarding)
            return 1;
        uint32_t kept = length;
        if (uint64_t(decoder.outputLength) + length > limit)
            kept = limit - decoder.outputLength;
        uint32_t needed = decoder.outputLength + kept;
        if (needed > decoder.outputAllocated && !grow(needed))
            return 0;
        uint8_t* out = decoder.outputBuffer;
        uint32_t copied = repeat && kept == length ? length - 1 : kept;
        std::memmove(out + decoder.outputLength, out + from, copied);
        if (copied < kept)
            out[decoder.outputLength + copied] = out[from];
        decoder.outputLength += kept;
        if (kept < length) {
            discarding = 1;
            updateWriteEnd();
        }
        return 1;
    }
};

void showMissingString(gifDecompressor& decoder, uint32_t code)
{
    wideString text = decoder.numberToText(int32_t(code));
    gifShowDecoderMessage(text.c_str(), u"gifDecompressor - error - no string at:");
}

// Decodes the whole stream into the decoder's output block; the result of
// the decode (1, or 0 after a failure that has been shown).
int32_t decodeStream(gifDecompressor& decoder, const uint8_t* data, uint32_t length, uint16_t minimumCodeSize)
{
    uint32_t rootCount = minimumCodeSize >= 2 && minimumCodeSize <= 7 ? uint32_t(1) << minimumCodeSize : 256;
    uint16_t initialWidth = uint16_t(minimumCodeSize + 1);
    decodeRun run{decoder, rootCount, decoder.outputLimit ? decoder.outputLimit : 0xFFFFFFFFu};
    run.updateWriteEnd();
    run.placeRoots();
    decoder.clearCode = uint16_t(rootCount);
    decoder.endCode = uint16_t(rootCount + 1);
    decoder.outputPristine = 0;

    codeStream stream{data, length};
    const uint64_t totalBits = uint64_t(length) * 8;
    const uint32_t clearCode = rootCount;
    const uint32_t endCode = rootCount + 1;

    gifCodeEntry* table = decoder.codeTable;
    uint32_t stored = decoder.codeTableEntries;
    uint8_t* out = decoder.outputBuffer;
    uint32_t outLength = 0;

    uint16_t width = 0;
    uint32_t mask = 0;
    uint32_t tableSize = 0;
    uint32_t nextGrowth = 0;
    uint32_t previousCode = 0;
    uint32_t previousOffset = 0;
    uint32_t previousLength = 0;
    int32_t result = 1;

    auto setWidth = [&](uint16_t newWidth) {
        width = newWidth;
        mask = width >= 16 ? 0xFFFFu : (uint32_t(1) << width) - 1;
    };
    auto restartTable = [&] {
        tableSize = rootCount + 2;
        nextGrowth = nextGrowthAfter(tableSize);
        setWidth(initialWidth);
    };
    // Writes the string at `from` (`repeat`: see outputSlowly); 0 on failure.
    auto output = [&](uint32_t from, uint32_t stringLength, int repeat) -> int {
        if (stringLength <= run.writeEnd - outLength) {
            if (repeat) {
                copyString(out + outLength, out + from, stringLength - 1);
                out[outLength + stringLength - 1] = out[from];
            } else {
                copyString(out + outLength, out + from, stringLength);
            }
            outLength += stringLength;
            return 1;
        }
        decoder.outputLength = outLength;
        int ok = run.outputSlowly(from, stringLength, repeat);
        out = decoder.outputBuffer;
        outLength = decoder.outputLength;
        return ok;
    };
    // Stores the entry that extends the previous string by one byte; 0 when
    // no memory can be had for a wider table.
    auto addEntry = [&]() -> int {
        if (tableSize < stored) {
            table[tableSize++] = {previousOffset, previousLength + 1};
            return 1;
        }
        if (tableSize == gifBaseTableEntries && stored == gifBaseTableEntries && mask >= gifBaseTableEntries) {
            // Codes of more than 12 bits can name entries past 4095.
            gifCodeEntry* wide = static_cast<gifCodeEntry*>(gifAllocate(sizeof(gifCodeEntry) * gifWideTableEntries));
            if (!wide)
                return 0;
            std::memcpy(wide, table, sizeof(gifCodeEntry) * gifBaseTableEntries);
            gifRelease(table);
            decoder.codeTable = table = wide;
            decoder.codeTableEntries = stored = gifWideTableEntries;
            table[tableSize++] = {previousOffset, previousLength + 1};
            return 1;
        }
        if (tableSize < tableSizeCeiling)
            ++tableSize;
        return 1;
    };
    // Takes a first code, at the start and after every clear code; true
    // when it ends decoding.
    auto takeFirstCode = [&]() -> bool {
        for (;;) {
            uint32_t code = stream.take(width, mask);
            if (code == clearCode) {
                restartTable();
                continue;
            }
            if (code == endCode)
                return true;
            if (code >= tableSize) {
                showMissingString(decoder, code);
                result = 0;
                return true;
            }
            previousOffset = outLength;
            previousLength = table[code].length;
            if (!output(table[code].offset, previousLength, 0)) {
                result = 0;
                return true;
            }
            previousCode = code;
            return false;
        }
    };

    restartTable();
    bool done = takeFirstCode();
    while (!done) {
        uint32_t code = stream.take(width, mask);
        if (code == clearCode) {
            restartTable();
            done = takeFirstCode();
        } else if (code == endCode) {
            done = true;
        } else {
            uint32_t offset = outLength;
            if (code < tableSize) {
                gifCodeEntry entry = table[code];
                if (!output(entry.offset, entry.length, 0)) {
                    result = 0;
                    break;
                }
                if (previousCode >= tableSize) {
                    showMissingString(decoder, previousCode);
                    result = 0;
                    break;
                }
                if (!addEntry()) {
                    gifShowDecoderMessage(u"failed - could not allocate string (1)", u"gifDecompressor");
                    result = 0;
                    break;
                }
                previousLength = entry.length;
            } else {
                if (previousCode >= tableSize) {
                    showMissingString(decoder, previousCode);
                    result = 0;
                    break;
                }
                if (!addEntry()) {
                    gifShowDecoderMessage(u"failed - could not allocate string (2)", u"gifDecompressor");
                    result = 0;
                    break;
                }
                if (!output(previousOffset, previousLength + 1, 1)) {
                    result = 0;
                    break;
                }
                ++previousLength;
            }
            previousCode = code;
            previousOffset = offset;
            if (tableSize == nextGrowth) {
                setWidth(uint16_t(width + 1));
                nextGrowth = nextGrowth < 2048 ? nextGrowth * 2 : neverGrows;
            }
        }
        if (stream.consumed >= totalBits)
            done = true;
    }
    decoder.outputLength = outLength;
    decoder.codeWidth = width;
    return result;
}
}

int32_t gifDecompressor::decompress(const uint8_t* data, uint32_t length, uint8_t** outBuffer, uint32_t* outLength,
                                    uint16_t minimumCodeSize)
{
    resetTable();
    if (initOk != 1) {
        gifShowDecoderMessage(u"failed to init string table", u"gifDecompressor");
        resetTable();
        return 0;
    }
    int32_t result = decodeStream(*this, data, length, minimumCodeSize);

    // Hand-over: the caller gets a block of exactly the output's length.
    uint8_t* handed = outputBuffer;
    uint32_t handedLength = outputLength;
    if (uint8_t* fitted = static_cast<uint8_t*>(gifReallocate(handed, handedLength ? handedLength : 1)))
        handed = fitted;
    *outBuffer = handed;
    *outLength = handedLength;
    if (handedLength > outputCapacity)
        outputCapacity = handedLength;
    outputBuffer = nullptr;
    outputAllocated = 0;
    outputPristine = 0;
    resetTable();
    return result;
}

// The reference LZW decoder: GIF's decoding done the plain, obviously correct
// way, built from the decoder's parts (the roots initRoots fills, readCode
// into codeBuffer, the heap strings of `strings` and `stringLengths`,
// reserveOutput), step by step as the decode rules read, with no shortcut.
// It is slow on purpose: every entry is a fresh copy of its string, and the
// output grows to exactly the size each string needs. Only the table's own
// storage is taken in one step at its first entry, for every entry the data
// can add (4096 at most: codes of more than 12 bits take steps of that), and
// kept from one clear code to the next: grown one entry at a time, a long
// stream would spend its time copying the table.
#include "tests/gif/gifReferenceDecoder.h"

#include <bit>
#include <cstring>

#include "gif/gifDecompressorOutput.h"
#include "gif/gifMemory.h"

namespace {

// Entries stored at most: codes are 16-bit values.
constexpr uint32_t storedAtMost = 65536;
// The most entries the table's storage grows by at once: all that codes of
// up to 12 bits can name.
constexpr uint64_t growthStep = 4096;

// The reference decode's steps, on the decoder's own fields.
struct referenceRun {
    gifDecompressor& d;
    const uint8_t* data;
    uint32_t length;
    gifLzwEdges edges;
    uint32_t rootCount;
    uint16_t initialWidth;
    uint32_t limit;        // most indices kept
    uint32_t tableSize;    // entries, stored or counted
    uint32_t previous = 0; // the previous code
    int32_t result = 1;

    // The table starts with the roots; its storage is taken at the first
    // entry added, for as many as the data has codes (each adds one at
    // most, and without complete codes only, a first code and one more
    // come from past the data), up to growthStep.
    void fillRoots()
    {
        gifFillRoots(d, rootCount);
        const uint64_t codes = uint64_t(length) * 8 / initialWidth + 2;
        const int step = int(codes < growthStep ? codes : growthStep);
        d.strings.setGrowBy(step);
        d.stringLengths.setGrowBy(step);
        tableSize = rootCount + 2;
        d.codeWidth = initialWidth;
    }

    // At a clear code: back to the roots, the storage kept.
    void restart()
    {
        for (uint32_t code = rootCount + 2; code < d.strings.size(); ++code)
            gifRelease(d.strings.at(code));
        d.strings.truncate(rootCount + 2);
        d.stringLengths.truncate(rootCount + 2);
        tableSize = rootCount + 2;
        d.codeWidth = initialWidth;
    }

    // Taking complete codes only, the next code runs past the data.
    bool nextIsCut() const
    {
        return edges.completeCodesOnly && uint64_t(d.bitPosition) + d.codeWidth > uint64_t(length) * 8;
    }

    // Reads the next code and moves past it.
    uint32_t nextCode()
    {
        d.readCode(data, length);
        d.bitPosition += d.codeWidth;
        uint32_t code = d.codeBuffer ? uint32_t(d.codeBuffer[0]) | uint32_t(d.codeBuffer[1]) << 8 : 0;
        if (d.previousCodeBuffer) { // the code before it, kept as the fields describe
            d.previousCodeBuffer[0] = uint8_t(previous);
            d.previousCodeBuffer[1] = uint8_t(previous >> 8);
        }
        return code;
    }

    bool atTheEnd() const { return uint64_t(d.bitPosition) >= uint64_t(length) * 8; }

    // Appends `count` bytes of `text`, as many as the limit keeps; false
    // when the output cannot grow (already reported).
    bool output(const uint8_t* text, uint32_t count)
    {
        uint32_t kept = d.outputLength < limit ? limit - d.outputLength : 0;
        if (count < kept)
            kept = count;
        if (kept == 0)
            return true;
        if (!d.reserveOutput(d.outputLength + kept)) {
            result = 0;
            return false;
        }
        std::memcpy(d.outputBuffer + d.outputLength, text, kept);
        d.outputLength += kept;
        return true;
    }

    void missing(uint32_t code)
    {
        wideString text = d.numberToText(int32_t(code));
        d.showMessage(text.c_str(), u"gifDecompressor - error - no string at:");
        result = 0;
    }

    // Entries no code can ever name (past 4095 while codes have at most 12
    // bits, past 65535 always) are counted but not stored: the output is the
    // same, and the memory stays bounded.
    bool nameable() const { return tableSize < storedAtMost && (tableSize < 4096 || d.codeWidth > 12); }

    // Appends the previous string followed by `last`; false when no memory
    // can be had for it (reported with `failure`).
    bool addEntry(uint8_t last, const char16_t* failure)
    {
        if (nameable()) {
            uint32_t prefixLength = d.stringLengths.at(previous);
            uint8_t* text = static_cast<uint8_t*>(gifAllocate(size_t(prefixLength) + 1));
            if (!text) {
                d.showMessage(failure, u"gifDecompressor");
                result = 0;
                return false;
            }
            std::memcpy(text, d.strings.at(previous), prefixLength);
            text[prefixLength] = last;
            d.strings.append(text);
            d.stringLengths.append(prefixLength + 1);
        }
        ++tableSize;
        return true;
    }

    // After a code: the width grows by a bit when the table size reaches a
    // power of two from 4 to 2048; under the any-size reading it is the
    // width that holds the next free code, after first codes too.
    void widen(bool firstCode)
    {
        if (edges.anyMinimumCodeSize) {
            uint16_t holding = uint16_t(std::bit_width(tableSize));
            if (holding > 12)
                holding = 12;
            if (d.codeWidth < holding)
                d.codeWidth = holding;
        } else if (!firstCode && tableSize >= 4 && tableSize <= 2048 && (tableSize & (tableSize - 1)) == 0) {
            ++d.codeWidth;
        }
    }

    // Takes a first code (at the start, after a clear code); true when it
    // ends decoding.
    bool takeFirstCode()
    {
        for (;;) {
            if (nextIsCut())
                return true;
            uint32_t code = nextCode();
            if (code == d.clearCode) {
                restart();
                continue;
            }
            if (code == d.endCode)
                return true;
            if (code >= tableSize) {
                missing(code);
                return true;
            }
            if (!output(d.strings.at(code), d.stringLengths.at(code)))
                return true;
            previous = code;
            widen(true);
            return false;
        }
    }

    // One code of the loop; true when it ends decoding.
    bool takeCode()
    {
        if (nextIsCut())
            return true;
        uint32_t code = nextCode();
        if (code == d.clearCode) {
            restart();
            return takeFirstCode();
        }
        if (code == d.endCode)
            return true;
        if (code < tableSize) {
            if (!output(d.strings.at(code), d.stringLengths.at(code)))
                return true;
            if (previous >= tableSize) {
                missing(previous);
                return true;
            }
            if (!addEntry(d.strings.at(code)[0], u"failed - could not allocate string (1)"))
                return true;
        } else {
            if (code > tableSize && edges.endsAtCodePastNextSlot) {
                missing(code);
                return true;
            }
            if (previous >= tableSize) {
                missing(previous);
                return true;
            }
            if (!addEntry(d.strings.at(previous)[0], u"failed - could not allocate string (2)"))
                return true;
            // The entry just added, which a code at or above the table size
            // names. It is always stored: a code can reach the table size
            // only below the limits past which entries are not.
            uint32_t added = tableSize - 1;
            if (!output(d.strings.at(added), d.stringLengths.at(added)))
                return true;
        }
        previous = code;
        widen(false);
        return false;
    }
};

} // namespace

int32_t gifReferenceDecompress(gifDecompressor& decoder, const uint8_t* data, uint32_t length, uint8_t** outBuffer,
                               uint32_t* outLength, uint16_t minimumCodeSize)
{
    decoder.resetTable();
    const gifLzwEdges edges = decoder.lzwEdges;
    const uint16_t initialWidth = uint16_t(minimumCodeSize + 1);
    referenceRun run{decoder,
                     data,
                     length,
                     edges,
                     gifRootCountFor(minimumCodeSize, edges),
                     initialWidth,
                     decoder.outputLimit ? decoder.outputLimit : 0xFFFFFFFFu,
                     0};
    if (decoder.initOk == 1)
        run.fillRoots();
    if (decoder.initOk != 1) {
        decoder.showMessage(u"failed to init string table", u"gifDecompressor");
        decoder.resetTable();
        return 0;
    }
    if (edges.anyMinimumCodeSize && minimumCodeSize > gifWidestMinimumCodeSize) {
        gifReportCodeSizeTooLarge(decoder, minimumCodeSize);
        gifHandOverOutput(decoder, outBuffer, outLength);
        return 0;
    }
    bool done = run.takeFirstCode();
    while (!done) {
        done = run.takeCode();
        if (run.atTheEnd())
            done = true;
    }
    gifHandOverOutput(decoder, outBuffer, outLength);
    return run.result;
}

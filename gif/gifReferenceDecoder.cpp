// The reference LZW decoder: GIF's decoding done the plain, obviously correct
// way, built from the decoder's parts (initRoots, readCode into codeBuffer,
// the heap strings of `strings` and `stringLengths`, reserveOutput), step by
// step as the decode rules read, with no shortcut. It is what the tests and
// the decode fuzz target compare the fast decompress with, input by input;
// loading never uses it. It is slow on purpose: every entry is a fresh copy
// of its string, and the output grows to exactly the size each string needs.
#include <cstring>

#include "gif/gifDecompressor.h"
#include "gif/gifDecompressorOutput.h"
#include "gif/gifMemory.h"

void gifDecompressor::initRoots(uint32_t count)
{
    if (count > 256)
        count = 256;
    if (count < 4)
        count = 4;
    gifReleaseStrings(*this);
    clearCode = uint16_t(count);
    endCode = uint16_t(count + 1);
    for (uint32_t code = 0; code < count + 2; ++code) {
        uint32_t length = code < count ? 1 : 2;
        uint8_t* text = static_cast<uint8_t*>(gifAllocate(length));
        if (!text) {
            initOk = 0;
            return;
        }
        text[0] = uint8_t(code);
        if (length == 2)
            text[1] = uint8_t(code >> 8);
        strings.append(text);
        stringLengths.append(length);
    }
}

int32_t gifDecompressor::readCode(const uint8_t* data, uint32_t length)
{
    // One 32-bit little-endian window: the 4 bytes from the code's first byte,
    // or the data's last 4 bytes near its end (bytes before the data count
    // as 0), so nothing outside the data is read.
    uint32_t firstByte = bitPosition / 8;
    uint32_t window = 0;
    int64_t shift;
    if (length >= 4 && uint64_t(firstByte) + 4 <= length) {
        for (int i = 3; i >= 0; --i)
            window = (window << 8) | data[firstByte + i];
        shift = bitPosition % 8;
    } else {
        for (int64_t i = int64_t(length) - 1; i >= int64_t(length) - 4; --i)
            window = (window << 8) | (i >= 0 ? data[i] : 0);
        shift = int64_t(bitPosition) - 8 * (int64_t(length) - 4);
    }
    uint32_t value = shift >= 32 ? 0 : window >> shift;
    if (codeWidth < 32)
        value &= (uint32_t(1) << codeWidth) - 1;
    if (codeBuffer) {
        codeBuffer[0] = uint8_t(value);
        codeBuffer[1] = uint8_t(value >> 8);
    }
    return 1;
}

int32_t gifDecompressor::reserveOutput(uint32_t size)
{
    if (size <= outputCapacity)
        return 1;
    if (!gifResizeOutput(*this, size)) {
        gifReportOutputFailure(*this);
        return 0;
    }
    outputCapacity = size;
    return 1;
}

namespace {

// The reference decode's steps, on the decoder's own fields.
struct referenceRun {
    gifDecompressor& d;
    const uint8_t* data;
    uint32_t length;
    uint32_t rootCount;
    uint16_t initialWidth;
    uint32_t limit;        // most indices kept
    uint32_t previous = 0; // the previous code
    int32_t result = 1;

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

    void restart()
    {
        d.initRoots(rootCount);
        d.codeWidth = initialWidth;
    }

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
    // bits, past 65535 always) are counted with their length but not
    // stored: the output is the same, and the memory stays bounded.
    bool nameable() const
    {
        uint32_t size = d.strings.size();
        return size < 65536 && (size < 4096 || d.codeWidth > 12);
    }

    // Appends the previous string followed by `last`; false when no memory
    // can be had for it (reported with `failure`).
    bool addEntry(uint8_t last, const char16_t* failure)
    {
        uint32_t prefixLength = d.stringLengths.at(previous);
        uint8_t* text = nullptr;
        if (nameable()) {
            text = static_cast<uint8_t*>(gifAllocate(size_t(prefixLength) + 1));
            if (!text) {
                d.showMessage(failure, u"gifDecompressor");
                result = 0;
                return false;
            }
            std::memcpy(text, d.strings.at(previous), prefixLength);
            text[prefixLength] = last;
        }
        d.strings.append(text);
        d.stringLengths.append(prefixLength + 1);
        return true;
    }

    // Takes a first code (at the start, after a clear code); true when it
    // ends decoding.
    bool takeFirstCode()
    {
        for (;;) {
            uint32_t code = nextCode();
            if (code == d.clearCode) {
                restart();
                continue;
            }
            if (code == d.endCode)
                return true;
            if (code >= d.strings.size()) {
                missing(code);
                return true;
            }
            if (!output(d.strings.at(code), d.stringLengths.at(code)))
                return true;
            previous = code;
            return false;
        }
    }

    // One code of the loop; true when it ends decoding.
    bool takeCode()
    {
        uint32_t code = nextCode();
        if (code == d.clearCode) {
            restart();
            return takeFirstCode();
        }
        if (code == d.endCode)
            return true;
        if (code < d.strings.size()) {
            if (!output(d.strings.at(code), d.stringLengths.at(code)))
                return true;
            if (previous >= d.strings.size()) {
                missing(previous);
                return true;
            }
            if (!addEntry(d.strings.at(code)[0], u"failed - could not allocate string (1)"))
                return true;
        } else {
            if (previous >= d.strings.size()) {
                missing(previous);
                return true;
            }
            if (!addEntry(d.strings.at(previous)[0], u"failed - could not allocate string (2)"))
                return true;
            // The entry just added, which a code at or above the table size
            // names. It is always stored: a code can reach the table size
            // only below the limits past which entries are not.
            uint32_t added = d.strings.size() - 1;
            if (!output(d.strings.at(added), d.stringLengths.at(added)))
                return true;
        }
        previous = code;
        uint32_t size = d.strings.size();
        if (size >= 4 && size <= 2048 && (size & (size - 1)) == 0)
            ++d.codeWidth;
        return false;
    }
};

} // namespace

int32_t gifDecompressor::referenceDecompress(const uint8_t* data, uint32_t length, uint8_t** outBuffer,
                                             uint32_t* outLength, uint16_t minimumCodeSize)
{
    resetTable();
    const uint32_t rootCount = minimumCodeSize >= 2 && minimumCodeSize <= 7 ? uint32_t(1) << minimumCodeSize : 256;
    if (initOk == 1)
        initRoots(rootCount);
    if (initOk != 1) {
        showMessage(u"failed to init string table", u"gifDecompressor");
        resetTable();
        return 0;
    }
    referenceRun run{
        *this, data, length, rootCount, uint16_t(minimumCodeSize + 1), outputLimit ? outputLimit : 0xFFFFFFFFu};
    codeWidth = run.initialWidth;
    bool done = run.takeFirstCode();
    while (!done) {
        done = run.takeCode();
        if (run.atTheEnd())
            done = true;
    }
    gifHandOverOutput(*this, outBuffer, outLength);
    return run.result;
}

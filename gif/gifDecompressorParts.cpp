// The decoder's own parts, each usable alone: the roots of the string table
// (initRoots), the code reader (readCode) and the output reservation
// (reserveOutput), which the fast decode loop needs none of and the tests
// build their plain reference decoder from; and the root count and the code
// size report that both decoders share.
#include "gif/gifDecompressor.h"
#include "gif/gifDecompressorOutput.h"
#include "gif/gifMemory.h"

uint32_t gifRootCountFor(uint16_t minimumCodeSize, const gifLzwEdges& edges)
{
    if ((edges.anyMinimumCodeSize && minimumCodeSize <= gifWidestMinimumCodeSize) ||
        (minimumCodeSize >= 2 && minimumCodeSize <= 7))
        return uint32_t(1) << minimumCodeSize;
    return 256;
}

void gifReportCodeSizeTooLarge(gifDecompressor& decoder, uint16_t minimumCodeSize)
{
    wideString text = u"LZW minimum code size " + decoder.numberToText(minimumCodeSize) + u" is above 11";
    decoder.showMessage(text.c_str(), u"gifDecompressor");
}

void gifFillRoots(gifDecompressor& decoder, uint32_t count)
{
    gifReleaseStrings(decoder);
    decoder.clearCode = uint16_t(count);
    decoder.endCode = uint16_t(count + 1);
    for (uint32_t code = 0; code < count + 2; ++code) {
        uint32_t length = code < count ? 1 : 2;
        uint8_t* text = static_cast<uint8_t*>(gifAllocate(length));
        if (!text) {
            decoder.initOk = 0;
            return;
        }
        text[0] = uint8_t(code);
        if (length == 2)
            text[1] = uint8_t(code >> 8);
        decoder.strings.append(text);
        decoder.stringLengths.append(length);
    }
}

void gifDecompressor::initRoots(uint32_t count)
{
    if (count > 256)
        count = 256;
    if (count < 4)
        count = 4;
    gifFillRoots(*this, count);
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

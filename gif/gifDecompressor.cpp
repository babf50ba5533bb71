// The decoder's state and its parts: reset, roots, code reading, output
// reservation and the number text of its error report. The decode loop
// itself is in gifDecompressLoop.cpp.
#include "gif/gifDecompressor.h"

#include <cstdio>
#include <cstring>

#include "gif/gifDecompressorOutput.h"
#include "gif/gifMemory.h"
#include "platform/core/messageBox.h"

gifDecompressor::gifDecompressor(uint32_t initialCapacity)
    : clearCode(0),
      endCode(0),
      codeWidth(0),
      bitPosition(0),
      outputBuffer(nullptr),
      outputCapacity(initialCapacity),
      outputLength(0),
      codeBuffer(nullptr),
      codeBufferLength(2),
      previousCodeBuffer(nullptr),
      previousCodeBufferLength(2),
      initOk(0),
      outputLimit(0),
      recordProblems(false),
      codeTable(nullptr),
      codeTableEntries(0),
      outputAllocated(0),
      outputPristine(0)
{
    strings.setGrowBy(1);
    stringLengths.setGrowBy(1);
    resetTable();
}

gifDecompressor::~gifDecompressor()
{
    for (uint32_t i = 0; i < strings.size(); ++i)
        gifRelease(strings.at(i));
    strings.removeAll();
    stringLengths.removeAll();
    gifRelease(outputBuffer);
    gifRelease(codeBuffer);
    gifRelease(previousCodeBuffer);
    gifRelease(codeTable);
}

namespace {
// Zeroes a held 2-byte code buffer, or allocates a zeroed one; 0 on failure.
int32_t freshCodeBuffer(uint8_t*& buffer)
{
    if (!buffer)
        buffer = static_cast<uint8_t*>(gifAllocate(2));
    if (!buffer)
        return 0;
    buffer[0] = 0;
    buffer[1] = 0;
    return 1;
}

void releaseStrings(growableArray<uint8_t*>& strings, growableArray<uint32_t>& lengths)
{
    for (uint32_t i = 0; i < strings.size(); ++i)
        gifRelease(strings.at(i));
    strings.removeAll();
    lengths.removeAll();
    strings.setGrowBy(1);
    lengths.setGrowBy(1);
}
}

void gifDecompressor::resetTable()
{
    initOk = 1;
    releaseStrings(strings, stringLengths);
    outputLength = 0;
    bitPosition = 0;

    // A block still as the last reset left it is zero-filled and of the right
    // size already; anything else is replaced by a fresh zeroed block.
    if (!(outputBuffer && outputPristine && outputAllocated == outputCapacity)) {
        gifRelease(outputBuffer);
        outputBuffer = nullptr;
        outputAllocated = 0;
        outputPristine = 0;
        uint8_t* block = static_cast<uint8_t*>(gifAllocateZeroed(size_t(outputCapacity) + gifOutputTailBytes));
        if (block) {
            outputBuffer = block;
            outputAllocated = outputCapacity;
            outputPristine = 1;
            gifWriteRootArea(*this);
        } else {
            initOk = 0;
        }
    }

    codeBufferLength = 2;
    if (!freshCodeBuffer(codeBuffer))
        initOk = 0;
    previousCodeBufferLength = 2;
    if (!freshCodeBuffer(previousCodeBuffer))
        initOk = 0;

    // The decode table: the 4096 entries every GIF needs. A wider one left by
    // an unusual stream is given back.
    if (codeTable && codeTableEntries != gifBaseTableEntries) {
        gifRelease(codeTable);
        codeTable = nullptr;
        codeTableEntries = 0;
    }
    if (!codeTable) {
        codeTable = static_cast<gifCodeEntry*>(gifAllocate(sizeof(gifCodeEntry) * gifBaseTableEntries));
        if (codeTable)
            codeTableEntries = gifBaseTableEntries;
        else
            initOk = 0;
    }
}

void gifDecompressor::initRoots(uint32_t count)
{
    if (count > 256)
        count = 256;
    if (count < 4)
        count = 4;
    releaseStrings(strings, stringLengths);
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

wideString gifDecompressor::numberToText(int32_t value)
{
    char digits[12]; // "-2147483648" and the terminator
    std::snprintf(digits, sizeof digits, "%d", int(value));
    return widen(digits);
}

void gifDecompressor::showMessage(LPCWSTR text, LPCWSTR caption)
{
    if (!recordProblems) {
        MessageBoxW(nullptr, text, caption, MB_TOPMOST | MB_SETFOREGROUND);
        return;
    }
    // A caption that ends in a colon introduces its text ("... no string at:" "7").
    if (recordedProblem.empty()) {
        std::string head = narrow(caption);
        recordedProblem = !head.empty() && head.back() == ':' ? head + " " + narrow(text) : narrow(text);
    }
}

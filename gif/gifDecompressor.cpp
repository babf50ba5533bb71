// The decoder's state: construction, the reset, the hand-over of a decoded
// buffer and the number text of its error report. The fast decode loop is in
// gifDecompressLoop.cpp; roots, code reading and output reservation, the
// parts the tests' reference decoder is built from, in gifDecompressorParts.cpp.
#include "gif/gifDecompressor.h"

#include <cstdio>
#include <cstring>

#include "gif/gifDecompressorOutput.h"
#include "gif/gifMemory.h"
#include "platform/messageCalls.h"

gifDecompressor::gifDecompressor(uint32_t initialCapacity)
    : clearCode(0), endCode(0), codeWidth(0), bitPosition(0), outputBuffer(nullptr),
      outputCapacity(initialCapacity), outputLength(0), codeBuffer(nullptr), codeBufferLength(2),
      previousCodeBuffer(nullptr), previousCodeBufferLength(2), initOk(0), outputLimit(0), recordProblems(false),
      messageLog(nullptr), codeTable(nullptr), codeTableEntries(0), outputAllocated(0), outputPristine(0)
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

} // namespace

void gifReleaseStrings(gifDecompressor& decoder)
{
    for (uint32_t i = 0; i < decoder.strings.size(); ++i)
        gifRelease(decoder.strings.at(i));
    // The decode loop keeps no heap strings: every image's reset finds both
    // lists empty, and then gives nothing back.
    if (decoder.strings.allocated() != 0)
        decoder.strings.removeAll();
    if (decoder.stringLengths.allocated() != 0)
        decoder.stringLengths.removeAll();
    decoder.strings.setGrowBy(1);
    decoder.stringLengths.setGrowBy(1);
}

void gifResetState(gifDecompressor& decoder)
{
    decoder.initOk = 1;
    gifReleaseStrings(decoder);
    decoder.outputLength = 0;
    decoder.bitPosition = 0;

    decoder.codeBufferLength = 2;
    if (!freshCodeBuffer(decoder.codeBuffer))
        decoder.initOk = 0;
    decoder.previousCodeBufferLength = 2;
    if (!freshCodeBuffer(decoder.previousCodeBuffer))
        decoder.initOk = 0;

    // The decode table: the 4096 entries every GIF needs, zeroed since the
    // decode loop takes an entry of length 0 as one the table does not hold.
    // A wider one left by an unusual stream is given back.
    if (decoder.codeTable && decoder.codeTableEntries != gifBaseTableEntries) {
        gifRelease(decoder.codeTable);
        decoder.codeTable = nullptr;
        decoder.codeTableEntries = 0;
    }
    if (!decoder.codeTable) {
        decoder.codeTable =
            static_cast<gifCodeEntry*>(gifAllocateZeroed(sizeof(gifCodeEntry) * gifBaseTableEntries));
        if (decoder.codeTable)
            decoder.codeTableEntries = gifBaseTableEntries;
        else
            decoder.initOk = 0;
    }
}

bool gifHoldsResetBlock(const gifDecompressor& decoder)
{
    return decoder.outputBuffer && decoder.outputPristine && decoder.outputAllocated == decoder.outputCapacity;
}

void gifDetachOutput(gifDecompressor& decoder)
{
    decoder.outputBuffer = nullptr;
    decoder.outputAllocated = 0;
    decoder.outputPristine = 0;
}

void gifResetDecoder(gifDecompressor& decoder, bool keepBlock)
{
    gifResetState(decoder);

    // A fresh zeroed block, unless a decode may keep the reset's own block,
    // unused by any decode or reservation since. Even that one may have been
    // written through outputBuffer, so only a caller that overwrites what it
    // uses keeps it.
    if (!(keepBlock && gifHoldsResetBlock(decoder))) {
        gifRelease(decoder.outputBuffer);
        gifDetachOutput(decoder);
        uint8_t* block =
            static_cast<uint8_t*>(gifAllocateZeroed(size_t(decoder.outputCapacity) + gifOutputTailBytes));
        if (block) {
            decoder.outputBuffer = block;
            decoder.outputAllocated = decoder.outputCapacity;
            decoder.outputPristine = 1;
            gifWriteRootArea(decoder);
        } else {
            decoder.initOk = 0;
        }
    }
}

void gifGiveOutput(gifDecompressor& decoder, uint8_t** outBuffer, uint32_t* outLength)
{
    // The caller gets a block of exactly the output's length.
    uint8_t* handed = decoder.outputBuffer;
    uint32_t handedLength = decoder.outputLength;
    if (uint8_t* fitted = static_cast<uint8_t*>(gifReallocate(handed, handedLength ? handedLength : 1)))
        handed = fitted;
    *outBuffer = handed;
    *outLength = handedLength;
    if (handedLength > decoder.outputCapacity)
        decoder.outputCapacity = handedLength;
    gifDetachOutput(decoder);
}

void gifHandOverOutput(gifDecompressor& decoder, uint8_t** outBuffer, uint32_t* outLength)
{
    gifGiveOutput(decoder, outBuffer, outLength);
    decoder.resetTable();
}

void gifDecompressor::resetTable() { gifResetDecoder(*this, false); }

wideString gifDecompressor::numberToText(int32_t value)
{
    char digits[12]; // "-2147483648" and the terminator
    std::snprintf(digits, sizeof digits, "%d", int(value));
    return widen(digits);
}

void gifDecompressor::showMessage(LPCWSTR text, LPCWSTR caption)
{
    if (messageLog) {
        messageLog->emplace_back(text, caption);
        return;
    }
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

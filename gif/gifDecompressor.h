// The LZW decoder for GIF image data: the code reader, the string table and
// the growable output buffer of one colour index per byte. Every displayer
// carries one (through gifReader) and decodes all its images with it, one
// after another; each decode starts and ends with resetTable.
//
// How decompress works: the table is a fixed array of (offset, length) pairs
// in `codeTable`, not the heap strings of `strings`. Every string the table
// holds has already been written to the output once, so an entry is just the
// place of an earlier occurrence of its string in the output buffer (the
// roots sit in a small area past the buffer's end), and outputting a code is
// one copy from there. No allocation happens per code, and the time taken
// grows linearly with the output. `strings`, `stringLengths`, initRoots,
// readCode and reserveOutput keep their own meaning and can be used on their
// own (the tests build a plain reference decoder from them to compare
// decompress with); between decodes the table is empty, as the reset leaves it.
//
// The decoder knows no rule sets: `lzwEdges` says how it meets the three
// places where LZW decoders differ (a code cut by the end of the data, a code
// past the next free slot, minimum code sizes outside 2 to 8). All false, the
// default, is the handheld's decoding; the reader sets them from its switches.
//
// Memory is bounded in two ways. Entries that no code can name (past 4095
// while codes are at most 12 bits wide, past 65535 always) are counted but
// not stored; the output is the same. And `outputLimit`, when not 0, caps the
// indices a decode keeps: the caller sets it to what the image can show plus
// one, so a stream that carries more pixels than its image still comes out
// longer than width x height (and is reported by the compositor), without
// the memory a huge stream would take.
#pragma once

#include <cstdint>
#include <string>

#include "gif/gifCodeData.h"
#include "gif/gifImageAhead.h"
#include "platform/containers.h"

// The initial output capacity in bytes that the program gives every
// decoder (through its displayers and readers): images of up to this many
// pixels decode without the buffer growing. The tools, tests and benchmarks
// use it too, so that they decode as the program does.
constexpr uint32_t initialDecodeCapacity = 100000;

// How a decode meets the edges where LZW decoders differ. All false: the
// handheld's way, which decodes a cut last code as if its missing bits were
// 0, decodes a code past the next free slot as the one at it, and reads
// minimum code sizes outside 2 to 7 with 256 roots.
struct gifLzwEdges {
    // Only codes whose every bit is in the data are decoded: decoding ends
    // at the end of the data or where the next code would run past it.
    bool completeCodesOnly = false;
    // A code past the next free slot ends decoding (result 0, "no string
    // at:" with the code), keeping what was decoded before it.
    bool endsAtCodePastNextSlot = false;
    // Minimum code sizes 0 to 11 give 2^n roots (root r decodes to index
    // r mod 256), the clear and end codes after them and a first width of
    // n + 1; after every code but the clear and end codes the width is the
    // one that holds the next free code, up to 12. A size above 11 decodes
    // nothing (result 0, with its message).
    bool anyMinimumCodeSize = false;
};

// One entry of the decode table: its string is `length` bytes at `offset` in
// the output block.
struct gifCodeEntry {
    uint32_t offset;
    uint32_t length;
};

class gifDecompressor {
public:
    explicit gifDecompressor(uint32_t initialCapacity);
    virtual ~gifDecompressor();
    gifDecompressor(const gifDecompressor&) = delete;
    gifDecompressor& operator=(const gifDecompressor&) = delete;

    // Decodes one image's joined data sub-blocks. Returns 1 when decoding
    // ended at the end code or at the end of the data, 0 after a failure
    // (shown in a message box, or recorded: see showMessage). `outBuffer` and `outLength` receive the
    // indices decoded (up to the failure, if any) on every return except
    // "failed to init string table"; the buffer is malloc'd, fitted to
    // `outLength` bytes (at least 1), and belongs to the caller, who frees it
    // with free(). The caller sets both to null and 0 beforehand. The decode
    // goes into a block of its own that becomes the caller's, so the reset's
    // zero-filled block is set aside untouched and kept by the reset that
    // ends the decode: no block is zeroed per decode.
    int32_t decompress(const uint8_t* data, uint32_t length, uint8_t** outBuffer, uint32_t* outLength,
                       uint16_t minimumCodeSize);
    // The same decode of data joined or in its sub-blocks (see gifCodeData):
    // both give the same indices, result and messages.
    int32_t decompress(const gifCodeData& data, uint8_t** outBuffer, uint32_t* outLength,
                       uint16_t minimumCodeSize);

    // The same decode into the decoder's own block, for a caller that reads
    // the indices and lets them go before the next decode: they are
    // outputBuffer[0, outputLength), valid until the next decode or reset.
    // Nothing is handed over and, once the block has grown to the largest
    // image, nothing is allocated; nothing is zeroed either (the decode
    // overwrites what it reads back). The result and messages are
    // decompress's; the table is left empty, the block is no reset's own.
    int32_t decompressHeld(const uint8_t* data, uint32_t length, uint16_t minimumCodeSize);
    int32_t decompressHeld(const gifCodeData& data, uint16_t minimumCodeSize);

    // Empties the table, zeroes the output length and bit position, and gives
    // the decoder a zero-filled output buffer of outputCapacity bytes and
    // zeroed code buffers; initOk tells whether every buffer was obtained.
    // The block is always a new one, so nothing written through
    // outputBuffer before the reset survives it.
    void resetTable();
    // Fills `strings` with count roots (count clamped to 4..256), then the
    // clear and end entries; sets clearCode and endCode. A failed allocation
    // stops the filling there and sets initOk to 0.
    void initRoots(uint32_t count);
    // Reads the codeWidth bits at bitPosition (bits past the data read as 0)
    // into codeBuffer, low byte first; bitPosition is left alone. Returns 1.
    int32_t readCode(const uint8_t* data, uint32_t length);
    // Makes outputBuffer hold at least `size` bytes, growing it to exactly
    // that size; returns 0 (after a message box) when it cannot.
    int32_t reserveOutput(uint32_t size);
    // The decimal text of any 32-bit value.
    wideString numberToText(int32_t value);
    // Every problem the decoder reports goes through here: a message box
    // with `caption`, or, while recordProblems is set, no box and the text
    // kept in recordedProblem (the first problem of the decode only).
    void showMessage(LPCWSTR text, LPCWSTR caption);

    uint16_t clearCode;
    uint16_t endCode;
    growableArray<uint8_t*> strings;       // malloc'd strings, one per code (initRoots)
    growableArray<uint32_t> stringLengths; // in step with strings
    uint16_t codeWidth;
    uint32_t bitPosition;
    uint8_t* outputBuffer;
    uint32_t outputCapacity; // exact size the buffer is known by; only raised
    uint32_t outputLength;
    uint8_t* codeBuffer;      // the code read last, low byte first
    int32_t codeBufferLength; // always 2
    uint8_t* previousCodeBuffer;
    int32_t previousCodeBufferLength; // always 2
    int32_t initOk;

    // Most indices a decode keeps; 0: no limit. Set by the caller per image.
    uint32_t outputLimit;
    // Set by a caller that takes problems as values rather than boxes; it
    // also empties recordedProblem before each decode.
    bool recordProblems;
    std::string recordedProblem; // the first problem recorded: its text, after its caption when that ends in ':'
    // Set by a decode on a thread that must show no box (a worker decoding
    // ahead of the reader): every box goes here instead, in order, for the
    // reader to show. Takes precedence over recordProblems.
    gifMessageLog* messageLog;
    // The edges every later decode takes (see gifLzwEdges); set by the reader.
    gifLzwEdges lzwEdges;

    // Working storage of the decode loop, not part of the model.
    gifCodeEntry* codeTable; // 4096 entries, or 65536 when wider codes need them; those not held are zero
    uint32_t codeTableEntries;
    uint32_t outputAllocated; // usable bytes of the output block (it has a tail past them)
    int32_t outputPristine;   // 1 while no decode or reservation has used the reset's block
};

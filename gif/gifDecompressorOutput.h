// The decoder's output block and reports, shared by its parts and its decode
// loop. The block holds `outputAllocated` usable bytes, then a tail: 32 bytes
// of slack that the loop's 16-byte copies may run into, and the 256 root
// strings (byte i holds i) with room for a 16-byte read past the last, so a
// root is copied like any other string. Internal to gif/.
#pragma once

#include <cstdint>

#include "gif/gifDecompressor.h"
#include "platform/containers.h"

constexpr uint32_t gifBaseTableEntries = 4096;
constexpr uint32_t gifWideTableEntries = 65536;
constexpr uint32_t gifOutputSlack = 32;
constexpr uint32_t gifOutputTailBytes = gifOutputSlack + 256 + 16;

// Offset in the block of root `code`'s one-byte string.
inline uint32_t gifRootOffset(const gifDecompressor& decoder, uint32_t code)
{
    return decoder.outputAllocated + gifOutputSlack + code;
}

// Frees every string of the table and empties `strings` and `stringLengths`.
void gifReleaseStrings(gifDecompressor& decoder);

// The largest minimum code size the any-size reading decodes: its codes
// start at 12 bits, the widest GIF has.
constexpr uint16_t gifWidestMinimumCodeSize = 11;

// The roots a minimum code size gives: 2^n under the any-size reading (for n
// up to gifWidestMinimumCodeSize), else 2^n for 2 to 7 and 256 for any other size.
uint32_t gifRootCountFor(uint16_t minimumCodeSize, const gifLzwEdges& edges);

// "LZW minimum code size N is above 11", through decoder.showMessage.
void gifReportCodeSizeTooLarge(gifDecompressor& decoder, uint16_t minimumCodeSize);

// initRoots without its clamp: `count` roots (root r holds the byte r mod
// 256), then the clear and end entries; sets clearCode and endCode. A failed
// allocation stops the filling there and sets initOk to 0.
void gifFillRoots(gifDecompressor& decoder, uint32_t count);

// The reset of everything but the output block: the table emptied, the
// output length and bit position zeroed, the code buffers zeroed (allocated
// when missing) and the 4096-entry decode table held; initOk tells whether
// every buffer was obtained.
void gifResetState(gifDecompressor& decoder);

// Whether the held block is the last reset's own, zero-filled as it gave it
// (unused by any decode or reservation since) and of the output capacity.
bool gifHoldsResetBlock(const gifDecompressor& decoder);

// Lets go of the held block without freeing it (its owner now frees it).
void gifDetachOutput(gifDecompressor& decoder);

// resetTable's work. resetTable always gives the decoder a fresh zeroed
// block; a decode that overwrites what it uses passes `keepBlock` to go on
// with the block the last reset gave, if nothing has used it since.
void gifResetDecoder(gifDecompressor& decoder, bool keepBlock);

// Gives the output block to the caller, fitted to its length; the decoder
// then holds no block.
void gifGiveOutput(gifDecompressor& decoder, uint8_t** outBuffer, uint32_t* outLength);

// Hands the output to the caller, fitted to its length, and resets.
void gifHandOverOutput(gifDecompressor& decoder, uint8_t** outBuffer, uint32_t* outLength);

// Writes the root strings into the tail of the held block.
void gifWriteRootArea(gifDecompressor& decoder);

// Moves the block to one of `usable` bytes plus the tail, keeping its
// contents; 1 on success, 0 (block unchanged) when memory runs out.
int32_t gifResizeOutput(gifDecompressor& decoder, uint32_t usable);

// "failed - could not reallocate enough memory", through decoder.showMessage.
void gifReportOutputFailure(gifDecompressor& decoder);

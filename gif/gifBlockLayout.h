// Where the parts of one block of a GIF stream lie, as gifReader reads it
// under a rule set: which block the first bytes make, the bytes from its
// first that it reads whatever its sub-blocks hold, and where its sub-block
// chain begins; and the chain walk itself. The block reader reads every
// block by them and the incremental decoder's walk (pellandor/streamWalk)
// finds by them when a block is complete and where the next begins, so the
// two agree on every block: a graphic control whose size byte is not 4 is
// still read as its 8 bytes, and stepped over by its sub-blocks under the
// rules that read like browsers, by both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/gifRules.h"

// A graphic control as read, from its introducer on (and as the model keeps it).
constexpr uint32_t gifGraphicControlBytes = 8;

enum class gifBlockKind : uint8_t {
    unknown,        // too few bytes there to tell (none, or an introducer alone)
    trailer,        // 0x3B, one byte: the walk ends past it
    none,           // no block the rules read: read like browsers a stray byte, which ends the walk;
                    // classic an unknown label, at which every later read fails too
    image,          // descriptor, local table, minimum code size, then the data's chain
    graphicControl, // 8 bytes read as the control; then its chain, or (classic) nothing more
    extension,      // any other extension: passed over, its header and then its chain
};

struct gifBlockLayout {
    gifBlockKind kind = gifBlockKind::unknown;
    // What gifReader::readNextBlock returns for the block read whole.
    uint8_t marker = 0;
    // Bytes from the block's first that are read before, and whatever, its
    // chain holds: nothing of the block is read until they are all there
    // (an image's descriptor: its table and code size follow, gifImageHeadBytes).
    uint32_t fixedBytes = 0;
    // From the block's first byte, where its sub-block chain begins (an
    // image: gifImageHeadBytes); 0 for a block without one.
    uint32_t chainAt = 0;
};

// The block whose first `available` bytes lie at `first`.
gifBlockLayout gifBlockLayoutAt(const uint8_t* first, size_t available, const gifSwitches& switches);

// Bytes of the colour table a screen or image descriptor's packed field declares.
inline uint32_t gifColorTableBytes(uint8_t packed) { return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0; }

// An image's descriptor, local table and minimum code size: where its data's
// chain begins, from its first byte; `descriptor` its 10 bytes.
inline uint32_t gifImageHeadBytes(const uint8_t* descriptor) { return 10 + gifColorTableBytes(descriptor[9]) + 1; }

// A sub-block chain walked from `at` over the first `length` bytes, each
// sub-block's payload counted into `payload`: true once its terminating 0 is
// passed, with `at` just past it; false, with `at` on the length byte of the
// first sub-block not all there (or at `length`), when the chain runs past
// them. Taken up again from there once more bytes have come, it goes on
// where it stopped.
bool gifWalkChain(const uint8_t* bytes, size_t length, size_t& at, size_t& payload);

// A GIF stream's block layout, walked without decoding anything and taken up
// again where it stopped as more bytes arrive: where the last complete block
// ends, how many complete images lie before it, and whether the stream has
// ended (its trailer, or a byte that starts no block, after which a reader
// reads nothing). Each block is found as the gif reader reads it under the
// walk's switches (gif/gifBlockLayout.h), and is complete once every byte
// the reader reads of it is in (a graphic control's 8, even when its
// sub-blocks end sooner). Used to tell a cut stream from one that is not a
// GIF, and by the incremental decoder to know when bytes enough for a frame
// are in, and which it may give the gif reader to walk over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/gifRules.h"

namespace pellandor {

class streamWalk {
public:
    // The blocks as the rules that read like browsers read them, unless
    // told otherwise (the classic end, which counts the reader's calls, is
    // not told: its walk ends at the trailer or a block it cannot read).
    explicit streamWalk(const gifSwitches& switches = gifSwitchesOf(gifRules::standard)) : switches(&switches) { }

    // Walks on over `bytes`, the whole stream so far (what an earlier call
    // saw, and more); returns once it needs bytes past `length`.
    void walk(const std::uint8_t* bytes, std::size_t length);

    // The first bytes are there and are no GIF header.
    bool notAGif() const { return refused; }
    // The header, the screen descriptor and the global table are complete.
    bool screenRead() const { return screenDone; }
    // The logical screen's size, once the screen descriptor is in (else 0).
    std::int32_t screenWidth() const { return width; }
    std::int32_t screenHeight() const { return height; }
    bool ended() const { return streamEnded; }
    // Ended at the trailer, not at a byte that starts no block (which the
    // classic rules read on past).
    bool endedAtTrailer() const { return streamEnded && atTrailer; }
    // Images whose descriptor, table and data (to its terminator) are all in.
    std::uint32_t completeImages() const { return images; }
    // Just past the last complete block (the screen, or the trailer).
    std::size_t completeEnd() const { return blockStart; }
    // The caller let go of the stream's first `dropped` bytes (at most
    // completeEnd()): the next walk's `bytes` begin after them, and every
    // position the walk gives is counted from there.
    void forget(std::size_t dropped);

private:
    // The block at blockStart begun: chainAt on its chain's first byte, or
    // blockStart past a block without one. False while the bytes it reads
    // whatever its chain holds are not all in, or once the stream has ended.
    bool beginBlock(const std::uint8_t* bytes, std::size_t length);

    const gifSwitches* switches;
    bool refused = false;
    bool screenDone = false;
    bool streamEnded = false;
    bool atTrailer = false;
    std::int32_t width = 0, height = 0;
    std::uint32_t images = 0;
    std::size_t blockStart = 0; // the block being walked, or the next one
    std::size_t chainAt = 0;    // inside the block's sub-block chain; 0: not in it yet
    bool inImage = false;       // the block being walked is an image
};

} // namespace pellandor

// A GIF stream's block layout, walked without decoding anything and taken up
// again where it stopped as more bytes arrive: where the last complete block
// ends, how many complete images lie before it, and whether the stream has
// ended (its trailer, or a byte that starts no block, after which a reader
// reads nothing). Used to tell a cut stream from one that is not a GIF, and
// by the incremental decoder to know when bytes enough for a frame are in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellandor {

class streamWalk {
public:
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

private:
    // Walks one sub-block chain from `chainAt` on: true once its terminator
    // is in, with chainAt just past it.
    bool walkChain(const std::uint8_t* bytes, std::size_t length);

    bool refused = false;
    bool screenDone = false;
    bool streamEnded = false;
    bool atTrailer = false;
    std::int32_t width = 0, height = 0;
    std::uint32_t images = 0;
    std::size_t blockStart = 0; // the block being walked, or the next one
    std::size_t chainAt = 0;    // inside the block's sub-block chain; 0: not in it yet
};

} // namespace pellandor

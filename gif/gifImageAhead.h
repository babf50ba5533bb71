// Images decoded off the reader's thread. Every image of a GIF is its own LZW
// stream, so once the walk has listed them they can be decoded side by side
// and drawn in order. The reader takes them through gifImageAhead, whose
// threads belong to the layer above (frames/decodeAhead.h); each worker runs
// gifDecodeAheadImage with a decoder of its own (a decoder serves one decode
// at a time), the same decode the reader runs on its own thread, so an image
// comes out byte for byte as it would without the workers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/containers.h"

class gifReader;
class gifDecompressor;

// The message boxes a decode would have shown, in order, as (text, caption):
// a worker keeps them, and the reader shows them as it takes the image.
using gifMessageLog = std::vector<std::pair<wideString, wideString>>;

// One image's decode, ready for the reader.
struct gifAheadImage {
    // Standard rules: the decoder's block (`usable` bytes, then its tail)
    // holding the indices. Classic: the fitted buffer decompress gives
    // (freed with gifRelease). Null when nothing was decoded.
    uint8_t* block = nullptr;
    uint32_t usable = 0;
    uint32_t decoded = 0; // the indices the decoder gave (outputLength)
    int32_t sound = 1;    // the decoder's result
    // Standard: whether the data went through the decoder (an image of no
    // pixels or no data does not), and the decoder's first problem.
    bool ran = false;
    std::string problem;
    gifMessageLog messages; // classic: the boxes of the decode
};

// What the reader takes images from, in order. Not thread-safe itself: one
// reader's thread calls it; its workers only read the listed stream.
class gifImageAhead {
public:
    virtual ~gifImageAhead() = default;
    // Ends what ran before, then decodes `listed`'s images from `first` on,
    // in order. The stream's lists must stay as they are until end().
    virtual void begin(const gifReader& listed, uint32_t first) = 0;
    // Image `image` into `out` (waiting until it is decoded) when it is the
    // next one due since begin; false, `out` untouched, otherwise.
    virtual bool take(uint32_t image, gifAheadImage& out) = 0;
    // A standard block the reader no longer needs, for the workers to decode
    // into; freed when there is no use for it.
    virtual void giveBack(uint8_t* block, uint32_t usable) = 0;
    // Stops and waits for every worker; what was decoded and not taken is freed.
    virtual void end() = 0;
};

// Image `image` of `listed` decoded by `decoder` as the reader decodes it:
// standard, into the decoder's own block (decompressHeld) with its problem
// recorded; classic, into a fitted buffer of out.block (decompress), the
// boxes shown, or kept in out.messages when `keepMessages`.
void gifDecodeListedImage(const gifReader& listed, uint32_t image, gifDecompressor& decoder, gifAheadImage& out,
                          bool keepMessages);

// A worker's decode: gifDecodeListedImage with the boxes kept, and under
// standard rules the block handed out in `out` (a block given in out.block
// first becomes the decoder's, when it has none, to decode into).
void gifDecodeAheadImage(const gifReader& listed, uint32_t image, gifDecompressor& decoder, gifAheadImage& out);

// Reads a GIF file into the model: loadFile reads the whole file with one
// read, parseStream checks the header, decodes the screen descriptor and the
// global table and walks the blocks with readNextBlock. Two ways of reading,
// as the rule set's readsLikeBrowsers switch says (gif/gifRules.h):
//
// classic (the default): the header must be "GIF89a"; the walk makes at most
// 128 calls of readNextBlock; at most one graphic control may stand before
// each image; every image counted is decoded into the model's index buffers
// at parse, and the decoder's problems are shown in message boxes.
//
// standard (and gif89a, which reads the same): "GIF87a" and "GIF89a" are
// read; the walk goes on to the trailer or the end of the data; extensions
// of any label are skipped by their sub-blocks; of several graphic controls
// before an image the last applies; an image whose data the stream cuts off
// keeps the data that is there; the loop count of a NETSCAPE2.0 or
// ANIMEXTS1.0 extension gives `plays`. Images are not decoded at parse but
// by decodeImage when they are needed, into one buffer of the reader's, and no message box is ever shown: problems
// are kept in `warnings`. The images' decoded pixels (width x height each) are held to `pixelBudget` per stream:
// the image that would pass it and every image after it are left out, with a warning, and those before are kept.
// Under canvasGrowsToFirstImage the decoded screenDescriptor is the canvas: the union of the logical screen and
// the first image's rectangle, so every reader of the screen's size (compositor, displayer, limits) sees the
// canvas the images are drawn on; rawScreenDescriptor keeps the file's.
//
// The cursor (streamData, streamLength, readPosition) is set only while a
// parse runs: parseStream puts it back as it found it, so a caller's bytes
// are never taken over, and outside loadFile the cursor is empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gif/gifBlockLayout.h"
#include "gif/gifDecompressor.h"
#include "gif/gifLimits.h"
#include "gif/gifPartDefenitions.h"
#include "gif/gifRules.h"
#include "platform/containers.h"

// One image as decodeImage gives it.
struct gifDecodedImage {
    const uint8_t* indices; // colour indices in stored order; valid until the next decode or parse
    uint32_t length;        // usable indices: at most width x height, fewer when the data falls short
    int32_t result;         // 1: the data was sound and filled the image; 0: damaged or short
};

// Indices a caller keeps past the reader's next decode, taken by
// keepDecodedIndices without a copy. Owns its block; empty when `indices`
// is null.
class gifKeptIndices {
public:
    gifKeptIndices() = default;
    ~gifKeptIndices();
    gifKeptIndices(const gifKeptIndices&) = delete;
    gifKeptIndices& operator=(const gifKeptIndices&) = delete;
    gifKeptIndices(gifKeptIndices&& other) noexcept;
    gifKeptIndices& operator=(gifKeptIndices&& other) noexcept;
    // Frees the block: nothing kept.
    void release();
    // `other`'s indices copied into a block of this one's own, which a
    // reader can decode into once it is handed over. False, with nothing
    // kept, without the memory.
    bool copyOf(const gifKeptIndices& other);

    const uint8_t* indices = nullptr; // the block's first `length` bytes
    uint32_t length = 0;
    // The block as the decoder made it: `usable` bytes and its tail.
    uint8_t* block = nullptr;
    uint32_t usable = 0;
};

class gifReader : public gifPartDefenitions, public gifDecompressor {
public:
    // The block reader's result when no block can be read at the position.
    static constexpr int32_t noBlock = 0xFFFF;
    // The block reader's result (standard rules) for an image left out
    // because its pixels would pass pixelBudget.
    static constexpr int32_t overBudget = 0xFFFE;
    // Most calls of readNextBlock in one classic parse, so most images of a stream.
    static constexpr int32_t maximumBlocks = 128;
    // The default pixelBudget: 2^32 decoded pixels, more than any ordinary
    // GIF holds (a thousand frames of 1920 x 1080 are about 2^31).
    static constexpr uint64_t defaultPixelBudget = gifLimits{}.decodedPixels;

    // initialCapacity: the decoder's initial output buffer size in bytes.
    explicit gifReader(uint32_t initialCapacity);
    ~gifReader() override;

    // 1 when the file was read and parsed as parseStream tells, else 0.
    // Shows no message of its own (the classic decoding does). Reads only a
    // regular file of at most limits.fileBytes (see platform/posix/wholeFile.h);
    // when the file could not be read, fileProblem says why.
    int32_t loadFile(wideString path);
    // Parses a whole stream held by the caller into an empty model. Does not
    // take over the bytes, and keeps no pointer into them unless
    // callerKeepsBytes says they stay. Classic: 1 when the walk succeeded and the
    // last image decoded. Standard: 1 when the header and the screen
    // descriptor were read and at least one image was listed, else 0.
    int32_t parseStream(const uint8_t* data, uint32_t length);
    // A stream parsed as its bytes come (rules that read like browsers):
    // beginStream reads the header, the screen descriptor and the global
    // table from the first `length` bytes (0 while they are not all there:
    // call again with more); continueStream walks on over the blocks that
    // have come since, `data` being the `length` bytes of the same stream
    // that follow those let go of (forgetStreamBefore), wherever they now
    // lie (its image data is copied, as parseStream's is). Until `last` the
    // walk reads no block that begins at or past `walkTo`, the end of the
    // blocks the caller knows are whole (a block before it may read bytes
    // past it, as a graphic control reads its 8 bytes); with `last` it
    // walks to the end and ends as parseStream's does. Returns what
    // parseStream would for the bytes walked, and where the walk stopped (a
    // caller that gives whole blocks, found by gifBlockLayoutAt and
    // gifWalkChain, gets `walkTo`).
    int32_t beginStream(const uint8_t* data, uint32_t length);
    int32_t continueStream(const uint8_t* data, uint32_t length, uint32_t walkTo, bool last, uint32_t& stoppedAt);
    // Between two continueStream calls: the caller let go of the stream's
    // first `dropped` bytes (at most where the walk stopped: the blocks
    // before it are in the model, their image data copied), so the next
    // call's `data` begins after them and its positions count from there.
    void forgetStreamBefore(uint32_t dropped) { streamWalked -= dropped; }
    // Standard rules: parseStream, for a caller that looks at each image
    // once as the walk lists it and holds nothing: `listed` is called with
    // each image's number as soon as its parts are listed (at list index
    // heldIndex(image); decodeImage works on it there), and the images
    // listed are then forgotten a batch at a time, so the lists never hold
    // more than a batch whatever the number of images. The walk's
    // warnings gather in `warnings` as ever (`listed` may take them out).
    // Returns what parseStream would. Decoding ahead is not for it: `ahead`
    // stays null.
    int32_t parseStreamListing(const uint8_t* data, uint32_t length, const std::function<void(uint32_t)>& listed);
    // Images given up from the front of the lists by parseStreamListing;
    // 0 after any other parse.
    uint32_t imagesForgotten = 0;
    // Where image `image` (a number in the stream) is in the lists.
    uint32_t heldIndex(uint32_t image) const { return image - imagesForgotten; }
    // The images the walk has listed, forgotten ones included.
    uint32_t imagesListed() const { return imagesForgotten + imageDescriptors.size(); }
    // Reads one block at readPosition into the model and returns its marker
    // byte (0x3B, 0x2C, 0xF9, 0xFE, 0x01, 0xFF; under standard rules 0x21
    // for an extension of any other label), overBudget or noBlock.
    int32_t readNextBlock();

    // Image `image` decoded. Classic: the index buffer the parse made.
    // Standard: decoded now into the decoder's own block (decompressHeld:
    // reused from one image to the next, nothing allocated once it has
    // grown to the largest image); the first decode of an image records its
    // result in decodeResults and its problems in warnings. An image of no
    // pixels gives length 0 and result 1; an image that does not exist,
    // null, 0 and 0.
    gifDecodedImage decodeImage(uint32_t image);
    // Standard rules: the indices of `decoded`, the image decodeImage gave
    // last, moved into `kept`; the block `kept` held before (if any) becomes
    // the one the next decode writes into, so a caller that keeps each
    // image's indices in turn copies and allocates nothing. False, nothing
    // changed, when `decoded` is not the decoder's own block (classic
    // rules, no data).
    bool keepDecodedIndices(const gifDecodedImage& decoded, gifKeptIndices& kept);

    gifRules rules;
    // The switch table of `rules`: what the reader and everything drawing
    // from it go by.
    const gifSwitches& switches() const { return gifSwitchesOf(rules); }
    // What a stream may cost (see gifLimits.h); set before a load.
    gifLimits limits;
    uint64_t& pixelBudget; // limits.decodedPixels, by the name the standard walk knew it by first
    // Set before a standard parse by a caller whose bytes stay where they
    // are, unchanged, as long as the model is decoded from (until clearParts
    // or the next parse): each image's data is then read where it lies, in
    // its sub-blocks, instead of being joined into a copy. loadFile's own
    // buffer is always read so. Not for the parse in pieces, or with
    // imageDataApart.
    bool callerKeepsBytes = false;
    // Classic: the walk only, for a caller that checks what a stream lists
    // before it is decoded; nothing is decoded and the parse gives 1 when an
    // image was counted.
    bool listsOnly;
    // Why the last loadFile could not read its file ("no such file", "is a
    // directory, not a file", ...); empty when it was read.
    std::string fileProblem;
    // The limit that stopped the last parse, as gifLimitPassed words it:
    // the standard walk leaves the image that passes it and the images after
    // it out; the classic load refuses the stream. Empty when none did.
    std::string limitPassed;
    // Where images decoded on other threads come from: decodeImage and the
    // classic decoding take each image from it when it has that one next
    // (beginning it again where the reader asks out of order), and decode on
    // this thread when it has not. Null (the default): every image is
    // decoded here. Not owned; a standard reader's images keep coming from
    // it until its end(), which must come before the reader's lists go.
    gifImageAhead* ahead;

    // Filled by a standard parse (and decodeImage); a classic parse leaves
    // plays 1, loopExtension false and warnings empty.
    int32_t plays;                     // 0: for ever; else how many times the animation plays
    bool loopExtension;                // a NETSCAPE2.0 or ANIMEXTS1.0 loop count was read
    std::vector<std::string> warnings; // in the order found; "image N: ..." (N from 0) for an image's

    const uint8_t* streamData;
    uint32_t streamLength;
    uint32_t readPosition;

private:
    // The steps of readNextBlock, each at `start`, the block's first byte;
    // each returns what readNextBlock returns. n bytes at `at` lie inside
    // the stream (fits); a sub-block chain from `at` to just past its
    // terminator, its payload bytes counted into `total` (measureSubBlocks,
    // by gifWalkChain, the walk the incremental decoder finds blocks' ends
    // by) and copied to `into` (walkSubBlocks); false, with `at` where the
    // walk stopped, when the chain runs past the end.
    bool fits(uint32_t at, uint32_t n) const;
    // keepCutBlock: a sub-block that runs past the end counts with the bytes
    // that are there, and `at` ends at the end of the stream.
    bool measureSubBlocks(uint32_t& at, uint32_t& total, bool keepCutBlock = false) const;
    bool walkSubBlocks(uint32_t& at, uint32_t& total, uint8_t* into, bool keepCutBlock = false) const;
    int32_t skipExtension(uint32_t start, uint32_t headerBytes, uint8_t kind);
    int32_t readGraphicControl(uint32_t start, const gifBlockLayout& block);
    int32_t readImage(uint32_t start);
    // A NETSCAPE2.0 or ANIMEXTS1.0 loop count at `start` into plays: the
    // first one counts, or the last (lastLoopExtensionWins); one whose
    // sub-block is not 3 bytes is ignored under loopNeedsThreeByteBlock.
    void readLoopCount(uint32_t start);
    bool appendCodeSize(uint8_t size);
    bool listImageData(uint64_t pixels, uint8_t* data, uint32_t size);

    // Whether `images` images are within limits.images, and whether image
    // `image`, listed with `descriptor` and its data, is within limits (its
    // place against images, what its data can decode to against
    // pixelsPerImage): empty when it is, else the limit's message.
    std::string imagesWithinLimits(uint64_t images) const;
    std::string listedImageWithinLimits(uint32_t image, const gifImageDescriptor& descriptor, uint32_t dataBytes,
                                        uint8_t minimumCodeSize) const;
    // Classic, after the walk and before any decoding: the images counted
    // against limits (each image's pixels, their count, and the indices they
    // would keep against outputBytes); empty when within.
    std::string classicWithinLimits() const;

    // The parts of parseStream.
    // A parse's start: the cursor on `data`, the model's stream-wide values
    // as a new stream has them, the parts' memory and the decoder's edges
    // as the rule set reads them.
    void startParse(const uint8_t* data, uint32_t length, size_t expectedPartBytes);
    int32_t parseScreen();
    int32_t walkClassic();
    // `listed`: see parseStreamListing; null, every image is kept.
    int32_t walkStandard(const std::function<void(uint32_t)>* listed = nullptr);
    // The end of a standard walk, whole or in pieces: every image listed
    // not yet decoded, the canvas grown to the first image; what the walk
    // returns.
    int32_t endStandardWalk();
    // parseStreamListing's step after an image was listed: `listed` called
    // on it, then the images held forgotten once they are a batch.
    void giveListedImage(const std::function<void(uint32_t)>& listed);
    // canvasGrowsToFirstImage: the decoded screen grown to the union of
    // itself and `image`'s rectangle (rawScreenDescriptor keeps the file's).
    void growScreenToTakeIn(const gifImageDescriptor& image);
    void warn(const std::string& text);
    void warnImage(uint32_t image, const std::string& text);
    int32_t appendGraphicControl(const uint8_t* raw);
    void dropImageFrom(uint32_t images);
    // Standard: image `image` from `ahead` into the decoder's block (the
    // block it replaces given back); false, nothing changed, when it has
    // no such image.
    bool takeFromAhead(uint32_t image, gifAheadImage& got);
    // Classic: the images counted decoded into indexBuffers, in order, each
    // one's boxes shown after its decode; the last image's result.
    int32_t decodeCounted(int32_t imageCount);

    // Working state of a standard parse: whether lastRawGraphicControl is a
    // control read since the last image, and the pixels of the images listed.
    bool controlPending;
    uint32_t streamWalked = 0; // continueStream: where the walk goes on from
    uint64_t pixelsListed;
    // While loadFile's standard parse runs: the block (see gifPartArena)
    // holding the file's bytes, which the parse takes into the part arena
    // once an image's data is read where it lies there (streamAdopted once
    // it has), so the file is not held twice; null otherwise.
    uint8_t* ownStreamBlock;
    bool streamAdopted;
    // Whether the stream being parsed is the bytes of ownStreamBlock.
    bool streamInOwnBlock() const
    {
        return ownStreamBlock && streamData == gifPartArena::usableBytesOf(ownStreamBlock);
    }
    // Whether the images of the parse starting are read where they lie.
    bool readsInPlace() const
    {
        return partsInArena && !imageDataApart && (callerKeepsBytes || streamInOwnBlock());
    }
};

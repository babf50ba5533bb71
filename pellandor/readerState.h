// What a frameReader holds, and the two ways of filling it: the standard
// frame sequence, built frame by frame, and the classic displayer, whose
// frames are all built at load. One implementation of each rule set: these
// only open the component's own reader and displayer and copy their pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "frames/canvasTiles.h"
#include "frames/decodeAhead.h"
#include "frames/frameSequence.h"
#include "gif/gifReader.h"
#include "pellandor/animation.h"

// A frame a seek can start from without stepping up to it: a key frame,
// built again from a cleared canvas, or a saved canvas (see seekStarts.cpp).
// Its pixels are kept as tiles: those changed since an earlier start
// (forward), and those the frames after it change, kept before they change
// (backward), so a seek moves between starts by copying what differs.
struct seekStart {
    std::int32_t index = -1;
    std::int32_t delay = 0;
    bool key = false;   // built again from a cleared canvas: no forward tiles
    bool whole = false; // forward holds every tile of the canvas
    // Not key nor whole: forward holds, as at this frame, every tile that
    // changed since frame `from` (a start before it).
    std::int32_t from = -1;
    gifKeptTiles forward;
    // backward holds, as at this frame, every tile the frames after it up
    // to frame backwardTo change (backwardTo == index: none yet; -1: no
    // backward tiles are kept for this start).
    std::int32_t backwardTo = -1;
    gifKeptTiles backward;
    gifCompositorCarry carry;
};

// The images a gif reader has listed, tallied once each as they come, so
// that a stream parsed in pieces is not summed again at every piece.
struct imageTally {
    std::uint32_t images = 0;        // tallied, from the first
    std::uint64_t pixels = 0;        // their pixels together
    std::uint64_t largest = 0;       // the largest one's pixels
    std::uint64_t restoredBytes = 0; // the largest one disposal 3 puts back, as RGBA
    std::string overFrame;           // the first one past pixelsPerFrame, worded as that limit
};

// Hidden: the reader's insides are no part of the shared library's exports.
struct __attribute__((visibility("hidden"))) pellandor::frameReader::state {
    rules ruleSet = rules::standard;
    limits bounds;
    std::int32_t width = 0, height = 0, plays = 1;
    std::int32_t frames = 0; // what next() gives in one play; 0 when the open failed
    std::int32_t index = -1;
    rect change = {0, 0, 0, 0}; // what the frame given last changed
    std::int32_t delay = 0;     // its delay
    std::vector<std::string> warnings;
    std::string problem;
    result status = result::ok; // problem as a code
    limit passedLimit = limit::none;
    // What the reader holds at once once opened, in bytes (see limits::heldBytes).
    std::uint64_t heldBytes = 0;

    // Whether the caller keeps the bytes until the reader goes (keptBytes):
    // the parsed stream's images are then decoded where they lie in them.
    bool bytesKept = false;
    // Standard rules: the parsed stream and its frames on one canvas.
    std::unique_ptr<gifReader> reader;
    imageTally tally; // of reader's images
    gifFrameSequence sequence;
    std::size_t readerWarningsSeen = 0;

    // Classic rules: the displayer, its white window, the frames it built
    // (by the displayer's frame number) and one frame's pixels as read back.
    std::unique_ptr<gifDisplayer> displayer;
    std::unique_ptr<filledSurface> window;
    std::vector<std::int32_t> builtFrames;
    std::vector<std::uint32_t> surfacePixels;
    std::vector<std::uint8_t> classicCanvas; // the frame given last, as RGBA

    // Seeking under standard rules: the key frames and the canvases saved at
    // every seekInterval-th frame as the reader passes them (see
    // seekStarts.cpp), and the tiles their pixels are kept in.
    std::int32_t seekInterval = 0; // 0: not planned yet
    bool seeks = false;            // asked to seek once: starts are kept from then on
    std::vector<seekStart> starts; // by frame, the earliest first
    gifTileGrid tiles;             // the canvas's
    std::uint64_t startBytes = 0;  // what the starts hold (tiles, carries), within savedCanvasBudget
    // The start whose backward tiles the frames being built add to (the
    // reader stepped from it without a break); -1: none.
    std::int32_t openStart = -1;
    std::vector<std::uint8_t> openTiles; // by tile: 1 when the open start's backward holds it
    // Whether a saved canvas keeps backward tiles: not once the frames after
    // one changed more than a quarter of the canvas, until the next key frame.
    bool keepsBackward = true;
    std::vector<std::uint8_t> tileScratch; // by tile: put back already, while a seek puts tiles back
    // Key frames, which a seek builds from a cleared canvas: by frame, 1 a
    // frame seen to be one as it was built, 0 one seen not to be, -1 (or
    // past the end) not built since the first seek.
    std::vector<std::int8_t> keyFrames;
    // The latest frame up to the one on the canvas that a seek can start
    // from (a key frame or a saved canvas): a canvas is saved seekInterval
    // frames after it. INT32_MAX while a frame that may be a key frame is
    // built, to be checked: nothing is saved from it.
    std::int32_t lastStart = -1;

    // With bounds.threads above 1: the workers the reader or the displayer
    // takes its images from. Last, so it stops before what it reads goes.
    std::unique_ptr<gifDecodeAhead> ahead;

    state() = default;
    state(const state&) = delete;
    state& operator=(const state&) = delete;
    ~state();

    // Stops the reader: `why` becomes the problem and the last warning, and
    // `code` its status.
    void fail(result code, const std::string& why);
    // Stops the reader on a limit check's warning, which names the limit
    // (a check's other refusals count as damaged).
    void failLimit(const std::string& why);
    // Stops the reader on the exception being handled (as out of memory).
    void failOnException();
};

namespace pellandor {

// Inside a catch block: why the exception in flight stopped the call ("out
// of memory", "failed: what()"), for a warning. Never throws.
std::string problemOfException() noexcept;

// The component's rule set behind the library's.
gifRules gifRulesOf(rules ruleSet);

// Each opens `self` on the bytes (self.problem set when that failed) or
// gives the frame after self.index into `out`.
void openStandard(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length);
// The parts of openStandard: the stream parsed into self.reader and checked
// against the limits on the screen and the images (false, self failed, when
// it was refused); the frames counted against the limits on them.
bool parseStandard(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length);
// The parts of parseStandard: a gif reader for the rule set and the limits
// in self.reader; and its parse's outcome (parsed, as parseStream returns
// it, of those bytes) taken in and checked.
void prepareStandard(frameReader::state& self);
bool parsedWithinLimits(frameReader::state& self, std::int32_t parsed, const std::uint8_t* bytes,
                        std::uint32_t length);
bool framedWithinLimits(frameReader::state& self);
bool advanceStandard(frameReader::state& self);
bool nextStandard(frameReader::state& self, frame& out);
void openClassic(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length);
bool advanceClassic(frameReader::state& self);
bool nextClassic(frameReader::state& self, frame& out);
// Classic: gives back the bitmap of the frame next() gave last, for a
// caller that keeps the frames itself and never rewinds.
void releaseClassicFrame(frameReader::state& self);
// The frame on the canvas (the compositor's or the classic copy) into `out`.
void copyFrame(const frameReader::state& self, frame& out);
// After the open: how often the frames are saved for seeking.
void planSeeking(frameReader::state& self);
// Before the frame after the one on the canvas is built: the tiles it
// changes kept for the start open, when one is.
void keepBeforeChange(frameReader::state& self);
// Saves the frame just built when it is one the seek plan keeps.
void saveForSeeking(frameReader::state& self);
// The start at frame `index`; null when there is none.
seekStart* startAt(frameReader::state& self, std::int32_t index);
// The latest start at or before `target`; null when none is.
const seekStart* startAtOrBefore(const frameReader::state& self, std::int32_t target);
// The canvas put back to start `to` as it was (its pixels and what it
// carries), the reader on that frame. False when the tiles kept cannot make
// it (nothing done: the seek then builds it otherwise), or the key frame
// they start from could not be built again (the reader is then before
// frame 0).
bool putBackStart(frameReader::state& self, const seekStart& to);
// Frame k starts from a cleared canvas (the image before it is disposed of
// by clearing the whole canvas); may be a key frame (that, or what the file
// says of its first image lets it cover the canvas opaquely).
bool startsCleared(const frameReader::state& self, std::int32_t k);
bool mayBeKey(const frameReader::state& self, std::int32_t k);
// What the seek starts hold at most in all, in bytes.
constexpr std::uint64_t savedCanvasBudget = std::uint64_t(32) << 20;
// Frame `key` built from a cleared canvas. False when it proved to be no
// key frame (its first image's data fell short): the canvas is then wrong.
bool buildFromCleared(frameReader::state& self, std::int32_t key);
// The canvas of a frame on the canvas, as RGBA (null before the first).
const std::uint8_t* canvasOf(const frameReader::state& self);

// The limit checks, each empty when the stream is within `bounds`, else a
// warning naming the limit passed. imagesWithinLimits: their count, each
// one's pixels and their pixels together; heldWithinLimits: `bytes` held at
// once, `what` saying by what.
std::string screenWithinLimits(const gifReader& parsed, const limits& bounds);
std::string imagesWithinLimits(const gifReader& parsed, const limits& bounds);
// The same, the images tallied into `tally` from the first not tallied yet.
std::string imagesWithinLimits(const gifReader& parsed, const limits& bounds, imageTally& tally);
void tallyImages(const gifReader& parsed, const limits& bounds, imageTally& tally);
std::string framesWithinLimits(std::uint64_t frames, const gifReader& parsed, const limits& bounds);
// The decode-ahead `self` asks for (bounds.threads above 1), given to
// `reader`; none otherwise.
void startDecodeAhead(frameReader::state& self, gifReader& reader);
std::string heldWithinLimits(std::uint64_t bytes, const std::string& what, const limits& bounds);
// What the GIF layer checks as it reads for the library: the images' count
// and pixels together, as the walk goes (the library checks the rest itself,
// on what the walk listed).
gifLimits readerLimits(const limits& bounds);

// The limit a limit check's warning names (limit::other for a name not
// listed, limit::none for a warning that names no limit).
limit limitNamedIn(const std::string& warning);
// Why the reader found no image in a stream: notAGif, truncated, noImage or
// damaged, told from the stream's block layout; and a warning saying so.
result whyNoImage(const std::uint8_t* bytes, std::size_t length);
const char* describe(result failure);

} // namespace pellandor

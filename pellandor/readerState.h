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
#include "frames/frameSequence.h"
#include "gif/gifReader.h"
#include "pellandor/animation.h"

struct pellandor::frameReader::state {
    rules ruleSet = rules::standard;
    limits bounds;
    std::int32_t width = 0, height = 0, plays = 1;
    std::int32_t frames = 0; // what next() gives in one play; 0 when the open failed
    std::int32_t index = -1;
    std::vector<std::string> warnings;
    std::string problem;
    // What the reader holds at once once opened, in bytes (see limits::heldBytes).
    std::uint64_t heldBytes = 0;

    // Standard rules: the parsed stream and its frames on one canvas.
    std::unique_ptr<gifReader> reader;
    gifFrameSequence sequence;
    std::size_t readerWarningsSeen = 0;

    // Classic rules: the displayer, its white window, the frames it built
    // (by the displayer's frame number) and one frame's pixels as read back.
    std::unique_ptr<gifDisplayer> displayer;
    std::unique_ptr<filledSurface> window;
    std::vector<std::int32_t> builtFrames;
    std::vector<std::uint32_t> surfacePixels;

    state() = default;
    state(const state&) = delete;
    state& operator=(const state&) = delete;
    ~state();

    // Stops the reader: `why` becomes the problem and the last warning.
    void fail(const std::string& why);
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
bool nextStandard(frameReader::state& self, frame& out);
void openClassic(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length);
bool nextClassic(frameReader::state& self, frame& out);
// Classic: gives back the bitmap of the frame next() gave last, for a
// caller that keeps the frames itself and never rewinds.
void releaseClassicFrame(frameReader::state& self);

// The limit checks, each empty when the stream is within `bounds`, else a
// warning naming the limit passed. imagesWithinLimits: their count, each
// one's pixels and their pixels together; heldWithinLimits: `bytes` held at
// once, `what` saying by what.
std::string screenWithinLimits(const gifReader& parsed, const limits& bounds);
std::string imagesWithinLimits(const gifReader& parsed, const limits& bounds);
std::string framesWithinLimits(std::uint64_t frames, const gifReader& parsed, const limits& bounds);
std::string heldWithinLimits(std::uint64_t bytes, const std::string& what, const limits& bounds);
// What the GIF layer checks as it reads for the library: the images' count
// and pixels together, as the walk goes (the library checks the rest itself,
// on what the walk listed).
gifLimits readerLimits(const limits& bounds);

} // namespace pellandor

// The standard and gif89a rules behind frameReader: the stream parsed by the
// component's reader, the limits checked on what it lists, then each frame
// built by the frame sequence on its one canvas, with what it changed.
#include <algorithm>

#include "gif/gifLimits.h"
#include "pellandor/readerState.h"

namespace pellandor {
namespace {

// The canvas, the copy a disposal 3 saves of its image's rectangle, and the
// largest image's indices (images are decoded one at a time).
std::uint64_t standardHeldBytes(frameReader::state& self)
{
    tallyImages(*self.reader, self.bounds, self.tally);
    // Decoding ahead, every thread holds up to two images besides.
    const std::uint64_t ahead = self.bounds.threads > 1 ? std::uint64_t(self.bounds.threads) * 2 : 0;
    return std::uint64_t(self.sequence.width()) * self.sequence.height() * 4 + self.tally.restoredBytes +
           self.tally.largest * (1 + ahead);
}

} // namespace

void prepareStandard(frameReader::state& self)
{
    self.reader = std::make_unique<gifReader>(initialDecodeCapacity);
    gifReader& reader = *self.reader;
    reader.rules = gifRulesOf(self.ruleSet);
    reader.limits = readerLimits(self.bounds);
    reader.callerKeepsBytes = self.bytesKept;
    // When each image is a frame, the walk stops at the frames limit as it reads too.
    if (reader.switches().everyImageIsAFrame)
        reader.limits.images = std::min(self.bounds.images, self.bounds.frames);
}

bool parseStandard(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length)
{
    prepareStandard(self);
    return parsedWithinLimits(self, self.reader->parseStream(bytes, length), bytes, length);
}

bool parsedWithinLimits(frameReader::state& self, std::int32_t parsed, const std::uint8_t* bytes,
                        std::uint32_t length)
{
    gifReader& reader = *self.reader;
    self.warnings = reader.warnings;
    self.readerWarningsSeen = reader.warnings.size();
    self.width = reader.screenDescriptor.width;
    self.height = reader.screenDescriptor.height;
    self.plays = reader.plays;
    if (!reader.limitPassed.empty()) { // the walk stopped at a limit: the frames would be cut short
        // With every image a frame, the walk stopped at the frames limit when it was the tighter.
        const bool atFrames = reader.switches().everyImageIsAFrame && self.bounds.frames < self.bounds.images &&
                              reader.imageDescriptors.size() >= self.bounds.frames &&
                              reader.limitPassed.rfind("limit images", 0) == 0;
        self.failLimit(atFrames ? gifLimitPassed("frames", self.bounds.frames,
                                                 "more than " + std::to_string(self.bounds.frames) + " frames")
                                : reader.limitPassed);
        return false;
    }
    if (parsed != 1) {
        const result why = whyNoImage(bytes, length);
        self.fail(why, describe(why));
        return false;
    }

    std::string over = screenWithinLimits(reader, self.bounds);
    if (over.empty())
        over = imagesWithinLimits(reader, self.bounds, self.tally);
    if (!over.empty()) {
        self.failLimit(over);
        return false;
    }
    return true;
}

bool framedWithinLimits(frameReader::state& self)
{
    std::string over = framesWithinLimits(self.sequence.frameCount(), *self.reader, self.bounds);
    if (over.empty())
        over = heldWithinLimits(self.heldBytes = standardHeldBytes(self), "the canvas", self.bounds);
    if (!over.empty())
        self.failLimit(over);
    return over.empty();
}

void openStandard(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length)
{
    if (!parseStandard(self, bytes, length))
        return;
    // The caller's frame limit is the canvas's: one warning, whichever says it.
    self.sequence.compositor.canvasPixelLimit = self.bounds.pixelsPerFrame;
    self.sequence.open(*self.reader);
    if (framedWithinLimits(self))
        startDecodeAhead(self, *self.reader);
}

bool advanceStandard(frameReader::state& self)
{
    if (self.seekInterval == 0)
        planSeeking(self);
    gifFrameSequence& sequence = self.sequence;
    keepBeforeChange(self);
    if (!sequence.next())
        return false;
    // New warnings of the images just drawn, in the order found.
    const std::vector<std::string>& found = self.reader->warnings;
    self.warnings.insert(self.warnings.end(), found.begin() + std::ptrdiff_t(self.readerWarningsSeen),
                         found.end());
    self.readerWarningsSeen = found.size();

    const gifCanvasRect area = sequence.compositor.takeChanged().area;
    self.change = {std::int32_t(area.left), std::int32_t(area.top), std::int32_t(area.width),
                   std::int32_t(area.height)};
    self.delay = std::int32_t(sequence.frames[std::size_t(sequence.shownFrame)].delayMs);
    self.index = sequence.shownFrame;
    saveForSeeking(self);
    return true;
}

} // namespace pellandor

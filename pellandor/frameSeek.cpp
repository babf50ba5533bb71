// Seeking: the frame asked for built from the nearest start before it that
// the reader has (a key frame or a saved canvas: see seekStarts.cpp), from
// the frame on the canvas, or from the nearest key frame before it (built
// from a cleared canvas, as its first image covers the canvas or the image
// before it cleared the canvas), rather than from frame 0. A frame the file
// makes look like a key frame is checked once built: should its first
// image's data fall short, it is marked as none and the seek starts further
// back. The interval between saved canvases keeps them to savedCanvasBudget
// bytes in all even were every one kept whole.
#include <algorithm>
#include <new>

#include "pellandor/readerState.h"

namespace pellandor {
namespace {

constexpr std::int32_t shortestInterval = 8;

rect wholeFrame(const frameReader::state& self) { return {0, 0, self.width, self.height}; }

// Every how many frames the canvas is saved: as often as the budget allows,
// but no more often than every shortestInterval frames (classic: 1, every
// frame is kept).
std::int32_t intervalFor(const frameReader::state& self)
{
    if (self.displayer)
        return 1;
    const std::uint64_t canvasBytes = std::uint64_t(self.width) * std::uint64_t(self.height) * 4;
    const std::uint64_t allFrames = canvasBytes * std::uint64_t(std::max(self.frames, 1));
    const std::uint64_t interval = (allFrames + savedCanvasBudget - 1) / savedCanvasBudget;
    return std::int32_t(std::clamp<std::uint64_t>(interval, shortestInterval, INT32_MAX));
}

const gifGraphicControl* controlOf(const gifReader& reader, std::uint32_t image)
{
    return image < reader.graphicControls.size() ? reader.graphicControls.at(image) : nullptr;
}

bool coversCanvasRect(const frameReader::state& self, std::uint32_t image)
{
    const gifImageDescriptor& d = *self.reader->imageDescriptors.at(image);
    return d.left == 0 && d.top == 0 && d.width >= self.sequence.width() && d.height >= self.sequence.height();
}

} // namespace

bool startsCleared(const frameReader::state& self, std::int32_t k)
{
    const gifDisplayedFrame& f = self.sequence.frames[std::size_t(k)];
    if (f.firstImage == 0)
        return true;
    const gifGraphicControl* control = controlOf(*self.reader, f.firstImage - 1);
    return control && control->disposalMethod == 2 && coversCanvasRect(self, f.firstImage - 1);
}

namespace {

// What the file says of frame k's first image lets it cover the canvas
// opaquely (its data, not read yet, may still fall short: the frame is
// checked once built).
bool mayCoverCanvas(const frameReader::state& self, std::int32_t k)
{
    const std::uint32_t first = self.sequence.frames[std::size_t(k)].firstImage;
    const gifGraphicControl* control = controlOf(*self.reader, first);
    const std::uint16_t disposal = control ? control->disposalMethod : 0;
    const bool putBack = disposal == 3 || (disposal == 4 && self.reader->switches().disposal4RestoresPrevious);
    return coversCanvasRect(self, first) && !(control && control->transparencyFlag == 1) && !putBack;
}

std::int8_t keyKnown(const frameReader::state& self, std::int32_t k)
{
    return std::size_t(k) < self.keyFrames.size() ? self.keyFrames[std::size_t(k)] : -1;
}

} // namespace

bool mayBeKey(const frameReader::state& self, std::int32_t k)
{
    const std::int8_t known = keyKnown(self, k);
    return known == 1 || (known == -1 && (startsCleared(self, k) || mayCoverCanvas(self, k)));
}

namespace {

// The nearest frame after `after` and at or before `target` that may be a key frame; -1 when none is.
std::int32_t keyFrameBefore(const frameReader::state& self, std::int32_t after, std::int32_t target)
{
    for (std::int32_t k = target; k > after; --k)
        if (mayBeKey(self, k))
            return k;
    return -1;
}

bool seekStandard(frameReader::state& self, std::int32_t target)
{
    // Step on from where the reader is, from the nearest start, or from the
    // nearest frame that may be a key frame: whichever is nearest before
    // the target.
    for (;;) {
        const seekStart* start = startAtOrBefore(self, target);
        const std::int32_t here = self.index <= target ? self.index : -1;
        const std::int32_t startIndex = start ? start->index : -1;
        const std::int32_t key = keyFrameBefore(self, std::max(here, startIndex), target);
        if (key > 0) {
            if (!buildFromCleared(self, key)) {
                if (!self.problem.empty())
                    return false;
                self.sequence.reset(); // no key frame after all: from further back
                self.index = -1;
                continue;
            }
        } else if (!(start && startIndex > here && putBackStart(self, *start)) && here < 0 && self.index >= 0) {
            self.sequence.reset();
            self.index = -1;
        }
        while (self.index < target)
            if (!advanceStandard(self))
                return false;
        return true;
    }
}

} // namespace

void planSeeking(frameReader::state& self)
{
    self.seekInterval = intervalFor(self);
    self.tiles = gifTileGrid(self.sequence.width(), self.sequence.height());
}

bool buildFromCleared(frameReader::state& self, std::int32_t key)
{
    self.sequence.reset();
    self.sequence.shownFrame = key - 1;
    self.index = key - 1;
    self.lastStart = INT32_MAX;
    if (!advanceStandard(self))
        return false;
    return keyKnown(self, key) == 1;
}

bool frameReader::seek(std::int32_t target)
{
    if (!self || !self->problem.empty() || target < 0 || target >= self->frames)
        return false;
    try {
        bool reached;
        if (self->displayer) {
            self->index = target - 1; // every classic frame is built already
            reached = advanceClassic(*self);
        } else {
            if (self->seekInterval == 0)
                planSeeking(*self);
            self->seeks = true;
            reached = seekStandard(*self, target);
        }
        self->change = wholeFrame(*self);
        return reached;
    } catch (...) {
        self->fail(result::outOfMemory, problemOfException());
        return false;
    }
}

std::int32_t frameReader::seekInterval() const { return self ? intervalFor(*self) : 1; }

} // namespace pellandor

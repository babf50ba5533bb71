// Seeking: the frame asked for built from the nearest canvas before it that
// the reader has, or from the nearest key frame before it (built from a
// cleared canvas, as its first image covers the canvas or the image before
// it cleared the canvas), rather than from frame 0. A frame the file makes
// look like a key frame is checked once built: should its first image's data
// fall short, it is marked as none and the seek starts further back. As it steps, once it has been
// asked to seek, the standard reader saves every seekInterval-th frame's canvas together with what the
// compositor carries over to the next frame (the disposal pending, the
// rectangle saved for it, the image kept for comparing), so that stepping on
// from a saved frame builds exactly what stepping from frame 0 does. The
// interval keeps the saved canvases to savedCanvasBudget bytes in all.
#include <algorithm>
#include <new>

#include "pellandor/readerState.h"

namespace pellandor {
namespace {

constexpr std::uint64_t savedCanvasBudget = std::uint64_t(32) << 20;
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

// The saved frame nearest before or at `target`; null when none is.
const savedFrame* savedAtOrBefore(const frameReader::state& self, std::int32_t target)
{
    const auto after = std::upper_bound(self.savedFrames.begin(), self.savedFrames.end(), target,
                                        [](std::int32_t t, const savedFrame& s) { return t < s.index; });
    return after == self.savedFrames.begin() ? nullptr : &*(after - 1);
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

// Frame k starts from a cleared canvas: the image before it is disposed of
// by clearing its rectangle, the whole canvas.
bool startsCleared(const frameReader::state& self, std::int32_t k)
{
    const gifDisplayedFrame& f = self.sequence.frames[std::size_t(k)];
    if (f.firstImage == 0)
        return true;
    const gifGraphicControl* control = controlOf(*self.reader, f.firstImage - 1);
    return control && control->disposalMethod == 2 && coversCanvasRect(self, f.firstImage - 1);
}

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

bool mayBeKey(const frameReader::state& self, std::int32_t k)
{
    const std::int8_t known = keyKnown(self, k);
    return known == 1 || (known == -1 && (startsCleared(self, k) || mayCoverCanvas(self, k)));
}

// The nearest frame after `after` and at or before `target` that may be a key frame; -1 when none is.
std::int32_t keyFrameBefore(const frameReader::state& self, std::int32_t after, std::int32_t target)
{
    for (std::int32_t k = target; k > after; --k)
        if (mayBeKey(self, k))
            return k;
    return -1;
}

// Frame `key` built from a cleared canvas. False when it proved to be no key
// frame (its first image's data fell short): the canvas is then wrong.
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

void restore(frameReader::state& self, const savedFrame& saved)
{
    self.sequence.compositor.putBackSnapshot(saved.canvas);
    self.lastStart = saved.index;
    self.sequence.shownFrame = saved.index;
    self.index = saved.index;
    self.delay = saved.delay;
}

bool seekStandard(frameReader::state& self, std::int32_t target)
{
    // Step on from where the reader is, from the nearest saved frame, from
    // the nearest key frame, or from the start: whichever is nearest before
    // the target.
    for (;;) {
        const savedFrame* saved = savedAtOrBefore(self, target);
        const std::int32_t here = self.index <= target ? self.index : -1;
        const std::int32_t savedAt = saved ? saved->index : -1;
        const std::int32_t key = keyFrameBefore(self, std::max(here, savedAt), target);
        if (key > 0) {
            if (!buildFromCleared(self, key)) {
                if (!self.problem.empty())
                    return false;
                self.sequence.reset(); // no key frame after all: from further back
                self.index = -1;
                continue;
            }
        } else if (saved && savedAt > here) {
            restore(self, *saved);
        } else if (here < 0 && self.index >= 0) {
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

void planSeeking(frameReader::state& self) { self.seekInterval = intervalFor(self); }

void saveForSeeking(frameReader::state& self)
{
    // Nothing is saved for a reader that is only stepped through (a copy of
    // the canvas every few frames would cost more than the frames do).
    if (!self.seeks)
        return;
    const bool key = self.sequence.firstImageCovered || startsCleared(self, self.index);
    try {
        if (self.keyFrames.size() <= std::size_t(self.index))
            self.keyFrames.resize(std::size_t(self.index) + 1, -1);
        self.keyFrames[std::size_t(self.index)] = key ? 1 : 0;
    } catch (...) {
    }
    // A key frame needs no saving (frame 0 is one: it is built from a
    // cleared canvas), nor a frame within seekInterval of the last start.
    const savedFrame* saved = savedAtOrBefore(self, self.index);
    if (key || (saved && saved->index == self.index)) {
        self.lastStart = self.index;
        return;
    }
    if (self.lastStart > self.index || self.index - self.lastStart < self.seekInterval)
        return;
    try {
        savedFrame frame;
        frame.index = self.index;
        frame.delay = self.delay;
        // Without the memory for it the frame is simply not saved: a seek
        // then steps from further back.
        if (self.sequence.compositor.takeSnapshot(frame.canvas)) {
            const auto after = saved ? self.savedFrames.begin() + (saved - self.savedFrames.data()) + 1
                                     : self.savedFrames.begin();
            self.savedFrames.insert(after, std::move(frame));
            self.lastStart = self.index;
        }
    } catch (...) {
    }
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

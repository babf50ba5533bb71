// Seeking: the frame asked for built from the nearest canvas before it that
// the reader has, rather than from frame 0. As it steps, once it has been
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

void restore(frameReader::state& self, const savedFrame& saved)
{
    self.sequence.compositor.putBackSnapshot(saved.canvas);
    self.sequence.shownFrame = saved.index;
    self.index = saved.index;
    self.delay = saved.delay;
}

bool seekStandard(frameReader::state& self, std::int32_t target)
{
    // Step on from where the reader is, from the nearest saved frame, or
    // from the start: whichever is nearest before the target.
    const savedFrame* saved = savedAtOrBefore(self, target);
    const std::int32_t here = self.index <= target ? self.index : -1;
    if (saved && saved->index > here)
        restore(self, *saved);
    else if (here < 0 && self.index >= 0) {
        self.sequence.reset();
        self.index = -1;
    }
    while (self.index < target)
        if (!advanceStandard(self))
            return false;
    return true;
}

} // namespace

void planSeeking(frameReader::state& self) { self.seekInterval = intervalFor(self); }

void saveForSeeking(frameReader::state& self)
{
    // Nothing is saved for a reader that is only stepped through (a copy of
    // the canvas every few frames would cost more than the frames do), and
    // frame 0 needs no saving: it is built from a cleared canvas.
    if (!self.seeks || self.index <= 0 || self.index % self.seekInterval != 0)
        return;
    if (!self.savedFrames.empty() && self.savedFrames.back().index >= self.index)
        return; // saved on an earlier pass
    try {
        savedFrame saved;
        saved.index = self.index;
        saved.delay = self.delay;
        // Without the memory for it the frame is simply not saved: a seek
        // then steps from further back.
        if (self.sequence.compositor.takeSnapshot(saved.canvas))
            self.savedFrames.push_back(std::move(saved));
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

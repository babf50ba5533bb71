// The starts a seek goes from, kept as the standard reader steps once it has
// been asked to seek: one at every key frame, and a canvas saved every
// seekInterval frames after the last start. Their pixels are kept as tiles
// (frames/canvasTiles.h), never as whole canvases unless the frames change
// most of it: a saved canvas keeps only the tiles changed since the start
// before it (forward), and every start keeps the tiles the frames after it
// change, copied just before they change (backward). A seek then moves the
// canvas from the frame on it to a start, backwards or forwards, by putting
// back the tiles that differ, and a first seek copies about what the frames
// it steps through change, rather than a canvas every seekInterval frames.
// Once the frames after a start change more than a quarter of the canvas, its
// backward tiles are let go and the canvases saved up to the next key frame
// are whole, which the canvas's copy would cost anyway. All kept stays within
// savedCanvasBudget: past it nothing more is kept, and seeks step from
// further back. Why tiles rather than whole canvases saved later or in
// reused memory: on a recording where little changes a whole canvas costs
// more to copy (and, on a fresh reader, to fault in) than stepping through
// the frames it saves does, and saving it lazily moves that cost to a later
// seek; only keeping what changed makes both seeks cheap.
#include <algorithm>
#include <new>

#include "pellandor/readerState.h"

namespace pellandor {
namespace {

// The start after frame `index`.
std::vector<seekStart>::iterator firstAfter(frameReader::state& self, std::int32_t index)
{
    return std::upper_bound(self.starts.begin(), self.starts.end(), index,
                            [](std::int32_t i, const seekStart& s) { return i < s.index; });
}

// The frames after `start`, stepped from it, add their tiles to its backward
// tiles: those kept already are marked in openTiles.
void openAt(frameReader::state& self, const seekStart& start)
{
    self.openStart = -1;
    if (start.backwardTo < 0)
        return;
    try {
        self.openTiles.assign(self.tiles.count(), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (const std::uint32_t tile : start.backward.tiles())
        self.openTiles[tile] = 1;
    self.openStart = start.index;
}

// A new start in its place by frame, open from now on; false without the memory.
bool insertStart(frameReader::state& self, seekStart&& start)
{
    try {
        const auto at = self.starts.insert(firstAfter(self, start.index), std::move(start));
        openAt(self, *at);
        return true;
    } catch (const std::bad_alloc&) {
        self.openStart = -1;
        return false;
    }
}

void keyStart(frameReader::state& self, std::int32_t index)
{
    self.keepsBackward = true;
    self.lastStart = index;
    if (const seekStart* existing = startAt(self, index)) {
        openAt(self, *existing);
        return;
    }
    seekStart start;
    start.index = index;
    start.delay = self.delay;
    start.key = true;
    start.backwardTo = index;
    // Within the budget, or no start: the seek then builds the key frame again.
    if (!self.sequence.compositor.takeCarry(start.carry) ||
        self.startBytes + start.carry.bytes() > savedCanvasBudget) {
        self.openStart = -1;
        return;
    }
    const std::size_t bytes = start.carry.bytes();
    if (insertStart(self, std::move(start)))
        self.startBytes += bytes;
}

// The canvas of frame `index` saved: the tiles the open start's backward
// tiles hold (all that changed since it), or every tile without one.
void saveCanvas(frameReader::state& self, std::int32_t index)
{
    seekStart* from = self.openStart >= 0 ? startAt(self, self.openStart) : nullptr;
    const std::size_t count = from ? from->backward.tiles().size() : self.tiles.count();
    if (self.startBytes + count * std::uint64_t(gifTileSide) * gifTileSide * 4 > savedCanvasBudget)
        return;
    seekStart start;
    start.index = index;
    start.delay = self.delay;
    start.whole = !from;
    start.from = from ? from->index : -1;
    start.backwardTo = self.keepsBackward ? index : -1;
    const uint32_t* canvas = self.sequence.compositor.pixels;
    if (!start.forward.reserve(count))
        return;
    for (std::uint32_t k = 0; k < count; ++k)
        start.forward.keep(self.tiles, canvas, from ? from->backward.tiles()[k] : k);
    if (!self.sequence.compositor.takeCarry(start.carry) ||
        self.startBytes + start.forward.bytes() + start.carry.bytes() > savedCanvasBudget)
        return;
    const std::size_t bytes = start.forward.bytes() + start.carry.bytes();
    if (insertStart(self, std::move(start))) {
        self.startBytes += bytes;
        self.lastStart = index;
    }
}

} // namespace

seekStart* startAt(frameReader::state& self, std::int32_t index)
{
    const auto after = firstAfter(self, index);
    return after != self.starts.begin() && (after - 1)->index == index ? &*(after - 1) : nullptr;
}

const seekStart* startAtOrBefore(const frameReader::state& self, std::int32_t target)
{
    const auto after = std::upper_bound(self.starts.begin(), self.starts.end(), target,
                                        [](std::int32_t t, const seekStart& s) { return t < s.index; });
    return after == self.starts.begin() ? nullptr : &*(after - 1);
}

void keepBeforeChange(frameReader::state& self)
{
    if (!self.seeks || self.openStart < 0)
        return;
    const std::int32_t next = self.sequence.shownFrame + 1;
    seekStart* start = startAt(self, self.openStart);
    // A frame that may be a key frame opens a start of its own; should it
    // prove none, the open start's backward tiles end before it.
    if (!start || next >= std::int32_t(self.sequence.frameCount()) || mayBeKey(self, next) ||
        start->backwardTo + 1 < next) {
        self.openStart = -1;
        return;
    }
    const gifDisplayedFrame& frame = self.sequence.frames[std::size_t(next)];
    const gifCanvasRect area =
        self.sequence.compositor.areaToChange(*self.reader, frame.firstImage, frame.imageCount);
    std::size_t adding = 0;
    self.tiles.forEachTileOf(area, [&](std::uint32_t tile) { adding += self.openTiles[tile] ? 0 : 1; });
    if ((start->backward.tiles().size() + adding) * 4 > self.tiles.count()) {
        // Most of the canvas changes: nothing more is kept for this start,
        // and the next canvases are saved whole.
        self.startBytes -= start->backward.bytes();
        start->backward = {};
        start->backwardTo = -1;
        self.keepsBackward = false;
        self.openStart = -1;
        return;
    }
    const std::size_t before = start->backward.bytes();
    bool kept = true;
    self.tiles.forEachTileOf(area, [&](std::uint32_t tile) {
        if (kept && !self.openTiles[tile]) {
            kept = start->backward.keep(self.tiles, self.sequence.compositor.pixels, tile);
            self.openTiles[tile] = kept ? 1 : 0;
        }
    });
    self.startBytes += start->backward.bytes() - before;
    if (!kept || self.startBytes > savedCanvasBudget)
        self.openStart = -1; // kept as far as the frame before: no further
    else
        start->backwardTo = std::max(start->backwardTo, next);
}

void saveForSeeking(frameReader::state& self)
{
    // Nothing is saved for a reader that is only stepped through (a copy of
    // the canvas every few frames would cost more than the frames do).
    if (!self.seeks)
        return;
    const std::int32_t index = self.index;
    const bool key = self.sequence.firstImageCovered || startsCleared(self, index);
    try {
        if (self.keyFrames.size() <= std::size_t(index))
            self.keyFrames.resize(std::size_t(index) + 1, -1);
        self.keyFrames[std::size_t(index)] = key ? 1 : 0;
    } catch (...) {
    }
    if (key) {
        keyStart(self, index);
        return;
    }
    if (const seekStart* existing = startAt(self, index)) {
        self.lastStart = index;
        openAt(self, *existing);
        return;
    }
    if (self.lastStart > index || index - self.lastStart < self.seekInterval)
        return;
    saveCanvas(self, index);
}

namespace {

// The tiles that make the canvas `to`'s from the frame on it, nearest to
// `to` first, into `chain`: going back through the starts' backward tiles,
// or on through their forward ones. False when those kept do not reach.
bool chainFromCanvas(frameReader::state& self, const seekStart& to, std::vector<const gifKeptTiles*>& chain)
{
    const std::int32_t at = self.index;
    if (at < 0 || self.sequence.shownFrame != at)
        return false;
    for (const seekStart* q = &to; q;) {
        if (to.index <= at) { // back: each start's backward tiles reach the next start, the last's the frame
            if (q->index == at)
                return true;
            if (q->backwardTo < 0)
                return false;
            chain.push_back(&q->backward);
            if (q->backwardTo >= at)
                return true;
            const seekStart* next = startAtOrBefore(self, q->backwardTo);
            q = next && next->index > q->index ? next : nullptr;
        } else { // on: each saved canvas's forward tiles from the start before it
            if (q->key || q->whole)
                return false;
            chain.push_back(&q->forward);
            if (q->from <= at)
                return true;
            q = startAt(self, q->from);
        }
    }
    return false;
}

// The same from a key frame (`key`, built again first) or a whole saved canvas.
bool chainFromRoot(frameReader::state& self, const seekStart& to, std::vector<const gifKeptTiles*>& chain,
                   std::int32_t& key)
{
    for (const seekStart* q = &to; q; q = startAt(self, q->from)) {
        if (q->key) {
            key = q->index;
            return true;
        }
        chain.push_back(&q->forward);
        if (q->whole)
            return true;
    }
    return false;
}

} // namespace

bool putBackStart(frameReader::state& self, const seekStart& to)
{
    std::vector<const gifKeptTiles*> chain;
    std::int32_t key = -1;
    const std::int32_t index = to.index;
    try {
        if (!chainFromCanvas(self, to, chain)) {
            chain.clear();
            if (!chainFromRoot(self, to, chain, key))
                return false;
        }
        self.tileScratch.assign(self.tiles.count(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The key frame is a start already: building it adds none, so `to` and
    // the chain stay where they are.
    if (key >= 0 && !buildFromCleared(self, key)) {
        self.sequence.reset(); // the canvas is no frame's: the seek starts from the start
        self.index = -1;
        return false;
    }
    for (const gifKeptTiles* tiles : chain)
        tiles->putBack(self.tiles, self.sequence.compositor.pixels, self.tileScratch);
    self.sequence.compositor.putBackCarry(to.carry);
    self.sequence.shownFrame = index;
    self.index = index;
    self.delay = to.delay;
    self.lastStart = index;
    openAt(self, to);
    return true;
}

} // namespace pellandor

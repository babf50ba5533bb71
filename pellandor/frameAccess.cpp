// The frame on the reader's canvas: a step without a copy (advance), the
// canvas itself, what the step changed and the frame's delay; next() is a
// step and one copy of the canvas.
#include <new>

#include "pellandor/readerState.h"
#include "platform/memoryCalls.h"

namespace pellandor {
namespace {

// The classic reader has the displayer that built its frames; the standard
// one builds them on demand.
bool builtAtLoad(const frameReader::state& self) { return self.displayer != nullptr; }

} // namespace

const std::uint8_t* canvasOf(const frameReader::state& self)
{
    if (self.index < 0)
        return nullptr;
    if (builtAtLoad(self))
        return self.classicCanvas.data();
    return reinterpret_cast<const std::uint8_t*>(self.sequence.compositor.pixels);
}

void copyFrame(const frameReader::state& self, frame& out)
{
    // One pass, no zero fill first: a fresh frame's memory is written once.
    const std::uint8_t* pixels = canvasOf(self);
    if (pixels) {
        const std::size_t bytes = std::size_t(self.width) * std::size_t(self.height) * 4;
        if (out.rgba.capacity() < bytes && bytes >= prefaultThreshold) {
            // New storage, faulted in with one call: page by page as the copy
            // wrote it, a first frame in a fresh process cost more than the copy.
            out.rgba.clear();
            out.rgba.reserve(bytes);
            prefaultFreshForWriting(out.rgba.data(), bytes);
        }
        out.rgba.assign(pixels, pixels + bytes);
    } else {
        out.rgba.clear();
    }
    out.delayMs = self.delay;
}

bool nextStandard(frameReader::state& self, frame& out)
{
    if (!advanceStandard(self))
        return false;
    copyFrame(self, out);
    return true;
}

bool nextClassic(frameReader::state& self, frame& out)
{
    if (!advanceClassic(self))
        return false;
    copyFrame(self, out);
    return true;
}

bool frameReader::advance()
{
    if (!self || !self->problem.empty())
        return false;
    try {
        return builtAtLoad(*self) ? advanceClassic(*self) : advanceStandard(*self);
    } catch (...) {
        self->fail(result::outOfMemory, problemOfException());
        return false;
    }
}

const std::uint8_t* frameReader::canvas() const
{
    return self && self->problem.empty() ? canvasOf(*self) : nullptr;
}
rect frameReader::changed() const { return self ? self->change : rect{0, 0, 0, 0}; }
std::int32_t frameReader::delayMs() const { return self && self->index >= 0 ? self->delay : 0; }

} // namespace pellandor

// The tick's floor (see tickFloor.h), over the standard reader's images.
#include "bench/peers/tickFloor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/common/benchFiles.h"
#include "frames/frameSchedule.h"

namespace {

// A half-open rectangle in canvas pixels: right and bottom are one past the last column and row
// covered. The default is empty.
struct screenRect {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The image's rows written onto `canvas` (`width` x `height` RGBA words)
// from `ready` at memory speed; returns the rectangle it covers, clipped to
// the canvas.
screenRect writeImage(const gifReader& reader, uint32_t image, const std::vector<uint32_t>& ready,
                      std::vector<uint32_t>& canvas, uint32_t width, uint32_t height)
{
    const gifImageDescriptor& d = *reader.imageDescriptors.at(image);
    // Both edges are clipped separately, so the copy stays inside a canvas row. On a canvas 100
    // wide, an image at left 90 with width 20 covers columns 90 to 99; one at left 120 becomes 100
    // to 100 and copies nothing.
    const screenRect covered{std::min<uint32_t>(d.left, width), std::min<uint32_t>(d.top, height),
                             std::min<uint32_t>(d.left + d.width, width),
                             std::min<uint32_t>(d.top + d.height, height)};
    for (uint32_t y = covered.top; y < covered.bottom; ++y)
        std::memcpy(canvas.data() + size_t(y) * width + covered.left,
                    ready.data() + size_t(y) * width + covered.left,
                    size_t(covered.right - covered.left) * sizeof(uint32_t));
    return covered;
}

} // namespace

void tickFloor(benchmark::State& state, const char* fileName)
{
    const std::vector<uint8_t> stream = readBenchFile(fileName);
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1) {
        state.SkipWithError("the file did not parse");
        return;
    }
    std::vector<gifDisplayedFrame> frames;
    scheduleFrames(reader, reader.loopExtension, frames);
    const uint32_t width = reader.screenDescriptor.width, height = reader.screenDescriptor.height;
    // Allocated and filled before timing starts. `ready` has the canvas's dimensions, so one
    // offset addresses the same pixel in both.
    std::vector<uint32_t> ready(size_t(width) * height, 0xFF336699u), canvas(size_t(width) * height),
        window(size_t(width) * height);
    // Playback starts from the second frame when there is one, as if the first were already on
    // screen.
    size_t next = frames.size() > 1 ? 1 : 0;
    for (auto _ : state) {
        const gifDisplayedFrame& frame = frames[next];
        // Starts inverted, so the first min and max take over that image's rectangle unchanged. A
        // frame without images leaves top at the height and bottom at 0, and the copy to the
        // window does not run.
        screenRect changed{width, height, 0, 0};
        for (uint32_t i = 0; i < frame.imageCount; ++i) {
            const uint32_t image = frame.firstImage + i;
            // The decoded indices feed nothing below, so the compiler must be told that the result
            // is used.
            benchmark::DoNotOptimize(reader.decodeImage(image).indices);
            const screenRect r = writeImage(reader, image, ready, canvas, width, height);
            changed = {std::min(changed.left, r.left), std::min(changed.top, r.top),
                       std::max(changed.right, r.right), std::max(changed.bottom, r.bottom)};
        }
        for (uint32_t y = changed.top; y < changed.bottom; ++y)
            std::memcpy(window.data() + size_t(y) * width + changed.left,
                        canvas.data() + size_t(y) * width + changed.left,
                        size_t(changed.right - changed.left) * sizeof(uint32_t));
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
        // Wraps to the first frame after the last, so iterations cycle through the whole
        // animation.
        next = next + 1 < frames.size() ? next + 1 : 0;
    }
}

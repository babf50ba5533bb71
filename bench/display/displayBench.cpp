// What the display layer costs: compositing (frames built per second, once
// per load) for two screen sizes at zoom 1 and 2, with pictures of short and
// long colour runs, and one pass of the animation thread over two displayers.
#include <benchmark/benchmark.h>

#include "bench/common/benchDisplay.h"
#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

constexpr int framesPerFile = 8;

// An animation of `framesPerFile` full-screen frames. `noisy`: every pixel
// differs from its neighbour (the worst case for run filling); otherwise
// bands a few pixels wide, like drawn artwork, with a moving block.
// `changes`: every frame after the first is stored as changes, transparent
// but for a few stretches of each row and the moving block.
std::vector<uint8_t> animation(uint16_t width, uint16_t height, bool noisy, bool changes = false)
{
    constexpr uint8_t unchanged = 252;
    gifWriter w;
    w.header().screen({.width = width, .height = height, .globalTable = gifCubePalette()});
    std::vector<uint8_t> indices(size_t(width) * height);
    for (int f = 0; f < framesPerFile; ++f) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t value = noisy ? (x * 7 + y * 13 + x * y + f * 31) : (x / 6 + y / 9 + f);
                bool block = !noisy && x / 40 == uint32_t(f) && y / 40 == 1;
                bool kept = changes && f > 0 && !block && (x / 16 + y / 4 + f) % 4 != 0;
                indices[size_t(y) * width + x] = uint8_t(kept ? unchanged : block ? 251 : value % 251);
            }
        w.graphicControl({.disposalMethod = 1,
                          .transparencyFlag = uint8_t(changes ? 1 : 0),
                          .delayTime = 10,
                          .transparentIndex = unchanged});
        w.image({.width = width, .height = height}, indices);
    }
    return w.trailer().bytes;
}

// The frames and snapshot of one buildFrames, given back without touching
// the parsed model, so the next iteration composites the same images again.
void dropFrames(gifDisplayer& d)
{
    for (int32_t g = 0; g < gifFrameSlots; ++g)
        freeMemorySurface(d.frameBitmaps[g], d.frameDcs[g], d.frameSavedObjects[g]);
    freeMemorySurface(d.snapshotBitmap, d.snapshotDc, d.snapshotSavedObject);
}

void compositeFrames(benchmark::State& state, uint16_t width, uint16_t height, int32_t zoom, bool noisy,
                     bool changes = false)
{
    std::vector<uint8_t> gif = animation(width, height, noisy, changes);
    gifDisplayer d(initialDecodeCapacity);
    if (d.parseStream(gif.data(), uint32_t(gif.size())) != 1) {
        state.SkipWithError("the fixture did not parse");
        return;
    }
    benchSurface window(width * zoom, height * zoom);
    d.targetDc = window.dc;
    d.zoom = zoom;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.buildFrames(1));
        state.PauseTiming();
        dropFrames(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * framesPerFile);
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * framesPerFile * width * height,
                                                    benchmark::Counter::kIsRate);
    d.releaseResources();
}

// One pass of the animation thread with two registered displayers, each a
// 240 x 320 animation copied to its place on a 480 x 640 screen surface.
void animationPassOverTwoDisplayers(benchmark::State& state)
{
    std::vector<uint8_t> gif = animation(240, 320, false);
    benchSurface screen(480, 640);
    gifDisplayer first(initialDecodeCapacity), second(initialDecodeCapacity);
    first.parseStream(gif.data(), uint32_t(gif.size()));
    second.parseStream(gif.data(), uint32_t(gif.size()));
    first.targetDc = second.targetDc = screen.dc;
    second.originX = 240;
    first.buildFrames(1);
    second.buildFrames(1);
    timeAnimationPasses(state, first, second);
}

} // namespace

BENCHMARK_CAPTURE(compositeFrames, 320x240_zoom1_bands, 320, 240, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 320x240_zoom2_bands, 320, 240, 2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 640x480_zoom1_bands, 640, 480, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 640x480_zoom2_bands, 640, 480, 2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 320x240_zoom1_noisy, 320, 240, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 640x480_zoom1_noisy, 640, 480, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 640x480_zoom2_noisy, 640, 480, 2, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 640x480_zoom1_changes, 640, 480, 1, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compositeFrames, 640x480_zoom2_changes, 640, 480, 2, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK(animationPassOverTwoDisplayers)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

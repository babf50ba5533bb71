// The library API's costs: every frame stepped on the reader's canvas (the
// C++ reader and the C interface, both linked statically), the same stream
// fed to the incremental decoder in 4 KiB pieces, a fresh reader's first
// seek to the middle frame (from the nearest key frame) against stepping
// there, and on the screen recording a seek back to its middle frame against
// stepping there from frame 0. apiSharedBench runs the C pass through the shared library.
#include "bench/api/apiCases.h"
#include "bench/common/benchFiles.h"
#include "pellandor/animation.h"

namespace {

void cppReader(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state) {
        pellandor::frameReader reader(bytes.data(), bytes.size());
        int frames = 0;
        while (reader.advance()) {
            benchmark::DoNotOptimize(reader.canvas());
            ++frames;
        }
        state.counters["frames"] = frames;
    }
}

void cInterfaceStatic(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state)
        state.counters["frames"] = cReaderPass(bytes);
}

// The stream in 4 KiB pieces, every frame asked for as soon as it can come.
void incremental4KiB(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state) {
        pellandor::streamDecoder decoder;
        int frames = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            decoder.append(bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
            while (decoder.advance() == pellandor::result::ok)
                ++frames;
        }
        decoder.finish();
        while (decoder.advance() == pellandor::result::ok)
            ++frames;
        state.counters["frames"] = frames;
    }
}

constexpr const char* recording = "standard/screen-recording-1280x720.gif";

// From the last frame back to the middle one: by seeking, with the canvases
// the reader saved on its way to the end, and by stepping from frame 0.
void seekToMiddle(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(recording);
    pellandor::frameReader reader(bytes.data(), bytes.size());
    const std::int32_t last = reader.frameCount() - 1, middle = reader.frameCount() / 2;
    for (auto _ : state) {
        state.PauseTiming();
        reader.seek(last);
        state.ResumeTiming();
        reader.seek(middle);
        benchmark::DoNotOptimize(reader.canvas());
    }
    state.counters["interval"] = reader.seekInterval();
}

void stepToMiddle(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(recording);
    pellandor::frameReader reader(bytes.data(), bytes.size());
    const std::int32_t middle = reader.frameCount() / 2;
    for (auto _ : state) {
        reader.rewind();
        for (std::int32_t i = 0; i <= middle; ++i)
            reader.advance();
        benchmark::DoNotOptimize(reader.canvas());
    }
}

// A reader's first seek, to the middle frame of a file: the frames since the
// nearest key frame (none saved yet), against stepping there.
void firstSeekToMiddle(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state) {
        state.PauseTiming();
        pellandor::frameReader reader(bytes.data(), bytes.size());
        state.ResumeTiming();
        reader.seek(reader.frameCount() / 2);
        benchmark::DoNotOptimize(reader.canvas());
    }
}

void firstStepToMiddle(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state) {
        state.PauseTiming();
        pellandor::frameReader reader(bytes.data(), bytes.size());
        state.ResumeTiming();
        for (std::int32_t i = 0, middle = reader.frameCount() / 2; i <= middle; ++i)
            reader.advance();
        benchmark::DoNotOptimize(reader.canvas());
    }
}

const bool registered = [] {
    for (const char* name : apiBenchFiles) {
        benchmark::RegisterBenchmark((std::string("cppReader/") + name).c_str(), cppReader, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("cInterfaceStatic/") + name).c_str(), cInterfaceStatic, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("incremental4KiB/") + name).c_str(), incremental4KiB, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("firstSeekToMiddle/") + name).c_str(), firstSeekToMiddle, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("firstStepToMiddle/") + name).c_str(), firstStepToMiddle, name)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("seekToMiddle/screen-recording", seekToMiddle)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stepToMiddle/screen-recording", stepToMiddle)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();

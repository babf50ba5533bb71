// The library API's costs: every frame stepped on the reader's canvas (the
// C++ reader and the C interface, both linked statically), the same stream
// fed to the incremental decoder in 4 KiB pieces (and, on every file of the
// benchmark set, the pieces against the whole buffer in one report), a fresh reader's first
// seek to the middle frame (from the nearest key frame) against stepping
// there, and on the screen recording a seek back to its middle frame against
// stepping there from frame 0. apiSharedBench runs the C pass through the shared library.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench/api/apiCases.h"
#include "bench/common/benchFiles.h"
#include "pellandor/animation.h"

namespace {

void cInterfaceStatic(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state)
        state.counters["frames"] = cReaderPass(bytes);
}

// Every frame of the whole buffer, stepped on the reader's canvas; the frames' count.
int wholeBufferPass(const std::vector<std::uint8_t>& bytes)
{
    pellandor::frameReader reader(bytes.data(), bytes.size());
    int frames = 0;
    while (reader.advance()) {
        benchmark::DoNotOptimize(reader.canvas());
        ++frames;
    }
    return frames;
}

void cppReader(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state)
        state.counters["frames"] = wholeBufferPass(bytes);
}

// The stream in 4 KiB pieces, every frame asked for as soon as it can come.
int piecesPass(const std::vector<std::uint8_t>& bytes)
{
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
    return frames;
}

void incremental4KiB(benchmark::State& state, const char* name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name);
    for (auto _ : state)
        state.counters["frames"] = piecesPass(bytes);
}

// Every file of the benchmark set, the whole buffer and the pieces in turn
// within each iteration (so both see the machine alike): the milliseconds
// of each and the pieces' cost against the whole buffer's.
void piecesAgainstWhole(benchmark::State& state, const std::string& name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name.c_str());
    using clock = std::chrono::steady_clock;
    clock::duration whole{}, pieces{};
    for (auto _ : state) {
        const auto start = clock::now();
        const int wholeFrames = wholeBufferPass(bytes);
        const auto between = clock::now();
        const int pieceFrames = piecesPass(bytes);
        pieces += clock::now() - between;
        whole += between - start;
        if (pieceFrames != wholeFrames)
            state.SkipWithError("the pieces give another number of frames");
    }
    const double wholeMs = std::chrono::duration<double, std::milli>(whole).count();
    const double piecesMs = std::chrono::duration<double, std::milli>(pieces).count();
    state.counters["wholeMs"] = benchmark::Counter(wholeMs, benchmark::Counter::kAvgIterations);
    state.counters["piecesMs"] = benchmark::Counter(piecesMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = wholeMs > 0 ? piecesMs / wholeMs : 0;
}

// The benchmark set's files, named as readBenchFile takes them, in order.
std::vector<std::string> everyBenchFile()
{
    std::vector<std::string> names;
    const std::filesystem::path top = benchPath("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        if (entry.is_regular_file() && entry.path().extension() == ".gif")
            names.push_back(entry.path().lexically_relative(top).generic_string());
    std::sort(names.begin(), names.end());
    return names;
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
    for (const std::string& name : everyBenchFile())
        benchmark::RegisterBenchmark(("piecesAgainstWhole/" + name).c_str(), piecesAgainstWhole, name)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("seekToMiddle/screen-recording", seekToMiddle)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stepToMiddle/screen-recording", stepToMiddle)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();

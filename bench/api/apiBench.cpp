// The library API's costs: every frame stepped on the reader's canvas (the
// C++ reader and the C interface, both linked statically), the same stream
// fed to the incremental decoder in 4 KiB pieces (the two on every file of
// the benchmark set, set against each other in a table at the end, and the
// most memory the decoder holds at once against the file's size), a fresh reader's first
// seek to the middle frame (from the nearest key frame) against stepping
// there, and on the screen recording a seek back to its middle frame against
// stepping there from frame 0. apiSharedBench runs the C pass through the shared library.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/api/apiCases.h"
#include "bench/common/benchFiles.h"
#include "gif/gifMemory.h"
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

void cppReader(benchmark::State& state, const std::string& name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name.c_str());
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

void incremental4KiB(benchmark::State& state, const std::string& name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name.c_str());
    for (auto _ : state)
        state.counters["frames"] = piecesPass(bytes);
}

// The memory in use: glibc's count (mapped blocks included) and the GIF
// layer's large blocks, which come from its pixel arenas.
std::size_t heapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd + std::size_t(gifLargeBytesInUse());
}

// What a decoder fed 4 KiB pieces holds at once: the most memory in use after
// a piece and the frames it completed, above what was in use before it was
// made (its canvas, the blocks still coming, the data of images not drawn
// yet), against the file's size.
void incrementalHeld(benchmark::State& state, const std::string& name)
{
    const std::vector<std::uint8_t> bytes = readBenchFile(name.c_str());
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        std::size_t most = 0;
        pellandor::streamDecoder decoder;
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            decoder.append(bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
            while (decoder.advance() == pellandor::result::ok) {
            }
            most = std::max(most, heapInUse() - before);
        }
        decoder.finish();
        while (decoder.advance() == pellandor::result::ok) {
        }
        state.counters["heldKiB"] = double(std::max(most, heapInUse() - before)) / 1024;
        state.counters["fileKiB"] = double(bytes.size()) / 1024;
    }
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
    // The whole buffer and the pieces on every file, set against each other at the end.
    for (const std::string& name : everyBenchFile()) {
        benchmark::RegisterBenchmark(("cppReader/" + name).c_str(), cppReader, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("incremental4KiB/" + name).c_str(), incremental4KiB, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("incrementalHeld/" + name).c_str(), incrementalHeld, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (const char* name : apiBenchFiles) {
        benchmark::RegisterBenchmark((std::string("cInterfaceStatic/") + name).c_str(), cInterfaceStatic, name)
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

// The console's report, then each file's pieces against its whole buffer:
// incremental4KiB's time over cppReader's (the medians when repeated).
class piecesAgainstWholeReporter : public benchmark::ConsoleReporter {
public:
    // In colour on a terminal only, as the library's own report is.
    piecesAgainstWholeReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) { }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool counted =
                run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median";
            const std::string& name = run.run_name.function_name;
            const std::size_t slash = name.find('/');
            if (!counted || run.error_occurred || slash == std::string::npos)
                continue;
            const std::string kind = name.substr(0, slash), file = name.substr(slash + 1);
            if (kind == "cppReader")
                times[file].first = run.GetAdjustedRealTime();
            else if (kind == "incremental4KiB")
                times[file].second = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const auto& [file, pair] : times) {
            const auto [whole, pieces] = pair;
            if (whole <= 0 || pieces <= 0)
                continue;
            if (!header)
                std::printf("\n%-44s %12s %12s %8s\n", "4 KiB pieces against the whole buffer", "whole ms",
                            "pieces ms", "ratio");
            header = true;
            std::printf("%-44s %12.4f %12.4f %8.3f\n", file.c_str(), whole, pieces, pieces / whole);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> times; // by file: cppReader's, incremental4KiB's
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    piecesAgainstWholeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

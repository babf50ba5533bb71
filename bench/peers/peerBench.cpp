// peerBench: the component beside the decoders users would otherwise pick, on
// the benchmark set (data/bench), in one run: decoding to indices against
// Wuffs, giflib and memcpy of the same index bytes; the whole load under
// classic rules (parse, decode, composite every frame at zoom 1 and keep it,
// as the displayer's load) against stb_image, Wuffs copying every frame out
// and memcpy of the frames' bytes; the whole load under standard rules
// (every displayed frame composited in turn on one canvas) against Wuffs
// compositing in place and memcpy of the frames' bytes; the standard
// playback tick (the displayer building the next frame on demand) against
// decoding that frame's images alone, against its floor (tickFloor.h) and
// against Wuffs decoding and compositing the same frames in place; one
// animation pass over two 640x480 displayers against memcpy of their
// frames; the memory a load needs at its peak against what the loaded
// displayer keeps; the library's decodeAnimation against Wuffs keeping
// every frame; the library's reader stepping through every frame against
// Wuffs in place; the first decode of each kind in a fresh process
// (coldRuns.h) beside the steady figures; and whole loads of long
// animations on 1, 2, 4 and 8 threads against Wuffs, with their peak
// memory. A summary of medians and ratios closes the run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <pellandor/animation.h>

#include "bench/common/benchDisplay.h"
#include "bench/common/benchFiles.h"
#include "bench/peers/coldRuns.h"
#include "bench/peers/memoryCount.h"
#include "bench/peers/peerLibraries.h"
#include "bench/peers/peerReporter.h"
#include "bench/peers/tickFloor.h"
#if PELLANDOR_WITH_WUFFS
#include "bench/peers/wuffsPeer.h"
#endif
#include "display/gifDisplayer.h"
#include "frames/decodeAhead.h"
#include "frames/frameSequence.h"
#include "platform/core/messageBox.h"
#include "platform/core/pixelArena.h"

namespace {

enum class content { photographic, flat };

struct benchFile {
    const char* caseName;
    const char* fileName;
    content kind;
    bool animation;
    // Read only under standard rules (a GIF87a, or more blocks than the
    // classic walk reads): in the standard rows only.
    bool standardOnly = false;
};

const benchFile files[] = {
    {"photo_100k", "photo-100k.gif", content::photographic, false},
    {"photo_1m", "photo-1m.gif", content::photographic, false},
    {"flat_1m", "flat-1m.gif", content::flat, false},
    {"bw_small", "bw-small.gif", content::flat, false},
    {"anim_320x240", "anim-320x240.gif", content::photographic, true},
    {"anim_640x480", "anim-640x480.gif", content::photographic, true},
    {"anim_bw_800x600", "anim-bw-800x600.gif", content::flat, true},
    {"sprites_400x300", "sprites-400x300.gif", content::flat, true},
    {"ffmpeg_640x480", "ffmpeg-640x480.gif", content::photographic, true},
    {"ffmpeg_il_480x360", "ffmpeg-interlaced-480x360.gif", content::photographic, true},
    {"still_87a", "standard/still-87a-640x480.gif", content::photographic, false, true},
    {"screen_rec_720p", "standard/screen-recording-1280x720.gif", content::flat, true, true},
    {"dashboard_1000", "standard/dashboard-1000-800x600.gif", content::flat, true, true},
};

// The long animations in which most of the screen changes at every frame,
// where a parallel load has enough to share out (gifgen writes them into the
// build folder; a build without them skips their rows).
const benchFile longFiles[] = {
    {"screen_scroll_720p", "long/screen-scroll-330-1280x720.gif", content::flat, true, true},
    {"charts_1000_800x600", "long/dashboard-charts-1000-800x600.gif", content::flat, true, true},
    {"photo_pan_960x540", "long/landscape-pan-60-960x540.gif", content::photographic, true},
};

// The same frames, short and long: the cost of a frame should not grow with
// the animation's length. Standard rules only (the classic walk reads at
// most 128 blocks).
const benchFile lengthFiles[] = {
    {"bw_800x600_x10", "anim-bw-800x600.gif*10", content::flat, true, true},
    {"bw_800x600_x1000", "anim-bw-800x600.gif*1000", content::flat, true, true},
};

// The threads our whole loads are timed on: one (the "ours" rows), and the
// images decoded ahead on 4 and on 8; the long animations on 2 as well.
constexpr int32_t parallelThreads[] = {1, 4, 8};
constexpr int32_t longThreads[] = {1, 2, 4, 8};

const char* threadsCase(int32_t threads)
{
    switch (threads) {
    case 1:
        return "ours";
    case 2:
        return "ours_2t";
    case 4:
        return "ours_4t";
    default:
        return "ours_8t";
    }
}

// The two 640x480 displayers of the animation pass show this file.
const char* const passFile = "anim-640x480.gif";

std::string caseName(const char* group, const benchFile& file, const char* who)
{
    return std::string(group) + "/" + file.caseName + "/" + who;
}

// The logical screen of a file, read from its descriptor.
void screenSizeOf(const std::vector<uint8_t>& stream, int32_t* width, int32_t* height)
{
    *width = stream.size() >= 10 ? stream[6] | stream[7] << 8 : 1;
    *height = stream.size() >= 10 ? stream[8] | stream[9] << 8 : 1;
}

size_t loadOutputBytes(const benchFile& file, gifRules rules);

// ---- decoding to indices

// Under classic rules the parse decodes every image into an index buffer
// of its own and keeps every part as a heap block of its own, as the
// displayer's classic load does; under standard rules the parse keeps its
// parts in one arena and each image is decoded on demand, in turn, into the
// reader's one buffer.
void oursToIndices(benchmark::State& state, const benchFile* file, gifRules rules)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    gifReader reader(initialDecodeCapacity);
    reader.rules = rules;
    // The stream outlives the reader: its images are decoded where they lie,
    // as the peers decode them from the caller's buffer.
    reader.callerKeepsBytes = true;
    uint64_t indexBytes = 0;
    for (auto _ : state) {
        if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1) {
            state.SkipWithError("the file did not parse");
            break;
        }
        if (rules == gifRules::classic) {
            indexBytes = indexBytesOf(reader);
        } else {
            indexBytes = 0;
            for (uint32_t image = 0; image < reader.imageDescriptors.size(); ++image)
                indexBytes += reader.decodeImage(image).length;
        }
        reader.clearParts();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * indexBytes));
}

void giflibToIndices(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    uint64_t indexBytes = 0;
    for (auto _ : state) {
        if (!giflibDecodeToIndices(stream, &indexBytes)) {
            state.SkipWithError("giflib refused the file");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * indexBytes));
}

#if PELLANDOR_WITH_WUFFS
constexpr bool wuffsBuiltIn = true;

// One Wuffs decoder per benchmark, its buffers kept between iterations.
struct wuffsSession {
    wuffsPeer* peer = wuffsPeerCreate();
    ~wuffsSession() { wuffsPeerDestroy(peer); }
};

void wuffsToIndices(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    wuffsSession session;
    uint64_t indexBytes = 0;
    for (auto _ : state) {
        if (!session.peer || !wuffsPeerDecodeToIndices(session.peer, stream.data(), stream.size(), &indexBytes)) {
            state.SkipWithError("Wuffs refused the file");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * indexBytes));
}

void wuffsLoad(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    wuffsSession session;
    int frames = 0;
    for (auto _ : state) {
        if (!session.peer || !wuffsPeerLoadCopyingFrames(session.peer, stream.data(), stream.size(), &frames)) {
            state.SkipWithError("Wuffs refused the file");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

void wuffsLoadInPlace(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    wuffsSession session;
    int frames = 0;
    for (auto _ : state) {
        if (!session.peer || !wuffsPeerLoadInPlace(session.peer, stream.data(), stream.size(), &frames)) {
            state.SkipWithError("Wuffs refused the file");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
#else
constexpr bool wuffsBuiltIn = false;
#endif

// ---- loading: parse, decode and composite every frame at zoom 1

// From the file's bytes in memory, as the peers are given them and as the
// standard rows parse: the file's reading (an open, a size and a read, a few
// microseconds on the smallest file) is no part of what is compared.
void oursLoad(benchmark::State& state, const benchFile* file, int32_t threads)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    int32_t width, height;
    screenSizeOf(stream, &width, &height);
    benchSurface window(width, height);
    gifDisplayer displayer(initialDecodeCapacity);
    displayer.loadThreads = threads;
    int32_t frames = 0;
    for (auto _ : state) {
        if (displayer.loadStream(stream.data(), uint32_t(stream.size()), window.dc, 1, nullptr, 1, 0, 0) != 1) {
            state.SkipWithError("the file did not load");
            break;
        }
        frames = displayer.frameCount;
        state.PauseTiming();
        displayer.releaseResources();
        state.ResumeTiming();
    }
    displayer.releaseResources();
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

// stb_image reads freed memory on frames with disposal 3 (valgrind shows
// it; whether it then crashes depends on the heap), so it is not run on a
// file that has one: its row says why instead.
void stbImageNotRun(benchmark::State& state)
{
    for (auto _ : state)
        state.SkipWithError("not run: stb_image reads freed memory on frames with disposal 3");
}

bool hasDisposalThree(const benchFile& file)
{
    const std::vector<uint8_t> stream = readBenchFile(file.fileName);
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    reader.parseStream(stream.data(), uint32_t(stream.size()));
    for (uint32_t i = 0; i < reader.graphicControls.size(); ++i)
        if (reader.graphicControls.at(i) && reader.graphicControls.at(i)->disposalMethod == 3)
            return true;
    return false;
}

void stbImageLoad(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    int frames = 0;
    for (auto _ : state) {
        if (!stbImageDecodeFrames(stream, &frames)) {
            state.SkipWithError("stb_image refused the file");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

// ---- the standard rules: the whole load, and playback frame by frame

// A reader of `stream` under standard rules, parsed into an empty model.
bool parseStandard(gifReader& reader, const std::vector<uint8_t>& stream)
{
    reader.clearParts();
    reader.rules = gifRules::standard;
    reader.callerKeepsBytes = true; // the stream outlives the reader's use of it
    return reader.parseStream(stream.data(), uint32_t(stream.size())) == 1;
}

// Parse, then every displayed frame composited in turn onto the one canvas.
void oursStandardLoad(benchmark::State& state, const benchFile* file, uint32_t threads)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    gifReader reader(initialDecodeCapacity);
    // Kept from load to load as the reader is; its workers start with each load.
    const std::unique_ptr<gifDecodeAhead> ahead = gifDecodeAheadFor(reader, threads);
    gifFrameSequence sequence;
    int64_t frames = 0;
    for (auto _ : state) {
        if (!parseStandard(reader, stream)) {
            state.SkipWithError("the file did not parse");
            break;
        }
        sequence.open(reader);
        frames = 0;
        while (sequence.next())
            ++frames;
        if (ahead)
            ahead->end(); // before the next parse empties what the workers read
        benchmark::DoNotOptimize(sequence.compositor.pixels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

// The parse alone, under standard rules: the part of a load that comes
// before any image is decoded, on the reader's thread however many there are.
void oursParseOnly(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    gifReader reader(initialDecodeCapacity);
    for (auto _ : state)
        if (!parseStandard(reader, stream)) {
            state.SkipWithError("the file did not parse");
            break;
        }
}

// One displayer tick under standard rules whose frame time is up: the shown
// frame copied to the window, the next one built on demand into the frame
// bitmap. The animation plays for ever, so every tick moves on, frame after
// frame and play after play.
void oursStandardTick(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    int32_t width, height;
    screenSizeOf(stream, &width, &height);
    benchSurface window(width, height);
    gifDisplayer displayer(initialDecodeCapacity);
    displayer.rules = gifRules::standard;
    if (displayer.load(widen(benchPath(file->fileName)), window.dc, 1, nullptr, 1, 0, 0) != 1) {
        state.SkipWithError("the file did not load");
        displayer.releaseResources();
        return;
    }
    displayer.standardFrames.sequence.plays = 0;
    for (auto _ : state) {
        displayer.frameStartTick = GetTickCount() - displayer.frameDelays[0];
        displayer.drawTick();
    }
    displayer.releaseResources();
}

// What the tick cannot do without: decoding the images of the frame it
// builds, frame after frame in the same order.
void oursFrameDecode(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    gifReader reader(initialDecodeCapacity);
    if (!parseStandard(reader, stream)) {
        state.SkipWithError("the file did not parse");
        return;
    }
    std::vector<gifDisplayedFrame> frames;
    scheduleFrames(reader, reader.loopExtension, frames);
    size_t next = frames.size() > 1 ? 1 : 0;
    for (auto _ : state) {
        const gifDisplayedFrame& frame = frames[next];
        for (uint32_t i = 0; i < frame.imageCount; ++i)
            benchmark::DoNotOptimize(reader.decodeImage(frame.firstImage + i).indices);
        next = next + 1 < frames.size() ? next + 1 : 0;
    }
}

// ---- the library's decodeAnimation: every displayed frame kept

// Whether the frames of one play fit in memory to be kept at once (the
// 1000-frame file's would come to 2 GB): the decodeAnimation rows and their
// Wuffs counterpart run only then.
bool framesFitToKeep(const benchFile& file)
{
    return loadOutputBytes(file, gifRules::standard) <= (size_t(256) << 20);
}

void oursDecodeAnimation(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    size_t frames = 0;
    for (auto _ : state) {
        const pellandor::animation decoded = pellandor::decodeAnimation(stream.data(), stream.size());
        if (!decoded.ok) {
            state.SkipWithError("the file did not decode");
            break;
        }
        frames = decoded.frames.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * frames));
}

// ---- the library's reader: every displayed frame stepped on its canvas

// From the file's bytes, as Wuffs in place is given them: a reader opened on
// them and advanced through every frame on its one canvas, no copy out.
void oursReaderStepping(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    int64_t frames = 0;
    for (auto _ : state) {
        pellandor::frameReader reader(stream.data(), stream.size());
        frames = 0;
        while (reader.advance()) {
            benchmark::DoNotOptimize(reader.canvas());
            ++frames;
        }
        if (!reader.problem().empty()) {
            state.SkipWithError("the reader refused the file");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

void registerReaderSteppingCases()
{
    for (const benchFile& file : files)
        benchmark::RegisterBenchmark(caseName("standard", file, "reader").c_str(), &oursReaderStepping, &file)
            ->Unit(benchmark::kMillisecond);
}

// ---- start-up: a whole process reading a small still

#if PELLANDOR_WITH_GIFLIB
// The file the start-up rows read: a small still.
const char* const startupFile = "bw-small.gif";

extern "C" char** environ;

// `program` run on the start-up file as a whole process, its output thrown
// away; false when it could not be started or did not succeed.
bool runToEnd(const char* program, const std::vector<const char*>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void startupOf(benchmark::State& state, const char* program, bool asGifframesInfo)
{
    const std::string path = benchPath(startupFile);
    std::vector<const char*> arguments;
    if (asGifframesInfo)
        arguments.push_back("info");
    arguments.push_back(path.c_str());
    for (auto _ : state) {
        if (!runToEnd(program, arguments)) {
            state.SkipWithError("the program did not run to its end");
            break;
        }
    }
}
#endif

// ---- one animation pass over two 640x480 displayers

void oursAnimationPass(benchmark::State& state)
{
    std::vector<uint8_t> stream = readBenchFile(passFile);
    int32_t width, height;
    screenSizeOf(stream, &width, &height);
    benchSurface screen(2 * width, height);
    wideString path = widen(benchPath(passFile));
    gifDisplayer first(initialDecodeCapacity), second(initialDecodeCapacity);
    first.loadThreads = second.loadThreads = 1;
    bool loaded = first.load(path, screen.dc, 1, nullptr, 1, 0, 0) == 1 &&
                  second.load(path, screen.dc, 1, nullptr, 1, width, 0) == 1;
    if (!loaded) {
        state.SkipWithError("the file did not load");
        first.releaseResources();
        second.releaseResources();
        return;
    }
    timeAnimationPasses(state, first, second);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * width * height * 4);
}

// Page-aligned, written once so no page is first touched while timed.
struct pixelBlock {
    size_t bytes;
    void* data;
    explicit pixelBlock(size_t size) : bytes(size), data(std::aligned_alloc(4096, (size + 4095) & ~size_t(4095)))
    {
        std::memset(data, 0x5A, bytes);
    }
    ~pixelBlock() { std::free(data); }
};

// The floor of decoding to indices: copying as many bytes as the file's
// images hold, from one block to another.
void memcpyIndexBytes(benchmark::State& state, const benchFile* file)
{
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    gifReader reader(100000);
    reader.parseStream(stream.data(), uint32_t(stream.size()));
    size_t indexBytes = size_t(indexBytesOf(reader));
    reader.clearParts();
    pixelBlock from(indexBytes ? indexBytes : 1), to(indexBytes ? indexBytes : 1);
    for (auto _ : state) {
        std::memcpy(to.data, from.data, indexBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * indexBytes));
}

// The bytes a whole load puts out: the displayed frames' RGBA pixels,
// 4 bytes per screen pixel per frame (classic: the frames the displayer
// keeps; standard: the frames composited in turn).
size_t loadOutputBytes(const benchFile& file, gifRules rules)
{
    std::vector<uint8_t> stream = readBenchFile(file.fileName);
    gifReader reader(initialDecodeCapacity);
    reader.rules = rules;
    if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1)
        return 0;
    size_t frames = reader.imageDescriptors.size();
    if (rules == gifRules::standard) {
        std::vector<gifDisplayedFrame> displayed;
        scheduleFrames(reader, reader.loopExtension, displayed);
        frames = displayed.size();
    }
    return frames * reader.screenDescriptor.width * reader.screenDescriptor.height * 4;
}

// The floor of a whole load: copying as many bytes as its frames hold. The
// classic frames are kept, each its own memory; the standard ones are one
// canvas built over and over, so one frame's bytes are copied once a frame
// (a 1000-frame file would otherwise need gigabytes).
void memcpyLoadBytes(benchmark::State& state, const benchFile* file, gifRules rules)
{
    const size_t bytes = loadOutputBytes(*file, rules);
    std::vector<uint8_t> stream = readBenchFile(file->fileName);
    int32_t width, height;
    screenSizeOf(stream, &width, &height);
    const size_t frameBytes = size_t(width) * height * 4;
    const size_t block = rules == gifRules::standard && frameBytes > 0 ? frameBytes : bytes;
    pixelBlock from(block ? block : 1), to(block ? block : 1);
    for (auto _ : state) {
        for (size_t done = 0; block > 0 && done < bytes; done += block)
            std::memcpy(to.data, from.data, block);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

void memcpyTwoFrames(benchmark::State& state)
{
    std::vector<uint8_t> stream = readBenchFile(passFile);
    int32_t width, height;
    screenSizeOf(stream, &width, &height);
    size_t frameBytes = size_t(width) * height * 4;
    pixelBlock fromA(frameBytes), fromB(frameBytes), toA(frameBytes), toB(frameBytes);
    for (auto _ : state) {
        std::memcpy(toA.data, fromA.data, frameBytes);
        std::memcpy(toB.data, fromB.data, frameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * 2 * frameBytes));
}

// ---- memory of one load, counted outside the timed benchmarks

struct loadMemory {
    int64_t peak = -1;        // memory above the starting point at the load's peak
    int64_t held = -1;        // memory above the starting point once the load returned
    int64_t named = 0;        // frame bitmaps, snapshot and index buffers at their lengths
    int64_t largestSlack = 0; // most usable bytes an index buffer has past its length
};

int64_t bitmapBytes(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return 0;
    return int64_t(info.bmWidthBytes) * info.bmHeight;
}

loadMemory measureLoad(const benchFile& file, int32_t threads)
{
    loadMemory m;
    std::vector<uint8_t> stream = readBenchFile(file.fileName);
    int32_t width, height;
    screenSizeOf(stream, &width, &height);
    benchSurface window(width, height);
    wideString path = widen(benchPath(file.fileName));
    gifDisplayer displayer(initialDecodeCapacity);
    displayer.loadThreads = threads;
    int64_t start = memoryInUse();
    resetMemoryPeak();
    if (displayer.load(path, window.dc, 1, nullptr, 1, 0, 0) == 1) {
        m.peak = memoryPeak() - start;
        m.held = memoryInUse() - start;
        for (int32_t g = 0; g < gifFrameSlots; ++g)
            m.named += bitmapBytes(displayer.frameBitmaps[g]);
        m.named += bitmapBytes(displayer.snapshotBitmap);
        for (uint32_t i = 0; i < displayer.indexBuffers.size(); ++i) {
            uint8_t* buffer = displayer.indexBuffers.at(i);
            int64_t length = displayer.indexBufferLengths.at(i);
            m.named += length;
            // A large block's slack is its last page's rest, which the heap cannot tell.
            if (buffer && !inPixelArena(buffer))
                m.largestSlack = std::max<int64_t>(m.largestSlack, int64_t(malloc_usable_size(buffer)) - length);
        }
    }
    displayer.releaseResources();
    return m;
}

// ---- the summary

// The targets the summary holds each figure against: a ratio of the peer's
// time over ours (at least), or of our cost over a floor (at most).
struct summaryTarget {
    double value;
    bool atLeast;
};
constexpr summaryTarget loadVsWuffs{2.0, true};        // a whole load against Wuffs, per file (and classic's set)
constexpr summaryTarget standardSetVsWuffs{4.0, true}; // a standard whole load over the whole set
constexpr summaryTarget indicesVsWuffsPerFile{1.2, true}; // decoding to indices against Wuffs, each file
constexpr summaryTarget indicesVsWuffsOverSet{2.5, true}; // the same over the whole set
constexpr summaryTarget readerVsWuffs{2.0, true};         // the reader stepping every frame against Wuffs in place
constexpr summaryTarget tickVsWuffs{1.0, true};           // Wuffs decoding and compositing a frame over our tick
constexpr summaryTarget startupOverPlainC{1.5, false};    // gifframes info against a plain C program
constexpr summaryTarget passOverMemcpy{2.0, false};       // an animation pass against memcpy of its pixels
constexpr summaryTarget peakOverHeld{1.25, false};        // peak memory of a load over what it keeps

double ratio(double numerator, double denominator)
{
    return numerator > 0 && denominator > 0 ? numerator / denominator : -1;
}

// A figure in `format`, or a dash in its width when there is none.
void printFigure(double value, const char* format)
{
    if (value >= 0) {
        std::printf(format, value);
        return;
    }
    char blank[32];
    int width = std::snprintf(blank, sizeof blank, format, 0.0);
    std::printf("%*s", width, "-");
}

void printRatio(double value, summaryTarget target)
{
    if (value < 0) {
        std::printf("  %8s  %-10s", "-", "");
        return;
    }
    bool met = target.atLeast ? value >= target.value : value <= target.value;
    std::printf("  %7.2fx  %s %s%.2fx", value, met ? "met   " : "MISSED",
                target.atLeast ? ">=" : "<=", target.value);
}

// One whole-load table: ms per file for ours, Wuffs, stb_image (classic
// only) and memcpy of the frames' bytes, then the ratios.
void printLoads(const peerReporter& figures, const char* group, const char* title, const char* wuffsNote)
{
    const bool classic = std::strcmp(group, "load") == 0;
    std::printf("\n%s (ms per file)%s%s\n", title, classic && !stbImageBuiltIn() ? ": stb_image not built in" : "",
                wuffsBuiltIn ? "" : ": Wuffs not built in");
    std::printf("  %-16s %10s %10s %10s %10s %9s  %-15s %9s %10s\n", "file", "ours", "Wuffs", "stb_image",
                "memcpy", "vs Wuffs", "target", "vs stb", "of memcpy");
    double setOurs = 0, setWuffs = 0, setStb = 0, setCopy = 0;
    for (const benchFile& file : files) {
        double ours = figures.seconds(caseName(group, file, "ours"));
        double wuffs = figures.seconds(caseName(group, file, "wuffs"));
        double stb = classic ? figures.seconds(caseName(group, file, "stb_image")) : -1;
        double copy = figures.seconds(caseName(group, file, "memcpy"));
        if (ours < 0 && wuffs < 0 && stb < 0)
            continue;
        setOurs += std::max(ours, 0.0);
        setWuffs += std::max(wuffs, 0.0);
        setStb += std::max(stb, 0.0);
        setCopy += std::max(copy, 0.0);
        std::printf("  %-16s", file.caseName);
        for (double seconds : {ours, wuffs, stb, copy})
            printFigure(seconds > 0 ? seconds * 1e3 : -1, "%11.3f");
        printRatio(ratio(wuffs, ours), loadVsWuffs);
        printFigure(ratio(stb, ours), "  %7.2fx");
        printFigure(ratio(copy, ours), "  %8.3fx");
        std::printf("\n");
    }
    if (setOurs > 0) {
        std::printf("  %-16s", "whole set");
        for (double seconds : {setOurs, setWuffs, setStb, setCopy})
            printFigure(seconds > 0 ? seconds * 1e3 : -1, "%11.3f");
        printRatio(ratio(setWuffs, setOurs), classic ? loadVsWuffs : standardSetVsWuffs);
        printFigure(ratio(setStb, setOurs), "  %7.2fx");
        printFigure(ratio(setCopy, setOurs), "  %8.3fx");
        std::printf("\n");
    }
    std::printf(
        "  (vs: the peer's time over ours; %s;\n   of memcpy: memcpy of the frames' RGBA bytes over ours)\n",
        wuffsNote);
}

// The library's reader stepping through every frame against Wuffs
// compositing in place, per file and over the set (the frame sequence's
// own whole load beside it: what the reader adds is the difference).
void printReaderStepping(const peerReporter& figures)
{
    std::printf("\nThe reader stepping through every frame, from the bytes (ms per file)%s\n",
                wuffsBuiltIn ? "" : ": Wuffs not built in");
    std::printf("  %-16s %10s %10s %10s %9s  %-15s\n", "file", "reader", "sequence", "Wuffs", "vs Wuffs",
                "target");
    double setReader = 0, setSequence = 0, setWuffs = 0;
    for (const benchFile& file : files) {
        const double reader = figures.seconds(caseName("standard", file, "reader"));
        const double sequence = figures.seconds(caseName("standard", file, "ours"));
        const double wuffs = figures.seconds(caseName("standard", file, "wuffs"));
        if (reader < 0)
            continue;
        setReader += reader;
        setSequence += std::max(sequence, 0.0);
        setWuffs += std::max(wuffs, 0.0);
        std::printf("  %-16s", file.caseName);
        for (double seconds : {reader, sequence, wuffs})
            printFigure(seconds > 0 ? seconds * 1e3 : -1, "%11.3f");
        printRatio(ratio(wuffs, reader), readerVsWuffs);
        std::printf("\n");
    }
    if (setReader > 0) {
        std::printf("  %-16s", "whole set");
        for (double seconds : {setReader, setSequence, setWuffs})
            printFigure(seconds > 0 ? seconds * 1e3 : -1, "%11.3f");
        printRatio(ratio(setWuffs, setReader), readerVsWuffs);
        std::printf("\n");
    }
    std::printf("  (reader: pellandor::frameReader opened on the bytes and advanced to the end; sequence: the\n"
                "   standard whole load above; vs Wuffs: Wuffs in place over the reader)\n");
}

// Whole loads on 1, 4 and 8 threads side by side: ms per file, each
// parallel time's speed-up over one thread, and 8 threads against Wuffs.
void printParallelLoads(const peerReporter& figures, const char* group, const char* title)
{
    std::printf("\n%s (ms per file)\n", title);
    std::printf("  %-18s %10s %10s %10s %10s %8s %8s %9s\n", "file", "1 thread", "4 threads", "8 threads", "Wuffs",
                "4t x", "8t x", "8t vs W");
    double set[4] = {0, 0, 0, 0};
    for (const benchFile& file : files) {
        const double times[4] = {
            figures.seconds(caseName(group, file, "ours")), figures.seconds(caseName(group, file, "ours_4t")),
            figures.seconds(caseName(group, file, "ours_8t")), figures.seconds(caseName(group, file, "wuffs"))};
        if (times[0] < 0)
            continue;
        std::printf("  %-18s", file.caseName);
        for (int k = 0; k < 4; ++k) {
            set[k] += std::max(times[k], 0.0);
            printFigure(times[k] > 0 ? times[k] * 1e3 : -1, "%11.3f");
        }
        printFigure(ratio(times[0], times[1]), "  %6.2fx");
        printFigure(ratio(times[0], times[2]), "  %6.2fx");
        printFigure(ratio(times[3], times[2]), "  %7.2fx");
        std::printf("\n");
    }
    std::printf("  %-18s", "whole set");
    for (double seconds : set)
        printFigure(seconds > 0 ? seconds * 1e3 : -1, "%11.3f");
    printFigure(ratio(set[0], set[1]), "  %6.2fx");
    printFigure(ratio(set[0], set[2]), "  %6.2fx");
    printFigure(ratio(set[3], set[2]), "  %7.2fx");
    std::printf("\n  (4t x, 8t x: one thread's time over the parallel one; targets 2.5x on 4, 3x on 8 for long\n"
                "   animations; 8t vs W: Wuffs' time over ours on 8 threads)\n");
}

constexpr summaryTarget longOn4{2.5, true};        // a long recording on 4 threads over one thread
constexpr summaryTarget longOn8{3.0, true};        // the same on 8
constexpr summaryTarget photoOn4{3.0, true};       // a photographic animation on 4 threads over one thread
constexpr summaryTarget longVsWuffsOn8{6.0, true}; // Wuffs' time over ours on 8 threads

// The long animations' whole loads on 1, 2, 4 and 8 threads: ms, each
// speed-up over one thread and 8 threads against Wuffs, with their targets;
// under standard rules also the parts of one thread's load, and the most a
// load on 4 and on 8 threads could gain from them.
void printLongLoads(const peerReporter& figures, const char* group, const char* title)
{
    double load[3] = {-1, -1, -1};
    getloadavg(load, 3);
    std::printf("\n%s (ms per file; machine load %.1f %.1f %.1f on %u cores)\n", title, load[0], load[1], load[2],
                gifMachineThreads());
    std::printf("  %-20s %9s %9s %9s %9s %9s %8s %-17s %-17s %-17s\n", "file", "1 thread", "2 threads",
                "4 threads", "8 threads", "Wuffs", "2t x", "   4t x", "   8t x", "   8t vs Wuffs");
    for (const benchFile& file : longFiles) {
        double times[5];
        for (int k = 0; k < 4; ++k)
            times[k] = figures.seconds(caseName(group, file, threadsCase(longThreads[k])));
        times[4] = figures.seconds(caseName(group, file, "wuffs"));
        if (times[0] < 0)
            continue;
        std::printf("  %-20s", file.caseName);
        for (double seconds : times)
            printFigure(seconds > 0 ? seconds * 1e3 : -1, "%10.2f");
        printFigure(ratio(times[0], times[1]), "  %6.2fx");
        printRatio(ratio(times[0], times[2]), file.kind == content::photographic ? photoOn4 : longOn4);
        printRatio(ratio(times[0], times[3]), longOn8);
        printRatio(ratio(times[4], times[3]), longVsWuffsOn8);
        std::printf("\n");
    }
    std::printf("  (Nt x: one thread's time over N threads'; the photographic pan is held to 3x on 4 threads)\n");
    if (std::strcmp(group, "standard") != 0)
        return;
    std::printf("  One thread's load in parts (ms) and the most N threads could gain from them:\n");
    std::printf("  %-20s %9s %9s %9s %9s %9s\n", "file", "parse", "decode", "composite", "ceil 4t", "ceil 8t");
    for (const benchFile& file : longFiles) {
        const double whole = figures.seconds(caseName(group, file, "ours"));
        const double parse = figures.seconds(caseName(group, file, "parse"));
        const double indices = figures.seconds(caseName(group, file, "indices"));
        if (whole < 0 || parse < 0 || indices < 0)
            continue;
        const double decode = std::max(indices - parse, 0.0), composite = std::max(whole - indices, 0.0);
        // The parse comes first on the reader's thread; then it composites
        // every frame while all the threads share the decoding.
        auto ceiling = [&](double threads) {
            return whole / (parse + std::max(composite, (decode + composite) / threads));
        };
        std::printf("  %-20s %9.2f %9.2f %9.2f %8.2fx %8.2fx\n", file.caseName, parse * 1e3, decode * 1e3,
                    composite * 1e3, ceiling(4), ceiling(8));
    }
    std::printf("  (decode: the decode to indices less the parse; composite: the whole load less both, all on\n"
                "   one thread; ceil: one thread's time over the parse plus the longer of compositing and an\n"
                "   even share of decoding and compositing)\n");
}

// Memory of one standard load of `file` on `threads`: parse, every frame
// composited in turn, as the standard rows time it. `held` is what it keeps
// once the last frame is drawn (parsed stream, canvas, decoder), before the
// workers end.
struct standardLoadMemory {
    int64_t peak = -1;
    int64_t held = -1;
    int64_t largestImage = 0; // the pixels of the stream's largest image, a byte each decoded
};

standardLoadMemory measureStandardLoad(const benchFile& file, uint32_t threads)
{
    standardLoadMemory m;
    const std::vector<uint8_t> stream = readBenchFile(file.fileName);
    const int64_t start = memoryInUse();
    resetMemoryPeak();
    {
        gifReader reader(initialDecodeCapacity);
        const std::unique_ptr<gifDecodeAhead> ahead = gifDecodeAheadFor(reader, threads);
        gifFrameSequence sequence;
        if (!parseStandard(reader, stream))
            return m;
        sequence.open(reader);
        while (sequence.next()) {
        }
        m.held = memoryInUse() - start;
        m.peak = memoryPeak() - start;
        for (uint32_t i = 0; i < reader.imageDescriptors.size(); ++i) {
            const gifImageDescriptor& d = *reader.imageDescriptors.at(i);
            m.largestImage = std::max<int64_t>(m.largestImage, int64_t(d.width) * d.height);
        }
        if (ahead)
            ahead->end();
    }
    return m;
}

// The peak of a parallel load against what one thread keeps: at most 1.25
// times that plus one image a thread.
void printLongLoadMemory()
{
    if (!memoryCountAvailable())
        return;
    std::printf("\nPeak memory of a standard load on N threads against what one thread keeps (KiB)\n");
    std::printf("  %-20s %10s %10s %10s %10s %10s %10s  %s\n", "file", "held 1t", "peak 1t", "peak 2t", "peak 4t",
                "peak 8t", "bound 8t", "8t");
    for (const benchFile& file : longFiles) {
        if (!std::filesystem::exists(benchPath(file.fileName)))
            continue;
        int64_t peaks[4] = {-1, -1, -1, -1}, held = -1, largest = 0;
        for (int k = 0; k < 4; ++k) {
            const standardLoadMemory m = measureStandardLoad(file, uint32_t(longThreads[k]));
            peaks[k] = m.peak;
            largest = m.largestImage;
            if (k == 0)
                held = m.held;
        }
        const double bound = 1.25 * double(held) + double(longThreads[3]) * double(largest);
        std::printf("  %-20s %10.0f", file.caseName, double(held) / 1024);
        for (int64_t peak : peaks)
            std::printf(" %10.0f", double(peak) / 1024);
        std::printf(" %10.0f  %s\n", bound / 1024, double(peaks[3]) <= bound ? "met" : "MISSED");
    }
    std::printf("  (held: what a one-thread load keeps at its end, the parsed stream included; bound: 1.25\n"
                "   times that plus one decoded image of the largest a thread)\n");
}

void printIndexDecoding(const peerReporter& figures)
{
    std::printf("\nDecoding to indices (MB/s of indices; ratios: the peer's time over ours)%s%s\n",
                wuffsBuiltIn ? "" : ": Wuffs not built in", giflibBuiltIn() ? "" : ": giflib not built in");
    std::printf("  %-16s %9s %9s %9s %9s %9s %9s  %-15s %9s %10s %10s\n", "file", "ours", "classic", "Wuffs",
                "giflib", "memcpy", "vs Wuffs", "target", "vs giflib", "of memcpy", "classic vs");
    // The set's figures: every file's median time, summed.
    double setOurs = 0, setClassic = 0, setWuffs = 0, setGiflib = 0, setCopy = 0, setMegabytes = 0;
    for (const benchFile& file : files) {
        std::vector<uint8_t> stream = readBenchFile(file.fileName);
        gifReader reader(initialDecodeCapacity);
        reader.parseStream(stream.data(), uint32_t(stream.size()));
        double megabytes = double(indexBytesOf(reader)) / 1e6;
        double ours = figures.seconds(caseName("indices", file, "ours"));
        double classic = figures.seconds(caseName("indices", file, "classic"));
        double wuffs = figures.seconds(caseName("indices", file, "wuffs"));
        double giflib = figures.seconds(caseName("indices", file, "giflib"));
        double copy = figures.seconds(caseName("indices", file, "memcpy"));
        if (ours < 0 && wuffs < 0 && giflib < 0)
            continue;
        setOurs += std::max(ours, 0.0);
        setClassic += std::max(classic, 0.0);
        setWuffs += std::max(wuffs, 0.0);
        setGiflib += std::max(giflib, 0.0);
        setCopy += std::max(copy, 0.0);
        setMegabytes += megabytes;
        std::printf("  %-16s", file.caseName);
        for (double seconds : {ours, classic, wuffs, giflib, copy})
            printFigure(seconds > 0 ? megabytes / seconds : -1, "%10.1f");
        printRatio(ratio(wuffs, ours), indicesVsWuffsPerFile);
        printFigure(ratio(giflib, ours), "  %7.2fx");
        printFigure(ratio(copy, ours), "  %8.3fx");
        printFigure(ratio(wuffs, classic), "  %8.2fx");
        std::printf("\n");
    }
    if (setOurs > 0) {
        std::printf("  %-16s", "whole set");
        for (double seconds : {setOurs, setClassic, setWuffs, setGiflib, setCopy})
            printFigure(seconds > 0 ? setMegabytes / seconds : -1, "%10.1f");
        printRatio(ratio(setWuffs, setOurs), indicesVsWuffsOverSet);
        printFigure(ratio(setGiflib, setOurs), "  %7.2fx");
        printFigure(ratio(setCopy, setOurs), "  %8.3fx");
        printFigure(ratio(setWuffs, setClassic), "  %8.2fx");
        std::printf("\n");
    }
    std::printf("  (ours: read under standard rules, the parts in one arena; classic: under classic rules, every\n"
                "   part a heap block of its own; of memcpy: memcpy's time for the same index bytes over ours)\n");
}

// The displayed frames of one play under standard rules.
double displayedFrames(const benchFile& file)
{
    std::vector<uint8_t> stream = readBenchFile(file.fileName);
    int32_t width, height;
    screenSizeOf(stream, &width, &height);
    return double(loadOutputBytes(file, gifRules::standard)) / (double(width) * height * 4);
}

void printPlaybackTicks(const peerReporter& figures)
{
    std::printf("\nStandard playback: one displayer tick that builds the next frame on demand (us per frame)\n");
    std::printf("  %-16s %10s %10s %10s %10s %9s %9s %9s  %s\n", "file", "tick", "decode", "floor", "Wuffs",
                "cost", "of floor", "vs Wuffs", "target");
    double logCosts = 0, logFloors = 0, logWuffs = 0;
    int32_t costs = 0, floors = 0, wuffsCosts = 0;
    for (const benchFile& file : files) {
        const double tick = figures.seconds(caseName("tick", file, "ours"));
        const double decode = figures.seconds(caseName("tick", file, "decode"));
        const double floor = figures.seconds(caseName("tick", file, "floor"));
        const double wuffsPlay = figures.seconds(caseName("standard", file, "wuffs"));
        if (tick < 0 && decode < 0)
            continue;
        // Wuffs decoding and compositing in place, a play's time over its frames.
        const double wuffs = wuffsPlay > 0 ? wuffsPlay / displayedFrames(file) : -1;
        std::printf("  %-16s", file.caseName);
        for (double seconds : {tick, decode, floor, wuffs})
            printFigure(seconds > 0 ? seconds * 1e6 : -1, "%11.1f");
        printFigure(ratio(tick, decode), "  %7.2fx");
        printFigure(ratio(tick, floor), "  %7.2fx");
        printRatio(ratio(wuffs, tick), tickVsWuffs);
        std::printf("\n");
        for (auto [value, sum, count] : {std::tuple{ratio(tick, decode), &logCosts, &costs},
                                         std::tuple{ratio(tick, floor), &logFloors, &floors},
                                         std::tuple{ratio(wuffs, tick), &logWuffs, &wuffsCosts}})
            if (value > 0) {
                *sum += std::log(value);
                ++*count;
            }
    }
    // Ticks of different files take times far apart: over the set, their
    // costs are averaged, not their times added.
    if (costs > 0) {
        std::printf("  %-16s %44s", "geometric mean", "");
        printFigure(std::exp(logCosts / costs), "  %7.2fx");
        printFigure(floors ? std::exp(logFloors / floors) : -1, "  %7.2fx");
        printRatio(wuffsCosts ? std::exp(logWuffs / wuffsCosts) : -1, tickVsWuffs);
        std::printf("\n");
    }
    std::printf(
        "  (cost: the tick's time over decoding that frame's images alone, frame after frame; floor:\n"
        "   decoding them, writing their 4 bytes a pixel at memory speed and copying the rectangle they\n"
        "   cover to a window (tickFloor.h), below 1x where the tick writes only the pixels that change;\n"
        "   of floor: the tick over that; Wuffs: its in-place play of the whole file over the frames, each\n"
        "   decoded and composited; vs Wuffs: that over the tick)\n");
}

void printStartup(const peerReporter& figures)
{
    std::printf("\nStart-up: a whole process reading and decoding a small still (ms)%s\n",
                giflibBuiltIn() ? "" : ": giflib not built in, no plain C program");
    std::printf("  %-16s %10s %10s %9s  %s\n", "file", "gifframes", "plain C", "cost", "target");
    const double gifframes = figures.seconds("startup/bw_small/ours");
    const double plain = figures.seconds("startup/bw_small/plain_c");
    std::printf("  %-16s", "bw_small");
    printFigure(gifframes > 0 ? gifframes * 1e3 : -1, "%10.3f");
    printFigure(plain > 0 ? plain * 1e3 : -1, "%10.3f");
    printRatio(ratio(gifframes, plain), startupOverPlainC);
    std::printf("\n  (gifframes info FILE against a C program that reads and decodes it with giflib)\n");
}

void printAnimationPass(const peerReporter& figures)
{
    std::printf("\nOne animation pass over two registered 640x480 displayers (us)\n");
    std::printf("  %-16s %10s %10s %9s  %s\n", "", "pass", "memcpy", "cost", "target");
    double pass = figures.seconds("pass/2x640x480/ours");
    double copy = figures.seconds("pass/2x640x480/memcpy");
    std::printf("  %-16s", "2 x 640x480");
    printFigure(pass > 0 ? pass * 1e6 : -1, "%10.1f");
    printFigure(copy > 0 ? copy * 1e6 : -1, "%10.1f");
    printRatio(ratio(pass, copy), passOverMemcpy);
    std::printf("\n");
}

void printLoadMemory()
{
    if (!memoryCountAvailable()) {
        std::printf("\nPeak memory while loading: not counted in a sanitizer build\n");
        return;
    }
    std::printf("\nPeak memory (heap and surfaces) while loading against what the loaded displayer keeps (KiB)\n");
    std::printf("  %-16s %10s %10s %10s %9s  %-16s %9s %11s %10s %9s\n", "file", "peak", "held", "named",
                "peak/held", "target", "peak/named", "index slack", "peak 8t", "8t/1t");
    for (const benchFile& file : files) {
        if (file.standardOnly)
            continue;
        loadMemory m = measureLoad(file, 1);
        loadMemory shared = measureLoad(file, 8);
        std::printf("  %-16s %10.0f %10.0f %10.0f", file.caseName, double(m.peak) / 1024, double(m.held) / 1024,
                    double(m.named) / 1024);
        printRatio(ratio(double(m.peak), double(m.held)), peakOverHeld);
        std::printf(" %8.2fx %9lld B %10.0f %8.2fx\n", ratio(double(m.peak), double(m.named)),
                    (long long)m.largestSlack, double(shared.peak) / 1024,
                    ratio(double(shared.peak), double(m.peak)));
    }
    std::printf("  (held: all the displayer keeps, compressed data and decoder included; named: frame\n"
                "   bitmaps, snapshot and index buffers at their lengths; index slack: allocator rounding;\n"
                "   peak 8t: the same load with its images decoded on 8 threads)\n");
}

// ---- the first decode in a fresh process

constexpr summaryTarget coldVsWuffs{2.0, true};      // a first decode in a fresh process against Wuffs'
constexpr summaryTarget coldStillVsWuffs{1.5, true}; // a still through decodeAnimation, the same

// One table of first decodes in a fresh process: ours on one thread and a
// second case of ours (on 8 threads, or the classic reading), Wuffs',
// their page faults, and the steady medians of the same work beside them.
struct coldTable {
    const char* title;
    const char* group;       // ours: GROUP/FILE/ours and GROUP/FILE/<second>
    const char* second;      // the second case of ours
    const char* secondLabel; // its column
    const char* wuffsGroup;  // Wuffs' cold case: GROUP/FILE/wuffs
    const char* steadyGroup; // the steady cases of ours: GROUP/FILE/ours
    const char* steadyWuffs; // and of Wuffs: GROUP/FILE/wuffs
    summaryTarget target = coldVsWuffs;
    bool stillsOnly = false; // the target holds for stills alone
};

void printColdTable(const peerReporter& figures, const std::map<std::string, coldFigure>& cold, const coldTable& t)
{
    auto coldOf = [&](const std::string& key) {
        auto found = cold.find(key);
        return found == cold.end() ? coldFigure{} : found->second;
    };
    std::printf("\n%s (ms; faults: page faults of the decode)\n", t.title);
    std::printf("  %-18s %10s %10s %10s %9s  %-15s %9s %9s %9s %10s %10s %9s\n", "file", "ours", t.secondLabel,
                "Wuffs", "vs Wuffs", "target", "2nd vs W", "faults", "W faults", "steady", "steady W", "vs Wuffs");
    double set[5] = {0, 0, 0, 0, 0};
    for (const benchFile& file : files) {
        const coldFigure ours = coldOf(caseName(t.group, file, "ours"));
        const coldFigure second = coldOf(caseName(t.group, file, t.second));
        const coldFigure wuffs = coldOf(caseName(t.wuffsGroup, file, "wuffs"));
        const double steady = figures.seconds(caseName(t.steadyGroup, file, "ours"));
        const double steadyWuffs = figures.seconds(caseName(t.steadyWuffs, file, "wuffs"));
        if (ours.seconds < 0 && wuffs.seconds < 0)
            continue;
        const double times[5] = {ours.seconds, second.seconds, wuffs.seconds, steady, steadyWuffs};
        std::printf("  %-18s", file.caseName);
        for (int k = 0; k < 3; ++k)
            printFigure(times[k] > 0 ? times[k] * 1e3 : -1, "%11.3f");
        if (t.stillsOnly && file.animation)
            printFigure(ratio(wuffs.seconds, ours.seconds), "  %7.2fx            ");
        else
            printRatio(ratio(wuffs.seconds, ours.seconds), t.target);
        printFigure(ratio(wuffs.seconds, second.seconds), "  %7.2fx");
        printFigure(ours.pageFaults, "%10.0f");
        printFigure(wuffs.pageFaults, "%10.0f");
        for (int k = 3; k < 5; ++k)
            printFigure(times[k] > 0 ? times[k] * 1e3 : -1, "%11.3f");
        printFigure(ratio(steadyWuffs, steady), "  %7.2fx");
        std::printf("\n");
        for (int k = 0; k < 5; ++k)
            set[k] += std::max(times[k], 0.0);
    }
    std::printf("  %-18s", "whole set");
    for (int k = 0; k < 3; ++k)
        printFigure(set[k] > 0 ? set[k] * 1e3 : -1, "%11.3f");
    if (t.stillsOnly)
        printFigure(ratio(set[2], set[0]), "  %7.2fx            ");
    else
        printRatio(ratio(set[2], set[0]), t.target);
    printFigure(ratio(set[2], set[1]), "  %7.2fx");
    std::printf("%20s", "");
    for (int k = 3; k < 5; ++k)
        printFigure(set[k] > 0 ? set[k] * 1e3 : -1, "%11.3f");
    printFigure(ratio(set[4], set[3]), "  %7.2fx");
    std::printf("\n");
}

// The cost of a frame in the short and the long stream of the same frames,
// steady and first in a process.
void printLengths(const peerReporter& figures, const std::map<std::string, coldFigure>& cold)
{
    std::printf("\nThe same frames short and long: whole load, standard, per frame (us; %s and %s)\n",
                lengthFiles[0].fileName, lengthFiles[1].fileName);
    std::printf("  %-14s %10s %10s %10s %10s %10s %10s %10s\n", "", "ours", "8 threads", "Wuffs", "vs Wuffs",
                "cold ours", "cold W", "cold vs W");
    double perFrame[2][5];
    for (int k = 0; k < 2; ++k) {
        const benchFile& file = lengthFiles[k];
        const double frames = displayedFrames(file);
        auto coldOf = [&](const char* who) {
            auto found = cold.find(caseName("standard", file, who));
            return found == cold.end() ? -1.0 : found->second.seconds;
        };
        const double times[5] = {figures.seconds(caseName("standard", file, "ours")),
                                 figures.seconds(caseName("standard", file, "ours_8t")),
                                 figures.seconds(caseName("standard", file, "wuffs")), coldOf("ours"),
                                 coldOf("wuffs")};
        std::printf("  %-14s", k == 0 ? "10 frames" : "1000 frames");
        for (int t = 0; t < 5; ++t) {
            perFrame[k][t] = times[t] > 0 && frames > 0 ? times[t] / frames : -1;
            if (t == 3)
                printFigure(ratio(perFrame[k][2], perFrame[k][0]), "  %8.2fx");
            printFigure(perFrame[k][t] > 0 ? perFrame[k][t] * 1e6 : -1, "%11.1f");
        }
        printFigure(ratio(perFrame[k][4], perFrame[k][3]), "  %8.2fx");
        std::printf("\n");
    }
    std::printf("  %-14s", "1000 over 10");
    for (int t = 0; t < 5; ++t) {
        if (t == 3)
            std::printf("%11s", "");
        printFigure(ratio(perFrame[1][t], perFrame[0][t]), "  %8.2fx");
    }
    std::printf("\n  (target: ours no slower per frame at 1000 frames than at 10, 1.00x at most)\n");
}

void printColdDecodes(const peerReporter& figures, const std::map<std::string, coldFigure>& cold, int rounds)
{
    if (rounds <= 0) {
        std::printf("\nFirst decode in a fresh process: not run (--cold_rounds=0)\n");
        return;
    }
    std::printf(
        "\n==== The first decode in a fresh process: each case a process of its own, the file read before\n"
        "     the clock starts; medians of %d interleaved round%s; beside them the steady medians above ====\n",
        rounds, rounds == 1 ? "" : "s");
    printColdTable(figures, cold,
                   {"Whole load, standard, first in a process (Wuffs composites in place)", "standard", "ours_8t",
                    "8 threads", "standard", "standard", "standard"});
    printColdTable(figures, cold,
                   {"Whole load, classic, first in a process (Wuffs keeps a copy of every frame)", "load",
                    "ours_8t", "8 threads", "kept", "load", "load"});
    printColdTable(
        figures, cold,
        {"decodeAnimation (standard, every frame kept), first in a process (Wuffs keeps a copy of every "
         "frame)",
         "api", "ours_8t", "8 threads", "kept", "api", "load", coldStillVsWuffs, true});
    printColdTable(figures, cold,
                   {"Decoding to indices, first in a process", "indices", "classic", "classic", "indices",
                    "indices", "indices"});
    std::printf("  (2nd vs W: Wuffs' time over the second column's; decodeAnimation and the frames Wuffs keeps\n"
                "   run only where one play's frames come to 256 MiB at most; its target holds for stills, an\n"
                "   animation's frames being the caller's own vectors, each fresh memory in a fresh process)\n");
    printLengths(figures, cold);
}

void printSummary(const peerReporter& figures, const std::map<std::string, coldFigure>& cold, int coldRounds)
{
    std::printf("\n==== Peer comparison: medians of the run above, same machine, same run ====\n");
    int64_t repetitions = figures.repetitions();
    std::printf(
        "(medians over %lld repetition%s; ratios are the peer's time over ours, the pass's over memcpy's)\n",
        (long long)repetitions, repetitions == 1 ? "" : "s");
    if (!memoryCountAvailable())
        std::printf("(a sanitizer build: the figures say nothing about speed)\n");
    printIndexDecoding(figures);
    printLoads(figures, "load", "Whole load, classic: parse, decode, composite and keep every frame at zoom 1",
               "Wuffs composites every frame with its disposal and copies each out into a picture it keeps,\n"
               "   as the displayer keeps its frames");
    printLoads(figures, "standard",
               "Whole load, standard: parse, then every displayed frame composited in turn on one canvas",
               "Wuffs composites every frame with its disposal in place on one BGRA_PREMUL canvas, no copies");
    printReaderStepping(figures);
    printParallelLoads(figures, "load", "Whole load, classic, its images decoded ahead on several threads");
    printParallelLoads(figures, "standard", "Whole load, standard, its images decoded ahead on several threads");
    printLongLoads(figures, "standard", "Long animations, standard whole load on 1 to 8 threads");
    printLongLoads(figures, "load", "Long animations, classic whole load on 1 to 8 threads");
    printPlaybackTicks(figures);
    printStartup(figures);
    printAnimationPass(figures);
    printLoadMemory();
    printLongLoadMemory();
    printColdDecodes(figures, cold, coldRounds);
}

// The long animations' whole loads on 1, 2, 4 and 8 threads beside Wuffs':
// under standard rules, and under classic rules too where the classic walk
// reads them whole.
void registerLongCases()
{
    for (const benchFile& file : longFiles) {
        if (!std::filesystem::exists(benchPath(file.fileName)))
            continue;
        for (int32_t threads : longThreads) {
            benchmark::RegisterBenchmark(caseName("standard", file, threadsCase(threads)).c_str(),
                                         &oursStandardLoad, &file, uint32_t(threads))
                ->Unit(benchmark::kMillisecond);
            if (!file.standardOnly)
                benchmark::RegisterBenchmark(caseName("load", file, threadsCase(threads)).c_str(), &oursLoad,
                                             &file, threads)
                    ->Unit(benchmark::kMillisecond);
        }
        // What the reader's thread does alone (the parse, then compositing),
        // and what is shared out: the parse and the decode to indices.
        benchmark::RegisterBenchmark(caseName("standard", file, "parse").c_str(), &oursParseOnly, &file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(caseName("standard", file, "indices").c_str(), &oursToIndices, &file,
                                     gifRules::standard)
            ->Unit(benchmark::kMillisecond);
#if PELLANDOR_WITH_WUFFS
        benchmark::RegisterBenchmark(caseName("standard", file, "wuffs").c_str(), &wuffsLoadInPlace, &file)
            ->Unit(benchmark::kMillisecond);
        if (!file.standardOnly)
            benchmark::RegisterBenchmark(caseName("load", file, "wuffs").c_str(), &wuffsLoad, &file)
                ->Unit(benchmark::kMillisecond);
#endif
    }
}

// The standard load of the short and the long stream of the same frames.
void registerLengthCases()
{
    for (const benchFile& file : lengthFiles) {
        benchmark::RegisterBenchmark(caseName("standard", file, "ours").c_str(), &oursStandardLoad, &file, 1u)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(caseName("standard", file, "ours_8t").c_str(), &oursStandardLoad, &file, 8u)
            ->Unit(benchmark::kMillisecond);
#if PELLANDOR_WITH_WUFFS
        benchmark::RegisterBenchmark(caseName("standard", file, "wuffs").c_str(), &wuffsLoadInPlace, &file)
            ->Unit(benchmark::kMillisecond);
#endif
        if (framesFitToKeep(file))
            benchmark::RegisterBenchmark(caseName("api", file, "ours").c_str(), &oursDecodeAnimation, &file)
                ->Unit(benchmark::kMillisecond);
    }
}

// The library's decodeAnimation, steady, beside its first decode in a process.
void registerDecodeAnimationCases()
{
    for (const benchFile& file : files)
        if (framesFitToKeep(file))
            benchmark::RegisterBenchmark(caseName("api", file, "ours").c_str(), &oursDecodeAnimation, &file)
                ->Unit(benchmark::kMillisecond);
}

void registerCases()
{
    for (const benchFile& file : files) {
        if (file.standardOnly)
            continue;
        benchmark::RegisterBenchmark(caseName("indices", file, "ours").c_str(), &oursToIndices, &file,
                                     gifRules::standard)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(caseName("indices", file, "classic").c_str(), &oursToIndices, &file,
                                     gifRules::classic)
            ->Unit(benchmark::kMicrosecond);
#if PELLANDOR_WITH_WUFFS
        benchmark::RegisterBenchmark(caseName("indices", file, "wuffs").c_str(), &wuffsToIndices, &file)
            ->Unit(benchmark::kMicrosecond);
#endif
        if (giflibBuiltIn())
            benchmark::RegisterBenchmark(caseName("indices", file, "giflib").c_str(), &giflibToIndices, &file)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(caseName("indices", file, "memcpy").c_str(), &memcpyIndexBytes, &file)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const benchFile& file : files) {
        if (file.standardOnly)
            continue;
        for (int32_t threads : parallelThreads)
            benchmark::RegisterBenchmark(caseName("load", file, threadsCase(threads)).c_str(), &oursLoad, &file,
                                         threads)
                ->Unit(benchmark::kMillisecond);
        if (stbImageBuiltIn() && !hasDisposalThree(file))
            benchmark::RegisterBenchmark(caseName("load", file, "stb_image").c_str(), &stbImageLoad, &file)
                ->Unit(benchmark::kMillisecond);
        else if (stbImageBuiltIn())
            benchmark::RegisterBenchmark(caseName("load", file, "stb_image").c_str(), &stbImageNotRun)
                ->Unit(benchmark::kMillisecond);
#if PELLANDOR_WITH_WUFFS
        benchmark::RegisterBenchmark(caseName("load", file, "wuffs").c_str(), &wuffsLoad, &file)
            ->Unit(benchmark::kMillisecond);
#endif
        benchmark::RegisterBenchmark(caseName("load", file, "memcpy").c_str(), &memcpyLoadBytes, &file,
                                     gifRules::classic)
            ->Unit(benchmark::kMillisecond);
    }
    for (const benchFile& file : files) {
        for (int32_t threads : parallelThreads)
            benchmark::RegisterBenchmark(caseName("standard", file, threadsCase(threads)).c_str(),
                                         &oursStandardLoad, &file, uint32_t(threads))
                ->Unit(benchmark::kMillisecond);
#if PELLANDOR_WITH_WUFFS
        benchmark::RegisterBenchmark(caseName("standard", file, "wuffs").c_str(), &wuffsLoadInPlace, &file)
            ->Unit(benchmark::kMillisecond);
#endif
        benchmark::RegisterBenchmark(caseName("standard", file, "memcpy").c_str(), &memcpyLoadBytes, &file,
                                     gifRules::standard)
            ->Unit(benchmark::kMillisecond);
    }
    for (const benchFile& file : files) {
        if (!file.animation)
            continue;
        benchmark::RegisterBenchmark(caseName("tick", file, "ours").c_str(), &oursStandardTick, &file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(caseName("tick", file, "decode").c_str(), &oursFrameDecode, &file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(caseName("tick", file, "floor").c_str(), &tickFloor, file.fileName)
            ->Unit(benchmark::kMicrosecond);
    }
#if PELLANDOR_WITH_GIFLIB
    benchmark::RegisterBenchmark("startup/bw_small/ours", &startupOf, PELLANDOR_GIFFRAMES, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("startup/bw_small/plain_c", &startupOf, PELLANDOR_PLAIN_GIF_INFO, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#endif
    benchmark::RegisterBenchmark("pass/2x640x480/ours", &oursAnimationPass)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pass/2x640x480/memcpy", &memcpyTwoFrames)->Unit(benchmark::kMicrosecond);
    registerDecodeAnimationCases();
    registerLengthCases();
    registerReaderSteppingCases();
    registerLongCases();
}

// The benchmark set as the cold runs take it.
std::vector<coldFile> coldFiles()
{
    std::vector<coldFile> list;
    for (const benchFile& file : files)
        list.push_back({file.caseName, file.fileName, file.standardOnly});
    for (const benchFile& file : lengthFiles)
        list.push_back({file.caseName, file.fileName, file.standardOnly});
    return list;
}

// Takes peerBench's own flag `name` (NAME=VALUE) out of `arguments`: its
// value, or `otherwise` when it is not there.
int takeOwnFlag(std::vector<char*>& arguments, const char* name, int otherwise)
{
    int value = otherwise;
    for (auto at = arguments.begin(); at != arguments.end();) {
        if (std::strncmp(*at, name, std::strlen(name)) == 0) {
            value = std::atoi(*at + std::strlen(name));
            at = arguments.erase(at);
        } else {
            ++at;
        }
    }
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    setMessageBoxHandler(&silentBox);
    int exitCode = 0;
    if (runColdCaseIfAsked(argc, argv, coldFiles(), &exitCode))
        return exitCode;
    // Medians of interleaved repetitions unless told otherwise: ours and the
    // peers' then share whatever the machine is doing meanwhile.
    std::vector<char*> arguments = {argv[0]};
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    char minimumTime[] = "--benchmark_min_time=0.2";
    for (char* preset : {repetitions, interleaving, aggregatesOnly, minimumTime})
        arguments.push_back(preset);
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    // The heap as a program has it, by default: what users run with. With
    // --tuned_heap=1 every block comes from the heap and the heap is never
    // handed back (as a long-running viewer's reaches its steady state),
    // which hides the page faults of fresh memory: for comparison only.
    if (takeOwnFlag(arguments, "--tuned_heap=", 0)) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, -1);
    }
    const int coldRounds = takeOwnFlag(arguments, coldRoundsFlag, 5);
    int count = int(arguments.size());
    arguments.push_back(nullptr);

    registerCases();
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    peerReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, coldFigure> cold = measureCold("/proc/self/exe", coldFiles(), coldRounds);
    printSummary(reporter, cold, coldRounds);
    benchmark::Shutdown();
    return 0;
}

// A timed load under classic rules is what gifDisplayer::load does once the
// file is in memory: parse and decode the bytes, then composite every frame
// onto a memory surface of the screen size standing in for the window, as
// `render` loads. Under standard rules it is the parse and every displayed
// frame composited in turn on the one canvas, as `render` steps through them.
// Constructing the displayer and releasing its frames are not timed. A
// stream the parse refuses builds no frame, as in load (without load's
// "Could not load gif." box, which says nothing about the time).
// Message boxes raised while timing are counted, not shown. With several
// threads the images are decoded ahead of the compositor (starting the
// workers is timed too).
#include "tools/gifframes/loadBench.h"

#include <chrono>
#include <cstdio>

#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "frames/decodeAhead.h"
#include "frames/frameSequence.h"
#include "tools/gifframes/benchFigures.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/jsonWriter.h"
#include "tools/gifframes/limitOptions.h"

namespace {

// What one load leaves, beside its time.
struct loadOutcome {
    int32_t result = 0;
    uint32_t screenWidth = 0, screenHeight = 0;
    uint32_t framesBuilt = 0;
    uint64_t indexBytes = 0;
    std::string limitPassed; // the limit that stopped the load, if one did
};

uint32_t framesBuiltBy(const gifDisplayer& d)
{
    uint32_t built = 0;
    for (int32_t g = 0; g < d.frameCount && g < gifFrameSlots; ++g)
        built += d.frameBitmaps[g] != nullptr;
    return built;
}

// Classic rules: every frame built and kept, as the displayer's load builds
// them, at zoom 1 at the target's origin.
double classicLoad(const std::vector<uint8_t>& stream, HDC target, uint32_t threads, loadOutcome& outcome)
{
    gifDisplayer d(initialDecodeCapacity);
    d.zoom = 1;
    d.originX = d.originY = 0;
    d.targetDc = target;
    d.targetWindow = nullptr;
    d.limits = commandLimits();
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<gifDecodeAhead> ahead = gifDecodeAheadFor(d, threads);
    int32_t result = d.parseStream(stream.data(), uint32_t(stream.size()));
    d.ahead = nullptr;
    ahead.reset();
    if (result == 1)
        result = d.buildFramesWithinLimits(1);
    auto end = std::chrono::steady_clock::now();
    outcome.result = result;
    outcome.limitPassed = d.limitPassed;
    outcome.screenWidth = d.screenDescriptor.width;
    outcome.screenHeight = d.screenDescriptor.height;
    outcome.framesBuilt = framesBuiltBy(d);
    outcome.indexBytes = 0;
    for (uint32_t i = 0; i < d.indexBufferLengths.size(); ++i)
        outcome.indexBytes += d.indexBufferLengths.at(i);
    d.releaseResources();
    return std::chrono::duration<double>(end - start).count();
}

// Standard rules: the parse, then every displayed frame built in turn.
double standardLoad(const std::vector<uint8_t>& stream, HDC, uint32_t threads, loadOutcome& outcome)
{
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    reader.limits = commandLimits();
    reader.callerKeepsBytes = true; // the stream outlives the reader: its images are read where they lie
    auto start = std::chrono::steady_clock::now();
    int32_t result = reader.parseStream(stream.data(), uint32_t(stream.size()));
    std::unique_ptr<gifDecodeAhead> ahead = gifDecodeAheadFor(reader, threads);
    gifFrameSequence sequence;
    sequence.open(reader);
    uint32_t built = 0;
    while (sequence.next())
        ++built;
    ahead.reset();
    auto end = std::chrono::steady_clock::now();
    outcome.result = result;
    outcome.limitPassed = reader.limitPassed;
    outcome.screenWidth = reader.screenDescriptor.width;
    outcome.screenHeight = reader.screenDescriptor.height;
    outcome.framesBuilt = built;
    outcome.indexBytes = 0;
    for (uint32_t i = 0; i < reader.imageDescriptors.size(); ++i)
        outcome.indexBytes +=
            uint64_t(reader.imageDescriptors.at(i)->width) * reader.imageDescriptors.at(i)->height;
    return std::chrono::duration<double>(end - start).count();
}

using timedLoad = double (*)(const std::vector<uint8_t>& stream, HDC target, uint32_t threads,
                             loadOutcome& outcome);
timedLoad loadFor(gifRules rules) { return gifSwitchesOf(rules).readsLikeBrowsers ? standardLoad : classicLoad; }

struct loadFigures {
    const loadBenchInput* input;
    loadOutcome outcome;
    uint64_t frames = 0;
    uint64_t screenPixels = 0; // screen pixels x frames built
    int messagesPerLoad = 0;
    double medianSeconds = 0;
};

// The window the animation would sit on: a surface of the file's screen size.
struct targetSurface {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;
    targetSurface(const std::vector<uint8_t>& stream)
    {
        int32_t width = stream.size() >= 10 ? stream[6] | stream[7] << 8 : 0;
        int32_t height = stream.size() >= 10 ? stream[8] | stream[9] << 8 : 0;
        createMemorySurface(nullptr, width, height, bitmap, dc, saved);
    }
    ~targetSurface() { freeMemorySurface(bitmap, dc, saved); }
};

loadFigures timeLoads(const loadBenchInput& input, gifRules rules, int repeat, uint32_t threads)
{
    const timedLoad load = loadFor(rules);
    loadFigures f{&input, {}};
    targetSurface target(*input.bytes);
    int before = messagesRaised;
    load(*input.bytes, target.dc, threads, f.outcome); // warm-up; also gives the figures of one load
    f.messagesPerLoad = messagesRaised - before;
    f.frames = f.outcome.framesBuilt;
    f.screenPixels = uint64_t(f.outcome.screenWidth) * f.outcome.screenHeight * f.outcome.framesBuilt;
    std::vector<double> times;
    loadOutcome ignored;
    for (int pass = 0; pass < repeat; ++pass)
        times.push_back(load(*input.bytes, target.dc, threads, ignored));
    f.medianSeconds = median(times);
    return f;
}

void writeJson(const std::vector<loadFigures>& files, const loadFigures& total, int repeat)
{
    jsonWriter json;
    json.beginObject();
    json.field("repeat", int64_t(repeat));
    auto figures = [&](const loadFigures& f) {
        json.key("medianSeconds");
        json.number(f.medianSeconds);
        json.field("frames", int64_t(f.frames));
        json.field("screenPixels", int64_t(f.screenPixels));
        json.key("megapixelsPerSecond");
        json.number(megabytesPerSecond(f.screenPixels, f.medianSeconds));
        json.field("indexBytes", int64_t(f.outcome.indexBytes));
        json.key("mbPerSecond");
        json.number(megabytesPerSecond(f.outcome.indexBytes, f.medianSeconds));
    };
    json.key("files");
    json.beginArray();
    for (const loadFigures& f : files) {
        json.beginObject();
        json.key("file");
        json.string(f.input->file);
        figures(f);
        json.field("result", int64_t(f.outcome.result));
        json.field("messagesPerLoad", int64_t(f.messagesPerLoad));
        json.endObject();
    }
    json.endArray();
    json.key("total");
    json.beginObject();
    figures(total);
    json.endObject();
    json.endObject();
    std::string document = json.finished();
    std::fwrite(document.data(), 1, document.size(), stdout);
}

void writeText(const std::string& name, const loadFigures& f)
{
    std::printf("%s: %.3f ms per load, %llu frames, %llu screen pixels, %.1f Mpx/s", name.c_str(),
                f.medianSeconds * 1e3, (unsigned long long)f.frames, (unsigned long long)f.screenPixels,
                megabytesPerSecond(f.screenPixels, f.medianSeconds));
}

} // namespace

int runLoadBench(const std::vector<loadBenchInput>& inputs, gifRules rules, int repeat, bool asJson,
                 uint32_t threads)
{
    messageBoxHandler previous = setMessageBoxHandler(countMessageBox);
    std::vector<loadFigures> files;
    for (const loadBenchInput& input : inputs)
        files.push_back(timeLoads(input, rules, repeat, threads));
    setMessageBoxHandler(previous);

    loadFigures total{nullptr, {}};
    bool allLoaded = true;
    for (const loadFigures& f : files) {
        total.medianSeconds += f.medianSeconds;
        total.frames += f.frames;
        total.screenPixels += f.screenPixels;
        total.outcome.indexBytes += f.outcome.indexBytes;
        allLoaded = allLoaded && f.outcome.result == 1 && f.outcome.limitPassed.empty();
        if (!f.outcome.limitPassed.empty())
            reportProblem(f.input->file, withLimitOption(f.outcome.limitPassed));
    }

    if (asJson) {
        writeJson(files, total, repeat);
    } else {
        for (const loadFigures& f : files) {
            writeText(f.input->file, f);
            if (f.outcome.result != 1)
                std::printf(", load result %d", int(f.outcome.result));
            if (f.messagesPerLoad)
                std::printf(", %d message boxes per load (not shown)", f.messagesPerLoad);
            std::printf("\n");
        }
        std::printf("total: %.3f ms per load, %llu screen pixels, %.1f Mpx/s (median of %d loads)\n",
                    total.medianSeconds * 1e3, (unsigned long long)total.screenPixels,
                    megabytesPerSecond(total.screenPixels, total.medianSeconds), repeat);
    }
    std::fflush(stdout);
    return allLoaded ? 0 : 1;
}

// The cold runs (see coldRuns.h): the cases a child can run, the child's one
// timed decode, and the parent's shuffled rounds of children.
#include "bench/peers/coldRuns.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include <pellandor/animation.h>

#include "bench/common/benchDisplay.h"
#include "bench/common/benchFiles.h"
#if PELLANDOR_WITH_WUFFS
#include "bench/peers/wuffsPeer.h"
#endif
#include "display/gifDisplayer.h"
#include "frames/decodeAhead.h"
#include "frames/frameSequence.h"

// Measures what a decode costs in a process that has done none before, by having the benchmark
// program start itself again. measureCold gives every case and file a key, and in each shuffled
// round runChild spawns the program with that key and the file name as arguments. In the child,
// runColdCaseIfAsked finds the entry of cases() whose key matches, times one call of its decode
// and prints a line, which the parent reads through a pipe. Both sides build keys with keyOf from
// the same table, and the printed line must stay in the form runChild scans.
extern "C" char** environ;

namespace {

// The threads of the "_8t" cases, beside the one-thread ones.
constexpr uint32_t manyThreads = 8;
// Cases that keep every frame run only where the frames come to at most
// this: the 1000-frame file would otherwise hold 2 GB.
constexpr uint64_t keptFramesLimit = uint64_t(256) << 20;

// One decode of `stream`, as the steady case of the same name does it once;
// false when it failed.
using coldDecode = std::function<bool(const std::vector<uint8_t>& stream)>;

// Under classic rules the parse itself decodes every image, so only standard rules need the loop
// that asks for them one by one.
bool oursIndices(const std::vector<uint8_t>& stream, gifRules rules)
{
    gifReader reader(initialDecodeCapacity);
    reader.rules = rules;
    if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1)
        return false;
    if (rules == gifRules::standard)
        for (uint32_t image = 0; image < reader.imageDescriptors.size(); ++image)
            reader.decodeImage(image);
    return true;
}

// Width and height are 16-bit little-endian values at offsets 6 and 8: bytes 0x80 0x02 give 0x80 |
// 0x02 << 8 = 640. A stream too short to hold both gives a 1 by 1 screen.
void screenOf(const std::vector<uint8_t>& stream, int32_t* width, int32_t* height)
{
    *width = stream.size() >= 10 ? stream[6] | stream[7] << 8 : 1;
    *height = stream.size() >= 10 ? stream[8] | stream[9] << 8 : 1;
}

bool oursClassicLoad(const std::vector<uint8_t>& stream, int32_t threads)
{
    int32_t width, height;
    screenOf(stream, &width, &height);
    benchSurface window(width, height);
    gifDisplayer displayer(initialDecodeCapacity);
    displayer.loadThreads = threads;
    const bool loaded =
        displayer.loadStream(stream.data(), uint32_t(stream.size()), window.dc, 1, nullptr, 1, 0, 0) == 1;
    // The caller times this whole function, so the release is part of the measured time.
    displayer.releaseResources();
    return loaded;
}

bool oursStandardLoad(const std::vector<uint8_t>& stream, uint32_t threads)
{
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    // May be null, hence the test below. It is made before the parse and destroyed before the
    // reader it was made for.
    const std::unique_ptr<gifDecodeAhead> ahead = gifDecodeAheadFor(reader, threads);
    if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1)
        return false;
    gifFrameSequence sequence;
    sequence.open(reader);
    // Each call of next composites one frame onto the sequence's canvas, so the loop needs no
    // body.
    while (sequence.next()) {
    }
    // The workers read the reader's parts, so they are ended while the reader still holds them.
    if (ahead)
        ahead->end();
    return true;
}

// Every frame stays in memory until the return, which is why its cases are marked keepsFrames.
bool oursDecodeAnimation(const std::vector<uint8_t>& stream, uint32_t threads)
{
    pellandor::limits bounds;
    bounds.threads = threads;
    const pellandor::animation decoded =
        pellandor::decodeAnimation(stream.data(), stream.size(), pellandor::rules::standard, bounds);
    return decoded.ok;
}

#if PELLANDOR_WITH_WUFFS
bool wuffsRun(const std::vector<uint8_t>& stream, int (*run)(wuffsPeer*, const uint8_t*, size_t, int*))
{
    wuffsPeer* peer = wuffsPeerCreate();
    int frames = 0;
    // A peer that could not be made counts as a failed decode, and run is not called.
    const bool done = peer && run(peer, stream.data(), stream.size(), &frames);
    wuffsPeerDestroy(peer);
    return done;
}

// Gives the index decode the signature wuffsRun expects; the frame count is left at 0, as nobody
// reads it.
int wuffsIndices(wuffsPeer* peer, const uint8_t* data, size_t size, int*)
{
    uint64_t indexBytes = 0;
    return wuffsPeerDecodeToIndices(peer, data, size, &indexBytes);
}
#endif

struct coldCase {
    // GROUP/WHO; the slash is required, since keyOf splits the name there.
    const char* name;
    bool classic;     // a classic-rules case: not on the standard-only files
    bool keepsFrames; // holds every frame: only where they fit keptFramesLimit
    coldDecode decode;
};

const std::vector<coldCase>& cases()
{
    static const std::vector<coldCase> all = {
        {"indices/ours", false, false, [](const auto& s) { return oursIndices(s, gifRules::standard); }},
        {"indices/classic", true, false, [](const auto& s) { return oursIndices(s, gifRules::classic); }},
        {"load/ours", true, false, [](const auto& s) { return oursClassicLoad(s, 1); }},
        {"load/ours_8t", true, false, [](const auto& s) { return oursClassicLoad(s, int32_t(manyThreads)); }},
        {"standard/ours", false, false, [](const auto& s) { return oursStandardLoad(s, 1); }},
        {"standard/ours_8t", false, false, [](const auto& s) { return oursStandardLoad(s, manyThreads); }},
        {"api/ours", false, true, [](const auto& s) { return oursDecodeAnimation(s, 1); }},
        {"api/ours_8t", false, true, [](const auto& s) { return oursDecodeAnimation(s, manyThreads); }},
#if PELLANDOR_WITH_WUFFS
        {"indices/wuffs", false, false, [](const auto& s) { return wuffsRun(s, &wuffsIndices); }},
        {"kept/wuffs", false, true, [](const auto& s) { return wuffsRun(s, &wuffsPeerLoadCopyingFrames); }},
        {"standard/wuffs", false, false, [](const auto& s) { return wuffsRun(s, &wuffsPeerLoadInPlace); }},
#endif
    };
    return all;
}

// GROUP/FILE/WHO from GROUP/WHO and the file.
std::string keyOf(const std::string& groupAndWho, const coldFile& file)
{
    const size_t slash = groupAndWho.find('/');
    // The second part keeps its slash: "indices/ours" and photo_1m give "indices" + "/" +
    // "photo_1m" + "/ours".
    return groupAndWho.substr(0, slash) + "/" + file.caseName + groupAndWho.substr(slash);
}

// The RGBA bytes of every displayed frame of one play under standard rules.
uint64_t keptFrameBytes(const coldFile& file)
{
    const std::vector<uint8_t> stream = readBenchFile(file.fileName);
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    // A file that does not parse reports the largest size, so it fails the limit and gets no
    // frame-keeping cases.
    if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1)
        return UINT64_MAX;
    std::vector<gifDisplayedFrame> frames;
    scheduleFrames(reader, reader.loopExtension, frames);
    // The cast comes first so the whole product is 64-bit. For 1000 frames of 800 by 600 it is
    // 1,920,000,000 bytes, above the limit of 268,435,456; 10 such frames take 19,200,000 and fit.
    return uint64_t(frames.size()) * reader.screenDescriptor.width * reader.screenDescriptor.height * 4;
}

double secondsNow()
{
    // The monotonic clock does not jump when the system time is set.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

long pageFaultsSoFar()
{
    // Counts the whole process, so faults taken by decoding threads are included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The child's line: seconds and page faults of its one decode.
struct childResult {
    // The two figures mean something only when this is true.
    bool ok = false;
    double seconds = 0;
    double pageFaults = 0;
};

childResult runChild(const char* program, const std::string& key, const coldFile& file)
{
    childResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string flag = std::string(coldCaseFlag) + key;
    // These pointers reach into flag and file, which must stay unchanged until the spawn returns.
    // With the program name they make the three arguments runColdCaseIfAsked insists on.
    std::vector<char*> argv = {const_cast<char*>(program), const_cast<char*>(flag.c_str()),
                               const_cast<char*>(file.fileName), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading, or the loop below would never see
    // the end of the output.
    close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    ssize_t n;
    // Zero means the child has closed its end; a negative result is tried again. Reading comes
    // before waiting, so a child cannot block on a full pipe while the parent waits for it.
    while (spawned == 0 && (n = read(pipeEnds[0], chunk, sizeof chunk)) != 0) {
        if (n > 0)
            output.append(chunk, size_t(n));
    }
    close(pipeEnds[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // A sample counts only if the child exited normally with code 0 and both numbers were read
    // from its line.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                std::sscanf(output.c_str(), "cold %lf %lf", &result.seconds, &result.pageFaults) == 2;
    return result;
}

double median(std::vector<double> values)
{
    // -1 stands for no figure, as in coldFigure, and the summary prints it as a dash. Returning
    // here also keeps middle - 1 below from wrapping round.
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // An even count averages the middle two: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

std::vector<std::string> coldCasesOf(const coldFile& file)
{
    std::vector<std::string> names;
    // Parses the file once, ahead of the loop, as the answer is the same for every case.
    const bool framesFit = keptFrameBytes(file) <= keptFramesLimit;
    for (const coldCase& c : cases())
        if (!(c.classic && file.standardOnly) && !(c.keepsFrames && !framesFit))
            names.push_back(c.name);
    return names;
}

// Once the flag is recognised the result is true even if no file or case matches; the exit code is
// then 1, so the caller stops instead of starting the full benchmark.
bool runColdCaseIfAsked(int argc, char** argv, const std::vector<coldFile>& files, int* exitCode)
{
    if (argc != 3 || std::strncmp(argv[1], coldCaseFlag, std::strlen(coldCaseFlag)) != 0)
        return false;
    *exitCode = 1;
    const std::string key = argv[1] + std::strlen(coldCaseFlag);
    for (const coldFile& file : files) {
        if (std::strcmp(file.fileName, argv[2]) != 0)
            continue;
        for (const coldCase& c : cases()) {
            if (keyOf(c.name, file) != key)
                continue;
            // The file's bytes are in memory before the clock starts, as
            // in the steady cases.
            const std::vector<uint8_t> stream = readBenchFile(file.fileName);
            // The fault counter is read outside the timed span on both sides, so reading it adds
            // nothing to the seconds.
            const long faultsBefore = pageFaultsSoFar();
            const double start = secondsNow();
            const bool decoded = c.decode(stream);
            const double seconds = secondsNow() - start;
            const long faults = pageFaultsSoFar() - faultsBefore;
            // A failed decode prints nothing and leaves the exit code at 1, so the parent drops
            // the sample.
            if (decoded) {
                std::printf("cold %.9f %ld\n", seconds, faults);
                *exitCode = 0;
            }
            return true;
        }
    }
    return true;
}

std::map<std::string, coldFigure> measureCold(const char* program, const std::vector<coldFile>& files, int rounds)
{
    struct pending {
        std::string key;
        // Points into the caller's files, which therefore must not change while the rounds run.
        const coldFile* file;
        std::vector<double> seconds, pageFaults;
    };
    std::vector<pending> runs;
    for (const coldFile& file : files)
        for (const std::string& name : coldCasesOf(file))
            runs.push_back({keyOf(name, file), &file, {}, {}});
    // Only these indices are shuffled; runs keeps its order, so samples stay with their case.
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Interleaved: every round runs every case once, in an order of its own.
    std::mt19937 shuffler(20270104);
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (size_t i : order) {
            const childResult result = runChild(program, runs[i].key, *runs[i].file);
            // A failed child adds no sample, so a median may rest on fewer values than there were
            // rounds.
            if (result.ok) {
                runs[i].seconds.push_back(result.seconds);
                runs[i].pageFaults.push_back(result.pageFaults);
            }
        }
    }
    std::map<std::string, coldFigure> figures;
    // Every case gets an entry, with -1 for both figures if no child succeeded or rounds is 0.
    for (const pending& run : runs)
        figures[run.key] = {median(run.seconds), median(run.pageFaults)};
    return figures;
}

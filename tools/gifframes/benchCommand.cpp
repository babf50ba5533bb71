// gifframes bench FILE... [--repeat N] [--json] [--load [--threads N]] [--rules classic|standard|gif89a]:
// reads each file once, then parses and decodes it from memory N times
// (default 20), each pass with parseStream on a freshly constructed reader
// (construction and destruction are not timed) and, under standard rules,
// decodeImage of every image. Prints per file and in total the median time
// per pass and the throughput in MB/s (10^6 bytes) of decoded index bytes.
// Message boxes raised while timing are counted, not shown; the warnings of
// a standard pass go to standard error once per file. With --load each pass
// is a whole load instead, frames composited too (loadBench.h), its images
// decoded on --threads threads (default: one per core).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frames/decodeAhead.h"
#include "platform/core/messageBox.h"
#include "tools/gifframes/benchFigures.h"
#include "tools/gifframes/commandLine.h"
#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/jsonWriter.h"
#include "tools/gifframes/limitOptions.h"
#include "tools/gifframes/loadBench.h"
#include "tools/gifframes/rulesOption.h"

namespace {

// Carries one input file through the command: readWhole fills bytes, the warm-up pass fills
// result, indexBytes and messagesPerPass, and the timed passes leave only medianSeconds.
struct fileFigures {
    std::string file;
    std::vector<uint8_t> bytes;
    int32_t result = 0;
    uint64_t indexBytes = 0; // per pass
    int messagesPerPass = 0;
    double medianSeconds = 0;
};

// One pass: parse and decode on a fresh reader; returns the seconds taken.
double onePass(fileFigures& f, gifRules rules, bool keepFigures)
{
    gifReader reader(initialDecodeCapacity);
    reader.rules = rules;
    reader.limits = commandLimits();
    reader.callerKeepsBytes = true; // the file's bytes outlive the reader: its images are read where they lie
    int before = messagesRaised;
    uint64_t indexBytes = 0;
    auto start = std::chrono::steady_clock::now();
    int32_t result = reader.parseStream(f.bytes.data(), uint32_t(f.bytes.size()));
    if (gifSwitchesOf(rules).readsLikeBrowsers)
        for (uint32_t i = 0; i < reader.imageDescriptors.size(); ++i)
            indexBytes += reader.decodeImage(i).length;
    auto end = std::chrono::steady_clock::now();
    if (keepFigures) {
        f.result = result;
        f.messagesPerPass = messagesRaised - before;
        for (uint32_t i = 0; i < reader.indexBufferLengths.size(); ++i)
            indexBytes += reader.indexBufferLengths.at(i);
        f.indexBytes = indexBytes;
        for (const std::string& warning : reader.warnings)
            reportWarning(f.file, warning);
        if (!reader.limitPassed.empty())
            reportProblem(f.file, withLimitOption(reader.limitPassed));
    }
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int runBench(int argc, char** argv)
{
    int repeat = 20;
    bool asJson = false;
    gifRules rules = defaultCommandRules;
    bool wholeLoad = false;
    commandLine line("bench", benchUsage);
    line.option("--repeat", "a whole number of passes from 1 to 1000000",
                [&](const std::string& value) { return parseWholeIn(value, 1, 1000000, repeat); });
    line.flag("--json", asJson);
    line.flag("--load", wholeLoad);
    int threads = int(gifMachineThreads());
    line.option("--threads", "a whole number of decoding threads from 1 to 256",
                [&](const std::string& value) { return parseWholeIn(value, 1, 256, threads); });
    addRulesOption(line, rules);
    declareLimitOptions(line);
    line.positionals({"FILE"}, true);
    if (!line.parse(argc, argv))
        return usageStatus;
    std::vector<fileFigures> files;
    for (const std::string& name : line.words()) {
        files.emplace_back();
        files.back().file = name;
    }
    for (fileFigures& f : files)
        if (!readGifStream(f.file, rules, f.bytes))
            return 1;
    if (wholeLoad) {
        std::vector<loadBenchInput> inputs;
        for (const fileFigures& f : files)
            inputs.push_back({f.file, &f.bytes});
        return runLoadBench(inputs, rules, repeat, asJson, uint32_t(threads));
    }

    messageBoxHandler previous = setMessageBoxHandler(countMessageBox);
    for (fileFigures& f : files) {
        onePass(f, rules, true); // warm-up; also takes the figures of one pass
        std::vector<double> times;
        for (int pass = 0; pass < repeat; ++pass)
            times.push_back(onePass(f, rules, false));
        f.medianSeconds = median(times);
    }
    setMessageBoxHandler(previous);

    double totalSeconds = 0;
    uint64_t totalBytes = 0;
    bool allLoaded = true;
    for (const fileFigures& f : files) {
        totalSeconds += f.medianSeconds;
        totalBytes += f.indexBytes;
        allLoaded = allLoaded && f.result == 1;
    }

    if (asJson) {
        jsonWriter json;
        json.beginObject();
        json.field("repeat", int64_t(repeat));
        json.key("files");
        json.beginArray();
        for (const fileFigures& f : files) {
            json.beginObject();
            json.key("file");
            json.string(f.file);
            json.key("medianSeconds");
            json.number(f.medianSeconds);
            json.field("indexBytes", int64_t(f.indexBytes));
            json.key("mbPerSecond");
            json.number(megabytesPerSecond(f.indexBytes, f.medianSeconds));
            json.field("result", int64_t(f.result));
            json.field("messagesPerPass", int64_t(f.messagesPerPass));
            json.endObject();
        }
        json.endArray();
        json.key("total");
        json.beginObject();
        json.key("medianSeconds");
        json.number(totalSeconds);
        json.field("indexBytes", int64_t(totalBytes));
        json.key("mbPerSecond");
        json.number(megabytesPerSecond(totalBytes, totalSeconds));
        json.endObject();
        json.endObject();
        std::string document = json.finished();
        std::fwrite(document.data(), 1, document.size(), stdout);
    } else {
        for (const fileFigures& f : files) {
            std::printf("%s: %.3f ms per pass, %llu index bytes, %.1f MB/s", f.file.c_str(), f.medianSeconds * 1e3,
                        (unsigned long long)f.indexBytes, megabytesPerSecond(f.indexBytes, f.medianSeconds));
            if (f.result != 1)
                std::printf(", parse result %d", int(f.result));
            if (f.messagesPerPass)
                std::printf(", %d message boxes per pass (not shown)", f.messagesPerPass);
            std::printf("\n");
        }
        std::printf("total: %.3f ms per pass, %llu index bytes, %.1f MB/s (median of %d passes)\n",
                    totalSeconds * 1e3, (unsigned long long)totalBytes,
                    megabytesPerSecond(totalBytes, totalSeconds), repeat);
    }
    std::fflush(stdout);
    return allLoaded ? 0 : 1;
}

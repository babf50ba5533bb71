// The cases memprobe measures: the benchmark and demo files, and streams
// built to cost as much memory as a small file can (decompression bombs,
// huge screens, many frames). Each case runs in a process of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct probeCase {
    std::string name;
    std::string what;
    std::string path; // a file on disk, or empty: built by `make`
    std::vector<uint8_t> (*make)() = nullptr;
    bool limited = false; // loaded within the entry points' default limits (gifLimits{}), else none
};

// Every case, in the order of the report. `root`: the source tree's root.
std::vector<probeCase> probeCases(const std::string& root);

// What one case did, measured inside its process.
struct probeOutcome {
    uint64_t fileBytes = 0;
    int32_t parseResult = 0;
    int32_t buildResult = 0;
    uint32_t images = 0;
    uint32_t framesBuilt = 0;
    uint64_t indexBytes = 0;      // decoded indices kept by the model
    uint64_t heapPeakParse = 0;   // most heap live while reading, parsing and decoding
    uint64_t heapPeakLoad = 0;    // the same, through compositing
    int64_t heapAfterRelease = 0; // live after releaseResources, less what was live before
    int64_t heapAfterDelete = 0;  // the same once the displayer is deleted
    uint32_t messages = 0;
    std::string firstMessage;
    double seconds = 0;
    std::string writeProblem; // set when the built stream could not be written: nothing was measured
};

// Loads the case as the program loads a file (read, parse, decode, then
// composite onto a 640 x 480 window surface at zoom 1), then releases it.
probeOutcome runProbeCase(const probeCase& c);

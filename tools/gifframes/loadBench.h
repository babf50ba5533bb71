// gifframes bench --load: the whole load of each file, timed from memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gifRules.h"

// One file to time: its name as given on the command line and its bytes.
struct loadBenchInput {
    std::string file;
    const std::vector<uint8_t>* bytes;
};

// Loads every input under `rules` `repeat` times after one untimed warm-up,
// its images decoded on `threads` threads (1: the loading thread alone),
// and prints, per file and in total, the median seconds per load, the frames
// built, the screen pixels composited (screen pixels x frames) and
// megapixels per second; JSON when asJson. Returns 0 when every file loaded,
// else 1.
int runLoadBench(const std::vector<loadBenchInput>& inputs, gifRules rules, int repeat, bool asJson,
                 uint32_t threads = 1);

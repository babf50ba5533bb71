// render's options for its PNG output: --threads N (the encoding threads,
// one per core unless told), --png-level N (libdeflate's level, 0 to 12)
// and --png-rgba (every frame in direct colour, never indexed).
#pragma once

#include "tools/gifframes/frameOutputQueue.h"
#include "tools/gifframes/pngWriter.h"

struct pngOutputOptions {
    pngSettings settings;
    int threads = defaultEncodingThreads();

    // Takes the options out of argv[1..] (argc shrinks), so the command's
    // own walk never sees them. False, with the reason on standard error,
    // for a missing or bad value.
    bool takeOptions(int& argc, char** argv);
};

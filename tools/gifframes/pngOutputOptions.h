// render's options for its PNG output: --threads N (the encoding threads,
// one per core unless told), --png-level N (libdeflate's level, 0 to 12)
// and --png-rgba (every frame in direct colour, never indexed).
#pragma once

#include "tools/gifframes/commandLine.h"
#include "tools/gifframes/frameOutputQueue.h"
#include "tools/gifframes/pngWriter.h"

struct pngOutputOptions {
    pngSettings settings;
    int threads = defaultEncodingThreads();

    // Declares the three options on the command's line.
    void addOptions(commandLine& line);
};

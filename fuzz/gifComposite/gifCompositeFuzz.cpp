// Fuzz target: a GIF stream parsed into a gifDisplayer and composited with
// buildFrames, as load does after reading a file, on a small backdrop memory
// surface; a few animation ticks copy frames to it; then releaseResources.
// Byte 0 chooses the zoom (1 to 3, from bits 0-1), whether every frame is
// built (bit 2 clear) and the origin (bits 3-7, the same for x and y); the
// rest is the stream. Every input runs under classic rules, then under
// standard rules (frames built on demand). Checked: the model's invariants,
// the frame table, delays and messages, the displayed frames, and that
// releaseResources gives back every surface.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/gifDisplayer.h"
#include "platform/software/surfaceAccess.h"
#include "tests/malformed/displayChecks.h"

namespace {
void fail(const std::string& problem)
{
    std::fprintf(stderr, "gifComposite: %s\n", problem.c_str());
    std::abort();
}

// Surfaces of a fuzzed screen are kept small, so that each input stays
// quick; larger ones come out as null handles, a case the display handles.
struct smallSurfaces {
    smallSurfaces() { setSurfaceMemoryLimits(uint64_t(4) << 20, uint64_t(96) << 20); }
};
smallSurfaces limits;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0xFFFFFFFFu)
        return 0;
    const int32_t zoom = 1 + (data[0] & 3) % 3;
    const int32_t allFrames = (data[0] & 4) ? 0 : 1;
    const int32_t origin = data[0] >> 3;
    for (gifRules rules : {gifRules::classic, gifRules::standard}) {
        std::string problem = gifChecks::compositeAndRelease(std::vector<uint8_t>(data + 1, data + size),
                                                             {.zoom = zoom,
                                                              .origin = origin,
                                                              .allFrames = allFrames,
                                                              .backdropWidth = 48,
                                                              .backdropHeight = 40,
                                                              .animationTicks = 3,
                                                              .rules = rules,
                                                              .canvasPixelLimit = uint64_t(1) << 20});
        if (!problem.empty())
            fail(std::string(gifRulesName(rules)) + ": " + problem);
    }
    return 0;
}

// Fuzz target: a GIF stream parsed into a gifDisplayer and composited with
// buildFrames, as load does after reading a file, on a small backdrop memory
// surface; a few animation ticks copy frames to it; then releaseResources.
// Byte 0 chooses the zoom (1 to 3, from bits 0-1), whether every frame is
// built (bit 2 clear) and the origin (bits 3-7, the same for x and y); the
// rest is the stream. Checked: the model's invariants, the frame table,
// delays and messages, and that releaseResources gives back every surface.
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
    smallSurfaces()
    {
        setSurfaceMemoryLimits(uint64_t(4) << 20, uint64_t(96) << 20);
        DeleteDC(CreateCompatibleDC(nullptr)); // the stock bitmap exists from here on, before any count
    }
};
smallSurfaces limits;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0xFFFFFFFFu)
        return 0;
    const int32_t zoom = 1 + (data[0] & 3) % 3;
    const int32_t allFrames = (data[0] & 4) ? 0 : 1;
    const int32_t origin = data[0] >> 3;
    std::vector<uint8_t> stream(data + 1, data + size);

    const uint64_t bytesBefore = surfaceBytesInUse();
    HBITMAP backdropBitmap = CreateCompatibleBitmap(nullptr, 48, 40);
    HDC backdrop = CreateCompatibleDC(nullptr);
    HGDIOBJ backdropSaved = SelectObject(backdrop, backdropBitmap);
    {
        gifChecks::messageCapture capture;
        gifDisplayer displayer(100000);
        displayer.zoom = zoom;
        displayer.originX = origin;
        displayer.originY = origin;
        displayer.targetDc = backdrop;
        int32_t parsed = displayer.parseStream(stream.data(), uint32_t(stream.size()));
        std::string problem = gifChecks::checkParsedModel(displayer, parsed, capture.messages());
        if (!problem.empty())
            fail("after the parse: " + problem);
        if (parsed == 1) {
            capture.clear();
            int32_t built = displayer.buildFrames(allFrames);
            problem = gifChecks::checkBuiltFrames(displayer, built, allFrames, capture.messages());
            if (!problem.empty())
                fail(problem);
            // What the animation thread does on each pass, without the thread.
            for (int pass = 0; pass < 3; ++pass) {
                displayer.frameStartTick = GetTickCount() - 1000000;
                displayer.drawTick();
            }
        }
        displayer.releaseResources();
        problem = gifChecks::checkReleased(displayer);
        if (!problem.empty())
            fail(problem);
    }
    SelectObject(backdrop, backdropSaved);
    DeleteDC(backdrop);
    DeleteObject(backdropBitmap);
    if (surfaceBytesInUse() != bytesBefore)
        fail("surfaces not given back: " + std::to_string(surfaceBytesInUse() - bytesBefore) + " bytes");
    return 0;
}

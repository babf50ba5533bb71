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
#include "tests/malformed/gifModelChecks.h"

namespace {
void fail(const std::string& problem)
{
    std::fprintf(stderr, "gifComposite: %s\n", problem.c_str());
    std::abort();
}

const gifChecks::shownMessage inconsistent = {"error", "The gif file contains details that are inconsistant."};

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
            if (built != 0 && built != 1)
                fail("buildFrames returned " + std::to_string(built));
            const int32_t images = int32_t(displayer.indexBuffers.size());
            if (displayer.frameCount != (images < gifFrameSlots ? images : gifFrameSlots))
                fail("frameCount " + std::to_string(displayer.frameCount) + " for " + std::to_string(images) +
                     " images");
            const int32_t toBuild = allFrames ? displayer.frameCount : 1;
            size_t expectedMessages = 0;
            for (int32_t g = 0; g < gifFrameSlots; ++g) {
                bool built = displayer.frameDcs[g] != nullptr;
                if (g >= toBuild && (built || displayer.frameBitmaps[g] || displayer.frameDelays[g]))
                    fail("frame " + std::to_string(g) + " exists past the frames to build");
                if (!built)
                    continue;
                const gifImageDescriptor* image = displayer.imageDescriptors.at(g);
                if (uint64_t(image->width) * image->height != displayer.indexBufferLengths.at(g) ||
                    !displayer.indexBuffers.at(g))
                    ++expectedMessages;
                const uint8_t* control = displayer.rawGraphicControls.at(g);
                uint32_t delay = control ? uint32_t(control[4] | control[5] << 8) : 0;
                if (displayer.frameDelays[g] != (delay ? delay * 10 : 100))
                    fail("frame " + std::to_string(g) + " delay " + std::to_string(displayer.frameDelays[g]));
            }
            const auto& shown = capture.messages();
            if (shown.size() != expectedMessages)
                fail(std::to_string(shown.size()) + " messages for " + std::to_string(expectedMessages) +
                     " inconsistent frames");
            for (const auto& m : shown)
                if (m != inconsistent)
                    fail("message '" + m.caption + ": " + m.text + "'");
            if (!displayer.snapshotDc)
                fail("no snapshot after buildFrames");
            // What the animation thread does on each pass, without the thread.
            for (int pass = 0; pass < 3; ++pass) {
                displayer.frameStartTick = GetTickCount() - 1000000;
                displayer.drawTick();
            }
        }
        displayer.releaseResources();
        for (int32_t g = 0; g < gifFrameSlots; ++g)
            if (displayer.frameDcs[g] || displayer.frameBitmaps[g] || displayer.frameSavedObjects[g])
                fail("frame " + std::to_string(g) + " left after releaseResources");
        if (displayer.snapshotDc || displayer.snapshotBitmap || displayer.snapshotSavedObject)
            fail("snapshot left after releaseResources");
        problem = gifChecks::checkEmptied(displayer);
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

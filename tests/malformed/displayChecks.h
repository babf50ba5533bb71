// What must hold of a gifDisplayer after buildFrames on any parsed stream,
// and after releaseResources: the frame table against the decoded images,
// the delays against the graphic controls, one message per frame whose data
// does not fill its image, and nothing left behind. Shared by the fuzz
// target and the malformed-input suite; each check returns what is wrong,
// empty when all is well.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "platform/software/surfaceAccess.h"
#include "tests/malformed/gifModelChecks.h"

namespace gifChecks {

inline const shownMessage inconsistentDetails = {"error", "The gif file contains details that are inconsistant."};

inline std::string checkBuiltFrames(const gifDisplayer& d, int32_t built, int32_t allFrames,
                                    const std::vector<shownMessage>& messages)
{
    if (built != 0 && built != 1)
        return "buildFrames returned " + std::to_string(built);
    const int32_t images = int32_t(d.indexBuffers.size());
    if (d.frameCount != (images < gifFrameSlots ? images : gifFrameSlots))
        return "frameCount " + std::to_string(d.frameCount) + " for " + std::to_string(images) + " images";
    const int32_t toBuild = allFrames ? d.frameCount : 1;
    size_t inconsistent = 0;
    for (int32_t g = 0; g < gifFrameSlots; ++g) {
        const bool exists = d.frameDcs[g] != nullptr;
        if (g >= toBuild && (exists || d.frameBitmaps[g] || d.frameDelays[g]))
            return "frame " + std::to_string(g) + " exists past the frames to build";
        if (!exists)
            continue;
        const gifImageDescriptor* image = d.imageDescriptors.at(g);
        if (!d.indexBuffers.at(g) || uint64_t(image->width) * image->height != d.indexBufferLengths.at(g))
            ++inconsistent;
        const uint8_t* control = d.rawGraphicControls.at(g);
        const uint32_t delay = control ? uint32_t(control[4] | control[5] << 8) : 0;
        if (d.frameDelays[g] != (delay ? delay * 10 : 100))
            return "frame " + std::to_string(g) + " has a delay of " + std::to_string(d.frameDelays[g]);
    }
    if (messages.size() != inconsistent)
        return std::to_string(messages.size()) + " messages for " + std::to_string(inconsistent) +
               " frames whose data does not fill the image";
    for (const shownMessage& m : messages)
        if (m != inconsistentDetails)
            return "message '" + m.caption + ": " + m.text + "'";
    if (!d.snapshotDc)
        return "no snapshot after buildFrames";
    return {};
}

inline std::string checkReleased(const gifDisplayer& d)
{
    for (int32_t g = 0; g < gifFrameSlots; ++g)
        if (d.frameDcs[g] || d.frameBitmaps[g] || d.frameSavedObjects[g])
            return "frame " + std::to_string(g) + " left after releaseResources";
    if (d.snapshotDc || d.snapshotBitmap || d.snapshotSavedObject)
        return "snapshot left after releaseResources";
    if (d.slotIndex >= 0 && d.slotIndex < gifAnimationSlots && animationSlots[d.slotIndex])
        return "still registered after releaseResources";
    return checkEmptied(d);
}

// How compositeAndRelease takes a stream through the displayer.
struct compositeRun {
    int32_t zoom = 1;
    int32_t origin = 0;    // the same for x and y
    int32_t allFrames = 1; // buildFrames' argument
    int32_t backdropWidth = 32, backdropHeight = 32;
    int animationTicks = 0; // passes of drawTick after the build, each one long enough to move on
    gifRules rules = gifRules::classic;
    uint64_t canvasPixelLimit = gifDefaultCanvasPixelLimit; // of the standard compositor
};

// Under standard rules, after the standard frames are built: the displayed frames cover
// every image once, in order; the canvas is the logical screen; only frame 0
// is built, into the one frame bitmap. The first thing found wrong, or "".
inline std::string checkStandardFrames(const gifDisplayer& d, int32_t built)
{
    const gifFrameSequence& sequence = d.standardFrames.sequence;
    if (uint64_t(d.screenDescriptor.width) * d.screenDescriptor.height > sequence.compositor.canvasPixelLimit) {
        if (!sequence.frames.empty() || sequence.compositor.pixels || built != 0 || d.frameCount != 0)
            return "a logical screen past the canvas limit was given a canvas or frames";
        return {};
    }
    uint32_t next = 0;
    for (const gifDisplayedFrame& frame : sequence.frames) {
        if (frame.firstImage != next || frame.imageCount == 0)
            return "displayed frames do not cover the images in order";
        next += frame.imageCount;
    }
    if (next != d.imageDescriptors.size())
        return "displayed frames cover " + std::to_string(next) + " of " +
               std::to_string(d.imageDescriptors.size()) + " images";
    const size_t screenPixels = size_t(d.screenDescriptor.width) * d.screenDescriptor.height;
    if (size_t(sequence.compositor.width) * sequence.compositor.height != screenPixels ||
        (screenPixels > 0 && !sequence.compositor.pixels))
        return "the canvas is not the logical screen";
    if (built != (sequence.frames.empty() ? 0 : 1) || d.frameCount != int32_t(sequence.frames.size()))
        return "buildFrame returned " + std::to_string(built) + " for " + std::to_string(sequence.frames.size()) +
               " frames";
    if (!sequence.frames.empty() && sequence.shownFrame != 0)
        return "the first frame is not the one shown after the build";
    for (int32_t g = 1; g < gifFrameSlots; ++g)
        if (d.frameBitmaps[g])
            return "a frame bitmap past the first under standard rules";
    return "";
}

// Under standard rules: every displayed frame of `reader` composited twice
// over, once as the compositor does and once with every image painted whole,
// never only where it differs from the image before. The first frame whose
// canvases differ, or "".
inline std::string checkRepeatsPaintAsWhole(gifReader& reader, uint64_t canvasPixelLimit)
{
    gifFrameSequence shortcut, whole;
    shortcut.compositor.canvasPixelLimit = whole.compositor.canvasPixelLimit = canvasPixelLimit;
    shortcut.open(reader);
    whole.open(reader);
    for (;;) {
        whole.compositor.forgetLastImage();
        const bool more = shortcut.next();
        if (more != whole.next())
            return "the frames painted whole are not as many";
        if (!more)
            return "";
        const gifStandardCompositor& a = shortcut.compositor;
        const gifStandardCompositor& b = whole.compositor;
        if (a.pixelCount() != b.pixelCount() || !std::equal(a.pixels, a.pixels + a.pixelCount(), b.pixels))
            return "frame " + std::to_string(shortcut.shownFrame) + " differs from the frame painted whole";
    }
}

// Parses `stream` into a new displayer aimed at a backdrop, as load does after
// reading a file, builds its frames, runs the animation ticks and releases it:
// the first thing found wrong (the checks above, then any surface byte not
// given back), or "".
inline std::string compositeAndRelease(std::vector<uint8_t> stream, const compositeRun& run)
{
    DeleteDC(CreateCompatibleDC(nullptr)); // the stock bitmap exists before the count
    const uint64_t surfacesBefore = surfaceBytesInUse();
    HBITMAP backdropBitmap = CreateCompatibleBitmap(nullptr, run.backdropWidth, run.backdropHeight);
    HDC backdrop = CreateCompatibleDC(nullptr);
    HGDIOBJ saved = SelectObject(backdrop, backdropBitmap);
    std::string problem;
    {
        messageCapture capture;
        gifDisplayer d(initialDecodeCapacity);
        d.zoom = run.zoom;
        d.originX = run.origin;
        d.originY = run.origin;
        d.targetDc = backdrop;
        d.rules = run.rules;
        d.standardFrames.sequence.compositor.canvasPixelLimit = run.canvasPixelLimit;
        int32_t parsed = d.parseStream(stream.data(), uint32_t(stream.size()));
        problem = run.rules == gifRules::standard ? checkStandardModel(d, parsed, capture.messages())
                                                  : checkParsedModel(d, parsed, capture.messages());
        if (!problem.empty())
            problem = "after the parse: " + problem;
        if (problem.empty() && run.rules == gifRules::standard) {
            problem = checkStandardFrames(d, d.standardFrames.buildFrame());
            for (int tick = 0; tick < run.animationTicks && problem.empty(); ++tick) {
                d.frameStartTick = GetTickCount() - 1000000;
                d.drawTick();
                if (d.frameCount > 0 && (d.currentFrame < 0 || d.currentFrame >= d.frameCount))
                    problem = "the shown frame " + std::to_string(d.currentFrame) + " is past the frames";
            }
            if (problem.empty())
                problem = checkRepeatsPaintAsWhole(d, run.canvasPixelLimit);
        } else if (problem.empty() && parsed == 1) {
            capture.clear();
            int32_t built = d.buildFrames(run.allFrames);
            problem = checkBuiltFrames(d, built, run.allFrames, capture.messages());
            // What the animation thread does on each pass, without the thread.
            for (int tick = 0; tick < run.animationTicks && problem.empty(); ++tick) {
                d.frameStartTick = GetTickCount() - 1000000;
                d.drawTick();
            }
        }
        d.releaseResources();
        if (problem.empty())
            problem = checkReleased(d);
    }
    SelectObject(backdrop, saved);
    DeleteDC(backdrop);
    DeleteObject(backdropBitmap);
    if (problem.empty() && surfaceBytesInUse() != surfacesBefore)
        problem =
            "surfaces not given back: " + std::to_string(int64_t(surfaceBytesInUse() - surfacesBefore)) + " bytes";
    return problem;
}

} // namespace gifChecks

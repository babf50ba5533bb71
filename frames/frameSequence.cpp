// Stepping through the displayed frames: each frame draws its images over the
// canvas the previous frame left.
#include "frames/frameSequence.h"

#include <string>

// The reader is kept by pointer and read again by next(), so it must outlive the stepping.
void gifFrameSequence::open(gifReader& source)
{
    reader = &source;
    plays = source.plays;
    loopExtension = source.loopExtension;
    scheduleFrames(source, loopExtension, frames);
    shownFrame = -1;
    result = 1;
    if (!compositor.begin(source)) {
        // Nothing can be shown without a canvas: no frames, and the reason.
        frames.clear();
        result = 0;
        std::string why = gifCanvasLimitProblem(source, compositor.canvasPixelLimit);
        source.warnings.push_back(why.empty() ? "no memory for the canvas" : why);
    }
}

int32_t gifFrameSequence::frameOfImage(uint32_t image) const
{
    // Subtracting after the lower-bound test avoids the overflow firstImage + imageCount could
    // have: in a frame {2, 2}, image 3 gives 1 and belongs, image 4 gives 2 and does not.
    for (uint32_t k = 0; k < frames.size(); ++k)
        if (image >= frames[k].firstImage && image - frames[k].firstImage < frames[k].imageCount)
            return int32_t(k);
    return -1;
}

bool gifFrameSequence::next()
{
    if (!reader || shownFrame + 1 >= int32_t(frames.size()))
        return false;
    const gifDisplayedFrame& frame = frames[size_t(shownFrame + 1)];
    firstImageCovered = false;
    for (uint32_t i = 0; i < frame.imageCount; ++i) {
        // A failed image does not end the frame: the rest are still drawn, and result stays 0
        // until the next open().
        if (compositor.drawImage(*reader, frame.firstImage + i) != 1)
            result = 0;
        if (i == 0)
            firstImageCovered = compositor.coveredCanvas;
    }
    ++shownFrame;
    return true;
}

// The schedule and result are kept, so next() starts again at frame 0 without another open().
void gifFrameSequence::reset()
{
    compositor.clear();
    shownFrame = -1;
}

bool gifFrameSequence::keepFirstFrame(gifKeptCanvas& into) const
{
    return shownFrame == 0 && compositor.keepCanvas(into);
}

bool gifFrameSequence::restartFrom(const gifKeptCanvas& kept, const gifCanvasRect& changedSince)
{
    if (!compositor.putBackCanvas(kept, changedSince))
        return false;
    // The canvas now stands as after frame 0, so next() goes on with frame 1; on failure
    // shownFrame is left as it was.
    shownFrame = 0;
    return true;
}

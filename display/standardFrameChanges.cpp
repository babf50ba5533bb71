// The standard frame sequence at zoom 1 copies on only what really changed from
// one shown frame to the next: frames that repaint every pixel are compared
// with a copy of the frame shown before, and a new play starts from frame 0
// as kept at the first restart, copied back where it differs from the frame
// the play ended on, instead of clearing the canvas and decoding again.
#include <new>

#include "display/gifDisplayer.h"
#include "frames/canvasDifference.h"

bool gifStandardFrameSequence::repaintsEveryPixel(int32_t frame) const
{
    if (frame < 0 || size_t(frame) >= sequence.frames.size())
        return false;
    const gifDisplayedFrame& shown = sequence.frames[size_t(frame)];
    for (uint32_t i = shown.firstImage; i - shown.firstImage < shown.imageCount; ++i) {
        const gifGraphicControl* control =
            i < displayer.graphicControls.size() ? displayer.graphicControls.at(i) : nullptr;
        if (control && control->transparencyFlag == 1)
            return false;
    }
    return true;
}

gifCanvasRect gifStandardFrameSequence::whatReallyChanged(const gifCanvasRect& area)
{
    // Images without a transparent index repaint their whole rectangle,
    // though often little of it differs from the frame before: there the
    // canvas is compared with the frame last shown, kept beside it. Frames
    // stored as changes (transparent where nothing changed) already say
    // what changed, and comparing them would cost more than it saves; so do
    // images that repeat the one before, which the compositor paints only
    // where their indices differ.
    const gifStandardCompositor& compositor = sequence.compositor;
    const bool compared = repaintsEveryPixel(displayer.currentFrame) && shownPixels.valid;
    const gifCanvasRect differs =
        compared ? copyWhatDiffers(compositor.pixels, shownPixels.pixels.data(), compositor.width, area) : area;
    const int32_t next = displayer.currentFrame + 1 < displayer.frameCount ? displayer.currentFrame + 1 : 0;
    if (compositor.keepsLastImage() || (next == 0 && restartsFromKeptFrame())) {
        // The next frame is compared by the compositor, or by the restart
        // with the frame 0 kept: no copy is needed.
        shownPixels = {};
    } else if (!repaintsEveryPixel(displayer.currentFrame) || !repaintsEveryPixel(next)) {
        shownPixels.valid = false;
    } else if (!compared) {
        // The next frame will be compared with this one.
        try {
            shownPixels.pixels.assign(compositor.pixels, compositor.pixels + compositor.pixelCount());
            shownPixels.valid = true;
        } catch (const std::bad_alloc&) {
            shownPixels = {};
        }
    }
    return differs;
}

void gifStandardFrameSequence::restartPlay()
{
    // Frame 0 comes out the same every play: it is copied back where it
    // differs from the frame the play ended on, and only that part counts
    // as changed.
    if (restartsFromKeptFrame() && sequence.restartFrom(firstFrame, changedSinceFirstFrame))
        return;
    sequence.reset();
    sequence.next();
    keepFirstFrame();
}

bool gifStandardFrameSequence::restartsFromKeptFrame() const
{
    return !firstFrame.pixels.empty() && paintsFrameDirectly() &&
           firstFrame.pixels.size() == sequence.compositor.pixelCount();
}

void gifStandardFrameSequence::keepFirstFrame()
{
    // Without the memory, or with a disposal 3 pending, none is kept and
    // frame 0 is built again each play.
    if (paintsFrameDirectly())
        sequence.keepFirstFrame(firstFrame);
}

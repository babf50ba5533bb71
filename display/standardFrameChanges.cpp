// The standard displayer at zoom 1 copies on only what really changed from
// one shown frame to the next: frames that repaint every pixel are compared
// with a copy of the frame shown before, and a new play starts from frame 0
// as kept at the first restart, copied back where it differs from the frame
// the play ended on, instead of clearing the canvas and decoding again.
#include <new>

#include "display/canvasDifference.h"
#include "display/gifDisplayer.h"

bool gifDisplayer::repaintsEveryPixel(int32_t frame) const
{
    if (frame < 0 || size_t(frame) >= standardFrames.frames.size())
        return false;
    const gifDisplayedFrame& shown = standardFrames.frames[size_t(frame)];
    for (uint32_t i = shown.firstImage; i - shown.firstImage < shown.imageCount; ++i) {
        const gifGraphicControl* control = i < graphicControls.size() ? graphicControls.at(i) : nullptr;
        if (control && control->transparencyFlag == 1)
            return false;
    }
    return true;
}

gifCanvasRect gifDisplayer::whatReallyChanged(const gifCanvasRect& area)
{
    // Images without a transparent index repaint their whole rectangle,
    // though often little of it differs from the frame before: there the
    // canvas is compared with the frame last shown, kept beside it. Frames
    // stored as changes (transparent where nothing changed) already say
    // what changed, and comparing them would cost more than it saves; so do
    // images that repeat the one before, which the compositor paints only
    // where their indices differ.
    const gifStandardCompositor& compositor = standardFrames.compositor;
    const bool compared = repaintsEveryPixel(currentFrame) && standardShownPixels.valid;
    const gifCanvasRect differs =
        compared ? copyWhatDiffers(compositor.pixels, standardShownPixels.pixels.data(), compositor.width, area)
                 : area;
    const int32_t next = currentFrame + 1 < frameCount ? currentFrame + 1 : 0;
    if (compositor.keepsLastImage() || (next == 0 && restartsFromKeptFrame())) {
        // The next frame is compared by the compositor, or by the restart
        // with the frame 0 kept: no copy is needed.
        standardShownPixels = {};
    } else if (!repaintsEveryPixel(currentFrame) || !repaintsEveryPixel(next)) {
        standardShownPixels.valid = false;
    } else if (!compared) {
        // The next frame will be compared with this one.
        try {
            standardShownPixels.pixels.assign(compositor.pixels, compositor.pixels + compositor.pixelCount());
            standardShownPixels.valid = true;
        } catch (const std::bad_alloc&) {
            standardShownPixels = {};
        }
    }
    return differs;
}

void gifDisplayer::restartStandardPlay()
{
    gifStandardCompositor& compositor = standardFrames.compositor;
    const bool nothingUntaken = compositor.changed.area.width == 0 || compositor.changed.area.height == 0;
    if (restartsFromKeptFrame() && nothingUntaken) {
        // Frame 0 comes out the same every play: it is copied back where
        // it differs from the frame the play ended on, and only that part
        // counts as changed.
        const gifCanvasRect differs = copyWhatDiffers(standardFirstFrame.canvas.data(), compositor.pixels,
                                                      compositor.width, standardFirstFrame.changedSince);
        compositor.pendingDisposal = standardFirstFrame.disposal;
        compositor.pendingRect = standardFirstFrame.rect;
        compositor.changed = {differs, differs};
        compositor.putBackLastImage(standardFirstFrame.image);
        standardFrames.shownFrame = 0;
        return;
    }
    standardFrames.reset();
    standardFrames.next();
    keepStandardFirstFrame();
}

bool gifDisplayer::restartsFromKeptFrame() const
{
    return !standardFirstFrame.canvas.empty() && paintsStandardFrameDirectly() &&
           standardFirstFrame.canvas.size() == standardFrames.compositor.pixelCount();
}

void gifDisplayer::keepStandardFirstFrame()
{
    const gifStandardCompositor& compositor = standardFrames.compositor;
    // A disposal 3 pending would need the saved rectangle kept too: such a
    // frame 0 is built again each play.
    if (!paintsStandardFrameDirectly() || standardFrames.shownFrame != 0 || compositor.pendingDisposal == 3)
        return;
    try {
        standardFirstFrame.canvas.assign(compositor.pixels, compositor.pixels + compositor.pixelCount());
    } catch (const std::bad_alloc&) {
        standardFirstFrame.canvas = {};
        return;
    }
    standardFirstFrame.disposal = compositor.pendingDisposal;
    standardFirstFrame.rect = compositor.pendingRect;
    // Without the memory none is kept, and frame 1 is painted whole after each restart.
    compositor.copyLastImage(standardFirstFrame.image);
}

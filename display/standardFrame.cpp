// The displayer under standard rules: one frame bitmap, brought up to date
// from the standard compositor's canvas, where it changed, when the
// animation reaches the next frame.
// Where the canvas is transparent the window's own content shows, from the
// snapshot taken at load; opaque canvas pixels become zoom x zoom squares.
#include <algorithm>

#include "display/framePainter.h"
#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "frames/rgbaPixel.h"
#include "platform/software/surfaceAccess.h"

namespace {

// The opaque pixels of `area` of `canvas` (`width` pixels a row) as zoom x
// zoom squares over the surface's pixels, clipped to the surface.
void paintCanvas(const surfacePixels& surface, const std::vector<uint32_t>& canvas, uint32_t width,
                 const gifCanvasRect& area, int32_t zoom)
{
    const uint64_t surfaceRows = uint64_t(surface.height) / zoom;
    const uint64_t surfaceColumns = uint64_t(surface.width) / zoom;
    if (area.top >= surfaceRows || area.left >= surfaceColumns)
        return;
    const uint32_t bottom = uint32_t(std::min<uint64_t>(area.top + area.height, surfaceRows));
    const uint32_t columns = uint32_t(std::min<uint64_t>(area.width, surfaceColumns - area.left));
    for (uint32_t y = area.top; y < bottom; ++y) {
        const uint32_t* from = canvas.data() + size_t(y) * width + area.left;
        uint32_t* line = surface.pixels + size_t(y) * zoom * surface.pitch + size_t(area.left) * zoom;
        if (zoom == 1) {
            // The common case, one pixel each, without a fill per pixel.
            for (uint32_t x = 0; x < columns; ++x)
                if (rgbaOpaque(from[x]))
                    line[x] = rgbaToSurfacePixel(from[x]);
            continue;
        }
        for (uint32_t x = 0; x < columns; ++x)
            if (rgbaOpaque(from[x]))
                std::fill_n(line + size_t(x) * zoom, zoom, rgbaToSurfacePixel(from[x]));
        // The first device row of the squares is done: the others repeat it.
        for (int32_t copy = 1; copy < zoom; ++copy)
            std::copy_n(line, size_t(columns) * zoom, line + size_t(copy) * surface.pitch);
    }
}

} // namespace

int32_t gifDisplayer::buildStandardFrame()
{
    const int64_t frameWidth64 = int64_t(screenDescriptor.width) * zoom;
    const int64_t frameHeight64 = int64_t(screenDescriptor.height) * zoom;
    const int32_t canvasWidth = deviceExtent(originX + frameWidth64);
    const int32_t canvasHeight = deviceExtent(originY + frameHeight64);
    createMemorySurface(targetDc, canvasWidth, canvasHeight, snapshotBitmap, snapshotDc, snapshotSavedObject);
    if (snapshotBitmap)
        BitBlt(snapshotDc, 0, 0, canvasWidth, canvasHeight, targetDc, 0, 0, SRCCOPY);

    standardFrames.open(*this);
    playsDone = 0;
    frameCount = int32_t(std::min<uint32_t>(standardFrames.frameCount(), INT32_MAX));
    if (frameCount == 0)
        return 0;
    createMemorySurface(targetDc, deviceExtent(frameWidth64), deviceExtent(frameHeight64), frameBitmaps[0],
                        frameDcs[0], frameSavedObjects[0]);
    standardFrames.next();
    showStandardFrame();
    return 1;
}

void gifDisplayer::showStandardFrame()
{
    currentFrame = standardFrames.shownFrame;
    frameDelays[0] = playbackDelayMs(standardFrames.frames[size_t(currentFrame)].delayMs);
    // A frame surface that could not be made is neither drawn into nor read.
    if (!frameBitmaps[0])
        return;
    // The bitmap keeps the frame before: only what the canvas changed since
    // is put back from the snapshot and painted again, and a frame that
    // changed nothing is left as it is.
    gifStandardCompositor& compositor = standardFrames.compositor;
    const gifCanvasRect changed = compositor.takeChanged();
    if (changed.width == 0 || changed.height == 0)
        return;
    const int32_t left = deviceExtent(int64_t(changed.left) * zoom);
    const int32_t top = deviceExtent(int64_t(changed.top) * zoom);
    const int32_t width = deviceExtent(int64_t(changed.width) * zoom);
    const int32_t height = deviceExtent(int64_t(changed.height) * zoom);
    if (snapshotBitmap)
        BitBlt(frameDcs[0], left, top, width, height, snapshotDc, deviceExtent(int64_t(originX) + left),
               deviceExtent(int64_t(originY) + top), SRCCOPY);
    accessBitmapPixels(frameBitmaps[0], true, [&](const surfacePixels& surface) {
        paintCanvas(surface, compositor.canvas, compositor.width, changed, zoom);
    });
}

bool gifDisplayer::advanceStandardFrame()
{
    if (standardFrames.frameCount() == 0)
        return false;
    if (!standardFrames.next()) {
        // The play just ended. Counted once: a finished animation stays put.
        if (standardFrames.plays != 0 && playsDone + 1 >= standardFrames.plays) {
            playsDone = standardFrames.plays;
            return false;
        }
        ++playsDone;
        standardFrames.reset();
        standardFrames.next();
    }
    showStandardFrame();
    return true;
}

void gifDisplayer::goToFrame(int32_t frame)
{
    if (frame < 0 || frame >= frameCount)
        return;
    if (rules != gifRules::standard) {
        currentFrame = frame;
        return;
    }
    if (frame == standardFrames.shownFrame)
        return;
    // Frames are built only forwards, each on the one before it.
    if (frame < standardFrames.shownFrame)
        standardFrames.reset();
    while (standardFrames.shownFrame < frame && standardFrames.next()) {
    }
    showStandardFrame();
}

uint32_t gifDisplayer::delayOfFrame(int32_t frame) const
{
    if (frame < 0 || frame >= frameCount)
        return 0;
    if (rules == gifRules::standard)
        return playbackDelayMs(standardFrames.frames[size_t(frame)].delayMs);
    return frame < gifFrameSlots ? frameDelays[frame] : 0;
}

// Snapshots of a compositor's canvas: the pixels and the state carried to
// the next image, copied out and put back, for readers that seek.
#include <algorithm>
#include <new>

#include "frames/standardCompositor.h"

bool gifStandardCompositor::takeSnapshot(gifCompositorSnapshot& into) const
{
    try {
        into.pixels.assign(pixels, pixels + (pixels ? pixelCount() : 0));
        into.savedRect = savedRect;
    } catch (const std::bad_alloc&) {
        return false;
    }
    into.pendingDisposal = pendingDisposal;
    into.pendingRect = pendingRect;
    into.clearPending = clearPending;
    into.keptLastImage = keepsLastImage();
    return !into.keptLastImage || copyLastImage(into.lastImage);
}

void gifStandardCompositor::putBackSnapshot(const gifCompositorSnapshot& from)
{
    if (pixels && from.pixels.size() == pixelCount())
        std::copy(from.pixels.begin(), from.pixels.end(), pixels);
    pendingDisposal = from.pendingDisposal;
    pendingRect = from.pendingRect;
    clearPending = from.clearPending;
    try {
        savedRect = from.savedRect;
    } catch (const std::bad_alloc&) {
        // The rectangle to put back cannot be had: the next image is drawn
        // without that disposal rather than from a broken copy.
        savedRect.clear();
        pendingDisposal = 0;
    }
    if (from.keptLastImage)
        putBackLastImage(from.lastImage);
    else
        forgetLastImage();
}

// What a compositor's canvas carries to the next image, copied out and put
// back, and the part of the canvas the next images may change: for readers
// that seek, which keep the canvas's pixels themselves.
#include <algorithm>
#include <new>

#include "frames/standardCompositor.h"

bool gifStandardCompositor::takeCarry(gifCompositorCarry& into) const
{
    const size_t saved = pendingDisposal == 3 ? size_t(pendingRect.width) * pendingRect.height : 0;
    try {
        into.savedRect.assign(savedRect.begin(), savedRect.begin() + std::ptrdiff_t(saved));
    } catch (const std::bad_alloc&) {
        return false;
    }
    into.pendingDisposal = pendingDisposal;
    into.pendingRect = pendingRect;
    into.clearPending = clearPending;
    into.keptLastImage = keepsLastImage();
    return !into.keptLastImage || copyLastImage(into.lastImage);
}

void gifStandardCompositor::putBackCarry(const gifCompositorCarry& from)
{
    pendingDisposal = from.pendingDisposal;
    pendingRect = from.pendingRect;
    clearPending = from.clearPending;
    try {
        if (savedRect.size() < from.savedRect.size())
            savedRect.resize(from.savedRect.size());
        std::copy(from.savedRect.begin(), from.savedRect.end(), savedRect.begin());
    } catch (const std::bad_alloc&) {
        // The rectangle to put back cannot be had: the next image is drawn
        // without that disposal rather than from a broken copy.
        pendingDisposal = 0;
    }
    if (from.keptLastImage)
        putBackLastImage(from.lastImage);
    else
        forgetLastImage();
}

gifCanvasRect gifStandardCompositor::areaToChange(const gifReader& reader, uint32_t firstImage,
                                                  uint32_t count) const
{
    if (clearPending)
        return {0, 0, width, height};
    gifCanvasRect area;
    if (pendingDisposal == 2 || pendingDisposal == 3)
        area = pendingRect;
    // Each image's own disposal lies within its rectangle, which the next
    // image's drawing takes in.
    for (uint32_t image = firstImage; image < firstImage + count && image < reader.imageDescriptors.size();
         ++image) {
        const gifImageDescriptor& d = *reader.imageDescriptors.at(image);
        if (d.left >= width || d.top >= height)
            continue;
        growToInclude(area, {d.left, d.top, std::min<uint32_t>(d.width, width - d.left),
                             std::min<uint32_t>(d.height, height - d.top)});
    }
    return area;
}

// The caller's limits against a stream as the rule set in use reads it,
// before any frame's pixels are made: the screen and each image by their
// pixels, the images by their count and their pixels together, the frames
// of one play by their count and their RGBA bytes, and what the call will
// hold at once.
#include <algorithm>
#include <string>

#include "gif/gifLimits.h"
#include "pellandor/readerState.h"

namespace pellandor {
namespace {

std::uint64_t screenPixels(const gifReader& parsed)
{
    return std::uint64_t(parsed.screenDescriptor.width) * parsed.screenDescriptor.height;
}

} // namespace

std::string screenWithinLimits(const gifReader& parsed, const limits& bounds)
{
    const std::uint64_t pixels = screenPixels(parsed);
    if (pixels <= bounds.pixelsPerFrame)
        return "";
    return gifLimitPassed(
        "pixelsPerFrame", bounds.pixelsPerFrame,
        "a frame of " + gifExtentText(parsed.screenDescriptor.width, parsed.screenDescriptor.height) + " pixels");
}

void tallyImages(const gifReader& parsed, const limits& bounds, imageTally& tally)
{
    for (; tally.images < parsed.imageDescriptors.size(); ++tally.images) {
        const std::uint32_t image = tally.images;
        const gifImageDescriptor& descriptor = *parsed.imageDescriptors.at(image);
        const std::uint64_t pixels = std::uint64_t(descriptor.width) * descriptor.height;
        if (pixels > bounds.pixelsPerFrame && tally.overFrame.empty())
            tally.overFrame = gifLimitPassed("pixelsPerFrame", bounds.pixelsPerFrame,
                                             "image " + std::to_string(image) + " of " +
                                                 gifExtentText(descriptor.width, descriptor.height) + " pixels");
        tally.pixels += pixels;
        tally.largest = std::max(tally.largest, pixels);
        const gifGraphicControl* control =
            image < parsed.graphicControls.size() ? parsed.graphicControls.at(image) : nullptr;
        if (control && control->disposalMethod == 3)
            tally.restoredBytes = std::max(tally.restoredBytes, pixels * 4);
    }
}

std::string imagesWithinLimits(const gifReader& parsed, const limits& bounds)
{
    imageTally fresh;
    return imagesWithinLimits(parsed, bounds, fresh);
}

std::string imagesWithinLimits(const gifReader& parsed, const limits& bounds, imageTally& tally)
{
    const std::uint32_t images = parsed.imageDescriptors.size();
    if (images > bounds.images)
        return gifLimitPassed("images", bounds.images, std::to_string(images) + " images");
    tallyImages(parsed, bounds, tally);
    if (!tally.overFrame.empty())
        return tally.overFrame;
    if (tally.pixels > bounds.decodedPixels)
        return gifLimitPassed("decodedPixels", bounds.decodedPixels,
                              std::to_string(tally.pixels) + " pixels in " + std::to_string(images) + " images");
    return "";
}

std::string framesWithinLimits(std::uint64_t frames, const gifReader& parsed, const limits& bounds)
{
    if (frames > bounds.frames)
        return gifLimitPassed("frames", bounds.frames, std::to_string(frames) + " frames");
    // A frame holds at most 2^32 pixels, 2^34 bytes: past 2^29 frames (a
    // stream of 4 GiB or more, fed in pieces) the product could wrap.
    const std::uint64_t frameBytes = screenPixels(parsed) * 4;
    if (frameBytes > 0 && frames > UINT64_MAX / frameBytes)
        return gifLimitPassed("decodedBytes", bounds.decodedBytes,
                              "more bytes of RGBA than 64 bits count in " + std::to_string(frames) + " frames");
    const std::uint64_t bytes = frames * frameBytes;
    if (bytes > bounds.decodedBytes)
        return gifLimitPassed("decodedBytes", bounds.decodedBytes,
                              std::to_string(bytes) + " bytes of RGBA in " + std::to_string(frames) + " frames");
    return "";
}

std::string heldWithinLimits(std::uint64_t bytes, const std::string& what, const limits& bounds)
{
    if (bytes <= bounds.heldBytes)
        return "";
    return gifLimitPassed("heldBytes", bounds.heldBytes, std::to_string(bytes) + " bytes held at once by " + what);
}

gifLimits readerLimits(const limits& bounds)
{
    gifLimits given = gifLimits::none();
    given.images = bounds.images;
    given.decodedPixels = bounds.decodedPixels;
    return given;
}

} // namespace pellandor

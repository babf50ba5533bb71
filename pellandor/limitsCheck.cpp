// The caller's limits against a parsed stream, before any frame's pixels are
// made: the screen and each image by their pixels, then the frames of one
// play by their count and their RGBA bytes.
#include <string>

#include "pellandor/readerState.h"

namespace pellandor {
namespace {

std::uint64_t screenPixels(const gifReader& parsed)
{
    return std::uint64_t(parsed.screenDescriptor.width) * parsed.screenDescriptor.height;
}

std::string passed(const char* limit, std::uint64_t bound, const std::string& what)
{
    return std::string("limit ") + limit + " (" + std::to_string(bound) + ") passed: " + what;
}

} // namespace

std::string screenWithinLimits(const gifReader& parsed, const limits& bounds)
{
    const std::uint64_t pixels = screenPixels(parsed);
    if (pixels <= bounds.pixelsPerFrame)
        return "";
    return passed("pixelsPerFrame", bounds.pixelsPerFrame,
                  "a frame of " + std::to_string(parsed.screenDescriptor.width) + " x " +
                      std::to_string(parsed.screenDescriptor.height) + " pixels");
}

std::string imagesWithinLimits(const gifReader& parsed, const limits& bounds)
{
    for (std::uint32_t image = 0; image < parsed.imageDescriptors.size(); ++image) {
        const gifImageDescriptor& descriptor = *parsed.imageDescriptors.at(image);
        const std::uint64_t pixels = std::uint64_t(descriptor.width) * descriptor.height;
        if (pixels > bounds.pixelsPerFrame)
            return passed("pixelsPerFrame", bounds.pixelsPerFrame,
                          "image " + std::to_string(image) + " of " + std::to_string(descriptor.width) + " x " +
                              std::to_string(descriptor.height) + " pixels");
    }
    return "";
}

std::string framesWithinLimits(std::uint64_t frames, const gifReader& parsed, const limits& bounds)
{
    if (frames > bounds.frames)
        return passed("frames", bounds.frames, std::to_string(frames) + " frames");
    // A stream under 4 GiB lists fewer than 2^29 images (each takes at least
    // 10 bytes), each frame at most 2^32 pixels: the product stays below 2^63.
    const std::uint64_t bytes = frames * screenPixels(parsed) * 4;
    if (bytes > bounds.decodedBytes)
        return passed("decodedBytes", bounds.decodedBytes,
                      std::to_string(bytes) + " bytes of RGBA in " + std::to_string(frames) + " frames");
    return "";
}

} // namespace pellandor

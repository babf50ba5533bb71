// The hostile streams of hostileStreams.h.
#include "tools/gifgen/hostileStreams.h"

#include "tools/gifwrite/gifWriter.h"

namespace {

gifWriter onScreen(uint16_t width, uint16_t height)
{
    gifWriter w;
    w.header().screen({.width = width, .height = height, .globalTable = gifGrayPalette(4)});
    return w;
}

// Index 0 repeated width x height times, two-bit codes growing to 12 bits
// and then frozen: each code then stands for about 4,000 pixels.
std::vector<uint8_t> runData(uint16_t width, uint16_t height)
{
    return gifLzwRun(uint64_t(width) * height, {.minimumCodeSize = 2, .clearWhenFull = false});
}

} // namespace

std::vector<uint8_t> lzwRunImage(uint16_t width, uint16_t height)
{
    gifWriter w = onScreen(width, height);
    w.imageDescriptor({.width = width, .height = height}).imageData(2, runData(width, height));
    return w.trailer().bytes;
}

std::vector<uint8_t> classicBomb()
{
    gifWriter w = onScreen(1, 1);
    const std::vector<uint8_t> data = runData(8192, 8192);
    for (int i = 0; i < 127; ++i)
        w.imageDescriptor({.width = 8192, .height = 8192}).imageData(2, data);
    return w.trailer().bytes;
}

std::vector<uint8_t> millionImages() { return onePixelImages(1000000); }

std::vector<uint8_t> onePixelImages(uint32_t count)
{
    gifWriter w = onScreen(1, 1);
    const std::vector<uint8_t> data = gifLzwEncode({1}, {.minimumCodeSize = 2});
    for (uint32_t i = 0; i < count; ++i)
        w.imageDescriptor({}).imageData(2, data);
    return w.trailer().bytes;
}

std::vector<uint8_t> strayByteStream(uint16_t side)
{
    gifWriter w = onScreen(side, side);
    for (int i = 0; i < 64; ++i) {
        const size_t control = w.bytes.size();
        w.graphicControl({.delayTime = 10}).image({}, {uint8_t(i % 4)});
        if (i == 1)
            w.bytes[control] = 0; // the stray byte, in place of the extension introducer
    }
    return w.trailer().bytes;
}

std::vector<uint8_t> emptyScreenStream(uint16_t width, uint16_t height)
{
    gifWriter w = onScreen(width, height);
    w.image({}, {1});
    return w.trailer().bytes;
}

const std::vector<hostileStream>& hostileStreams()
{
    static const std::vector<hostileStream> streams = {
        {"run-65535", "one 65535 x 65535 image of one LZW run", [] { return lzwRunImage(65535, 65535); }},
        {"run-8192", "one 8192 x 8192 image of one LZW run", [] { return lzwRunImage(8192, 8192); }},
        {"classic-bomb", "127 images of 8192 x 8192 on a 1 x 1 screen", classicBomb},
        {"million-images", "a million one-pixel images", millionImages},
        {"stray-byte", "64 frames of 4096 x 4096 for the classic rules, 1 for the standard",
         [] { return strayByteStream(4096); }},
        {"empty-screen", "one pixel on a 0 x 5 screen", [] { return emptyScreenStream(0, 5); }},
    };
    return streams;
}

// The streams of the C interface, incremental and seeking tests.
#include "tests/api/streamCases.h"

#include <ostream>

#include "tests/api/apiFixtures.h"
#include "tools/gifwrite/gifLzwEncoder.h"
#include "tools/gifwrite/gifWriter.h"

// Builds the stream image by image, with every choice taken from the frame number, so each call
// gives the same bytes. The first image covers the canvas in index 1 and has no graphic control;
// each later one draws a small square over what the disposals before it left.
std::vector<std::uint8_t> longAnimation()
{
    constexpr int width = 24, height = 16, frames = 60;
    gifWriter w;
    w.header();
    w.screen({.width = width, .height = height, .globalTable = gifGrayPalette(8)});
    w.image({.width = width, .height = height}, std::vector<std::uint8_t>(width * height, 1));
    for (int f = 1; f < frames; ++f) {
        // A square moving across, with each disposal in turn and every
        // third image transparent where its index is 0.
        const int side = 4 + f % 5;
        // The modulus keeps the square inside the canvas: at f = 10 the side is 4, so left is 30 %
        // 20 = 10 and top 20 % 12 = 8.
        const auto left = std::uint16_t((f * 3) % (width - side));
        const auto top = std::uint16_t((f * 2) % (height - side));
        std::vector<std::uint8_t> indices(std::size_t(side * side));
        for (int p = 0; p < side * side; ++p)
            indices[std::size_t(p)] = std::uint8_t((p + f) % 8);
        // Disposal repeats every 4 frames and transparency every 3, so all twelve pairings occur
        // within 12 frames. Every seventh frame has delay 0.
        w.graphicControl({.disposalMethod = std::uint8_t(f % 4),
                          .transparencyFlag = std::uint8_t(f % 3 == 0),
                          .delayTime = std::uint16_t(f % 7 ? 5 : 0),
                          .transparentIndex = 0});
        w.image({.left = left, .top = top, .width = std::uint16_t(side), .height = std::uint16_t(side)}, indices);
    }
    w.trailer();
    return w.bytes;
}

std::vector<std::uint8_t> keyFrameAnimation()
{
    constexpr int width = 24, height = 16, frames = 40;
    const gifFrame whole = {.width = width, .height = height};
    // Runs of five pixels stepping through all eight indices, so a whole image holds index 0 and
    // has see-through pixels once its transparency flag is set.
    const auto wholeIndices = [](int f) {
        std::vector<std::uint8_t> indices(width * height);
        for (std::size_t p = 0; p < indices.size(); ++p)
            indices[p] = std::uint8_t((p / 5 + std::size_t(f)) % 8);
        return indices;
    };
    gifWriter w;
    w.header();
    w.screen({.width = width, .height = height, .globalTable = gifGrayPalette(8)});
    for (int f = 0; f < frames; ++f) {
        // The other whole images fall on multiples of 6, where 1 + f % 3 is 1, so they stay on the
        // canvas. Frame 10 gets 1 + 10 % 3 = 2 and is cleared after showing.
        const std::uint8_t disposal = f == 15 ? 3 : f == 24 ? 2 : f == 20 ? 1 : std::uint8_t(1 + f % 3);
        w.graphicControl({.disposalMethod = disposal,
                          .transparencyFlag = std::uint8_t(f == 10 || f == 24),
                          .delayTime = 4,
                          .transparentIndex = 0});
        if (f == 20) {
            // Covering in its descriptor, but its data ends halfway.
            std::vector<std::uint8_t> half = wholeIndices(f);
            // 192 of the 384 indices remain, the upper 8 of 16 rows.
            half.resize(half.size() / 2);
            // Descriptor and data are written separately so that their sizes can disagree. The
            // code size 3 matches the eight colours and must be the same in both places.
            w.imageDescriptor(whole).imageData(3, gifLzwEncode(half, {.minimumCodeSize = 3}));
        } else if (f % 6 == 0 || f == 10 || f == 15 || f == 24) {
            w.image(whole, wholeIndices(f));
        } else {
            const int side = 3 + f % 4;
            // One solid colour from 1 to 7, never the transparent index 0.
            std::vector<std::uint8_t> indices(std::size_t(side * side), std::uint8_t(f % 7 + 1));
            w.image({.left = std::uint16_t((f * 5) % (width - side)),
                     .top = std::uint16_t((f * 3) % (height - side)),
                     .width = std::uint16_t(side),
                     .height = std::uint16_t(side)},
                    indices);
        }
    }
    w.trailer();
    return w.bytes;
}

std::vector<streamCase> streamCases()
{
    std::vector<streamCase> cases;
    for (const std::string& name : foreignGifs())
        cases.push_back({name, fileBytes(foreignFolder() / name)});
    // Tests are named after these strings, so each must stay distinct.
    cases.push_back({"generated-60-frames", longAnimation()});
    cases.push_back({"generated-key-frames", keyFrameAnimation()});
    return cases;
}

std::vector<pellandor::frame> wholeFrames(const std::vector<std::uint8_t>& bytes)
{
    pellandor::frameReader reader(bytes.data(), bytes.size());
    std::vector<pellandor::frame> frames;
    pellandor::frame f{};
    // One frame object is refilled on each pass; the vector keeps copies.
    while (reader.next(f))
        frames.push_back(f);
    return frames;
}

void PrintTo(const streamCase& c, std::ostream* out) { *out << c.name; }

// The placement options of the gifframes commands that run the display
// layer (see displayCommands.h), the same in `render`, `animate` and `play`.
#include "tools/gifframes/displayCommands.h"

#include "gif/gifReader.h"
#include "tools/gifframes/rulesOption.h"

// Turns the text of the placement options into a displayPlacement and works out the sizes that
// follow from it and from the stream. The option handlers write straight into the caller's
// placement through a reference, so it must outlive every parse of the line. A canvas size from
// canvasSizeOf can then go with that placement to frameSizeFits, which refuses a frame too large
// to make.
void addPlacementOptions(commandLine& line, displayPlacement& placement, bool withAt)
{
    line.option("--zoom", "a whole number from 1 to " + std::to_string(largestZoom),
                [&placement](const std::string& value) {
                    return parseWholeIn(value, int32_t(1), largestZoom, placement.zoom);
                });
    addRulesOption(line, placement.rules);
    if (!withAt)
        return;
    line.option("--at", "X,Y (whole numbers from 0 to " + std::to_string(largestOffset) + ")",
                [&placement](const std::string& value) {
                    // The text splits at the first comma: "3,40" gives x 3 and y 40, and a value
                    // without a comma is refused.
                    const size_t comma = value.find(',');
                    return comma != std::string::npos &&
                           parseWholeIn(value.substr(0, comma), int32_t(0), largestOffset, placement.x) &&
                           parseWholeIn(value.substr(comma + 1), int32_t(0), largestOffset, placement.y);
                });
}

bool frameSizeFits(uint64_t width, uint64_t height, const displayPlacement& placement, uint64_t& pixels,
                   std::string& problem)
{
    uint64_t zoomedWidth = 0, zoomedHeight = 0;
    // The chain stops at the first overflow, so `pixels` means something only when true is
    // returned. For 100 x 50 at zoom 2 and offset 10,0 it is 210 x 100 = 21000.
    bool overflow = __builtin_mul_overflow(width, uint64_t(placement.zoom), &zoomedWidth) ||
                    __builtin_mul_overflow(height, uint64_t(placement.zoom), &zoomedHeight) ||
                    __builtin_add_overflow(zoomedWidth, uint64_t(placement.x), &zoomedWidth) ||
                    __builtin_add_overflow(zoomedHeight, uint64_t(placement.y), &zoomedHeight) ||
                    __builtin_mul_overflow(zoomedWidth, zoomedHeight, &pixels);
    // The limit itself still fits.
    if (!overflow && pixels <= largestFramePixels)
        return true;
    problem = "a frame of " + std::to_string(zoomedWidth) + " x " + std::to_string(zoomedHeight) + " pixels (" +
              std::to_string(width) + " x " + std::to_string(height) + " at zoom " +
              std::to_string(placement.zoom) + ") passes the limit of " + std::to_string(largestFramePixels) +
              " pixels";
    return false;
}

screenSize screenSizeOf(const std::vector<uint8_t>& stream)
{
    if (stream.size() < 10)
        return {};
    // Width and height follow the six header bytes, low byte first: 0x40 0x01 is 320.
    return {uint32_t(stream[6]) | uint32_t(stream[7]) << 8, uint32_t(stream[8]) | uint32_t(stream[9]) << 8};
}

screenSize canvasSizeOf(const std::vector<uint8_t>& stream, gifRules rules)
{
    // parseStream takes a 32-bit length, so a longer stream gets the plain header's answer.
    if (!gifSwitchesOf(rules).canvasGrowsToFirstImage || stream.size() > UINT32_MAX)
        return screenSizeOf(stream);
    gifReader reader(initialDecodeCapacity);
    reader.rules = rules;
    if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1)
        return screenSizeOf(stream);
    return {reader.screenDescriptor.width, reader.screenDescriptor.height};
}

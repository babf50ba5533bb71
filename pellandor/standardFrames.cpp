// The standard and gif89a rules behind frameReader: the stream parsed by the
// component's reader, the limits checked on what it lists, then each frame
// built by the frame sequence on its one canvas and copied out.
#include <cstring>

#include "pellandor/readerState.h"

namespace pellandor {

void openStandard(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length)
{
    self.reader = std::make_unique<gifReader>(initialDecodeCapacity);
    gifReader& reader = *self.reader;
    reader.rules = gifRulesOf(self.ruleSet);
    const int32_t parsed = reader.parseStream(bytes, length);
    self.warnings = reader.warnings;
    self.readerWarningsSeen = reader.warnings.size();
    self.width = reader.screenDescriptor.width;
    self.height = reader.screenDescriptor.height;
    self.plays = reader.plays;
    if (parsed != 1)
        return self.fail("not a GIF stream with an image in it");

    std::string over = screenWithinLimits(reader, self.bounds);
    if (over.empty())
        over = imagesWithinLimits(reader, self.bounds);
    if (!over.empty())
        return self.fail(over);
    self.sequence.open(reader);
    over = framesWithinLimits(self.sequence.frameCount(), reader, self.bounds);
    if (!over.empty())
        return self.fail(over);
}

bool nextStandard(frameReader::state& self, frame& out)
{
    gifFrameSequence& sequence = self.sequence;
    if (!sequence.next())
        return false;
    // New warnings of the images just drawn, in the order found.
    const std::vector<std::string>& found = self.reader->warnings;
    self.warnings.insert(self.warnings.end(), found.begin() + std::ptrdiff_t(self.readerWarningsSeen),
                         found.end());
    self.readerWarningsSeen = found.size();

    const gifStandardCompositor& canvas = sequence.compositor;
    out.rgba.resize(std::size_t(canvas.width) * canvas.height * 4);
    if (canvas.pixels)
        std::memcpy(out.rgba.data(), canvas.pixels, out.rgba.size());
    out.delayMs = std::int32_t(sequence.frames[std::size_t(sequence.shownFrame)].delayMs);
    self.index = sequence.shownFrame;
    return true;
}

} // namespace pellandor

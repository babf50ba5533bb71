// The standard rules behind frameReader: the stream parsed by the
// component's reader, the limits checked on what it lists, then each frame
// built by the frame sequence on its one canvas, with what it changed.
#include "pellandor/readerState.h"

namespace pellandor {

bool parseStandard(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length)
{
    self.reader = std::make_unique<gifReader>(initialDecodeCapacity);
    gifReader& reader = *self.reader;
    reader.rules = gifRules::standard;
    const int32_t parsed = reader.parseStream(bytes, length);
    self.warnings = reader.warnings;
    self.readerWarningsSeen = reader.warnings.size();
    self.width = reader.screenDescriptor.width;
    self.height = reader.screenDescriptor.height;
    self.plays = reader.plays;
    if (parsed != 1) {
        const result why = whyNoImage(bytes, length);
        self.fail(why, describe(why));
        return false;
    }

    std::string over = screenWithinLimits(reader, self.bounds);
    if (over.empty())
        over = imagesWithinLimits(reader, self.bounds);
    if (!over.empty()) {
        self.failLimit(over);
        return false;
    }
    return true;
}

bool framedWithinLimits(frameReader::state& self)
{
    const std::string over = framesWithinLimits(self.sequence.frameCount(), *self.reader, self.bounds);
    if (!over.empty())
        self.failLimit(over);
    return over.empty();
}

void openStandard(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length)
{
    if (!parseStandard(self, bytes, length))
        return;
    self.sequence.open(*self.reader);
    framedWithinLimits(self);
}

bool advanceStandard(frameReader::state& self)
{
    if (self.seekInterval == 0)
        planSeeking(self);
    gifFrameSequence& sequence = self.sequence;
    if (!sequence.next())
        return false;
    // New warnings of the images just drawn, in the order found.
    const std::vector<std::string>& found = self.reader->warnings;
    self.warnings.insert(self.warnings.end(), found.begin() + std::ptrdiff_t(self.readerWarningsSeen),
                         found.end());
    self.readerWarningsSeen = found.size();

    const gifCanvasRect area = sequence.compositor.takeChanged().area;
    self.change = {std::int32_t(area.left), std::int32_t(area.top), std::int32_t(area.width),
                   std::int32_t(area.height)};
    self.delay = std::int32_t(sequence.frames[std::size_t(sequence.shownFrame)].delayMs);
    self.index = sequence.shownFrame;
    saveForSeeking(self);
    return true;
}

} // namespace pellandor

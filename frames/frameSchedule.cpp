// Grouping images into displayed frames and the playback hold of short delays.
#include "frames/frameSchedule.h"

#include <algorithm>

namespace {

// The delay of image i in hundredths of a second; 0 without a graphic control.
uint32_t imageDelay(const gifReader& reader, uint32_t image)
{
    const gifGraphicControl* control =
        image < reader.graphicControls.size() ? reader.graphicControls.at(image) : nullptr;
    return control ? control->delayTime : 0;
}

constexpr uint32_t oneImageFrameMs = 100;

// Every image from `from` on a frame of its own, with its own delay.
void framePerImage(const gifReader& reader, uint32_t from, std::vector<gifDisplayedFrame>& frames)
{
    for (uint32_t i = from; i < reader.imageDescriptors.size(); ++i)
        frames.push_back({i, 1, imageDelay(reader, i) * 10});
}

} // namespace

void scheduleFrames(const gifReader& reader, bool loopExtension, std::vector<gifDisplayedFrame>& frames)
{
    frames.clear();
    const uint32_t images = reader.imageDescriptors.size();
    if (reader.switches().everyImageIsAFrame) {
        framePerImage(reader, 0, frames);
        return;
    }
    bool anyDelay = false;
    for (uint32_t i = 0; i < images && !anyDelay; ++i)
        anyDelay = imageDelay(reader, i) != 0;

    if (!anyDelay && loopExtension) {
        for (uint32_t i = 0; i < images; ++i)
            frames.push_back({i, 1, oneImageFrameMs});
        return;
    }
    uint32_t first = 0;
    for (uint32_t i = 0; i < images; ++i) {
        const uint32_t delay = imageDelay(reader, i);
        if (delay != 0 || i + 1 == images) {
            frames.push_back({first, i + 1 - first, delay * 10});
            first = i + 1;
        }
    }
}

void scheduleFramesOnward(const gifReader& reader, bool loopExtension, std::vector<gifDisplayedFrame>& frames)
{
    if (!reader.switches().everyImageIsAFrame || frames.size() > reader.imageDescriptors.size())
        scheduleFrames(reader, loopExtension, frames);
    else
        framePerImage(reader, uint32_t(frames.size()), frames);
}

uint32_t playbackDelayMs(uint32_t delayMs, const gifSwitches& switches)
{
    return delayMs <= uint32_t(std::max(switches.shortDelayMs, 0)) ? uint32_t(std::max(switches.heldDelayMs, 0))
                                                                   : delayMs;
}

// Grouping images into displayed frames and the playback hold of short delays.
#include "frames/frameSchedule.h"

#include <algorithm>

namespace {

// The delay of image i in hundredths of a second; 0 without a graphic control.
uint32_t imageDelay(const gifReader& reader, uint32_t image)
{
    // A list shorter than the image index and a null entry both read as delay 0.
    const gifGraphicControl* control =
        image < reader.graphicControls.size() ? reader.graphicControls.at(image) : nullptr;
    return control ? control->delayTime : 0;
}

constexpr uint32_t oneImageFrameMs = 100;

} // namespace

void scheduleFrames(const gifReader& reader, bool loopExtension, std::vector<gifDisplayedFrame>& frames)
{
    frames.clear();
    const uint32_t images = reader.imageDescriptors.size();
    bool anyDelay = false;
    // Framing needs to know about the whole stream before its first image is framed, so this pass
    // runs first; it stops at the first non-zero delay.
    for (uint32_t i = 0; i < images && !anyDelay; ++i)
        anyDelay = imageDelay(reader, i) != 0;
    frameScheduler scheduler(reader.switches(), images, anyDelay, loopExtension);
    gifDisplayedFrame frame;
    for (uint32_t i = 0; i < images; ++i)
        if (scheduler.next(imageDelay(reader, i), frame))
            frames.push_back(frame);
}

// With every image a frame, the images before firstImage made one frame each, so ended starts
// there and framesEnded() stays an index into the full list.
frameScheduler::frameScheduler(const gifSwitches& switches, uint32_t images, bool anyDelay, bool loopExtension,
                               uint32_t firstImage)
    : images(images), oneImageAFrame(switches.everyImageIsAFrame || (!anyDelay && loopExtension)),
      delaysOfTheirOwn(switches.everyImageIsAFrame), image(firstImage), first(firstImage), ended(firstImage)
{
}

bool frameScheduler::next(uint32_t delay, gifDisplayedFrame& frame)
{
    const uint32_t i = image++;
    if (oneImageAFrame) {
        // Read literally, a stream of no delays that loops shows each image for 100 ms.
        frame = {i, 1, delaysOfTheirOwn ? delay * 10 : oneImageFrameMs};
    } else if (delay != 0 || i + 1 == images) {
        // Delays 0, 5, 0, 0 give {0, 2, 50} at image 1, then {2, 2, 0} at image 3, which closes
        // its frame only because it is the last.
        frame = {first, i + 1 - first, delay * 10};
        first = i + 1;
    } else {
        return false;
    }
    ++ended;
    return true;
}

void scheduleFramesOnward(const gifReader& reader, bool loopExtension, std::vector<gifDisplayedFrame>& frames)
{
    const uint32_t images = reader.imageDescriptors.size();
    // More frames than images cannot be a shorter run of the same list, so it is rebuilt.
    if (!reader.switches().everyImageIsAFrame || frames.size() > images) {
        scheduleFrames(reader, loopExtension, frames);
        return;
    }
    // One frame an image makes frames.size() the next image's index. Passing true for anyDelay
    // saves the scan and changes nothing, as everyImageIsAFrame alone decides the framing.
    frameScheduler scheduler(reader.switches(), images, true, loopExtension, uint32_t(frames.size()));
    gifDisplayedFrame frame;
    for (uint32_t i = uint32_t(frames.size()); i < images; ++i)
        if (scheduler.next(imageDelay(reader, i), frame))
            frames.push_back(frame);
}

uint32_t playbackDelayMs(uint32_t delayMs, const gifSwitches& switches)
{
    // Negative settings count as 0, and the limit is inclusive: with 10 and 100, a delay of 10 is
    // held 100 ms and 20 stays 20. A limit of 0 still replaces a delay of 0.
    return delayMs <= uint32_t(std::max(switches.shortDelayMs, 0)) ? uint32_t(std::max(switches.heldDelayMs, 0))
                                                                   : delayMs;
}

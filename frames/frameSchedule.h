// The displayed frames of a parsed stream: which images each one shows and
// how long it stays, as the reader's rule set frames them.
//
// everyImageIsAFrame (standard): every image is a frame of its own, with
// the delay its graphic control gives (0 without one).
//
// Otherwise (gif89a, the GIF89a text read literally): an image with delay 0,
// or without a graphic control, is shown together with the images after it;
// a frame ends at an image with a non-zero delay or at the last image. A
// stream whose images carry no non-zero delay at all but which has a loop
// extension is an animation shown one image at a time, 100 ms each.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/gifReader.h"

struct gifDisplayedFrame {
    uint32_t firstImage = 0;
    uint32_t imageCount = 0;
    uint32_t delayMs = 0; // as the file says: the ending image's delay x 10 ms
};

// Fills `frames` (emptied first) from the reader's images.
void scheduleFrames(const gifReader& reader, bool loopExtension, std::vector<gifDisplayedFrame>& frames);
// The same, `frames` being what it gave for fewer of the same reader's
// images (a stream still coming): with every image a frame, the frames
// there stay and those of the images since are added, so a stream
// scheduled at every piece costs each frame once; otherwise, where a later
// delay can regroup every frame, all are scheduled again.
void scheduleFramesOnward(const gifReader& reader, bool loopExtension, std::vector<gifDisplayedFrame>& frames);

// The same framing told one image at a time, for a caller that does not
// hold the images: made with what framing needs of the whole stream (how
// many images it lists, whether any has a non-zero delay, whether it has a
// loop extension), then given each image's delay in order.
class frameScheduler {
public:
    // firstImage: the image it starts at, with every image a frame of its
    // own (the frames of the images before it told already).
    frameScheduler(const gifSwitches& switches, uint32_t images, bool anyDelay, bool loopExtension,
                   uint32_t firstImage = 0);
    // The next image's delay in hundredths of a second (0 without a graphic
    // control): true, with `frame` set, when a frame ends with that image.
    bool next(uint32_t delay, gifDisplayedFrame& frame);
    // The frames ended so far: the index of the frame the next image is in.
    uint32_t framesEnded() const { return ended; }

private:
    uint32_t images;
    bool oneImageAFrame; // every image a frame of its own
    bool delaysOfTheirOwn;
    uint32_t image = 0; // the next image's
    uint32_t first = 0; // the first image of the frame being gathered
    uint32_t ended = 0;
};

// How long a frame is held while playing: as the file says, except that
// the switches' shortDelayMs or less is held for heldDelayMs (under the
// standard rules, as browsers do, 10 ms or less for 100 ms).
uint32_t playbackDelayMs(uint32_t delayMs, const gifSwitches& switches = gifSwitchesOf(gifRules::standard));

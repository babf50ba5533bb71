// What the animation scheduler and the viewers ask of a displayer's frames,
// whichever rule set made them: the frame on show (its bitmap and how long
// it stays), moving on, starting again and going to a frame. The classic
// frame set builds every frame at load; the standard frame sequence builds
// each one when it is reached.
#pragma once

#include <cstdint>

#include "platform/drawingCalls.h"

class gifShownFrames {
public:
    virtual ~gifShownFrames() = default;

    // Builds the frames once the parse gave `parseResult` (allFrames 0: only
    // the first, where frames are built ahead); the load's result.
    virtual int32_t finishLoad(int32_t parseResult, int32_t allFrames) = 0;
    // The memory device context holding the frame on show; null when that
    // frame has no bitmap (its context would hold only the stock bitmap).
    virtual HDC shownFrameDc() const = 0;
    // How long the frame on show stays while playing, in milliseconds.
    virtual uint32_t shownFrameDelay() const = 0;
    // Moves on to the next frame, from the last to the first; false, the
    // frame staying, once the last play is over.
    virtual bool moveOn() = 0;
    // Whether moveOn would still move (false once the last play is over).
    virtual bool playsOn() const = 0;
    // Frame 0 on show again, for a new play from the start.
    virtual void restart() = 0;
    // Makes `frame` (0 to frameCount - 1; others are ignored) the frame on show.
    virtual void goToFrame(int32_t frame) = 0;
    // The time `frame` stays on show when playing, in milliseconds; 0 past the frames.
    virtual uint32_t delayOfFrame(int32_t frame) const = 0;
    // Gives back what the frames hold beyond the displayer's own fields.
    virtual void release() = 0;
};

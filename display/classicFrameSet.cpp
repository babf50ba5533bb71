// The classic frame set: frames built at load, shown in turn from the
// displayer's own arrays. Its load is the classic compositor's
// (frameCompositor.cpp).
#include "display/classicFrameSet.h"

#include "display/gifDisplayer.h"

HDC gifClassicFrameSet::shownFrameDc() const
{
    const int32_t frame = displayer.currentFrame;
    const bool inRange = frame >= 0 && frame < gifFrameSlots;
    return inRange && displayer.frameBitmaps[frame] ? displayer.frameDcs[frame] : nullptr;
}

uint32_t gifClassicFrameSet::shownFrameDelay() const
{
    const int32_t frame = displayer.currentFrame;
    return frame >= 0 && frame < gifFrameSlots ? displayer.frameDelays[frame] : 0;
}

bool gifClassicFrameSet::moveOn()
{
    ++displayer.currentFrame;
    if (displayer.currentFrame >= displayer.frameCount)
        displayer.currentFrame = 0;
    return true;
}

void gifClassicFrameSet::restart() { displayer.currentFrame = 0; }

void gifClassicFrameSet::goToFrame(int32_t frame) { displayer.currentFrame = frame; }

uint32_t gifClassicFrameSet::delayOfFrame(int32_t frame) const
{
    return frame >= 0 && frame < gifFrameSlots ? displayer.frameDelays[frame] : 0;
}

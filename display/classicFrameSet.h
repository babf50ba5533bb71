// The displayer's frames under the handheld's rules: every frame a finished
// bitmap in the displayer's frameBitmaps, with its delay in frameDelays,
// composited at load by gifDisplayer::buildFrames; the frame on show is
// currentFrame.
#pragma once

#include "display/shownFrames.h"

class gifDisplayer;

class gifClassicFrameSet final : public gifShownFrames {
public:
    explicit gifClassicFrameSet(gifDisplayer& owner) : displayer(owner) { }

    int32_t finishLoad(int32_t parseResult, int32_t allFrames) override;
    HDC shownFrameDc() const override;
    uint32_t shownFrameDelay() const override;
    bool moveOn() override;
    bool playsOn() const override { return true; }
    void restart() override;
    void goToFrame(int32_t frame) override;
    uint32_t delayOfFrame(int32_t frame) const override;
    void release() override { }

private:
    gifDisplayer& displayer;
};

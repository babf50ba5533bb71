// The displayer's frames under the browsers' rules: the parsed stream stays,
// and one frame bitmap (the displayer's frameBitmaps[0]) is brought up to
// date from the standard compositor's canvas each time the animation moves
// on, over the snapshot of the window's content taken at load. At zoom 1 the
// compositor's canvas holds surface pixels over the window's content, in the
// frame bitmap's own pixels when it is a DIB section; a new play then starts
// from frame 0 as kept at the first restart, and frames that repaint every
// pixel are compared with the one shown before, so only what really changed
// is copied on.
#pragma once

#include <cstdint>
#include <vector>

#include "display/shownFrames.h"
#include "frames/frameSequence.h"

class gifDisplayer;

class gifStandardFrameSequence final : public gifShownFrames {
public:
    explicit gifStandardFrameSequence(gifDisplayer& owner) : displayer(owner) { }

    int32_t finishLoad(int32_t parseResult, int32_t allFrames) override;
    HDC shownFrameDc() const override;
    uint32_t shownFrameDelay() const override;
    bool moveOn() override;
    bool playsOn() const override;
    void restart() override;
    void goToFrame(int32_t frame) override;
    uint32_t delayOfFrame(int32_t frame) const override;
    void release() override;

    // The snapshot, the one frame bitmap and frame 0, built from the
    // displayer's parsed stream. 1 when there is a frame to show.
    int32_t buildFrame();
    // The frame bitmap's own pixels when the compositor paints in them; null otherwise.
    const uint32_t* frameBits() const { return sectionBits; }

    // The displayed frames, built on demand; sequence.plays and the
    // compositor's canvasPixelLimit are settings a caller may change
    // before the load.
    gifFrameSequence sequence;

private:
    // The canvas over the snapshot into the frame bitmap, where it changed,
    // and the shown frame's number and playing delay into the displayer's
    // currentFrame and frameDelays[0].
    void showFrame();
    // At other zooms than 1: the copies of the frame bitmap's pixels and of
    // the snapshot's, which each frame is put together from.
    void keepPixels(int32_t canvasWidth, int32_t canvasHeight);
    // At zoom 1, before the frames open: the frame bitmap and the window's
    // content under it as the compositor's background, so the canvas is
    // painted as the frame shows it, in the bitmap's own pixels when it can
    // be a DIB section. False (nothing kept) at other zooms, past the canvas
    // limit or without the memory.
    bool keepBackground();
    // Gives back frameBitmaps[0]; a canvas painted in its pixels is first
    // moved into the compositor's own memory.
    void freeFrameBitmap();
    // Whether the compositor's canvas is the frame as it stands.
    bool paintsFrameDirectly() const;
    // When a play ends and another begins: frame 0 again, from the copy
    // kept at the first restart when there is one.
    void restartPlay();
    // Keeps frame 0, just built, for the plays after: only at zoom 1.
    void keepFirstFrame();
    // Whether a new play starts from the frame 0 kept.
    bool restartsFromKeptFrame() const;
    // Zoom 1, for the frame just built whose canvas changed within `area`:
    // the part that differs from the frame shown before, where that is
    // worth finding out (else `area`).
    gifCanvasRect whatReallyChanged(const gifCanvasRect& area);
    // Whether every image of displayed frame `frame` paints its whole
    // rectangle (none has a transparent index).
    bool repaintsEveryPixel(int32_t frame) const;

    gifDisplayer& displayer;
    std::vector<uint32_t> framePixels;      // what frameBitmaps[0] holds, 0x00RRGGBB
    std::vector<uint32_t> snapshotPixels;   // what snapshotBitmap holds
    int32_t snapshotWidth = 0;              // 0 without a snapshot copy
    std::vector<uint32_t> backgroundPixels; // zoom 1: the window's content under the frame
    // Zoom 1: the pixels of frameBitmaps[0] when it is a DIB section, the
    // compositor's canvas; null otherwise.
    uint32_t* sectionBits = nullptr;
    // Zoom 1, once a play has ended: frame 0 as every later play starts
    // from it, and where the canvas changed since frame 0 was shown.
    gifKeptCanvas firstFrame;
    gifCanvasRect changedSinceFirstFrame;
    // Zoom 1, while frames that repaint every pixel follow one another: the
    // frame last shown, which the next is compared with.
    struct shownCopy {
        std::vector<uint32_t> pixels;
        bool valid = false; // pixels equal the canvas as last shown
    };
    shownCopy shownPixels;
    int32_t playsDone = 0;
};

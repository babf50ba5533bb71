// A parsed stream as the displayed frames a browser shows, built one after
// another on demand onto one canvas: open a parsed reader, ask for the next
// frame (its RGBA pixels, delay and the images it shows), and start over for
// the next play. Memory is the canvas, one saved rectangle and the frame
// table, however long the animation.
#pragma once

#include <cstdint>
#include <vector>

#include "frames/frameSchedule.h"
#include "frames/standardCompositor.h"
#include "gif/gifReader.h"

class gifFrameSequence {
public:
    // Takes a parsed reader (not owned; it must outlive the sequence's use),
    // groups its images into frames and readies frame 0; plays and the loop
    // extension as the stream says. A canvas past the compositor's
    // canvasPixelLimit gives no frames, result 0 and the warning of
    // gifCanvasLimitProblem on the reader.
    void open(gifReader& source);

    uint32_t width() const { return compositor.width; }
    uint32_t height() const { return compositor.height; }
    uint32_t frameCount() const { return uint32_t(frames.size()); }
    // The displayed frame that shows image `image`; -1 past the images.
    int32_t frameOfImage(uint32_t image) const;

    // Builds the frame after the one shown (frame 0 after open or reset) onto
    // the canvas. False, the canvas unchanged, when the shown frame is the
    // last one.
    bool next();
    // Back before frame 0: the canvas transparent, the next call of next()
    // builds frame 0 again.
    void reset();
    // Frame 0, while it is shown, kept for later plays (see
    // gifStandardCompositor::keepCanvas); false, nothing kept, otherwise.
    bool keepFirstFrame(gifKeptCanvas& into) const;
    // Starts the next play from frame 0 as `kept` holds it, without drawing
    // it again: the canvas, which changed only within `changedSince` since
    // frame 0 was shown, is put back there. False, nothing done, when it
    // cannot be put back (see gifStandardCompositor::putBackCanvas).
    bool restartFrom(const gifKeptCanvas& kept, const gifCanvasRect& changedSince);

    gifReader* reader = nullptr;
    int32_t plays = 1; // 0: for ever
    bool loopExtension = false;
    std::vector<gifDisplayedFrame> frames;
    int32_t shownFrame = -1; // the frame on the canvas; -1 before the first
    // The shown frame's first image covered the canvas (see
    // gifStandardCompositor::coveredCanvas): the frame is built the same
    // from a cleared canvas as from the frame before it.
    bool firstImageCovered = false;
    // 1 while every image drawn since open was clean, else 0.
    int32_t result = 1;
    gifStandardCompositor compositor; // compositor.pixels: the shown frame's
};

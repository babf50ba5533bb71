// One animation on one window: a parsed GIF (through gifReader) plus the
// display state and the process-wide registry through which the one shared
// animation thread finds the displayers it draws. Under classic rules every
// frame is a finished off-screen bitmap with its delay, built at load; under
// standard rules the parsed stream stays, and one frame bitmap is rebuilt
// from the standard compositor's canvas each time the animation moves on.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "frames/frameSequence.h"
#include "gif/gifReader.h"
#include "gif/gifRules.h"
#include "platform/containers.h"
#include "platform/drawingCalls.h"
#include "platform/messageCalls.h"
#include "platform/threadCalls.h"

// Frame slots of one displayer; the block walk yields at most this many images.
constexpr int32_t gifFrameSlots = 128;
// Entries of animationSlots. A displayer constructed after the first
// gifAnimationSlots has a slotIndex past the table: it loads, builds and
// releases as any other, but startAnimation leaves it unregistered.
constexpr int32_t gifAnimationSlots = 128;

class gifDisplayer : public gifReader {
public:
    explicit gifDisplayer(int32_t initialCapacity);
    virtual ~gifDisplayer();
    gifDisplayer(const gifDisplayer&) = delete;
    gifDisplayer& operator=(const gifDisplayer&) = delete;

    // Leaves animationSlots, gives back every bitmap and device context and
    // empties the parsed model. Safe on a displayer never loaded, and twice.
    void releaseResources();

    // Reads, parses and decodes `path`, then builds the frames for `dc`
    // (allFrames 0: only the first). 1 on success, 0 otherwise.
    int32_t load(wideString path, HDC dc, int32_t allFrames, HWND window, int32_t zoomFactor, int32_t x,
                 int32_t y);
    // load for a stream the caller holds (not kept; see parseStream).
    int32_t loadStream(const uint8_t* data, uint32_t length, HDC dc, int32_t allFrames, HWND window,
                       int32_t zoomFactor, int32_t x, int32_t y);
    // The two halves of load around the parse: where the frames go, then
    // the frames built from the parse's result (and the classic message
    // box when it failed).
    void placeTarget(HDC dc, HWND window, int32_t zoomFactor, int32_t x, int32_t y);
    int32_t finishLoad(int32_t result, int32_t allFrames);
    // Classic, before buildFrames: empty when what the load would keep (the
    // decoded indices, the frames at the zoom, the snapshot and a working
    // canvas) is within limits.outputBytes, else the limit's message.
    std::string framesWithinLimits(int32_t allFrames) const;
    // Composites the decoded images into frame bitmaps; called by load.
    int32_t buildFrames(int32_t allFrames);
    // Standard rules: the snapshot, the one frame bitmap and frame 0, built
    // from the parsed stream; called by load. 1 when there is a frame to show.
    int32_t buildStandardFrame();
    // Standard rules, when the shown frame's time is up: builds the next
    // frame, or starts the next play; false when the last play is over and
    // the last frame stays.
    bool advanceStandardFrame();
    // Standard rules: the canvas over the snapshot into frameDcs[0], and the
    // shown frame's number and playing delay into currentFrame and frameDelays[0].
    void showStandardFrame();
    // Standard rules, at load: the displayer's own copies of the frame
    // bitmap's pixels and of the snapshot's, which each frame is put
    // together from.
    void keepStandardPixels(int32_t canvasWidth, int32_t canvasHeight);
    // Standard rules at zoom 1, before the frames open: the frame bitmap and
    // the window's content under it as the compositor's background, so the
    // canvas is painted as the frame shows it, in the bitmap's own pixels
    // when it can be a DIB section. False (nothing kept) at other zooms,
    // past the canvas limit or without the memory.
    bool keepStandardBackground();
    // Gives back frameBitmaps[0]; a canvas painted in its pixels is first
    // moved into the compositor's own memory.
    void freeStandardFrameBitmap();
    // Whether the compositor's canvas is the frame as it stands.
    bool paintsStandardFrameDirectly() const;
    // Standard rules, when a play ends and another begins: frame 0 again,
    // from the copy kept at the first restart when there is one.
    void restartStandardPlay();
    // Keeps frame 0, just built, for the plays after: only at zoom 1, and
    // not while it leaves a disposal 3 pending.
    void keepStandardFirstFrame();
    // Whether a new play starts from the frame 0 kept.
    bool restartsFromKeptFrame() const;
    // Zoom 1, for the frame just built whose canvas changed within `area`:
    // the part that differs from the frame shown before, where that is
    // worth finding out (else `area`).
    gifCanvasRect whatReallyChanged(const gifCanvasRect& area);
    // Whether every image of displayed frame `frame` paints its whole rectangle (none has a transparent index).
    bool repaintsEveryPixel(int32_t frame) const;
    // Makes `frame` (0 to frameCount - 1; others are ignored) the current
    // frame, as a viewer stepping through the animation asks: classic frames
    // are all built, standard ones are built from the start or on from the
    // shown one. With animationMutex held once the displayer is registered.
    void goToFrame(int32_t frame);
    // The time `frame` stays on show when playing, in milliseconds; 0 past the frames.
    uint32_t delayOfFrame(int32_t frame) const;

    // Registers the displayer for animation from frame 0 and starts the
    // animation thread when none runs. Always 0.
    int32_t startAnimation();
    // One visit of the animation thread, with animationMutex held: copies the
    // current frame to targetDc and moves on when its delay has run out.
    void drawTick();

    HDC targetDc;
    HWND targetWindow;
    int32_t zoom;
    int32_t originX;
    int32_t originY;
    HBITMAP frameBitmaps[gifFrameSlots];
    HGDIOBJ frameSavedObjects[gifFrameSlots];
    HDC frameDcs[gifFrameSlots];
    uint32_t frameDelays[gifFrameSlots];
    HBITMAP snapshotBitmap;
    HGDIOBJ snapshotSavedObject;
    HDC snapshotDc;
    int32_t currentFrame;
    int32_t frameCount;
    uint32_t frameStartTick;
    uint8_t tickPeriod;
    int32_t slotIndex;
    // Standard rules: the displayed frames, built on demand into frameDcs[0],
    // and the plays finished so far. At zoom 1 the compositor's canvas holds
    // surface pixels over the window's content (keepStandardBackground), in
    // the frame bitmap's own pixels when it is a DIB section.
    gifFrameSequence standardFrames;
    std::vector<uint32_t> standardFramePixels;      // what frameBitmaps[0] holds, 0x00RRGGBB
    std::vector<uint32_t> standardSnapshotPixels;   // what snapshotBitmap holds
    std::vector<uint32_t> standardBackgroundPixels; // zoom 1: the window's content under the frame
    // Zoom 1: the pixels of frameBitmaps[0] when it is a DIB section, the
    // compositor's canvas; null otherwise.
    uint32_t* standardFrameBits = nullptr;
    // Zoom 1, once a play has ended: frame 0's canvas and the disposal it
    // leaves pending, which every later play starts from.
    struct keptFrame {
        std::vector<uint32_t> canvas; // empty: none kept
        uint16_t disposal = 0;
        gifCanvasRect rect;
        gifCanvasRect changedSince; // the canvas changed only here since frame 0 was shown
        gifDrawnImage image;        // the compositor's image drawn last, which frame 1 may repeat
    };
    keptFrame standardFirstFrame;
    // Zoom 1, while frames that repaint every pixel follow one another: the
    // frame last shown, which the next is compared with.
    struct shownCopy {
        std::vector<uint32_t> pixels;
        bool valid = false; // pixels equal the canvas as last shown
    };
    shownCopy standardShownPixels;
    int32_t standardSnapshotWidth; // 0 without a snapshot copy
    int32_t playsDone;
    // 1 after a load that returned 1, until releaseResources: a second load
    // then returns 1 at once instead of parsing into a filled model.
    int32_t loaded;
};

// Each construction takes this value as its slotIndex, then adds 1; never
// reused. Atomic: displayers are made on several threads at once (one per
// thread, as the library API does).
extern std::atomic<int32_t> nextDisplayerId;
// Entry i: the registered displayer whose slotIndex is i, or null. Guarded by
// animationMutex.
extern gifDisplayer* animationSlots[gifAnimationSlots];
// Created by the first startAnimation and kept for the rest of the process.
extern HANDLE animationMutex;
// The one animation thread, null when none runs. Read and written only with
// animationMutex held; the thread gives back its own handle as it ends.
extern HANDLE animationThread;

// The animation thread: one pass over the slots per tick until a pass finds
// none filled.
DWORD animationThreadProc(LPVOID parameter);
// One pass, with animationMutex held: drawTick on every filled slot in index
// order. Returns the tickPeriod of the filled slot with the highest index
// (the sleep before the next pass), or -1 when no slot is filled.
int32_t animationPass();

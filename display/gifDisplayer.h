// One animation on one window: a parsed GIF (through gifReader) plus the
// display state and the process-wide registry through which the one shared
// animation thread finds the displayers it draws. Under classic rules every
// frame is a finished off-screen bitmap with its delay, built at load (the
// classic frame set); under standard rules the parsed stream stays, and one
// frame bitmap is rebuilt from the standard compositor's canvas each time
// the animation moves on (the standard frame sequence).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/classicFrameSet.h"
#include "display/standardFrameSequence.h"
#include "frames/decodeAhead.h"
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
    // buildFrames once they are within limits; past them, the limit's
    // message box ("limit outputBytes (N) passed: ...", kept in
    // limitPassed) and 0. Called by load.
    int32_t buildFramesWithinLimits(int32_t allFrames);
    // Composites the decoded images into frame bitmaps (classic rules); called by load.
    int32_t buildFrames(int32_t allFrames);
    // The frames the displayer shows: the classic frame set, or the standard
    // frame sequence when the rule set reads streams as browsers do.
    gifShownFrames& shownFrames();
    const gifShownFrames& shownFrames() const;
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
    // The second half of drawTick: moves on when the frame's delay has run
    // out, posting the paint message.
    void moveOnWhenDue();
    // The frame on show copied to targetDc at the origin.
    void copyShownFrame();
    // With framesKeepTheirOwnDelay: when the frame on show is due to give way
    // to the next. False when nothing is due (the last play is over, or the
    // displayer keeps the animation tick).
    bool nextDeadline(DWORD& tick) const;
    // How a viewer plays the frames' delays: none shorter than
    // minimumDelayMs, then `speed` times as fast. The defaults keep the
    // delays as the rule set has them.
    struct playbackPace {
        double speed = 1;
        uint32_t minimumDelayMs = 0;
    };
    playbackPace playback;
    // The shown frame's delay as played (with animationMutex held once registered).
    uint32_t playedDelay() const;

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
    // 1 after a load that returned 1, until releaseResources: a second load
    // then returns 1 at once instead of parsing into a filled model.
    int32_t loaded;
    // The threads a classic load decodes its images on (frames/decodeAhead.h),
    // unless `ahead` is given: 1 (the default) decodes on the loading thread
    // alone, as the handheld does. The workers end before load returns.
    int32_t loadThreads;
    // The decode-ahead of loadThreads threads the classic loads use, kept
    // (its decoders and blocks, never a thread) from one load to the next.
    std::unique_ptr<gifDecodeAhead> loadAhead;
    // The frames under each kind of rule set; shownFrames picks one.
    gifClassicFrameSet classicFrames;
    gifStandardFrameSequence standardFrames;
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
// Set when a displayer is registered or released, so the sleeping thread
// works out its next wake-up again. Created, like animationMutex, by the
// first startAnimation and kept.
extern HANDLE animationWake;

// The animation thread, until a pass finds no slot filled. Displayers that
// keep the animation tick are visited every tickPeriod (the tick passes);
// those whose frames keep their own delay on every tick pass too, and
// besides at each of their deadlines. Between passes the thread sleeps until
// the earliest of the next tick and the deadlines, or until animationWake.
DWORD animationThreadProc(LPVOID parameter);
// One tick pass, with animationMutex held: every filled slot visited in
// index order. Returns the tickPeriod of the filled slot with the highest
// index (the time to the next tick pass), or -1 when no slot is filled.
int32_t animationPass();
// One pass between ticks at tick `now`, with animationMutex held: the filled
// slots whose deadline has come visited in index order. False when no slot
// is filled.
bool animationDeadlinePass(DWORD now);
// The tick the thread next wakes at, with animationMutex held: the earliest
// of `tickDue` and the deadlines of the filled slots, seen from `now`.
DWORD nextAnimationWake(DWORD now, DWORD tickDue);

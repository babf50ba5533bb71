// `gifframes animate FILE --ticks N [--zoom Z] [--at X,Y] [--rules R]`: loads FILE and
// lets the real animation thread make N passes against an in-memory window
// (a memory surface to draw on, a hidden window for the paint messages), on
// the manual clock, so it runs at once and the same way every time. Prints,
// per pass, the frame the pass drew and whether it posted a paint message,
// and, where frames keep their own delay, when the pass came.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "platform/software/clock.h"
#include "platform/windowCalls.h"
#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/displayCommands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/limitOptions.h"

namespace {

LRESULT paintTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes every WM_PAINT waiting in this thread's queue; true when there was one.
bool takePaint()
{
    bool any = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        any = true;
    return any;
}

int32_t upcomingFrame(const gifDisplayer& d)
{
    WaitForSingleObject(animationMutex, INFINITE);
    int32_t frame = d.currentFrame;
    ReleaseMutex(animationMutex);
    return frame;
}

// The clock moved on to the sleeping thread's wake-up (`fallback` ms on
// when none is known).
void advanceToNextWake(DWORD fallback)
{
    DWORD wake = 0;
    advanceClock(nextSleeperWake(wake) ? DWORD(wake - GetTickCount()) : fallback);
}

bool threadRunning()
{
    WaitForSingleObject(animationMutex, INFINITE);
    bool running = animationThread != nullptr;
    ReleaseMutex(animationMutex);
    return running;
}

} // namespace

int runAnimate(int argc, char** argv)
{
    displayPlacement placement;
    int64_t ticks = -1;
    commandLine line("animate", animateUsage);
    addPlacementOptions(line, placement, true);
    line.option("--ticks", "a whole number of passes",
                [&](const std::string& value) { return parseWholeIn(value, int64_t(0), INT64_MAX, ticks); });
    declareLimitOptions(line);
    line.positionals({"FILE"});
    if (!line.parse(argc, argv))
        return usageStatus;
    if (ticks < 0)
        return line.refuse("--ticks N is needed: the number of passes to make");
    const std::vector<std::string>& positional = line.words();
    const std::string& file = positional[0];
    std::vector<uint8_t> stream;
    if (!readGifStreamToShow(file, placement.rules, stream))
        return 1;
    const screenSize screen = screenSizeOf(stream);
    uint64_t framePixels = 0;
    if (std::string problem; !frameSizeFits(screen.width, screen.height, placement, framePixels, problem)) {
        reportProblem(file, problem);
        return 1;
    }

    setManualClock(true);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = paintTarget;
    windowClass.lpszClassName = u"gifframesAnimate";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"gifframesAnimate", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;
    // The window's pixels, the size of the handheld's screen; the frames
    // are copied to it clipped, as to a real window.
    createMemorySurface(nullptr, 480, 640, bitmap, dc, saved);

    gifDisplayer d(initialDecodeCapacity);
    d.rules = placement.rules;
    d.limits = commandLimits();
    int32_t result = d.loadStream(stream.data(), uint32_t(stream.size()), dc, 1, window, placement.zoom,
                                  placement.x, placement.y);
    takePaint();

    // startAnimation begins at frame 0 and its thread makes the first pass
    // at once; every further pass is the thread's next wake-up: one tick of
    // the clock on, or, where frames keep their own delay, the earliest
    // frame deadline when that comes first. There the pass shows the frame
    // it moved on to, and the report says when it came.
    const bool ownDelays = d.switches().framesKeepTheirOwnDelay;
    const DWORD start = GetTickCount();
    int32_t frame = 0;
    d.startAnimation();
    // The system may refuse the thread (a process limit): without it the
    // passes waited for below would never come.
    const bool started = threadRunning();
    for (int64_t pass = 0; started && pass < ticks; ++pass) {
        if (pass > 0)
            advanceToNextWake(d.tickPeriod);
        waitForSleepers(1);
        const bool painted = takePaint();
        if (ownDelays) {
            frame = upcomingFrame(d);
            std::printf("pass %lld at %lu ms: frame %d, paint %s\n", static_cast<long long>(pass),
                        static_cast<unsigned long>(GetTickCount() - start), int(frame), painted ? "yes" : "no");
        } else {
            std::printf("pass %lld: frame %d, paint %s\n", static_cast<long long>(pass), int(frame),
                        painted ? "yes" : "no");
        }
        frame = upcomingFrame(d);
    }

    d.releaseResources();
    while (threadRunning())
        if (sleeperCount() > 0)
            advanceClock(d.tickPeriod);
    waitForRunningThreads(0);
    setManualClock(false);
    freeMemorySurface(bitmap, dc, saved);
    DestroyWindow(window);
    if (!started) {
        reportProblem("animate", "the animation thread could not be started");
        return 1;
    }
    return result == 1 ? 0 : 1;
}

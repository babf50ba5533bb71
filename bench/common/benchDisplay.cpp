/*
 * Supplies a grey memory surface to draw on, and times animation passes called directly while the
 * displayers' own thread is kept asleep.
 */
#include "bench/common/benchDisplay.h"

#include "display/memorySurface.h"
#include "platform/software/clock.h"

benchSurface::benchSurface(int32_t width, int32_t height)
{
    createMemorySurface(nullptr, width, height, bitmap, dc, saved);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

benchSurface::~benchSurface() { freeMemorySurface(bitmap, dc, saved); }

void timeAnimationPasses(benchmark::State& state, gifDisplayer& first, gifDisplayer& second)
{
    setManualClock(true); // the thread that registration starts sleeps until told
    first.startAnimation();
    second.startAnimation();
    // Without this wait the new thread could still be in a pass of its own when timing starts.
    waitForSleepers(1);
    for (auto _ : state) {
        // Taking and releasing the mutex falls inside the timed loop, so each figure includes it.
        WaitForSingleObject(animationMutex, INFINITE);
        benchmark::DoNotOptimize(animationPass());
        ReleaseMutex(animationMutex);
    }
    first.releaseResources();
    second.releaseResources();
    setManualClock(false); // wakes the thread, which ends at its next, empty pass
    waitForRunningThreads(0);
}

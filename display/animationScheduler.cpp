// The one animation thread shared by every displayer: registration, the
// thread's passes over animationSlots, and the per-displayer tick that copies
// the current frame to its window and moves on when the frame's time is up.
//
// Locking: animationMutex is held for each whole pass and for registration
// and unregistration, never while sleeping; animationThread is touched only
// under it. The thread gives back its own handle, under the mutex, in the
// same step that sets animationThread to null, so no handle is left behind
// and no later startAnimation can see a handle that is being closed.
#include "display/framePainter.h"
#include "display/gifDisplayer.h"

HANDLE animationThread = nullptr;

int32_t gifDisplayer::startAnimation()
{
    // A displayer past the slot table has no entry to register in.
    if (slotIndex < 0 || slotIndex >= gifAnimationSlots)
        return 0;
    if (!animationMutex)
        animationMutex = CreateMutexW(nullptr, FALSE, nullptr);
    // Without the lock the thread could not run safely beside this one.
    if (!animationMutex)
        return 0;
    WaitForSingleObject(animationMutex, INFINITE);
    currentFrame = 0;
    if (switches().readsLikeBrowsers && standardFrames.shownFrame > 0) {
        standardFrames.reset();
        standardFrames.next();
        showStandardFrame();
    }
    playsDone = 0;
    frameStartTick = GetTickCount();
    animationSlots[slotIndex] = this;
    if (!animationThread)
        animationThread = CreateThread(nullptr, 0, animationThreadProc, nullptr, 0, nullptr);
    ReleaseMutex(animationMutex);
    return 0;
}

int32_t animationPass()
{
    int32_t sleepTime = -1;
    for (int32_t i = 0; i < gifAnimationSlots; ++i) {
        gifDisplayer* displayer = animationSlots[i];
        if (!displayer)
            continue;
        displayer->drawTick();
        sleepTime = displayer->tickPeriod;
    }
    return sleepTime;
}

DWORD animationThreadProc(LPVOID)
{
    for (;;) {
        WaitForSingleObject(animationMutex, INFINITE);
        int32_t sleepTime = animationPass();
        if (sleepTime < 0) {
            HANDLE self = animationThread;
            animationThread = nullptr;
            CloseHandle(self);
            ReleaseMutex(animationMutex);
            return 0;
        }
        ReleaseMutex(animationMutex);
        Sleep(DWORD(sleepTime));
    }
}

void gifDisplayer::drawTick()
{
    int32_t frameWidth = deviceExtent(int64_t(screenDescriptor.width) * zoom);
    int32_t frameHeight = deviceExtent(int64_t(screenDescriptor.height) * zoom);
    // Under standard rules the one frame bitmap always holds the shown frame.
    const int32_t slot = switches().readsLikeBrowsers ? 0 : currentFrame;
    bool inRange = slot >= 0 && slot < gifFrameSlots;
    // A frame whose bitmap could not be made is not read: its context holds
    // only the platform's shared stock bitmap.
    HDC frame = inRange && frameBitmaps[slot] ? frameDcs[slot] : nullptr;
    StretchBlt(targetDc, originX, originY, frameWidth, frameHeight, frame, 0, 0, frameWidth, frameHeight, SRCCOPY);

    DWORD now = GetTickCount();
    uint32_t delay = inRange ? frameDelays[slot] : 0;
    if (uint32_t(now - frameStartTick) < delay)
        return;
    if (switches().readsLikeBrowsers) {
        if (!advanceStandardFrame())
            return;
    } else {
        ++currentFrame;
        if (currentFrame >= frameCount)
            currentFrame = 0;
    }
    // The next frame's time begins when this one's ran out, so a late pass
    // catches up one frame at a time instead of drifting.
    frameStartTick += delay;
    PostMessageW(targetWindow, WM_PAINT, 0, 0);
}

// The one animation thread shared by every displayer: registration, the
// thread's passes over animationSlots, and the per-displayer visit that
// copies the current frame to its window and moves on when the frame's time
// is up.
//
// Two paces share the thread. A displayer that keeps the animation tick (the
// handheld's rules) is visited once per tick pass, every tickPeriod, and a
// frame it moves on to is copied to the window on the next pass. A displayer
// whose frames keep their own delay (framesKeepTheirOwnDelay) is visited on
// the tick passes too, so its window is drawn again as often as before, and
// besides at its frame's deadline, where the next frame is built and copied
// at once; each deadline is measured from the one before, so a play does
// not drift. The thread sleeps until the earliest next tick or deadline, and
// is woken when a displayer is registered or released.
//
// Locking: animationMutex is held for each whole pass and for registration
// and unregistration, never while sleeping; animationThread is touched only
// under it. The thread gives back its own handle, under the mutex, in the
// same step that sets animationThread to null, so no handle is left behind
// and no later startAnimation can see a handle that is being closed.
#include <algorithm>
#include <cmath>

#include "display/framePainter.h"
#include "display/gifDisplayer.h"

HANDLE animationThread = nullptr;

namespace {

bool keepsOwnDelay(const gifDisplayer& displayer) { return displayer.switches().framesKeepTheirOwnDelay; }

// One visit of the thread. With its own delays the frame moves on first and
// is then copied to the window: a frame is shown from its deadline on.
void visit(gifDisplayer& displayer)
{
    if (!keepsOwnDelay(displayer)) {
        displayer.drawTick();
        return;
    }
    displayer.moveOnWhenDue();
    displayer.copyShownFrame();
}

// Whether tick `a` comes before tick `b`, both seen from `now` (within 2^31 ms ahead).
bool comesBefore(DWORD a, DWORD b, DWORD now) { return a - now < b - now; }

} // namespace

int32_t gifDisplayer::startAnimation()
{
    // A displayer past the slot table has no entry to register in.
    if (slotIndex < 0 || slotIndex >= gifAnimationSlots)
        return 0;
    if (!animationMutex)
        animationMutex = CreateMutexW(nullptr, FALSE, nullptr);
    if (!animationWake)
        animationWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Without the lock the thread could not run safely beside this one, and
    // without its wake-up it could not sleep.
    if (!animationMutex || !animationWake)
        return 0;
    WaitForSingleObject(animationMutex, INFINITE);
    currentFrame = 0;
    shownFrames().restart();
    frameStartTick = GetTickCount();
    // With its own delays frame 0 is shown from now, so it is drawn now.
    if (keepsOwnDelay(*this))
        copyShownFrame();
    animationSlots[slotIndex] = this;
    const bool running = animationThread != nullptr;
    if (!running)
        animationThread = CreateThread(nullptr, 0, animationThreadProc, nullptr, 0, nullptr);
    ReleaseMutex(animationMutex);
    // A sleeping thread works out its wake-up again, with this displayer's
    // deadline; a new one makes its first pass at once anyway.
    if (running)
        SetEvent(animationWake);
    return 0;
}

int32_t animationPass()
{
    int32_t sleepTime = -1;
    for (int32_t i = 0; i < gifAnimationSlots; ++i) {
        gifDisplayer* displayer = animationSlots[i];
        if (!displayer)
            continue;
        visit(*displayer);
        sleepTime = displayer->tickPeriod;
    }
    return sleepTime;
}

bool animationDeadlinePass(DWORD now)
{
    bool filled = false;
    for (int32_t i = 0; i < gifAnimationSlots; ++i) {
        gifDisplayer* displayer = animationSlots[i];
        if (!displayer)
            continue;
        filled = true;
        DWORD deadline = 0;
        if (displayer->nextDeadline(deadline) && int32_t(now - deadline) >= 0)
            visit(*displayer);
    }
    return filled;
}

DWORD nextAnimationWake(DWORD now, DWORD tickDue)
{
    DWORD wake = tickDue;
    for (gifDisplayer* displayer : animationSlots) {
        DWORD deadline = 0;
        if (displayer && displayer->nextDeadline(deadline) && comesBefore(deadline, wake, now))
            wake = deadline;
    }
    return wake;
}

DWORD animationThreadProc(LPVOID)
{
    // The first pass, at once, is a tick pass.
    DWORD tickDue = GetTickCount();
    for (;;) {
        WaitForSingleObject(animationMutex, INFINITE);
        const DWORD now = GetTickCount();
        bool filled = false;
        if (int32_t(now - tickDue) >= 0) {
            const int32_t period = animationPass();
            filled = period >= 0;
            // As a sleep of one period after the pass.
            tickDue = GetTickCount() + DWORD(period);
        } else {
            filled = animationDeadlinePass(now);
        }
        if (!filled) {
            HANDLE self = animationThread;
            animationThread = nullptr;
            CloseHandle(self);
            ReleaseMutex(animationMutex);
            return 0;
        }
        const DWORD wake = nextAnimationWake(GetTickCount(), tickDue);
        ReleaseMutex(animationMutex);
        waitForEventUntil(animationWake, wake);
    }
}

void gifDisplayer::copyShownFrame()
{
    int32_t frameWidth = deviceExtent(int64_t(screenDescriptor.width) * zoom);
    int32_t frameHeight = deviceExtent(int64_t(screenDescriptor.height) * zoom);
    StretchBlt(targetDc, originX, originY, frameWidth, frameHeight, shownFrames().shownFrameDc(), 0, 0, frameWidth,
               frameHeight, SRCCOPY);
}

void gifDisplayer::drawTick()
{
    copyShownFrame();
    moveOnWhenDue();
}

void gifDisplayer::moveOnWhenDue()
{
    gifShownFrames& frames = shownFrames();
    const DWORD now = GetTickCount();
    const uint32_t delay = playedDelay();
    if (uint32_t(now - frameStartTick) < delay)
        return;
    if (!frames.moveOn())
        return;
    // The next frame's time begins when this one's ran out, so a late pass
    // catches up one frame at a time instead of drifting. With their own
    // delays, a frame reached more than its whole delay late is shown for
    // its whole delay from now instead: a stalled animation goes on at its
    // pace rather than rushing through the frames it missed.
    frameStartTick += delay;
    if (keepsOwnDelay(*this) && uint32_t(now - frameStartTick) >= playedDelay())
        frameStartTick = now;
    PostMessageW(targetWindow, WM_PAINT, 0, 0);
}

uint32_t gifDisplayer::playedDelay() const
{
    const uint32_t delay = std::max(shownFrames().shownFrameDelay(), playback.minimumDelayMs);
    if (playback.speed == 1)
        return delay;
    return uint32_t(std::min(std::llround(double(delay) / playback.speed), static_cast<long long>(UINT32_MAX)));
}

bool gifDisplayer::nextDeadline(DWORD& tick) const
{
    const gifShownFrames& frames = shownFrames();
    if (!keepsOwnDelay(*this) || !frames.playsOn())
        return false;
    // At least 1 ms: a frame of no time at all would keep the thread awake.
    tick = frameStartTick + std::max<uint32_t>(playedDelay(), 1);
    return true;
}

// The displayer's construction, destruction and release, the choice of its
// frames by the rule set, and the globals of the animation registry (slot
// table, its lock and wake-up, the id counter).
#include "display/gifDisplayer.h"

#include "display/memorySurface.h"

std::atomic<int32_t> nextDisplayerId{0};
gifDisplayer* animationSlots[gifAnimationSlots] = {};
HANDLE animationMutex = nullptr;
HANDLE animationWake = nullptr;

gifDisplayer::gifDisplayer(int32_t initialCapacity)
    : gifReader(uint32_t(initialCapacity)), targetDc(nullptr), targetWindow(nullptr), zoom(1), originX(0),
      originY(0), frameBitmaps{}, frameSavedObjects{}, frameDcs{}, frameDelays{}, snapshotBitmap(nullptr),
      snapshotSavedObject(nullptr), snapshotDc(nullptr), currentFrame(0), frameCount(0), frameStartTick(0),
      tickPeriod(100), slotIndex(nextDisplayerId++), loaded(0), loadThreads(1), classicFrames(*this),
      standardFrames(*this)
{
}

// Frees nothing of its own: releaseResources must have run before.
gifDisplayer::~gifDisplayer() = default;

void gifDisplayer::releaseResources()
{
    // Leave the animation first: the animation thread reaches displayers only
    // through the slots and only under the mutex, so from here on nothing
    // below can race with it.
    bool registrable = slotIndex >= 0 && slotIndex < gifAnimationSlots;
    HANDLE mutex = animationMutex;
    if (mutex)
        WaitForSingleObject(mutex, INFINITE);
    if (registrable)
        animationSlots[slotIndex] = nullptr;
    if (mutex) {
        ReleaseMutex(mutex);
        SetEvent(animationWake);
    }

    targetDc = nullptr;
    targetWindow = nullptr;
    // The frames go, before the bitmaps: the compositor may paint in the
    // frame bitmap's pixels.
    standardFrames.release();
    classicFrames.release();
    for (int32_t i = 0; i < gifFrameSlots; ++i)
        freeMemorySurface(frameBitmaps[i], frameDcs[i], frameSavedObjects[i]);
    freeMemorySurface(snapshotBitmap, snapshotDc, snapshotSavedObject);
    clearParts();
    loaded = 0;
}

gifShownFrames& gifDisplayer::shownFrames()
{
    if (switches().readsLikeBrowsers)
        return standardFrames;
    return classicFrames;
}

const gifShownFrames& gifDisplayer::shownFrames() const { return const_cast<gifDisplayer*>(this)->shownFrames(); }

void gifDisplayer::goToFrame(int32_t frame)
{
    if (frame >= 0 && frame < frameCount)
        shownFrames().goToFrame(frame);
}

uint32_t gifDisplayer::delayOfFrame(int32_t frame) const
{
    return frame >= 0 && frame < frameCount ? shownFrames().delayOfFrame(frame) : 0;
}

// The displayer's construction, destruction and release, and the globals of
// the animation registry (slot table, its lock, the id counter).
#include "display/gifDisplayer.h"

#include "display/memorySurface.h"

std::atomic<int32_t> nextDisplayerId{0};
gifDisplayer* animationSlots[gifAnimationSlots] = {};
HANDLE animationMutex = nullptr;

gifDisplayer::gifDisplayer(int32_t initialCapacity)
    : gifReader(uint32_t(initialCapacity)), targetDc(nullptr), targetWindow(nullptr), zoom(1), originX(0),
      originY(0), frameBitmaps{}, frameSavedObjects{}, frameDcs{}, frameDelays{}, snapshotBitmap(nullptr),
      snapshotSavedObject(nullptr), snapshotDc(nullptr), currentFrame(0), frameCount(0), frameStartTick(0),
      tickPeriod(100), slotIndex(nextDisplayerId++), standardSnapshotWidth(0), playsDone(0), loaded(0)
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
    if (mutex)
        ReleaseMutex(mutex);

    targetDc = nullptr;
    targetWindow = nullptr;
    // The frames go, before the bitmaps: the compositor may paint in the
    // frame bitmap's pixels. The canvas limit, a setting of the displayer's, stays.
    const uint64_t canvasPixelLimit = standardFrames.compositor.canvasPixelLimit;
    standardFrames = gifFrameSequence();
    standardFrames.compositor.canvasPixelLimit = canvasPixelLimit;
    standardFrameBits = nullptr;
    for (int32_t i = 0; i < gifFrameSlots; ++i)
        freeMemorySurface(frameBitmaps[i], frameDcs[i], frameSavedObjects[i]);
    freeMemorySurface(snapshotBitmap, snapshotDc, snapshotSavedObject);
    standardFramePixels = {};
    standardSnapshotPixels = {};
    standardBackgroundPixels = {};
    standardFirstFrame = {};
    standardShownPixels = {};
    standardSnapshotWidth = 0;
    playsDone = 0;
    clearParts();
    loaded = 0;
}

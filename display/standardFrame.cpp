// The standard frame sequence: one frame bitmap, brought up to date
// from the standard compositor's canvas, where it changed, when the
// animation reaches the next frame.
// Where the canvas is transparent the window's own content shows, from the
// snapshot taken at load; opaque canvas pixels become zoom x zoom squares.
// At zoom 1 the compositor paints in the surface's layout over the window's
// content, so its canvas is the frame as it stands: the frame bitmap is a
// DIB section and the canvas its own pixels (or, when no DIB section can be
// had, the compositor's memory). At other zooms the frame is put together in
// the displayer's own copy of the bitmap's pixels (the snapshot's pixels
// beside it). Either way the changed part goes into the bitmap as one 32-bit
// image through SetDIBitsToDevice: from the bitmap's own pixels that is a
// drawing onto themselves, which copies nothing and tells the bitmap what
// changed, so a copy made from it before takes that part again.
#include <algorithm>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/framePainter.h"
#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "frames/rgbaPixel.h"

namespace {

// The opaque pixels of a canvas row written over a surface row at zoom 1,
// without a branch per pixel: this runs over the whole changed area of
// every frame shown.
void paintOpaqueRow(uint32_t* line, const uint32_t* from, uint32_t count)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: red and blue change places, alpha goes, and a
    // transparent pixel (alpha 0) keeps the surface's pixel.
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i low = _mm_set1_epi32(0x000000FF);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= count; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i surface = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(pixels, green), _mm_slli_epi32(_mm_and_si128(pixels, low), 16)),
            _mm_and_si128(_mm_srli_epi32(pixels, 16), low));
        const __m128i transparent = _mm_cmpeq_epi32(_mm_srli_epi32(pixels, 24), zero);
        __m128i* to = reinterpret_cast<__m128i*>(line + x);
        const __m128i before = _mm_loadu_si128(to);
        _mm_storeu_si128(to,
                         _mm_or_si128(_mm_and_si128(transparent, before), _mm_andnot_si128(transparent, surface)));
    }
#endif
    for (; x < count; ++x)
        line[x] = rgbaOpaque(from[x]) ? rgbaToSurfacePixel(from[x]) : line[x];
}

// The opaque pixels of `area` of `canvas` (`width` pixels a row) as zoom x
// zoom squares over the frame's pixels, clipped to the frame.
void paintCanvas(const pixelRows& surface, const uint32_t* canvas, uint32_t width, const gifCanvasRect& area,
                 int32_t zoom)
{
    const uint64_t surfaceRows = uint64_t(surface.height) / zoom;
    const uint64_t surfaceColumns = uint64_t(surface.width) / zoom;
    if (area.top >= surfaceRows || area.left >= surfaceColumns)
        return;
    const uint32_t bottom = uint32_t(std::min<uint64_t>(area.top + area.height, surfaceRows));
    const uint32_t columns = uint32_t(std::min<uint64_t>(area.width, surfaceColumns - area.left));
    for (uint32_t y = area.top; y < bottom; ++y) {
        const uint32_t* from = canvas + size_t(y) * width + area.left;
        uint32_t* line = surface.pixels + size_t(y) * zoom * surface.pitch + size_t(area.left) * zoom;
        if (zoom == 1) {
            paintOpaqueRow(line, from, columns);
            continue;
        }
        // Each device row of the squares on its own: beneath a transparent
        // pixel every row keeps the window's content of its own row.
        for (int32_t deviceRow = 0; deviceRow < zoom; ++deviceRow) {
            uint32_t* to = line + size_t(deviceRow) * surface.pitch;
            for (uint32_t x = 0; x < columns; ++x)
                if (rgbaOpaque(from[x]))
                    std::fill_n(to + size_t(x) * zoom, zoom, rgbaToSurfacePixel(from[x]));
        }
    }
}

// The window's content taken at load (`snapshot`, `snapshotWidth` pixels a
// row, the frame's corner at `origin`) back under the canvas rectangle
// `uncovered`, at the zoom.
void putBackSnapshot(const pixelRows& frame, const std::vector<uint32_t>& snapshot, int32_t snapshotWidth,
                     POINT origin, int32_t zoom, const gifCanvasRect& uncovered)
{
    if (snapshotWidth == 0 || uncovered.width == 0 || uncovered.height == 0)
        return;
    const int64_t originX = origin.x, originY = origin.y;
    const int64_t snapshotHeight = int64_t(snapshot.size() / size_t(snapshotWidth));
    const int64_t top = int64_t(uncovered.top) * zoom, left = int64_t(uncovered.left) * zoom;
    const int64_t bottom = std::min<int64_t>(int64_t(uncovered.top + uncovered.height) * zoom, frame.height);
    const int64_t right = std::min<int64_t>(int64_t(uncovered.left + uncovered.width) * zoom, frame.width);
    // Only what lies inside the snapshot: with the animation placed partly
    // off the window, the rest of the frame keeps what it has.
    const int64_t firstColumn = std::max<int64_t>(left, -originX);
    const int64_t lastColumn = std::min<int64_t>(right, snapshotWidth - originX);
    if (lastColumn <= firstColumn)
        return;
    for (int64_t y = std::max<int64_t>(top, -originY); y < bottom && y + originY < snapshotHeight; ++y) {
        const uint32_t* from =
            snapshot.data() + size_t(y + originY) * size_t(snapshotWidth) + size_t(firstColumn + originX);
        std::copy_n(from, size_t(lastColumn - firstColumn), frame.pixels + size_t(y) * frame.pitch + firstColumn);
    }
}

} // namespace

int32_t gifStandardFrameSequence::buildFrame()
{
    const int64_t frameWidth64 = int64_t(displayer.screenDescriptor.width) * displayer.zoom;
    const int64_t frameHeight64 = int64_t(displayer.screenDescriptor.height) * displayer.zoom;
    const int32_t canvasWidth = deviceExtent(displayer.originX + frameWidth64);
    const int32_t canvasHeight = deviceExtent(displayer.originY + frameHeight64);
    createMemorySurface(displayer.targetDc, canvasWidth, canvasHeight, displayer.snapshotBitmap,
                        displayer.snapshotDc, displayer.snapshotSavedObject);
    if (displayer.snapshotBitmap)
        BitBlt(displayer.snapshotDc, 0, 0, canvasWidth, canvasHeight, displayer.targetDc, 0, 0, SRCCOPY);

    const bool direct = keepBackground();
    sequence.open(displayer);
    playsDone = 0;
    displayer.frameCount = int32_t(std::min<uint32_t>(sequence.frameCount(), INT32_MAX));
    if (displayer.frameCount == 0) {
        freeFrameBitmap();
        backgroundPixels = {};
        return 0;
    }
    if (!direct) {
        freeFrameBitmap();
        createMemorySurface(displayer.targetDc, deviceExtent(frameWidth64), deviceExtent(frameHeight64),
                            displayer.frameBitmaps[0], displayer.frameDcs[0], displayer.frameSavedObjects[0]);
        keepPixels(canvasWidth, canvasHeight);
    }
    sequence.next();
    showFrame();
    return 1;
}

bool gifStandardFrameSequence::keepBackground()
{
    sequence.compositor.layout = {};
    backgroundPixels = {};
    const uint32_t width = displayer.screenDescriptor.width, height = displayer.screenDescriptor.height;
    const uint64_t pixels = uint64_t(width) * height;
    if (displayer.zoom != 1 || pixels == 0 || pixels > sequence.compositor.canvasPixelLimit ||
        pixels > INT32_MAX / 4 || deviceExtent(width) != int32_t(width) || deviceExtent(height) != int32_t(height))
        return false;
    // The frame bitmap, made now, takes the window's content under the frame
    // from the snapshot; its pixels are the background. As a DIB section it
    // holds the canvas itself; else the canvas is copied into it.
    freeFrameBitmap();
    sectionBits =
        createSectionSurface(displayer.targetDc, int32_t(width), int32_t(height), displayer.frameBitmaps[0],
                             displayer.frameDcs[0], displayer.frameSavedObjects[0]);
    if (!sectionBits)
        createMemorySurface(displayer.targetDc, int32_t(width), int32_t(height), displayer.frameBitmaps[0],
                            displayer.frameDcs[0], displayer.frameSavedObjects[0]);
    if (!displayer.frameBitmaps[0])
        return false;
    if (displayer.snapshotBitmap)
        BitBlt(displayer.frameDcs[0], 0, 0, int(width), int(height), displayer.snapshotDc, displayer.originX,
               displayer.originY, SRCCOPY);
    try {
        backgroundPixels.resize(size_t(pixels));
    } catch (const std::bad_alloc&) {
        backgroundPixels = {};
        return false;
    }
    const LONG bytes = LONG(pixels * 4);
    if (GetBitmapBits(displayer.frameBitmaps[0], bytes, backgroundPixels.data()) != bytes) {
        backgroundPixels = {};
        return false;
    }
    sequence.compositor.layout = {surfacePixel, backgroundPixels.data(), sectionBits};
    return true;
}

void gifStandardFrameSequence::freeFrameBitmap()
{
    if (sectionBits)
        sequence.compositor.keepInOwnMemory();
    sectionBits = nullptr;
    freeMemorySurface(displayer.frameBitmaps[0], displayer.frameDcs[0], displayer.frameSavedObjects[0]);
}

bool gifStandardFrameSequence::paintsFrameDirectly() const
{
    return !backgroundPixels.empty() && sequence.compositor.layout.background == backgroundPixels.data();
}

void gifStandardFrameSequence::keepPixels(int32_t canvasWidth, int32_t canvasHeight)
{
    // Both copies have the size of surfaces that could be made, so their
    // byte counts fit; without the memory the frame is not drawn at all.
    snapshotWidth = 0;
    try {
        if (displayer.frameBitmaps[0]) {
            const int32_t frameWidth = deviceExtent(int64_t(displayer.screenDescriptor.width) * displayer.zoom);
            const int32_t frameHeight = deviceExtent(int64_t(displayer.screenDescriptor.height) * displayer.zoom);
            framePixels.assign(size_t(frameWidth) * size_t(frameHeight), 0);
        }
        if (displayer.snapshotBitmap) {
            snapshotPixels.resize(size_t(canvasWidth) * size_t(canvasHeight));
            const LONG bytes = LONG(snapshotPixels.size() * 4);
            if (GetBitmapBits(displayer.snapshotBitmap, bytes, snapshotPixels.data()) == bytes)
                snapshotWidth = canvasWidth;
            else
                snapshotPixels = {};
        }
    } catch (const std::bad_alloc&) {
        framePixels = {};
        snapshotPixels = {};
    }
}

void gifStandardFrameSequence::showFrame()
{
    displayer.currentFrame = sequence.shownFrame;
    displayer.frameDelays[0] = delayOfFrame(displayer.currentFrame);
    // A frame surface that could not be made is neither drawn into nor read.
    if (!displayer.frameBitmaps[0])
        return;
    // The bitmap keeps the frame before: only what the canvas changed since
    // is painted again, and a frame that changed nothing is left as it is.
    // The window's content beneath is put back from the snapshot only where
    // canvas pixels may have turned transparent: elsewhere a transparent
    // pixel was transparent before, and the bitmap already shows the snapshot.
    gifStandardCompositor& compositor = sequence.compositor;
    gifCanvasChange changed = compositor.takeChanged();
    if (changed.area.width == 0 || changed.area.height == 0)
        return;
    if (paintsFrameDirectly()) {
        changed.area = whatReallyChanged(changed.area);
        // Frame 0 is the canvas a new play starts from: what changed since
        // it was shown is all a restart compares.
        if (displayer.currentFrame == 0)
            changedSinceFirstFrame = {};
        else
            growToInclude(changedSinceFirstFrame, changed.area);
    }
    const int32_t frameWidth = deviceExtent(int64_t(displayer.screenDescriptor.width) * displayer.zoom);
    const int32_t frameHeight = deviceExtent(int64_t(displayer.screenDescriptor.height) * displayer.zoom);
    pixelRows frame{compositor.pixels, frameWidth, frameHeight, frameWidth};
    if (!paintsFrameDirectly()) {
        if (framePixels.size() != size_t(frameWidth) * size_t(frameHeight) || frameWidth == 0)
            return;
        frame.pixels = framePixels.data();
        putBackSnapshot(frame, snapshotPixels, snapshotWidth, POINT{displayer.originX, displayer.originY},
                        displayer.zoom, changed.uncovered);
        paintCanvas(frame, compositor.pixels, compositor.width, changed.area, displayer.zoom);
    }

    // The changed rows' changed columns.
    const int64_t left = std::min<int64_t>(int64_t(changed.area.left) * displayer.zoom, frameWidth);
    const int64_t top = std::min<int64_t>(int64_t(changed.area.top) * displayer.zoom, frameHeight);
    const int64_t right =
        std::min<int64_t>(int64_t(changed.area.left + changed.area.width) * displayer.zoom, frameWidth);
    const int64_t bottom =
        std::min<int64_t>(int64_t(changed.area.top + changed.area.height) * displayer.zoom, frameHeight);
    if (right <= left || bottom <= top)
        return;
    copyIntoFrame(displayer.frameDcs[0], frame, left, top, right, bottom);
}

bool gifStandardFrameSequence::moveOn()
{
    if (sequence.frameCount() == 0)
        return false;
    if (!sequence.next()) {
        // The play just ended. Counted once: a finished animation stays put.
        if (sequence.plays != 0 && playsDone + 1 >= sequence.plays) {
            playsDone = sequence.plays;
            return false;
        }
        ++playsDone;
        restartPlay();
    }
    showFrame();
    return true;
}

void gifStandardFrameSequence::goToFrame(int32_t frame)
{
    if (frame == sequence.shownFrame)
        return;
    // Frames are built only forwards, each on the one before it.
    if (frame < sequence.shownFrame)
        sequence.reset();
    while (sequence.shownFrame < frame && sequence.next()) {
    }
    showFrame();
}

uint32_t gifStandardFrameSequence::delayOfFrame(int32_t frame) const
{
    if (frame < 0 || size_t(frame) >= sequence.frames.size())
        return 0;
    return playbackDelayMs(sequence.frames[size_t(frame)].delayMs, displayer.switches());
}

int32_t gifStandardFrameSequence::finishLoad(int32_t parseResult, int32_t)
{
    // Whatever was read is shown; problems are the result, not messages.
    if (buildFrame() == 1 && parseResult == 1)
        displayer.loaded = 1;
    return parseResult;
}

HDC gifStandardFrameSequence::shownFrameDc() const
{
    return displayer.frameBitmaps[0] ? displayer.frameDcs[0] : nullptr;
}

uint32_t gifStandardFrameSequence::shownFrameDelay() const { return displayer.frameDelays[0]; }

bool gifStandardFrameSequence::playsOn() const
{
    return sequence.frameCount() != 0 && (sequence.plays == 0 || playsDone < sequence.plays);
}

void gifStandardFrameSequence::restart()
{
    if (sequence.shownFrame > 0) {
        sequence.reset();
        sequence.next();
        showFrame();
    }
    playsDone = 0;
}

void gifStandardFrameSequence::release()
{
    // The canvas limit, a setting of the displayer's, stays.
    const uint64_t canvasPixelLimit = sequence.compositor.canvasPixelLimit;
    sequence = gifFrameSequence();
    sequence.compositor.canvasPixelLimit = canvasPixelLimit;
    sectionBits = nullptr;
    framePixels = {};
    snapshotPixels = {};
    snapshotWidth = 0;
    backgroundPixels = {};
    firstFrame = {};
    changedSinceFirstFrame = {};
    shownPixels = {};
    playsDone = 0;
}

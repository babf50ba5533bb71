// Loading a file into a displayer and compositing its frames: for every
// decoded image one finished bitmap of the logical screen at the zoom, with
// the palette, transparency and disposal rules applied, and its delay.
#include <algorithm>
#include <cstring>
#include <memory>

#include "display/framePainter.h"
#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "frames/decodeAhead.h"

namespace {

constexpr UINT messageStyle = MB_TOPMOST | MB_SETFOREGROUND;

// A working canvas of one buildFrames call.
struct canvas {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;
};

// The picture a frame starts from when a disposal says so: the previous
// canvas of the compositing rules, canvas-sized, of which only the part
// inside the frame surface at (0, 0) is ever read. After a disposal 1 that
// part is exactly the frame just finished, so rather than copying the frame
// into the canvas, the frame itself is read from then on. A canvas is made
// only when that picture must change in place (disposal 2). When no canvas
// of that size can be had, the picture is a surface that does not exist:
// nothing is written to it and nothing read from it (its context holds only
// the platform's shared stock bitmap, which nothing may touch). The canvas
// is a DIB section, so that a frame starting from it can be painted in it.
struct previousPicture {
    HDC reference; // what the canvas is made compatible with
    int32_t canvasWidth, canvasHeight;
    int32_t frameWidth, frameHeight;
    bool canvasPossible; // a surface of the canvas size can be had
    canvas own;
    uint32_t* pixels = nullptr; // the canvas's, once made
    bool canvasAsked = false;   // made once at most: one that could not be had stays so
    HDC frame = nullptr;        // when set, the picture is this frame's

    previousPicture(HDC referenceDc, int32_t width, int32_t height, int32_t frameW, int32_t frameH, bool possible)
        : reference(referenceDc), canvasWidth(width), canvasHeight(height), frameWidth(frameW),
          frameHeight(frameH), canvasPossible(possible)
    {
    }
    previousPicture(const previousPicture&) = delete;
    previousPicture& operator=(const previousPicture&) = delete;
    ~previousPicture() { freeMemorySurface(own.bitmap, own.dc, own.saved); }

    // The canvas itself, made and given the picture when it is first needed;
    // null when it cannot be had.
    HDC canvasDc()
    {
        if (!canvasPossible)
            return nullptr;
        if (!canvasAsked) {
            canvasAsked = true;
            pixels = createSectionSurface(reference, canvasWidth, canvasHeight, own.bitmap, own.dc, own.saved);
        }
        if (!own.bitmap)
            return nullptr;
        if (frame) {
            BitBlt(own.dc, 0, 0, frameWidth, frameHeight, frame, 0, 0, SRCCOPY);
            frame = nullptr;
        }
        return own.dc;
    }

    // Disposal 1: the finished frame (one with a bitmap) becomes the picture.
    void keep(HDC frameDc)
    {
        if (canvasPossible)
            frame = frameDc;
    }

    // Builds a frame that starts from the canvas and whose disposal gives
    // its rectangle the window again (disposal 2): `paint` goes into the
    // canvas in place and the canvas is copied into `frameDc`, one copy as
    // a frame built on its own bitmap takes. The disposal then covers every
    // pixel painted (both are the image's rectangle within the logical
    // screen), so the canvas ends as it would have without them. False,
    // with nothing drawn, when the picture is not the canvas or the canvas
    // does not reach over the whole frame.
    bool paintInCanvas(const gifImagePaint& paint, HDC frameDc)
    {
        if (frame || !pixels || canvasWidth < frameWidth || canvasHeight < frameHeight)
            return false;
        const pixelRows rows{pixels, frameWidth, frameHeight, canvasWidth};
        const RECT painted = paintImagePixels(rows, paint);
        if (painted.right > painted.left && painted.bottom > painted.top)
            copyIntoFrame(own.dc, rows, painted.left, painted.top, painted.right, painted.bottom);
        BitBlt(frameDc, 0, 0, frameWidth, frameHeight, own.dc, 0, 0, SRCCOPY);
        return true;
    }

    // The base of a frame starting from the picture; a canvas never written
    // reads as zero, which a new frame bitmap is already.
    void copyTo(HDC frameDc) const
    {
        if (frame)
            BitBlt(frameDc, 0, 0, std::min(frameWidth, canvasWidth), std::min(frameHeight, canvasHeight), frame, 0,
                   0, SRCCOPY);
        else if (own.bitmap)
            BitBlt(frameDc, 0, 0, frameWidth, frameHeight, own.dc, 0, 0, SRCCOPY);
    }
};

void toColors(const uint8_t* table, COLORREF* colors)
{
    for (int i = 0; i < 256; ++i)
        colors[i] = RGB(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
}

// The palette of one frame: its own table, else the global one, else the
// colours of the latest frame that had a table of its own. False when there
// is none of these: the frame is not built. The colours are converted when
// the table they come from changes, not for every frame.
struct paletteChoice {
    uint8_t lastLocalTable[768];
    bool lastLocalValid = false;
    COLORREF colors[256];
    paletteRows pixels;                     // `colors` as the surfaces' pixels
    const uint8_t* convertedFrom = nullptr; // the table `colors` hold, while it stays as it is

    void convert(const uint8_t* table)
    {
        if (table != convertedFrom) {
            toColors(table, colors);
            surfaceColours(colors, pixels);
        }
        convertedFrom = table;
    }

    bool choose(const gifDisplayer& d, int32_t g)
    {
        const gifImageDescriptor* image = d.imageDescriptors.at(g);
        const uint8_t* localTable = image->localTableFlag == 1 && uint32_t(g) < d.localColorTables.size()
                                        ? d.localColorTables.at(g)
                                        : nullptr;
        if (localTable) {
            std::memcpy(lastLocalTable, localTable, sizeof lastLocalTable);
            lastLocalValid = true;
            convert(localTable);
        } else if (d.screenDescriptor.globalTableFlag == 1) {
            convert(d.globalColorTable);
        } else if (lastLocalValid) {
            convert(lastLocalTable);
        } else {
            return false;
        }
        return true;
    }
};

// What frame g's graphic control says, as read: transparency and delay from
// the raw bytes, the disposal (-1 for none, which acts as 4 to 7) from the
// decoded control.
struct frameControl {
    bool transparent = false;
    uint8_t transparentIndex = 0;
    uint32_t delayTime = 0;
    int disposal = -1;
};

frameControl readFrameControl(const gifDisplayer& d, int32_t g)
{
    frameControl control;
    const uint8_t* raw = uint32_t(g) < d.rawGraphicControls.size() ? d.rawGraphicControls.at(g) : nullptr;
    if (raw) {
        control.transparent = (raw[3] & 1) != 0;
        control.transparentIndex = raw[6];
        control.delayTime = uint32_t(raw[4]) | uint32_t(raw[5]) << 8;
    }
    const gifGraphicControl* decoded = uint32_t(g) < d.graphicControls.size() ? d.graphicControls.at(g) : nullptr;
    control.disposal = decoded ? int(decoded->disposalMethod) : -1;
    return control;
}

// The extents of one buildFrames call, in device pixels. In 64 bits first: a
// huge logical screen times a large zoom must give surfaces that cannot be
// had (null handles), never a wrapped size.
struct frameExtents {
    uint32_t screenWidth, screenHeight;
    int32_t frameWidth, frameHeight;   // one frame: the logical screen at the zoom
    int32_t canvasWidth, canvasHeight; // the snapshot and canvases: the frame and its origin
    RECT backgroundArea;               // the part of a frame that the background fill reaches

    frameExtents(const gifDisplayer& d)
        : screenWidth(d.screenDescriptor.width), screenHeight(d.screenDescriptor.height)
    {
        const int64_t frameWidth64 = int64_t(screenWidth) * d.zoom;
        const int64_t frameHeight64 = int64_t(screenHeight) * d.zoom;
        frameWidth = deviceExtent(frameWidth64);
        frameHeight = deviceExtent(frameHeight64);
        canvasWidth = deviceExtent(d.originX + frameWidth64);
        canvasHeight = deviceExtent(d.originY + frameHeight64);
        // The background is a canvas covered with one colour, so copying from
        // it at the origin is a fill of the part of the frame it reaches.
        backgroundArea = {LONG(std::clamp<int64_t>(-int64_t(d.originX), 0, frameWidth)),
                          LONG(std::clamp<int64_t>(-int64_t(d.originY), 0, frameHeight)), frameWidth, frameHeight};
    }
};

// Where a frame that starts from the one before it (disposal 1) is
// composited at zoom 1: a DIB section of the frame's size, painted in place
// as the standard compositor paints its canvas, then copied whole into the
// frame's own bitmap. That copy stands in for the copy of the previous
// frame the frame would start from, and the pixels stay as they are for the
// next frame, so a run of such frames copies each frame once, as a frame
// built on its own bitmap does, without a run length per stretch of pixels.
// It lives only while frames are built this way: the memory it takes is
// given back before a surface is asked for that could otherwise not be had.
struct workingFrame {
    canvas own;
    uint32_t* pixels = nullptr;
    HDC holds = nullptr; // the frame whose picture the pixels are, when any

    workingFrame() = default;
    workingFrame(const workingFrame&) = delete;
    workingFrame& operator=(const workingFrame&) = delete;
    ~workingFrame() { release(); }

    bool exists() const { return pixels != nullptr; }
    void release()
    {
        freeMemorySurface(own.bitmap, own.dc, own.saved);
        pixels = nullptr;
        holds = nullptr;
    }

    // Builds a frame from the previous picture (a finished frame of at least
    // the frame's size) and `paint`, into `frameDc`; false, with nothing
    // drawn, when no working frame can be had. With `putBack` (a disposal 3:
    // the next frame starts from the same previous picture) the painted
    // rectangle takes the previous picture's pixels again afterwards, so the
    // working frame goes on holding that picture.
    bool build(HDC reference, int32_t width, int32_t height, const previousPicture& previous,
               const gifImagePaint& paint, HDC frameDc, bool putBack)
    {
        if (!pixels)
            pixels = createSectionSurface(reference, width, height, own.bitmap, own.dc, own.saved);
        if (!pixels)
            return false;
        if (holds != previous.frame)
            previous.copyTo(own.dc);
        const pixelRows rows{pixels, width, height, width};
        const RECT painted = paintImagePixels(rows, paint);
        const bool paintedAny = painted.right > painted.left && painted.bottom > painted.top;
        if (paintedAny)
            copyIntoFrame(own.dc, rows, painted.left, painted.top, painted.right, painted.bottom);
        BitBlt(frameDc, 0, 0, width, height, own.dc, 0, 0, SRCCOPY);
        holds = frameDc;
        if (putBack) {
            if (paintedAny)
                BitBlt(own.dc, painted.left, painted.top, painted.right - painted.left,
                       painted.bottom - painted.top, previous.frame, painted.left, painted.top, SRCCOPY);
            holds = previous.frame;
        }
        return true;
    }
};

// The frame's own surface, as createMemorySurface makes it. When it cannot
// be had while the working frame takes memory, that is given back and the
// surface asked for again: the working frame never changes which frames
// exist.
void createFrameSurface(gifDisplayer& d, int32_t g, const frameExtents& extents, workingFrame& working)
{
    createMemorySurface(d.targetDc, extents.frameWidth, extents.frameHeight, d.frameBitmaps[g], d.frameDcs[g],
                        d.frameSavedObjects[g]);
    if ((d.frameBitmaps[g] && d.frameDcs[g]) || !working.exists())
        return;
    freeMemorySurface(d.frameBitmaps[g], d.frameDcs[g], d.frameSavedObjects[g]);
    working.release();
    createMemorySurface(d.targetDc, extents.frameWidth, extents.frameHeight, d.frameBitmaps[g], d.frameDcs[g],
                        d.frameSavedObjects[g]);
}

// A frame's base: the previous picture, the window's own content where the
// background is the transparent colour, or the background colour.
void drawFrameBase(const gifDisplayer& d, HDC frameDc, const frameExtents& extents, bool startFromPrevious,
                   const previousPicture& previous, const frameControl& control, HBRUSH backgroundBrush)
{
    if (startFromPrevious) {
        previous.copyTo(frameDc);
    } else if (control.transparent && d.screenDescriptor.backgroundIndex == control.transparentIndex) {
        if (d.snapshotBitmap)
            BitBlt(frameDc, 0, 0, extents.frameWidth, extents.frameHeight, d.snapshotDc, d.originX, d.originY,
                   SRCCOPY);
    } else if (previous.canvasPossible) {
        FillRect(frameDc, &extents.backgroundArea, backgroundBrush);
    }
}

// Whether the image paints every pixel of the frame: none of its pixels
// transparent and a rectangle over the whole logical screen (its data is
// whole, or it would not be painted). Such a frame needs no base beneath it.
bool coversFrame(const gifImageDescriptor& image, bool marksPixels, const frameExtents& extents)
{
    return !marksPixels && image.left == 0 && image.top == 0 && image.width >= extents.screenWidth &&
           image.height >= extents.screenHeight;
}

// Carries out frame g's disposal on the previous picture; returns whether the
// next frame starts from it (unchanged for none and 4 to 7).
bool applyDisposal(const gifDisplayer& d, int32_t g, const frameExtents& extents, int disposal, HDC frameDc,
                   previousPicture& previous, bool startFromPrevious)
{
    switch (disposal) {
    case 0:
        return false;
    case 1:
        if (frameDc)
            previous.keep(frameDc);
        return true;
    case 2: {
        // The image's rectangle shows the window again. Clipped to the
        // logical screen: the previous canvas is read only there.
        const gifImageDescriptor* image = d.imageDescriptors.at(g);
        const int64_t zoom = d.zoom;
        uint32_t left = image->left, top = image->top;
        if (left < extents.screenWidth && top < extents.screenHeight) {
            int64_t width = std::min<uint32_t>(image->width, extents.screenWidth - left);
            int64_t height = std::min<uint32_t>(image->height, extents.screenHeight - top);
            BitBlt(previous.canvasDc(), deviceExtent(left * zoom), deviceExtent(top * zoom),
                   deviceExtent(width * zoom), deviceExtent(height * zoom), d.snapshotDc,
                   deviceExtent(d.originX + left * zoom), deviceExtent(d.originY + top * zoom), SRCCOPY);
        }
        return true;
    }
    case 3:
        return true;
    default:
        return startFromPrevious;
    }
}

} // namespace

namespace {

// For one load's parse: a classic displayer's images decoded ahead on its
// loadThreads threads, unless a caller gave it a decode-ahead of its own.
// Standard images are decoded as their frames are shown: none there.
class loadDecodeAhead {
public:
    explicit loadDecodeAhead(gifDisplayer& d) : displayer(d)
    {
        const uint32_t threads = uint32_t(std::max<int32_t>(d.loadThreads, 1));
        if (d.ahead || d.switches().readsLikeBrowsers || threads == 1)
            return;
        if (!d.loadAhead || d.loadAhead->threadCount() != threads)
            d.loadAhead = std::make_unique<gifDecodeAhead>(threads);
        d.ahead = d.loadAhead.get();
        given = true;
    }
    ~loadDecodeAhead()
    {
        if (given)
            displayer.ahead = nullptr;
    }
    loadDecodeAhead(const loadDecodeAhead&) = delete;
    loadDecodeAhead& operator=(const loadDecodeAhead&) = delete;

private:
    gifDisplayer& displayer;
    bool given = false;
};

} // namespace

int32_t gifDisplayer::load(wideString path, HDC dc, int32_t allFrames, HWND window, int32_t zoomFactor, int32_t x,
                           int32_t y)
{
    if (loaded)
        return 1;
    placeTarget(dc, window, zoomFactor, x, y);
    int32_t parsed;
    {
        loadDecodeAhead decodeAhead(*this);
        parsed = loadFile(std::move(path));
    }
    return finishLoad(parsed, allFrames);
}

int32_t gifDisplayer::loadStream(const uint8_t* data, uint32_t length, HDC dc, int32_t allFrames, HWND window,
                                 int32_t zoomFactor, int32_t x, int32_t y)
{
    if (loaded)
        return 1;
    placeTarget(dc, window, zoomFactor, x, y);
    int32_t parsed;
    {
        loadDecodeAhead decodeAhead(*this);
        parsed = parseStream(data, length);
    }
    return finishLoad(parsed, allFrames);
}

void gifDisplayer::placeTarget(HDC dc, HWND window, int32_t zoomFactor, int32_t x, int32_t y)
{
    zoom = zoomFactor <= 1 ? 1 : zoomFactor;
    originX = x;
    originY = y;
    targetDc = dc;
    targetWindow = window;
}

int32_t gifDisplayer::finishLoad(int32_t result, int32_t allFrames)
{
    return shownFrames().finishLoad(result, allFrames);
}

int32_t gifClassicFrameSet::finishLoad(int32_t parseResult, int32_t allFrames)
{
    if (parseResult != 1) {
        MessageBoxW(nullptr, u"Could not load gif.", u"error", messageStyle);
        return parseResult;
    }
    const int32_t result = displayer.buildFramesWithinLimits(allFrames);
    if (result == 1)
        displayer.loaded = 1;
    return result;
}

std::string gifDisplayer::framesWithinLimits(int32_t allFrames) const
{
    if (limits.outputBytes ==
        UINT64_MAX) // no limit set: the handheld's load, surfaces that cannot be had are null
        return "";
    uint64_t indices = 0;
    for (uint32_t image = 0; image < indexBufferLengths.size(); ++image)
        indices += indexBufferLengths.at(image);
    const uint64_t frames = std::min<uint64_t>(indexBuffers.size(), allFrames ? gifFrameSlots : 1);
    // In 64 bits, as the surfaces would be asked for: at most 65535 x 2^31 on each side.
    const uint64_t frameWidth = uint64_t(screenDescriptor.width) * uint64_t(zoom);
    const uint64_t frameHeight = uint64_t(screenDescriptor.height) * uint64_t(zoom);
    const uint64_t canvasWidth = frameWidth + uint64_t(std::max(originX, 0));
    const uint64_t canvasHeight = frameHeight + uint64_t(std::max(originY, 0));
    const double kept = double(indices) + double(frames) * double(frameWidth) * double(frameHeight) * 4 +
                        2 * double(canvasWidth) * double(canvasHeight) * 4;
    if (kept <= double(limits.outputBytes))
        return "";
    return gifLimitPassed("outputBytes", limits.outputBytes,
                          std::to_string(frames) + " frames of " + gifExtentText(frameWidth, frameHeight) +
                              " pixels with the snapshot and " + std::to_string(indices) + " bytes of indices");
}

int32_t gifDisplayer::buildFramesWithinLimits(int32_t allFrames)
{
    limitPassed = framesWithinLimits(allFrames);
    if (limitPassed.empty())
        return buildFrames(allFrames);
    MessageBoxW(nullptr, widen(limitPassed).c_str(), u"error", messageStyle);
    return 0;
}

int32_t gifDisplayer::buildFrames(int32_t allFrames)
{
    const frameExtents extents(*this);

    // What the window shows behind and around the animation, at load time.
    createMemorySurface(targetDc, extents.canvasWidth, extents.canvasHeight, snapshotBitmap, snapshotDc,
                        snapshotSavedObject);
    if (snapshotBitmap)
        BitBlt(snapshotDc, 0, 0, extents.canvasWidth, extents.canvasHeight, targetDc, 0, 0, SRCCOPY);

    // The canvases have the snapshot's size: when the snapshot could not be
    // had, neither could they. The canvas goes with `previous`; the snapshot
    // stays until releaseResources.
    previousPicture previous{targetDc,           extents.canvasWidth, extents.canvasHeight,
                             extents.frameWidth, extents.frameHeight, snapshotBitmap != nullptr};
    bool startFromPrevious = false;

    int32_t result = 0;
    uint32_t images = indexBuffers.size();
    frameCount = int32_t(images < uint32_t(gifFrameSlots) ? images : uint32_t(gifFrameSlots));
    if (frameCount == 0)
        return result;
    const int32_t toBuild = allFrames ? frameCount : 1;

    // The background colour never changes within one call.
    const uint8_t* background = globalColorTable + 3 * screenDescriptor.backgroundIndex;
    HBRUSH backgroundBrush = CreateSolidBrush(RGB(background[0], background[1], background[2]));
    paletteChoice palette;
    workingFrame working;

    for (int32_t g = 0; g < toBuild; ++g) {
        if (!palette.choose(*this, g)) {
            result = 0;
            continue;
        }

        // The frame's own surface. One that could not be had is drawn into
        // by nothing below, nor read from: its context holds only the
        // platform's shared 1 x 1 stock bitmap.
        result = 1;
        createFrameSurface(*this, g, extents, working);
        HDC frameDc = frameBitmaps[g] ? frameDcs[g] : nullptr;

        const frameControl control = readFrameControl(*this, g);
        frameDelays[g] = frameDelayMilliseconds(control.delayTime, tickPeriod);

        // Data that does not fill the image's rectangle is not painted. A
        // null buffer is an image that decoded to nothing at all.
        const gifImageDescriptor* image = imageDescriptors.at(g);
        const uint8_t* indices = indexBuffers.at(g);
        if (!indices || uint32_t(image->width) * image->height != indexBufferLengths.at(g)) {
            MessageBoxW(nullptr, u"The gif file contains details that are inconsistant.", u"error", messageStyle);
            continue;
        }

        // A transparent index that no pixel holds (encoders often mark one
        // in every frame) leaves the image opaque.
        const bool marksPixels = control.transparent && std::memchr(indices, control.transparentIndex,
                                                                    indexBufferLengths.at(g)) != nullptr;
        const bool covers = coversFrame(*image, marksPixels, extents);

        gifImagePaint paint;
        paint.indices = indices;
        paint.left = image->left;
        paint.top = image->top;
        paint.width = image->width;
        paint.height = image->height;
        paint.interlaced = image->interlaceFlag == 1;
        paint.palette = palette.colors;
        paint.surfaceColours = &palette.pixels;
        paint.transparent = marksPixels;
        paint.transparentIndex = control.transparentIndex;
        paint.zoom = zoom;
        paint.screenWidth = extents.screenWidth;
        paint.screenHeight = extents.screenHeight;
        const bool fromWholeFrame = startFromPrevious && previous.frame &&
                                    extents.canvasWidth >= extents.frameWidth &&
                                    extents.canvasHeight >= extents.frameHeight;
        // A working frame that does not hold the previous frame takes a copy
        // of it first: worth it only when the next frame starts from this
        // one, or from the same previous frame again.
        const bool putBack = control.disposal == 3;
        const bool worthWorking = working.holds == previous.frame || control.disposal == 1 || putBack;
        const bool inPlace = frameDc && !covers && zoom == 1;
        bool built =
            inPlace && fromWholeFrame && worthWorking &&
            working.build(targetDc, extents.frameWidth, extents.frameHeight, previous, paint, frameDc, putBack);
        if (!built && !fromWholeFrame)
            working.release();
        if (!built && inPlace && startFromPrevious && control.disposal == 2)
            built = previous.paintInCanvas(paint, frameDc);
        if (!built) {
            if (!covers)
                drawFrameBase(*this, frameDc, extents, startFromPrevious, previous, control, backgroundBrush);
            paintImage(frameDc, paint);
        }
        if (control.disposal == 2)
            working.release(); // the previous canvas may be made next

        startFromPrevious =
            applyDisposal(*this, g, extents, control.disposal, frameDc, previous, startFromPrevious);
    }
    DeleteObject(backgroundBrush);
    return result;
}

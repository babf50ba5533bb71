// Loading a file into a displayer and compositing its frames: for every
// decoded image one finished bitmap of the logical screen at the zoom, with
// the palette, transparency and disposal rules applied, and its delay.
#include <algorithm>
#include <cstring>

#include "display/framePainter.h"
#include "display/gifDisplayer.h"
#include "display/memorySurface.h"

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
// the platform's shared stock bitmap, which nothing may touch).
struct previousPicture {
    HDC reference;           // what the canvas is made compatible with
    int32_t canvasWidth, canvasHeight;
    int32_t frameWidth, frameHeight;
    bool canvasPossible;     // a surface of the canvas size can be had
    canvas own;
    HDC frame = nullptr;     // when set, the picture is this frame's

    previousPicture(HDC referenceDc, int32_t width, int32_t height, int32_t frameW, int32_t frameH, bool possible)
        : reference(referenceDc), canvasWidth(width), canvasHeight(height), frameWidth(frameW), frameHeight(frameH),
          canvasPossible(possible)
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
        if (!own.dc)
            createMemorySurface(reference, canvasWidth, canvasHeight, own.bitmap, own.dc, own.saved);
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

} // namespace

int32_t gifDisplayer::load(wideString path, HDC dc, int32_t allFrames, HWND window, int32_t zoomFactor,
                           int32_t x, int32_t y)
{
    if (loaded)
        return 1;
    zoom = zoomFactor <= 1 ? 1 : zoomFactor;
    originX = x;
    originY = y;
    targetDc = dc;
    targetWindow = window;
    setReaderRules(*this, rules);
    int32_t result = loadFile(std::move(path));
    if (rules == gifRules::standard) {
        // Whatever was read is shown; problems are the result, not messages.
        if (buildStandardFrame() == 1 && result == 1)
            loaded = 1;
        return result;
    }
    if (result == 1) {
        result = buildFrames(allFrames);
        if (result == 1)
            loaded = 1;
        return result;
    }
    MessageBoxW(nullptr, u"Could not load gif.", u"error", messageStyle);
    return result;
}

int32_t gifDisplayer::buildFrames(int32_t allFrames)
{
    const uint32_t screenWidth = screenDescriptor.width;
    const uint32_t screenHeight = screenDescriptor.height;
    // Extents in 64 bits: a huge logical screen times a large zoom must give
    // surfaces that cannot be had (null handles), never a wrapped size.
    const int64_t frameWidth64 = int64_t(screenWidth) * zoom;
    const int64_t frameHeight64 = int64_t(screenHeight) * zoom;
    const int32_t frameWidth = deviceExtent(frameWidth64);
    const int32_t frameHeight = deviceExtent(frameHeight64);
    const int32_t canvasWidth = deviceExtent(originX + frameWidth64);
    const int32_t canvasHeight = deviceExtent(originY + frameHeight64);

    // 1. What the window shows behind and around the animation, at load time.
    createMemorySurface(targetDc, canvasWidth, canvasHeight, snapshotBitmap, snapshotDc, snapshotSavedObject);
    if (snapshotBitmap)
        BitBlt(snapshotDc, 0, 0, canvasWidth, canvasHeight, targetDc, 0, 0, SRCCOPY);

    // The two canvases have the snapshot's size: when the snapshot could not
    // be had, neither could they.
    const bool canvasPossible = snapshotBitmap != nullptr;

    // 2. The picture the next frame may start from.
    previousPicture previous{targetDc, canvasWidth, canvasHeight, frameWidth, frameHeight, canvasPossible};
    bool startFromPrevious = false;

    // 3. The background: a canvas covered with one colour, so copying from
    // it at the origin is a fill of the part of the frame it reaches. The
    // fill stands in for the canvas.
    const RECT backgroundArea = {LONG(std::clamp<int64_t>(-int64_t(originX), 0, frameWidth)),
                                 LONG(std::clamp<int64_t>(-int64_t(originY), 0, frameHeight)), frameWidth, frameHeight};

    int32_t result = 0;
    uint32_t images = indexBuffers.size();
    frameCount = int32_t(images < uint32_t(gifFrameSlots) ? images : uint32_t(gifFrameSlots));
    if (frameCount > 0) {
        int32_t toBuild = allFrames ? frameCount : 1;

        // 6. The background colour never changes within one call.
        const uint8_t* background = globalColorTable + 3 * screenDescriptor.backgroundIndex;
        HBRUSH backgroundBrush = CreateSolidBrush(RGB(background[0], background[1], background[2]));

        uint8_t lastLocalTable[768];
        bool lastLocalValid = false;
        COLORREF palette[256];

        for (int32_t g = 0; g < toBuild; ++g) {
            const gifImageDescriptor* image = imageDescriptors.at(g);

            // 1. Palette: the image's own table, else the global one, else
            // the colours of the latest frame that had a table of its own.
            const uint8_t* localTable =
                image->localTableFlag == 1 && uint32_t(g) < localColorTables.size() ? localColorTables.at(g)
                                                                                     : nullptr;
            if (localTable) {
                std::memcpy(lastLocalTable, localTable, sizeof lastLocalTable);
                lastLocalValid = true;
                toColors(localTable, palette);
            } else if (screenDescriptor.globalTableFlag == 1) {
                toColors(globalColorTable, palette);
            } else if (lastLocalValid) {
                toColors(lastLocalTable, palette);
            } else {
                result = 0;
                continue;
            }

            // 2. The frame's own surface. One that could not be had is drawn
            // into by nothing below, nor read from: its context holds only
            // the platform's shared 1 x 1 stock bitmap.
            result = 1;
            createMemorySurface(targetDc, frameWidth, frameHeight, frameBitmaps[g], frameDcs[g],
                                frameSavedObjects[g]);
            HDC frameDc = frameBitmaps[g] ? frameDcs[g] : nullptr;

            // 3, 4. Transparency and delay from the graphic control as read.
            bool transparent = false;
            uint8_t transparentIndex = 0;
            uint32_t delayTime = 0;
            const uint8_t* rawControl =
                uint32_t(g) < rawGraphicControls.size() ? rawGraphicControls.at(g) : nullptr;
            if (rawControl) {
                transparent = (rawControl[3] & 1) != 0;
                transparentIndex = rawControl[6];
                delayTime = uint32_t(rawControl[4]) | uint32_t(rawControl[5]) << 8;
            }
            frameDelays[g] = frameDelayMilliseconds(delayTime, tickPeriod);

            // 5. Disposal method; -1 for none, which acts as 4 to 7.
            const gifGraphicControl* control =
                uint32_t(g) < graphicControls.size() ? graphicControls.at(g) : nullptr;
            int disposal = control ? int(control->disposalMethod) : -1;

            // 7. Data that does not fill the image's rectangle is not painted.
            // A null buffer is an image that decoded to nothing at all.
            const uint8_t* indices = indexBuffers.at(g);
            uint32_t length = indexBufferLengths.at(g);
            if (!indices || uint32_t(image->width) * image->height != length) {
                MessageBoxW(nullptr, u"The gif file contains details that are inconsistant.", u"error",
                            messageStyle);
                continue;
            }

            // 8. Base: the previous picture, the window's own content where the
            // background is the transparent colour, or the background colour.
            if (startFromPrevious) {
                previous.copyTo(frameDc);
            } else if (transparent && screenDescriptor.backgroundIndex == transparentIndex) {
                if (snapshotBitmap)
                    BitBlt(frameDc, 0, 0, frameWidth, frameHeight, snapshotDc, originX, originY, SRCCOPY);
            } else if (canvasPossible) {
                FillRect(frameDc, &backgroundArea, backgroundBrush);
            }

            // 9. The image itself.
            gifImagePaint paint;
            paint.indices = indices;
            paint.left = image->left;
            paint.top = image->top;
            paint.width = image->width;
            paint.height = image->height;
            paint.interlaced = image->interlaceFlag == 1;
            paint.palette = palette;
            paint.transparent = transparent;
            paint.transparentIndex = transparentIndex;
            paint.zoom = zoom;
            paint.screenWidth = screenWidth;
            paint.screenHeight = screenHeight;
            paintImage(frameDc, paint);

            // 10. Disposal decides what the next frame starts from.
            switch (disposal) {
            case 0:
                startFromPrevious = false;
                break;
            case 1:
                if (frameDc)
                    previous.keep(frameDc);
                startFromPrevious = true;
                break;
            case 2: {
                // The image's rectangle shows the window again. Clipped to the
                // logical screen: the previous canvas is read only there.
                uint32_t left = image->left, top = image->top;
                if (left < screenWidth && top < screenHeight) {
                    int64_t width = std::min<uint32_t>(image->width, screenWidth - left);
                    int64_t height = std::min<uint32_t>(image->height, screenHeight - top);
                    BitBlt(previous.canvasDc(), deviceExtent(left * int64_t(zoom)), deviceExtent(top * int64_t(zoom)),
                           deviceExtent(width * zoom), deviceExtent(height * zoom), snapshotDc,
                           deviceExtent(originX + left * int64_t(zoom)),
                           deviceExtent(originY + top * int64_t(zoom)), SRCCOPY);
                }
                startFromPrevious = true;
                break;
            }
            case 3:
                startFromPrevious = true;
                break;
            default:
                break;
            }
        }
        DeleteObject(backgroundBrush);
    }

    // 7. The canvas goes with `previous`; the snapshot stays until releaseResources.
    return result;
}

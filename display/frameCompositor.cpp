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
    int32_t result = loadFile(std::move(path));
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
    BitBlt(snapshotDc, 0, 0, canvasWidth, canvasHeight, targetDc, 0, 0, SRCCOPY);

    // 2, 3. The picture the next frame may start from, and the background.
    canvas previous, colour;
    createMemorySurface(targetDc, canvasWidth, canvasHeight, previous.bitmap, previous.dc, previous.saved);
    createMemorySurface(targetDc, canvasWidth, canvasHeight, colour.bitmap, colour.dc, colour.saved);
    bool startFromPrevious = false;

    int32_t result = 0;
    uint32_t images = indexBuffers.size();
    frameCount = int32_t(images < uint32_t(gifFrameSlots) ? images : uint32_t(gifFrameSlots));
    if (frameCount > 0) {
        int32_t toBuild = allFrames ? frameCount : 1;

        // The background colour never changes within one call, so the colour
        // canvas is covered once rather than before every frame.
        const uint8_t* background = globalColorTable + 3 * screenDescriptor.backgroundIndex;
        HBRUSH backgroundBrush = CreateSolidBrush(RGB(background[0], background[1], background[2]));
        RECT whole = {0, 0, canvasWidth, canvasHeight};
        FillRect(colour.dc, &whole, backgroundBrush);
        DeleteObject(backgroundBrush);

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

            // 2. The frame's own surface.
            result = 1;
            createMemorySurface(targetDc, frameWidth, frameHeight, frameBitmaps[g], frameDcs[g],
                                frameSavedObjects[g]);
            HDC frameDc = frameDcs[g];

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
            if (startFromPrevious)
                BitBlt(frameDc, 0, 0, frameWidth, frameHeight, previous.dc, 0, 0, SRCCOPY);
            else if (transparent && screenDescriptor.backgroundIndex == transparentIndex)
                BitBlt(frameDc, 0, 0, frameWidth, frameHeight, snapshotDc, originX, originY, SRCCOPY);
            else
                BitBlt(frameDc, 0, 0, frameWidth, frameHeight, colour.dc, originX, originY, SRCCOPY);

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
                BitBlt(previous.dc, 0, 0, frameWidth, frameHeight, frameDc, 0, 0, SRCCOPY);
                startFromPrevious = true;
                break;
            case 2: {
                // The image's rectangle shows the window again. Clipped to the
                // logical screen: the previous canvas is read only there.
                uint32_t left = image->left, top = image->top;
                if (left < screenWidth && top < screenHeight) {
                    int64_t width = std::min<uint32_t>(image->width, screenWidth - left);
                    int64_t height = std::min<uint32_t>(image->height, screenHeight - top);
                    BitBlt(previous.dc, deviceExtent(left * int64_t(zoom)), deviceExtent(top * int64_t(zoom)),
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
    }

    // 7. The canvases go; the snapshot stays until releaseResources.
    freeMemorySurface(previous.bitmap, previous.dc, previous.saved);
    freeMemorySurface(colour.bitmap, colour.dc, colour.saved);
    return result;
}

// The viewer's picture (see viewerPicture.h): the displayer, its bitmap and
// the colour that marks what is transparent.
#include "tools/gifframes/viewerPicture.h"

#include <algorithm>
#include <iterator>

#include "display/memorySurface.h"
#include "platform/platform.h"
#include "tools/gifframes/displayCommands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/limitOptions.h"

namespace {

// Colours few GIFs hold, tried in turn until one is in none of the file's tables.
constexpr uint32_t transparentCandidates[] = {0xFF00FE, 0x01FE02, 0xFE02FD, 0x03FC04, 0x7F017E, 0x02037F};
// Pictures larger than this are refused rather than given a bitmap of
// gigabytes (a GIF's logical screen may claim 65535 x 65535).
constexpr uint64_t largestPicturePixels = uint64_t(1) << 26;

// Messages the component raises while a file loads: kept out of the way
// (the viewer says why a file failed in its status line).
int dropMessage(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }

class quietMessages {
public:
    quietMessages() : previous(setMessageBoxHandler(dropMessage)) { }
    ~quietMessages() { setMessageBoxHandler(previous); }
    quietMessages(const quietMessages&) = delete;
    quietMessages& operator=(const quietMessages&) = delete;

private:
    messageBoxHandler previous;
};

// Runs `step` with animationMutex held, when there is one yet (before the
// first startAnimation no animation thread runs to race with).
template <typename Step>
void withAnimationLock(Step step)
{
    HANDLE mutex = animationMutex;
    if (mutex)
        WaitForSingleObject(mutex, INFINITE);
    step();
    if (mutex)
        ReleaseMutex(mutex);
}

// Why a stream that did not show failed, as the other commands say it.
std::string whyNotShown(const std::string& path, const std::vector<uint8_t>& stream, gifRules rules)
{
    loadedGif probe;
    loadGifStream(path, stream, rules, probe);
    std::string problem = whyNotLoaded(probe);
    return problem.empty() ? "the file could not be shown" : problem;
}

bool tableHolds(const uint8_t* table, uint32_t colour)
{
    for (int entry = 0; entry < 256; ++entry) {
        const uint8_t* rgb = table + entry * 3;
        if ((uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]) == colour)
            return true;
    }
    return false;
}

bool anyTableHolds(const gifDisplayer& displayer, uint32_t colour)
{
    if (displayer.screenDescriptor.globalTableFlag && tableHolds(displayer.globalColorTable, colour))
        return true;
    for (uint32_t image = 0; image < displayer.localColorTables.size(); ++image)
        if (const uint8_t* table = displayer.localColorTables.at(image); table && tableHolds(table, colour))
            return true;
    return false;
}

void fill(HDC dc, viewSize size, uint32_t colour)
{
    HBRUSH brush = CreateSolidBrush(RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    RECT all = {0, 0, size.width, size.height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

} // namespace

std::string viewerPicture::open(const std::string& path, const std::vector<uint8_t>& stream, gifRules rules,
                                const viewerTiming& timing, HDC reference, HWND window)
{
    close();
    const screenSize canvas = canvasSizeOf(stream, rules);
    const viewSize size = {int32_t(canvas.width), int32_t(canvas.height)};
    if (size.width <= 0 || size.height <= 0)
        return whyNotShown(path, stream, rules);
    if (uint64_t(size.width) * uint64_t(size.height) > largestPicturePixels)
        return "the picture is too large to show";
    createMemorySurface(reference, size.width, size.height, bitmap, dc, saved);
    if (!bitmap) {
        close();
        return "not enough memory for the picture";
    }
    for (uint32_t candidate : transparentCandidates) {
        fill(dc, size, candidate);
        auto* loading = new gifDisplayer(initialDecodeCapacity);
        loading->rules = rules;
        loading->limits = commandLimits();
        bool loaded;
        {
            quietMessages quiet;
            // A load that leaves no frame (a canvas past its limit) failed too.
            loaded = loading->loadStream(stream.data(), uint32_t(stream.size()), dc, 1, window, 1, 0, 0) == 1 &&
                     loading->frameCount > 0;
        }
        // Should every candidate be in the file's tables, the last serves:
        // those pixels of the picture then show as its background too.
        const bool last = candidate == transparentCandidates[std::size(transparentCandidates) - 1];
        if (loaded && (last || !anyTableHolds(*loading, candidate))) {
            displayer = loading;
            pictureSize = size;
            transparent = candidate;
            retime(timing);
            return "";
        }
        loading->releaseResources();
        delete loading;
        if (!loaded)
            break;
    }
    close();
    return whyNotShown(path, stream, rules);
}

void viewerPicture::close()
{
    if (displayer) {
        displayer->releaseResources();
        delete displayer;
        displayer = nullptr;
    }
    freeMemorySurface(bitmap, dc, saved);
    pictureSize = {};
    copy.clear();
}

void viewerPicture::startAt(int32_t frame, bool playing)
{
    if (!displayer)
        return;
    frame = std::clamp(frame, 0, std::max(displayer->frameCount - 1, 0));
    if (playing) {
        // Registered again, going on from `frame` with its full delay.
        // Its full delay counts from now: the frame is drawn now.
        displayer->startAnimation();
        withAnimationLock([&] {
            displayer->goToFrame(frame);
            displayer->frameStartTick = GetTickCount();
            displayer->copyShownFrame();
        });
        return;
    }
    withAnimationLock([&] {
        if (displayer->slotIndex >= 0 && displayer->slotIndex < gifAnimationSlots)
            animationSlots[displayer->slotIndex] = nullptr;
        // The clock of the frame starts again, so the tick draws without moving on.
        displayer->goToFrame(frame);
        displayer->frameStartTick = GetTickCount();
        displayer->drawTick();
    });
}

viewerFrame viewerPicture::frame() const
{
    viewerFrame shown;
    if (displayer)
        withAnimationLock([&] {
            shown.index = displayer->currentFrame;
            shown.count = displayer->frameCount;
            shown.delayMs = displayer->delayOfFrame(shown.index);
        });
    return shown;
}

size_t viewerPicture::warnings() const
{
    size_t count = 0;
    if (displayer)
        withAnimationLock([&] { count = displayer->warnings.size(); });
    return count;
}

uint32_t viewerPicture::gifBackground() const
{
    if (!displayer || !displayer->screenDescriptor.globalTableFlag)
        return 0;
    const uint8_t* rgb = displayer->globalColorTable + size_t(displayer->screenDescriptor.backgroundIndex) * 3;
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

viewPicture viewerPicture::pixels()
{
    if (!displayer)
        return {};
    copy.resize(size_t(pictureSize.width) * size_t(pictureSize.height));
    withAnimationLock([&] { GetBitmapBits(bitmap, LONG(copy.size() * 4), copy.data()); });
    return viewPicture{copy.data(), pictureSize, transparent};
}

void viewerPicture::retime(const viewerTiming& timing)
{
    if (displayer)
        withAnimationLock([&] { displayer->playback = {timing.speed, timing.minimumDelayMs}; });
}

// The viewer's picture (see viewerPicture.h): the displayer, its bitmap and
// the colour that marks what is transparent.
#include "tools/gifframes/viewerPicture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "display/memorySurface.h"
#include "platform/platform.h"
#include "tools/gifframes/gifSummary.h"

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

// The logical screen's size from the first bytes of `path`, read by the
// component's own parser; 0 x 0 when the file has none to tell.
viewSize logicalScreenOf(const std::string& path)
{
    uint8_t bytes[13] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    gifReader reader(16);
    reader.parseStream(bytes, uint32_t(in.gcount()));
    return {int32_t(reader.screenDescriptor.width), int32_t(reader.screenDescriptor.height)};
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

std::string viewerProblemOf(const std::string& path, gifRules rules)
{
    loadedGif probe;
    probe.path = path;
    probe.rules = rules;
    if (std::string problem = inputFileProblem(path, probe.hostPath); !problem.empty())
        return problem;
    std::error_code error;
    probe.fileSize = std::filesystem::file_size(probe.hostPath, error);
    probe.reader = std::make_unique<gifReader>(initialDecodeCapacity);
    probe.reader->rules = rules;
    {
        quietMessages quiet;
        probe.result = probe.reader->loadFile(widen(path));
    }
    if (probe.result != 1)
        return whyNotLoaded(probe);
    const gifScreenDescriptor& screen = probe.reader->screenDescriptor;
    if (uint64_t(screen.width) * screen.height > largestPicturePixels)
        return "the picture is too large to show";
    return "";
}

std::string viewerPicture::open(const std::string& path, gifRules rules, const viewerTiming& timing,
                                HDC reference, HWND window)
{
    close();
    const viewSize size = logicalScreenOf(path);
    if (size.width <= 0 || size.height <= 0 || uint64_t(size.width) * uint64_t(size.height) > largestPicturePixels) {
        std::string problem = viewerProblemOf(path, rules);
        return problem.empty() ? "the picture has no size to show" : problem;
    }
    createMemorySurface(reference, size.width, size.height, bitmap, dc, saved);
    if (!bitmap) {
        close();
        return "not enough memory for the picture";
    }
    for (uint32_t candidate : transparentCandidates) {
        fill(dc, size, candidate);
        auto* loading = new gifDisplayer(initialDecodeCapacity);
        loading->rules = rules;
        int32_t result;
        {
            quietMessages quiet;
            result = loading->load(widen(path), dc, 1, window, 1, 0, 0);
        }
        // Should every candidate be in the file's tables, the last serves:
        // those pixels of the picture then show as its background too.
        const bool last = candidate == transparentCandidates[std::size(transparentCandidates) - 1];
        if (result == 1 && (last || !anyTableHolds(*loading, candidate))) {
            displayer = loading;
            pictureSize = size;
            transparent = candidate;
            retime(timing);
            return "";
        }
        loading->releaseResources();
        delete loading;
        if (result != 1) {
            close();
            std::string problem = viewerProblemOf(path, rules);
            return problem.empty() ? "the file could not be shown" : problem;
        }
    }
    close();
    return "the file could not be shown";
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
        displayer->startAnimation();
        withAnimationLock([&] {
            displayer->goToFrame(frame);
            displayer->frameStartTick = GetTickCount();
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

void viewerPicture::retime(const viewerTiming&) { }

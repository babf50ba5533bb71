// The classic rules behind frameReader: the limits checked on the stream's
// classic listing (the classic walk, nothing decoded), then the displayer's own load builds
// every frame over a white window exactly as the handheld does, with its
// message boxes caught on this thread as warnings; each step reads a built
// frame back as opaque RGBA.
#include "pellandor/readerState.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "frames/rgbaPixel.h"
#include "gif/gifLimits.h"
#include "platform/messageCalls.h"

namespace pellandor {
namespace {

// The warnings that the message boxes raised on this thread go to while a
// classic load runs; null outside one.
thread_local std::vector<std::string>* boxWarnings = nullptr;

int boxAsWarning(HWND, LPCWSTR text, LPCWSTR caption, UINT)
{
    if (boxWarnings) {
        try {
            boxWarnings->push_back(messageBoxLine(text, caption));
        } catch (...) {
            // Out of memory: the box is lost, the load goes on.
        }
    }
    return IDOK;
}

// For its scope, this thread's message boxes become warnings of `into`.
class boxesAsWarnings {
public:
    explicit boxesAsWarnings(std::vector<std::string>& into)
        : previousWarnings(std::exchange(boxWarnings, &into)),
          previousHandler(setThreadMessageBoxHandler(&boxAsWarning))
    {
    }
    ~boxesAsWarnings()
    {
        setThreadMessageBoxHandler(previousHandler);
        boxWarnings = previousWarnings;
    }
    boxesAsWarnings(const boxesAsWarnings&) = delete;
    boxesAsWarnings& operator=(const boxesAsWarnings&) = delete;

private:
    std::vector<std::string>* previousWarnings;
    messageBoxHandler previousHandler;
};

// What the classic load will hold: every image's indices (the decoder's
// buffer holds an image's pixels and one more, and no more than its data can
// decode to), every frame, the window and its snapshot, and a working canvas.
std::uint64_t classicHeldBytes(const gifReader& listing, std::uint64_t frames)
{
    std::uint64_t indices = 0;
    const std::uint32_t images = std::min(listing.imageDescriptors.size(), listing.imageData.size());
    for (std::uint32_t image = 0; image < images; ++image) {
        const gifImageDescriptor& d = *listing.imageDescriptors.at(image);
        indices += gifDecodedPixelsAtMost(d.width, d.height, listing.imageDataSizes.at(image),
                                          *listing.minimumCodeSizes.at(image)) +
                   1;
    }
    const std::uint64_t screen = std::uint64_t(listing.screenDescriptor.width) * listing.screenDescriptor.height;
    return indices + (frames + 3) * screen * 4;
}

// The limits on the stream as the classic rules read it (the walk alone,
// nothing decoded), before the classic load decodes and builds anything, and
// the screen's size (the frames' size), which the window must have before
// load takes its snapshot of it. The classic walk keeps at most
// gifFrameSlots images, each a frame.
std::string listedWithinLimits(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length)
{
    gifReader listing(initialDecodeCapacity);
    listing.rules = gifRules::classic;
    listing.listsOnly = true;
    listing.parseStream(bytes, length);
    self.width = listing.screenDescriptor.width;
    self.height = listing.screenDescriptor.height;
    const std::uint64_t frames = std::min<std::uint32_t>(listing.imageDescriptors.size(), gifFrameSlots);
    std::string over = screenWithinLimits(listing, self.bounds);
    if (over.empty())
        over = imagesWithinLimits(listing, self.bounds);
    if (over.empty())
        over = framesWithinLimits(frames, listing, self.bounds);
    if (over.empty())
        over = heldWithinLimits(self.heldBytes = classicHeldBytes(listing, frames),
                                std::to_string(frames) + " frames of " + gifExtentText(self.width, self.height) +
                                    " pixels, the window, its snapshot and the indices",
                                self.bounds);
    if (over.empty() && frames > 0 && (self.width == 0 || self.height == 0))
        over = "a logical screen of " + gifExtentText(self.width, self.height) +
               " pixels: the classic rules build no frame on it";
    return over;
}

} // namespace

void openClassic(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length)
{
    self.plays = 0;
    const std::string over = listedWithinLimits(self, bytes, length);
    if (!over.empty())
        return self.failLimit(over);

    self.displayer = std::make_unique<gifDisplayer>(int32_t(initialDecodeCapacity));
    gifDisplayer& d = *self.displayer;
    self.window = std::make_unique<filledSurface>(self.width, self.height, RGB(255, 255, 255));
    int32_t result;
    {
        boxesAsWarnings caught(self.warnings);
        d.loadThreads = int32_t(std::min<std::uint32_t>(self.bounds.threads, 256));
        result = d.loadStream(bytes, length, self.window->dc, 1, nullptr, 1, 0, 0);
    }
    for (int32_t g = 0; g < d.frameCount; ++g)
        if (d.frameBitmaps[g])
            self.builtFrames.push_back(g);
    if (result != 1)
        return self.fail(whyNoImage(bytes, length), "the stream did not load under the classic rules");
    if (self.builtFrames.empty())
        return self.fail(result::damaged, "no frame could be built under the classic rules");
    if (self.builtFrames.size() < std::size_t(d.frameCount))
        self.warnings.push_back(std::to_string(std::size_t(d.frameCount) - self.builtFrames.size()) + " of " +
                                std::to_string(d.frameCount) +
                                " frames could not be built (no colour table, or no memory for them)");
}

bool advanceClassic(frameReader::state& self)
{
    const std::size_t next = std::size_t(self.index + 1);
    if (next >= self.builtFrames.size())
        return false;
    const gifDisplayer& d = *self.displayer;
    const int32_t g = self.builtFrames[next];
    // The frames exist, so their size fits the platform's 32-bit byte count.
    const std::size_t pixels = std::size_t(self.width) * std::size_t(self.height);
    self.surfacePixels.resize(pixels);
    const LONG bytes = LONG(pixels * 4);
    if (pixels && GetBitmapBits(d.frameBitmaps[g], bytes, self.surfacePixels.data()) != bytes) {
        self.fail(result::damaged, "cannot read frame " + std::to_string(g) + "'s pixels");
        return false;
    }
    self.classicCanvas.resize(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint32_t rgb = self.surfacePixels[p];
        const std::uint32_t pixel =
            rgbaPixel(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255);
        std::memcpy(&self.classicCanvas[p * 4], &pixel, 4);
    }
    // Every frame is read back whole: the whole of it counts as changed.
    self.change = {0, 0, self.width, self.height};
    self.delay = std::int32_t(d.frameDelays[g]);
    self.index = std::int32_t(next);
    return true;
}

void releaseClassicFrame(frameReader::state& self)
{
    if (!self.displayer || self.index < 0 || std::size_t(self.index) >= self.builtFrames.size())
        return;
    gifDisplayer& d = *self.displayer;
    const int32_t g = self.builtFrames[std::size_t(self.index)];
    freeMemorySurface(d.frameBitmaps[g], d.frameDcs[g], d.frameSavedObjects[g]);
}

} // namespace pellandor

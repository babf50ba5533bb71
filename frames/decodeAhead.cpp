// The decode-ahead window: workers, their decoders and the hand-over of
// each image to the reader in order.
#include "frames/decodeAhead.h"

#include <algorithm>
#include <utility>

#include "gif/gifMemory.h"
#include "gif/gifReader.h"

std::atomic<uint32_t> gifDecodeAhead::bytesPerWorker{256 * 1024};

namespace {

// The block a decoder of the window starts with: next to none, since each
// decode makes its block as large as its image at once; so no block it
// hands out is larger than the window counted it.
constexpr uint32_t startingCapacity = 1;

} // namespace

gifDecodeAhead::gifDecodeAhead(uint32_t threads)
    : threads(std::max<uint32_t>(threads, 1)), window(std::max<uint32_t>(threads, 1) * 16)
{
}

gifDecodeAhead::~gifDecodeAhead()
{
    end();
    for (const spareBlock& spare : spares)
        gifRelease(spare.block);
}

uint64_t gifDecodeAhead::heldBlockBytes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    uint64_t held = spareBytes;
    for (const slot& waiting : slots)
        if (waiting.ready)
            held += waiting.image.usable;
    return held;
}

uint64_t gifDecodeAhead::blockBudget() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return byteBudget;
}

uint32_t gifDecodeAhead::running() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return uint32_t(workers.size());
}

uint32_t gifDecodeAhead::workersFor(const gifReader& stream, uint32_t first) const
{
    if (imageEnd <= first + 1)
        return 0;
    uint64_t bytes = 0;
    for (uint32_t image = first; image < imageEnd; ++image)
        bytes += stream.imageDataSizes.at(image);
    const uint32_t share = bytesPerWorker.load(std::memory_order_relaxed);
    const uint64_t worth = share ? bytes / share : threads;
    return uint32_t(std::min<uint64_t>({worth, threads - 1, imageEnd - first - 1}));
}

void gifDecodeAhead::begin(const gifReader& stream, uint32_t first)
{
    // Past where no worker was worth starting on this stream, none is now:
    // the reader, which begins again at each image it is refused, pays no more.
    if (&stream == declinedStream && first >= declinedFrom)
        return;
    stopWorkers();
    imageEnd = std::min(stream.imageDescriptors.size(), stream.imageData.size());
    const uint32_t wanted = workersFor(stream, first);
    if (wanted == 0) {
        declinedStream = &stream;
        declinedFrom = first;
        return; // the reader decodes every image itself
    }
    declinedStream = nullptr;
    try {
        slots.resize(window);
        while (decoders.size() < size_t(wanted) + 1) {
            decoders.push_back(std::make_unique<gifDecompressor>(startingCapacity));
            if (decoders.back()->initOk != 1) {
                decoders.pop_back();
                break;
            }
        }
    } catch (...) {
        // Fewer decoders, or none: the reader decodes what no worker does.
    }
    if (decoders.size() < 2)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        listed = &stream;
        nextToDecode = nextToTake = first;
        stopping = false;
        // Memory: an image of the largest a thread, so that every thread
        // can decode at once, as many again up to four for images finished
        // out of turn (with fewer, threads sit idle behind the one image
        // the reader waits for: two threads then gain nothing on large
        // images), and a quarter of what a one-thread load keeps (the
        // canvas, and the image data when the parse joined it into a copy
        // of its own). Small images cost little: a large image a few frames
        // on is decoded while the small ones before it are drawn.
        uint64_t largest = 1, data = 0;
        for (uint32_t image = first; image < imageEnd; ++image) {
            largest = std::max(largest, pixelsOf(image) + 1);
            data += stream.imageDataSizes.at(image);
        }
        const uint64_t canvas = uint64_t(stream.screenDescriptor.width) * stream.screenDescriptor.height * 4;
        const uint64_t joined = stream.imageDataInSubBlocks ? 0 : data;
        byteBudget = largest * (threads + std::min<uint32_t>(threads, 4)) + (joined + canvas) / 4;
        bytesInFlight = 0;
    }
    for (size_t w = 1; w < decoders.size() && w <= wanted; ++w) {
        try {
            gifDecompressor* own = decoders[w].get();
            workers.emplace_back([this, own] { work(*own); });
        } catch (...) {
            break; // no more threads: those started and the reader do the work
        }
    }
    if (workers.empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        listed = nullptr;
    }
}

uint64_t gifDecodeAhead::pixelsOf(uint32_t image) const
{
    const gifImageDescriptor& d = *listed->imageDescriptors.at(image);
    return uint64_t(d.width) * d.height;
}

uint64_t gifDecodeAhead::costOf(uint32_t image) const
{
    // A block given back stays as large as the largest image it held; one
    // too small for this image is freed for a new one of its size.
    const uint64_t block = spares.empty() ? 0 : spares.back().usable;
    return std::max(pixelsOf(image) + 1, block);
}

bool gifDecodeAhead::workWaiting() const
{
    if (nextToDecode >= imageEnd || nextToDecode - nextToTake >= window)
        return false;
    // The image due is always let in; past it, images while their pixels fit.
    return nextToDecode == nextToTake || bytesInFlight + costOf(nextToDecode) <= byteBudget;
}

bool gifDecodeAhead::roomToWake() const
{
    // A window of fewer images than threads has no half to wait for.
    const uint32_t held = nextToDecode - nextToTake;
    return held < threads || (2 * bytesInFlight <= byteBudget && 2 * held <= window);
}

void gifDecodeAhead::decodeNext(gifDecompressor& decoder, std::unique_lock<std::mutex>& lock)
{
    const uint32_t image = nextToDecode++;
    const uint64_t cost = costOf(image);
    bytesInFlight += cost;
    gifAheadImage decoded;
    uint8_t* tooSmall = nullptr;
    if (!spares.empty()) {
        const spareBlock spare = spares.back();
        spares.pop_back();
        spareBytes -= spare.usable;
        // One too small is freed rather than grown: growing copies it and
        // holds it twice meanwhile.
        if (spare.usable > pixelsOf(image)) {
            decoded.block = spare.block;
            decoded.usable = spare.usable;
        } else {
            tooSmall = spare.block;
        }
    }
    // The blocks kept stay within the window's bytes with those in it.
    while (bytesInFlight + spareBytes > byteBudget && !spares.empty()) {
        spareBytes -= spares.front().usable;
        gifRelease(spares.front().block);
        spares.erase(spares.begin());
    }
    const gifReader& stream = *listed;
    // Room left for another image goes to one more idle worker, which passes
    // it on in turn: waking them all for each image costs more than decoding.
    if (idleWorkers > 0 && workWaiting())
        workAvailable.notify_one();
    lock.unlock();
    gifRelease(tooSmall);
    bool failed = false;
    try {
        gifDecodeAheadImage(stream, image, decoder, decoded);
    } catch (...) {
        failed = true; // out of memory for a message: the reader decodes this one itself
    }
    lock.lock();
    slot& waiting = slots[image % window];
    waiting.image = std::move(decoded);
    waiting.cost = cost;
    waiting.failed = failed;
    waiting.ready = true;
    if (readerWaiting && image == nextToTake)
        imageReady.notify_one();
}

void gifDecodeAhead::work(gifDecompressor& decoder)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        ++idleWorkers;
        workAvailable.wait(lock, [this] { return stopping || workWaiting(); });
        --idleWorkers;
        if (stopping)
            return;
        decodeNext(decoder, lock);
    }
}

bool gifDecodeAhead::take(uint32_t image, gifAheadImage& out)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!listed || image != nextToTake || image >= imageEnd)
        return false;
    slot& waiting = slots[image % window];
    // Rather than wait, this thread decodes the next image no worker has
    // begun (this one, when none has): it sleeps only once every image in
    // the window is taken by a worker.
    while (!waiting.ready) {
        if (workWaiting())
            decodeNext(*decoders.front(), lock);
        else {
            readerWaiting = true;
            imageReady.wait(lock, [&] { return waiting.ready; });
            readerWaiting = false;
        }
    }
    waiting.ready = false;
    if (waiting.failed) {
        // The window stops here: the reader decodes this image and begins again after it.
        gifRelease(waiting.image.block);
        waiting.image.block = nullptr;
        return false;
    }
    out = std::move(waiting.image);
    waiting.image = gifAheadImage{};
    bytesInFlight -= waiting.cost;
    ++nextToTake;
    // Idle workers are woken once the window has drained to half (or holds
    // fewer images than threads), not at every image: each wake costs the
    // thread that draws a system call, and the worker woken wakes the next
    // while it finds room.
    if (idleWorkers > 0 && workWaiting() && roomToWake())
        workAvailable.notify_one();
    return true;
}

void gifDecodeAhead::giveBack(uint8_t* block, uint32_t usable)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Kept while the blocks waiting and those kept stay within the window's
    // bytes: a block that once held a small image grows when it is given a
    // large one, so blocks kept beyond that would outgrow the bound.
    if (spares.size() < size_t(window) + threads && bytesInFlight + spareBytes + usable <= byteBudget) {
        try {
            spares.push_back({block, usable});
            spareBytes += usable;
            return;
        } catch (...) {
        }
    }
    gifRelease(block);
}

void gifDecodeAhead::end()
{
    stopWorkers();
    declinedStream = nullptr;
}

void gifDecodeAhead::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    workAvailable.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    std::lock_guard<std::mutex> lock(mutex);
    listed = nullptr;
    stopping = false;
    freeHeld();
}

void gifDecodeAhead::freeHeld()
{
    for (slot& waiting : slots) {
        gifRelease(waiting.image.block);
        waiting = slot{};
    }
}

std::unique_ptr<gifDecodeAhead> gifDecodeAheadFor(gifReader& reader, uint32_t threads)
{
    if (threads <= 1)
        return nullptr;
    auto ahead = std::make_unique<gifDecodeAhead>(threads);
    reader.ahead = ahead.get();
    return ahead;
}

uint32_t gifMachineThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? uint32_t(cores) : 1;
}

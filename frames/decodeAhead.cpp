// The decode-ahead window: workers, their decoders and the hand-over of
// each image to the reader in order.
#include "frames/decodeAhead.h"

#include <algorithm>
#include <utility>

#include "gif/gifMemory.h"
#include "gif/gifReader.h"

std::atomic<uint32_t> gifDecodeAhead::bytesPerWorker{256 * 1024};

gifDecodeAhead::gifDecodeAhead(uint32_t threads, uint32_t perThread)
    : threads(std::max<uint32_t>(threads, 1)), perThread(std::max<uint32_t>(perThread, 1)),
      window(std::max<uint32_t>(threads, 1) * 16)
{
}

gifDecodeAhead::~gifDecodeAhead()
{
    end();
    for (const spareBlock& spare : spares)
        gifRelease(spare.block);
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
            decoders.push_back(std::make_unique<gifDecompressor>(initialDecodeCapacity));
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
        // Small images cost little: the window holds as many as fit in
        // perThread of the largest image a thread, so a large image a few
        // frames on is decoded while the small ones before it are drawn.
        uint64_t largest = 1;
        for (uint32_t image = first; image < imageEnd; ++image)
            largest = std::max(largest, pixelsOf(image));
        pixelBudget = largest * perThread * threads;
        pixelsInFlight = 0;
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

bool gifDecodeAhead::workWaiting() const
{
    if (nextToDecode >= imageEnd || nextToDecode - nextToTake >= window)
        return false;
    // The image due is always let in; past it, images while their pixels fit.
    return nextToDecode == nextToTake || pixelsInFlight + pixelsOf(nextToDecode) <= pixelBudget;
}

bool gifDecodeAhead::halfEmpty() const
{
    return 2 * pixelsInFlight <= pixelBudget && 2 * (nextToDecode - nextToTake) <= window;
}

void gifDecodeAhead::decodeNext(gifDecompressor& decoder, std::unique_lock<std::mutex>& lock)
{
    const uint32_t image = nextToDecode++;
    pixelsInFlight += pixelsOf(image);
    gifAheadImage decoded;
    if (!spares.empty()) {
        decoded.block = spares.back().block;
        decoded.usable = spares.back().usable;
        spares.pop_back();
    }
    const gifReader& stream = *listed;
    // Room left for another image goes to one more idle worker, which passes
    // it on in turn: waking them all for each image costs more than decoding.
    if (idleWorkers > 0 && workWaiting())
        workAvailable.notify_one();
    lock.unlock();
    bool failed = false;
    try {
        gifDecodeAheadImage(stream, image, decoder, decoded);
    } catch (...) {
        failed = true; // out of memory for a message: the reader decodes this one itself
    }
    lock.lock();
    slot& waiting = slots[image % window];
    waiting.image = std::move(decoded);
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
    pixelsInFlight -= pixelsOf(image);
    ++nextToTake;
    // Idle workers are woken once the window has drained to half, not at
    // every image: each wake costs the thread that draws a system call, and
    // the worker woken wakes the next while it finds room.
    if (idleWorkers > 0 && workWaiting() && halfEmpty())
        workAvailable.notify_one();
    return true;
}

void gifDecodeAhead::giveBack(uint8_t* block, uint32_t usable)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Enough for every worker and every waiting image; past that it is freed.
    if (spares.size() < size_t(window) + threads) {
        try {
            spares.push_back({block, usable});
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

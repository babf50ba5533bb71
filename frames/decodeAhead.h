// Images decoded on several threads ahead of the one that draws them: the
// workers take the listed images in order, each decodes with a decoder of
// its own, and the decoded images wait in a bounded window (blocks of a
// decoded image of the largest a thread, up to four more, a quarter of the
// canvas and of the image data the parse copied, and at most 16 images a
// thread) until the reader takes them, one by one and in order, so the
// frames come out exactly as they do on one thread. The reader's thread is
// one of the `threads`: while the image it takes is not ready, it decodes
// the next image no worker has begun, so it sleeps only when every image in
// the window is being decoded.
// Idle workers are woken one at a time, each waking the next while there is
// room, and only once the window has drained to half (or below an image a
// thread): a wake costs the thread that draws a system call. A worker costs
// its start, so only as many start as the stream's image data gives
// bytesPerWorker each (none for one image: the reader decodes it alone).
// Destroying it (or end()) stops and joins every worker. Threads through
// std::thread; the GIF layer sees only its gifImageAhead.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/gifDecompressor.h"
#include "gif/gifImageAhead.h"

class gifDecodeAhead final : public gifImageAhead {
public:
    // Up to `threads` - 1 workers beside the reader's thread.
    explicit gifDecodeAhead(uint32_t threads);

    // The image data a worker must have to be worth starting; 0 starts
    // every worker on any stream of two images or more (as the tests do).
    static std::atomic<uint32_t> bytesPerWorker;
    ~gifDecodeAhead() override;
    gifDecodeAhead(const gifDecodeAhead&) = delete;
    gifDecodeAhead& operator=(const gifDecodeAhead&) = delete;

    void begin(const gifReader& listed, uint32_t first) override;
    bool take(uint32_t image, gifAheadImage& out) override;
    void giveBack(uint8_t* block, uint32_t usable) override;
    void end() override;

    // Workers running now (0 when none has begun or all have ended).
    uint32_t running() const;
    // The threads it was made for.
    uint32_t threadCount() const { return threads; }
    // The usable bytes of the blocks it holds now, those of decoded images
    // waiting and those given back for reuse; and what the window may hold
    // (set by begin for its stream).
    uint64_t heldBlockBytes() const;
    uint64_t blockBudget() const;

private:
    // A decoded image waiting in the window.
    struct slot {
        gifAheadImage image;
        bool ready = false;
        bool failed = false; // the worker ran out of memory: the reader decodes it itself
        uint64_t cost = 0;   // its part of bytesInFlight
    };
    // A block given back, for a worker to decode into.
    struct spareBlock {
        uint8_t* block;
        uint32_t usable;
    };
    void work(gifDecompressor& decoder);
    // Image nextToDecode claimed and decoded by `decoder` into its slot; with
    // `lock` held on entry and on return, released while decoding.
    void decodeNext(gifDecompressor& decoder, std::unique_lock<std::mutex>& lock);
    // The workers worth starting on images [first, imageEnd) of `stream`.
    uint32_t workersFor(const gifReader& stream, uint32_t first) const;
    // Whether a worker may start on nextToDecode; with `mutex` held.
    bool workWaiting() const;
    // Whether the window has drained enough to wake an idle worker: to half
    // its images and bytes, or below an image a thread; with `mutex` held.
    bool roomToWake() const;
    void freeHeld();
    // end() but for what begin found: the workers stopped and joined.
    void stopWorkers();

    const uint32_t threads;
    const uint32_t window;      // images decoding or decoded and not taken, at most
    uint64_t byteBudget = 0;    // the bytes of their blocks at most (past the image due)
    uint64_t bytesInFlight = 0; // the bytes of their blocks now
    uint64_t pixelsOf(uint32_t image) const;
    // The bytes image `image` will hold when decoded next; with `mutex` held.
    uint64_t costOf(uint32_t image) const;
    std::vector<std::unique_ptr<gifDecompressor>> decoders; // the reader's thread's first, then one a worker
    std::vector<std::thread> workers;

    mutable std::mutex mutex;
    std::condition_variable workAvailable; // a worker may start on an image, or must stop
    std::condition_variable imageReady;    // a slot was filled
    const gifReader* listed = nullptr;
    uint32_t imageEnd = 0;     // the images listed
    uint32_t nextToDecode = 0; // the next image a worker starts on
    uint32_t nextToTake = 0;   // the next image the reader takes
    bool stopping = false;
    uint32_t idleWorkers = 0;   // workers waiting for an image to decode
    bool readerWaiting = false; // the reader sleeps until image nextToTake is ready
    std::vector<slot> slots;    // image i waits in slots[i % window]
    // The stream, and the first image, from which begin found no worker
    // worth starting; null when it started some since.
    const gifReader* declinedStream = nullptr;
    uint32_t declinedFrom = 0;
    std::vector<spareBlock> spares;
    uint64_t spareBytes = 0; // their usable bytes
};

// A decode-ahead of `threads` workers given to `reader` (reader.ahead); null,
// nothing given, for 1 thread or fewer. Destroy it before the reader.
std::unique_ptr<gifDecodeAhead> gifDecodeAheadFor(gifReader& reader, uint32_t threads);

// The threads a tool decodes on by default: the machine's cores (1 when unknown).
uint32_t gifMachineThreads();

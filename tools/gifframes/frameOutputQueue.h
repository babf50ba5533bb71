// render's frames encoded on several threads and written in frame order:
// the caller (decoding on its own thread) copies each frame into a slot
// and hands it over; worker threads encode slots as they come, each with an
// encoder of its own, and whichever finishes the next frame due writes it,
// and any encoded frames after it, through the output folder. A frame's
// bytes depend only on its pixels and the settings, so the files are the
// same whatever the number of threads.
//
// Memory stays bounded: there are threads + 2 slots, each holding one
// frame's pixels and PNG, and a slot comes back only once its frame is on
// the disk; the caller waits for one when all are taken. Large frames get
// fewer threads and slots (queueShapeFor), down to one of each, so that the
// slots and the encoders' working rows stay within queueMemoryBudget.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/gifframes/outputFolder.h"
#include "tools/gifframes/pngWriter.h"

// The threads render encodes on unless told: one per core.
int defaultEncodingThreads();

// What the queue's slots and its encoders may hold together, unless a
// single frame is larger: a slot holds a frame's pixels and its PNG (at most
// about as many bytes), an encoder one filtered copy of the frame's rows.
constexpr uint64_t queueMemoryBudget = uint64_t(512) << 20;

struct queueShape {
    int threads = 1;
    int slots = 3;
};
// The most of `threads` (and up to two spare slots beyond one per thread)
// whose memory for frames of `framePixelCount` pixels stays within the
// budget; one thread and one slot at the least.
queueShape queueShapeFor(int threads, uint64_t framePixelCount);

struct frameSlot {
    size_t id = 0;                // which slot, from 0 to slotCount() - 1
    std::string name;             // the file to write, "frame-007.png"
    std::vector<uint32_t> pixels; // the frame's pixels, filled by the caller
    framePixels frame;            // what to encode; its pixels point into `pixels`
    std::vector<uint8_t> png;     // the encoded file
    std::string error;            // why it could not be encoded
    bool encoded = false;
};

class frameOutputQueue {
public:
    // Writes into `out`, which nothing else may touch until finish returns;
    // frames of `framePixelCount` pixels, on at most `threads` threads.
    frameOutputQueue(outputFolder& out, const pngSettings& settings, int threads, uint64_t framePixelCount);
    ~frameOutputQueue();
    frameOutputQueue(const frameOutputQueue&) = delete;
    frameOutputQueue& operator=(const frameOutputQueue&) = delete;

    // A free slot for the next frame, holding room for `pixelCount`
    // pixels; null once a frame has failed (stop making frames then).
    frameSlot* take(size_t pixelCount);
    // How many slots there are. A slot's pixels stay as the caller left
    // them from one use to the next, so it may fill only what changed.
    size_t slotCount() const { return slots.size(); }
    // Hands the slot filled since take over to be encoded and written.
    void submit(frameSlot* slot);
    // Waits until every frame handed over is written (or one failed) and
    // ends the threads. False when a frame failed, with `out.problem` set
    // for the first of them in frame order.
    bool finish();

private:
    outputFolder& out;
    pngSettings settings;
    std::vector<std::unique_ptr<frameSlot>> slots;
    std::vector<frameSlot*> freeSlots;
    std::deque<frameSlot*> waiting; // handed over, not yet taken by a worker
    std::deque<frameSlot*> inOrder; // handed over, not yet written, in frame order
    std::mutex lock;
    std::condition_variable work, slotFreed;
    bool writing = false; // a worker is writing frames now
    bool failed = false;
    bool closing = false;
    std::vector<std::thread> workers;

    void runWorker();
    // Writes the frames due, in order, for as long as they are encoded;
    // called with `held` locked by the worker that takes the writing on.
    void writeDue(std::unique_lock<std::mutex>& held);
};

// The worker threads and the in-order writing of render's frames (see
// frameOutputQueue.h).
#include "tools/gifframes/frameOutputQueue.h"

#include <algorithm>
#include <new>

namespace {

// The slot's frame encoded; no exception leaves a worker thread, where it
// would end the program.
bool encodeCaught(framePngEncoder& encoder, frameSlot& slot)
{
    try {
        return encoder.encode(slot.frame, slot.png, slot.error);
    } catch (const std::bad_alloc&) {
        slot.error = "out of memory";
        return false;
    }
}

} // namespace

int defaultEncodingThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? int(cores) : 1;
}

queueShape queueShapeFor(int threads, uint64_t framePixelCount)
{
    const uint64_t frameBytes = std::max<uint64_t>(framePixelCount, 1) * 4;
    const auto cost = [&](const queueShape& shape) {
        return (uint64_t(shape.slots) * 2 + uint64_t(shape.threads)) * frameBytes;
    };
    // Two slots beyond one per worker: the caller fills the next frame
    // while every worker encodes, and one written frame's slot is on its
    // way back. Fewer threads first, then fewer spare slots.
    queueShape shape{std::max(threads, 1), std::max(threads, 1) + 2};
    while (shape.threads > 1 && cost(shape) > queueMemoryBudget) {
        --shape.threads;
        shape.slots = shape.threads + 2;
    }
    while (shape.slots > 1 && cost(shape) > queueMemoryBudget)
        --shape.slots;
    return shape;
}

frameOutputQueue::frameOutputQueue(outputFolder& folder, const pngSettings& chosen, int threads,
                                   uint64_t framePixelCount)
    : out(folder), settings(chosen)
{
    const queueShape shape = queueShapeFor(threads, framePixelCount);
    threads = shape.threads;
    for (int i = 0; i < shape.slots; ++i) {
        slots.push_back(std::make_unique<frameSlot>());
        slots.back()->id = size_t(i);
        freeSlots.push_back(slots.back().get());
    }
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([this] { runWorker(); });
}

frameOutputQueue::~frameOutputQueue() { finish(); }

frameSlot* frameOutputQueue::take(size_t pixelCount)
{
    std::unique_lock<std::mutex> held(lock);
    slotFreed.wait(held, [&] { return failed || !freeSlots.empty(); });
    if (failed)
        return nullptr;
    frameSlot* slot = freeSlots.back();
    freeSlots.pop_back();
    held.unlock();
    slot->pixels.resize(pixelCount);
    slot->encoded = false;
    slot->error.clear();
    return slot;
}

void frameOutputQueue::submit(frameSlot* slot)
{
    std::lock_guard<std::mutex> held(lock);
    waiting.push_back(slot);
    inOrder.push_back(slot);
    work.notify_one();
}

void frameOutputQueue::runWorker()
{
    framePngEncoder encoder(settings);
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        work.wait(held, [&] { return closing || !waiting.empty(); });
        if (waiting.empty())
            return; // closing, and nothing left to encode
        frameSlot* slot = waiting.front();
        waiting.pop_front();
        held.unlock();
        // A slot that comes with an error (its pixels could not be had)
        // is only reported, in its turn.
        if (slot->error.empty() && !encodeCaught(encoder, *slot) && slot->error.empty())
            slot->error = "cannot be encoded";
        held.lock();
        slot->encoded = true;
        if (!writing)
            writeDue(held);
    }
}

void frameOutputQueue::writeDue(std::unique_lock<std::mutex>& held)
{
    writing = true;
    while (!inOrder.empty() && inOrder.front()->encoded) {
        frameSlot* slot = inOrder.front();
        inOrder.pop_front();
        // After a failure the frames still due are dropped, unwritten.
        bool ok = !failed;
        if (ok) {
            held.unlock();
            if (!slot->error.empty()) {
                out.problem = "cannot write " + slot->name + ": " + slot->error;
                ok = false;
            } else {
                try {
                    ok = out.write(slot->name, slot->png.data(), slot->png.size());
                } catch (const std::bad_alloc&) {
                    out.problem = "cannot write " + slot->name + ": out of memory";
                    ok = false;
                }
            }
            held.lock();
        }
        failed = failed || !ok;
        freeSlots.push_back(slot);
        slotFreed.notify_all();
    }
    writing = false;
}

bool frameOutputQueue::finish()
{
    {
        std::lock_guard<std::mutex> held(lock);
        closing = true;
        work.notify_all();
    }
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    return !failed;
}

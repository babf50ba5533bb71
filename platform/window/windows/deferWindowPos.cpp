// Batches of deferred window moves. A batch lives in a generation-checked
// table, so a handle that was committed, discarded or replaced is dead: a
// queueing that fails discards its batch, and a batch that outgrows its room
// moves to a new handle, exactly as the platform may do; a caller still
// holding the old handle gets nothing from it instead of a freed batch.
#include <mutex>

#include "platform/window/windowSystem.h"

namespace {

struct deferBatch {
    std::vector<windowMove> moves;
    size_t room = 0;
    HWND parent = nullptr;
};

struct batchSlot {
    std::unique_ptr<deferBatch> batch;
    uint32_t generation = 1;
};

std::mutex batchLock;
std::vector<batchSlot> batchSlots;

constexpr int indexBits = 16;

HDWP encode(uint32_t index, uint32_t generation)
{
    return reinterpret_cast<HDWP>((uintptr_t(generation) << indexBits | index) << 4 | 8);
}

batchSlot* slotOfLocked(HDWP handle)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & 0xF) != 8)
        return nullptr;
    value >>= 4;
    uint32_t index = uint32_t(value & ((1u << indexBits) - 1));
    uint32_t generation = uint32_t(value >> indexBits);
    if (index >= batchSlots.size() || batchSlots[index].generation != generation || !batchSlots[index].batch)
        return nullptr;
    return &batchSlots[index];
}

HDWP storeLocked(std::unique_ptr<deferBatch> batch)
{
    for (uint32_t i = 0; i < batchSlots.size(); ++i)
        if (!batchSlots[i].batch) {
            batchSlots[i].batch = std::move(batch);
            return encode(i, batchSlots[i].generation);
        }
    if (batchSlots.size() >= (1u << indexBits))
        return nullptr;
    batchSlots.emplace_back();
    batchSlots.back().batch = std::move(batch);
    return encode(uint32_t(batchSlots.size() - 1), batchSlots.back().generation);
}

std::unique_ptr<deferBatch> takeLocked(batchSlot& slot)
{
    std::unique_ptr<deferBatch> batch = std::move(slot.batch);
    if (++slot.generation == (1u << 30))
        slot.generation = 1;
    return batch;
}

} // namespace

HDWP BeginDeferWindowPos(int windowCount)
{
    if (windowCount < 0)
        return nullptr;
    auto batch = std::make_unique<deferBatch>();
    batch->room = size_t(windowCount);
    std::lock_guard<std::mutex> guard(batchLock);
    return storeLocked(std::move(batch));
}

HDWP DeferWindowPos(HDWP handle, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    HWND parent = nullptr;
    bool windowOk;
    {
        lockedWindow found(window);
        windowOk = bool(found);
        if (found) {
            window = found->handle;
            parent = found->parent;
        }
    }
    std::lock_guard<std::mutex> guard(batchLock);
    batchSlot* slot = slotOfLocked(handle);
    if (!slot)
        return nullptr;
    deferBatch& batch = *slot->batch;
    // A window that is gone, or one that is not a sibling of the windows
    // already queued, fails the queueing: the batch is discarded.
    if (!windowOk || (!batch.moves.empty() && parent != batch.parent)) {
        takeLocked(*slot);
        return nullptr;
    }
    batch.parent = parent;
    windowMove move{window, insertAfter, x, y, width, height, flags};
    for (windowMove& queued : batch.moves)
        if (queued.window == window) {
            queued = move; // a window queued again goes where it was queued last
            return handle;
        }
    if (batch.moves.size() < batch.room) {
        batch.moves.push_back(move);
        return handle;
    }
    // Out of room: the batch grows into a new handle.
    std::unique_ptr<deferBatch> grown = takeLocked(*slot);
    grown->moves.push_back(move);
    grown->room = grown->moves.size() * 2;
    return storeLocked(std::move(grown));
}

BOOL EndDeferWindowPos(HDWP handle)
{
    std::unique_ptr<deferBatch> batch;
    {
        std::lock_guard<std::mutex> guard(batchLock);
        batchSlot* slot = slotOfLocked(handle);
        if (!slot)
            return FALSE;
        batch = takeLocked(*slot);
    }
    return applyWindowMoves(batch->moves) ? TRUE : FALSE;
}

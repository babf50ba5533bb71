// The GDI handle table: slot allocation and retirement, generation checks,
// the stock objects, and the slow path of the slot lock.
#include <mutex>
#include <thread>

#include "platform/software/gdiObjects.h"

gdiSlot gdiSlots[gdiSlotCount];

namespace {

// Never destroyed, so a thread still drawing while the process exits never
// meets a destroyed lock.
struct tableState {
    std::mutex lock;
    std::vector<uint32_t> freeSlots;      // guarded by lock
    uint32_t nextUnusedSlot = 1;          // guarded by lock; slot 0 is never used
    uint32_t generations[gdiSlotCount]{}; // guarded by lock: the next generation of each slot
};

tableState& table()
{
    static tableState* const only = new tableState;
    return *only;
}

HGDIOBJ stockBitmap;
HGDIOBJ stockBrushes[6];

} // namespace

void gdiLock::lockSlowly()
{
    for (int spin = 0; spin < 100; ++spin) {
        int expected = 0;
        if (state.load(std::memory_order_relaxed) == 0 &&
            state.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (spin > 20)
            std::this_thread::yield();
    }
    while (state.exchange(2, std::memory_order_acquire) != 0)
        state.wait(2, std::memory_order_relaxed);
}

gdiSlot* lockLiveSlot(const void* handle, gdiKind kindA, gdiKind kindB, gdiHandleParts* parts)
{
    if (!decodeGdiHandle(handle, parts) || (parts->kind != kindA && parts->kind != kindB))
        return nullptr;
    gdiSlot* slot = &gdiSlots[parts->index];
    uint64_t expected = (uint64_t(parts->generation) << 8) | uint64_t(parts->kind);
    if ((slot->word.load(std::memory_order_relaxed) >> 24) != expected)
        return nullptr;
    slot->lock.lock();
    if ((slot->word.load(std::memory_order_relaxed) >> 24) != expected) {
        slot->lock.unlock();
        return nullptr;
    }
    return slot;
}

void* addGdiObject(gdiKind kind, gdiEntry* object, uint32_t payload)
{
    uint32_t index;
    uint32_t generation;
    {
        tableState& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!t.freeSlots.empty()) {
            index = t.freeSlots.back();
            t.freeSlots.pop_back();
        } else if (t.nextUnusedSlot < gdiSlotCount) {
            index = t.nextUnusedSlot++;
        } else {
            delete object;
            return nullptr;
        }
        generation = t.generations[index];
        if (generation == 0)
            generation = 1;
    }
    gdiSlot* slot = &gdiSlots[index];
    {
        gdiLockGuard guard(slot->lock);
        slot->object = object;
        slot->word.store(gdiSlotWord(generation, kind, payload), std::memory_order_release);
    }
    return encodeGdiHandle(index, kind, generation);
}

gdiEntry* retireLockedSlot(gdiSlot* slot, const gdiHandleParts& parts)
{
    gdiEntry* object = slot->object;
    slot->object = nullptr;
    slot->word.store(0, std::memory_order_release);
    tableState& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t next = parts.generation + 1;
    t.generations[parts.index] = next == 0 ? 1 : next;
    t.freeSlots.push_back(parts.index);
    return object;
}

void ensureStockObjects()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const COLORREF colours[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                            RGB(64, 64, 64), RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i)
            stockBrushes[i] =
                static_cast<HGDIOBJ>(addGdiObject(gdiKind::brush, nullptr, pixelFromColorref(colours[i])));
        stockBrushes[NULL_BRUSH] = static_cast<HGDIOBJ>(addGdiObject(gdiKind::hollowBrush, nullptr, 0));
        auto bitmap = new gdiBitmap;
        bitmap->surface = createSurface(1, 1);
        if (bitmap->surface)
            bitmap->surface->stock = true;
        stockBitmap = static_cast<HGDIOBJ>(addGdiObject(gdiKind::bitmap, bitmap, 0));
    });
}

HGDIOBJ stockBitmapHandle()
{
    ensureStockObjects();
    return stockBitmap;
}

HGDIOBJ stockBrushHandle(int index)
{
    ensureStockObjects();
    if (index < 0 || index > NULL_BRUSH)
        return nullptr;
    return stockBrushes[index];
}

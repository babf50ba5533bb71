// The GDI handle table: slot allocation and retirement, generation checks,
// the stock objects, and the slow path of the slot lock.
#include <mutex>
#include <thread>

#include "platform/core/handleTable.h"
#include "platform/software/gdiObjects.h"

// Hands out, checks and retires the handles that name GDI objects. addGdiObject claims an index
// and generation under the table's mutex, then publishes object and word under the slot's own
// lock; lockLiveSlot later compares a handle with that word, and retireLockedSlot clears it before
// giving the index back. The stock objects go through the same path, once, on first request.
gdiSlot gdiSlots[gdiSlotCount];

namespace {

// The objects live in gdiSlots, read without this lock; the table only
// hands out the slots and their generations. Never destroyed, so a thread
// still drawing while the process exits never meets a destroyed lock.
struct slotClaim { };
struct tableState {
    std::mutex lock;
    handleTable<slotClaim> claims{gdiSlotCount, uint64_t(1) << 32}; // guarded by lock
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
    // Takes the lock as 2 even if nobody else waits: unlock wakes a single waiter, so the one that
    // gets in must leave the mark for others still blocked. The cost is at most one needless
    // notify.
    while (state.exchange(2, std::memory_order_acquire) != 0)
        state.wait(2, std::memory_order_relaxed);
}

gdiSlot* lockLiveSlot(const void* handle, gdiKind kindA, gdiKind kindB, gdiHandleParts* parts)
{
    if (!decodeGdiHandle(handle, parts) || (parts->kind != kindA && parts->kind != kindB))
        return nullptr;
    gdiSlot* slot = &gdiSlots[parts->index];
    // The shift drops the 24 payload bits, leaving generation and kind: generation 3 of a bitmap
    // (kind 1) gives 0x301.
    uint64_t expected = (uint64_t(parts->generation) << 8) | uint64_t(parts->kind);
    if ((slot->word.load(std::memory_order_relaxed) >> 24) != expected)
        return nullptr;
    slot->lock.lock();
    // The slot may have been retired or reused while this thread waited for its lock, so only this
    // second check counts; the first merely spares dead handles the locking.
    if ((slot->word.load(std::memory_order_relaxed) >> 24) != expected) {
        slot->lock.unlock();
        return nullptr;
    }
    return slot;
}

void* addGdiObject(gdiKind kind, gdiEntry* object, uint32_t payload)
{
    handleSlotRef claimed;
    {
        tableState& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!t.claims.add(slotClaim{}, &claimed)) {
            delete object;
            return nullptr;
        }
    }
    const uint32_t index = claimed.index, generation = claimed.generation;
    gdiSlot* slot = &gdiSlots[index];
    {
        // Taken only after the table's mutex is released: retireLockedSlot takes that mutex while
        // holding a slot lock, so nesting them the other way here could deadlock.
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
    // Zero has kind free, which also stops lookupBrushColour, a reader that takes no lock.
    slot->word.store(0, std::memory_order_release);
    tableState& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.claims.remove(handleSlotRef{parts.index, parts.generation});
    return object;
}

void ensureStockObjects()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const COLORREF colours[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                            RGB(64, 64, 64), RGB(0, 0, 0)};
        // Brushes need no object, as their colour travels in the slot word's payload.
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

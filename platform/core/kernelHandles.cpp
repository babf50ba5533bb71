// The kernel handle table. A handle packs a slot number and the slot's
// generation, so a handle that was closed never reaches a later object.
#include "platform/core/kernelHandles.h"

#include <mutex>
#include <vector>

namespace {

struct slot {
    std::shared_ptr<kernelObject> object;
    uint32_t generation = 1;
};

std::mutex tableLock;
std::vector<slot> slots;
std::vector<uint32_t> freeSlots;

constexpr int slotBits = 20;
constexpr uintptr_t slotMask = (uintptr_t(1) << slotBits) - 1;

uintptr_t encode(uint32_t index, uint32_t generation)
{
    // Shifted by 2 so handles never look like small integers or -1.
    return ((uintptr_t(generation) << slotBits) | index) << 2 | 2;
}

} // namespace

HANDLE registerKernelObject(std::shared_ptr<kernelObject> object)
{
    std::lock_guard<std::mutex> guard(tableLock);
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
    }
    slots[index].object = std::move(object);
    return reinterpret_cast<HANDLE>(encode(index, slots[index].generation));
}

std::shared_ptr<kernelObject> lookupKernelObject(HANDLE handle)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & 3) != 2)
        return nullptr;
    value >>= 2;
    uint32_t index = uint32_t(value & slotMask);
    uint32_t generation = uint32_t(value >> slotBits);
    std::lock_guard<std::mutex> guard(tableLock);
    if (index >= slots.size() || slots[index].generation != generation)
        return nullptr;
    return slots[index].object;
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<kernelObject> released;
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & 3) != 2)
        return FALSE;
    value >>= 2;
    uint32_t index = uint32_t(value & slotMask);
    uint32_t generation = uint32_t(value >> slotBits);
    {
        std::lock_guard<std::mutex> guard(tableLock);
        if (index >= slots.size() || slots[index].generation != generation || !slots[index].object)
            return FALSE;
        released = std::move(slots[index].object);
        if (++slots[index].generation == 0)
            slots[index].generation = 1;
        freeSlots.push_back(index);
    }
    return TRUE; // `released` goes out of scope outside the lock
}

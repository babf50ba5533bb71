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

// Never destroyed: a thread still running while the process exits may yet
// close or look up a handle after static destructors have run.
struct handleTable {
    std::mutex lock;
    std::vector<slot> slots;
    std::vector<uint32_t> freeSlots;
};
handleTable& table()
{
    static handleTable* instance = new handleTable;
    return *instance;
}

constexpr int slotBits = 20;
constexpr uintptr_t slotMask = (uintptr_t(1) << slotBits) - 1;

uintptr_t encode(uint32_t index, uint32_t generation)
{
    // Shifted by 2 so handles never look like small integers or -1.
    return ((uintptr_t(generation) << slotBits) | index) << 2 | 2;
}

// False for values that no handle of this table can be.
bool decode(HANDLE handle, uint32_t* index, uint32_t* generation)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & 3) != 2)
        return false;
    value >>= 2;
    *index = uint32_t(value & slotMask);
    *generation = uint32_t(value >> slotBits);
    return true;
}

} // namespace

HANDLE registerKernelObject(std::shared_ptr<kernelObject> object)
{
    handleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = std::move(object);
    return reinterpret_cast<HANDLE>(encode(index, t.slots[index].generation));
}

std::shared_ptr<kernelObject> lookupKernelObject(HANDLE handle)
{
    uint32_t index, generation;
    if (!decode(handle, &index, &generation))
        return nullptr;
    handleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (index >= t.slots.size() || t.slots[index].generation != generation)
        return nullptr;
    return t.slots[index].object;
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<kernelObject> released;
    uint32_t index, generation;
    if (!decode(handle, &index, &generation))
        return FALSE;
    {
        handleTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        if (index >= t.slots.size() || t.slots[index].generation != generation || !t.slots[index].object)
            return FALSE;
        released = std::move(t.slots[index].object);
        if (++t.slots[index].generation == 0)
            t.slots[index].generation = 1;
        t.freeSlots.push_back(index);
    }
    return TRUE; // `released` goes out of scope outside the lock
}

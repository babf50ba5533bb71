// The kernel handle table. A handle packs a slot number and the slot's
// generation, so a handle that was closed never reaches a later object.
#include "platform/core/kernelHandles.h"

#include <mutex>

#include "platform/core/handleTable.h"

namespace {

constexpr int slotBits = 20;
constexpr uintptr_t slotMask = (uintptr_t(1) << slotBits) - 1;

// Never destroyed: a thread still running while the process exits may yet
// close or look up a handle after static destructors have run.
struct kernelTable {
    std::mutex lock;
    handleTable<std::shared_ptr<kernelObject>> objects{1u << slotBits, uint64_t(1) << 32};
};
kernelTable& table()
{
    static kernelTable* instance = new kernelTable;
    return *instance;
}

HANDLE encode(handleSlotRef slot)
{
    // Shifted by 2 so handles never look like small integers or -1.
    return reinterpret_cast<HANDLE>(((uintptr_t(slot.generation) << slotBits) | slot.index) << 2 | 2);
}

// A slot no handle has (0) for values that no handle of this table can be.
handleSlotRef decode(HANDLE handle)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & 3) != 2)
        return handleSlotRef{};
    value >>= 2;
    return handleSlotRef{uint32_t(value & slotMask), uint32_t(value >> slotBits)};
}

} // namespace

HANDLE registerKernelObject(std::shared_ptr<kernelObject> object)
{
    kernelTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    handleSlotRef slot;
    if (!t.objects.add(std::move(object), &slot))
        return nullptr;
    return encode(slot);
}

std::shared_ptr<kernelObject> lookupKernelObject(HANDLE handle)
{
    kernelTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::shared_ptr<kernelObject>* found = t.objects.find(decode(handle));
    return found ? *found : nullptr;
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<kernelObject> released;
    {
        kernelTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!t.objects.remove(decode(handle), &released))
            return FALSE;
    }
    return TRUE; // `released` goes out of scope outside the lock
}

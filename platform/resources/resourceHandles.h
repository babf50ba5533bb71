// Handle tables for the objects the resource loaders hand out (modules,
// icons, accelerator tables). A handle carries a kind tag, a slot and the
// slot's generation, so a stale handle or one of another kind finds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/core/handleTable.h"

static_assert(sizeof(uintptr_t) == 8, "handle values pack a tag, a generation and a slot into 64 bits");

template <typename T>
class resourceHandleTable {
public:
    explicit resourceHandleTable(uint8_t kindTag) : tag(kindTag) { }
    virtual ~resourceHandleTable() = default;

    // 0 (a null handle) only when every slot is taken.
    uintptr_t add(std::shared_ptr<T> object)
    {
        std::lock_guard<std::mutex> hold(lock);
        handleSlotRef slot;
        if (!objects.add(std::move(object), &slot))
            return 0;
        return (uintptr_t(tag) << 56) | (uintptr_t(slot.generation) << 24) | uintptr_t(slot.index);
    }

    std::shared_ptr<T> find(uintptr_t handle)
    {
        std::lock_guard<std::mutex> hold(lock);
        std::shared_ptr<T>* found = objects.find(decode(handle));
        return found ? *found : nullptr;
    }

    bool remove(uintptr_t handle)
    {
        std::lock_guard<std::mutex> hold(lock);
        return objects.remove(decode(handle));
    }

private:
    // Slot 0, which no object has, for a handle of another kind.
    handleSlotRef decode(uintptr_t handle) const
    {
        if ((handle >> 56) != tag)
            return handleSlotRef{};
        return handleSlotRef{uint32_t(handle & fieldMask), uint32_t((handle >> 24) & fieldMask)};
    }

    static constexpr uint32_t fieldMask = 0xFFFFFFu;

    std::mutex lock;
    handleTable<std::shared_ptr<T>> objects{fieldMask + 1, fieldMask + 1};
    uint8_t tag;
};

// Kind tags, one per table.
constexpr uint8_t moduleHandleTag = 0x52;
constexpr uint8_t iconHandleTag = 0x49;
constexpr uint8_t acceleratorHandleTag = 0x41;

// Handle tables for the objects the resource loaders hand out (modules,
// icons, accelerator tables). A handle carries a kind tag, a slot and the
// slot's generation, so a stale handle or one of another kind finds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

static_assert(sizeof(uintptr_t) == 8, "handle values pack a tag, a generation and a slot into 64 bits");

template <typename T>
class resourceHandleTable {
public:
    explicit resourceHandleTable(uint8_t kindTag) : tag(kindTag) {}
    virtual ~resourceHandleTable() = default;

    // 0 (a null handle) only when every slot is taken.
    uintptr_t add(std::shared_ptr<T> object)
    {
        std::lock_guard<std::mutex> hold(lock);
        size_t index = 0;
        while (index < slots.size() && slots[index].object) ++index;
        if (index == slots.size()) {
            if (index >= largestSlotCount) return 0;
            slots.push_back({});
        }
        slot& s = slots[index];
        s.object = std::move(object);
        return (uintptr_t(tag) << 56) | (uintptr_t(s.generation) << 24) | uintptr_t(index + 1);
    }

    std::shared_ptr<T> find(uintptr_t handle)
    {
        std::lock_guard<std::mutex> hold(lock);
        slot* s = locate(handle);
        return s ? s->object : nullptr;
    }

    bool remove(uintptr_t handle)
    {
        std::lock_guard<std::mutex> hold(lock);
        slot* s = locate(handle);
        if (!s) return false;
        s->object.reset();
        s->generation = (s->generation + 1) & 0xFFFFFFu;
        return true;
    }

    // Every live object, in slot order.
    std::vector<std::shared_ptr<T>> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::shared_ptr<T>> result;
        for (const slot& s : slots)
            if (s.object) result.push_back(s.object);
        return result;
    }

private:
    struct slot {
        std::shared_ptr<T> object;
        uint32_t generation = 1;
    };

    slot* locate(uintptr_t handle)
    {
        if ((handle >> 56) != tag) return nullptr;
        size_t index = size_t(handle & 0xFFFFFFu);
        uint32_t generation = uint32_t((handle >> 24) & 0xFFFFFFu);
        if (index == 0 || index > slots.size()) return nullptr;
        slot& s = slots[index - 1];
        if (!s.object || s.generation != generation) return nullptr;
        return &s;
    }

    static constexpr size_t largestSlotCount = 0xFFFFFF;

    std::mutex lock;
    std::vector<slot> slots;
    uint8_t tag;
};

// Kind tags, one per table.
constexpr uint8_t moduleHandleTag = 0x52;
constexpr uint8_t iconHandleTag = 0x49;
constexpr uint8_t acceleratorHandleTag = 0x41;

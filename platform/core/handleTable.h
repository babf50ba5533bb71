// One table of generation-checked handles, shared by every kind of handle
// the platform gives out (kernel objects, windows, GDI objects, resources).
// A slot freed by remove() returns to a free list and its generation moves
// on, so the handle of a removed object never reaches the next object in
// that slot. Slot 0 is never handed out, so no handle names it. The table
// has no lock of its own: each user guards it with the lock that guards its
// objects. How a slot and a generation pack into a handle value is each
// user's own.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct handleSlotRef {
    uint32_t index = 0;
    uint32_t generation = 0;
};

template <typename T>
class handleTable {
public:
    // At most `capacity` slots, slot 0 included; generations count from 1
    // and wrap back to 1 before they reach `generationLimit`.
    handleTable(uint32_t capacity, uint64_t generationLimit) : capacity(capacity), generationLimit(generationLimit)
    {
    }
    virtual ~handleTable() = default;

    // False, and `object` dropped, when every slot is taken.
    bool add(T object, handleSlotRef* added)
    {
        uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            if (slots.empty())
                slots.emplace_back();
            if (slots.size() >= capacity)
                return false;
            index = uint32_t(slots.size());
            slots.emplace_back();
        }
        slot& s = slots[index];
        s.object = std::move(object);
        s.live = true;
        *added = handleSlotRef{index, s.generation};
        return true;
    }

    // The live object `ref` names; null when its slot is empty, out of
    // range or of a later generation.
    T* find(handleSlotRef ref)
    {
        if (ref.index == 0 || ref.index >= slots.size())
            return nullptr;
        slot& s = slots[ref.index];
        return s.live && s.generation == ref.generation ? &s.object : nullptr;
    }

    // Takes the object `ref` names out (into `removed`, when given); false
    // when it names no live object.
    bool remove(handleSlotRef ref, T* removed = nullptr)
    {
        T* object = find(ref);
        if (!object)
            return false;
        slot& s = slots[ref.index];
        if (removed)
            *removed = std::move(s.object);
        s.object = T{};
        s.live = false;
        if (++s.generation >= generationLimit || s.generation == 0)
            s.generation = 1;
        freeSlots.push_back(ref.index);
        return true;
    }

private:
    struct slot {
        T object{};
        uint32_t generation = 1;
        bool live = false;
    };
    std::vector<slot> slots;
    std::vector<uint32_t> freeSlots;
    uint32_t capacity;
    uint64_t generationLimit;
};

// A zero-based growable array of pointers or 32-bit values, the container the
// component's lists are made of. Storing at index == size appends; any other
// index outside the array is a fatal invalid-argument failure. New storage is
// zeroed; emptying releases the storage but never what pointers point to.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// Reports an index outside an array and ends the process.
[[noreturn]] void growableArrayInvalidArgument(int64_t index, uint32_t size);

template <typename T>
class growableArray {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*), "holds pointers or plain values");

public:
    static constexpr int defaultGrowth = -1;

    growableArray() = default;
    growableArray(const growableArray&) = delete;
    growableArray& operator=(const growableArray&) = delete;
    ~growableArray() { std::free(elements); }

    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }

    T at(int64_t index) const
    {
        if (index < 0 || index >= count)
            growableArrayInvalidArgument(index, count);
        return elements[index];
    }

    // Writes element `index`; index == size() appends.
    void setAt(int64_t index, T value)
    {
        if (index < 0 || index > count)
            growableArrayInvalidArgument(index, count);
        if (index == count) {
            if (count == capacity)
                grow();
            ++count;
        }
        elements[index] = value;
    }

    void append(T value) { setAt(count, value); }

    // Drops the elements from `newSize` on, keeping the storage.
    void truncate(uint32_t newSize)
    {
        if (newSize > count)
            growableArrayInvalidArgument(newSize, count);
        if (newSize < count)
            std::memset(static_cast<void*>(elements + newSize), 0, (count - newSize) * sizeof(T));
        count = newSize;
    }

    // 1 grows one element at a time; defaultGrowth grows by an eighth of
    // the size, between 4 and 1024 elements.
    void setGrowBy(int step) { growBy = step; }
    int growStep() const { return growBy; }

    void removeAll()
    {
        std::free(elements);
        elements = nullptr;
        count = 0;
        capacity = 0;
    }

    uint32_t allocated() const { return capacity; }

private:
    void grow()
    {
        uint32_t step = 1;
        if (growBy > 0) {
            step = uint32_t(growBy);
        } else {
            step = count / 8;
            if (step < 4)
                step = 4;
            if (step > 1024)
                step = 1024;
        }
        uint32_t newCapacity = capacity + step;
        // realloc, which often grows the block where it lies: lists that
        // grow one element at a time would otherwise copy themselves whole
        // on every append.
        T* larger = static_cast<T*>(std::realloc(static_cast<void*>(elements), size_t(newCapacity) * sizeof(T)));
        if (!larger)
            std::abort(); // the class library treats exhaustion as fatal too
        std::memset(static_cast<void*>(larger + capacity), 0, size_t(step) * sizeof(T));
        elements = larger;
        capacity = newCapacity;
    }

    T* elements = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    int growBy = defaultGrowth;
};

// The bytes of a stream that an incremental decoder still holds: appended
// as they come, let go of from the front once parsed. One block of the GIF
// layer's (a large one from its pixel arenas, whose pages stay faulted in
// from block to block and from stream to stream), grown by gifReallocate, so
// a block that grows piece by piece is neither copied element by element
// nor faulted in again at each growth.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellandor {

class streamBytes {
public:
    streamBytes() = default;
    ~streamBytes();
    streamBytes(const streamBytes&) = delete;
    streamBytes& operator=(const streamBytes&) = delete;

    // `length` bytes more at the end; false, nothing changed, without the memory.
    bool append(const std::uint8_t* bytes, std::size_t length);
    // The first `length` bytes (at most size()) let go of: the rest moves to
    // the front of the same block.
    void dropFront(std::size_t length);

    const std::uint8_t* data() const { return block; }
    std::size_t size() const { return used; }

private:
    std::uint8_t* block = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
};

} // namespace pellandor

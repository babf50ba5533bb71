// Memory for the parts of a standard parse (descriptors, controls, tables,
// code sizes, joined data): carved one after another from a few large
// blocks instead of one malloc per part, and given back all at once. A
// stream of a thousand images so costs a handful of allocations, not seven
// thousand, and emptying the model frees a handful of blocks.
#pragma once

#include <cstddef>
#include <cstdint>

class gifPartArena {
public:
    gifPartArena() = default;
    ~gifPartArena();
    gifPartArena(const gifPartArena&) = delete;
    gifPartArena& operator=(const gifPartArena&) = delete;

    // The size of the first block, taken when the first part is asked for:
    // a parse sets it to what its stream can need, so one block serves most
    // streams whole.
    void expect(size_t bytes) { firstBlockBytes = bytes; }
    // `size` bytes aligned for any of the model's records, valid until
    // release; null when memory runs out. `zeroed`: every byte 0.
    void* allocate(size_t size, bool zeroed = false);
    // Frees every block.
    void release();
    // Room for a block the arena is to own, made by the caller: `bytes`
    // usable bytes after the link, or null. adopt() takes it over (it is
    // freed with the others); free it with gifRelease if not adopted.
    static uint8_t* blockToAdopt(size_t bytes);
    static uint8_t* usableBytesOf(uint8_t* block) { return block + linkBytes; }
    void adopt(uint8_t* block);
    // Room at the start of each block for the link to the block before.
    static constexpr size_t linkBytes = 16;

    // The blocks, newest first, each chained to the one before by its
    // first bytes; where the next part goes in the newest ordinary block.
    uint8_t* newestBlock = nullptr;
    uint8_t* nextPart = nullptr;
    size_t bytesLeft = 0;
    size_t firstBlockBytes = 0;

private:
    uint8_t* newBlock(size_t partBytes);
};

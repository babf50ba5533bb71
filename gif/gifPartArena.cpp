// The standard parse's part memory: bump allocation from blocks that come
// from gifAllocate, so the tests' failure filter reaches them too.
#include "gif/gifPartArena.h"

#include <cstring>

#include "gif/gifMemory.h"

namespace {
// Every record of the model holds at most 8-byte fields.
constexpr size_t partAlignment = 8;
// A block after the first: large enough that a long stream needs few.
constexpr size_t laterBlockBytes = size_t(64) << 10;

size_t aligned(size_t size) { return (size + partAlignment - 1) & ~(partAlignment - 1); }
} // namespace

gifPartArena::~gifPartArena() { release(); }

uint8_t* gifPartArena::blockToAdopt(size_t bytes) { return static_cast<uint8_t*>(gifAllocate(linkBytes + bytes)); }

void gifPartArena::adopt(uint8_t* block)
{
    std::memcpy(block, &newestBlock, sizeof newestBlock);
    newestBlock = block;
}

// A block with room for `partBytes` after its link, chained in front.
uint8_t* gifPartArena::newBlock(size_t partBytes)
{
    uint8_t* block = blockToAdopt(partBytes);
    if (!block)
        return nullptr;
    adopt(block);
    return usableBytesOf(block);
}

void* gifPartArena::allocate(size_t size, bool zeroed)
{
    const size_t needed = aligned(size ? size : 1);
    uint8_t* part = nullptr;
    if (needed <= bytesLeft) {
        part = nextPart;
        nextPart += needed;
        bytesLeft -= needed;
    } else {
        const size_t usual = newestBlock || !firstBlockBytes ? laterBlockBytes : aligned(firstBlockBytes);
        // A part larger than a block gets one of its own, and the room left
        // in the current block stays for the parts after it.
        const size_t blockBytes = needed > usual ? needed : usual;
        uint8_t* room = newBlock(blockBytes);
        if (!room)
            return nullptr;
        part = room;
        if (blockBytes - needed >= bytesLeft) {
            nextPart = room + needed;
            bytesLeft = blockBytes - needed;
        }
    }
    if (zeroed)
        std::memset(part, 0, size);
    return part;
}

void gifPartArena::release()
{
    while (newestBlock) {
        uint8_t* before;
        std::memcpy(&before, newestBlock, sizeof before);
        gifRelease(newestBlock);
        newestBlock = before;
    }
    nextPart = nullptr;
    bytesLeft = 0;
}

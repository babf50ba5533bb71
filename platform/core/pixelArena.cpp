// The pixel arenas: each is one mapping, 2 MiB aligned and marked for huge
// pages, handed out in 4 KiB steps. Below `top` lie the live blocks and the
// holes freed between them; holes hold old pixels, so a block taken from one
// is cleared. From `cleanFrom` up the mapping reads as zero. A hole that
// reaches `top` moves it down, and the whole 2 MiB pages above it go back to
// the system; the part of a page that stays is cleared when used again
// (giving part of a page back would split it into small pages, each to be
// faulted in again). The exception is the first four arenas, when of the
// usual size: they keep their pages (at most 256 MiB held for the next
// load, enough for a classic load of 100 800x600 frames with their index
// buffers) and stay in the table when left empty.
#include "platform/core/pixelArena.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PELLANDOR_PIXEL_ARENA 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLANDOR_PIXEL_ARENA 0
#endif
#endif
#if !defined(PELLANDOR_PIXEL_ARENA) && defined(__linux__) && __has_include(<sys/mman.h>)
#include <sys/mman.h>
#if defined(MADV_HUGEPAGE) && defined(MADV_DONTNEED)
#define PELLANDOR_PIXEL_ARENA 1
#endif
#endif
#if !defined(PELLANDOR_PIXEL_ARENA)
#define PELLANDOR_PIXEL_ARENA 0
#endif

#if PELLANDOR_PIXEL_ARENA

namespace {

constexpr uint64_t step = 4096;
constexpr uint64_t hugePage = uint64_t(2) << 20;
constexpr uint64_t arenaBytes = uint64_t(64) << 20;
constexpr size_t keptArenas = 4; // the first ones, of the usual size, keep their pages

uint64_t roundUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; }

struct arena {
    uint8_t* base = nullptr;
    uint64_t size = 0;
    uint64_t top = 0;                   // end of the live blocks and holes
    uint64_t cleanFrom = 0;             // everything from here up reads as zero (>= top)
    uint64_t used = 0;                  // bytes of live blocks
    std::map<uint64_t, uint64_t> holes; // offset -> length, below top
};

// Never destroyed: surfaces may be given back while the process exits.
struct arenaTable {
    std::mutex lock;
    std::vector<arena*> arenas; // guarded by lock
};

arenaTable& table()
{
    static arenaTable* const only = new arenaTable;
    return *only;
}

// The lowest and highest address any arena has covered, so that most
// pointers are found to lie elsewhere without taking the lock.
std::atomic<uintptr_t> lowestAddress{UINTPTR_MAX};
std::atomic<uintptr_t> highestAddress{0};

void widenBounds(const arena& a)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(a.base), end = start + a.size;
    uintptr_t low = lowestAddress.load(std::memory_order_relaxed);
    while (start < low && !lowestAddress.compare_exchange_weak(low, start, std::memory_order_relaxed)) {
    }
    uintptr_t high = highestAddress.load(std::memory_order_relaxed);
    while (end > high && !highestAddress.compare_exchange_weak(high, end, std::memory_order_relaxed)) {
    }
}

// A new mapping of `size` bytes (a multiple of hugePage) on a hugePage boundary.
arena* mapArena(uint64_t size)
{
    void* raw = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + hugePage - 1) & ~uintptr_t(hugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (uintptr_t end = start + size + hugePage; end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    arena* a = new (std::nothrow) arena;
    if (!a) {
        munmap(reinterpret_cast<void*>(aligned), size);
        return nullptr;
    }
    a->base = reinterpret_cast<uint8_t*>(aligned);
    a->size = size;
    return a;
}

// A block of `length` bytes (a multiple of step) in `a`, or null; the
// first `*dirty` bytes of it may hold old pixels.
uint8_t* takeBlock(arena& a, uint64_t length, uint64_t* dirty)
{
    for (auto hole = a.holes.begin(); hole != a.holes.end(); ++hole) {
        if (hole->second < length)
            continue;
        uint64_t offset = hole->first, left = hole->second - length;
        a.holes.erase(hole);
        if (left)
            a.holes.emplace(offset + length, left);
        a.used += length;
        *dirty = length;
        return a.base + offset;
    }
    if (a.size - a.top < length)
        return nullptr;
    uint8_t* block = a.base + a.top;
    *dirty = a.cleanFrom > a.top ? std::min(length, a.cleanFrom - a.top) : 0;
    a.top += length;
    a.cleanFrom = std::max(a.cleanFrom, a.top);
    a.used += length;
    return block;
}

// `keepPages`: pages freed at the end stay with the arena, holding old
// pixels, instead of going back to the system.
void giveBlock(arena& a, uint64_t offset, uint64_t length, bool keepPages)
{
    a.used -= length;
    auto next = a.holes.lower_bound(offset);
    if (next != a.holes.end() && next->first == offset + length) {
        length += next->second;
        next = a.holes.erase(next);
    }
    if (next != a.holes.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second == offset) {
            offset = before->first;
            length += before->second;
            a.holes.erase(before);
        }
    }
    if (offset + length == a.top) {
        // The end of the used part: its whole pages go back to the system
        // and read as zero from then on.
        uint64_t keptUpTo = roundUp(offset, hugePage);
        uint64_t cleanPages = roundUp(a.cleanFrom, hugePage);
        if (keptUpTo < cleanPages && !keepPages) {
            madvise(a.base + keptUpTo, cleanPages - keptUpTo, MADV_DONTNEED);
            a.cleanFrom = keptUpTo;
        }
        a.top = offset;
        return;
    }
    a.holes.emplace(offset, length);
}

} // namespace

bool pixelArenaAvailable() { return true; }

void* allocateArenaPixels(uint64_t bytes)
{
    uint64_t stale = 0;
    void* block = takeArenaPixels(bytes, &stale);
    if (block)
        std::memset(block, 0, size_t(stale)); // the block is ours alone now
    return block;
}

void* takeArenaPixels(uint64_t bytes, uint64_t* staleBytes)
{
    *staleBytes = 0;
    if (bytes == 0 || bytes > (uint64_t(1) << 46))
        return nullptr;
    const uint64_t length = roundUp(bytes, step);
    arenaTable& t = table();
    uint8_t* block = nullptr;
    uint64_t dirty = 0;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        for (arena* a : t.arenas)
            if ((block = takeBlock(*a, length, &dirty)))
                break;
        if (!block) {
            arena* fresh = mapArena(std::max(arenaBytes, roundUp(length, hugePage)));
            if (!fresh)
                return nullptr;
            t.arenas.push_back(fresh);
            widenBounds(*fresh);
            block = takeBlock(*fresh, length, &dirty);
        }
    }
    *staleBytes = dirty;
    return block;
}

void releaseArenaPixels(void* pixels, uint64_t bytes)
{
    if (!pixels)
        return;
    const uint64_t length = roundUp(bytes, step);
    uint8_t* block = static_cast<uint8_t*>(pixels);
    arenaTable& t = table();
    arena* emptied = nullptr;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        for (size_t i = 0; i < t.arenas.size(); ++i) {
            arena* a = t.arenas[i];
            if (block < a->base || block >= a->base + a->size)
                continue;
            // The first arenas, when of the usual size, keep their pages, and
            // stay when left empty: the next load's surfaces reuse them
            // (clearing what they take) instead of faulting in new pages
            // and giving them back again.
            const bool keep = i < keptArenas && a->size == arenaBytes;
            giveBlock(*a, uint64_t(block - a->base), length, keep);
            if (a->used == 0 && !keep) {
                emptied = a;
                t.arenas.erase(t.arenas.begin() + long(i));
            }
            break;
        }
    }
    if (emptied) {
        munmap(emptied->base, emptied->size);
        delete emptied;
    }
}

bool inPixelArena(const void* pointer)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(pointer);
    if (at < lowestAddress.load(std::memory_order_relaxed) || at >= highestAddress.load(std::memory_order_relaxed))
        return false;
    arenaTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const arena* a : t.arenas)
        if (pointer >= a->base && pointer < a->base + a->size)
            return true;
    return false;
}

#else

bool inPixelArena(const void*) { return false; }
bool pixelArenaAvailable() { return false; }
void* allocateArenaPixels(uint64_t) { return nullptr; }
void* takeArenaPixels(uint64_t, uint64_t* staleBytes)
{
    *staleBytes = 0;
    return nullptr;
}
void releaseArenaPixels(void*, uint64_t) { }

#endif

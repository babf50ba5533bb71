// Storage for large pixel and index buffers (surfaces, the GIF layer's
// large blocks), carved out of big mappings that the system backs with
// 2 MiB pages. A load makes dozens of frame surfaces and index buffers in a
// row; taking their memory a 4 KiB page fault at a time cost more than
// everything else the load did, while one fault per 2 MiB page is cheap, and
// the pages the first arenas keep serve the next load without a fault.
// Not used in AddressSanitizer builds, whose own allocator checks every
// access to a surface, nor where the system has no such mappings: the
// caller then allocates as before (pixelArenaAvailable is false).
#pragma once

#include <cstdint>

// Surfaces of at least this many bytes are worth an arena.
constexpr uint64_t pixelArenaThreshold = 64 * 1024;

bool pixelArenaAvailable();
// `bytes` of zero-filled storage starting on a 4 KiB boundary, or null when
// no memory can be had.
void* allocateArenaPixels(uint64_t bytes);
// The same storage, not cleared: its first `*staleBytes` bytes may hold old
// pixels, which the caller clears (or overwrites) before they are read.
void* takeArenaPixels(uint64_t bytes, uint64_t* staleBytes);
// Gives back what allocateArenaPixels returned, with the same size. Freed
// storage at the end of an arena goes back to the system at once, and an
// arena left empty is unmapped; but the first four arenas, when of the
// usual size, keep their pages for the next surfaces (which clear what they
// take).
// The end of such a block may be given back alone, from a 4 KiB boundary
// within it to its end: the block then keeps what lies before.
void releaseArenaPixels(void* pixels, uint64_t bytes);
// Whether `pointer` lies in an arena (false for any other memory, null included).
bool inPixelArena(const void* pointer);

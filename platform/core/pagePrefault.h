// Faulting in fresh memory at once: a buffer about to be written whole
// (a frame copied out) takes its pages from the system in one call instead
// of one page fault at a time, which in a fresh process costs more than the
// copy itself. Memory the heap already holds is left alone: asking for pages
// that are there costs more than the faults saved.
#pragma once

#include <cstddef>

// Backs the whole 4 KiB pages within `bytes` from `start` with memory ready
// to be written, when the first of them is not backed yet; a hint only:
// where the system cannot, the writes fault the pages in as before. Once a
// buffer is found already backed (the heap keeps pages given back), it
// looks no more for the rest of the process.
void prefaultFreshForWriting(void* start, std::size_t bytes);

// Buffers below this are left to fault in as they are written: they mostly
// come from pages the heap already holds.
constexpr std::size_t prefaultThreshold = std::size_t(64) << 10;

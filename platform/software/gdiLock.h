// The small lock that guards GDI handle slots, views and surfaces. Taking it
// uncontended is one compare-and-swap and giving it back one exchange; a
// waiter spins briefly and then blocks. It is slower than std::mutex
// (softwareBench: one-pixel FillRect 32 ns against 25 ns with the mutex, an
// animation pass over two windows 142-156 ns against 95 ns) and is kept for
// what ThreadSanitizer does with it: its atomics order the pixel accesses,
// while std::mutex puts every slot, view and surface lock into the lock-order
// graph of ThreadSanitizer's deadlock detector. Slots are reused across kinds
// and ranked by what they hold at the time, so that graph reports cycles
// that cannot happen (suppressible), and with thousands of locks its path
// search alone makes the several-thread decode test run for more than eight
// minutes instead of seconds. No hot path takes it per pixel.
#pragma once

#include <atomic>

class gdiLock {
public:
    void lock()
    {
        int expected = 0;
        if (!state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            lockSlowly();
    }
    void unlock()
    {
        if (state.exchange(0, std::memory_order_release) == 2)
            state.notify_one();
    }

private:
    void lockSlowly();
    // 0 free, 1 held, 2 held and someone may be waiting.
    std::atomic<int> state{0};
};

// Holds one lock for a scope.
struct gdiLockGuard {
    explicit gdiLockGuard(gdiLock& l) : held(l) { held.lock(); }
    ~gdiLockGuard() { held.unlock(); }
    gdiLockGuard(const gdiLockGuard&) = delete;
    gdiLockGuard& operator=(const gdiLockGuard&) = delete;
    gdiLock& held;
};

// The small lock that guards GDI handle slots, views and surfaces. Taking it
// uncontended is one compare-and-swap and giving it back one exchange, which
// keeps a one-pixel fill cheap; a waiter spins briefly and then blocks.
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

// The small lock that guards GDI handle slots, views and surfaces. Taking it
// uncontended is one compare-and-swap and giving it back one exchange; a
// waiter spins briefly and then blocks. Kept for what it tells
// ThreadSanitizer: its atomics order the pixel accesses, while a slot is
// ranked by the kind of object it holds at the time and slots are reused
// across kinds, which a checker of lock order by address (std::mutex under
// ThreadSanitizer) reports as cycles that cannot happen. It is no faster
// than std::mutex (softwareBench, one-pixel FillRect: 17 ns with the mutex,
// 33 ns with this lock) and no hot path takes it per pixel any more.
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

// The small lock that guards GDI handle slots, views and surfaces. Taking it
// uncontended is one compare-and-swap; giving it back is a plain store (and
// a load of the waiter count), since a locked instruction right after a
// pixel copy waits for all of the copy's stores and every drawing call gives
// back two to six of these. A waiter spins briefly and then sleeps, at most
// maxSleepMicroseconds at a time: the store does not order the load of the
// waiter count after it, so a waiter that came just then is not woken and
// finds the lock free when its sleep ends instead. Kept for what it tells
// ThreadSanitizer: its atomics order the pixel accesses, while a slot is
// ranked by the kind of object it holds at the time and slots are reused
// across kinds, which a checker of lock order by address (std::mutex under
// ThreadSanitizer) reports as cycles that cannot happen.
#pragma once

#include <atomic>

class gdiLock {
public:
    static constexpr long maxSleepMicroseconds = 200;

    void lock()
    {
        int expected = 0;
        if (!state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            lockSlowly();
    }
    void unlock()
    {
        state.store(0, std::memory_order_release);
        if (sleepers.load(std::memory_order_relaxed) != 0)
            wakeOne();
    }

private:
    void lockSlowly();
    void wakeOne();
    std::atomic<int> state{0};    // 0 free, 1 held
    std::atomic<int> sleepers{0}; // threads in lockSlowly past their spinning
};

// Holds one lock for a scope.
struct gdiLockGuard {
    explicit gdiLockGuard(gdiLock& l) : held(l) { held.lock(); }
    ~gdiLockGuard() { held.unlock(); }
    gdiLockGuard(const gdiLockGuard&) = delete;
    gdiLockGuard& operator=(const gdiLockGuard&) = delete;
    gdiLock& held;
};

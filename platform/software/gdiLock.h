// The lock that guards GDI handle slots, views and surfaces: a plain mutex.
// Images are drawn a band of rows per call, so no path takes it per pixel;
// measured with softwareBench, a one-word spinning lock was no faster
// uncontended (a one-pixel FillRect took twice as long) and hid the locking
// from ThreadSanitizer's own model of mutexes.
#pragma once

#include <mutex>

class gdiLock {
public:
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

private:
    std::mutex mutex;
};

// Holds one lock for a scope.
struct gdiLockGuard {
    explicit gdiLockGuard(gdiLock& l) : held(l) { held.lock(); }
    ~gdiLockGuard() { held.unlock(); }
    gdiLockGuard(const gdiLockGuard&) = delete;
    gdiLockGuard& operator=(const gdiLockGuard&) = delete;
    gdiLock& held;
};

// The lock that guards GDI handle slots, views and surfaces: a std::mutex.
// A slot is ranked by the kind of object it holds at the time and slots are
// reused across kinds, so ThreadSanitizer's lock-order check (by address)
// reports cycles that cannot happen; tsan.supp silences those reports for the
// GDI's own locking functions only.
#pragma once

#include <mutex>

using gdiLock = std::mutex;

// Holds one lock for a scope.
using gdiLockGuard = std::lock_guard<gdiLock>;

// Shared between the clock and the kernel waits: timed waits on a condition
// that follow whichever clock is in use.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/core/winTypes.h"

// Waits on `cv` (with `lock` held) until `ready()` or until `milliseconds`
// (INFINITE: no limit) have passed on the current clock; returns ready().
// Under the manual clock the deadline is re-checked every real millisecond.
bool waitWithClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   const std::function<bool()>& ready, DWORD milliseconds);

// Called by the threads module as threads start and end.
void noteThreadStarted();
void noteThreadEnded();

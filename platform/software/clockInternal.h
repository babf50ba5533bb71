// Shared between the clock and the kernel waits: timed waits on a condition
// that follow whichever clock is in use, and the wake-up signal of events.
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

// A flag that ends a sleep before its time (an event's state). Read and
// written only with the clock's lock held, so a sleeper that is set is out
// of sleeperCount at once and no setting is lost between a check and a sleep.
struct clockWakeSignal {
    bool set = false;
    bool manualReset = false; // a sleeper woken by it leaves it set
};

// Sleeps until the tick count reaches `tick` (at most 2^31 - 1 ms ahead;
// a tick further on counts as passed) or `signal` is set, whichever comes
// first. True when woken by the signal, which it takes unless manualReset.
// Also ends, returning false, when the clock is switched between real and
// manual time.
bool sleepUntilTickOrSignal(DWORD tick, clockWakeSignal& signal);
// Sets `signal` and wakes its sleepers.
void setClockWakeSignal(clockWakeSignal& signal);

// Called by the threads module as threads start and end.
void noteThreadStarted();
void noteThreadEnded();

// The clock behind GetTickCount and Sleep. By default it is the real
// monotonic clock; a test (or a headless host) switches it to a manual clock
// that moves only when told, so timing can be stepped without real sleeps.
#pragma once

#include <cstdint>

#include "platform/core/winTypes.h"

// true: GetTickCount holds still and Sleep blocks until advanceClock reaches
// the sleeper's wake time. false (the default): real time; switching back
// wakes every manual sleeper at once. The manual tick starts where the real
// tick stood when the manual clock was switched on.
void setManualClock(bool manual);
bool manualClockActive();

// Manual clock only: sets the tick (for wrap-around tests, say 0xFFFFFF00).
// Sleepers keep the time they still have to sleep.
void setClockTick(DWORD tick);
// Manual clock only: moves the tick on and wakes every Sleep whose time has
// come. A woken sleeper stops counting in sleeperCount before this returns.
void advanceClock(DWORD milliseconds);

// Threads blocked in Sleep on the manual clock, not yet due.
int sleeperCount();
// Manual clock only: the tick at which the earliest sleeper not yet due
// wakes, into `tick`; false when none sleeps until a tick.
bool nextSleeperWake(DWORD& tick);
// Blocks until at least `count` threads sleep on the manual clock; false if
// that has not happened within `realTimeoutMs` of real time (a guard that
// makes a broken test fail instead of hang).
bool waitForSleepers(int count, DWORD realTimeoutMs = 10000);

// Threads started by CreateThread that have not ended yet.
int runningThreadCount();
// Blocks until at most `count` such threads run; false on the real-time guard.
bool waitForRunningThreads(int count, DWORD realTimeoutMs = 10000);

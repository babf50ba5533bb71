// GetTickCount and Sleep over the real monotonic clock or the manual test
// clock, and the counters tests wait on (sleepers, running threads).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <list>
#include <thread>

#include "platform/software/clock.h"
#include "platform/software/clockInternal.h"
#include "platform/software/threads.h"

namespace {

// Milliseconds of the monotonic clock, read straight from it: the tick is
// read on every animation pass.
int64_t monotonicMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The clock's state lives for the whole process and is never destroyed, so
// a thread still sleeping while the process exits never meets a destroyed
// lock.
struct clockState {
    int64_t startMilliseconds = monotonicMilliseconds();
    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock. The manual tick is tickBase + elapsed (mod 2^32);
    // `elapsed` only grows, so sleepers' deadlines on it never wrap.
    bool manual = false;
    uint64_t elapsed = 0;
    uint32_t tickBase = 0;
    // Every manual sleeper: its wake time on `elapsed` and, for one that a
    // signal may wake first, that signal.
    struct sleeper {
        uint64_t deadline;
        const clockWakeSignal* signal;
    };
    std::list<sleeper> sleepers;
    int runningThreads = 0;
    // What GetTickCount reads without the lock, stored under it whenever
    // `manual`, `tickBase` or `elapsed` change: a tick is read on every
    // animation pass, and taking the lock there costs more than the read.
    std::atomic<bool> manualShown{false};
    std::atomic<uint32_t> manualTick{0};
};

clockState& state()
{
    static clockState* const only = new clockState;
    return *only;
}

// Taken at start-up so the tick counts from there.
const bool startNoted = (state(), true);

uint32_t realTick() { return uint32_t(monotonicMilliseconds() - state().startMilliseconds); }

// Under the lock, after the manual clock changed.
void publishTick(clockState& c)
{
    c.manualTick.store(uint32_t(c.tickBase + c.elapsed), std::memory_order_release);
    c.manualShown.store(c.manual, std::memory_order_release);
}

// Sleepers neither due nor woken by their signal.
int dueLaterCount(const clockState& c)
{
    int count = 0;
    for (const clockState::sleeper& s : c.sleepers)
        if (s.deadline > c.elapsed && !(s.signal && s.signal->set))
            ++count;
    return count;
}

// Under the lock, on the manual clock: sleeps until `elapsed` reaches
// `deadline` or `signal` (when given) is set, counted as a sleeper meanwhile.
void sleepManually(clockState& c, std::unique_lock<std::mutex>& lock, uint64_t deadline,
                   const clockWakeSignal* signal)
{
    auto entry = c.sleepers.insert(c.sleepers.end(), {deadline, signal});
    c.changed.notify_all();
    c.changed.wait(lock, [&] { return !c.manual || c.elapsed >= deadline || (signal && signal->set); });
    c.sleepers.erase(entry);
}

} // namespace

DWORD GetTickCount()
{
    const clockState& c = state();
    return c.manualShown.load(std::memory_order_acquire) ? c.manualTick.load(std::memory_order_acquire)
                                                         : realTick();
}

void Sleep(DWORD milliseconds)
{
    clockState& c = state();
    std::unique_lock<std::mutex> lock(c.lock);
    if (!c.manual) {
        lock.unlock();
        if (milliseconds == INFINITE)
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(24));
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    if (milliseconds == 0) {
        lock.unlock();
        std::this_thread::yield();
        return;
    }
    sleepManually(c, lock, milliseconds == INFINITE ? UINT64_MAX : c.elapsed + milliseconds, nullptr);
}

bool sleepUntilTickOrSignal(DWORD tick, clockWakeSignal& signal)
{
    clockState& c = state();
    std::unique_lock<std::mutex> lock(c.lock);
    const bool manual = c.manual;
    const int32_t ahead = int32_t(tick - (manual ? uint32_t(c.tickBase + c.elapsed) : realTick()));
    if (ahead > 0 && !signal.set) {
        if (manual)
            sleepManually(c, lock, c.elapsed + uint64_t(ahead), &signal);
        else
            c.changed.wait_for(lock, std::chrono::milliseconds(ahead),
                               [&] { return c.manual || signal.set || int32_t(tick - realTick()) <= 0; });
    }
    if (!signal.set)
        return false;
    if (!signal.manualReset)
        signal.set = false;
    return true;
}

void setClockWakeSignal(clockWakeSignal& signal)
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    signal.set = true;
    c.changed.notify_all();
}

void setManualClock(bool on)
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    if (on == c.manual)
        return;
    if (on)
        c.tickBase = uint32_t(realTick() - uint32_t(c.elapsed));
    c.manual = on;
    publishTick(c);
    c.changed.notify_all();
}

bool manualClockActive()
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.manual;
}

void setClockTick(DWORD tick)
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.manual)
        return;
    c.tickBase = uint32_t(tick - uint32_t(c.elapsed));
    publishTick(c);
}

void advanceClock(DWORD milliseconds)
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.manual)
        return;
    c.elapsed += milliseconds;
    publishTick(c);
    c.changed.notify_all();
}

int sleeperCount()
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    return dueLaterCount(c);
}

bool nextSleeperWake(DWORD& tick)
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    uint64_t earliest = UINT64_MAX;
    for (const clockState::sleeper& s : c.sleepers)
        if (s.deadline > c.elapsed && !(s.signal && s.signal->set))
            earliest = std::min(earliest, s.deadline);
    if (!c.manual || earliest == UINT64_MAX)
        return false;
    tick = uint32_t(c.tickBase + earliest);
    return true;
}

bool waitForSleepers(int count, DWORD realTimeoutMs)
{
    clockState& c = state();
    std::unique_lock<std::mutex> lock(c.lock);
    return c.changed.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                              [&] { return dueLaterCount(c) >= count; });
}

int runningThreadCount()
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.runningThreads;
}

bool waitForRunningThreads(int count, DWORD realTimeoutMs)
{
    clockState& c = state();
    std::unique_lock<std::mutex> lock(c.lock);
    return c.changed.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                              [&] { return c.runningThreads <= count; });
}

void noteThreadStarted()
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    ++c.runningThreads;
    c.changed.notify_all();
}

void noteThreadEnded()
{
    clockState& c = state();
    std::lock_guard<std::mutex> guard(c.lock);
    --c.runningThreads;
    c.changed.notify_all();
}

bool waitWithClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   const std::function<bool()>& ready, DWORD milliseconds)
{
    if (milliseconds == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    if (!manualClockActive())
        return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    DWORD start = GetTickCount();
    while (!ready()) {
        if (DWORD(GetTickCount() - start) >= milliseconds || !manualClockActive())
            return ready();
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

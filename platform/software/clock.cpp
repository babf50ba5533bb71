// GetTickCount and Sleep over the real monotonic clock or the manual test
// clock, and the counters tests wait on (sleepers, running threads).
#include <chrono>
#include <set>
#include <thread>

#include "platform/software/clock.h"
#include "platform/software/clockInternal.h"
#include "platform/software/threads.h"

namespace {

using steadyClock = std::chrono::steady_clock;
const steadyClock::time_point startTime = steadyClock::now();

std::mutex clockLock;
std::condition_variable clockChanged;
// Guarded by clockLock. The manual tick is tickBase + elapsed (mod 2^32);
// `elapsed` only grows, so sleepers' deadlines on it never wrap.
bool manual = false;
uint64_t elapsed = 0;
uint32_t tickBase = 0;
std::multiset<uint64_t> deadlines;
int runningThreads = 0;

uint32_t realTick()
{
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(steadyClock::now() - startTime).count());
}

int dueLaterCount()
{
    return int(std::distance(deadlines.upper_bound(elapsed), deadlines.end()));
}

} // namespace

DWORD GetTickCount()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return manual ? uint32_t(tickBase + elapsed) : realTick();
}

void Sleep(DWORD milliseconds)
{
    std::unique_lock<std::mutex> lock(clockLock);
    if (!manual) {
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
    uint64_t deadline = milliseconds == INFINITE ? UINT64_MAX : elapsed + milliseconds;
    auto entry = deadlines.insert(deadline);
    clockChanged.notify_all();
    clockChanged.wait(lock, [&] { return !manual || elapsed >= deadline; });
    deadlines.erase(entry);
}

void setManualClock(bool on)
{
    std::lock_guard<std::mutex> guard(clockLock);
    if (on == manual)
        return;
    if (on)
        tickBase = uint32_t(realTick() - uint32_t(elapsed));
    manual = on;
    clockChanged.notify_all();
}

bool manualClockActive()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return manual;
}

void setClockTick(DWORD tick)
{
    std::lock_guard<std::mutex> guard(clockLock);
    if (manual)
        tickBase = uint32_t(tick - uint32_t(elapsed));
}

void advanceClock(DWORD milliseconds)
{
    std::lock_guard<std::mutex> guard(clockLock);
    if (!manual)
        return;
    elapsed += milliseconds;
    clockChanged.notify_all();
}

int sleeperCount()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return dueLaterCount();
}

bool waitForSleepers(int count, DWORD realTimeoutMs)
{
    std::unique_lock<std::mutex> lock(clockLock);
    return clockChanged.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                 [&] { return dueLaterCount() >= count; });
}

int runningThreadCount()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return runningThreads;
}

bool waitForRunningThreads(int count, DWORD realTimeoutMs)
{
    std::unique_lock<std::mutex> lock(clockLock);
    return clockChanged.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                 [&] { return runningThreads <= count; });
}

void noteThreadStarted()
{
    std::lock_guard<std::mutex> guard(clockLock);
    ++runningThreads;
    clockChanged.notify_all();
}

void noteThreadEnded()
{
    std::lock_guard<std::mutex> guard(clockLock);
    --runningThreads;
    clockChanged.notify_all();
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

// Threads and mutexes: a thread runs its routine and ends with its code,
// its handle can be given back before or after it ends, and the mutex
// excludes, nests on its owner and refuses strangers.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/software/clock.h"
#include "platform/software/threads.h"

namespace {

// Small routines run on threads made by CreateThread, and the tests judge them from outside by
// waits, exit codes and shared state. The routines report through their return value or a
// structure passed by pointer, so a test waits for its workers before reading results or letting
// its locals go. The one thread whose handle is closed early is followed by the count of running
// threads instead.
DWORD returnParameter(LPVOID parameter) { return DWORD(reinterpret_cast<uintptr_t>(parameter)); }

TEST(threads, aThreadRunsEndsAndItsHandleCanBeGivenBack)
{
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, returnParameter, reinterpret_cast<LPVOID>(uintptr_t(42)), 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));
    // A closed handle is refused by each call from here on, rather than still naming the ended
    // thread.
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
}

std::atomic<bool> releaseWorker{false};

DWORD waitForRelease(LPVOID)
{
    while (!releaseWorker.load())
        std::this_thread::yield();
    return 7;
}

TEST(threads, aRunningThreadIsStillActiveAndLivesOnWithoutItsHandle)
{
    // Cleared first, because a repeated run in the same process would find it still true and the
    // worker would end at once.
    releaseWorker = false;
    // The baseline lets the last check wait for this worker alone, without a handle.
    int before = runningThreadCount();
    HANDLE thread = CreateThread(nullptr, 0, waitForRelease, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(thread));
    // Set only after the handle is closed, so the thread is still running when it loses it.
    releaseWorker = true;
    EXPECT_TRUE(waitForRunningThreads(before));
}

TEST(threads, badArgumentsGiveNoThreadAndNoMutex)
{
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(CreateThread(nullptr, 0, returnParameter, nullptr, 4 /* suspended */, nullptr), nullptr);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"named"), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
    EXPECT_FALSE(ReleaseMutex(nullptr));
}

struct counterState {
    HANDLE mutex;
    long counter = 0; // deliberately not atomic: the mutex guards it
};

DWORD countUnderMutex(LPVOID parameter)
{
    auto state = static_cast<counterState*>(parameter);
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(WaitForSingleObject(state->mutex, INFINITE), WAIT_OBJECT_0);
        long seen = state->counter;
        // Yielding between the read and the write invites other workers in; without exclusion they
        // would read the same value and additions would be lost.
        std::this_thread::yield();
        state->counter = seen + 1;
        ReleaseMutex(state->mutex);
    }
    return 0;
}

TEST(threads, theMutexExcludes)
{
    counterState state;
    state.mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(state.mutex, nullptr);
    HANDLE workers[3];
    for (HANDLE& worker : workers)
        worker = CreateThread(nullptr, 0, countUnderMutex, &state, 0, nullptr);
    for (HANDLE worker : workers) {
        EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
        CloseHandle(worker);
    }
    // 3 workers x 2000 rounds; one lost addition would leave less.
    EXPECT_EQ(state.counter, 6000);
    CloseHandle(state.mutex);
}

// Returns 1 only if both the wait timed out and the release was refused. The zero timeout matters:
// the owner is itself waiting for this thread, so an endless wait would deadlock.
DWORD tryTheMutex(LPVOID parameter)
{
    HANDLE mutex = *static_cast<HANDLE*>(parameter);
    DWORD first = WaitForSingleObject(mutex, 0);
    BOOL released = ReleaseMutex(mutex); // not the owner
    return first == WAIT_TIMEOUT && !released ? 1 : 0;
}

TEST(threads, theMutexNestsOnItsOwnerAndRefusesOthers)
{
    // Created already owned by this thread, so the wait below nests instead of blocking.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0); // depth 2
    EXPECT_TRUE(ReleaseMutex(mutex));                               // depth 1: still owned
    HANDLE other = CreateThread(nullptr, 0, tryTheMutex, &mutex, 0, nullptr);
    // Must come before the exit code is read, which would otherwise still be STILL_ACTIVE.
    WaitForSingleObject(other, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(other, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(other);
    // Succeeds only if the stranger's release left the depth at 1.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex)); // no longer owned
    CloseHandle(mutex);
}

} // namespace

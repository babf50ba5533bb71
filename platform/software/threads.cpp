// Threads and mutexes as kernel objects. A thread object outlives its
// handle while the thread runs, and its handle can be closed at any time,
// also after the thread has ended.
#include "platform/software/threads.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/software/clockInternal.h"

namespace {

// Handles lead through the kernel handle table to shared objects, each with its own lock and
// condition variable. CreateThread starts a detached thread, and runThread stores its exit code in
// the object and wakes the waiters. WaitForSingleObject chooses between taking a mutex and
// awaiting a thread's end by the object's dynamic type. Ids count from 1, because 0 marks both a
// thread without an id yet and a mutex without an owner.
std::atomic<DWORD> nextThreadId{1};
thread_local DWORD currentThreadId = 0;

struct threadObject : kernelObject {
    std::mutex lock;
    std::condition_variable endedSignal;
    bool ended = false; // guarded by lock
    DWORD exitCode = STILL_ACTIVE;
};

struct mutexObject : kernelObject {
    std::mutex lock;
    std::condition_variable freed;
    DWORD owner = 0; // thread id, 0 when free; guarded by lock
    uint32_t depth = 0;
};

// Holds its own reference to the object, so closing the handle early leaves the lock and signal
// used below alive.
void runThread(std::shared_ptr<threadObject> thread, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD id)
{
    currentThreadId = id;
    DWORD code = routine(parameter);
    {
        // Both fields change under one lock, so whoever sees the thread ended also reads its final
        // code.
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->ended = true;
        thread->exitCode = code;
    }
    thread->endedSignal.notify_all();
    thread.reset();
    noteThreadEnded();
}

} // namespace

DWORD GetCurrentThreadId()
{
    // Threads not started through CreateThread get their id here, on first asking.
    if (currentThreadId == 0)
        currentThreadId = nextThreadId.fetch_add(1, std::memory_order_relaxed);
    return currentThreadId;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags,
                    DWORD* threadId)
{
    if (!routine || flags != 0)
        return nullptr;
    auto thread = std::make_shared<threadObject>();
    HANDLE handle = registerKernelObject(thread);
    DWORD id = nextThreadId.fetch_add(1, std::memory_order_relaxed);
    // Counted before the start, since a short thread could otherwise report its end first; a
    // failed start takes the count back.
    noteThreadStarted();
    try {
        std::thread(runThread, thread, routine, parameter, id).detach();
    } catch (const std::system_error&) {
        noteThreadEnded();
        CloseHandle(handle);
        return nullptr;
    }
    if (threadId)
        *threadId = id;
    return handle;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode)
{
    auto thread = lookupKernelObjectAs<threadObject>(handle);
    if (!thread || !exitCode)
        return FALSE;
    std::lock_guard<std::mutex> guard(thread->lock);
    *exitCode = thread->exitCode;
    return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    if (name)
        return nullptr;
    auto mutex = std::make_shared<mutexObject>();
    if (initialOwner) {
        mutex->owner = GetCurrentThreadId();
        mutex->depth = 1;
    }
    return registerKernelObject(mutex);
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = lookupKernelObjectAs<mutexObject>(handle);
    if (!mutex)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(mutex->lock);
        if (mutex->owner != GetCurrentThreadId())
            return FALSE;
        // A mutex taken twice has depth 2: the first release leaves 1 and keeps the owner, the
        // second frees it.
        if (--mutex->depth > 0)
            return TRUE;
        mutex->owner = 0;
    }
    mutex->freed.notify_one();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    std::shared_ptr<kernelObject> object = lookupKernelObject(handle);
    if (auto mutex = std::dynamic_pointer_cast<mutexObject>(object)) {
        DWORD me = GetCurrentThreadId();
        std::unique_lock<std::mutex> lock(mutex->lock);
        // Checked before waiting, as an owner waiting for its own mutex to become free would block
        // itself.
        if (mutex->owner == me) {
            ++mutex->depth;
            return WAIT_OBJECT_0;
        }
        if (!waitWithClock(
                lock, mutex->freed, [&] { return mutex->owner == 0; }, milliseconds))
            return WAIT_TIMEOUT;
        mutex->owner = me;
        mutex->depth = 1;
        return WAIT_OBJECT_0;
    }
    if (auto thread = std::dynamic_pointer_cast<threadObject>(object)) {
        std::unique_lock<std::mutex> lock(thread->lock);
        // Nothing resets the ended flag, so one end satisfies any number of waits, including later
        // ones.
        if (!waitWithClock(
                lock, thread->endedSignal, [&] { return thread->ended; }, milliseconds))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }
    return WAIT_FAILED;
}

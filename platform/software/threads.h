// The kernel's thread, mutex, event and time calls under their platform names.
// Thread and mutex handles live in the kernel handle table
// (platform/core/kernelHandles.h): CloseHandle gives them back, also the
// handle of a thread that has ended. The tick and Sleep follow the clock of
// platform/software/clock.h (real time unless a test takes it over).
#pragma once

#include "platform/core/kernelHandles.h"
#include "platform/core/winTypes.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 0x00000103u

// Security attributes and the stack size are ignored; flags must be 0.
// Returns null when the thread cannot be started.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, DWORD stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD flags, DWORD* threadId);
// The exit code of an ended thread, STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

// An unnamed, recursive mutex (a name is not supported: non-null gives null).
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
// Only the owning thread may release; FALSE otherwise.
BOOL ReleaseMutex(HANDLE mutex);

// A mutex: WAIT_OBJECT_0 once the caller owns it. A thread: WAIT_OBJECT_0
// once it has ended. WAIT_TIMEOUT when `milliseconds` (INFINITE: no limit)
// ran out first; WAIT_FAILED for any other handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// An unnamed event (a name is not supported: non-null gives null): set by
// SetEvent and, unless `manualReset`, cleared by the wait it wakes. `initialState` TRUE: set from the start.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
// Waits until `event` is set or the tick count reaches `tick` (at most
// 2^31 - 1 ms ahead; a tick further on counts as passed), whichever comes
// first, on the clock of platform/software/clock.h: WAIT_OBJECT_0 when the
// event was set, WAIT_TIMEOUT when the tick came (or the clock was switched
// between real and manual time), WAIT_FAILED for a handle that is no event.
// A thread that sleeps until a tick it worked out, so no time passing
// between the reckoning and the wait is slept twice. On the manual clock the
// waiter counts in sleeperCount until the event is set or the tick comes.
DWORD waitForEventUntil(HANDLE event, DWORD tick);

// Milliseconds since start-up, wrapping past 0xFFFFFFFF.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

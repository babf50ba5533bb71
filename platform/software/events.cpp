// Events as kernel objects: a flag one thread sets to wake another from a
// timed sleep. The flag is the clock's wake-up signal, so a sleeper on the
// manual clock leaves sleeperCount the moment the event is set.
#include "platform/software/clockInternal.h"
#include "platform/software/threads.h"

namespace {

struct eventObject : kernelObject {
    clockWakeSignal signal;
};

} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name)
        return nullptr;
    auto event = std::make_shared<eventObject>();
    event->signal.manualReset = manualReset != FALSE;
    event->signal.set = initialState != FALSE;
    return registerKernelObject(event);
}

BOOL SetEvent(HANDLE handle)
{
    auto event = lookupKernelObjectAs<eventObject>(handle);
    if (!event)
        return FALSE;
    setClockWakeSignal(event->signal);
    return TRUE;
}

DWORD waitForEventUntil(HANDLE handle, DWORD tick)
{
    auto event = lookupKernelObjectAs<eventObject>(handle);
    if (!event)
        return WAIT_FAILED;
    return sleepUntilTickOrSignal(tick, event->signal) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

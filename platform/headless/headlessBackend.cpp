// The headless backend: an input queue that the caller fills, a copy of the
// last presented frame, and the bookkeeping that lets a test wait until the
// screen's thread has dealt with everything it was given.
#include "platform/headless/headlessBackend.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

std::mutex lock;
std::condition_variable changed;
std::deque<inputEvent> events;
uint64_t injected = 0;
uint64_t consumed = 0;
bool idle = false;
bool opened = false;
headlessFrame frame;
int raises = 0;

void push(const inputEvent& event)
{
    std::lock_guard<std::mutex> guard(lock);
    events.push_back(event);
    ++injected;
    // Input waiters and headlessWaitIdle share this condition variable; notify_one could wake the
    // wrong one and leave the other asleep.
    changed.notify_all();
}

bool headlessOpenScreen(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(lock);
    opened = true;
    events.clear();
    injected = consumed = 0;
    idle = false;
    frame = headlessFrame{};
    frame.width = width;
    frame.height = height;
    raises = 0;
    return true;
}

void headlessClose()
{
    std::lock_guard<std::mutex> guard(lock);
    opened = false;
    events.clear();
    // Discarded events count as consumed, which keeps the counts in step with the emptied queue.
    consumed = injected;
    idle = false;
    changed.notify_all();
}

void headlessResize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(lock);
    frame.width = width;
    frame.height = height;
    // The old pixels do not match the new size. Until the next present the frame has a size but no
    // pixels, so at() must not be called on it.
    frame.pixels.clear();
}

void headlessPresent(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    std::lock_guard<std::mutex> guard(lock);
    frame.width = width;
    frame.height = height;
    packPixelRows(pixels, width, height, pitch, &frame.pixels);
    ++frame.presentCount;
}

// Nothing shows a title without a screen.
void headlessSetTitle(const char*) { }

bool headlessWaitInput(inputEvent* event, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    // A zero timeout only polls and never sets idle, so a thread that merely polls is not seen as
    // idle.
    if (events.empty() && timeoutMs > 0) {
        idle = true;
        changed.notify_all();
        // The predicate looks at the queue because changed is also signalled for idleness and
        // closing. A wake ends the wait because it is itself a queued event.
        changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [] { return !events.empty(); });
        idle = false;
    }
    if (events.empty())
        return false;
    *event = events.front();
    events.pop_front();
    ++consumed;
    return true;
}

void headlessWake() { push(inputEvent{inputKind::wake}); }

void headlessRaise()
{
    std::lock_guard<std::mutex> guard(lock);
    ++raises;
}

bool headlessDesktopArea(int32_t*, int32_t*) { return false; }

inputEvent keyEvent(inputKind kind, uint32_t virtualKey, bool control, bool shift, bool alt)
{
    inputEvent event;
    event.kind = kind;
    event.virtualKey = virtualKey;
    event.control = control;
    event.shift = shift;
    event.alt = alt;
    return event;
}

} // namespace

const screenBackend headlessScreenBackend{
    "headless",
    "an in-memory screen; input and time come from the caller",
    &headlessOpenScreen,
    &headlessClose,
    &headlessResize,
    &headlessPresent,
    &headlessSetTitle,
    &headlessWaitInput,
    &headlessWake,
    &headlessRaise,
    nullptr, // each process's screen is its own
    &headlessDesktopArea,
    nullptr, // a screen of a fixed size
    nullptr, // no full screen to go to
};

void headlessKey(uint32_t virtualKey, bool control, bool shift, bool alt)
{
    push(keyEvent(inputKind::keyDown, virtualKey, control, shift, alt));
    push(keyEvent(inputKind::keyUp, virtualKey, control, shift, alt));
}

void headlessClick(int32_t x, int32_t y)
{
    for (inputKind kind : {inputKind::mouseDown, inputKind::mouseUp}) {
        inputEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        push(event);
    }
}

void headlessRotate() { push(inputEvent{inputKind::rotate}); }

bool headlessWaitIdle(uint32_t realTimeoutMs)
{
    // A wake of its own makes the screen's thread go round once more, so it
    // has presented what any thread drew before it is found idle again.
    headlessWake();
    std::unique_lock<std::mutex> guard(lock);
    // Idle alone is not enough: with 5 injected and 4 consumed, the waiting thread may not have
    // run yet and idle is still true. A closed screen satisfies the wait at once.
    return changed.wait_for(guard, std::chrono::milliseconds(realTimeoutMs),
                            [] { return !opened || (idle && consumed == injected); });
}

headlessFrame headlessPresented()
{
    std::lock_guard<std::mutex> guard(lock);
    return frame;
}

int headlessRaiseCount()
{
    std::lock_guard<std::mutex> guard(lock);
    return raises;
}

// The message queues: one per thread that uses windows. Messages are taken
// in the handheld's order: sent from other threads, posted, input, the quit
// request, and last WM_PAINT, made up from the update regions when nothing
// else is waiting. The screen's thread pumps the backend while it waits.
#include <cstring>

#include "platform/software/threads.h"
#include "platform/window/windowSystem.h"

namespace {

// Ends the queue with its thread: senders waiting on it are released.
struct queueHolder {
    // Shared with the windows and with senders in progress, so the queue object can outlive its
    // thread.
    std::shared_ptr<messageQueue> queue;
    ~queueHolder()
    {
        if (!queue)
            return;
        std::deque<std::shared_ptr<sentMessage>> pending;
        {
            std::lock_guard<std::mutex> guard(queue->lock);
            // Set under the same lock as the swap: a later sender sees the closed queue and is
            // refused, so none can be left waiting in a list that nobody empties.
            queue->closed = true;
            pending.swap(queue->sent);
        }
        for (auto& sent : pending) {
            std::lock_guard<std::mutex> guard(sent->lock);
            sent->done = true;
            sent->finished.notify_all();
        }
    }
};

thread_local queueHolder threadQueue;
// The modifiers stored with the last input message this thread took, so they match the message
// being handled and not the keys held down now.
thread_local keyModifiers takenModifiers;

// A message filter's range; 0 to 0 lets every message through.
bool inFilter(UINT message, UINT low, UINT high)
{
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

bool matches(const MSG& msg, HWND window, UINT low, UINT high)
{
    return (!window || msg.hwnd == window) && inFilter(msg.message, low, high);
}

bool hasWorkLocked(const messageQueue& queue)
{
    // paintHint counts as work although it may prove empty; takeMessage then finds no window to
    // paint and clears it.
    return !queue.sent.empty() || !queue.posted.empty() || !queue.input.empty() || queue.quitPosted ||
           queue.paintHint;
}

// Changes a queue under its lock and wakes its thread, out of the
// backend's wait too when it is the screen's; `change` returns false when
// it changed nothing (a closed queue), and then no one is woken.
template <typename F>
bool changeQueue(messageQueue& queue, F&& change)
{
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        // `change` runs with the queue's lock held, so it must not take that lock itself.
        if (!change())
            return false;
        queue.wake.notify_all();
    }
    wakeScreenThreadIfOwner(queue);
    return true;
}

void runSent(const std::shared_ptr<sentMessage>& sent)
{
    // Runs with no lock held, so the procedure is free to send and post messages. The result is
    // stored before `done`, under the lock the waiting sender reads it with.
    LRESULT result = callWindowProcedure(sent->window, sent->message, sent->wParam, sent->lParam);
    std::lock_guard<std::mutex> guard(sent->lock);
    sent->result = result;
    sent->done = true;
    sent->finished.notify_all();
}

void noteTaken(const queuedMessage& taken) { takenModifiers = taken.modifiers; }

// One attempt at taking a message; false when there is none.
bool takeMessage(messageQueue& queue, MSG* out, HWND window, UINT low, UINT high, bool remove)
{
    // Messages sent from other threads are handled first, whatever the filter.
    for (;;) {
        // Taken one at a time with the lock dropped in between, because the procedure may add to
        // this same queue.
        std::shared_ptr<sentMessage> sent;
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            if (queue.sent.empty())
                break;
            sent = queue.sent.front();
            queue.sent.pop_front();
        }
        runSent(sent);
    }
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        for (auto* list : {&queue.posted, &queue.input}) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (!matches(it->msg, window, low, high))
                    continue;
                *out = it->msg;
                // Copied before the erase, which ends the life of the entry.
                queuedMessage taken = *it;
                if (remove)
                    list->erase(it);
                // Noted for a message that is only peeked at, too.
                if (list == &queue.input)
                    noteTaken(taken);
                return true;
            }
        }
        // Reached only when no posted or input message matches. The window filter does not hold
        // the quit request back, and without `remove` it stays pending.
        if (queue.quitPosted && inFilter(WM_QUIT, low, high)) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = WPARAM(queue.quitCode);
            out->time = GetTickCount();
            if (remove)
                queue.quitPosted = false;
            return true;
        }
        if (!queue.paintHint)
            return false;
    }
    if (!inFilter(WM_PAINT, low, high))
        return false;
    // The queue's lock has been released by now: invalidateLocked takes windowLock first and the
    // queue's lock second, and the opposite order here could block both threads.
    std::lock_guard<std::mutex> guard(windowLock);
    for (const windowRef& candidate : allWindowsLocked()) {
        if (candidate->queue.get() != &queue || candidate->update.empty())
            continue;
        if (window && candidate->handle != window)
            continue;
        *out = MSG{};
        // Nothing is removed, whatever `remove` says: WM_PAINT comes back until BeginPaint or
        // ValidateRect has emptied the update region.
        out->hwnd = candidate->handle;
        out->message = WM_PAINT;
        out->time = GetTickCount();
        return true;
    }
    // Only a search of all windows proves that no painting is left. windowLock is still held, so
    // invalidateLocked cannot set the hint between the search and this reset.
    if (!window) {
        std::lock_guard<std::mutex> queueGuard(queue.lock);
        queue.paintHint = false;
    }
    return false;
}

} // namespace

std::shared_ptr<messageQueue> currentQueue()
{
    // Made on the thread's first use. The thread id is what SendMessageW and notify compare to
    // choose between a direct call and the queue.
    if (!threadQueue.queue) {
        threadQueue.queue = std::make_shared<messageQueue>();
        threadQueue.queue->thread = std::this_thread::get_id();
    }
    return threadQueue.queue;
}

// Sets a flag rather than adding a message, so many invalidations before the next paint merge into
// one.
void wakeQueue(messageQueue& queue)
{
    changeQueue(queue, [&] {
        queue.paintHint = true;
        return true;
    });
}

void postToQueue(const std::shared_ptr<messageQueue>& queue, const queuedMessage& message, bool isInput)
{
    changeQueue(*queue, [&] {
        // A message for a thread that has ended is dropped.
        if (queue->closed)
            return false;
        (isInput ? queue->input : queue->posted).push_back(message);
        return true;
    });
}

// Also replaces the caller's handle with the window's own. The returned reference keeps the queue
// alive after windowLock is released.
std::shared_ptr<messageQueue> windowQueue(HWND* window)
{
    std::lock_guard<std::mutex> guard(windowLock);
    windowRef target = findWindowLocked(*window);
    if (!target)
        return nullptr;
    *window = target->handle;
    return target->queue;
}

namespace {

BOOL postToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<messageQueue> queue = windowQueue(&window);
    if (!queue)
        return FALSE;
    postToQueue(queue, queuedMessage{MSG{window, message, wParam, lParam, GetTickCount(), {}}, {}}, false);
    return TRUE;
}

} // namespace

void installWindowPosting()
{
    static std::once_flag once;
    std::call_once(once, [] { setPostMessageHandler(&postToWindow); });
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Takes windowLock for the lookup, so the caller must not hold it.
    std::shared_ptr<messageQueue> queue = windowQueue(&window);
    if (!queue)
        return 0;
    // A thread that queued a message to itself would wait for a reply only it could give.
    if (queue->thread == std::this_thread::get_id())
        return callWindowProcedure(window, message, wParam, lParam);
    auto sent = std::make_shared<sentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    bool queued = changeQueue(*queue, [&] {
        // Tested under the queue's lock, so the message is either refused here or in the list that
        // queueHolder releases when the thread ends.
        if (queue->closed)
            return false;
        queue->sent.push_back(sent);
        return true;
    });
    if (!queued)
        return 0;
    std::unique_lock<std::mutex> wait(sent->lock);
    // Testing `done` covers a reply that came before the wait began, and wakeups without cause.
    sent->finished.wait(wait, [&] { return sent->done; });
    return sent->result;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT low, UINT high, UINT remove)
{
    if (!message)
        return FALSE;
    std::shared_ptr<messageQueue> queue = currentQueue();
    if (onScreenThread())
        screenPollInput();
    return takeMessage(*queue, message, window, low, high, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* message, HWND window, UINT low, UINT high)
{
    if (!message)
        return FALSE;
    std::shared_ptr<messageQueue> queue = currentQueue();
    // Messages sent from other threads run inside takeMessage and do not end this loop; only a
    // message for the caller does. WM_QUIT is filled in like any other but returns FALSE, which
    // ends the usual message loop.
    for (;;) {
        bool screenThread = onScreenThread();
        if (screenThread)
            screenPollInput();
        if (takeMessage(*queue, message, window, low, high, true))
            return message->message == WM_QUIT ? FALSE : TRUE;
        if (screenThread) {
            // The screen's thread waits in the backend rather than on the queue; changeQueue wakes
            // it there as well.
            screenWaitForWork(*queue);
        } else {
            std::unique_lock<std::mutex> wait(queue->lock);
            queue->wake.wait(wait, [&] { return hasWorkLocked(*queue); });
        }
    }
}

bool queueHasWork(messageQueue& queue)
{
    std::lock_guard<std::mutex> guard(queue.lock);
    return hasWorkLocked(queue);
}

BOOL TranslateMessage(const MSG* message)
{
    // Characters come from the backend's text input as WM_CHAR of their own.
    return message && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    // A message without a window, such as the WM_QUIT made by takeMessage, has no procedure to go
    // to.
    if (!message || !message->hwnd)
        return 0;
    return callWindowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode)
{
    std::shared_ptr<messageQueue> queue = currentQueue();
    changeQueue(*queue, [&] {
        // A flag, not a queue entry: messages already posted are still delivered first, and a
        // second call before it is taken only replaces the exit code.
        queue->quitPosted = true;
        queue->quitCode = exitCode;
        return true;
    });
}

keyModifiers currentKeyModifiers() { return takenModifiers; }

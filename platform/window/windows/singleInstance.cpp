// Finding and raising the windows of other processes, for programs that
// run as a single instance. Every top-level window with a class and a title
// listens on a unix socket in the user's private folder (instanceEndpoint.h),
// named after the scope, the class (upper-cased) and the title. FindWindowW
// connects to the name it looks for; SetForegroundWindow sends "R" and the
// owner raises the window and answers "K". A listener thread serves the
// sockets while any is open.
//
// No other user can make a name in that folder or connect to one, and both
// ends still trust only their own user, by the kernel's word (SO_PEERCRED).
// A listener whose queue is full is an owner that is behind, never "no
// window": it is asked again for a bounded time and counts as found. Every
// connection is watched alongside the listening sockets, with its own
// deadline, so a peer that says nothing delays nobody; past a number of
// such peers the oldest is dropped, so they cannot use up the descriptors.
//
// The scope is the device the program runs on: PELLANDOR_INSTANCE_SCOPE
// when set; else the scope the screen backend names (a desktop backend
// names its display, so programs on one desktop meet); else (the headless
// screen, or none) the process alone, so that tests running side by side
// never meet unless they name a scope.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/instanceEndpoint.h"
#include "platform/window/screen/screen.h"
#include "platform/window/windowSystem.h"

namespace {

using steadyClock = std::chrono::steady_clock;

// How long a request or a reply may take: ample, since only a peer that
// stalls ever reaches it, and the listener serves others meanwhile.
constexpr auto requestDeadline = std::chrono::seconds(20);
// Connections of this user waiting to say something, at most.
constexpr size_t mostPendingRequests = 64;

struct listeningWindow {
    HWND window;
    int socket;
    std::string path;    // its socket file, removed with it
    unsigned long inode; // of that file as bound
};

// A connection the listener has accepted and waits to hear from.
struct pendingRequest {
    int socket;
    HWND window;
    steadyClock::time_point deadline;
};

struct instanceState {
    std::mutex lock;
    std::vector<listeningWindow> listening;
    std::vector<int> toClose; // closed by the listener, which may be polling them
    int wakePipe[2] = {-1, -1};
    bool listenerRunning = false;
    std::vector<std::string> remoteNames; // a remote window handle's index: its socket file
};

// Never destroyed: the listener may still run while the process exits.
instanceState& state()
{
    static instanceState* shared = new instanceState;
    return *shared;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return text;
}

std::string instanceScope()
{
    if (const char* scope = std::getenv("PELLANDOR_INSTANCE_SCOPE"))
        return scope;
    const screenBackend* backend = activeScreenBackend();
    if (backend && backend->instanceScope)
        return backend->instanceScope();
    return "process-" + std::to_string(getpid());
}

void wakeListenerLocked(instanceState& shared)
{
    if (shared.wakePipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t written = write(shared.wakePipe[1], &byte, 1);
    }
}

// Takes one connection off a listening socket: kept when its peer is this
// user, closed at once otherwise.
void acceptRequest(int listener, HWND window, std::vector<pendingRequest>* pending)
{
    int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0)
        return;
    if (!peerIsThisUser(connection)) {
        close(connection);
        return;
    }
    if (pending->size() >= mostPendingRequests) {
        close(pending->front().socket);
        pending->erase(pending->begin());
    }
    pending->push_back(pendingRequest{connection, window, steadyClock::now() + requestDeadline});
}

// Reads the request of a connection that has something to say (or hung up)
// and answers it; the connection is done with either way.
void answerRequest(const pendingRequest& request)
{
    char byte = 0;
    if (read(request.socket, &byte, 1) == 1 && byte == 'R') {
        raiseLocalWindow(request.window);
        // A peer gone before the reply must not end this process with SIGPIPE.
        char reply = 'K';
        [[maybe_unused]] ssize_t written = send(request.socket, &reply, 1, MSG_NOSIGNAL);
    }
    close(request.socket);
}

// Milliseconds until the earliest deadline, for poll (-1: none pending).
int pollTimeoutMs(const std::vector<pendingRequest>& pending)
{
    if (pending.empty())
        return -1;
    steadyClock::time_point first = pending.front().deadline;
    for (const pendingRequest& request : pending)
        first = std::min(first, request.deadline);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first - steadyClock::now()).count();
    return int(std::clamp<long long>(left + 1, 0, 60000));
}

void serveListeners()
{
    instanceState& shared = state();
    std::vector<pendingRequest> pending;
    for (;;) {
        std::vector<pollfd> watched;
        std::vector<HWND> windows;
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            for (int fd : shared.toClose)
                close(fd);
            shared.toClose.clear();
            if (shared.listening.empty()) {
                shared.listenerRunning = false;
                for (const pendingRequest& request : pending)
                    close(request.socket);
                return;
            }
            watched.push_back(pollfd{shared.wakePipe[0], POLLIN, 0});
            for (const listeningWindow& entry : shared.listening) {
                watched.push_back(pollfd{entry.socket, POLLIN, 0});
                windows.push_back(entry.window);
            }
        }
        const size_t firstPending = watched.size();
        for (const pendingRequest& request : pending)
            watched.push_back(pollfd{request.socket, POLLIN, 0});
        if (poll(watched.data(), nfds_t(watched.size()), pollTimeoutMs(pending)) < 0)
            continue;
        if (watched[0].revents & POLLIN) {
            char drain[64];
            [[maybe_unused]] ssize_t got = read(shared.wakePipe[0], drain, sizeof drain);
        }
        // Requests first, so that those accepted below wait for the next poll.
        std::vector<pendingRequest> stillWaiting;
        steadyClock::time_point now = steadyClock::now();
        for (size_t i = 0; i < pending.size(); ++i) {
            if (watched[firstPending + i].revents != 0)
                answerRequest(pending[i]);
            else if (now >= pending[i].deadline)
                close(pending[i].socket);
            else
                stillWaiting.push_back(pending[i]);
        }
        pending = std::move(stillWaiting);
        for (size_t i = 1; i < firstPending; ++i)
            if (watched[i].revents & POLLIN)
                acceptRequest(watched[i].fd, windows[i - 1], &pending);
    }
}

bool classAndTitleOf(HWND handle, wideString* className, wideString* title)
{
    lockedWindow window(handle);
    if (!window || window->chrome || window->owner || window->parent)
        return false;
    *className = window->windowClass->name;
    *title = window->text;
    return !className->empty() && !title->empty();
}

HWND remoteHandle(size_t index) { return reinterpret_cast<HWND>(uintptr_t(index + 1) << 4 | 2); }

bool remoteIndex(HWND handle, size_t* index)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle) & ~uintptr_t(1);
    if ((value & 0xF) != 2 || (value >> 4) == 0)
        return false;
    *index = size_t(value >> 4) - 1;
    return true;
}

// Waits for one byte from `fd` until the request deadline; 0 when none came.
char awaitByte(int fd)
{
    steadyClock::time_point deadline = steadyClock::now() + requestDeadline;
    for (;;) {
        char byte = 0;
        ssize_t got = read(fd, &byte, 1);
        if (got == 1)
            return byte;
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return 0;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steadyClock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, int(left)) < 0)
            return 0;
    }
}

} // namespace

std::string instanceEndpointName(const wideString& className, const wideString& title)
{
    // A hash of the key: a title may hold any character and be of any length.
    const std::string key = instanceScope() + "/" + upper(narrow(className)) + "/" + narrow(title);
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("window-") + hex;
}

std::string instanceEndpointPath(const wideString& className, const wideString& title)
{
    const std::string folder = privateEndpointFolder();
    return folder.empty() ? "" : folder + "/" + instanceEndpointName(className, title);
}

void registerInstanceWindow(HWND window)
{
    wideString className, title;
    if (!classAndTitleOf(window, &className, &title))
        return;
    // Without a private folder, or with the name held by another instance
    // that still runs, this window stays unlisted.
    const std::string path = instanceEndpointPath(className, title);
    unsigned long inode = 0;
    int fd = path.empty() ? -1 : listenAtEndpoint(path, &inode);
    if (fd < 0)
        return;
    instanceState& shared = state();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.wakePipe[0] < 0 && pipe2(shared.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        removeEndpoint(path, inode);
        close(fd);
        return;
    }
    shared.listening.push_back(listeningWindow{window, fd, path, inode});
    if (!shared.listenerRunning) {
        shared.listenerRunning = true;
        std::thread(&serveListeners).detach();
    } else {
        wakeListenerLocked(shared);
    }
}

void unregisterInstanceWindow(HWND window)
{
    instanceState& shared = state();
    std::lock_guard<std::mutex> guard(shared.lock);
    for (auto it = shared.listening.begin(); it != shared.listening.end(); ++it) {
        if (it->window != window)
            continue;
        removeEndpoint(it->path, it->inode);
        if (shared.listenerRunning) {
            shutdown(it->socket, SHUT_RDWR);
            shared.toClose.push_back(it->socket);
            wakeListenerLocked(shared);
        } else {
            close(it->socket);
        }
        shared.listening.erase(it);
        return;
    }
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    {
        std::lock_guard<std::mutex> guard(windowLock);
        for (HWND top : topLevelOrderLocked()) {
            windowRef window = findWindowLocked(top);
            if (!window || window->chrome)
                continue;
            if (className && !sameClassName(window->windowClass->name, className))
                continue;
            if (windowName && window->text != windowName)
                continue;
            return top;
        }
    }
    if (!className || !windowName || IS_INTRESOURCE(className))
        return nullptr;
    const std::string name = instanceEndpointPath(className, windowName);
    int fd = -1;
    // A listener too busy to take the connection is there all the same.
    if (name.empty() || connectToEndpoint(name, &fd) == endpointAnswer::none)
        return nullptr;
    if (fd >= 0)
        close(fd);
    instanceState& shared = state();
    std::lock_guard<std::mutex> guard(shared.lock);
    for (size_t i = 0; i < shared.remoteNames.size(); ++i)
        if (shared.remoteNames[i] == name)
            return remoteHandle(i);
    shared.remoteNames.push_back(name);
    return remoteHandle(shared.remoteNames.size() - 1);
}

BOOL SetForegroundWindow(HWND window)
{
    size_t index;
    if (!remoteIndex(window, &index)) {
        windowRef local = findWindow(window);
        if (!local)
            return FALSE;
        raiseLocalWindow(local->handle);
        return TRUE;
    }
    std::string name;
    {
        instanceState& shared = state();
        std::lock_guard<std::mutex> guard(shared.lock);
        if (index >= shared.remoteNames.size())
            return FALSE;
        name = shared.remoteNames[index];
    }
    // The name may have changed hands since it was found: asked again.
    int fd = -1;
    if (connectToEndpoint(name, &fd) != endpointAnswer::connected)
        return FALSE;
    char request = 'R';
    bool raised = send(fd, &request, 1, MSG_NOSIGNAL) == 1 && awaitByte(fd) == 'K';
    close(fd);
    return raised ? TRUE : FALSE;
}

void raiseLocalWindow(HWND handle)
{
    // A window under a modal dialog or box hands the front to what it owns.
    HWND target = handle;
    {
        lockedWindow window(handle);
        if (!window)
            return;
        if (!window->enabled)
            for (HWND top : topLevelOrderLocked())
                if (windowRef other = findWindowLocked(top); other && other->owner == window->handle &&
                                                             !other->chrome && other->enabled &&
                                                             windowShownLocked(*other)) {
                    target = top;
                    break;
                }
    }
    activateWindow(target);
    requestScreenRaise();
}

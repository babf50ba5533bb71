// Finding and raising the windows of other processes, for programs that
// run as a single instance. Every top-level window with a class and a title
// listens on an abstract unix socket named after the user, the scope, the
// class (upper-cased) and the title. FindWindowW connects to the name it
// looks for; SetForegroundWindow sends "R" and the owner raises the window
// and answers "K". A listener thread serves the sockets while any is open.
//
// The scope is the device the program runs on: PELLANDOR_INSTANCE_SCOPE
// when set; else a desktop backend's name and display, so programs on one
// desktop meet; else (the headless screen, or none) the process alone, so
// that tests running side by side never meet unless they name a scope.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headlessBackend.h"
#include "platform/window/screen.h"
#include "platform/window/windowSystem.h"

namespace {

constexpr int replyTimeoutMs = 5000;

struct listeningWindow {
    HWND window;
    int socket;
};

struct instanceState {
    std::mutex lock;
    std::vector<listeningWindow> listening;
    std::vector<int> toClose; // closed by the listener, which may be polling them
    int wakePipe[2] = {-1, -1};
    bool listenerRunning = false;
    std::vector<std::string> remoteNames; // a remote window handle's index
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
    if (backend && std::strcmp(backend->name, headlessScreenBackend.name) != 0) {
        const char* display = std::getenv("DISPLAY");
        return std::string(backend->name) + ":" + (display ? display : "");
    }
    return "process-" + std::to_string(getpid());
}

// The socket address for a class and title (abstract: the first byte is 0).
sockaddr_un addressFor(const wideString& className, const wideString& title, socklen_t* length)
{
    std::string key = "pellandor-window/" + std::to_string(getuid()) + "/" + instanceScope() + "/" +
                      upper(narrow(className)) + "/" + narrow(title);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    size_t room = sizeof address.sun_path - 1;
    if (key.size() > room) {
        // Too long for an address: a hash of the key stands for it.
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : key)
            hash = (hash ^ c) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        key = "pellandor-window/" + std::string(hex);
    }
    std::memcpy(address.sun_path + 1, key.data(), key.size());
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + key.size());
    return address;
}

void wakeListenerLocked(instanceState& shared)
{
    if (shared.wakePipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t written = write(shared.wakePipe[1], &byte, 1);
    }
}

void serve(int connection, HWND window)
{
    pollfd ready{connection, POLLIN, 0};
    char request = 0;
    if (poll(&ready, 1, replyTimeoutMs) == 1 && read(connection, &request, 1) == 1 && request == 'R') {
        raiseLocalWindow(window);
        char reply = 'K';
        [[maybe_unused]] ssize_t written = write(connection, &reply, 1);
    }
    close(connection);
}

void serveListeners()
{
    instanceState& shared = state();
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
                return;
            }
            watched.push_back(pollfd{shared.wakePipe[0], POLLIN, 0});
            for (const listeningWindow& entry : shared.listening) {
                watched.push_back(pollfd{entry.socket, POLLIN, 0});
                windows.push_back(entry.window);
            }
        }
        if (poll(watched.data(), nfds_t(watched.size()), -1) < 0)
            continue;
        if (watched[0].revents & POLLIN) {
            char drain[64];
            [[maybe_unused]] ssize_t got = read(shared.wakePipe[0], drain, sizeof drain);
        }
        for (size_t i = 1; i < watched.size(); ++i) {
            if (!(watched[i].revents & POLLIN))
                continue;
            int connection = accept4(watched[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                serve(connection, windows[i - 1]);
        }
    }
}

bool classAndTitleOf(HWND handle, wideString* className, wideString* title)
{
    std::lock_guard<std::mutex> guard(windowLock);
    windowRef window = findWindowLocked(handle);
    if (!window || window->chrome || window->owner || window->parent)
        return false;
    *className = window->windowClass->name;
    *title = window->text;
    return !className->empty() && !title->empty();
}

HWND remoteHandle(size_t index)
{
    return reinterpret_cast<HWND>(uintptr_t(index + 1) << 4 | 2);
}

bool remoteIndex(HWND handle, size_t* index)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle) & ~uintptr_t(1);
    if ((value & 0xF) != 2 || (value >> 4) == 0)
        return false;
    *index = size_t(value >> 4) - 1;
    return true;
}

int connectTo(const sockaddr_un& address, socklen_t length)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void registerInstanceWindow(HWND window)
{
    wideString className, title;
    if (!classAndTitleOf(window, &className, &title))
        return;
    socklen_t length;
    sockaddr_un address = addressFor(className, title, &length);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // A name already taken belongs to another instance: this one stays unlisted.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    instanceState& shared = state();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.wakePipe[0] < 0 && pipe2(shared.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(fd);
        return;
    }
    shared.listening.push_back(listeningWindow{window, fd});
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
    socklen_t length;
    sockaddr_un address = addressFor(className, windowName, &length);
    int fd = connectTo(address, length);
    if (fd < 0)
        return nullptr;
    close(fd);
    instanceState& shared = state();
    std::lock_guard<std::mutex> guard(shared.lock);
    std::string name(address.sun_path, size_t(length) - offsetof(sockaddr_un, sun_path));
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
    sockaddr_un address{};
    socklen_t length;
    {
        instanceState& shared = state();
        std::lock_guard<std::mutex> guard(shared.lock);
        if (index >= shared.remoteNames.size())
            return FALSE;
        const std::string& name = shared.remoteNames[index];
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
    }
    int fd = connectTo(address, length);
    if (fd < 0)
        return FALSE;
    char request = 'R', reply = 0;
    bool raised = false;
    if (write(fd, &request, 1) == 1) {
        pollfd ready{fd, POLLIN, 0};
        raised = poll(&ready, 1, replyTimeoutMs) == 1 && read(fd, &reply, 1) == 1 && reply == 'K';
    }
    close(fd);
    return raised ? TRUE : FALSE;
}

void raiseLocalWindow(HWND handle)
{
    // A window under a modal dialog or box hands the front to what it owns.
    HWND target = handle;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        windowRef window = findWindowLocked(handle);
        if (!window)
            return;
        if (!window->enabled)
            for (HWND top : topLevelOrderLocked())
                if (windowRef other = findWindowLocked(top);
                    other && other->owner == window->handle && !other->chrome && other->enabled &&
                    windowShownLocked(*other)) {
                    target = top;
                    break;
                }
    }
    activateWindow(target);
    requestScreenRaise();
}

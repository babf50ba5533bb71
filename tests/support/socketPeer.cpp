// The forked peer of socketPeer.h. The child only makes system calls (the
// test process has threads, so nothing that allocates or locks may run
// between fork and exit); it takes commands from the parent over a socket
// pair and answers each with one byte.
#include "tests/support/socketPeer.h"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

// Forks a child that either listens on several names or holds one connection, and steers it over a
// socket pair. start() prepares the addresses, forks, and waits for the child's first byte: 'Y'
// once its sockets are ready, 'N' if a step failed. After connectTo, reply() and stillConnected()
// each send one command through ask() and read one byte back. The destructor closes the parent's
// end, which the child takes as the order to exit, and then reaps it.
constexpr uid_t nobody = 65534;
constexpr int guardMs = 30000;

// A name starting with '/' is a socket file; any other an abstract name.
sockaddr_un addressOf(const std::string& name, socklen_t* length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte, so it is copied one byte in: "abc" fills bytes 1
    // to 3 and counts as 4. The length must be exact, since all counted bytes belong to an
    // abstract name. Names over 107 bytes are cut.
    const size_t skip = name.empty() || name[0] != '/' ? 1 : 0;
    size_t used = name.size() < sizeof address.sun_path - 1 ? name.size() : sizeof address.sun_path - 1;
    std::memcpy(address.sun_path + skip, name.data(), used);
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + skip + used);
    return address;
}

// MSG_NOSIGNAL keeps a peer that has already gone from killing the process with SIGPIPE.
void say(int socket, char byte) { [[maybe_unused]] ssize_t written = send(socket, &byte, 1, MSG_NOSIGNAL); }

// Child: answers every connection on the listeners with "K" until the parent leaves.
[[noreturn]] void serveSquatted(int control, const int* listeners, size_t count)
{
    // One slot for the control socket and eight for listeners, the most start() accepts.
    pollfd watched[1 + 8];
    for (;;) {
        watched[0] = pollfd{control, POLLIN, 0};
        for (size_t i = 0; i < count; ++i)
            watched[1 + i] = pollfd{listeners[i], POLLIN, 0};
        if (poll(watched, nfds_t(1 + count), -1) < 0)
            continue;
        // Anything on the control socket ends the child, a command byte as much as a close, so
        // ask() gets no answer after squat().
        if (watched[0].revents != 0)
            _exit(0);
        for (size_t i = 0; i < count; ++i) {
            if (!(watched[1 + i].revents & POLLIN))
                continue;
            int connection = accept(listeners[i], nullptr, nullptr);
            if (connection >= 0) {
                say(connection, 'K');
                close(connection);
            }
        }
    }
}

// Child: serves the parent's questions about one connection.
[[noreturn]] void serveConnection(int control, int connection)
{
    for (;;) {
        char command = 0;
        if (read(control, &command, 1) != 1)
            _exit(0);
        pollfd ready{connection, POLLIN, 0};
        if (command == 'r') {
            char byte = 0;
            // A timeout, a closed connection and a failed read are all reported as 0.
            if (poll(&ready, 1, guardMs) != 1 || read(connection, &byte, 1) != 1)
                byte = 0;
            say(control, byte);
        } else {
            // A poll that does not wait finds nothing pending on a quiet, open connection. Unread
            // data or a hang-up makes it return 1, hence 'E'.
            say(control, poll(&ready, 1, 0) == 0 ? 'O' : 'E');
        }
    }
}

} // namespace

bool socketPeer::canRunAsAnotherUser(std::string* whyNot)
{
    if (geteuid() == 0)
        return true;
    *whyNot = "only root can run a helper process as another user";
    return false;
}

socketPeer::~socketPeer()
{
    if (control >= 0)
        close(control);
    if (child > 0) {
        int status;
        if (waitpid(child, &status, WNOHANG) == 0) {
            // Leaves by itself once the parent's end is closed; a guard in case.
            pollfd none{-1, 0, 0};
            // Polling no descriptor is a 100 ms sleep; 300 rounds allow about 30 seconds before
            // the kill.
            for (int i = 0; i < 300 && waitpid(child, &status, WNOHANG) == 0; ++i)
                poll(&none, 0, 100);
            if (waitpid(child, &status, WNOHANG) == 0) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
            }
        }
    }
}

bool socketPeer::start(const std::vector<std::string>& names, bool listen, char request)
{
    // A child that answered 'N' still counts, so an object whose start failed that way cannot be
    // started again.
    if (child > 0 || names.empty() || names.size() > 8)
        return false;
    // Everything the child needs is made before the fork.
    sockaddr_un addresses[8];
    socklen_t lengths[8];
    for (size_t i = 0; i < names.size(); ++i)
        addresses[i] = addressOf(names[i], &lengths[i]);
    const size_t count = names.size();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    child = fork();
    if (child < 0) {
        close(pair[0]);
        close(pair[1]);
        return false;
    }
    if (child == 0) {
        // If the child kept its copy of the parent's end, it would never see that end close.
        close(pair[0]);
        int own = pair[1];
        // The groups go first, because after setuid the process may no longer change them.
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
            say(own, 'N');
            _exit(1);
        }
        int sockets[8];
        for (size_t i = 0; i < count; ++i) {
            sockets[i] = socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr* address = reinterpret_cast<const sockaddr*>(&addresses[i]);
            bool ok = sockets[i] >= 0 &&
                      (listen ? bind(sockets[i], address, lengths[i]) == 0 && ::listen(sockets[i], 16) == 0
                              : connect(sockets[i], address, lengths[i]) == 0);
            if (!ok) {
                say(own, 'N');
                _exit(1);
            }
        }
        if (!listen && request != 0)
            say(sockets[0], request);
        // Sent only after the request has gone out or all names are listening, so the parent can
        // rely on either once start() returns true.
        say(own, 'Y');
        if (listen)
            serveSquatted(own, sockets, count);
        serveConnection(own, sockets[0]);
    }
    close(pair[1]);
    control = pair[0];
    pollfd ready{control, POLLIN, 0};
    char started = 0;
    return poll(&ready, 1, guardMs) == 1 && read(control, &started, 1) == 1 && started == 'Y';
}

bool socketPeer::squat(const std::vector<std::string>& names) { return start(names, true, 0); }

bool socketPeer::connectTo(const std::string& name, char request) { return start({name}, false, request); }

char socketPeer::ask(char command)
{
    if (control < 0 || send(control, &command, 1, MSG_NOSIGNAL) != 1)
        return 0;
    pollfd ready{control, POLLIN, 0};
    char answer = 0;
    // Waits 5 seconds longer than the child's own guard, so its 0 after a timeout is read here and
    // not mistaken for the answer to the next command.
    if (poll(&ready, 1, guardMs + 5000) != 1 || read(control, &answer, 1) != 1)
        return 0;
    return answer;
}

char socketPeer::reply() { return ask('r'); }

bool socketPeer::stillConnected() { return ask('o') == 'O'; }

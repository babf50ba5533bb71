// Xvfb started with -displayfd: the server picks a free display number and
// writes it to our pipe once it accepts clients, so there is no guessing of
// numbers and no polling for a socket. Children are waited for through a
// process file descriptor, so a wait with a timeout is one poll().
#include "tests/sdl/xvfbSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// Runs an X server as a child process and other programs as its clients. start() launches the
// server and reads its display number from a pipe into display; spawn(), run() and screenshot()
// hand that display to children through the environment environmentWith() builds, while
// useInThisProcess() sets it in this process. While display is empty, children get neither
// replaced variable. stop() puts the environment back, ends the server and clears display. A pid
// from spawn() is left to the caller, who reaps it with waitExit().
extern char** environ;

namespace {

const char* const replacedVariables[] = {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};

// The environment of this process with DISPLAY and the session bus replaced
// (both removed when `display` is empty).
std::vector<std::string> environmentWith(const std::string& display)
{
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const char* name : replacedVariables) {
            size_t n = std::strlen(name);
            // The '=' check keeps longer names apart: "DISPLAY=:0" is replaced, "DISPLAYS=1" is
            // kept. (*e)[n] is read only after the first n characters matched, so it stays inside
            // the string.
            replaced |= std::strncmp(*e, name, n) == 0 && (*e)[n] == '=';
        }
        if (!replaced)
            result.emplace_back(*e);
    }
    if (!display.empty()) {
        result.push_back("DISPLAY=" + display);
        result.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + xvfbSession::noSessionBus);
    }
    return result;
}

// The null-terminated array that posix_spawnp takes. It points into the strings' own buffers, so
// `strings` must outlive it and stay unchanged until the spawn call has returned.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// posix_spawnp with the given standard output (-1: inherited) and one extra
// descriptor kept open; -1 on failure.
pid_t spawnWith(const std::vector<std::string>& argv, const std::string& display, int stdoutFd)
{
    if (argv.empty())
        return -1;
    std::vector<std::string> args = argv, env = environmentWith(display);
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made in the child does not carry close-on-exec, so it survives into the
    // program while the pipe's original descriptors close.
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    // posix_spawnp returns an error number, zero on success, so any non-zero value is a failure
    // and pid is not used then.
    int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int statusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Never negative, because poll() takes a negative timeout as "wait for ever". Less than one whole
// millisecond left counts as 0.
int64_t millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? left.count() : 0;
}

} // namespace

xvfbSession::~xvfbSession() { stop(); }

bool xvfbSession::installed(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        // An empty PATH entry (end == start, as in "/bin::/usr/bin") is skipped; it would
        // otherwise test "/program" in the root directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool xvfbSession::start(int32_t width, int32_t height)
{
    stop();
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return false;
    // Only the write end goes to the server, at a known number.
    const int serverFd = 3;
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", std::to_string(serverFd),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    std::vector<std::string> env = environmentWith("");
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], serverFd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (failed) {
        close(ready[0]);
        return false;
    }
    serverPid = pid;
    // The server writes "N\n" when it is ready; end of file means it died.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientMs);
    while (number.find('\n') == std::string::npos) {
        pollfd p = {ready[0], POLLIN, 0};
        if (poll(&p, 1, int(millisecondsLeft(deadline))) <= 0)
            break;
        char buffer[32];
        ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        stop();
        return false;
    }
    display = ":" + number.substr(0, number.find('\n'));
    return true;
}

void xvfbSession::useInThisProcess()
{
    if (display.empty())
        return;
    // Only the first call saves. A second call would otherwise record the private server's own
    // values as the old ones.
    if (!environmentChanged) {
        savedEnvironment.clear();
        for (const char* name : replacedVariables) {
            const char* value = std::getenv(name);
            savedEnvironment.emplace_back(name, value ? value : "");
        }
        environmentChanged = true;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", noSessionBus, 1);
}

void xvfbSession::restoreEnvironment()
{
    if (!environmentChanged)
        return;
    for (const auto& [name, value] : savedEnvironment) {
        // An empty saved value stands for "was not set", so a variable that was set but empty ends
        // up removed too.
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    environmentChanged = false;
}

void xvfbSession::stop()
{
    restoreEnvironment();
    if (serverPid > 0) {
        kill(serverPid, SIGTERM);
        // -2 means the server outlived the ten seconds after SIGTERM and is not yet reaped, so its
        // pid is still valid for SIGKILL and a second wait.
        if (waitExit(serverPid, 10000) == -2) {
            kill(serverPid, SIGKILL);
            waitExit(serverPid, INT32_MAX);
        }
    }
    serverPid = -1;
    display.clear();
}

pid_t xvfbSession::spawn(const std::vector<std::string>& argv) const { return spawnWith(argv, display, -1); }

int xvfbSession::run(const std::vector<std::string>& argv, std::string* output) const
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = spawnWith(argv, display, out[1]);
    // Must be closed before reading: while this process holds a write end, the read loop never
    // sees end of file.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return -1;
    }
    char buffer[65536];
    ssize_t got;
    // The pipe is drained before waitpid(), even when output is null, since a child blocked on a
    // full pipe would never exit.
    while ((got = read(out[0], buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        if (output)
            output->append(buffer, size_t(got));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return statusOf(status);
}

// Any result but -2 means there is nothing more to wait for: the child was reaped, or waitpid()
// failed (-1), as it does for a pid already reaped. After -2 the call can be repeated; a timeout
// of 0 just asks.
int xvfbSession::waitExit(pid_t pid, uint32_t timeoutMs)
{
    int status = 0;
    int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd p = {pidFd, POLLIN, 0};
        // poll() takes an int, so a larger timeout becomes -1, which waits without limit.
        int ready = poll(&p, 1, timeoutMs > INT32_MAX ? -1 : int(timeoutMs));
        close(pidFd);
        if (ready == 0)
            return -2;
    }
    // Ready, or no process descriptors on this kernel: a blocking wait.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return statusOf(status);
}

bool xvfbSession::screenshot(xwdImage* image) const
{
    std::string dump;
    if (run({"xwd", "-root", "-silent"}, &dump) != 0)
        return false;
    return readXwd(dump, image);
}

bool xvfbSession::pollUntil(const std::function<bool()>& condition, uint32_t timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A breath between asks: each one runs X clients (xwd, xdotool), and
        // asked without pause they would take the cores from the program
        // under test and the server, which on a busy two-core machine makes
        // the very wait longer than its guard.
        std::this_thread::sleep_for(std::chrono::milliseconds(pollPauseMs));
    }
    return true;
}

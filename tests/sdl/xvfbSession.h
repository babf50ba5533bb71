// A private virtual X server for the tests that need a real display: starts
// Xvfb on a display number it picks itself, runs X clients (xwd, xdotool,
// the programs under test) against it, and ends it by its process id.
// Tests skip when Xvfb is not installed (xvfbSession::installed()).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/sdl/xwdImage.h"

class xvfbSession {
public:
    xvfbSession() = default;
    virtual ~xvfbSession();
    xvfbSession(const xvfbSession&) = delete;
    xvfbSession& operator=(const xvfbSession&) = delete;

    // Whether a program of that name is on PATH (Xvfb, xwd, xdotool).
    static bool installed(const char* program = "Xvfb");

    // How long a test waits for anything a client or server should soon do:
    // ample on a machine busy with sanitizer builds and parallel tests.
    static constexpr uint32_t patientMs = 30000;
    // Asks `condition` again and again until it holds (true) or timeoutMs of
    // real time have passed (false): for what another process shows on the
    // server, which no event announces.
    // The pause between two asks of pollUntil.
    static constexpr uint32_t pollPauseMs = 20;
    static bool pollUntil(const std::function<bool()>& condition, uint32_t timeoutMs = patientMs);

    // Starts a server with one screen of width x height at 24 bits and waits
    // (up to patientMs) until it accepts clients. False when it could not start.
    bool start(int32_t width, int32_t height);
    // Ends the server (SIGTERM to its pid, then waits for it). Also done on destruction.
    void stop();

    // ":N" once started, for DISPLAY.
    std::string display;
    pid_t serverPid = -1;
    bool environmentChanged = false;
    std::vector<std::pair<std::string, std::string>> savedEnvironment; // name, value ("" unset)

    // A private server has no desktop session: clients get this D-Bus
    // session address, which names no bus, so that SDL does not try to
    // autolaunch one through X (which fails, and leaks inside libdbus).
    static constexpr const char* noSessionBus = "disabled:";
    // Points this process's DISPLAY and D-Bus address at the server, keeping
    // the old values for restoreEnvironment (also done by stop).
    void useInThisProcess();
    void restoreEnvironment();

    // Starts `argv` with DISPLAY set to this server (PATH is searched);
    // -1 when it could not start.
    pid_t spawn(const std::vector<std::string>& argv) const;
    // Runs `argv` to its end with its standard output gathered in `output`
    // (when not null); the exit status, or -1 when it did not run or was killed.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr) const;
    // Waits up to timeoutMs for a spawned process to end: its exit status,
    // -1 when it was killed by a signal, -2 when it is still running.
    static int waitExit(pid_t pid, uint32_t timeoutMs);

    // The whole screen as it stands (xwd -root -silent).
    bool screenshot(xwdImage* image) const;
};

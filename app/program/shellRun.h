// Runs the shell on the emulated screen: starts the screen on a backend,
// registers the program's embedded resources as its module, runs WinMain and
// stops the screen. The executable and the in-process tests both start here.
#pragma once

#include <functional>

#include "platform/platform.h"

// The module of the embedded resources, registered on first use.
HINSTANCE programResourceModule();

// False, with nothing run, when the backend cannot open; otherwise the
// program ran and *exitCode holds WinMain's result. A null `instance` means
// programResourceModule(). `started`, when given, is called once the screen
// is up, just before WinMain (tests driving the program wait for it).
bool runShellOnScreen(const char* backendName, HINSTANCE instance, int* exitCode,
                      const std::function<void()>& started = {});

// Start of the shell on a screen backend; see shellRun.h.
#include "app/program/shellRun.h"

#include "app/program/pellandorShell.h"
#include "app/resources/embeddedResources.h"
#include "platform/platform.h"

HINSTANCE programResourceModule()
{
    // A function-local static, so registration happens once and later calls return the same
    // handle.
    static HINSTANCE module = registerResourceModule(pellandorResources, pellandorResourcesSize);
    return module;
}

bool runShellOnScreen(const char* backendName, HINSTANCE instance, int* exitCode,
                      const std::function<void()>& started)
{
    if (instance == nullptr) {
        instance = programResourceModule();
    }
    if (!startScreen(backendName)) {
        return false;
    }
    // Calling an empty std::function would throw, hence the test.
    if (started) {
        started();
    }
    *exitCode = WinMain(instance, nullptr, nullptr, SW_SHOW);
    stopScreen();
    // True says only that the screen opened; a failed initInstance also ends here, with exit code
    // 0.
    return true;
}

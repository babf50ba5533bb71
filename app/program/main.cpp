// pellandorppc: the handheld program in a desktop window. Opens the emulated
// screen through SDL and runs the shell on it; where no display can be
// opened it says so and how to run it on a virtual screen instead.
#include <cstdio>

#include "app/program/shellRun.h"

int main(int, char** argv)
{
    int exitCode = 0;
    if (!runShellOnScreen("sdl", nullptr, &exitCode)) {
        std::fprintf(stderr,
                     "pellandorppc: no display is available, so the handheld's screen cannot be shown.\n"
                     "Run it on a virtual screen instead, for example:\n"
                     "    xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    return exitCode;
}

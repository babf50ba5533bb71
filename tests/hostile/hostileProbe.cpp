// hostileProbe standard|classic PATH: loadAnimation on PATH under the rule
// set, in a process of its own so that its peak memory can be read. Prints
// "ok N frames" or "failed" to standard output and each warning to standard
// error; exits 0 when the animation loaded, else 1.
#include <cstdio>
#include <cstring>

#include "pellandor/animation.h"

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "standard") != 0 && std::strcmp(argv[1], "classic") != 0)) {
        std::fprintf(stderr, "usage: hostileProbe standard|classic PATH\n");
        return 2;
    }
    const pellandor::rules rules =
        std::strcmp(argv[1], "classic") == 0 ? pellandor::rules::classic : pellandor::rules::standard;
    const pellandor::animation a = pellandor::loadAnimation(argv[2], rules);
    if (a.ok)
        std::printf("ok %zu frames\n", a.frames.size());
    else
        std::printf("failed\n");
    for (const std::string& warning : a.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    return a.ok ? 0 : 1;
}

// gifdigest-cpp FILE: a C++ program using the installed library through
// <pellandor/animation.h> alone, with Xlib's header and a platform/platform.h
// of its own included first. Prints every frame's digest (digest.h) as
// loadAnimation gives it. Exit status 1 when the file did not decode.
#include <X11/Xlib.h>
#include <platform/platform.h>

#include <pellandor/animation.h>

#include "digest.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gifdigest-cpp FILE\n");
        return 2;
    }
    const pellandor::animation gif = pellandor::loadAnimation(argv[1]);
    for (const std::string& warning : gif.warnings)
        std::fprintf(stderr, "gifdigest-cpp: %s\n", warning.c_str());
    if (!gif.ok) {
        std::fprintf(stderr, "gifdigest-cpp: %s\n", pellandor::nameOf(gif.status));
        return 1;
    }
    for (std::size_t i = 0; i < gif.frames.size(); ++i)
        consumerPrintFrame(int(i), gif.width, gif.height, gif.frames[i].delayMs, gif.frames[i].rgba.data());
    return 0;
}

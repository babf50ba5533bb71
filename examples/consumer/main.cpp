// gifsize FILE: decodes a GIF with the component's library API and prints
// its size, its displayed frames and how often it plays, as
// "WIDTHxHEIGHT, N frames, plays P" (P 0: for ever). Exit status 1 when the
// file did not decode.
#include <pellandor/animation.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gifsize FILE\n");
        return 2;
    }
    pellandor::animation gif = pellandor::loadAnimation(argv[1]);
    for (const std::string& warning : gif.warnings)
        std::fprintf(stderr, "gifsize: %s\n", warning.c_str());
    std::printf("%dx%d, %zu frames, plays %d\n", int(gif.width), int(gif.height), gif.frames.size(),
                int(gif.plays));
    return gif.ok ? 0 : 1;
}

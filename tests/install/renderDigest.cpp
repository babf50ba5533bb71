// renderDigest DIR: the frames `gifframes render` wrote into DIR as the
// consumer programs print them (examples/consumer/digest.h), one line per
// frame in order, with the delays of DIR/frames.json: what the installed
// consumers' output is compared with.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "examples/consumer/digest.h"
#include "tests/support/pngRead.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: renderDigest DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::ifstream in(dir / "frames.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    const std::string key = "\"delayMs\":";
    int frame = 0;
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + key.size()), ++frame) {
        const int delay = int(std::strtol(json.c_str() + at + key.size(), nullptr, 10));
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03d.png", frame);
        const pngPicture picture = readPngRgba((dir / name).string());
        if (!picture.problem.empty()) {
            std::fprintf(stderr, "renderDigest: %s: %s\n", name, picture.problem.c_str());
            return 1;
        }
        consumerPrintFrame(frame, int(picture.width), int(picture.height), delay, picture.rgba.data());
    }
    return 0;
}

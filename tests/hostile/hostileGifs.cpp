// hostileGifs DIR: writes every hostile stream as DIR/NAME.gif, for
// measuring the commands and the library on them by hand.
#include <cstdio>
#include <filesystem>

#include "tests/hostile/hostileInputs.h"
#include "tools/fileOutput/folderWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostileGifs DIR\n");
        return 2;
    }
    for (const hostileStream& s : hostileStreams()) {
        const std::vector<uint8_t> bytes = s.make();
        const std::filesystem::path path = std::filesystem::path(argv[1]) / (std::string(s.name) + ".gif");
        const fileOutcome written = writeWholeFile(path, bytes.data(), bytes.size());
        if (!written.ok()) {
            std::fprintf(stderr, "hostileGifs: %s: %s\n", path.c_str(), written.message().c_str());
            return 1;
        }
        std::printf("%-16s %9zu bytes  %s\n", s.name, bytes.size(), s.what);
    }
    return 0;
}

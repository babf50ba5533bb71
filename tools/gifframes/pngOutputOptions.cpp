// Reading render's PNG output options (see pngOutputOptions.h).
#include "tools/gifframes/pngOutputOptions.h"

#include <cstdio>
#include <string>

#include "tools/gifframes/displayCommands.h"

namespace {

// The most threads asked for that are taken: more only cost memory.
constexpr int mostThreads = 256;

bool numberIn(const char* text, int least, int most, int& value)
{
    int parsed = 0;
    if (!text || !parseWhole(std::string(text), parsed) || parsed < least || parsed > most)
        return false;
    value = parsed;
    return true;
}

} // namespace

bool pngOutputOptions::takeOptions(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (word == "--png-rgba") {
            settings.direct = true;
        } else if (word == "--threads") {
            if (!numberIn(value, 1, mostThreads, threads)) {
                std::fprintf(stderr, "gifframes %s: --threads takes a whole number from 1 to %d\n", argv[0],
                             mostThreads);
                return false;
            }
            ++i;
        } else if (word == "--png-level") {
            if (!numberIn(value, fastestPngLevel, smallestPngLevel, settings.level)) {
                std::fprintf(stderr, "gifframes %s: --png-level takes a whole number from %d to %d\n", argv[0],
                             fastestPngLevel, smallestPngLevel);
                return false;
            }
            ++i;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

// Declaring render's PNG output options (see pngOutputOptions.h).
#include "tools/gifframes/pngOutputOptions.h"

#include <string>

namespace {

// The most threads taken: more would only cost memory.
constexpr int mostThreads = 256;

} // namespace

void pngOutputOptions::addOptions(commandLine& line)
{
    line.option("--threads", "a whole number from 1 to " + std::to_string(mostThreads),
                [this](const std::string& value) { return parseWholeIn(value, 1, mostThreads, threads); });
    line.option("--png-level",
                "a whole number from " + std::to_string(fastestPngLevel) + " to " +
                    std::to_string(smallestPngLevel),
                [this](const std::string& value) {
                    return parseWholeIn(value, fastestPngLevel, smallestPngLevel, settings.level);
                });
    line.flag("--png-rgba", settings.direct);
}

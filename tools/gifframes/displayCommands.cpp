// The placement options of the gifframes commands that run the display
// layer (see displayCommands.h), the same in `render`, `animate` and `play`.
#include "tools/gifframes/displayCommands.h"

#include "tools/gifframes/rulesOption.h"

void addPlacementOptions(commandLine& line, displayPlacement& placement, bool withAt)
{
    line.option("--zoom", "a whole number from 1 to " + std::to_string(largestZoom),
                [&placement](const std::string& value) {
                    return parseWholeIn(value, int32_t(1), largestZoom, placement.zoom);
                });
    addRulesOption(line, placement.rules);
    if (!withAt)
        return;
    line.option("--at", "X,Y (whole numbers from 0 to " + std::to_string(largestOffset) + ")",
                [&placement](const std::string& value) {
                    const size_t comma = value.find(',');
                    return comma != std::string::npos &&
                           parseWholeIn(value.substr(0, comma), int32_t(0), largestOffset, placement.x) &&
                           parseWholeIn(value.substr(comma + 1), int32_t(0), largestOffset, placement.y);
                });
}

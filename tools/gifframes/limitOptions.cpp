// The --max-... options of the gifframes commands and the limits they set.
#include "tools/gifframes/limitOptions.h"

#include "tools/gifframes/commandLine.h"

namespace {

gifLimits given; // one command runs per process

// Each limit's field, its name in messages and its option.
struct limitOption {
    uint64_t gifLimits::*field;
    const char* name;
    const char* option;
};

const limitOption limitOptions[] = {
    {&gifLimits::fileBytes, "fileBytes", "--max-file-bytes"},
    {&gifLimits::pixelsPerImage, "pixelsPerImage", "--max-image-pixels"},
    {&gifLimits::decodedPixels, "decodedPixels", "--max-pixels"},
    {&gifLimits::images, "images", "--max-images"},
    {&gifLimits::outputBytes, "outputBytes", "--max-output-bytes"},
};

} // namespace

const gifLimits& commandLimits() { return given; }

void declareLimitOptions(commandLine& line)
{
    for (const limitOption& l : limitOptions)
        line.option(l.option, "a whole number from 1", [field = l.field](const std::string& value) {
            return parseWholeIn<uint64_t>(value, 1, UINT64_MAX, given.*field);
        });
}

std::string withLimitOption(const std::string& message)
{
    for (const limitOption& l : limitOptions) {
        const std::string prefix = std::string("limit ") + l.name + " (";
        const size_t at = message.find(prefix);
        if (at != std::string::npos)
            return message + " (" + l.option + ")";
    }
    return message;
}

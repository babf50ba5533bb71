// The C interface's options: their defaults (the C++ interface's own) and
// their C++ values; and the whole-file read its readers open files with.
#include "pellandor/capiOptions.h"

#include <fstream>
#include <iterator>

extern "C" void pellandor_options_init(pellandor_options* options)
{
    if (!options)
        return;
    const pellandor::limits defaults;
    options->rules = PELLANDOR_RULES_STANDARD;
    options->format = PELLANDOR_FORMAT_RGBA;
    options->limits.pixels_per_frame = defaults.pixelsPerFrame;
    options->limits.frames = defaults.frames;
    options->limits.decoded_bytes = defaults.decodedBytes;
}

namespace pellandor {

pellandor_options optionsOrDefaults(const pellandor_options* options)
{
    pellandor_options chosen;
    pellandor_options_init(&chosen);
    if (options)
        chosen = *options;
    if (chosen.format != PELLANDOR_FORMAT_BGRA_PREMULTIPLIED)
        chosen.format = PELLANDOR_FORMAT_RGBA;
    return chosen;
}

rules rulesOf(const pellandor_options& options)
{
    return options.rules == PELLANDOR_RULES_CLASSIC ? rules::classic : rules::standard;
}

limits limitsOf(const pellandor_options& options)
{
    limits bounds;
    bounds.pixelsPerFrame = options.limits.pixels_per_frame;
    bounds.frames = options.limits.frames;
    bounds.decodedBytes = options.limits.decoded_bytes;
    return bounds;
}

result readStreamFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open " + path;
        return result::cannotOpen;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "cannot read " + path;
        return result::cannotRead;
    }
    return result::ok;
}

} // namespace pellandor

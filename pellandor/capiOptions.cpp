// The C interface's options: their defaults (the C++ interface's own) and
// their C++ values; and the whole-file read its readers open files with.
#include "pellandor/capiOptions.h"

#include "platform/fileCalls.h"

// Translates the C options into the C++ rules and limits, and reads a stream file whole under a
// size limit. The defaults come from a default-built limits object, so the two interfaces cannot
// drift apart. A new limit has to be added both here and in limitsOf, which copies the same fields
// the other way.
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
    options->limits.images = defaults.images;
    options->limits.decoded_pixels = defaults.decodedPixels;
    options->limits.held_bytes = defaults.heldBytes;
    options->limits.file_bytes = defaults.fileBytes;
    options->threads = defaults.threads;
}

namespace pellandor {

pellandor_options optionsOrDefaults(const pellandor_options* options)
{
    pellandor_options chosen;
    pellandor_options_init(&chosen);
    // The caller's struct replaces the defaults whole: a field left at zero stays zero. Callers
    // should start from pellandor_options_init and change what they need.
    if (options)
        chosen = *options;
    if (chosen.format != PELLANDOR_FORMAT_BGRA_PREMULTIPLIED)
        chosen.format = PELLANDOR_FORMAT_RGBA;
    return chosen;
}

rules rulesOf(const pellandor_options& options)
{
    switch (options.rules) {
    case PELLANDOR_RULES_CLASSIC:
        return rules::classic;
    case PELLANDOR_RULES_GIF89A:
        return rules::gif89a;
    case PELLANDOR_RULES_STANDARD:
        break;
    }
    // A value outside the enum also ends up here, so unknown rules read as standard.
    return rules::standard;
}

limits limitsOf(const pellandor_options& options)
{
    limits bounds;
    bounds.pixelsPerFrame = options.limits.pixels_per_frame;
    bounds.frames = options.limits.frames;
    bounds.decodedBytes = options.limits.decoded_bytes;
    bounds.images = options.limits.images;
    bounds.decodedPixels = options.limits.decoded_pixels;
    bounds.heldBytes = options.limits.held_bytes;
    bounds.fileBytes = options.limits.file_bytes;
    bounds.threads = options.threads;
    return bounds;
}

result readStreamFile(const std::string& path, std::uint64_t maxBytes, streamFile& file, std::string& why)
{
    const wholeFileOutcome read = readWholeFile(path, maxBytes, [&](std::uint64_t size) {
        // An empty file still gets a one-byte buffer, while its length comes from read.size. The
        // bytes start uninitialised, as the read fills them.
        file.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(size ? size : 1));
        return file.bytes.get();
    });
    file.length = std::size_t(read.size);
    if (read.ok())
        return result::ok;
    why = path + ": " + read.problem(maxBytes);
    switch (read.status) {
    case wholeFileStatus::tooLarge:
        return result::limitPassed;
    case wholeFileStatus::noBuffer:
        return result::outOfMemory;
    case wholeFileStatus::readFailed:
        return result::cannotRead;
    default:
        // Every status not named above counts as a failure to open.
        return result::cannotOpen;
    }
}

} // namespace pellandor

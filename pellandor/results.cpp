// The result codes: their names, the limit a limit warning names, and why
// a stream that gave no image failed, told from its block layout.
#include <cstring>
#include <string>

#include "pellandor/readerState.h"
#include "pellandor/streamWalk.h"

namespace {

// Maps result and limit codes to fixed strings and back, and classifies streams that gave no
// image. One table serves both directions for limits: pellandor_limit_name looks up by value,
// limitNamedIn by the name in a warning's text, so a name changed here must change in the warnings
// too. whyNoImage picks a code from a fresh walk over the bytes, and describe words such a code.
struct namedLimit {
    const char* name;
    pellandor::limit value;
};

// The limits by the names their warnings give them ("limit NAME (...) passed").
constexpr namedLimit limitNames[] = {
    {"pixelsPerFrame", pellandor::limit::pixelsPerFrame}, {"frames", pellandor::limit::frames},
    {"decodedBytes", pellandor::limit::decodedBytes},     {"images", pellandor::limit::images},
    {"decodedPixels", pellandor::limit::decodedPixels},   {"heldBytes", pellandor::limit::heldBytes},
    {"fileBytes", pellandor::limit::fileBytes},
};

} // namespace

extern "C" const char* pellandor_version(void) { return PELLANDOR_VERSION_TEXT; }

extern "C" const char* pellandor_result_name(pellandor_result result)
{
    // Indexed by the code's numeric value, so the order here must follow the enum's.
    static const char* const names[] = {"ok",          "end",         "needMoreData", "notAGif",
                                        "truncated",   "damaged",     "noImage",      "limitPassed",
                                        "outOfMemory", "badArgument", "cannotOpen",   "cannotRead"};
    // The unsigned cast turns a negative code into a huge index, so the single bound check below
    // rejects it too.
    const auto index = std::size_t(result);
    return index < sizeof names / sizeof *names ? names[index] : "unknown";
}

extern "C" const char* pellandor_limit_name(pellandor_limit limit)
{
    if (limit == PELLANDOR_LIMIT_NONE)
        return "none";
    if (limit == PELLANDOR_LIMIT_OTHER)
        return "other";
    for (const namedLimit& named : limitNames)
        if (pellandor_limit(named.value) == limit)
            return named.name;
    return "unknown";
}

namespace pellandor {

limit limitNamedIn(const std::string& warning)
{
    if (warning.rfind("limit ", 0) != 0)
        return limit::none;
    // The closing " (" makes the whole name match: "limit frames (" is not found in a warning
    // starting "limit framesX (".
    for (const namedLimit& named : limitNames)
        if (warning.rfind(std::string("limit ") + named.name + " (", 0) == 0)
            return named.value;
    return limit::other;
}

result whyNoImage(const std::uint8_t* bytes, std::size_t length)
{
    streamWalk walk;
    walk.walk(bytes, length);
    // Fewer than 6 bytes cannot hold even the GIF signature, so an empty stream ends here as well.
    if (walk.notAGif() || (!walk.screenRead() && length < 6))
        return result::notAGif;
    if (walk.completeImages() > 0)
        return result::damaged; // images are there, but the reader would not list them
    if (!walk.ended())
        return result::truncated;
    // 0x3B is the GIF trailer byte; testing completeEnd() first keeps the index from wrapping
    // below zero.
    return walk.completeEnd() > 0 && bytes[walk.completeEnd() - 1] == 0x3B ? result::noImage : result::damaged;
}

const char* describe(result failure)
{
    switch (failure) {
    case result::notAGif:
        return "not a GIF stream";
    case result::truncated:
        return "the stream ends before its first image is complete";
    case result::noImage:
        return "a GIF stream with no image in it";
    // Takes damaged and all other codes, so the result is never null.
    default:
        return "not a GIF stream with an image in it";
    }
}

} // namespace pellandor

// What `render`, `animate` and `play`, the gifframes commands that run the
// display layer, share: the --zoom Z and --at X,Y options that place the
// animation, --rules classic|standard (standard unless told), and the walk
// over their arguments.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "gif/gifRules.h"

struct displayPlacement {
    int32_t zoom = 1;
    int32_t x = 0;
    int32_t y = 0;
    gifRules rules = gifRules::standard;
};

// When argv[i] is --zoom, --at or --rules, takes it and its value into `placement`
// and moves i past both. `taken` tells whether argv[i] was one of them;
// false is returned, with `problem` set, for a missing or bad value.
bool parsePlacementOption(int argc, char** argv, int& i, displayPlacement& placement, bool& taken,
                          std::string& problem);

// The one option of a command's own beside the placement options.
struct commandOption {
    std::string name;                             // "--ticks"
    std::function<bool(const std::string&)> take; // false for a bad value ("" when it is missing)
    std::string problem;                          // why, when take refuses: "--ticks takes ..."
};

// Walks argv[1..]: the placement options, `own`, and the other words into
// `positional`, at most `mostPositional` of them. False for bad usage, with
// the reason ("gifframes COMMAND: ...", argv[0] being the command) written
// to standard error first when there is more to say than the usage line.
bool parseDisplayArguments(int argc, char** argv, displayPlacement& placement, const commandOption& own,
                           std::vector<std::string>& positional, size_t mostPositional);

// The whole of `text` as a number in `base`: no sign for an unsigned type,
// no spaces, nothing after it.
template <typename T>
bool parseWhole(const std::string& text, T& value, int base = 10)
{
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && failure == std::errc() && stop == end;
}

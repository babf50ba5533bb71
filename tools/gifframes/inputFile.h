// The file a gifframes command reads, read whole into memory before it is
// parsed. The name is taken as the bytes it is (any name the system
// accepts, UTF-8 or not); "-" is standard input; a device path (one that
// begins with a backslash) is under the data root, as the program has it. A regular file, a pipe (a
// fifo, /dev/stdin, a process substitution) or a character device is read,
// never more than `limit` bytes (so /dev/zero fails as too large instead of
// filling memory); a folder, a socket or any other kind of entry is
// refused with its reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gifLimits.h"

// The most a command reads of one file: what the GIF layer reads whole.
constexpr uint64_t largestInputBytes = gifLimits{}.fileBytes;

// The name that stands for standard input.
inline bool isStandardStream(const std::string& name) { return name == "-"; }

// Reads `name` whole into `bytes`. False, with `problem` set to one line
// ("no such file", "is a directory, not a GIF file", "too large: ..."),
// when it cannot.
bool readInputFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& problem,
                   uint64_t limit = largestInputBytes);

// Whether `name` can be opened as readInputFile would (the same refusals)
// without reading it: "" when it can, else the problem. Never blocks: a
// fifo is only looked at.
std::string inputFileProblem(const std::string& name);

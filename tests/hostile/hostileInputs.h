// The paths that are not files, for the tests of every entry point: a
// folder named like a GIF, a fifo with no writer, /dev/zero and a bound unix
// socket. The hostile streams themselves are gifgen's (hostileStreams.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/gifgen/hostileStreams.h"

struct hostilePath {
    std::string name;
    std::filesystem::path path;
};
// Made under `folder` (the socket stays bound for the process's life).
std::vector<hostilePath> makeHostilePaths(const std::filesystem::path& folder);

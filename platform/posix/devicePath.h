// Where device paths such as \Pellandor\forGif.GIF live on this machine:
// under the data root, backslashes turned into slashes. The root is the
// folder `data` beside the running program (or, installed, PREFIX/share/pellandor/data)
// unless a host sets another.
#pragma once

#include <string>

#include "platform/core/winTypes.h"

void setDataRoot(const std::string& root);
std::string dataRoot();

// The host path for `path`: device paths under the data root, others as given.
std::string hostPath(LPCWSTR path);

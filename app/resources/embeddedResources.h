// The program's compiled resource image (.res), embedded at build time. The
// program registers it as its resource module at start-up.
#pragma once

#include <cstddef>

extern const unsigned char pellandorResources[];
extern const size_t pellandorResourcesSize;

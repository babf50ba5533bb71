// The platform's memory for large buffers: the pixel arenas, whose huge
// pages fault in once per 2 MiB and are kept from load to load.
#pragma once

#include "platform/core/pixelArena.h"

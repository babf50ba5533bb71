// The platform's memory for large buffers: the pixel arenas, whose huge
// pages fault in once per 2 MiB and are kept from load to load, and fresh
// buffers faulted in at once.
#pragma once

#include "platform/core/pagePrefault.h"
#include "platform/core/pixelArena.h"

// Threads and time: threads, mutexes, the tick and Sleep, and the kernel
// handle table they live in, under their platform names.
#pragma once

#include "platform/core/kernelHandles.h"
#include "platform/software/threads.h"

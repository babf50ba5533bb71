// Running a peer once in a child process, to learn whether it survives a
// file: a peer library that crashes on a stream (stb_image reads freed
// memory on some frames with disposal 3) must not end the whole benchmark.
#pragma once

#include <functional>

// True when `run` returned normally in a child process made for it; false
// when the child died of a signal, or could not be made.
bool survivesInChild(const std::function<void()>& run);

// The floor of a standard playback tick: what no player can do without to
// show the next frame, frame after frame in the tick's order: decoding the
// frame's images (our decoder), writing their 4 bytes a pixel onto the
// canvas at memory speed (a memcpy of each image's rows from a block of
// ready pixels, standing for painting through the palette), and copying the
// rectangle they cover to a window. No disposal, no transparency, no
// palette lookup: a lower bound.
#pragma once

#include <benchmark/benchmark.h>

void tickFloor(benchmark::State& state, const char* fileName);

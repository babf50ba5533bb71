// The floor of a standard playback tick: what any player must do to show
// the next frame, done as plainly as it can be, frame after frame in the
// tick's order: decode the frame's images, paint their opaque pixels onto
// an RGBA canvas through their palette, and copy the rectangle they cover
// to a window. No disposal, no saved canvas, no blending: a lower bound.
#pragma once

#include <benchmark/benchmark.h>

void tickFloor(benchmark::State& state, const char* fileName);

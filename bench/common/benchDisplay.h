// Display-layer pieces the benchmark suites share.
#pragma once

#include <benchmark/benchmark.h>

#include "display/gifDisplayer.h"

// A memory surface standing in for the window or screen a displayer draws on,
// filled grey once.
struct benchSurface {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;
    benchSurface(int32_t width, int32_t height);
    ~benchSurface();
};

// Times passes of the animation thread over two loaded displayers, which it
// starts on the manual clock (so the thread sleeps between the timed passes),
// then releases; the thread has ended when it returns.
void timeAnimationPasses(benchmark::State& state, gifDisplayer& first, gifDisplayer& second);

// The files the API benchmarks run over, and the C interface's pass over
// one, shared by the static and the shared benchmark programs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <pellandor/pellandor.h>

// The benchmark set's animations and stills, and the 320-frame 1280 x 720
// screen recording whose frames change little.
inline const char* const apiBenchFiles[] = {
    "anim-320x240.gif",
    "anim-640x480.gif",
    "sprites-400x300.gif",
    "photo-1m.gif",
    "standard/screen-recording-1280x720.gif",
};

// Every frame through the C reader, on its canvas; the frames' count.
inline int cReaderPass(const std::vector<unsigned char>& bytes)
{
    pellandor_reader* reader = nullptr;
    pellandor_reader_open_bytes(bytes.data(), bytes.size(), nullptr, &reader);
    pellandor_frame frame;
    int frames = 0;
    while (pellandor_reader_next(reader, &frame) == PELLANDOR_OK) {
        benchmark::DoNotOptimize(frame.pixels);
        ++frames;
    }
    pellandor_reader_close(reader);
    return frames;
}

// A progress line for work long enough to wait on ("rendering frame 3 of
// 40"): written to standard error only when it is a terminal, rewritten in
// place with a carriage return, and cleared when the work ends, so pipes,
// files and tests never see it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

struct progressLine {
    std::FILE* stream = nullptr; // null: the line is never written
    std::string what;            // "rendering frame"
    int64_t total = 0;
    size_t shownLength = 0; // what is on the terminal now, to be blanked
    std::chrono::steady_clock::time_point lastShown;

    // On standard error when it is a terminal, else silent.
    progressLine(std::string what, int64_t total);
    // On `stream`, or nowhere when it is null.
    progressLine(std::FILE* stream, std::string what, int64_t total);
    virtual ~progressLine() { clear(); }

    // `done` of `total` steps are done: shown at once the first time and
    // for the last step, in between at most ten times a second.
    void update(int64_t done);
    // Blanks the line and puts the cursor back at its start.
    void clear();
};

// The viewer's status line: what matters first (the frame, its delay, the
// true scale, the play), then the file's name, shortened in the middle to
// the room there is; a damaged file says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct viewStatus {
    int32_t frame = 0, frames = 0; // frame counts from 0
    uint32_t delayMs = 0;
    int32_t percent = 100;
    int32_t play = 1;
    bool paused = false;
    double speed = 1; // shown when not 1
    size_t warnings = 0;
    std::string name;    // the file's name, without its folder
    size_t index = 0;    // of the file in the list, from 0
    size_t files = 1;    // in the list
    std::string problem; // why the file is not shown ("" when it is)
};

// How wide a text is drawn, in pixels.
using textWidth = std::function<int32_t(const std::string&)>;

// The line for `status` within `room` pixels: the name is cut in its middle
// (at whole characters, "…" standing for what is left out) until the line
// fits, down to nothing of it but the "…".
std::string viewStatusLine(const viewStatus& status, int32_t room, const textWidth& width);

// `text` cut in the middle to at most `keep` characters (UTF-8 sequences)
// with "…" in place of the rest; `text` itself when it has no more.
std::string shortenedInTheMiddle(const std::string& text, size_t keep);

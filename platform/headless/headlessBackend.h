// The headless screen backend: nothing is shown anywhere; the screen stays
// an in-memory surface, and input is what the caller injects. Tests (and
// tools that run a program without a display) drive it through the hooks
// below, from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/screen/screenBackend.h"

extern const screenBackend headlessScreenBackend;

// ---- Input ----------------------------------------------------------------

// A key pressed and released, with the modifiers held meanwhile.
void headlessKey(uint32_t virtualKey, bool control = false, bool shift = false, bool alt = false);
// A left click (press and release) at a screen pixel.
void headlessClick(int32_t x, int32_t y);
// The user turns the screen.
void headlessRotate();

// Blocks until the screen's thread has taken every event injected so far
// (and every wake), has presented the screen as it stands, and is waiting
// for input with nothing left to do. False
// if that did not happen within `realTimeoutMs` of real time (a guard that
// makes a broken test fail instead of hang).
bool headlessWaitIdle(uint32_t realTimeoutMs = 10000);

// ---- What was presented ---------------------------------------------------

struct headlessFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top-down
    uint64_t presentCount = 0;
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
headlessFrame headlessPresented();
int headlessRaiseCount();

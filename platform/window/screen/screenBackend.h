// What a screen backend provides to the window system: a place to show the
// emulated handheld screen and a source of input. The window system draws
// the whole screen into a software surface and hands finished pixels over;
// backends only present them and report what the user did.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/winTypes.h"

enum class inputKind : uint8_t {
    none,
    keyDown, // virtualKey set (VK_ codes; letters and digits as their ASCII capitals)
    keyUp,
    character, // character set: text typed, after keyboard layout
    mouseDown, // x, y in screen pixels; button 0 left
    mouseUp,
    mouseMove,
    rotate,  // the user asked to turn the screen between portrait and landscape
    quit,    // the desktop window was closed
    wake,    // woken by screenBackend::wake from another thread
    resized, // the user gave a resizable presentation a new size: x, y are its width and height
    wheel,   // the mouse wheel turned over screen pixel x, y: `wheel` notches, positive away from the user
};

struct inputEvent {
    inputKind kind = inputKind::none;
    uint32_t virtualKey = 0;
    char16_t character = 0;
    bool shift = false, control = false, alt = false;
    int32_t x = 0, y = 0;
    int32_t button = 0;
    int32_t wheel = 0;
};

struct screenBackend {
    const char* name;
    const char* description;
    // Opens the presentation for a screen of width x height pixels; false
    // when this backend cannot work here (no display, say). Nothing shows
    // on a desktop before the first present: a program that leaves before
    // drawing (a second instance) never flashes a window.
    bool (*open)(int32_t width, int32_t height);
    void (*close)();
    // The screen changed size (rotation).
    void (*resize)(int32_t width, int32_t height);
    // Shows the screen; pixels are 0x00RRGGBB, `pitch` in pixels.
    void (*present)(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
    void (*setTitle)(const char* utf8Title);
    // Waits up to timeoutMs (0: just polls) for input; false when none came.
    bool (*waitInput)(inputEvent* event, uint32_t timeoutMs);
    // Makes a waitInput on another thread return (with inputKind::wake).
    void (*wake)();
    // Brings the presentation to the front of the desktop.
    void (*raise)();
    // Where programs on this backend meet as instances of one another: a
    // desktop backend names its desktop. Null for a backend whose screen is
    // private to its process (each process is then a scope of its own).
    std::string (*instanceScope)();
    // The largest screen the desktop shows pixel for pixel (owner thread);
    // false when there is no desktop behind the backend.
    bool (*desktopArea)(int32_t* width, int32_t* height);
    // Lets the user resize the presentation (owner thread): each new size
    // then comes as inputKind::resized, and a size asked for that the
    // desktop cannot show whole is cut to it (and reported the same way)
    // instead of scaled down. Null where the backend has no such thing.
    void (*allowResizing)(bool allow);
    // Shows the presentation full screen on its display, or back in its
    // window (owner thread); false when it cannot. Null: never.
    bool (*setFullScreen)(bool on);
};

// Copies `height` rows of `width` pixels that lie `pitch` pixels apart into
// `out`, packed row after row: how a frame handed to present() is kept.
inline void packPixelRows(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                          std::vector<uint32_t>* out)
{
    out->resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out->data() + size_t(y) * size_t(width), pixels + size_t(y) * size_t(pitch),
                    size_t(width) * 4);
}

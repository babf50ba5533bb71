// The SDL2 screen backend: one desktop window showing the emulated screen
// through its window surface, scaled down (bilinear) only when the desktop is
// too small, or, once resizing is allowed, taking whatever size the user
// gives the window (the screen follows it). The window opens centred on its
// display and, when the screen changes size, keeps its place, moving only
// as far as it must to stay wholly on the display. Input comes from SDL's event queue; wakes and presents from
// other threads arrive there as user events, so the owner thread only ever
// waits in one place.
#include "platform/sdl/sdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef PELLANDOR_SDL_XLIB
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/wideString.h"
#include "platform/sdl/sdlKeys.h"

namespace {

struct sdlState {
    // Owned by the thread that opened the window.
    SDL_Window* window = nullptr;
    std::thread::id owner;
    std::deque<inputEvent> pending;
    std::string title = "PellandorPPC";
    int32_t screenWidth = 0, screenHeight = 0;
    bool resizable = false;  // the screen follows the window's size
    bool fullScreen = false; // asked for by the program
    SDL_Rect windowed{};     // the window's place and size before full screen

    // Shared with presenting and waking threads, under `lock`.
    std::mutex lock;
    bool open = false;
    uint32_t wakeEvent = 0;    // SDL user event type: wake()
    uint32_t presentEvent = 0; // SDL user event type: a frame waits in `frame`
    bool wakePending = false, presentPending = false;
    std::vector<uint32_t> frame; // the latest screen, tightly packed
    int32_t frameWidth = 0, frameHeight = 0;
};

sdlState& state()
{
    static sdlState instance;
    return instance;
}

// Owner thread: the part of the window's display (the first before there is
// a window) the window may take.
SDL_Rect displayArea(const sdlState& s)
{
    int display = s.window ? std::max(SDL_GetWindowDisplayIndex(s.window), 0) : 0;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0)
        return usable;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0)
        return SDL_Rect{0, 0, mode.w, mode.h};
    return SDL_Rect{0, 0, INT32_MAX / 2, INT32_MAX / 2};
}

sdlWindowSize desktopArea()
{
    SDL_Rect area = displayArea(state());
    return {area.w, area.h};
}

sdlWindowSize currentWindowSize(sdlState& s)
{
    sdlWindowSize size;
    if (s.window)
        SDL_GetWindowSize(s.window, &size.width, &size.height);
    return size;
}

// Owner thread: copies the latest frame to the window and shows it.
void showFrame(sdlState& s)
{
    if (!s.window)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(s.window);
    if (!target)
        return;
    {
        std::lock_guard<std::mutex> held(s.lock);
        s.presentPending = false;
        if (s.frame.empty())
            return;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(s.frame.data(), s.frameWidth, s.frameHeight, 32,
                                                                 s.frameWidth * 4, SDL_PIXELFORMAT_RGB888);
        if (!source)
            return;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        if (source->w == target->w && source->h == target->h) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
        } else {
            // The bilinear stretch wants one format on both sides.
            if (target->format->format == SDL_PIXELFORMAT_RGB888) {
                SDL_SoftStretchLinear(source, nullptr, target, nullptr);
            } else if (SDL_Surface* scaled =
                           SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, SDL_PIXELFORMAT_RGB888)) {
                SDL_SoftStretchLinear(source, nullptr, scaled, nullptr);
                SDL_BlitSurface(scaled, nullptr, target, nullptr);
                SDL_FreeSurface(scaled);
            }
        }
        SDL_FreeSurface(source);
    }
    // Mapped with its first frame, not when opened: a program that leaves
    // before it shows anything (a second instance) never flashes a window.
    if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_HIDDEN)
        SDL_ShowWindow(s.window);
    SDL_UpdateWindowSurface(s.window);
}

// Puts the window at `size`: centred on its display before it was ever
// shown, else where it is, moved only as far as it must to lie wholly on
// the display (its frame too, where the desktop says how wide that is).
void placeWindow(sdlState& s, sdlWindowSize size)
{
    SDL_SetWindowSize(s.window, size.width, size.height);
    SDL_Rect area = displayArea(s);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    int x, y;
    if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_HIDDEN) {
        x = area.x + (area.w - size.width) / 2;
        y = area.y + (area.h - size.height) / 2;
    } else {
        SDL_GetWindowPosition(s.window, &x, &y);
    }
    sdlPlacement placed = sdlKeepOnDisplay(
        {x, y}, size, sdlArea{area.x + left, area.y + top, area.w - left - right, area.h - top - bottom});
    SDL_SetWindowPosition(s.window, placed.x, placed.y);
}

void fitWindow(sdlState& s)
{
    if (s.fullScreen)
        return;
    sdlWindowSize area = desktopArea();
    sdlWindowSize size = sdlFitScreen(s.screenWidth, s.screenHeight, area.width, area.height);
    if (s.resizable) {
        // Cut to the room rather than scaled: the screen takes the size the
        // window could have, so it is shown pixel for pixel.
        size = {std::min(s.screenWidth, std::max<int32_t>(area.width - sdlDecorationWidth, 1)),
                std::min(s.screenHeight, std::max<int32_t>(area.height - sdlDecorationHeight, 1))};
        if (size.width != s.screenWidth || size.height != s.screenHeight)
            s.pending.push_back(
                inputEvent{inputKind::resized, 0, 0, false, false, false, size.width, size.height});
    }
    placeWindow(s, size);
}

// Where no display is found, SDL falls back to drivers that show nothing
// ("offscreen"); a window there would be invisible, so only a driver asked
// for by name (SDL_VIDEODRIVER) counts then.
bool showsOnADesktop()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && std::strstr(asked, driver) != nullptr;
}

#ifdef PELLANDOR_SDL_XLIB
XErrorHandler previousXErrorHandler = nullptr;
constexpr unsigned char sendEventRequest = 25; // X_SendEvent in the X protocol

// SDL wakes its waiting thread by sending an event to the window over a
// second connection. A wake-up sent just before the window is destroyed can
// reach the server after it, on that other connection: BadWindow, reported
// when SDL closes the connection, and Xlib's default handler ends the process
// with 1. Nobody is left to wake then, so that one error is dropped.
int forgiveLateWakeups(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == sendEventRequest)
        return 0;
    return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}
#endif

// The name the program was started by (argv[0], without its folder): the
// desktop files the window under it, so a program run on another's behalf
// (gifframes play becoming gifframes-play) shows as the one the user called.
std::string startedAsName()
{
    std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (!file)
        return "";
    std::string first;
    for (int c = std::fgetc(file); c != EOF && c != 0; c = std::fgetc(file))
        first.push_back(char(c));
    std::fclose(file);
    size_t slash = first.rfind('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

bool sdlOpen(int32_t width, int32_t height)
{
    sdlState& s = state();
    if (width <= 0 || height <= 0)
        return false;
    if (s.window) {
        s.screenWidth = width;
        s.screenHeight = height;
        fitWindow(s);
        return true;
    }
    // Without a driver asked for by name and with no X or Wayland display
    // named, there is no desktop to show on: say so without waking SDL,
    // whose probing would print the Wayland library's complaints.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    // SIGINT and SIGTERM stay with the program; a click on an inactive
    // window is a click, as on the handheld's touch screen.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_PING, "0");
    // The plain X11 framebuffer: no GL context, which a virtual X server may lack.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL takes the X11 window class from the environment only; one the
    // user set stays.
    if (std::string name = startedAsName(); !name.empty())
        setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), 0);
#ifdef PELLANDOR_SDL_XLIB
    // Before SDL starts: SDL chains to the handler it finds and puts it back
    // before closing its connections, where the late error surfaces.
    if (!previousXErrorHandler)
        previousXErrorHandler = XSetErrorHandler(forgiveLateWakeups);
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    if (!showsOnADesktop()) {
        SDL_Quit();
        return false;
    }
    uint32_t userEvents = SDL_RegisterEvents(2);
    if (userEvents == uint32_t(-1)) {
        SDL_Quit();
        return false;
    }
    sdlWindowSize area = desktopArea();
    sdlWindowSize size = sdlFitScreen(width, height, area.width, area.height);
    s.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                size.height, SDL_WINDOW_HIDDEN);
    if (!s.window) {
        SDL_Quit();
        return false;
    }
    s.owner = std::this_thread::get_id();
    s.screenWidth = width;
    s.screenHeight = height;
    s.pending.clear();
    std::lock_guard<std::mutex> held(s.lock);
    s.wakeEvent = userEvents;
    s.presentEvent = userEvents + 1;
    s.wakePending = s.presentPending = false;
    s.open = true;
    return true;
}

void sdlClose()
{
    sdlState& s = state();
    if (!s.window)
        return;
    {
        std::lock_guard<std::mutex> held(s.lock);
        s.open = false;
        s.frame.clear();
        s.frameWidth = s.frameHeight = 0;
    }
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.pending.clear();
    SDL_Quit();
}

void sdlResize(int32_t width, int32_t height)
{
    sdlState& s = state();
    if (!s.window || width <= 0 || height <= 0)
        return;
    s.screenWidth = width;
    s.screenHeight = height;
    fitWindow(s);
}

void sdlPresent(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    sdlState& s = state();
    if (!pixels || width <= 0 || height <= 0 || pitch < width)
        return;
    bool onOwner;
    {
        std::lock_guard<std::mutex> held(s.lock);
        if (!s.open)
            return;
        packPixelRows(pixels, width, height, pitch, &s.frame);
        s.frameWidth = width;
        s.frameHeight = height;
        onOwner = s.owner == std::this_thread::get_id();
        if (!onOwner && !s.presentPending) {
            SDL_Event e = {};
            e.type = s.presentEvent;
            s.presentPending = SDL_PushEvent(&e) == 1;
        }
    }
    if (onOwner)
        showFrame(s);
}

void sdlSetTitle(const char* utf8Title)
{
    sdlState& s = state();
    s.title = utf8Title ? utf8Title : "";
    if (s.window)
        SDL_SetWindowTitle(s.window, s.title.c_str());
}

void sdlRaise()
{
    sdlState& s = state();
    if (!s.window || (SDL_GetWindowFlags(s.window) & SDL_WINDOW_HIDDEN))
        return;
    if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(s.window);
    SDL_RaiseWindow(s.window);
}

// Programs meet on the X or Wayland display they show on.
std::string sdlInstanceScope()
{
    const char* display = std::getenv("DISPLAY");
    return std::string("sdl:") + (display ? display : "");
}

void sdlWake()
{
    sdlState& s = state();
    std::lock_guard<std::mutex> held(s.lock);
    if (!s.open || s.wakePending)
        return;
    SDL_Event e = {};
    e.type = s.wakeEvent;
    s.wakePending = SDL_PushEvent(&e) == 1;
}

void setModifiers(inputEvent& event, uint16_t mod)
{
    event.shift = (mod & KMOD_SHIFT) != 0;
    event.control = (mod & KMOD_CTRL) != 0;
    event.alt = (mod & KMOD_ALT) != 0;
}

void mouseEvent(sdlState& s, inputKind kind, int32_t x, int32_t y, uint8_t button)
{
    inputEvent event;
    event.kind = kind;
    sdlWindowToScreen(x, y, currentWindowSize(s), s.screenWidth, s.screenHeight, &event.x, &event.y);
    event.button = button == SDL_BUTTON_RIGHT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : 0;
    setModifiers(event, uint16_t(SDL_GetModState()));
    s.pending.push_back(event);
}

// Owner thread: turns one SDL event into none, one or several input events.
void translate(sdlState& s, const SDL_Event& e)
{
    uint32_t wakeEvent, presentEvent;
    {
        std::lock_guard<std::mutex> held(s.lock);
        wakeEvent = s.wakeEvent;
        presentEvent = s.presentEvent;
        if (e.type == wakeEvent)
            s.wakePending = false;
    }
    if (e.type == wakeEvent) {
        s.pending.push_back(inputEvent{inputKind::wake});
        return;
    }
    if (e.type == presentEvent) {
        showFrame(s);
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        s.pending.push_back(inputEvent{inputKind::quit});
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            s.pending.push_back(inputEvent{inputKind::quit});
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            sdlWindowSize size = currentWindowSize(s);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && s.resizable &&
                (size.width != s.screenWidth || size.height != s.screenHeight))
                s.pending.push_back(
                    inputEvent{inputKind::resized, 0, 0, false, false, false, size.width, size.height});
            showFrame(s);
        }
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0)
            break;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        mouseEvent(s, inputKind::wheel, x, y, 0);
        s.pending.back().wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.keysym.sym == SDLK_F2) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat)
                s.pending.push_back(inputEvent{inputKind::rotate});
            break;
        }
        uint32_t key = sdlVirtualKey(e.key.keysym.sym);
        if (!key)
            break;
        inputEvent event;
        event.kind = e.type == SDL_KEYDOWN ? inputKind::keyDown : inputKind::keyUp;
        event.virtualKey = key;
        setModifiers(event, e.key.keysym.mod);
        s.pending.push_back(event);
        break;
    }
    case SDL_TEXTINPUT: {
        uint16_t mod = uint16_t(SDL_GetModState());
        for (char16_t unit : widen(e.text.text)) {
            inputEvent event;
            event.kind = inputKind::character;
            event.character = unit;
            setModifiers(event, mod);
            s.pending.push_back(event);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;
        mouseEvent(s, e.type == SDL_MOUSEBUTTONDOWN ? inputKind::mouseDown : inputKind::mouseUp, e.button.x,
                   e.button.y, e.button.button);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            break;
        mouseEvent(s, inputKind::mouseMove, e.motion.x, e.motion.y, SDL_BUTTON_LEFT);
        break;
    default:
        break;
    }
}

// SDL_PollEvent stops at a marker that an earlier wait may have left in the
// queue, even with events queued behind it; peeking after a pump does not.
int pollEvent(SDL_Event* e)
{
    SDL_PumpEvents();
    return SDL_PeepEvents(e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool takePending(sdlState& s, inputEvent* event)
{
    if (s.pending.empty())
        return false;
    *event = s.pending.front();
    s.pending.pop_front();
    return true;
}

bool sdlWaitInput(inputEvent* event, uint32_t timeoutMs)
{
    sdlState& s = state();
    if (takePending(s, event))
        return true;
    if (!s.window)
        return false;
    const bool forever = timeoutMs == INFINITE;
    const uint64_t deadline = SDL_GetTicks64() + (forever ? 0 : timeoutMs);
    for (;;) {
        SDL_Event e;
        int got;
        uint64_t now = SDL_GetTicks64();
        if (forever)
            got = SDL_WaitEvent(&e);
        else if (now >= deadline)
            got = pollEvent(&e);
        else
            got = SDL_WaitEventTimeout(&e, int(std::min<uint64_t>(deadline - now, INT_MAX)));
        if (got) {
            translate(s, e);
            if (takePending(s, event))
                return true;
            continue;
        }
        if (forever || SDL_GetTicks64() >= deadline)
            return false;
    }
}

void sdlAllowResizing(bool allow)
{
    sdlState& s = state();
    s.resizable = allow;
    if (!s.window)
        return;
    SDL_SetWindowResizable(s.window, allow ? SDL_TRUE : SDL_FALSE);
    if (allow)
        SDL_SetWindowMinimumSize(s.window, 160, 120);
}

// Full screen as the desktop's window manager makes it, and, for a desktop
// without one (which leaves the window as it was), the window itself made
// borderless over the whole display; back again, the window where it was.
bool sdlSetFullScreen(bool on)
{
    sdlState& s = state();
    if (!s.window || on == s.fullScreen)
        return s.window != nullptr;
    if (on) {
        SDL_GetWindowPosition(s.window, &s.windowed.x, &s.windowed.y);
        SDL_GetWindowSize(s.window, &s.windowed.w, &s.windowed.h);
        SDL_Rect display;
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(s.window), 0), &display) != 0)
            return false;
        s.fullScreen = true;
        SDL_SetWindowBordered(s.window, SDL_FALSE);
        SDL_SetWindowPosition(s.window, display.x, display.y);
        SDL_SetWindowSize(s.window, display.w, display.h);
        SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return true;
    }
    s.fullScreen = false;
    SDL_SetWindowFullscreen(s.window, 0);
    SDL_SetWindowBordered(s.window, SDL_TRUE);
    SDL_SetWindowSize(s.window, s.windowed.w, s.windowed.h);
    SDL_SetWindowPosition(s.window, s.windowed.x, s.windowed.y);
    return true;
}

bool sdlDesktopArea(int32_t* width, int32_t* height)
{
    if (!state().window)
        return false;
    sdlWindowSize area = desktopArea();
    *width = std::max<int32_t>(area.width - sdlDecorationWidth, 1);
    *height = std::max<int32_t>(area.height - sdlDecorationHeight, 1);
    return true;
}

} // namespace

const screenBackend sdlScreenBackend = {
    "sdl",
    "a desktop window through SDL2",
    sdlOpen,
    sdlClose,
    sdlResize,
    sdlPresent,
    sdlSetTitle,
    sdlWaitInput,
    sdlWake,
    sdlRaise,
    sdlInstanceScope,
    sdlDesktopArea,
    sdlAllowResizing,
    sdlSetFullScreen,
};

sdlPlacement sdlKeepOnDisplay(sdlPlacement at, sdlWindowSize size, sdlArea area)
{
    auto keep = [](int64_t position, int64_t extent, int64_t start, int64_t room) {
        return int32_t(std::max(std::min(position, start + room - extent), start));
    };
    return {keep(at.x, size.width, area.x, area.width), keep(at.y, size.height, area.y, area.height)};
}

sdlWindowSize sdlFitScreen(int32_t screenWidth, int32_t screenHeight, int32_t desktopWidth, int32_t desktopHeight)
{
    int64_t w = std::max(screenWidth, 1), h = std::max(screenHeight, 1);
    int64_t roomW = std::max<int64_t>(int64_t(desktopWidth) - sdlDecorationWidth, 1);
    int64_t roomH = std::max<int64_t>(int64_t(desktopHeight) - sdlDecorationHeight, 1);
    if (w <= roomW && h <= roomH)
        return {int32_t(w), int32_t(h)};
    // The tighter of the two directions sets the scale.
    if (roomW * h <= roomH * w)
        return {int32_t(roomW), int32_t(std::max<int64_t>(h * roomW / w, 1))};
    return {int32_t(std::max<int64_t>(w * roomH / h, 1)), int32_t(roomH)};
}

void sdlWindowToScreen(int32_t windowX, int32_t windowY, sdlWindowSize window, int32_t screenWidth,
                       int32_t screenHeight, int32_t* screenX, int32_t* screenY)
{
    auto map = [](int32_t v, int32_t from, int32_t to) {
        if (from <= 0 || to <= 0)
            return 0;
        int64_t mapped = from == to ? v : int64_t(v) * to / from;
        return int32_t(std::clamp<int64_t>(mapped, 0, to - 1));
    };
    *screenX = map(windowX, window.width, screenWidth);
    *screenY = map(windowY, window.height, screenHeight);
}

bool sdlGetWindowInfo(sdlWindowInfo* info)
{
    sdlState& s = state();
    *info = sdlWindowInfo{};
    if (!s.window)
        return false;
    SDL_GetWindowPosition(s.window, &info->x, &info->y);
    info->size = currentWindowSize(s);
    info->screen = {s.screenWidth, s.screenHeight};
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(s.window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11)
        info->x11Window = uint64_t(wm.info.x11.window);
    return true;
}

bool sdlReadWindowPixels(std::vector<uint32_t>* pixels, sdlWindowSize* size)
{
    sdlState& s = state();
    pixels->clear();
    *size = {};
    if (!s.window)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface)
        return false;
    pixels->resize(size_t(surface->w) * size_t(surface->h));
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB888, pixels->data(), surface->w * 4) != 0) {
        pixels->clear();
        return false;
    }
    for (uint32_t& p : *pixels)
        p &= 0x00FFFFFF;
    *size = {surface->w, surface->h};
    return true;
}

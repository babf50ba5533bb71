// The screen: its surface, its size and orientation, the backend that
// presents it, and the screen thread's pump that turns the backend's input
// into messages for the windows and presents what changed, at most every
// presentInterval while anything draws.
#include "platform/window/screen/screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/software/gdi.h"
#include "platform/window/controls/messageBoxes.h"
#include "platform/window/shell/shell.h"
#include "platform/window/shell/shellInternal.h"
#include "platform/window/windowSystem.h"

namespace {

// Input enters through screenPollInput, which drains what is waiting, or screenWaitForWork, which
// sleeps in the backend until the queue has work. Both pass events to handleInput, which picks a
// target under windowLock and posts a message to that window's queue. Output goes the other way:
// drawing changes the screen bitmap, and presentIfChanged hands a copy to the backend. Other
// threads leave requests in atomic flags for the screen's thread to serve. The lock is released
// before messages are posted or the backend is called, and startScreen must have run on the
// pumping thread before any of this has an effect.
constexpr auto presentInterval = std::chrono::milliseconds(30);
// The longest single wait for input, in milliseconds. It bounds how long drawing by another thread
// can go unnoticed while the screen's thread is idle.
constexpr uint32_t waitSliceMs = 30;

// Guarded by windowLock.
int32_t currentWidth = screenDefaultWidth;
int32_t currentHeight = screenDefaultHeight;
HBITMAP screenBitmap = nullptr;

// Null while no screen runs. Users load it once into a local, so that the null test and the calls
// after it use the same pointer.
std::atomic<const screenBackend*> backend{nullptr};
std::atomic<std::thread::id> screenThread{};
messageBoxHandler previousHandler = nullptr;

std::atomic<bool> raisePending{false};
std::atomic<bool> titlePending{true};

// Screen thread only.
std::string presentedTitle;
// All ones matches no ordinary change count, so the first look at the bitmap counts as a change
// and is presented.
uint64_t presentedChange = ~uint64_t(0);
std::chrono::steady_clock::time_point lastPresent{};
HWND mouseCapture = nullptr; // the window pressed on, while the button is down

// The program's main window as the desktop sees it: the topmost shown
// top-level window that is neither owned nor one of the screen's own.
windowRef mainWindowLocked()
{
    for (HWND top : topLevelOrderLocked())
        if (windowRef window = findWindowLocked(top);
            window && !window->chrome && !window->owner && windowShownLocked(*window))
            return window;
    return nullptr;
}

// Requests from other threads that only the screen's thread may carry out:
// raising the presentation and giving it the main window's title.
void serveRequests(const screenBackend* shown)
{
    // exchange clears the flag before the work is done, so a request that arrives during the work
    // stays set for the next pass.
    if (raisePending.exchange(false))
        shown->raise();
    if (titlePending.exchange(false)) {
        std::string title;
        {
            std::lock_guard<std::mutex> guard(windowLock);
            if (windowRef window = mainWindowLocked())
                title = narrow(window->text);
        }
        // The flag only says that the title may have changed; comparing the text spares the
        // backend needless calls. With no main window the title becomes empty.
        if (title != presentedTitle) {
            presentedTitle = title;
            shown->setTitle(title.c_str());
        }
    }
}

void presentIfChanged()
{
    const screenBackend* shown = backend.load();
    if (!shown)
        return;
    serveRequests(shown);
    HBITMAP bitmap;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        bitmap = screenBitmapLocked();
    }
    std::vector<uint32_t> copy;
    int32_t w = 0, h = 0;
    // When the count is the one last presented, the callback returns early and leaves the copy
    // empty, which is what skips present below. Otherwise the rows are packed without padding, so
    // the width also serves as the pitch passed to present.
    accessBitmapPixels(bitmap, false, [&](const surfacePixels& pixels) {
        if (pixels.changeCount == presentedChange)
            return;
        presentedChange = pixels.changeCount;
        w = pixels.width;
        h = pixels.height;
        packPixelRows(pixels.pixels, w, h, pixels.pitch, &copy);
    });
    // Set even when nothing was presented, so screenPollInput also spaces out its checks of an
    // unchanged screen.
    lastPresent = std::chrono::steady_clock::now();
    if (!copy.empty())
        shown->present(copy.data(), w, h, w);
}

void postInput(HWND target, UINT message, WPARAM wParam, LPARAM lParam, const inputEvent& event)
{
    HWND handle = target;
    // Takes the address of a copy, so the message below keeps the target as given. A window
    // without a queue gets nothing: the event is dropped.
    std::shared_ptr<messageQueue> queue = windowQueue(&handle);
    if (!queue)
        return;
    queuedMessage queued{MSG{target, message, wParam, lParam, 0, POINT{event.x, event.y}},
                         keyModifiers{event.shift, event.control, event.alt}};
    postToQueue(queue, queued, true);
}

// The top-level window a window belongs to, and whether input may reach it
// (a modal dialog or box disables what lies under it).
HWND rootOfLocked(HWND handle, bool* enabled)
{
    *enabled = true;
    windowRef window = findWindowLocked(handle);
    while (window) {
        // One disabled window anywhere up the parent chain is enough: an enabled button in a
        // disabled dialog yields false. The walk goes on regardless, since the caller still needs
        // the root.
        if (!window->enabled)
            *enabled = false;
        if (!window->parent) {
            // The shell's windows (a menu bar) follow the window they serve.
            if (window->chrome && window->owner)
                if (windowRef owner = findWindowLocked(window->owner); owner && !owner->enabled)
                    *enabled = false;
            return window->handle;
        }
        window = findWindowLocked(window->parent);
    }
    return nullptr;
}

void handleMouse(const inputEvent& event)
{
    UINT message = event.kind == inputKind::mouseDown ? WM_LBUTTONDOWN
                   : event.kind == inputKind::mouseUp ? WM_LBUTTONUP
                                                      : WM_MOUSEMOVE;
    // A press that the shell's menus claim ends here, so it neither activates nor presses the
    // window beneath.
    if (event.kind == inputKind::mouseDown && shellMenuClickOutside(event.x, event.y))
        return;
    HWND target, root = nullptr;
    bool enabled = true, activate = false;
    POINT origin{};
    {
        std::lock_guard<std::mutex> guard(windowLock);
        // While the button is down, the window pressed on keeps receiving the mouse even when the
        // pointer leaves it. If that window no longer exists, the one under the pointer is used
        // instead.
        target = (mouseCapture && findWindowLocked(mouseCapture)) ? mouseCapture
                                                                  : windowAtPointLocked(event.x, event.y);
        if (!target)
            return;
        HWND modalBox = openMessageBoxLocked();
        if (modalBox && target != modalBox)
            return;
        root = rootOfLocked(target, &enabled);
        windowRef window = findWindowLocked(target);
        origin = windowOriginLocked(*window);
        windowRef top = findWindowLocked(root);
        // Only a press activates, and the shell's own windows do not take activation from the
        // program. The call itself waits until the lock is released.
        activate = event.kind == inputKind::mouseDown && top && !top->chrome;
    }
    // A window that was disabled after being pressed still gets its moves and its release, so it
    // can finish the press it started.
    if (!enabled && target != mouseCapture)
        return;
    if (event.kind == inputKind::mouseDown) {
        mouseCapture = target;
        if (activate && activeWindowHandle() != root)
            activateWindow(root);
    } else if (event.kind == inputKind::mouseUp) {
        mouseCapture = nullptr;
    }
    // Read after the capture was updated, so a press already carries 1 and the release carries 0.
    WPARAM buttons = mouseCapture ? 1 : 0; // MK_LBUTTON
    // Coordinates are relative to the target's origin and signed, because a drag can leave the
    // window: pointer x 10 over an origin of 50 gives -40, stored as the word 0xFFD8.
    postInput(target, message, buttons,
              MAKELPARAM(WORD(int16_t(event.x - origin.x)), WORD(int16_t(event.y - origin.y))), event);
}

// The wheel turns for the window under the pointer, as on the desktop (not
// the focused one): WM_MOUSEWHEEL with the turn in WHEEL_DELTA units and the
// point in screen pixels.
void handleWheel(const inputEvent& event)
{
    HWND target;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        target = windowAtPointLocked(event.x, event.y);
        if (!target)
            return;
        HWND modalBox = openMessageBoxLocked();
        if (modalBox && target != modalBox)
            return;
        bool enabled = true;
        rootOfLocked(target, &enabled);
        if (!enabled)
            return;
    }
    // The turn is a signed high word; the low word, for key flags, stays 0. One notch back is
    // -120, or 0xFF88; 300 notches forward would be 36000 and are clamped to 32767 instead of
    // wrapping to a negative turn.
    const WPARAM turn = MAKEWPARAM(0, WORD(int16_t(std::clamp(event.wheel * WHEEL_DELTA, -32768, 32767))));
    postInput(target, WM_MOUSEWHEEL, turn, MAKELPARAM(WORD(int16_t(event.x)), WORD(int16_t(event.y))), event);
}

void handleInput(const inputEvent& event)
{
    switch (event.kind) {
    case inputKind::keyDown:
    case inputKind::keyUp:
    case inputKind::character: {
        HWND target;
        {
            // An open message box is modal: keys go to it, also before its
            // thread has given it the focus.
            std::lock_guard<std::mutex> guard(windowLock);
            target = openMessageBoxLocked();
            if (!target)
                target = keyTargetLocked();
        }
        if (!target)
            return;
        // The key messages carry a repeat count of 1. Key up also sets bits 30 and 31, which mark
        // a key that was down before and is now being released.
        if (event.kind == inputKind::character)
            postInput(target, WM_CHAR, event.character, 1, event);
        else if (event.kind == inputKind::keyDown)
            postInput(target, WM_KEYDOWN, event.virtualKey, 1, event);
        else
            postInput(target, WM_KEYUP, event.virtualKey, LPARAM(0xC0000001u), event);
        return;
    }
    case inputKind::mouseDown:
    case inputKind::mouseUp:
    case inputKind::mouseMove:
        handleMouse(event);
        return;
    case inputKind::wheel:
        handleWheel(event);
        return;
    case inputKind::rotate:
        rotateScreen();
        return;
    case inputKind::resized:
        resizeScreen(event.x, event.y);
        return;
    case inputKind::quit: {
        // The desktop window was closed: the program is asked to close as
        // its main window would be, or, in a modal state, to quit.
        HWND root = nullptr;
        {
            std::lock_guard<std::mutex> guard(windowLock);
            if (windowRef window = mainWindowLocked(); window && window->enabled)
                root = window->handle;
        }
        // PostQuitMessage acts on the calling thread, which here is the screen's own, so its
        // message loop is the one that ends.
        if (root)
            PostMessageW(root, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
        return;
    }
    default:
        return;
    }
}

} // namespace

HBITMAP screenBitmapLocked()
{
    // Made on first use at the current size. Setting screenBitmap to null is therefore how a
    // resize or reset gets a fresh surface.
    if (!screenBitmap)
        screenBitmap = CreateBitmap(currentWidth, currentHeight, 1, 32, nullptr);
    return screenBitmap;
}

int32_t screenWidthLocked() { return currentWidth; }

int32_t screenHeightLocked() { return currentHeight; }

void fillScreenLocked(const screenRegion& region, COLORREF color)
{
    if (region.empty())
        return;
    uint32_t pixel = pixelFromColorref(color);
    // The second argument is true where pixels are written, as here, and false in the functions
    // that only read them.
    accessBitmapPixels(screenBitmapLocked(), true, [&](const surfacePixels& target) {
        for (RECT r : region.rects) {
            // Clipping keeps the fill inside the surface: on a screen 480 wide, a rectangle from
            // 460 to 500 fills 20 pixels a row. Rows are stepped by pitch, which may exceed the
            // width.
            r = rectIntersection(r, RECT{0, 0, target.width, target.height});
            for (LONG y = r.top; y < r.bottom; ++y)
                std::fill_n(target.pixels + size_t(y) * size_t(target.pitch) + size_t(r.left),
                            size_t(r.right - r.left), pixel);
        }
    });
}

void requestScreenRaise()
{
    // The flag is set before the wake, so the woken thread finds it.
    raisePending.store(true);
    if (const screenBackend* shown = backend.load())
        shown->wake();
}

void screenTitleMayHaveChanged() { titlePending.store(true); }

bool onScreenThread() { return backend.load() && screenThread.load() == std::this_thread::get_id(); }

void wakeScreenThreadIfOwner(messageQueue& queue)
{
    const screenBackend* shown = backend.load();
    // The screen's thread sleeps in the backend's waitInput, not on its queue, so a message posted
    // to it must wake the backend. Other threads' queues need nothing from here.
    if (shown && queue.thread == screenThread.load())
        shown->wake();
}

void screenPollInput()
{
    const screenBackend* shown = backend.load();
    if (!shown)
        return;
    inputEvent event;
    while (shown->waitInput(&event, 0))
        handleInput(event);
    // Requests are served on each poll, even when the next presentation is not yet due.
    serveRequests(shown);
    if (std::chrono::steady_clock::now() - lastPresent >= presentInterval)
        presentIfChanged();
}

void screenWaitForWork(messageQueue& queue)
{
    const screenBackend* shown = backend.load();
    // Each pass presents first, then waits for at most one event, then looks at the queue again,
    // since handling that event may have posted the message the caller is waiting for.
    while (shown && !queueHasWork(queue)) {
        presentIfChanged();
        inputEvent event;
        if (shown->waitInput(&event, waitSliceMs))
            handleInput(event);
    }
}

std::vector<screenBackendEntry> screenBackends();

const screenBackend* chooseScreenBackend(const char* name, int32_t width, int32_t height)
{
    for (const screenBackendEntry& entry : screenBackends()) {
        if (name && *name && std::strcmp(name, entry.name) != 0)
            continue;
        if (entry.backend->open(width, height))
            return entry.backend;
        // A backend asked for by name is not replaced by another when it fails to open; only an
        // unnamed choice moves on to the next entry.
        if (name && *name)
            return nullptr;
    }
    return nullptr;
}

bool startScreen(const char* backendName)
{
    int32_t w, h;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        w = currentWidth;
        h = currentHeight;
    }
    const screenBackend* chosen = chooseScreenBackend(backendName, w, h);
    if (!chosen)
        return false;
    // Forgets what an earlier backend was shown, so the new one gets the whole picture and the
    // title even if neither has changed.
    presentedChange = ~uint64_t(0);
    presentedTitle.clear();
    titlePending.store(true);
    // The thread id is stored before the backend, because onScreenThread and
    // wakeScreenThreadIfOwner take a non-null backend to mean that the id is valid.
    screenThread.store(std::this_thread::get_id());
    backend.store(chosen);
    previousHandler = setMessageBoxHandler(&drawnMessageBox);
    // The title strip is a window of a system class, so the classes must be registered before it
    // is created.
    registerSystemClassesOnce();
    createTitleStrip();
    return true;
}

void stopScreen()
{
    const screenBackend* shown = backend.load();
    if (!shown)
        return;
    destroyTitleStrip();
    setMessageBoxHandler(previousHandler);
    previousHandler = nullptr;
    // Cleared before close, so that later loads find no screen rather than a closed backend.
    backend.store(nullptr);
    screenThread.store(std::thread::id{});
    shown->close();
}

const screenBackend* activeScreenBackend() { return backend.load(); }

int32_t screenWidth()
{
    std::lock_guard<std::mutex> guard(windowLock);
    return currentWidth;
}

int32_t screenHeight()
{
    std::lock_guard<std::mutex> guard(windowLock);
    return currentHeight;
}

void rotateScreen()
{
    int32_t w, h;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        w = currentHeight;
        h = currentWidth;
    }
    // Called after the block has released windowLock, which resizeScreen takes again and which is
    // not recursive. A 480 by 640 screen becomes 640 by 480.
    resizeScreen(w, h);
}

void allowScreenResizing(bool allow)
{
    const screenBackend* shown = backend.load();
    // This entry of the backend may be null, in which case the request is ignored; full screen and
    // desktop area are optional in the same way and report false.
    if (shown && shown->allowResizing)
        shown->allowResizing(allow);
}

bool setScreenFullScreen(bool on)
{
    const screenBackend* shown = backend.load();
    return shown && shown->setFullScreen && shown->setFullScreen(on);
}

bool screenDesktopArea(int32_t* width, int32_t* height)
{
    const screenBackend* shown = backend.load();
    return shown && shown->desktopArea && shown->desktopArea(width, height);
}

void resizeScreen(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    shellCloseMenus();
    std::vector<windowMove> moves;
    std::vector<HWND> topLevel;
    HBITMAP retired;
    int32_t w, h;
    {
        // Size, bitmap and layout change under one hold of the lock, so no other holder sees a new
        // size with the old surface.
        std::lock_guard<std::mutex> guard(windowLock);
        currentWidth = width;
        currentHeight = height;
        w = currentWidth;
        h = currentHeight;
        retired = screenBitmap;
        screenBitmap = nullptr;
        screenBitmapLocked();
        forgetScreenLayoutLocked();
        moves = shellLayoutForScreenLocked();
        refreshLayoutLocked();
        // The handles are collected here and messaged after the lock is released, because
        // SendMessageW runs window procedures that may need windowLock themselves.
        for (HWND top : topLevelOrderLocked())
            if (windowRef window = findWindowLocked(top); window && !window->chrome)
                topLevel.push_back(top);
    }
    DeleteObject(retired);
    if (const screenBackend* shown = backend.load())
        shown->resize(w, h);
    applyWindowMoves(moves);
    for (HWND window : topLevel)
        SendMessageW(window, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    shellChromeChanged();
}

void resetScreen()
{
    std::lock_guard<std::mutex> guard(windowLock);
    currentWidth = screenDefaultWidth;
    currentHeight = screenDefaultHeight;
    if (screenBitmap)
        DeleteObject(screenBitmap);
    // The next caller of screenBitmapLocked makes a new bitmap at the default size.
    screenBitmap = nullptr;
    forgetScreenLayoutLocked();
    refreshLayoutLocked();
}

screenSnapshot captureScreen()
{
    screenSnapshot snapshot;
    HBITMAP bitmap;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        bitmap = screenBitmapLocked();
    }
    accessBitmapPixels(bitmap, false, [&](const surfacePixels& pixels) {
        snapshot.width = pixels.width;
        snapshot.height = pixels.height;
        // Packing drops any row padding, which screenSnapshot::at relies on when it indexes by
        // width.
        packPixelRows(pixels.pixels, pixels.width, pixels.height, pixels.pitch, &snapshot.pixels);
    });
    return snapshot;
}

uint32_t screenPixel(int32_t x, int32_t y)
{
    HBITMAP bitmap;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        bitmap = screenBitmapLocked();
    }
    uint32_t pixel = 0;
    accessBitmapPixels(bitmap, false, [&](const surfacePixels& pixels) {
        // The bounds are checked against the bitmap itself, and a point outside leaves the pixel
        // 0. With a pitch of 480, the point 2, 3 is element 1442.
        if (x >= 0 && y >= 0 && x < pixels.width && y < pixels.height)
            pixel = pixels.pixels[size_t(y) * size_t(pixels.pitch) + size_t(x)];
    });
    return pixel;
}

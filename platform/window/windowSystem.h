// Inside the window system: the window and class tables, the per-thread
// message queues and the screen state they share. One lock (`windowLock`)
// guards the tables and every window's fields; window procedures are always
// called with it released. The software surfaces' own locks come after it.
//
// Sections:
//   Windows, classes and queues: the records, the tables, lookups, posting
//   Moves and activation: geometry changed together, z-order, the active window
//   The screen: its surface, strips and the screen thread's pump
//   Drawing: text, frames and buttons for the controls and the shell
//   Across processes: system classes, class names, single instance, raising
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/wideString.h"
#include "platform/software/surfaceAccess.h"
#include "platform/window/controls/dialogs.h"
#include "platform/window/windows/region.h"
#include "platform/window/window.h"

// ---- Windows, classes and queues ----

// Per-window state of a control or of the shell's own windows.
struct windowExtra {
    virtual ~windowExtra() = default;
};

struct windowClassEntry {
    WNDCLASSW info{};
    wideString name;
    ATOM atom = 0;
};

// Modifier keys as they stood when an input message was queued.
struct keyModifiers {
    bool shift = false, control = false, alt = false;
};

struct queuedMessage {
    MSG msg{};
    keyModifiers modifiers;
};

struct sentMessage {
    std::mutex lock;
    std::condition_variable finished;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

struct messageQueue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<queuedMessage> posted;
    std::deque<queuedMessage> input;
    std::deque<std::shared_ptr<sentMessage>> sent;
    bool quitPosted = false;
    int quitCode = 0;
    bool paintHint = false; // some window of this queue may have something to paint
    bool closed = false;    // its thread has ended
    std::thread::id thread;
};

struct windowObject {
    HWND handle = nullptr;
    std::shared_ptr<windowClassEntry> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // child windows: the window whose client area holds this one
    HWND owner = nullptr;  // top-level windows: the window they belong to
    RECT rect{};           // children: in the parent's client coordinates; others: screen
    wideString text;
    WORD id = 0;
    HINSTANCE instance = nullptr;
    bool visible = false;
    bool enabled = true;
    bool destroyed = false;
    bool topmost = false; // kept above the ordinary windows (title strip, boxes, popups)
    bool chrome = false;  // the screen's own windows: never active, never found
    screenRegion update;  // client coordinates
    bool erase = false;
    screenRegion lastVisible; // screen coordinates, as the view was last given
    POINT lastOrigin{};
    bool viewSet = false;
    std::vector<HWND> children; // z-order, top first
    surfaceView* view = nullptr;
    std::shared_ptr<messageQueue> queue;
    LONG_PTR userData = 0;
    std::unique_ptr<windowExtra> extra;
    // Dialogs.
    DLGPROC dialogProcedure = nullptr;
    bool isDialog = false;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
    LONG_PTR messageResult = 0; // DWL_MSGRESULT
    int fontPoints = 0;
    wideString fontName;
    bool doneButton = false; // the title strip shows an OK button for it
    bool fullScreen = false; // kept between the title strip and the menu bar
};

typedef std::shared_ptr<windowObject> windowRef;

// A window's client area in its own coordinates: (0, 0) to its size.
inline RECT clientRectLocked(const windowObject& window)
{
    return RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
}

// The client point a mouse message carries in lParam (signed 16-bit x, y).
inline POINT pointFromLParam(LPARAM lParam)
{
    return POINT{int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))};
}

extern std::mutex windowLock;

// Looks a window up by handle (the lowest bit ignored); null when stale.
windowRef findWindowLocked(HWND window);
windowRef findWindow(HWND window);

// How a platform call begins: windowLock taken and the window a handle
// names looked up, null when it is gone (the caller gives up then). The
// lock is held until this goes out of scope.
class lockedWindow {
public:
    explicit lockedWindow(HWND handle) : guard(windowLock), ref(findWindowLocked(handle)) { }
    virtual ~lockedWindow() = default;
    explicit operator bool() const { return ref != nullptr; }
    windowObject* operator->() const { return ref.get(); }
    windowObject& operator*() const { return *ref; }
    const windowRef& get() const { return ref; }

private:
    std::lock_guard<std::mutex> guard;
    windowRef ref;
};
// All live windows, top-level first in z-order with each one's children
// after it, top first.
std::vector<windowRef> allWindowsLocked();
// The top-level windows, top first.
std::vector<HWND>& topLevelOrderLocked();

// The queue of the calling thread, made on first use.
std::shared_ptr<messageQueue> currentQueue();
// The queue of a window's thread, *window made the window's own handle;
// null when the window is gone.
std::shared_ptr<messageQueue> windowQueue(HWND* window);
// Makes PostMessageW post to the windows' queues; done when the first window
// is made, since there is nothing to post to before.
void installWindowPosting();
// Appends a posted or an input message and wakes the queue's thread.
void postToQueue(const std::shared_ptr<messageQueue>& queue, const queuedMessage& message, bool isInput);
// Calls a window's procedure (or dialog procedure) with no lock held.
LRESULT callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Screen position of a window's client (0, 0) and its rectangle on the screen.
POINT windowOriginLocked(const windowObject& window);
RECT windowScreenRectLocked(const windowObject& window);
bool windowShownLocked(const windowObject& window); // it and every ancestor visible
// Gives every window's view its visible part of the screen again, adding
// what became visible to its update region. Call after any change of
// position, size, z-order, visibility or screen size.
void refreshLayoutLocked();
// The same, keeping the update region of `keepUpdate` as it is (a move
// without repainting).
void refreshLayoutLocked(HWND keepUpdate);
// Makes the next refresh treat every window and the desktop as newly shown.
void forgetScreenLayoutLocked();
// Adds a region (client coordinates) to a window's update region and wakes
// the window's thread so that it paints.
void invalidateLocked(windowObject& window, const screenRegion& region, bool erase);
void wakeQueue(messageQueue& queue);
// A queue belonging to the screen's thread is also woken out of the backend.
void wakeScreenThreadIfOwner(messageQueue& queue);
bool queueHasWork(messageQueue& queue);
// The modifier keys of the input message the calling thread took last.
keyModifiers currentKeyModifiers();

// ---- Moves and activation ----

// Moves, sizes, shows, hides and restacks windows together, then sends
// WM_MOVE and WM_SIZE to those that changed. False, changing nothing, when
// one of the windows is gone.
struct windowMove {
    HWND window = nullptr;
    HWND insertAfter = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    UINT flags = 0;
};
bool applyWindowMoves(const std::vector<windowMove>& moves);
// The deepest shown window at a screen point; the window keys go to.
HWND windowAtPointLocked(LONG x, LONG y);
HWND keyTargetLocked();
// To the top of its layer (topmost windows stay above).
void raiseWindowLocked(windowObject& window);

// Activation: the active window gets WM_ACTIVATE; the title strip follows it.
void activateWindow(HWND window);
// The window that takes activation when the active one goes: the topmost
// shown, enabled window that is not one of the screen's own; null if none.
HWND nextActiveWindowLocked();
HWND activeWindowHandle();
HWND activeWindowLocked();
void forgetWindowForActivation(HWND window);

// ---- The screen ----

// The screen: its surface (the view target) and the strips at its edges.
HBITMAP screenBitmapLocked();
// Fills screen rectangles directly (the desktop behind every window).
void fillScreenLocked(const screenRegion& region, COLORREF color);
constexpr COLORREF screenDesktopColor = 0x00303030;
int32_t screenWidthLocked();
int32_t screenHeightLocked();
// True when the calling thread pumps the backend's input and presents.
bool onScreenThread();
// The screen thread's wait for work: pumps input and presents meanwhile.
// `hasWork` is checked under the queue's lock.
void screenWaitForWork(messageQueue& queue);
// Pumps pending input without waiting (screen thread only).
void screenPollInput();
// Something visible about the shell changed (active window, its title).
void shellChromeChanged();

// ---- Drawing ----

// Text and image drawing on a device context, for the controls and the
// shell's own windows.
enum class labelAlign : uint8_t { left, center, right };
struct labelStyle {
    int32_t points = 8;
    bool bold = false;
    labelAlign align = labelAlign::left;
    bool wrap = false;   // break into lines at the box's width
    bool middle = false; // centred vertically (single line)
    // Wrapped text that does not fit the box is drawn smaller, down to two
    // thirds of its size: the stand-in face is wider than the handheld's.
    bool shrinkToFit = false;
    // When set, the text is drawn at exactly this many pixels, without
    // shrinking: how the statics of one dialog share one size.
    int32_t pixelSize = 0;
};
// Fills `box` (dc coordinates) with `background` and draws `text` in it.
void drawLabel(HDC dc, const RECT& box, COLORREF background, COLORREF color, std::u16string_view text,
               const labelStyle& style);
// The pixel size `text` is drawn at in a box of width x height: the style's
// own, or with shrinkToFit the largest down to two thirds of it at which
// the wrapped text fits (the smallest when none does).
int32_t fittedLabelPixels(LONG width, LONG height, std::u16string_view text, const labelStyle& style);
// Width of text in pixels at a style's size.
int32_t measureLabel(std::u16string_view text, const labelStyle& style);
void fillDcRect(HDC dc, const RECT& rect, COLORREF color);
// A one-pixel frame inside `rect`.
void frameDcRect(HDC dc, const RECT& rect, COLORREF color);
// A button: a one-pixel `frame` inside `box`, the label on `face` within it.
void drawFramedLabel(HDC dc, const RECT& box, COLORREF frame, COLORREF face, COLORREF color,
                     std::u16string_view text, const labelStyle& style);
COLORREF systemColor(int index);

// ---- Across processes ----

// The classes that the system itself registers (controls, the shell's windows).
void registerSystemClassesOnce();
ATOM registerClassEntry(const WNDCLASSW* windowClass);
// Class names match without regard to ASCII case.
bool sameClassName(const wideString& a, LPCWSTR b);

// Top-level windows with a class and a title can be found from other
// processes (FindWindowW) and raised by them (SetForegroundWindow).
void registerInstanceWindow(HWND window);
void unregisterInstanceWindow(HWND window);
// The name of the socket file a window of this class and title listens on
// in this process's scope, and its path in the user's private folder ("" when
// there is none to be had).
std::string instanceEndpointName(const wideString& className, const wideString& title);
std::string instanceEndpointPath(const wideString& className, const wideString& title);
// Brings a window of this process to the front: itself, or the window it
// owns that takes input in its place (a modal dialog), and the screen.
void raiseLocalWindow(HWND window);
// Asks the screen's thread to bring the backend's presentation forward.
void requestScreenRaise();
// The desktop window's title follows the main window's.
void screenTitleMayHaveChanged();

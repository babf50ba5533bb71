// Window classes and windows: registration, creation and destruction, the
// window table behind the handles, the walk of the window tree, text,
// enabling and the default window procedure. Geometry and the screen layout
// are in layout.cpp.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/core/handleTable.h"
#include "platform/software/gdi.h"
#include "platform/window/screen/screen.h"
#include "platform/window/windowSystem.h"

// Keeps the window classes and the windows behind HWND values, and runs a window's life from
// creation to destruction. A handle packs a slot and a generation of one table; lookups unpack it
// and refuse windows marked destroyed. This mutex guards the tables, and the functions here whose
// names end in Locked expect the caller to hold it already. It is not recursive, so creation,
// destruction and enabling change state in short locked blocks and send their messages outside
// them, because a window procedure may call straight back into these functions.
std::mutex windowLock;

namespace {

// An index takes 20 bits, so it must stay below 1048576; a larger one would spill into the
// generation when the two are packed together.
constexpr int slotBits = 20;
constexpr uintptr_t slotMask = (uintptr_t(1) << slotBits) - 1;

// The tables outlive static destruction: a thread still running at exit
// (the single-instance listener, an animation) may still look a handle up.
struct windowTables {
    handleTable<windowRef> windows{1u << slotBits, 1u << 30};
    std::vector<HWND> topLevelOrder;
    std::vector<std::shared_ptr<windowClassEntry>> classes;
    // Atoms count up from 0xC000, where Win32 starts the range for named atoms. They fit in 16
    // bits, so one passed in place of a class name is recognised by IS_INTRESOURCE.
    ATOM nextAtom = 0xC000;
};

windowTables& tables()
{
    // C++ makes the first initialisation of a local static thread-safe, so getting the reference
    // needs no lock; using what is in it does.
    static windowTables* shared = new windowTables;
    return *shared;
}

// Handles keep their low four bits clear: the lowest one is the platform's
// "with owned windows" mark, the others tell local from remote windows.
HWND encodeHandle(uint32_t index, uint32_t generation)
{
    // Slot 5 with generation 3 becomes (0x300000 | 5) << 4 = 0x3000050.
    return reinterpret_cast<HWND>(((uintptr_t(generation) << slotBits) | index) << 4);
}

// The slot and generation a handle names (the mark bit ignored); slot 0,
// which no window has, for a value that is no handle.
handleSlotRef decodeHandle(HWND window)
{
    // Only the lowest bit is dropped, so 0x3000051 still names slot 5, generation 3. A remote
    // window's handle ends in 2, fails the next test and so cannot be mistaken for a local slot.
    uintptr_t value = reinterpret_cast<uintptr_t>(window) & ~uintptr_t(1);
    if ((value & 0xF) != 0)
        return handleSlotRef{};
    value >>= 4;
    return handleSlotRef{uint32_t(value & slotMask), uint32_t(value >> slotBits)};
}

} // namespace

bool sameClassName(const wideString& a, LPCWSTR b)
{
    // Only a to z are folded, without regard to locale: "Edit" matches "EDIT", while accented
    // letters must be identical.
    size_t length = wideLength(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

namespace {

std::shared_ptr<windowClassEntry> findClassLocked(LPCWSTR name)
{
    if (!name)
        return nullptr;
    // The name may be an atom stored in the pointer's value. This must be settled before the
    // string comparison below, which would otherwise read from a meaningless address.
    if (IS_INTRESOURCE(name)) {
        ATOM atom = ATOM(reinterpret_cast<uintptr_t>(name));
        for (auto& entry : tables().classes)
            if (entry->atom == atom)
                return entry;
        return nullptr;
    }
    for (auto& entry : tables().classes)
        if (sameClassName(entry->name, name))
            return entry;
    return nullptr;
}

void removeFromOrderLocked(windowObject& window)
{
    auto drop = [&](std::vector<HWND>& order) {
        order.erase(std::remove(order.begin(), order.end(), window.handle), order.end());
    };
    // When the parent can no longer be found, its list of children is out of reach too, and
    // nothing needs removing.
    if (window.parent) {
        if (windowRef parent = findWindowLocked(window.parent))
            drop(parent->children);
    } else {
        drop(tables().topLevelOrder);
    }
}

} // namespace

windowRef findWindowLocked(HWND window)
{
    // The result is null for a value that is no handle, for a stale one and for a window marked
    // destroyed. The reference handed back keeps the object alive after the lock is released, but
    // the window may be destroyed meanwhile.
    windowRef* found = tables().windows.find(decodeHandle(window));
    if (!found || !*found || (*found)->destroyed)
        return nullptr;
    return *found;
}

windowRef findWindow(HWND window)
{
    // Takes the lock itself, so code that already holds windowLock must call findWindowLocked
    // instead or it would deadlock.
    std::lock_guard<std::mutex> guard(windowLock);
    return findWindowLocked(window);
}

// Hands out the live list, not a copy: the reference may be used only while the lock is held, and
// a loop over it must not create or destroy windows.
std::vector<HWND>& topLevelOrderLocked() { return tables().topLevelOrder; }

std::vector<windowRef> allWindowsLocked()
{
    std::vector<windowRef> all;
    // Walks depth first, a window before its children. The lambda receives itself as an argument
    // because it cannot name itself, and a handle that is no longer live is skipped along with
    // what lies below it.
    auto visit = [&](auto&& self, HWND handle) -> void {
        windowRef window = findWindowLocked(handle);
        if (!window)
            return;
        all.push_back(window);
        for (HWND child : window->children)
            self(self, child);
    };
    for (HWND top : tables().topLevelOrder)
        visit(visit, top);
    return all;
}

LRESULT callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        lockedWindow found(window);
        if (!found)
            return 0;
        // The procedure is copied out so that it runs without the lock; it may well look up,
        // create or destroy windows itself.
        procedure = found->procedure;
    }
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    // This comes before the program's own class is checked for a duplicate name.
    // registerClassEntry is the same registration without this step.
    registerSystemClassesOnce();
    return registerClassEntry(windowClass);
}

ATOM registerClassEntry(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    // The atom test has to come first, since an atom must not be read as a string.
    if (!IS_INTRESOURCE(windowClass->lpszClassName) && windowClass->lpszClassName[0] == 0)
        return 0;
    std::lock_guard<std::mutex> guard(windowLock);
    // A new class needs a real name, so an atom is refused, and so is a name that differs from a
    // registered one only in the case of a to z.
    if (IS_INTRESOURCE(windowClass->lpszClassName) || findClassLocked(windowClass->lpszClassName))
        return 0;
    auto entry = std::make_shared<windowClassEntry>();
    entry->info = *windowClass;
    entry->name = windowClass->lpszClassName;
    entry->info.lpszClassName = nullptr; // the entry's own copy of the name serves
    entry->info.lpszMenuName = nullptr;
    entry->atom = tables().nextAtom++;
    tables().classes.push_back(entry);
    return entry->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::lock_guard<std::mutex> guard(windowLock);
    // The instance argument is ignored: the class is found by atom or name alone.
    std::shared_ptr<windowClassEntry> entry = findClassLocked(className);
    if (!entry)
        return FALSE;
    tables().classes.erase(std::remove(tables().classes.begin(), tables().classes.end(), entry),
                           tables().classes.end());
    return TRUE; // windows of the class keep their own reference to it
}

// Builds and enters the window under the lock, then sends WM_CREATE and WM_SIZE without it, and
// only then shows the window. The result is null for an unknown class, a parent that is not live,
// WS_CHILD without a parent, a table that takes no more windows, or a WM_CREATE that fails or
// destroys the window.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    registerSystemClassesOnce();
    installWindowPosting();
    auto window = std::make_shared<windowObject>();
    HWND handle;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        window->windowClass = findClassLocked(className);
        if (!window->windowClass)
            return nullptr;
        windowRef parentWindow;
        if (parent) {
            parentWindow = findWindowLocked(parent);
            if (!parentWindow)
                return nullptr;
        }
        if ((style & WS_CHILD) && !parentWindow)
            return nullptr;
        window->procedure = window->windowClass->info.lpfnWndProc;
        window->style = style;
        window->exStyle = exStyle;
        if (style & WS_CHILD) {
            // Stores the parent's own handle, not the argument, which may carry the mark bit and
            // would then not compare equal to it.
            window->parent = parentWindow->handle;
            // For a child the menu argument carries its control id, of which the low 16 bits are
            // kept.
            window->id = WORD(reinterpret_cast<uintptr_t>(menu));
            if (x == CW_USEDEFAULT)
                x = y = 0;
            if (width == CW_USEDEFAULT)
                width = height = 0;
        } else {
            if (parentWindow)
                window->owner = parentWindow->handle;
            // The default place of a top-level window is the screen below the
            // title strip, to the bottom edge.
            if (x == CW_USEDEFAULT) {
                x = 0;
                y = screenTitleStripHeight;
            }
            // Runs after x and y are settled, because the size is what remains to the right and
            // bottom edges: at x = 100 on a screen 800 wide, the width is 700. The given height is
            // ignored here.
            if (width == CW_USEDEFAULT) {
                width = screenWidthLocked() - x;
                height = screenHeightLocked() - y;
            }
        }
        // Negative sizes count as zero, so the right edge is never left of the left one.
        window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        window->text = windowName ? windowName : u"";
        window->instance = instance;
        window->enabled = !(style & WS_DISABLED);
        window->queue = currentQueue();

        handleSlotRef slot;
        // The slot is known only once the table has taken the window, so the handle is filled in
        // afterwards; the lock keeps lookups away from the half-built window.
        if (!tables().windows.add(window, &slot))
            return nullptr;
        handle = encodeHandle(slot.index, slot.generation);
        window->handle = handle;
        window->view = createSurfaceView(window.get());
        if (parentWindow)
            parentWindow->children.push_back(handle);
        else
            raiseWindowLocked(*window);
    }

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    // The procedure sees the settled position and size, with CW_USEDEFAULT already replaced. The
    // structure lives on this stack, so the pointer is good only during the message.
    create.x = window->rect.left;
    create.y = window->rect.top;
    create.cx = window->rect.right - window->rect.left;
    create.cy = window->rect.bottom - window->rect.top;
    create.style = LONG(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // A WM_CREATE handler may destroy the window and still not return -1.
    if (!IsWindow(handle))
        return nullptr;
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(create.cx), WORD(create.cy)));
    if (style & WS_VISIBLE) {
        // Shown from the start: the layout gives it its first update region.
        {
            // Looked up again because the WM_SIZE handler may have destroyed the window. The lock
            // taken here also covers the layout refresh below.
            lockedWindow found(handle);
            if (found)
                found->visible = true;
            refreshLayoutLocked();
        }
        if (!(style & WS_CHILD))
            activateWindow(handle);
    }
    if (!(style & WS_CHILD) && !parent)
        registerInstanceWindow(handle);
    return handle;
}

BOOL DestroyWindow(HWND handle)
{
    windowRef window = findWindow(handle);
    if (!window)
        return FALSE;
    // Replaces a handle that may carry the mark bit with the plain one, which the comparisons
    // below need.
    handle = window->handle;
    // Owned windows go first, then the window, then its children.
    std::vector<HWND> owned;
    {
        // The handles are collected first and destroyed after the lock is released, since
        // DestroyWindow takes the lock itself and changes the list being walked.
        std::lock_guard<std::mutex> guard(windowLock);
        for (HWND top : tables().topLevelOrder)
            if (windowRef other = findWindowLocked(top); other && other->owner == handle)
                owned.push_back(top);
    }
    for (HWND child : owned)
        DestroyWindow(child);
    // Read before WM_DESTROY and before the window is forgotten for activation, after which the
    // answer could be lost.
    bool wasActive = activeWindowHandle() == handle;
    SendMessageW(handle, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        children = window->children;
    }
    for (HWND child : children)
        DestroyWindow(child);

    // Declared outside the locked block so that what it holds is freed after the lock is released.
    std::unique_ptr<windowExtra> extra;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        // A handler of WM_DESTROY may have called DestroyWindow on the same window; that inner
        // call did the rest, so the teardown is not repeated.
        if (window->destroyed)
            return TRUE;
        removeFromOrderLocked(*window);
        window->destroyed = true;
        destroySurfaceView(window->view);
        window->view = nullptr;
        tables().windows.remove(decodeHandle(handle));
        extra = std::move(window->extra);
        refreshLayoutLocked();
    }
    forgetWindowForActivation(handle);
    unregisterInstanceWindow(handle);
    if (wasActive) {
        // The owner, else the topmost ordinary window, becomes active.
        HWND next = nullptr;
        {
            std::lock_guard<std::mutex> guard(windowLock);
            // The object is still readable although its slot is gone, because the local reference
            // holds it. A null owner decodes to slot 0 and finds nothing.
            if (windowRef owner = findWindowLocked(window->owner); owner && windowShownLocked(*owner))
                next = owner->handle;
            else
                next = nextActiveWindowLocked();
        }
        activateWindow(next);
    }
    shellChromeChanged();
    return TRUE;
}

BOOL IsWindow(HWND window) { return findWindow(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND handle)
{
    lockedWindow window(handle);
    return window && windowShownLocked(*window) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle)
{
    windowRef window = findWindow(handle);
    return window && window->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    bool wasDisabled;
    {
        lockedWindow window(handle);
        if (!window)
            return FALSE;
        wasDisabled = !window->enabled;
        window->enabled = enable != FALSE;
        // Both sides say "disabled", before and after, so WM_ENABLE goes out only on a real
        // change. The result tells whether the window was disabled before the call.
        if (wasDisabled == !window->enabled)
            return wasDisabled;
    }
    SendMessageW(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

HWND GetParent(HWND handle)
{
    windowRef window = findWindow(handle);
    if (!window)
        return nullptr;
    return window->parent ? window->parent : window->owner;
}

namespace {

// The list a window is kept in among its siblings, top first: its parent's
// children, or the top-level windows.
const std::vector<HWND>* siblingOrderLocked(const windowObject& window)
{
    if (!window.parent)
        return &tables().topLevelOrder;
    windowRef parent = findWindowLocked(window.parent);
    // Points into the parent's live list, so the caller may use it only while it holds the lock.
    return parent ? &parent->children : nullptr;
}

// The first window from `from` to `to` that is live, not one of the
// screen's own, and (when asked) topmost.
template <typename iterator>
HWND firstListedLocked(iterator from, iterator to, bool topmostOnly)
{
    // Being a template over the iterator, the same scan runs down the order with begin and up it
    // with rbegin.
    for (; from != to; ++from)
        if (windowRef other = findWindowLocked(*from); other && !other->chrome && (!topmostOnly || other->topmost))
            return other->handle;
    return nullptr;
}

} // namespace

HWND GetWindow(HWND handle, UINT command)
{
    lockedWindow window(handle);
    if (!window)
        return nullptr;
    if (command == GW_OWNER) {
        // A child has a parent and no owner, so it gives null here.
        windowRef owner = window->parent ? nullptr : findWindowLocked(window->owner);
        return owner ? owner->handle : nullptr;
    }
    const std::vector<HWND>* order = command == GW_CHILD ? &window->children : siblingOrderLocked(*window);
    if (!order)
        return nullptr;
    switch (command) {
    case GW_CHILD:
    case GW_HWNDFIRST:
        return firstListedLocked(order->begin(), order->end(), false);
    case GW_HWNDLAST:
        // For a topmost window the search stays among topmost ones: with A and B topmost above C,
        // the last is B when asked from A, and C when asked from C.
        return firstListedLocked(order->rbegin(), order->rend(), window->topmost);
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        auto at = std::find(order->begin(), order->end(), window->handle);
        if (at == order->end())
            return nullptr;
        if (command == GW_HWNDNEXT)
            return firstListedLocked(at + 1, order->end(), false);
        // A reverse iterator made from a position refers to the element before it: from C in A, B,
        // C the scan starts at B, and from A it is already at the end.
        return firstListedLocked(std::make_reverse_iterator(at), order->rend(), false);
    }
    default:
        return nullptr;
    }
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    // Goes through the window's procedure, which may handle the text its own way; a null text is
    // sent as an empty one.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int bufferLength)
{
    if (!buffer || bufferLength <= 0)
        return 0;
    return int(SendMessageW(window, WM_GETTEXT, WPARAM(bufferLength), reinterpret_cast<LPARAM>(buffer)));
}

LONG GetWindowLongW(HWND handle, int index)
{
    lockedWindow window(handle);
    if (!window)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return LONG(window->style);
    case GWL_EXSTYLE:
        return LONG(window->exStyle);
    case GWL_ID:
        return window->id;
    case GWL_USERDATA:
        return LONG(window->userData);
    case DWL_MSGRESULT:
        // The slot for a dialog's message result has meaning only in a dialog; other windows read
        // 0.
        return window->isDialog ? LONG(window->messageResult) : 0;
    default:
        return 0;
    }
}

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Nothing is drawn, but the pair marks the update region as painted; without it WM_PAINT
        // would keep coming.
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        RECT client{};
        {
            // Brush and client area are copied out so that the drawing below runs without the
            // lock.
            lockedWindow window(handle);
            if (!window)
                return 0;
            brush = window->windowClass->info.hbrBackground;
            client = clientRectLocked(*window);
        }
        if (!brush)
            return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        uintptr_t value = reinterpret_cast<uintptr_t>(brush);
        // COLOR_WINDOW is 5 and arrives as 6, so one is taken off again; the offset keeps colour 0
        // apart from a null brush.
        if (value <= 64) // a system colour index + 1
            fillDcRect(dc, client, systemColor(int(value) - 1));
        else
            FillRect(dc, &client, brush);
        return 1;
    }
    case WM_SETTEXT: {
        LPCWSTR text = reinterpret_cast<LPCWSTR>(lParam);
        bool topLevel = false;
        {
            lockedWindow window(handle);
            if (!window)
                return FALSE;
            window->text = text ? text : u"";
            topLevel = !window->parent;
        }
        // Called once the lock is released, and only for windows without a parent.
        if (topLevel)
            shellChromeChanged();
        return TRUE;
    }
    case WM_GETTEXT: {
        LPWSTR buffer = reinterpret_cast<LPWSTR>(lParam);
        size_t room = size_t(wParam);
        if (!buffer || room == 0)
            return 0;
        lockedWindow window(handle);
        if (!window) {
            buffer[0] = 0;
            return 0;
        }
        // One place is kept for the terminator: with room for 5, "window" is cut to "wind" and the
        // result is 4.
        size_t count = std::min(room - 1, window->text.size());
        std::memcpy(buffer, window->text.data(), count * sizeof(WCHAR));
        buffer[count] = 0;
        return LRESULT(count);
    }
    case WM_GETTEXTLENGTH: {
        windowRef window = findWindow(handle);
        // The terminator is not counted, so a buffer for the whole text needs one more.
        return window ? LRESULT(window->text.size()) : 0;
    }
    default:
        return 0;
    }
}

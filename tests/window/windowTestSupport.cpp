// The window tests' fixture, test class and message pump.
#include "tests/window/windowTestSupport.h"

#include <algorithm>

// Records what windows of the two test classes receive, and gives each test a known start and end.
// A message reaches testProcedure, is logged in testLog, is offered to the test's onMessage hook,
// and unless handled there is painted or passed to DefWindowProcW. makeTestWindow notes its
// handles in `made`, from which the fixture's TearDown destroys those still open. screenTest adds
// a running headless screen around the same steps.
testWindowLog testLog;

namespace {

std::mutex madeLock;
std::vector<HWND> made;

LRESULT testProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        // Held only for the append: the hooks below may call testLog.count or send messages that
        // come back here, and the mutex is not recursive.
        std::lock_guard<std::mutex> guard(testLog.lock);
        testLog.messages.push_back(recordedWindowMessage{window, message, wParam, lParam});
    }
    if (testLog.onMessage) {
        bool handled = false;
        LRESULT result = testLog.onMessage(window, message, wParam, lParam, &handled);
        if (handled)
            return result;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // Runs even without an onPaint hook: BeginPaint validates the window, and without it
        // WM_PAINT would keep coming back to pumpPending.
        HDC dc = BeginPaint(window, &paint);
        if (testLog.onPaint)
            testLog.onPaint(window, dc, paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LPCWSTR registerOnce(LPCWSTR name, HBRUSH background)
{
    WNDCLASSW info{};
    info.style = CS_HREDRAW | CS_VREDRAW;
    info.lpfnWndProc = &testProcedure;
    info.hbrBackground = background;
    info.lpszClassName = name;
    RegisterClassW(&info); // fails harmlessly when already registered
    return name;
}

} // namespace

size_t testWindowLog::count(UINT message)
{
    std::lock_guard<std::mutex> guard(lock);
    return size_t(std::count_if(messages.begin(), messages.end(),
                                [&](const recordedWindowMessage& m) { return m.message == message; }));
}

void testWindowLog::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    messages.clear();
}

LPCWSTR testWindowClass()
{
    static LPCWSTR name = registerOnce(u"windowTestClass", reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return name;
}

LPCWSTR blueWindowClass()
{
    static LPCWSTR name = registerOnce(u"windowTestBlue", CreateSolidBrush(testBlue));
    return name;
}

HWND makeTestWindow(DWORD style, int x, int y, int width, int height, HWND parent, LPCWSTR className)
{
    HWND window = CreateWindowExW(0, className ? className : testWindowClass(), u"test", style, x, y, width,
                                  height, parent, nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> guard(madeLock);
    made.push_back(window);
    return window;
}

void destroyTestWindows()
{
    std::vector<HWND> all;
    {
        std::lock_guard<std::mutex> guard(madeLock);
        all.swap(made);
    }
    // Newest first, so children go before their parents; IsWindow skips handles already destroyed
    // and the null of a failed creation.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (IsWindow(*it))
            DestroyWindow(*it);
}

int pumpPending()
{
    int count = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is taken off the queue but not counted, and what follows it stays waiting.
        if (message.message == WM_QUIT)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        ++count;
    }
    return count;
}

bool hasLabel(const std::u16string& text, screenLabel* found)
{
    for (const screenLabel& label : screenLabels())
        if (label.text == text) {
            if (found)
                *found = label;
            return true;
        }
    return false;
}

screenLabel labelNamed(const std::u16string& text)
{
    screenLabel label;
    if (!hasLabel(text, &label))
        ADD_FAILURE() << "no label " << narrow(text) << " on the screen";
    return label;
}

void clickMiddleOf(const screenLabel& label)
{
    headlessClick((label.left + label.right) / 2, (label.top + label.bottom) / 2);
}

void windowTest::SetUp()
{
    testWindowClass();
    blueWindowClass();
    testLog.clear();
    testLog.onPaint = nullptr;
    testLog.onMessage = nullptr;
    resetScreen();
}

void windowTest::TearDown()
{
    // The hooks stay set while windows are destroyed and leftovers pumped, so they see those
    // messages and must not rely on the test body's locals.
    destroyTestWindows();
    pumpPending();
    testLog.onPaint = nullptr;
    testLog.onMessage = nullptr;
}

void screenTest::SetUp()
{
    windowTest::SetUp();
    clearScreenMessageBoxes();
    ASSERT_TRUE(startScreen("headless"));
}

void screenTest::TearDown()
{
    // The windows go while the screen still runs, and it is reset after it stops.
    windowTest::TearDown();
    stopScreen();
    resetScreen();
}

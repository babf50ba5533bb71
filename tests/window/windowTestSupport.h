// Shared pieces of the window system tests: a fixture that starts each test
// on an empty portrait screen and cleans up the windows it made, a test
// window class that records its messages, and a pump for pending messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "platform/headless/headlessBackend.h"
#include "platform/platform.h"
#include "platform/window/windows/region.h"
#include "platform/window/screen/screen.h"

struct recordedWindowMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message the test class's procedure sees; `onPaint` (if set) draws.
struct testWindowLog {
    std::mutex lock;
    std::vector<recordedWindowMessage> messages;
    std::function<void(HWND, HDC, const PAINTSTRUCT&)> onPaint;
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool*)> onMessage;
    size_t count(UINT message);
    void clear();
};
extern testWindowLog testLog;

// Registers (once) the class "windowTestClass" with a white background, or
// "windowTestBlue" with a blue one; its procedure records into testLog.
LPCWSTR testWindowClass();
LPCWSTR blueWindowClass();
constexpr COLORREF testBlue = RGB(0, 0, 255);

HWND makeTestWindow(DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                    LPCWSTR className = nullptr);

// Dispatches every message that is waiting (paints included); returns how many.
int pumpPending();

// Whether a label with this text is on the screen, and (when asked) which.
bool hasLabel(const std::u16string& text, screenLabel* found = nullptr);
// The label with this text on the screen; fails the test when there is none.
screenLabel labelNamed(const std::u16string& text);
// A click (headless input) in the middle of a label.
void clickMiddleOf(const screenLabel& label);

// 0x00RRGGBB of a colour value, as the screen's pixels hold it.
constexpr uint32_t pixelOf(COLORREF color)
{
    return (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
}

class windowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The same on a started headless screen: the test's thread is the screen's.
class screenTest : public windowTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Destroys every window the tests made.
void destroyTestWindows();

// The per-thread message queues: posting from other threads, the order in
// which messages are taken, sent messages, the quit request, and WM_PAINT
// made up only while something is invalid.
#include <atomic>
#include <thread>

#include "tests/window/windowTestSupport.h"

namespace {

class messageQueueTest : public windowTest { };

TEST_F(messageQueueTest, postFromAnotherThreadWakesGetMessage)
{
    HWND window = makeTestWindow(0, 0, 0, 10, 10); // hidden: nothing to paint
    ASSERT_NE(window, nullptr);
    std::thread poster([&] { EXPECT_TRUE(PostMessageW(window, WM_USER + 1, 7, 9)); });
    MSG message;
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    poster.join();
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, UINT(WM_USER + 1));
    EXPECT_EQ(message.wParam, WPARAM(7));
    EXPECT_EQ(message.lParam, LPARAM(9));
}

TEST_F(messageQueueTest, postedMessagesComeInOrderThenQuit)
{
    HWND window = makeTestWindow(0, 0, 0, 10, 10);
    for (UINT i = 0; i < 3; ++i)
        PostMessageW(window, WM_USER + i, i, 0);
    PostQuitMessage(5);
    PostMessageW(window, WM_USER + 3, 3, 0); // posted after the quit, still taken before it
    MSG message;
    for (UINT i = 0; i < 4; ++i) {
        ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
        EXPECT_EQ(message.message, WM_USER + i);
    }
    EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(5));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(messageQueueTest, staleAndNullWindowsTakeNothing)
{
    HWND window = makeTestWindow(0, 0, 0, 10, 10);
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessageW(nullptr, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    // A new window does not inherit the old handle.
    HWND next = makeTestWindow(0, 0, 0, 10, 10);
    EXPECT_NE(next, window);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(messageQueueTest, sendCallsOwnWindowDirectlyAndWaitsForAnotherThread)
{
    HWND window = makeTestWindow(0, 0, 0, 10, 10);
    testLog.onMessage = [](HWND, UINT message, WPARAM wParam, LPARAM, bool* handled) -> LRESULT {
        *handled = message == WM_USER;
        return LRESULT(wParam * 2);
    };
    EXPECT_EQ(SendMessageW(window, WM_USER, 21, 0), 42);

    // From another thread the call waits until this thread takes messages.
    std::atomic<LRESULT> fromThread{0};
    std::thread sender([&] { fromThread = SendMessageW(window, WM_USER, 50, 0); });
    MSG message;
    PostMessageW(window, WM_USER + 9, 0, 0);
    while (GetMessageW(&message, nullptr, 0, 0) && message.message != WM_USER + 9)
        DispatchMessageW(&message);
    while (fromThread == 0)
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    sender.join();
    EXPECT_EQ(fromThread, 100);
}

TEST_F(messageQueueTest, paintOnlyWhileSomethingIsInvalid)
{
    HWND window = makeTestWindow(WS_VISIBLE, 0, 40, 100, 100);
    MSG message;
    // First show: one WM_PAINT, and nothing once it has been painted.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_PAINT));
    EXPECT_EQ(message.hwnd, window);
    DispatchMessageW(&message);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

    // Posted messages come before the paint that an invalidation asks for.
    InvalidateRect(window, nullptr, TRUE);
    PostMessageW(window, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_PAINT));
    DispatchMessageW(&message);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

    // Validating takes the paint back; a procedure that leaves WM_PAINT to
    // the default one still validates.
    InvalidateRect(window, nullptr, TRUE);
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(messageQueueTest, postedPaintWithNothingInvalidPaintsNothing)
{
    HWND window = makeTestWindow(WS_VISIBLE, 0, 40, 100, 100);
    pumpPending();
    testLog.onPaint = [](HWND, HDC dc, const PAINTSTRUCT&) {
        RECT all{0, 0, 100, 100};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
    };
    uint32_t before = screenPixel(50, 90);
    PostMessageW(window, WM_PAINT, 0, 0);
    EXPECT_EQ(pumpPending(), 1);
    EXPECT_EQ(testLog.count(WM_PAINT), 2u);
    EXPECT_EQ(screenPixel(50, 90), before);
    EXPECT_EQ(screenPixel(50, 90), pixelOf(RGB(255, 255, 255)));
}

TEST_F(messageQueueTest, windowFilterTakesOnlyThatWindowsMessages)
{
    HWND first = makeTestWindow(0, 0, 0, 10, 10);
    HWND second = makeTestWindow(0, 0, 0, 10, 10);
    PostMessageW(first, WM_USER, 1, 0);
    PostMessageW(second, WM_USER, 2, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, WPARAM(2));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, WPARAM(1));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, WPARAM(1));
}

} // namespace

// Painting: window device contexts on the screen, clipped to what of the
// window is visible; BeginPaint's erase with the class background and its
// clip to the update region; uncovering a window invalidates what shows.
#include <thread>

#include "tests/window/windowTestSupport.h"

namespace {

class paintingTest : public windowTest { };

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t red = 0xFF0000;
constexpr uint32_t green = 0x00FF00;

void fill(HDC dc, RECT rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

TEST_F(paintingTest, defaultPlaceFillsTheScreenBelowTheTitleStrip)
{
    HWND window = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, screenTitleStripHeight);
    EXPECT_EQ(rect.right, 480);
    EXPECT_EQ(rect.bottom, 640);
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.right, 480);
    EXPECT_EQ(rect.bottom, 640 - screenTitleStripHeight);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
}

TEST_F(paintingTest, beginPaintErasesAndClipsToTheUpdateRegion)
{
    HWND window = makeTestWindow(WS_VISIBLE, 0, 40, 100, 100, nullptr, blueWindowClass());
    pumpPending();
    EXPECT_EQ(screenPixel(5, 45), pixelOf(testBlue)); // the first show erased it all

    HDC dc = GetDC(window);
    fill(dc, RECT{0, 0, 100, 100}, RGB(0, 255, 0));
    ReleaseDC(window, dc);
    EXPECT_EQ(screenPixel(5, 45), green);

    RECT part{10, 10, 20, 20};
    InvalidateRect(window, &part, TRUE);
    pumpPending(); // the procedure draws nothing of its own
    EXPECT_EQ(screenPixel(15, 55), pixelOf(testBlue));
    EXPECT_EQ(screenPixel(25, 55), green);
    EXPECT_EQ(screenPixel(9, 55), green);

    // What the procedure draws lands only inside the update region.
    testLog.onPaint = [](HWND, HDC paintDc, const PAINTSTRUCT& paint) {
        EXPECT_EQ(paint.rcPaint.left, 30);
        EXPECT_EQ(paint.rcPaint.bottom, 40);
        fill(paintDc, RECT{0, 0, 100, 100}, RGB(255, 0, 0));
    };
    RECT other{30, 30, 40, 40};
    InvalidateRect(window, &other, FALSE);
    pumpPending();
    EXPECT_EQ(screenPixel(35, 75), red);
    EXPECT_EQ(screenPixel(45, 75), green);
    EXPECT_EQ(screenPixel(15, 55), pixelOf(testBlue));
}

TEST_F(paintingTest, windowDcIsClippedUnderAWindowAboveAndUncoveringRepaints)
{
    HWND below = makeTestWindow(WS_VISIBLE, 0, 40, 200, 200);
    pumpPending();
    HDC dc = GetDC(below);
    HWND above = makeTestWindow(WS_VISIBLE, 50, 90, 50, 50, nullptr, blueWindowClass());
    pumpPending();
    fill(dc, RECT{0, 0, 200, 200}, RGB(255, 0, 0));
    EXPECT_EQ(screenPixel(10, 50), red);
    EXPECT_EQ(screenPixel(60, 100), pixelOf(testBlue)); // under the window above
    EXPECT_EQ(screenPixel(100, 140), red);              // just past it

    // Gone, it leaves an update region on the window below: only that part
    // is erased and painted again.
    testLog.clear();
    DestroyWindow(above);
    pumpPending();
    EXPECT_EQ(testLog.count(WM_PAINT), 1u);
    EXPECT_EQ(screenPixel(60, 100), white);
    EXPECT_EQ(screenPixel(10, 50), red);

    // The kept context now reaches the uncovered part too.
    fill(dc, RECT{0, 0, 200, 200}, RGB(0, 255, 0));
    EXPECT_EQ(screenPixel(60, 100), green);
    ReleaseDC(below, dc);
}

TEST_F(paintingTest, childWindowsClipTheirParentAndEachDrawsItsOwnPart)
{
    HWND parent = makeTestWindow(WS_VISIBLE, 0, 40, 200, 200);
    HWND child = makeTestWindow(WS_CHILD | WS_VISIBLE, 20, 20, 40, 40, parent, blueWindowClass());
    pumpPending();
    EXPECT_EQ(screenPixel(30, 70), pixelOf(testBlue));
    HDC dc = GetDC(parent);
    fill(dc, RECT{0, 0, 200, 200}, RGB(255, 0, 0));
    ReleaseDC(parent, dc);
    EXPECT_EQ(screenPixel(30, 70), pixelOf(testBlue));
    EXPECT_EQ(screenPixel(10, 50), red);
    RECT rect;
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 60);
    POINT point{0, 0};
    ClientToScreen(child, &point);
    EXPECT_EQ(point.y, 60);
}

TEST_F(paintingTest, anotherThreadsDrawingReachesTheScreen)
{
    HWND window = makeTestWindow(WS_VISIBLE, 0, 40, 100, 100);
    pumpPending();
    HDC dc = GetDC(window);
    std::thread drawer([&] { fill(dc, RECT{0, 0, 10, 10}, RGB(255, 0, 0)); });
    drawer.join();
    EXPECT_EQ(screenPixel(5, 45), red);
    ReleaseDC(window, dc);
}

TEST_F(paintingTest, moveWithoutRepaintKeepsTheUpdateRegionAndResizeRedraws)
{
    HWND window = makeTestWindow(WS_VISIBLE, 0, 40, 100, 100);
    pumpPending();
    testLog.clear();
    MoveWindow(window, 0, 40, 100, 80, FALSE);
    EXPECT_EQ(testLog.count(WM_SIZE), 1u);
    pumpPending();
    EXPECT_EQ(testLog.count(WM_PAINT), 0u);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.bottom, 120);
    // A class with CS_HREDRAW | CS_VREDRAW is painted whole after a resize.
    MoveWindow(window, 0, 40, 120, 80, TRUE);
    pumpPending();
    EXPECT_EQ(testLog.count(WM_PAINT), 1u);
    // The screen no window covers shows the desktop.
    EXPECT_EQ(screenPixel(50, 130), 0x303030u);
}

} // namespace

// Two threads drawing, creating and deleting at once, as the user-interface
// and animation threads do: a thread may use a handle that the other is
// deleting, both draw on one screen through window contexts while the
// window moves, and a presenter reads the screen. Run under ThreadSanitizer
// this shows the layer free of data races; everywhere it shows that nothing
// crashes and that every surface is given back.
#include <atomic>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/software/gdiLock.h"
#include "platform/software/surfaceAccess.h"
#include "surfaceFixture.h"

namespace {

TEST(concurrency, twoThreadsBlitFillCreateAndDeleteAtOnce)
{
    GetStockObject(WHITE_BRUSH); // the stock objects, made once, are not counted as a leak
    uint64_t baseline = surfaceBytesInUse();
    HBITMAP screen = CreateCompatibleBitmap(nullptr, 64, 48);
    surfaceView* view = createSurfaceView(nullptr);
    RECT client{0, 0, 32, 24};
    setSurfaceView(view, screen, 0, 0, &client, 1);
    HDC windowA = createViewDc(view, nullptr, 0);
    HDC windowB = createViewDc(view, nullptr, 0);
    std::atomic<HDC> shared{nullptr};
    std::atomic<bool> done{false};
    constexpr int rounds = 300;

    std::thread ui([&] {
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        for (int i = 0; i < rounds; ++i) {
            HBITMAP bitmap = CreateCompatibleBitmap(windowA, 16, 16);
            HDC dc = CreateCompatibleDC(windowA);
            HGDIOBJ saved = SelectObject(dc, bitmap);
            RECT square{i % 16, 0, i % 16 + 2, 2};
            FillRect(dc, &square, brush);
            shared.store(dc);
            BitBlt(windowA, i % 20, i % 10, 16, 16, dc, 0, 0, SRCCOPY);
            RECT moved{i % 8, i % 5, i % 8 + 32, i % 5 + 24};
            setSurfaceView(view, screen, moved.left, moved.top, &moved, 1);
            FillRect(windowA, &square, brush);
            shared.store(nullptr);
            SelectObject(dc, saved);
            DeleteDC(dc); // the other thread may still hold the handle
            DeleteObject(bitmap);
        }
        DeleteObject(brush);
        done.store(true);
    });
    std::thread animation([&] {
        HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
        HDC frame = CreateCompatibleDC(nullptr);
        HBITMAP frameBitmap = CreateCompatibleBitmap(nullptr, 8, 8);
        HGDIOBJ saved = SelectObject(frame, frameBitmap);
        while (!done.load()) {
            HDC dc = shared.load();
            BitBlt(windowB, 0, 0, 8, 8, dc, 0, 0, SRCCOPY); // from a context that may be going
            BitBlt(frame, 0, 0, 8, 8, dc, 0, 0, SRCCOPY);
            RECT dot{1, 1, 2, 2};
            FillRect(dc, &dot, brush);
            StretchBlt(windowB, 4, 4, 8, 8, frame, 0, 0, 8, 8, SRCCOPY);
            GetPixel(windowB, 3, 3);
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            HBITMAP scratch = CreateCompatibleBitmap(windowB, 4, 4);
            HGDIOBJ before = SelectObject(frame, scratch);
            BitBlt(scratch ? frame : windowB, 0, 0, 4, 4, windowB, 2, 2, SRCCOPY);
            SelectObject(frame, before);
            DeleteObject(scratch);
        }
        SelectObject(frame, saved);
        DeleteDC(frame);
        DeleteObject(frameBitmap);
        DeleteObject(brush);
    });
    uint64_t changes = 0;
    auto present = [&] {
        accessBitmapPixels(screen, false, [&](const surfacePixels& s) { changes = s.changeCount + s.pixels[0]; });
    };
    while (!done.load())
        present();
    ui.join();
    animation.join();
    present(); // the drawing threads may all have finished before the first look
    EXPECT_GT(changes, 0u);

    DeleteDC(windowA);
    DeleteDC(windowB);
    destroySurfaceView(view);
    DeleteObject(screen);
    EXPECT_EQ(surfaceBytesInUse(), baseline);
}

// Holders that keep the lock long enough for the others to stop spinning and
// sleep: every increment is counted (no two holders at once) and every
// sleeper gets the lock in the end, woken or at the end of its sleep.
TEST(concurrency, theGdiLockLetsOneHolderInAndEverySleeperThrough)
{
    gdiLock lock;
    int counted = 0; // guarded by lock; a race here is what ThreadSanitizer would show
    constexpr int threads = 4, rounds = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                gdiLockGuard guard(lock);
                const int before = counted;
                if (i % 16 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                counted = before + 1;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counted, threads * rounds);
}

} // namespace

// Message boxes drawn on the screen: shown above everything while the
// caller waits, dismissed by Return, Escape or a click on OK, recorded in
// order; the screen keeps being presented and other threads keep drawing.
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <mutex>
#include <thread>

#include "tests/window/windowTestSupport.h"

namespace {

class messageBoxTest : public screenTest { };

constexpr uint32_t red = 0xFF0000;

TEST_F(messageBoxTest, aBoxIsDrawnAndDismissedWhileAnotherThreadDraws)
{
    HWND main = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    pumpPending();
    HDC dc = GetDC(main);
    struct dismissCase {
        const char* name;
        std::function<void()> dismiss;
    } cases[] = {
        {"Return", [] { headlessKey(VK_RETURN); }},
        {"Escape", [] { headlessKey(VK_ESCAPE); }},
        {"a click on OK", [] { clickMiddleOf(labelNamed(u"OK")); }},
    };
    size_t shown = 0;
    for (const dismissCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Another thread draws over the whole main window while the box is
        // up, as an animation does; the user's thread asks it for each pass.
        std::mutex lock;
        std::condition_variable changed;
        int asked = 0, drawn = 0;
        bool stop = false;
        std::thread drawer([&] {
            HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
            RECT all{0, 0, 480, 600};
            std::unique_lock<std::mutex> guard(lock);
            for (;;) {
                changed.wait(guard, [&] { return stop || asked > drawn; });
                if (stop)
                    break;
                FillRect(dc, &all, brush);
                ++drawn;
                changed.notify_all();
            }
            DeleteObject(brush);
        });
        std::thread user([&] {
            ASSERT_TRUE(waitForScreenMessageBoxes(shown + 1));
            {
                std::unique_lock<std::mutex> guard(lock);
                ++asked;
                changed.notify_all();
                changed.wait(guard, [&] { return drawn == asked; });
            }
            ASSERT_TRUE(headlessWaitIdle());
            screenSnapshot screen = captureScreen();
            screenLabel ok = labelNamed(u"OK");
            EXPECT_EQ(screen.at(5, 100), red);                        // drawn around the box
            EXPECT_EQ(screen.at(ok.left + 3, ok.top + 3), 0xDEDEDEu); // the box's button, not drawn over
            EXPECT_EQ(screen.at(30, ok.top - 6), 0xFFFFFFu);          // its white face
            // The waiting caller's loop keeps presenting what any thread drew.
            headlessFrame presented = headlessPresented();
            EXPECT_EQ(presented.at(ok.left + 3, ok.top + 3), 0xDEDEDEu);
            EXPECT_EQ(presented.at(5, 100), red);
            c.dismiss();
        });
        EXPECT_EQ(MessageBoxW(nullptr, u"Something went wrong here.", u"failed", MB_TOPMOST | MB_SETFOREGROUND),
                  IDOK);
        user.join();
        {
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
            changed.notify_all();
        }
        drawer.join();
        ++shown;
        std::vector<screenMessageBox> boxes = screenMessageBoxes();
        ASSERT_EQ(boxes.size(), shown);
        EXPECT_EQ(boxes.back().caption, "failed");
        EXPECT_EQ(boxes.back().text, "Something went wrong here.");
        EXPECT_FALSE(boxes.back().open);
        // Gone, it leaves the main window to paint what it covered.
        pumpPending();
        EXPECT_EQ(screenPixel(240, 320), 0xFFFFFFu);
    }
    ReleaseDC(main, dc);
}

TEST_F(messageBoxTest, boxesComeOneAfterAnotherAndInputReachesOnlyTheBox)
{
    HWND main = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    pumpPending();
    std::thread user([&] {
        for (size_t count = 1; count <= 2; ++count) {
            ASSERT_TRUE(waitForScreenMessageBoxes(count));
            ASSERT_TRUE(headlessWaitIdle());
            headlessClick(5, 100); // on the main window: the box keeps it
            ASSERT_TRUE(headlessWaitIdle());
            EXPECT_TRUE(answerScreenMessageBox());
        }
    });
    testLog.clear();
    MessageBoxW(nullptr, u"first", u"error", MB_TOPMOST);
    MessageBoxW(nullptr, u"second", u"gifDecompressor", MB_TOPMOST);
    user.join();
    EXPECT_EQ(testLog.count(WM_LBUTTONDOWN), 0u);
    std::vector<screenMessageBox> boxes = screenMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[1].caption, "gifDecompressor");
    EXPECT_FALSE(answerScreenMessageBox());
    EXPECT_EQ(GetForegroundWindow(), main);
}

TEST_F(messageBoxTest, aBoxFromAnotherThreadWaitsThereWhileTheScreenRuns)
{
    HWND main = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    pumpPending();
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = MessageBoxW(nullptr, u"from a worker", u"error", MB_TOPMOST);
        PostMessageW(main, WM_USER, 0, 0);
    });
    std::thread user([&] {
        EXPECT_TRUE(waitForScreenMessageBoxes(1));
        // The press is repeated until the worker has its answer: once, on a
        // loaded machine, a single press left the test waiting for ever.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answer.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            headlessWaitIdle();
            headlessKey(VK_RETURN);
            for (int i = 0; i < 100 && answer.load() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) && message.message != WM_USER)
        DispatchMessageW(&message);
    worker.join();
    user.join();
    EXPECT_EQ(answer.load(), IDOK);
}

} // namespace

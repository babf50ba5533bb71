// Displayers come and go on the user-interface thread while the shared
// animation thread runs: constructed, loaded, started, restarted, released,
// loaded again and deleted in a random order chosen by a fixed seed, with
// the manual clock moved on between steps so that passes of the thread
// overlap the work of this one. Nothing here waits for the thread except at
// the end; ThreadSanitizer judges the overlap, the checks the outcome.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "display/gifDisplayer.h"
#include "platform/software/clock.h"
#include "platform/windowCalls.h"
#include "platform/software/surfaceAccess.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

namespace fs = std::filesystem;

int paintsSeen = 0;
LRESULT quietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    paintsSeen += message == WM_PAINT;
    return DefWindowProcW(window, message, wParam, lParam);
}

// `frames` frames of width x height, each a solid colour, `delay` hundredths apart.
std::vector<uint8_t> animation(uint16_t width, uint16_t height, int frames, uint16_t delay, uint8_t disposal)
{
    gifWriter w;
    w.header().screen({.width = width, .height = height, .globalTable = gifGrayPalette(16)});
    for (int f = 0; f < frames; ++f) {
        w.graphicControl({.disposalMethod = disposal,
                          .transparencyFlag = uint8_t(f & 1),
                          .delayTime = delay,
                          .transparentIndex = 3});
        w.image({.width = width, .height = height}, std::vector<uint8_t>(size_t(width) * height, uint8_t(f % 16)));
    }
    return w.trailer().bytes;
}

int messagesShown = 0;
int countMessage(HWND, LPCWSTR, LPCWSTR, UINT)
{
    ++messagesShown; // only the test's own thread loads, so only it shows boxes
    return IDOK;
}

class displayerStress : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(animationThread, nullptr);
        nextDisplayerId = 0;
        setManualClock(true);
        previousHandler = setMessageBoxHandler(&countMessage);
        messagesShown = 0;
        paintsSeen = 0;
        folder = fs::temp_directory_path() / ("displayerStress-" + std::to_string(getpid()));
        fs::create_directories(folder);
        files = {write("two.gif", animation(8, 6, 2, 10, 1)), write("five.gif", animation(5, 5, 5, 3, 2)),
                 write("slow.gif", animation(12, 4, 3, 50, 0)), write("one.gif", animation(3, 3, 1, 0, 3)),
                 write("broken.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0})};
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = quietProcedure;
        windowClass.lpszClassName = u"displayerStressWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, u"displayerStressWindow", u"", WS_VISIBLE, 0, 0, 120, 120, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Half the displayers draw on the window, half on a memory surface.
        windowDc = GetDC(window);
        memoryDc = CreateCompatibleDC(nullptr); // the stock bitmap exists from here on
        surfaceBytes = surfaceBytesInUse();
        bitmap = CreateCompatibleBitmap(nullptr, 64, 64);
        saved = SelectObject(memoryDc, bitmap);
    }

    void TearDown() override
    {
        SelectObject(memoryDc, saved);
        DeleteDC(memoryDc);
        DeleteObject(bitmap);
        ReleaseDC(window, windowDc);
        DestroyWindow(window);
        setManualClock(false);
        setMessageBoxHandler(previousHandler);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (folder / name).string();
    }

    void drainPaints()
    {
        // Dispatched, so that painting validates the window and the queue
        // runs dry; a bound keeps a fault from spinning here for ever.
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageW(&msg);
    }

    HANDLE currentThread()
    {
        if (!animationMutex)
            return nullptr;
        WaitForSingleObject(animationMutex, INFINITE);
        HANDLE thread = animationThread;
        ReleaseMutex(animationMutex);
        return thread;
    }

    fs::path folder;
    std::vector<std::string> files;
    HWND window = nullptr;
    HDC windowDc = nullptr;
    HBITMAP bitmap = nullptr;
    HDC memoryDc = nullptr;
    HGDIOBJ saved = nullptr;
    uint64_t surfaceBytes = 0;
    messageBoxHandler previousHandler = nullptr;
};

TEST_F(displayerStress, displayersComeAndGoWhileTheThreadAnimates)
{
    std::mt19937 random(20261222);
    std::vector<std::unique_ptr<gifDisplayer>> live;
    int constructed = 0;
    int brokenLoads = 0;
    int threadsSeen = 0;
    HANDLE lastThread = nullptr;

    auto load = [&](gifDisplayer& d) {
        size_t file = random() % files.size();
        brokenLoads += file == files.size() - 1;
        HDC target = random() % 2 ? windowDc : memoryDc;
        d.load(widen(files[file]), target, int32_t(random() % 4 != 0), window, int32_t(random() % 4),
               int32_t(random() % 40), int32_t(random() % 40));
    };
    auto pick = [&]() -> size_t { return random() % live.size(); };

    for (int round = 0; round < 3000; ++round) {
        switch (random() % 8) {
        case 0:
        case 1:
            if (live.size() < 8 && constructed < gifAnimationSlots) {
                live.push_back(std::make_unique<gifDisplayer>(initialDecodeCapacity));
                ++constructed;
                load(*live.back());
                live.back()->startAnimation();
            }
            break;
        case 2:
            if (!live.empty()) {
                size_t i = pick();
                live[i]->releaseResources();
                live.erase(live.begin() + long(i));
            }
            break;
        case 3:
            if (!live.empty()) { // a second start only restarts at frame 0
                live[pick()]->startAnimation();
            }
            break;
        case 4:
            if (!live.empty()) {
                gifDisplayer& d = *live[pick()];
                d.releaseResources();
                load(d);
                d.startAnimation();
            }
            break;
        case 5:
            drainPaints();
            break;
        default:
            // Wake the thread without waiting: its pass overlaps what follows.
            advanceClock(DWORD(random() % 250));
            break;
        }
        HANDLE thread = currentThread();
        if (thread && thread != lastThread)
            ++threadsSeen;
        lastThread = thread;
    }

    for (auto& d : live)
        d->releaseResources();
    live.clear();
    for (gifDisplayer* slot : animationSlots)
        EXPECT_EQ(slot, nullptr);
    // With every slot empty the thread ends at its next pass.
    while (currentThread()) {
        if (sleeperCount() > 0)
            advanceClock(100);
        drainPaints();
    }
    EXPECT_TRUE(waitForRunningThreads(0));
    drainPaints();
    RecordProperty("threads", threadsSeen);
    RecordProperty("paints", paintsSeen);
    RecordProperty("constructed", constructed);
    EXPECT_GE(threadsSeen, 1);
    EXPECT_GT(paintsSeen, 0) << "the thread's passes moved frames on";
    EXPECT_EQ(messagesShown, brokenLoads) << "one \"Could not load gif.\" per broken file loaded";
    SelectObject(memoryDc, saved);
    DeleteDC(memoryDc);
    DeleteObject(bitmap);
    memoryDc = nullptr;
    bitmap = nullptr;
    EXPECT_EQ(surfaceBytesInUse(), surfaceBytes) << "every frame and snapshot surface is given back";
}

} // namespace

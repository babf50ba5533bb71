// The shared animation thread on the manual clock: each pass is one step of
// the clock, so the tests never sleep. Frames are solid colours drawn onto a
// memory surface; paint messages are recorded as posted, to two stand-in
// window handles.
#include <gtest/gtest.h>

#include <memory>

#include "platform/software/clock.h"
#include "tests/display/displayFixtures.h"
#include "tests/support/messageRecorder.h"
#include "tests/support/postRecorder.h"

namespace {

// Three 1 x 1 frames, red, green and blue, each shown for `delay` hundredths.
std::vector<uint8_t> threeFrames(uint16_t delay)
{
    gifWriter w;
    w.header().screen({.width = 1, .height = 1, .globalTable = testPalette()});
    for (uint8_t i = 0; i < 3; ++i)
        w.graphicControl({.delayTime = delay}).image({}, {i});
    return w.trailer().bytes;
}

class animationScheduler : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(animationThread, nullptr);
        for (gifDisplayer* slot : animationSlots)
            ASSERT_EQ(slot, nullptr);
        nextDisplayerId = 0; // every test's displayers start at slot 0
        setManualClock(true);
    }

    void TearDown() override
    {
        for (auto& d : displayers)
            if (d)
                d->releaseResources();
        endThread();
        setManualClock(false);
    }

    // A displayer loaded with `gif`, drawing at (1, 1) of `surface`.
    gifDisplayer& loaded(const std::vector<uint8_t>& gif, HWND window)
    {
        displayers.push_back(std::make_unique<gifDisplayer>(initialDecodeCapacity));
        gifDisplayer& d = *displayers.back();
        EXPECT_EQ(d.load(widen(writeTempGif(gif)), surface.dc, 1, window, 1, 1, 1), 1);
        return d;
    }

    // Lets the thread run one pass: the clock moves one tick on and the
    // thread is back asleep when this returns.
    void pass()
    {
        advanceClock(100);
        ASSERT_TRUE(waitForSleepers(1));
    }

    // Registers `d` and waits for the pass that the new thread (or the
    // running one, at its next tick) makes first.
    void start(gifDisplayer& d)
    {
        d.startAnimation();
        ASSERT_TRUE(waitForSleepers(1));
    }

    // Every WM_PAINT posted since the last call, in order, by window.
    std::vector<HWND> takePaints()
    {
        std::vector<HWND> paints;
        for (const recordedPost& post : posts.take())
            if (post.message == WM_PAINT)
                paints.push_back(post.window);
        return paints;
    }

    char shown() { return dcLetters(surface.dc, 1, 1, 1, 1)[0][0]; }

    HANDLE currentThread()
    {
        WaitForSingleObject(animationMutex, INFINITE);
        HANDLE thread = animationThread;
        ReleaseMutex(animationMutex);
        return thread;
    }

    // With no displayer registered, the thread ends at its next pass.
    void endThread()
    {
        while (animationMutex && currentThread()) {
            if (sleeperCount() > 0)
                advanceClock(100);
        }
        EXPECT_TRUE(waitForRunningThreads(0));
    }

    testSurface surface{4, 4};
    postRecorder posts;
    HWND windows[2] = {reinterpret_cast<HWND>(uintptr_t(0x101)), reinterpret_cast<HWND>(uintptr_t(0x102))};
    std::vector<std::unique_ptr<gifDisplayer>> displayers;
};

} // namespace

TEST_F(animationScheduler, framesChangeWhenTheirDelayHasRunOut)
{
    // Passes are 100 ms apart: 30 and 100 ms frames step one frame per pass,
    // 500 ms frames once in five passes. A displayer without frames draws
    // nothing and posts a paint every pass. Per pass: the colour the pass
    // drew, and whether it posted a paint.
    struct {
        const char* name;
        std::vector<uint8_t> gif;
        std::string drawn;
        std::string paints;
    } cases[] = {
        {"30 ms", threeFrames(3), "RRGBRGBRGBRG", "011111111111"},
        {"100 ms", threeFrames(10), "RRGBRGBRGBRG", "011111111111"},
        {"500 ms", threeFrames(50), "RRRRRRGGGGGB", "000001000010"},
        {"no frames", gifWriter().header().screen({.width = 1, .height = 1}).trailer().bytes, "SSSSSSSSSSSS",
         "111111111111"},
    };
    messageRecorder messages; // the frameless file's "Could not load gif."
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextDisplayerId = 0;
        displayers.push_back(std::make_unique<gifDisplayer>(initialDecodeCapacity));
        gifDisplayer& d = *displayers.back();
        d.load(widen(writeTempGif(c.gif)), surface.dc, 1, windows[0], 1, 1, 1);
        std::string drawn, paints;
        SetPixel(surface.dc, 1, 1, testColor::window);
        start(d);
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            if (i > 0)
                pass();
            drawn += shown();
            std::vector<HWND> posted = takePaints();
            paints += char('0' + posted.size());
            for (HWND w : posted)
                EXPECT_EQ(w, windows[0]);
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(paints, c.paints);
        d.releaseResources();
        endThread();
        takePaints();
    }
}

TEST_F(animationScheduler, tickWrapAroundDoesNotStallTheAnimation)
{
    setClockTick(0xFFFFFF00u);
    gifDisplayer& d = loaded(threeFrames(10), windows[0]);
    start(d);
    std::string drawn;
    for (int i = 0; i < 7; ++i) {
        if (i > 0)
            pass();
        drawn += shown();
    }
    EXPECT_EQ(drawn, "RRGBRGB");
    EXPECT_LT(GetTickCount(), 0x1000u); // the clock did wrap
}

TEST_F(animationScheduler, slotsAreVisitedInIndexOrder)
{
    // Slots 0 and 2 draw at the same place: slot 2 draws last and shows.
    std::vector<uint8_t> green = gifWriter()
                                     .header()
                                     .screen({.width = 1, .height = 1, .globalTable = testPalette()})
                                     .image({}, {1})
                                     .trailer()
                                     .bytes;
    gifDisplayer& first = loaded(threeFrames(10), windows[0]);
    gifDisplayer& unregistered = loaded(green, windows[1]);
    gifDisplayer& third = loaded(green, windows[1]);
    ASSERT_EQ(first.slotIndex, 0);
    ASSERT_EQ(unregistered.slotIndex, 1);
    ASSERT_EQ(third.slotIndex, 2);
    third.startAnimation();
    first.startAnimation();
    ASSERT_TRUE(waitForSleepers(1));
    for (int i = 0; i < 4; ++i) {
        pass();
        EXPECT_EQ(shown(), 'G');
        // Both changed frame in this pass: slot 0's paint comes first.
        EXPECT_EQ(takePaints(), (std::vector<HWND>{windows[0], windows[1]}));
    }
}

TEST_F(animationScheduler, oneThreadStartsWithTheFirstAndEndsAfterTheLast)
{
    gifDisplayer& a = loaded(threeFrames(10), windows[0]);
    gifDisplayer& b = loaded(threeFrames(10), windows[1]);
    start(a);
    HANDLE first = currentThread();
    ASSERT_NE(first, nullptr);
    b.startAnimation();
    EXPECT_EQ(currentThread(), first);
    EXPECT_EQ(runningThreadCount(), 1);

    // Releasing one empties only its own slot.
    a.releaseResources();
    EXPECT_EQ(animationSlots[0], nullptr);
    EXPECT_EQ(animationSlots[1], &b);
    pass();
    EXPECT_EQ(currentThread(), first);

    b.releaseResources();
    EXPECT_EQ(animationSlots[1], nullptr);
    advanceClock(100);
    ASSERT_TRUE(waitForRunningThreads(0));
    EXPECT_EQ(currentThread(), nullptr);
    EXPECT_NE(animationMutex, nullptr); // the mutex stays
    // The ended thread's handle was given back.
    EXPECT_EQ(lookupKernelObject(first), nullptr);

    // A later registration starts a new thread, which animates.
    ASSERT_EQ(a.load(widen(writeTempGif(threeFrames(10))), surface.dc, 1, windows[0], 1, 1, 1), 1);
    start(a);
    EXPECT_NE(currentThread(), nullptr);
    EXPECT_EQ(runningThreadCount(), 1);
    pass();
    pass();
    EXPECT_EQ(shown(), 'G');
}

TEST_F(animationScheduler, registrationRacingTheLastPassIsNeverLost)
{
    gifDisplayer& d = loaded(threeFrames(10), windows[0]);
    start(d);
    for (int round = 0; round < 50; ++round) {
        d.releaseResources();
        ASSERT_EQ(d.load(widen(writeTempGif(threeFrames(10))), surface.dc, 1, windows[0], 1, 1, 1), 1);
        SetPixel(surface.dc, 1, 1, testColor::window);
        // The sleeping thread wakes to a pass that may or may not find the
        // displayer registered again; either way it must end up animated.
        advanceClock(100);
        d.startAnimation();
        EXPECT_NE(currentThread(), nullptr);
        EXPECT_EQ(animationSlots[0], &d);
        ASSERT_TRUE(waitForSleepers(1));
        EXPECT_EQ(shown(), 'R');
        takePaints();
    }
}

TEST_F(animationScheduler, releaseWhileAnimatingIsNeverTouchedAgain)
{
    gifDisplayer& stays = loaded(threeFrames(10), windows[1]);
    start(stays);
    for (int round = 0; round < 20; ++round) {
        auto going = std::make_unique<gifDisplayer>(initialDecodeCapacity);
        ASSERT_EQ(going->load(widen(writeTempGif(threeFrames(3))), surface.dc, 1, windows[0], 1, 2, 2), 1);
        going->startAnimation();
        // Released and deleted while the thread may be in its pass: from the
        // release on, the thread must not reach it (ASan would see it).
        advanceClock(100);
        going->releaseResources();
        going.reset();
        ASSERT_TRUE(waitForSleepers(1));
        takePaints();
    }
    EXPECT_EQ(animationSlots[0], &stays);
    pass();
    EXPECT_EQ(takePaints(), std::vector<HWND>{windows[1]});
}

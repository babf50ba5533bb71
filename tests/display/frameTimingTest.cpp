// How long the animation thread shows each frame, on the manual clock moved
// one millisecond at a time: under the standard rules every frame keeps its
// own delay (10 ms or less held for 100 ms), on deadlines measured from when
// the frame before was shown, with several displayers of different paces on
// the one thread; under the classic rules the 100 ms tick.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/software/clock.h"
#include "tests/display/displayFixtures.h"
#include "tests/support/postRecorder.h"

namespace {

// A 1 x 1 animation that loops for ever, one image per delay (hundredths of
// a second), coloured red, green, blue, white, ... in turn.
std::vector<uint8_t> pacedFrames(const std::vector<uint16_t>& delays)
{
    gifWriter w;
    w.header().screen({.width = 1, .height = 1, .globalTable = testPalette()}).loopForever();
    for (size_t i = 0; i < delays.size(); ++i)
        w.graphicControl({.delayTime = delays[i]}).image({}, {uint8_t(i % 6)});
    return w.trailer().bytes;
}

// One animation of a run: its delays and where it is drawn (x of the surface).
struct pacedAnimation {
    std::vector<uint16_t> delays;
    int32_t x;
};

// What one window saw over a run: the time of each paint message, in
// milliseconds from the start, and the colour drawn once that step was over.
struct windowRecord {
    std::vector<uint32_t> paintTimes;
    std::string colours;
};

class frameTiming : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(animationThread, nullptr);
        nextDisplayerId = 0;
        setManualClock(true);
    }

    void TearDown() override
    {
        endRun();
        setManualClock(false);
    }

    // Every displayer released and gone, and the thread ended (at its next
    // pass, which finds no slot filled).
    void endRun()
    {
        for (auto& d : displayers)
            d->releaseResources();
        displayers.clear();
        while (animationMutex && threadRuns()) {
            if (sleeperCount() > 0)
                advanceClock(100);
        }
        EXPECT_TRUE(waitForRunningThreads(0));
        nextDisplayerId = 0;
        elapsed = 0;
    }

    bool threadRuns()
    {
        WaitForSingleObject(animationMutex, INFINITE);
        const bool runs = animationThread != nullptr;
        ReleaseMutex(animationMutex);
        return runs;
    }

    gifDisplayer& loaded(const pacedAnimation& animation, gifRules rules)
    {
        const size_t index = displayers.size();
        displayers.push_back(std::make_unique<gifDisplayer>(initialDecodeCapacity));
        gifDisplayer& d = *displayers.back();
        d.rules = rules;
        const std::string name = "paced" + std::to_string(index) + ".gif";
        EXPECT_EQ(d.load(widen(writeTempGif(pacedFrames(animation.delays), name)), surface.dc, 1, windowOf(index),
                         1, animation.x, 0),
                  1);
        return d;
    }

    static HWND windowOf(size_t index) { return reinterpret_cast<HWND>(uintptr_t(0x100 + index)); }

    // Moves the clock on `milliseconds`, one at a time, letting the thread
    // make every pass that comes due; the paints of each window, and the
    // colour at each animation after each step, go into `records`.
    void run(uint32_t milliseconds, const std::vector<pacedAnimation>& animations,
             std::map<size_t, windowRecord>& records)
    {
        for (uint32_t step = 1; step <= milliseconds; ++step) {
            ++elapsed;
            advanceClock(1);
            ASSERT_TRUE(waitForSleepers(1));
            for (const recordedPost& post : posts.take())
                if (post.message == WM_PAINT)
                    records[uintptr_t(post.window) - 0x100].paintTimes.push_back(elapsed);
            for (size_t i = 0; i < animations.size(); ++i)
                records[i].colours += dcLetters(surface.dc, animations[i].x, 0, 1, 1)[0][0];
        }
    }

    // The times between one paint and the next.
    static std::vector<uint32_t> holds(const std::vector<uint32_t>& paintTimes)
    {
        std::vector<uint32_t> between;
        for (size_t i = 1; i < paintTimes.size(); ++i)
            between.push_back(paintTimes[i] - paintTimes[i - 1]);
        return between;
    }

    testSurface surface{4, 1};
    postRecorder posts;
    uint32_t elapsed = 0;
    std::vector<std::unique_ptr<gifDisplayer>> displayers;
};

// `count` copies of the pattern `holds`, in turn.
std::vector<uint32_t> repeated(const std::vector<uint32_t>& holds, size_t count)
{
    std::vector<uint32_t> all;
    while (all.size() < count)
        all.push_back(holds[all.size() % holds.size()]);
    return all;
}

} // namespace

TEST_F(frameTiming, eachFrameKeepsItsOwnDelayAndOneThreadServesEveryPace)
{
    // One second with three animations on the thread at once. The first
    // frame is shown when the animation starts, so a second of 20 ms frames
    // is 50 changes; a frame of 10 ms or less (here 0, and 10 in the mixed
    // one) is held for 100 ms, as browsers hold it.
    const struct {
        const char* name;
        gifRules rules;
        std::vector<pacedAnimation> animations;
        std::vector<size_t> changes;                   // frame changes in the second, per animation
        std::vector<std::vector<uint32_t>> holdCycles; // the times between changes repeat these
    } cases[] = {
        {"standard",
         gifRules::standard,
         {{{2, 2}, 0}, {{0, 0}, 1}, {{2, 10, 1}, 2}},
         {50, 10, 14},
         {{20}, {100}, {100, 100, 20}}},
        {"gif89a, its own delays too",
         gifRules::gif89a,
         {{{2, 2}, 0}, {{2, 10, 1}, 2}},
         {50, 14},
         {{20}, {100, 100, 20}}},
        // The handheld's tick: a pass every 100 ms, at most one frame a pass.
        {"classic", gifRules::classic, {{{2, 2}, 0}, {{2, 10, 1}, 2}}, {10, 10}, {{100}, {100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const pacedAnimation& animation : c.animations)
            loaded(animation, c.rules).startAnimation();
        ASSERT_TRUE(waitForSleepers(1));
        EXPECT_EQ(runningThreadCount(), 1);
        posts.take();
        std::map<size_t, windowRecord> records;
        run(1000, c.animations, records);
        for (size_t i = 0; i < c.animations.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<uint32_t>& times = records[i].paintTimes;
            EXPECT_EQ(times.size(), c.changes[i]);
            EXPECT_EQ(holds(times), repeated(c.holdCycles[i], times.size() - 1));
        }
        endRun();
        posts.take();
    }
}

TEST_F(frameTiming, aFrameIsDrawnAtItsDeadline)
{
    // 20 ms red, 100 ms green, 10 ms (held 100 ms) blue: the window shows
    // each new frame from the millisecond its deadline comes.
    const std::vector<pacedAnimation> animations = {{{2, 10, 1}, 1}};
    loaded(animations[0], gifRules::standard).startAnimation();
    ASSERT_TRUE(waitForSleepers(1));
    std::map<size_t, windowRecord> records;
    run(240, animations, records);
    const std::string& colours = records[0].colours; // after 1 ms, 2 ms, ...
    EXPECT_EQ(colours,
              std::string(19, 'R') + std::string(100, 'G') + std::string(100, 'B') + std::string(20, 'R') + "G");
}

TEST_F(frameTiming, lateVisitsKeepThePaceAndAStallDoesNotRush)
{
    // 20 ms frames. A visit 10 ms late shows the frame late but keeps the
    // next deadline where it was; after a stall longer than a frame the
    // animation goes on from the stall, one frame, at its pace.
    const std::vector<pacedAnimation> animations = {{{2, 2, 2}, 0}};
    gifDisplayer& d = loaded(animations[0], gifRules::standard);
    d.startAnimation();
    ASSERT_TRUE(waitForSleepers(1));
    posts.take();
    const struct {
        uint32_t jump;      // the clock moved on at once by this much
        int32_t frameAfter; // the frame on show after it
        size_t paints;
    } steps[] = {
        {30, 1, 1},  // due at 20: frame 1, late; its deadline stays 40
        {10, 2, 1},  // 40
        {19, 2, 0},  // 59
        {1, 0, 1},   // 60
        {500, 1, 1}, // 560, far past 80: one frame, shown from now
        {19, 1, 0},  // 579
        {1, 2, 1},   // 580
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.jump);
        advanceClock(step.jump);
        ASSERT_TRUE(waitForSleepers(1));
        WaitForSingleObject(animationMutex, INFINITE);
        EXPECT_EQ(d.currentFrame, step.frameAfter);
        ReleaseMutex(animationMutex);
        EXPECT_EQ(posts.take().size(), step.paints);
    }
}

TEST_F(frameTiming, aDisplayerRegisteredWhileTheThreadSleepsIsServedAtItsOwnDeadline)
{
    // The thread sleeps until the classic animation's next tick, 100 ms
    // off; a standard one started 50 ms in wakes it, and changes frame
    // 20 ms after its start, not at the tick.
    const std::vector<pacedAnimation> animations = {{{10, 10}, 0}, {{2, 2}, 1}};
    loaded(animations[0], gifRules::classic).startAnimation();
    gifDisplayer& paced = loaded(animations[1], gifRules::standard);
    ASSERT_TRUE(waitForSleepers(1));
    std::map<size_t, windowRecord> records;
    run(50, animations, records);
    paced.startAnimation();
    ASSERT_TRUE(waitForSleepers(1));
    EXPECT_EQ(dcLetters(surface.dc, 1, 0, 1, 1)[0], "R"); // frame 0, drawn as it starts
    run(50, animations, records);
    EXPECT_EQ(records[1].paintTimes, (std::vector<uint32_t>{70, 90}));
    EXPECT_EQ(records[0].paintTimes, std::vector<uint32_t>{100});
}

TEST_F(frameTiming, aViewersPaceScalesTheDelaysAndHoldsAMinimum)
{
    // 20 ms and 100 ms frames under the standard rules, played faster,
    // slower, with a least delay, and both (the least first, then the speed).
    const struct {
        double speed;
        uint32_t minimumDelayMs;
        std::vector<uint32_t> holdCycle; // from the first paint: the second frame's hold, then the first's
    } cases[] = {
        {1, 0, {100, 20}}, {2, 0, {50, 10}}, {0.5, 0, {200, 40}}, {1, 60, {100, 60}}, {2, 60, {50, 30}},
    };
    const std::vector<pacedAnimation> animations = {{{2, 10}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", least " << c.minimumDelayMs);
        gifDisplayer& d = loaded(animations[0], gifRules::standard);
        d.playback = {c.speed, c.minimumDelayMs};
        d.startAnimation();
        ASSERT_TRUE(waitForSleepers(1));
        posts.take();
        std::map<size_t, windowRecord> records;
        run(1000, animations, records);
        const std::vector<uint32_t>& times = records[0].paintTimes;
        ASSERT_GT(times.size(), 2u);
        EXPECT_EQ(holds(times), repeated(c.holdCycle, times.size() - 1));
        endRun();
        posts.take();
    }
}

// The manual clock: the tick holds still until advanced, sleepers wake when
// their time has come and not before, a loop thread can be stepped one pass
// at a time, and the tick wraps past 0xFFFFFFFF.
#include <gtest/gtest.h>
#include <vector>

#include "platform/software/clock.h"
#include "platform/software/threads.h"

namespace {

struct manualClock : testing::Test {
    manualClock() { setManualClock(true); }
    ~manualClock() override { setManualClock(false); }
};

DWORD sleepHundred(LPVOID)
{
    Sleep(100);
    return 0;
}

TEST_F(manualClock, theTickMovesOnlyWhenAdvanced)
{
    setClockTick(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTickCount(), 1000u);
    advanceClock(250);
    EXPECT_EQ(GetTickCount(), 1250u);
}

TEST_F(manualClock, aSleeperWakesWhenItsTimeHasComeAndNotBefore)
{
    HANDLE thread = CreateThread(nullptr, 0, sleepHundred, nullptr, 0, nullptr);
    ASSERT_TRUE(waitForSleepers(1));
    advanceClock(99);
    EXPECT_EQ(sleeperCount(), 1);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    advanceClock(1);
    EXPECT_EQ(sleeperCount(), 0);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

struct loopState {
    std::vector<DWORD> ticks; // written by the loop, read by the test between passes
    int passes = 3;
};

DWORD tickLoop(LPVOID parameter)
{
    auto state = static_cast<loopState*>(parameter);
    for (int i = 0; i < state->passes; ++i) {
        state->ticks.push_back(GetTickCount());
        Sleep(100);
    }
    return 0;
}

TEST_F(manualClock, aLoopThreadIsSteppedOnePassAtATimeAcrossTheWrap)
{
    setClockTick(0xFFFFFF9Cu); // 100 ms before the wrap
    loopState state;
    HANDLE thread = CreateThread(nullptr, 0, tickLoop, &state, 0, nullptr);
    std::vector<DWORD> expected;
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(waitForSleepers(1));
        expected.push_back(0xFFFFFF9Cu + DWORD(pass) * 100);
        EXPECT_EQ(state.ticks, expected); // exactly one more pass each time
        advanceClock(100);
    }
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(state.ticks, (std::vector<DWORD>{0xFFFFFF9Cu, 0, 100}));
    CloseHandle(thread);
}

TEST_F(manualClock, settingTheTickKeepsWhatSleepersHaveLeft)
{
    HANDLE thread = CreateThread(nullptr, 0, sleepHundred, nullptr, 0, nullptr);
    ASSERT_TRUE(waitForSleepers(1));
    advanceClock(60);
    setClockTick(0xFFFFFFF0u);
    advanceClock(39);
    EXPECT_EQ(sleeperCount(), 1);
    advanceClock(1);
    EXPECT_EQ(sleeperCount(), 0);
    EXPECT_EQ(GetTickCount(), 0x00000018u);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST_F(manualClock, switchingBackToRealTimeWakesEverySleeper)
{
    HANDLE thread = CreateThread(nullptr, 0, sleepHundred, nullptr, 0, nullptr);
    ASSERT_TRUE(waitForSleepers(1));
    setManualClock(false);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(realClock, theTickIsMonotonic)
{
    DWORD first = GetTickCount();
    DWORD second = GetTickCount();
    EXPECT_LT(DWORD(second - first), 1000u);
    EXPECT_FALSE(manualClockActive());
}

} // namespace

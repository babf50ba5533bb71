// The manual clock: the tick holds still until advanced, sleepers wake when
// their time has come and not before, a loop thread can be stepped one pass
// at a time, the tick wraps past 0xFFFFFFFF, and events end timed waits
// early.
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

// A thread waiting on an event until a tick: what the wait returned, kept
// for the test to read once the thread has ended.
struct eventWait {
    HANDLE event = nullptr;
    DWORD tick = 0;
    DWORD result = 0;
};

DWORD waitOnEvent(LPVOID parameter)
{
    auto wait = static_cast<eventWait*>(parameter);
    wait->result = waitForEventUntil(wait->event, wait->tick);
    return 0;
}

TEST_F(manualClock, anEventEndsAWaitBeforeItsTickAndTheTickEndsItOtherwise)
{
    // Per case: the event set while the thread waits, or the clock moved on
    // to the tick; what the wait returns, and whether the event is still set
    // after it (a wait that finds it set at once tells).
    const struct {
        const char* name;
        BOOL manualReset;
        bool setEvent;
        DWORD result;
        bool stillSet;
    } cases[] = {
        {"set, auto reset", FALSE, true, WAIT_OBJECT_0, false},
        {"set, manual reset", TRUE, true, WAIT_OBJECT_0, true},
        {"the tick came", FALSE, false, WAIT_TIMEOUT, false},
    };
    setClockTick(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventWait wait{CreateEventW(nullptr, c.manualReset, FALSE, nullptr), GetTickCount() + 100};
        HANDLE thread = CreateThread(nullptr, 0, waitOnEvent, &wait, 0, nullptr);
        ASSERT_TRUE(waitForSleepers(1));
        advanceClock(99);
        EXPECT_EQ(sleeperCount(), 1);
        if (c.setEvent) {
            EXPECT_TRUE(SetEvent(wait.event));
            EXPECT_EQ(sleeperCount(), 0); // out of the count before it even runs
        } else {
            advanceClock(1);
        }
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(wait.result, c.result);
        EXPECT_EQ(waitForEventUntil(wait.event, GetTickCount()), c.stillSet ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        CloseHandle(thread);
        CloseHandle(wait.event);
    }
}

TEST_F(manualClock, anEventSetBeforeTheWaitOrATickPassedEndsItAtOnce)
{
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    setClockTick(0xFFFFFFF0u);
    EXPECT_EQ(waitForEventUntil(event, 0x10u), WAIT_OBJECT_0);      // set from the start, across the wrap
    EXPECT_EQ(waitForEventUntil(event, 0xFFFFFFF0u), WAIT_TIMEOUT); // the tick is now
    EXPECT_EQ(waitForEventUntil(event, 0xFFFFFF00u), WAIT_TIMEOUT); // already passed
    EXPECT_EQ(sleeperCount(), 0);
    EXPECT_EQ(waitForEventUntil(nullptr, 0x10u), WAIT_FAILED);
    EXPECT_EQ(SetEvent(nullptr), FALSE);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"named"), nullptr);
    CloseHandle(event);
}

TEST(realClock, anEventWakesARealTimeWait)
{
    eventWait wait{CreateEventW(nullptr, FALSE, FALSE, nullptr), GetTickCount() + 60000};
    HANDLE thread = CreateThread(nullptr, 0, waitOnEvent, &wait, 0, nullptr);
    SetEvent(wait.event);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(wait.result, WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(wait.event);
}

TEST(realClock, theTickIsMonotonic)
{
    DWORD first = GetTickCount();
    DWORD second = GetTickCount();
    EXPECT_LT(DWORD(second - first), 1000u);
    EXPECT_FALSE(manualClockActive());
}

} // namespace

// Batches of deferred moves: nothing moves until the commit, then all at
// once; a batch that outgrows its room moves to a new handle; a queueing
// that fails discards the batch, whose handle stays dead afterwards.
#include "tests/window/windowTestSupport.h"

namespace {

class deferredMovesTest : public windowTest {
protected:
    HWND parent = nullptr;
    HWND first = nullptr, second = nullptr, third = nullptr;
    void SetUp() override
    {
        windowTest::SetUp();
        parent = makeTestWindow(WS_VISIBLE, 0, 40, 300, 300);
        first = makeTestWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent);
        second = makeTestWindow(WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, parent);
        third = makeTestWindow(WS_CHILD | WS_VISIBLE, 40, 0, 10, 10, parent);
        pumpPending();
    }
    LONG leftOf(HWND window)
    {
        POINT corner{0, 0};
        ClientToScreen(window, &corner);
        return corner.x;
    }
};

TEST_F(deferredMovesTest, movesTakeEffectTogetherAtTheCommit)
{
    HDWP batch = BeginDeferWindowPos(2);
    ASSERT_NE(batch, nullptr);
    batch = DeferWindowPos(batch, first, nullptr, 100, 5, 20, 20, SWP_NOZORDER);
    ASSERT_NE(batch, nullptr);
    batch = DeferWindowPos(batch, second, nullptr, 150, 5, 20, 20, SWP_NOZORDER);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(leftOf(first), 0);
    testLog.clear();
    EXPECT_TRUE(EndDeferWindowPos(batch));
    EXPECT_EQ(leftOf(first), 100);
    EXPECT_EQ(leftOf(second), 150);
    EXPECT_EQ(testLog.count(WM_SIZE), 2u);
    EXPECT_FALSE(EndDeferWindowPos(batch)); // committed: the handle is gone
}

TEST_F(deferredMovesTest, aWindowQueuedTwiceGoesWhereItWasQueuedLast)
{
    HDWP batch = BeginDeferWindowPos(1);
    batch = DeferWindowPos(batch, first, nullptr, 100, 5, 20, 20, SWP_NOZORDER);
    batch = DeferWindowPos(batch, first, nullptr, 120, 5, 20, 20, SWP_NOZORDER);
    ASSERT_TRUE(EndDeferWindowPos(batch));
    EXPECT_EQ(leftOf(first), 120);
}

TEST_F(deferredMovesTest, aBatchPastItsRoomMovesToANewHandle)
{
    HDWP start = BeginDeferWindowPos(1);
    HDWP batch = DeferWindowPos(start, first, nullptr, 100, 5, 20, 20, SWP_NOZORDER);
    EXPECT_EQ(batch, start);
    HDWP grown = DeferWindowPos(batch, second, nullptr, 150, 5, 20, 20, SWP_NOZORDER);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, batch);
    EXPECT_EQ(DeferWindowPos(batch, third, nullptr, 200, 5, 20, 20, SWP_NOZORDER), nullptr);
    EXPECT_FALSE(EndDeferWindowPos(batch));
    EXPECT_TRUE(EndDeferWindowPos(grown));
    EXPECT_EQ(leftOf(first), 100);
    EXPECT_EQ(leftOf(second), 150);
    EXPECT_EQ(leftOf(third), 40);
}

// Each way a queueing fails discards the batch; the handle it had is dead
// for every later call, so nothing it held is ever committed.
TEST_F(deferredMovesTest, aFailedQueueingLeavesNoBatchInUse)
{
    HWND gone = makeTestWindow(WS_CHILD, 0, 0, 5, 5, parent);
    DestroyWindow(gone);
    struct failCase {
        const char* name;
        HWND window;
    } cases[] = {{"a window that is gone", gone}, {"a window of another parent", parent}, {"no window", nullptr}};
    for (const failCase& c : cases) {
        SCOPED_TRACE(c.name);
        HDWP batch = BeginDeferWindowPos(3);
        batch = DeferWindowPos(batch, first, nullptr, 100, 5, 20, 20, SWP_NOZORDER);
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(DeferWindowPos(batch, c.window, nullptr, 0, 0, 1, 1, SWP_NOZORDER), nullptr);
        EXPECT_EQ(DeferWindowPos(batch, second, nullptr, 150, 5, 20, 20, SWP_NOZORDER), nullptr);
        EXPECT_FALSE(EndDeferWindowPos(batch));
        EXPECT_EQ(leftOf(first), 0);
        EXPECT_EQ(leftOf(second), 20);
    }
    // A later batch takes the slot over and works, and the dead handle
    // still does not reach it.
    HDWP dead = BeginDeferWindowPos(1);
    DeferWindowPos(dead, nullptr, nullptr, 0, 0, 0, 0, 0);
    HDWP fresh = BeginDeferWindowPos(1);
    fresh = DeferWindowPos(fresh, third, nullptr, 200, 5, 20, 20, SWP_NOZORDER);
    EXPECT_EQ(DeferWindowPos(dead, first, nullptr, 1, 1, 1, 1, SWP_NOZORDER), nullptr);
    EXPECT_FALSE(EndDeferWindowPos(dead));
    EXPECT_TRUE(EndDeferWindowPos(fresh));
    EXPECT_EQ(leftOf(third), 200);
    EXPECT_EQ(leftOf(first), 0);
    EXPECT_EQ(BeginDeferWindowPos(-1), nullptr);
}

} // namespace

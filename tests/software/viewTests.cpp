// Window device contexts: drawing through a view onto part of a screen
// surface, with the view's origin, its visible rectangles, a paint
// context's own restriction, a view that moves and one that goes away; and
// the direct pixel access the window system draws and presents with.
#include <gtest/gtest.h>

#include "platform/software/surfaceAccess.h"
#include "surfaceFixture.h"

namespace {

// A small memory surface plays the screen, and a view maps a window's client coordinates onto it.
// Tests draw through a context bound to the view, then read the surface directly, so both the
// position and the clipping of the result show. Changing the view with setSurfaceView affects
// contexts that already exist, which several tests rely on. The fixture's destructor gives back
// the context, view and brush, so a test that ends one early has to leave its member fit for that.
constexpr uint32_t screenColour = 0x00111111;
// The same red has two forms: 0x00FF0000 as a surface pixel, but RGB(0xFF, 0, 0), which is
// 0x000000FF, as a COLORREF. Checks on the surface use this constant; checks through GetPixel use
// RGB.
constexpr uint32_t paint = 0x00FF0000;

// A 20 x 10 screen and a window whose client area is at (5, 2), 10 x 6.
struct viewFixture : testing::Test {
    viewFixture()
    {
        screen.setAll(screenColour);
        // The address of owner serves as the view's identity, which viewOwnerOfDc hands back.
        view = createSurfaceView(&owner);
        RECT client{5, 2, 15, 8};
        // The visible rectangles are in screen coordinates, while the origin says where the
        // context's (0, 0) lands. Columns 5 to 14 and rows 2 to 7 are therefore the 10 x 6 client
        // area.
        setSurfaceView(view, screen.bitmap, 5, 2, &client, 1);
        dc = createViewDc(view, nullptr, 0);
        brush = CreateSolidBrush(RGB(0xFF, 0, 0));
    }
    ~viewFixture() override
    {
        DeleteDC(dc);
        destroySurfaceView(view);
        DeleteObject(brush);
    }
    // The rectangle reaches past the surface on all sides under the origins used here, so what
    // gets painted shows the clipping alone.
    void fillEverything(HDC target)
    {
        RECT all{-100, -100, 100, 100};
        FillRect(target, &all, brush);
    }
    // The screen pixels that are `paint`, as a picture of '#' and '.'.
    std::string painted()
    {
        std::string picture;
        std::vector<uint32_t> p = screen.pixels();
        for (int y = 0; y < screen.height; ++y) {
            for (int x = 0; x < screen.width; ++x)
                picture += p[size_t(y * screen.width + x)] == paint ? '#' : '.';
            picture += '\n';
        }
        return picture;
    }

    int owner = 0;
    memorySurface screen{20, 10};
    surfaceView* view;
    HDC dc;
    HBRUSH brush;
};

TEST_F(viewFixture, drawingLandsAtTheOriginAndStaysInTheWindow)
{
    RECT corner{0, 0, 2, 1};
    FillRect(dc, &corner, brush);
    EXPECT_EQ(screen.at(5, 2), paint);
    EXPECT_EQ(screen.at(6, 2), paint);
    EXPECT_EQ(screen.at(7, 2), screenColour);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0xFF, 0, 0));
    // Context column -1 is screen column 4: a real pixel of the surface, but outside the visible
    // rectangle.
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID); // outside the window
    fillEverything(dc);
    EXPECT_EQ(painted(), "....................\n"
                         "....................\n"
                         ".....##########.....\n"
                         ".....##########.....\n"
                         ".....##########.....\n"
                         ".....##########.....\n"
                         ".....##########.....\n"
                         ".....##########.....\n"
                         "....................\n"
                         "....................\n");
}

TEST_F(viewFixture, aCoveredPartIsNotDrawnOver)
{
    // A dialog covers the screen from (9, 4) to (20, 10): the window's
    // visible part is the band above it and the strip left of it.
    RECT visible[2] = {{5, 2, 15, 4}, {5, 4, 9, 8}};
    // The context made in the fixture picks up the new rectangles without being created again.
    setSurfaceView(view, screen.bitmap, 5, 2, visible, 2);
    memorySurface frame(12, 8);
    frame.setAll(paint);
    // The 12 x 8 frame is larger than the 10 x 6 window, so the copy is also cut at the right and
    // bottom edges.
    BitBlt(dc, 0, 0, 12, 8, frame.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(painted(), "....................\n"
                         "....................\n"
                         ".....##########.....\n"
                         ".....##########.....\n"
                         ".....####...........\n"
                         ".....####...........\n"
                         ".....####...........\n"
                         ".....####...........\n"
                         "....................\n"
                         "....................\n");
}

TEST_F(viewFixture, aPaintContextIsRestrictedToItsOwnRectangles)
{
    // The second rectangle moves by the origin to (13, 6)-(35, 36), and the view cuts it to (13,
    // 6)-(15, 8), a 2 x 2 block.
    RECT update[2] = {{0, 0, 2, 2}, {8, 4, 30, 30}}; // context coordinates
    HDC paintDc = createViewDc(view, update, 2);
    fillEverything(paintDc);
    EXPECT_EQ(painted(), "....................\n"
                         "....................\n"
                         ".....##.............\n"
                         ".....##.............\n"
                         "....................\n"
                         "....................\n"
                         ".............##.....\n"
                         ".............##.....\n"
                         "....................\n"
                         "....................\n");
    // One empty rectangle means that nothing may be drawn, unlike the null list with count 0 in
    // the fixture, which sets no restriction.
    RECT nothing[1] = {{0, 0, 0, 0}};
    EXPECT_TRUE(setViewDcClip(paintDc, nothing, 1));
    screen.setAll(screenColour);
    fillEverything(paintDc);
    EXPECT_EQ(painted().find('#'), std::string::npos);
    DeleteDC(paintDc);
}

TEST_F(viewFixture, aMovedWindowDrawsAtItsNewPlace)
{
    RECT client{-3, 7, 7, 12}; // moved to (-3, 7), partly off the screen
    setSurfaceView(view, screen.bitmap, -3, 7, &client, 1);
    RECT firstColumn{0, 0, 1, 1};
    HBRUSH other = CreateSolidBrush(RGB(0, 0, 0xFF));
    FillRect(dc, &firstColumn, other); // off the screen: nothing
    // Context column 3 lands on screen column -3 + 3 = 0, the first one that is on the surface.
    RECT fourth{3, 0, 4, 1};
    FillRect(dc, &fourth, other);
    EXPECT_EQ(screen.at(0, 7), 0x000000FFu);
    DeleteObject(other);
    fillEverything(dc);
    // The client rectangle runs to row 12 but the surface ends at 10, and columns -3 to -1 are
    // lost, leaving 7 x 3 pixels.
    EXPECT_EQ(painted(), "....................\n"
                         "....................\n"
                         "....................\n"
                         "....................\n"
                         "....................\n"
                         "....................\n"
                         "....................\n"
                         "#######.............\n"
                         "#######.............\n"
                         "#######.............\n");
}

TEST_F(viewFixture, aWindowThatIsGoneDrawsNothing)
{
    // The context outlives its view here; from now on it must fail both as a target and as a
    // source.
    destroySurfaceView(view);
    RECT r{0, 0, 5, 5};
    EXPECT_EQ(FillRect(dc, &r, brush), 0);
    memorySurface frame(4, 4);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, frame.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(frame.dc, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(painted().find('#'), std::string::npos);
    EXPECT_EQ(createViewDc(view, nullptr, 0), nullptr);
    EXPECT_TRUE(DeleteDC(dc)); // the context itself is still given back
    dc = nullptr;
    // The destructor destroys whatever view holds, so a fresh one replaces the one already
    // destroyed.
    view = createSurfaceView(nullptr); // for the fixture's clean-up
}

TEST_F(viewFixture, aWindowContextServesAsReferenceAndAsSource)
{
    RECT r{1, 1, 3, 2};
    FillRect(dc, &r, brush);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP snapshot = CreateCompatibleBitmap(dc, 4, 3);
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(snapshot, nullptr);
    HGDIOBJ saved = SelectObject(memory, snapshot);
    // Source coordinates are the context's own, so the copy starts at screen (5, 2). The red
    // pixels are at x 1 and 2 in row 1, which is why (3, 1) and (0, 0) keep the screen colour.
    EXPECT_TRUE(BitBlt(memory, 0, 0, 4, 3, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(memory, 1, 1), RGB(0xFF, 0, 0));
    EXPECT_EQ(GetPixel(memory, 3, 1), RGB(0x11, 0x11, 0x11));
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0x11, 0x11, 0x11));
    // The earlier bitmap goes back in first, so that the snapshot is not selected in a context
    // when it is deleted.
    SelectObject(memory, saved);
    DeleteDC(memory);
    DeleteObject(snapshot);
}

TEST_F(viewFixture, pixelAccessGivesTheTargetOriginClipsAndChanges)
{
    struct seen {
        int32_t originX, originY, clipCount;
        RECT firstClip;
        int32_t width;
    } got{};
    EXPECT_TRUE(accessDcPixels(dc, [&](const dcPixels& target) {
        got = {target.originX, target.originY, target.clipCount, target.clips[0], target.surface.width};
        // The callback gets the whole surface, not a part starting at the window, so the origin
        // has to be added by hand. The pitch counts pixels in this index, not bytes.
        target.surface.pixels[target.originY * target.surface.pitch + target.originX] = paint;
    }));
    EXPECT_EQ(got.originX, 5);
    EXPECT_EQ(got.originY, 2);
    EXPECT_EQ(got.clipCount, 1);
    EXPECT_EQ(got.firstClip.left, 5);
    EXPECT_EQ(got.firstClip.bottom, 8);
    EXPECT_EQ(got.width, 20);
    EXPECT_EQ(screen.at(5, 2), paint);
    EXPECT_EQ(viewOwnerOfDc(dc), &owner);
    EXPECT_EQ(viewOwnerOfDc(screen.dc), nullptr);

    uint64_t before = 0, after = 0;
    // The access with false must leave changeCount alone; the FillRect below has to raise it, and
    // the last two reads must agree.
    accessBitmapPixels(screen.bitmap, false, [&](const surfacePixels& s) { before = s.changeCount; });
    RECT r{0, 0, 1, 1};
    FillRect(dc, &r, brush);
    accessBitmapPixels(screen.bitmap, false, [&](const surfacePixels& s) { after = s.changeCount; });
    EXPECT_GT(after, before);
    accessBitmapPixels(screen.bitmap, false, [&](const surfacePixels& s) { before = s.changeCount; });
    EXPECT_EQ(after, before);
}

TEST_F(viewFixture, aViewKeepsItsTargetAliveAfterTheBitmapHandleGoes)
{
    HBITMAP ownScreen = CreateCompatibleBitmap(nullptr, 8, 8);
    RECT all{0, 0, 8, 8};
    setSurfaceView(view, ownScreen, 0, 0, &all, 1);
    // The view still refers to the bitmap, so its pixels must stay usable although the handle is
    // given back.
    EXPECT_TRUE(DeleteObject(ownScreen));
    RECT r{0, 0, 8, 8};
    EXPECT_EQ(FillRect(dc, &r, brush), 1); // draws into pixels nobody presents; harmless
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0xFF, 0, 0));
    // A null bitmap with no rectangles detaches the view, after which the same fill reports
    // failure.
    setSurfaceView(view, nullptr, 0, 0, nullptr, 0);
    EXPECT_EQ(FillRect(dc, &r, brush), 0);
}

} // namespace

// Selection rules, the saved object, deletion of selected bitmaps, stock
// objects, and calls on null, stale, foreign and wrong-kind handles.
#include <functional>
#include <gtest/gtest.h>

#include "platform/software/threads.h"
#include "surfaceFixture.h"

namespace {

// A fresh memory context already holds a bitmap of its own, 1 by 1 pixel, so the first
// SelectObject returns a real object and not null. Callers keep that object to put back later.
TEST(handles, memoryContextStartsWithASavedObjectThatCanBeSelectedBack)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 4, 3);
    HGDIOBJ saved = SelectObject(dc, bitmap);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(GetObjectType(saved), DWORD(OBJ_BITMAP));
    BITMAP info{};
    GetObjectW(saved, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), gdiObject(bitmap));
    // SelectObject returns the object it pushes out, so this one call restores the saved bitmap
    // and proves that `bitmap` was the selected one.
    EXPECT_EQ(SelectObject(dc, saved), gdiObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(handles, aBitmapIsSelectedIntoOneContextAtATime)
{
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 2, 2);
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HGDIOBJ firstSaved = SelectObject(first, bitmap);
    ASSERT_NE(firstSaved, nullptr);
    EXPECT_EQ(SelectObject(first, bitmap), gdiObject(bitmap)); // again into the same: no change
    // A refused selection returns null and leaves the second context's own bitmap in place, as the
    // next check shows.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_NE(GetCurrentObject(second, OBJ_BITMAP), gdiObject(bitmap));
    DeleteDC(first); // lets go of the bitmap
    HGDIOBJ secondSaved = SelectObject(second, bitmap);
    EXPECT_NE(secondSaved, nullptr);
    // Putting the saved object back frees `bitmap` from the second context before both are
    // deleted.
    SelectObject(second, secondSaved);
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bitmap));
}

// The fixture keeps its bitmap selected for its whole life, so DeleteObject must fail until
// another bitmap takes its place in the context.
TEST(handles, aSelectedBitmapIsNotDeleted)
{
    memorySurface s(3, 3);
    EXPECT_FALSE(DeleteObject(s.bitmap));
    RECT r{0, 0, 3, 3};
    FillRect(s.dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(s.at(2, 2), 0xFFFFFFu); // still there and still drawn on
    HBITMAP other = CreateCompatibleBitmap(nullptr, 1, 1);
    // Selecting `other` pushes the fixture's bitmap out, and only then does its deletion succeed.
    EXPECT_EQ(SelectObject(s.dc, other), gdiObject(s.bitmap));
    EXPECT_TRUE(DeleteObject(s.bitmap));
    EXPECT_FALSE(DeleteObject(s.bitmap)); // stale now
    // Now `other` is the selected one and would be refused in turn, so the saved object goes back
    // first.
    SelectObject(s.dc, s.saved);
    EXPECT_TRUE(DeleteObject(other));
    // The fixture's destructor also deletes this member; null keeps it from passing on the handle
    // already deleted here.
    s.bitmap = nullptr;
}

// Deleting a stock object reports success yet changes nothing: the handle still names an object of
// the same kind.
TEST(handles, stockObjectsSurviveDeletion)
{
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(99), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap a new context starts with counts as stock too, so deleting it returns true even
    // while it is selected, unlike a bitmap made by the caller.
    HGDIOBJ stockBitmap = GetCurrentObject(dc, OBJ_BITMAP);
    EXPECT_TRUE(DeleteObject(stockBitmap));
    EXPECT_EQ(GetObjectType(stockBitmap), DWORD(OBJ_BITMAP));
    DeleteDC(dc);
}

TEST(handles, aStaleHandleNeverReachesTheObjectThatTookItsPlace)
{
    HDC old = CreateCompatibleDC(nullptr);
    DeleteDC(old);
    memorySurface s(2, 2); // likely takes the freed slots
    RECT r{0, 0, 2, 2};
    EXPECT_EQ(FillRect(old, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    EXPECT_EQ(SelectObject(old, s.bitmap), nullptr);
    // The new surface starts as zeros, so a white fill that reached it through the old handle
    // would show as 0xFFFFFF.
    EXPECT_EQ(s.pixels(), std::vector<uint32_t>(4, 0));
    EXPECT_FALSE(DeleteDC(old));
}

// Every call, given a bad handle in each of its handle places, does nothing
// and reports failure; the sentinel surface shows that nothing was drawn.
TEST(handles, nullStaleForeignAndWrongKindHandlesDoNothing)
{
    memorySurface sentinel(4, 4);
    // The good brush would draw 0x00010203, which differs from this value, so a stray fill shows
    // up in the final comparison.
    sentinel.setAll(0x00ABCDEF);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));

    HBITMAP deadBitmap = CreateCompatibleBitmap(nullptr, 2, 2);
    DeleteObject(deadBitmap);
    HDC deadDc = CreateCompatibleDC(nullptr);
    DeleteDC(deadDc);
    HBRUSH deadBrush = CreateSolidBrush(0);
    DeleteObject(deadBrush);
    // A live handle, but one of the kernel and not of GDI, so it must be turned down by kind and
    // not for being closed.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);

    const struct {
        const char* name;
        void* value;
    } bad[] = {
        {"null", nullptr},
        {"deleted bitmap", deadBitmap},
        {"deleted context", deadDc},
        {"deleted brush", deadBrush},
        {"kernel mutex", mutex},
        {"made-up value", reinterpret_cast<void*>(uintptr_t(0x12345678))},
        {"all ones", reinterpret_cast<void*>(~uintptr_t(0))},
        {"a brush", brush},
        {"a bitmap", sentinel.bitmap},
        {"a context", sentinel.dc},
    };
    RECT r{0, 0, 4, 4};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        HDC dc = static_cast<HDC>(b.value);
        HBITMAP bitmap = static_cast<HBITMAP>(b.value);
        HBRUSH badBrush = static_cast<HBRUSH>(b.value);
        HGDIOBJ object = static_cast<HGDIOBJ>(b.value);
        // Three rows hold live objects that are right for some handle places. These flags skip the
        // calls that would succeed with them, such as DeleteDC on the sentinel's own context.
        bool isDc = b.value == sentinel.dc, isBitmap = b.value == sentinel.bitmap, isBrush = b.value == brush;
        if (!isDc) {
            EXPECT_EQ(FillRect(dc, &r, brush), 0);
            EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, sentinel.dc, 0, 0, SRCCOPY));
            EXPECT_FALSE(BitBlt(sentinel.dc, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
            EXPECT_FALSE(StretchBlt(sentinel.dc, 0, 0, 4, 4, dc, 0, 0, 2, 2, SRCCOPY));
            EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
            EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
            EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), nullptr);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), nullptr);
            EXPECT_FALSE(DeleteDC(dc));
            // Null is a valid argument to these two calls, as the setup above uses it, so only
            // other bad values must fail.
            if (b.value) {
                EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
                EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);
            }
        }
        if (!isBrush) {
            EXPECT_EQ(FillRect(sentinel.dc, &r, badBrush), 0);
        }
        if (!isBitmap) {
            // Four bytes are one pixel; if 0x55 is still there afterwards, the failed read wrote
            // nothing to the buffer.
            uint32_t pixel = 0x55;
            EXPECT_EQ(GetBitmapBits(bitmap, 4, &pixel), 0);
            EXPECT_EQ(SetBitmapBits(bitmap, 4, &pixel), 0);
            EXPECT_EQ(pixel, 0x55u);
        }
        // The live context does come through here: GetObjectType names it as OBJ_MEMDC, while the
        // other three calls refuse it.
        if (!isBitmap && !isBrush) {
            EXPECT_EQ(SelectObject(sentinel.dc, bitmap), nullptr);
            BITMAP info{};
            EXPECT_EQ(GetObjectW(object, sizeof info, &info), 0);
            EXPECT_EQ(GetObjectType(object), isDc ? DWORD(OBJ_MEMDC) : 0u);
            EXPECT_FALSE(DeleteObject(object));
        }
    }
    EXPECT_EQ(sentinel.pixels(), std::vector<uint32_t>(16, 0x00ABCDEF));
    EXPECT_EQ(GetCurrentObject(sentinel.dc, OBJ_BITMAP), gdiObject(sentinel.bitmap));
    CloseHandle(mutex);
    // Deleted only after the loop, because every pass but the context's own fills with it as the
    // good brush.
    DeleteObject(brush);
}

TEST(handles, brushesReportTheirColour)
{
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    LOGBRUSH info{};
    // On success the result is the number of bytes written, here the whole LOGBRUSH; the stale
    // handle at the end gives 0.
    EXPECT_EQ(GetObjectW(brush, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.lbStyle, UINT(BS_SOLID));
    // RGB puts red in the lowest byte, so this is 0x1E140A, the reverse of the surfaces'
    // 0x00RRGGBB order.
    EXPECT_EQ(info.lbColor, RGB(10, 20, 30));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, brush);
    // A new context starts with the white stock brush selected.
    EXPECT_EQ(before, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, before), gdiObject(brush));
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectW(brush, sizeof info, &info), 0);
}

} // namespace

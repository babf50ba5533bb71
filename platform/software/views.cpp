// Views (a window's part of the screen) and the device contexts drawing on
// them, plus direct pixel access for the window system's own drawing.
#include <algorithm>

#include "platform/software/dcAccess.h"
#include "platform/software/surfaceAccess.h"

namespace {

// Keeps views, which map device contexts onto a region of a target surface, and gives callers
// locked access to pixels. setSurfaceView replaces target, origin and clips together under the
// view's lock and raises the version, by which a context's cached clips are known to be outdated.
// A view is reference counted: createViewDc takes a reference for its context, destroySurfaceView
// gives one back, and the last release deletes the view. The two access functions count the change
// first and then run the visit while the surface is held.
std::vector<RECT> nonEmptyRects(const RECT* rects, int32_t count, const RECT* bounds)
{
    std::vector<RECT> kept;
    for (int32_t i = 0; rects && i < count; ++i) {
        RECT r = rects[i];
        if (bounds) {
            r.left = std::max(r.left, bounds->left);
            r.top = std::max(r.top, bounds->top);
            r.right = std::min(r.right, bounds->right);
            r.bottom = std::min(r.bottom, bounds->bottom);
        }
        // Clamping turns a rectangle outside the bounds inside out: 700..800 on a surface 640 wide
        // becomes 700..640 and is dropped.
        if (r.left < r.right && r.top < r.bottom)
            kept.push_back(r);
    }
    return kept;
}

} // namespace

void releaseView(surfaceView* view)
{
    // Acquire-release ordering lets the thread that deletes the view see what other threads did to
    // it before their own release.
    if (view->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete view;
}

surfaceView* createSurfaceView(void* owner)
{
    auto view = new (std::nothrow) surfaceView;
    if (view)
        view->owner = owner;
    return view;
}

void setSurfaceView(surfaceView* view, HBITMAP target, int32_t originX, int32_t originY, const RECT* clips,
                    int32_t clipCount)
{
    if (!view)
        return;
    std::shared_ptr<gdiSurface> surface = pinBitmapSurface(target);
    std::vector<RECT> kept;
    // Without a target `kept` stays empty, so the swap below also drops the clips of the previous
    // target.
    if (surface) {
        RECT bounds{0, 0, surface->width, surface->height};
        kept = nonEmptyRects(clips, clipCount, &bounds);
    }
    gdiLockGuard guard(view->lock);
    if (view->destroyed)
        return;
    view->target.swap(surface); // the old target is let go after the lock
    view->originX = originX;
    view->originY = originY;
    view->clips.swap(kept);
    ++view->version;
}

void destroySurfaceView(surfaceView* view)
{
    if (!view)
        return;
    std::shared_ptr<gdiSurface> old;
    {
        gdiLockGuard guard(view->lock);
        // A repeated call, while contexts still keep the view, must not give back a second
        // reference.
        if (view->destroyed)
            return;
        view->destroyed = true;
        old.swap(view->target);
        view->clips.clear();
        ++view->version;
    }
    // Outside the block above, since this may delete the view together with the lock the guard
    // would still have to unlock.
    releaseView(view);
}

HDC createViewDc(surfaceView* view, const RECT* clips, int32_t clipCount)
{
    if (!view)
        return nullptr;
    {
        gdiLockGuard guard(view->lock);
        if (view->destroyed)
            return nullptr;
        // Taken under the lock that checked `destroyed`, so destroySurfaceView cannot drop its
        // reference between the check and this step.
        view->references.fetch_add(1, std::memory_order_relaxed);
    }
    auto dc = new (std::nothrow) gdiDc;
    if (!dc) {
        releaseView(view);
        return nullptr;
    }
    dc->view = view;
    // Tells null clips, which restrict nothing, from a list whose rectangles are all empty, which
    // lets nothing through.
    dc->restricted = clips != nullptr;
    dc->ownClips = nonEmptyRects(clips, clipCount, nullptr);
    return static_cast<HDC>(addGdiObject(gdiKind::viewDc, dc, 0));
}

BOOL setViewDcClip(HDC dc, const RECT* clips, int32_t clipCount)
{
    gdiHandleParts parts;
    // The slot comes back locked, so every path after the null check has to unlock it.
    gdiSlot* slot = lockLiveSlot(dc, gdiKind::viewDc, gdiKind::viewDc, &parts);
    if (!slot)
        return FALSE;
    gdiDc* context = static_cast<gdiDc*>(slot->object);
    context->restricted = clips != nullptr;
    context->ownClips = nonEmptyRects(clips, clipCount, nullptr);
    context->effectiveVersion = 0; // views start at version 1: recomputed on next use
    slot->lock.unlock();
    return TRUE;
}

void* viewOwnerOfDc(HDC dc)
{
    gdiHandleParts parts;
    gdiSlot* slot = lockLiveSlot(dc, gdiKind::viewDc, gdiKind::viewDc, &parts);
    if (!slot)
        return nullptr;
    // destroySurfaceView leaves `owner` in place, so a context that outlives its window still
    // reports it.
    void* owner = static_cast<gdiDc*>(slot->object)->view->owner;
    slot->lock.unlock();
    return owner;
}

BOOL accessBitmapPixels(HBITMAP bitmap, bool writes, surfaceVisit visit, void* context)
{
    std::shared_ptr<gdiSurface> surface = pinBitmapSurface(bitmap);
    if (!surface || !visit)
        return FALSE;
    gdiLockGuard guard(surface->lock);
    // The visit may read any pixel, or write just a few, so old arena contents have to be zeroed
    // first.
    clearStalePixels(*surface);
    if (writes)
        noteChange(*surface);
    surfacePixels pixels{surface->pixels, surface->width, surface->height, surface->width, surface->changeCount};
    visit(pixels, context);
    return TRUE;
}

BOOL accessDcPixels(HDC dc, dcVisit visit, void* context)
{
    if (!visit)
        return FALSE;
    dcAccess access(dc, nullptr);
    // Leaving before noteChange keeps drawing on a hidden window from counting as a change.
    if (!access.ok[0] || access.target[0].clipCount == 0)
        return FALSE;
    // `t` refers into `access`, which therefore has to live until the visit has returned.
    const drawTarget& t = access.target[0];
    noteChange(*t.surface);
    dcPixels pixels;
    pixels.surface = surfacePixels{t.surface->pixels, t.surface->width, t.surface->height, t.surface->width,
                                   t.surface->changeCount};
    pixels.originX = t.originX;
    pixels.originY = t.originY;
    pixels.clips = t.clips;
    pixels.clipCount = t.clipCount;
    visit(pixels, context);
    return TRUE;
}

// Rectangle-list regions: union and subtraction split rectangles into at
// most four pieces, which keeps every list disjoint.
#include "platform/window/windows/region.h"

#include <algorithm>

// Does the arithmetic on rectangles whose right and bottom edges are excluded, and builds regions
// from it as lists of disjoint pieces. Adding and subtracting both go through appendDifference,
// which cuts one rectangle out of another, while intersecting clips the stored pieces one by one.
// Empty rectangles are dropped on the way, so the list stays disjoint and free of empty entries.
bool rectEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

RECT rectIntersection(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (rectEmpty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

RECT rectOffset(const RECT& rect, LONG dx, LONG dy)
{
    return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

bool rectContains(const RECT& rect, LONG x, LONG y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

namespace {

// Appends the parts of `piece` outside `hole` to `out`.
void appendDifference(const RECT& piece, const RECT& hole, std::vector<RECT>& out)
{
    RECT cut = rectIntersection(piece, hole);
    if (rectEmpty(cut)) {
        out.push_back(piece);
        return;
    }
    // The strips above and below take the piece's full width, those beside the cut only its
    // height, so none overlap. Cutting {2,3,5,6} from {0,0,10,10} gives {0,0,10,3}, {0,6,10,10},
    // {0,3,2,6} and {5,3,10,6}.
    if (piece.top < cut.top)
        out.push_back(RECT{piece.left, piece.top, piece.right, cut.top});
    if (cut.bottom < piece.bottom)
        out.push_back(RECT{piece.left, cut.bottom, piece.right, piece.bottom});
    if (piece.left < cut.left)
        out.push_back(RECT{piece.left, cut.top, cut.left, cut.bottom});
    if (cut.right < piece.right)
        out.push_back(RECT{cut.right, cut.top, piece.right, cut.bottom});
}

} // namespace

void screenRegion::add(const RECT& rect)
{
    if (rectEmpty(rect))
        return;
    std::vector<RECT> pieces{rect};
    // Each stored rectangle cuts away what it already covers, so only uncovered parts reach the
    // list; when nothing is left, the region held the whole rectangle before.
    for (const RECT& have : rects) {
        std::vector<RECT> left;
        for (const RECT& piece : pieces)
            appendDifference(piece, have, left);
        pieces.swap(left);
        if (pieces.empty())
            return;
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

void screenRegion::subtract(const RECT& rect)
{
    if (rectEmpty(rect))
        return;
    std::vector<RECT> left;
    for (const RECT& piece : rects)
        appendDifference(piece, rect, left);
    rects.swap(left);
}

void screenRegion::intersect(const RECT& rect)
{
    std::vector<RECT> kept;
    for (const RECT& piece : rects) {
        RECT cut = rectIntersection(piece, rect);
        if (!rectEmpty(cut))
            kept.push_back(cut);
    }
    rects.swap(kept);
}

void screenRegion::offset(LONG dx, LONG dy)
{
    for (RECT& piece : rects)
        piece = rectOffset(piece, dx, dy);
}

RECT screenRegion::bounds() const
{
    if (rects.empty())
        return RECT{0, 0, 0, 0};
    // Starts from a real piece, since a zero rectangle would pull the origin into the box.
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

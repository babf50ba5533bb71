// Regions of the screen as lists of disjoint rectangles: the update region
// of a window and the visible part of a window under the windows above it.
// Small on purpose: the screen holds a handful of windows at most.
#pragma once

#include <vector>

#include "platform/core/winTypes.h"

struct screenRegion {
    std::vector<RECT> rects; // disjoint, none empty

    bool empty() const { return rects.empty(); }
    void clear() { rects.clear(); }
    void add(const RECT& rect);
    void subtract(const RECT& rect);
    void intersect(const RECT& rect);
    void offset(LONG dx, LONG dy);
    RECT bounds() const;
};

bool rectEmpty(const RECT& rect);
RECT rectIntersection(const RECT& a, const RECT& b);
RECT rectOffset(const RECT& rect, LONG dx, LONG dy);
// Right and bottom edges excluded.
bool rectContains(const RECT& rect, LONG x, LONG y);

// The retouch program's rectangle: {left, right, top, bottom}, both edges inclusive (a
// one-pixel rectangle has left == right and top == bottom). The platform's RECT
// {left, top, right, bottom} is used only toward the window system.
#pragma once

#include <cstdint>

struct EdRect {
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;
};
static_assert(sizeof(EdRect) == 16, "four 32-bit edges");

// b grows to include a.
void RectExpand(const EdRect* a, EdRect* b);
// When a and b overlap, b becomes their intersection (true); else b stays (false).
bool RectIntersect(const EdRect* a, EdRect* b);
// They share at least one pixel.
bool RectsOverlap(const EdRect* a, const EdRect* b);
// b lies wholly inside a.
bool RectContains(const EdRect* a, const EdRect* b);
// The rectangle with corners (x1, y1) and (x2, y2) in any order; false (untouched) when
// x1 == x2 or y1 == y2.
bool RectFromPoints(EdRect* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void OffsetRect(EdRect* rect, int32_t dx, int32_t dy);
bool PointInRect(int32_t x, int32_t y, const EdRect* rect);

// The area the colour-range selection has drawn into; it empties and reads it.
extern EdRect RegionBounds;
// Extends RegionBounds to include the point.
void GrowDrawnBounds(int32_t x, int32_t y);

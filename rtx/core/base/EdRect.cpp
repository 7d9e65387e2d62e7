/*
 * Tests and edits rectangles whose edges are inclusive, so comparisons use <= and >= throughout.
 * Functions that combine two rectangles read the first and change the second in place.
 * RectIntersect relies on RectsOverlap, while GrowDrawnBounds accumulates single points into the
 * shared RegionBounds.
 */
#include "rtx/core/base/EdRect.h"

// All zeros is the one-pixel rectangle at the origin, not an empty one; growth from here keeps (0,
// 0) inside.
EdRect RegionBounds = {0, 0, 0, 0};

void RectExpand(const EdRect* a, EdRect* b) {
  if (a->left < b->left) b->left = a->left;
  if (a->right > b->right) b->right = a->right;
  if (a->top < b->top) b->top = a->top;
  if (a->bottom > b->bottom) b->bottom = a->bottom;
}

bool RectsOverlap(const EdRect* a, const EdRect* b) {
  return a->left <= b->right && b->left <= a->right && a->top <= b->bottom && b->top <= a->bottom;
}

bool RectIntersect(const EdRect* a, EdRect* b) {
  // Without this test, disjoint inputs would leave b with its edges crossed.
  if (!RectsOverlap(a, b)) return false;
  if (a->left > b->left) b->left = a->left;
  if (a->right < b->right) b->right = a->right;
  if (a->top > b->top) b->top = a->top;
  if (a->bottom < b->bottom) b->bottom = a->bottom;
  return true;
}

bool RectContains(const EdRect* a, const EdRect* b) {
  return b->left >= a->left && b->right <= a->right && b->top >= a->top && b->bottom <= a->bottom;
}

bool RectFromPoints(EdRect* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Refused before the first write, which keeps out intact on failure.
  if (x1 == x2 || y1 == y2) return false;
  out->left = x1 < x2 ? x1 : x2;
  out->right = x1 < x2 ? x2 : x1;
  out->top = y1 < y2 ? y1 : y2;
  out->bottom = y1 < y2 ? y2 : y1;
  return true;
}

void OffsetRect(EdRect* rect, int32_t dx, int32_t dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

bool PointInRect(int32_t x, int32_t y, const EdRect* rect) {
  return x >= rect->left && x <= rect->right && y >= rect->top && y <= rect->bottom;
}

void GrowDrawnBounds(int32_t x, int32_t y) {
  if (x < RegionBounds.left) RegionBounds.left = x;
  if (x > RegionBounds.right) RegionBounds.right = x;
  if (y < RegionBounds.top) RegionBounds.top = y;
  if (y > RegionBounds.bottom) RegionBounds.bottom = y;
}

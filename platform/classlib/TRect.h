// Points, sizes and rectangles of the class library: thin value types over the platform's
// POINT, SIZE and RECT, so that they pass straight to the Win32 calls. Rectangles are
// half-open as the platform's are: right and bottom lie just outside.
#pragma once
#include <windows.h>
#include <algorithm>

// Adds no fields or virtual functions to SIZE, so the layout stays the same. TPoint and TRect
// follow the same rule, which must hold as long as their addresses go to Win32.
class TSize : public tagSIZE {
 public:
  TSize() { cx = cy = 0; }
  TSize(int w, int h) { cx = w; cy = h; }
  TSize(const SIZE& s) { cx = s.cx; cy = s.cy; }
  int X() const { return cx; }
  int Y() const { return cy; }
  bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const TSize& o) const { return !(*this == o); }
  TSize operator+(const TSize& o) const { return TSize(cx + o.cx, cy + o.cy); }
  TSize operator-(const TSize& o) const { return TSize(cx - o.cx, cy - o.cy); }
};

class TPoint : public tagPOINT {
 public:
  TPoint() { x = y = 0; }
  TPoint(int px, int py) { x = px; y = py; }
  TPoint(const POINT& p) { x = p.x; y = p.y; }
  int X() const { return x; }
  int Y() const { return y; }
  TPoint& Offset(int dx, int dy) { x += dx; y += dy; return *this; }
  bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TPoint& o) const { return !(*this == o); }
  TPoint operator+(const TSize& s) const { return TPoint(x + s.cx, y + s.cy); }
  TPoint operator-(const TSize& s) const { return TPoint(x - s.cx, y - s.cy); }
  // The difference of two points is a size: (10, 10) minus (4, 3) gives 6 by 7.
  TSize operator-(const TPoint& p) const { return TSize(x - p.x, y - p.y); }
  TPoint& operator+=(const TSize& s) { x += s.cx; y += s.cy; return *this; }
  TPoint& operator-=(const TSize& s) { x -= s.cx; y -= s.cy; return *this; }
};

class TRect : public tagRECT {
 public:
  TRect() { left = top = right = bottom = 0; }
  TRect(int l, int t, int r, int b) { Set(l, t, r, b); }
  TRect(const RECT& r) { Set(r.left, r.top, r.right, r.bottom); }
  // The second argument is an extent: origin (10, 20) with 30 by 40 gives right 40 and bottom 60.
  // The overload below, given the point (30, 40), sets right 30 and bottom 40.
  TRect(const TPoint& origin, const TSize& extent) {
    Set(origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy);
  }
  TRect(const TPoint& topLeft, const TPoint& bottomRight) {
    Set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void Set(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetEmpty() { Set(0, 0, 0, 0); }

  int Left() const { return left; }
  int Top() const { return top; }
  int Right() const { return right; }
  int Bottom() const { return bottom; }
  // Negative while left and right are reversed; Normalize puts them in order.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  TSize Size() const { return TSize(Width(), Height()); }
  TPoint TopLeft() const { return TPoint(left, top); }
  // True for zero or reversed width or height at any position, while IsNull needs all four edges
  // at zero: (5, 5, 5, 9) is empty but not null.
  bool IsEmpty() const { return left >= right || top >= bottom; }
  bool IsNull() const { return !left && !top && !right && !bottom; }
  // For (0, 0, 10, 10) the point (9, 9) is inside and (10, 9) is not.
  bool Contains(const TPoint& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  // Shared edges are allowed, so a rectangle contains itself.
  bool Contains(const TRect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  // Needs a real overlap: (0, 0, 10, 10) and (10, 0, 20, 10) share just an edge and do not touch.
  bool Touches(const TRect& r) const {
    return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
  }
  TRect& Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; return *this; }
  // Moves both opposite edges, so the width changes by twice dx: (10, 10, 20, 20) inflated by 2
  // and 3 becomes (8, 7, 22, 23). Negative values shrink it and can reverse the edges.
  TRect& Inflate(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; return *this; }
  TRect& MoveTo(int x, int y) { return Offset(x - left, y - top); }
  TRect& Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return *this;
  }
  TRect operator&(const TRect& o) const {  // intersection, empty when apart
    TRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom));
    // Rectangles that are apart would give reversed edges, so the result is reset to all zeros.
    if (r.IsEmpty()) r.SetEmpty();
    return r;
  }
  TRect operator|(const TRect& o) const {  // bounding union
    // Empty operands are skipped, so a union can be built up from a default TRect without pulling
    // in the point (0, 0).
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return TRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                 std::max(bottom, o.bottom));
  }
  TRect& operator&=(const TRect& o) { return *this = *this & o; }
  TRect& operator|=(const TRect& o) { return *this = *this | o; }
  bool operator==(const TRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const TRect& o) const { return !(*this == o); }
  operator RECT*() { return this; }
  operator const RECT*() const { return this; }
};

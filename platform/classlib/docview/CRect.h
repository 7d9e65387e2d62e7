// The document face's points, sizes and rectangles: the class library's TPoint, TSize and
// TRect (half-open, as the platform's) under the names and operations the engine and
// document code use.
#pragma once
#include "platform/classlib/TRect.h"

class CSize : public TSize {
 public:
  CSize() {}
  CSize(int w, int h) : TSize(w, h) {}
  CSize(const SIZE& s) : TSize(s) {}
};

class CPoint : public TPoint {
 public:
  CPoint() {}
  CPoint(int px, int py) : TPoint(px, py) {}
  CPoint(const POINT& p) : TPoint(p) {}
  void Offset(int dx, int dy) { TPoint::Offset(dx, dy); }
  void Offset(const POINT& p) { TPoint::Offset(p.x, p.y); }
  CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
  CPoint operator-(const POINT& p) const { return CPoint(x - p.x, y - p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint& operator+=(const POINT& p) { x += p.x; y += p.y; return *this; }
  CPoint& operator-=(const POINT& p) { x -= p.x; y -= p.y; return *this; }
  bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
  bool operator!=(const POINT& p) const { return !(*this == p); }
};

class CRect : public TRect {
 public:
  CRect() {}
  CRect(int l, int t, int r, int b) : TRect(l, t, r, b) {}
  CRect(const RECT& r) : TRect(r) {}
  CRect(const POINT& topLeft, const POINT& bottomRight)
      : TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y) {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  void SetRect(int l, int t, int r, int b) { Set(l, t, r, b); }
  BOOL IsRectEmpty() const { return IsEmpty(); }
  BOOL IsRectNull() const { return IsNull(); }
  BOOL PtInRect(const POINT& p) const { return Contains(TPoint(p)); }
  void InflateRect(int dx, int dy) { Inflate(dx, dy); }
  void InflateRect(const SIZE& s) { Inflate(s.cx, s.cy); }
  void DeflateRect(int dx, int dy) { Inflate(-dx, -dy); }
  void OffsetRect(int dx, int dy) { Offset(dx, dy); }
  void OffsetRect(const POINT& p) { Offset(p.x, p.y); }
  // The overlap of a and b; empty (all zero) and false when they do not overlap.
  BOOL IntersectRect(const RECT& a, const RECT& b) {
    *this = CRect(TRect(a) & TRect(b));
    return !IsEmpty();
  }
  // The bounding rectangle of a and b; an empty one takes no part.
  BOOL UnionRect(const RECT& a, const RECT& b) {
    *this = CRect(TRect(a) | TRect(b));
    return !IsEmpty();
  }
  CRect operator&(const RECT& o) const { return CRect(TRect(*this) & TRect(o)); }
  CRect operator|(const RECT& o) const { return CRect(TRect(*this) | TRect(o)); }
  CRect& operator&=(const RECT& o) { return *this = *this & o; }
  CRect& operator|=(const RECT& o) { return *this = *this | o; }
  bool operator==(const RECT& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const RECT& o) const { return !(*this == o); }
};

// What the effect routines of the moving-boundary families share: a view of the pixel
// handler's two bottom-up buffers, span copies, and painting through a clip on a screen
// handler's target.
//
// Free of window and catalog classes: the player's build takes this file as it is.
#pragma once
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "albumpicture/ImageRecord.h"
#include "slideengine/EffectThread.h"

namespace effect {

// The pixel handler's frame: W x H pixels of B bytes, rows S bytes apart, buffer row i
// being screen row H - 1 - i.
// One pixel of b bytes: inline for the usual three and one, where a memcpy of a size known
// only at run time would be a library call for every pixel.
inline void CopyPixel(uint8_t* to, const uint8_t* from, int b) {
  if (b == 3) {
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
  } else if (b == 1) {
    to[0] = from[0];
  } else {
    std::memcpy(to, from, size_t(b));
  }
}

struct PixelFrame {
  int w, h, b, s;
  const uint8_t* fresh;  // the new picture
  uint8_t* work;         // the old picture on entry, the frame on return

  PixelFrame(const BITMAPINFO* info, const uint8_t* newBits, uint8_t* workBits)
      : w(info->bmiHeader.biWidth),
        h(info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight),
        b(info->bmiHeader.biBitCount / 8),
        s(RowBytes(uint32_t(info->bmiHeader.biWidth), info->bmiHeader.biBitCount)),
        fresh(newBits),
        work(workBits) {}

  uint8_t* WorkRow(int row) const { return work + size_t(row) * size_t(s); }
  const uint8_t* NewRow(int row) const { return fresh + size_t(row) * size_t(s); }
  // New pixels in columns [from, to) of buffer row, clipped to the picture.
  void NewSpan(int row, int from, int to) const {
    if (row < 0 || row >= h) return;
    if (from < 0) from = 0;
    if (to > w) to = w;
    if (from >= to) return;
    std::memcpy(WorkRow(row) + from * b, NewRow(row) + from * b, size_t(to - from) * size_t(b));
  }
  // Whole new buffer rows [from, to), clipped.
  void NewRows(int from, int to) const {
    if (from < 0) from = 0;
    if (to > h) to = h;
    if (from >= to) return;
    std::memcpy(WorkRow(from), NewRow(from), size_t(to - from) * size_t(s));
  }
  void NewPixel(int row, int column) const {
    CopyPixel(WorkRow(row) + column * b, NewRow(row) + column * b, b);
  }
  int BufferRow(int screenRow) const { return h - 1 - screenRow; }
};

// A real column or row turned into an int: never a non-finite or out-of-range conversion.
inline int ClampToInt(double v, int low, int high) {
  if (!(v == v)) return low;  // NaN
  if (v <= double(low)) return low;
  if (v >= double(high)) return high;
  return int(v);
}

// Regions made by the effect routines are counted, so that tests can see that none outlives
// its transition (the platform's own GDI object count is not kept here).
inline std::atomic<int> gLiveRegions{0};
inline HRGN Counted(HRGN region) {
  if (region) ++gLiveRegions;
  return region;
}
inline HRGN RectRegion(int left, int top, int right, int bottom) { return Counted(CreateRectRgn(left, top, right, bottom)); }
inline HRGN EllipticRegion(int left, int top, int right, int bottom) {
  return Counted(CreateEllipticRgn(left, top, right, bottom));
}
inline HRGN PolygonRegion(const POINT* points, int count) { return Counted(CreatePolygonRgn(points, count, ALTERNATE)); }
// Deleted by hand, not by an owner: the count goes down only when the deletion succeeded.
inline void DeleteRegion(HRGN region) {
  if (region && DeleteObject(region)) --gLiveRegions;
}
inline int LiveRegions() { return gLiveRegions.load(); }

// Copies the whole new picture to the target rectangle through region (combined into the
// DC's clip by mode), then removes the clip.
inline void PaintThrough(EffectStepContext* c, HRGN region, int mode = RGN_COPY) {
  if (region) ExtSelectClipRgn(c->dc, region, mode);
  BitBlt(c->dc, c->x, c->y, c->width, c->height, c->newPicture->dc, 0, 0, SRCCOPY);
  SelectClipRgn(c->dc, nullptr);
}
inline void BlackenThrough(EffectStepContext* c, HRGN region) {
  if (region) ExtSelectClipRgn(c->dc, region, RGN_COPY);
  PatBlt(c->dc, c->x, c->y, c->width, c->height, BLACKNESS);
  SelectClipRgn(c->dc, nullptr);
}
// a XOR b into a new region (either may be null, meaning empty); the caller deletes it.
inline HRGN XorRegions(HRGN a, HRGN b) {
  HRGN r = RectRegion(0, 0, 0, 0);
  if (a && b) CombineRgn(r, a, b, RGN_XOR);
  else if (a) CombineRgn(r, a, nullptr, RGN_COPY);
  else if (b) CombineRgn(r, b, nullptr, RGN_COPY);
  return r;
}
inline HRGN TargetRegion(const EffectStepContext* c) {
  return RectRegion(c->x, c->y, c->x + c->width, c->y + c->height);
}

// The distance from the target's centre to its corners.
inline int CornerRadius(const EffectStepContext* c) {
  const double hw = c->width / 2, hh = c->height / 2;
  return int(std::sqrt(hw * hw + hh * hh));
}

// A screen step that paints the new picture over what became new since the previous step:
// area(m) is the new area at per mille m (empty at 1000). The state is the previous per
// mille only, so no handle outlives a step and nothing is left for a clean-up.
using AreaMaker = HRGN (*)(const EffectStepContext* c, int m);
struct AreaState {
  int32_t previous;
};
template <AreaMaker kArea>
int AreaStep(EffectStepContext* c) {
  AreaState state = LoadEffectState<AreaState>(*c);
  const int previous = c->firstCall ? 1000 : state.previous;
  HRGN now = kArea(c, c->progress);
  HRGN before = previous >= 1000 ? nullptr : kArea(c, previous);
  HRGN clip = XorRegions(now, before);
  HRGN target = TargetRegion(c);
  CombineRgn(clip, clip, target, RGN_AND);
  PaintThrough(c, clip);
  for (HRGN r : {now, before, clip, target})
    if (r) DeleteRegion(r);
  state.previous = c->progress;
  StoreEffectState(*c, state);
  c->firstCall = 0;
  return 0;
}

// Calls span(screen row, first column, last column) for every run of columns inside the
// polygon (even-odd rule, edges at the nearest column), rows taken at their centres.
template <class Span>
void ScanPolygon(const double (*p)[2], int count, int w, int h, Span span) {
  for (int row = 0; row < h; ++row) {
    const double y = row + 0.5;
    double xs[16];
    int n = 0;
    for (int i = 0; i < count && n < 16; ++i) {
      const double* a = p[i];
      const double* b = p[(i + 1) % count];
      if ((a[1] <= y) == (b[1] <= y)) continue;
      xs[n++] = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
    }
    for (int i = 1; i < n; ++i)
      for (int j = i; j > 0 && xs[j] < xs[j - 1]; --j) {
        const double t = xs[j];
        xs[j] = xs[j - 1];
        xs[j - 1] = t;
      }
    for (int i = 0; i + 1 < n; i += 2) {
      const int left = ClampToInt(xs[i] + 0.5, -1, w);
      const int right = ClampToInt(xs[i + 1] + 0.5, -1, w) - 1;
      if (right < 0 || left > w - 1 || left > right) continue;
      span(row, left < 0 ? 0 : left, right > w - 1 ? w - 1 : right);
    }
  }
}

}  // namespace effect

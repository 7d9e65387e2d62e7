// Four-way slides: the picture cut into quadrants (40, 41) or into four triangles along its
// diagonals (42, 43); the new picture's pieces slide in, or the old picture's slide out.
#include <algorithm>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectSpans.h"

using effect::Bits;
using effect::Piece;
using effect::Pieces;

namespace four_way_effects {

// Quadrants: the pixel frames split at the ceiling halves (the left and lower quadrants take
// the odd pixel), the screen frames at the floor halves.
void Quadrants(int n, int W, int H, int v, int scale, Pieces& p) {
  if (scale == 100) {
    const int hw = (W + 1) / 2, hh = (H + 1) / 2, uh = H - hh;  // uh: rows of the upper quadrants
    if (n == 40) {
      const int mw = hw - v * hw / 100, mh = hh - v * hh / 100;
      const int mwr = std::min(mw, W - hw), mhu = std::min(mh, uh);
      p.Add(Piece::kNew, hw - mw, uh - mhu, 0, 0, mw, mhu);
      p.Add(Piece::kNew, hw, uh - mhu, W - mwr, 0, mwr, mhu);
      p.Add(Piece::kNew, hw, uh, W - mwr, H - mh, mwr, mh);
      p.Add(Piece::kNew, hw - mw, uh, 0, H - mh, mw, mh);
    } else {
      const int h = v * hw / 100, a = v * hh / 100, hr = std::min(h, W - hw), au = std::min(a, uh);
      p.Add(Piece::kOld, hw - h, uh - au, 0, 0, h, au);
      p.Add(Piece::kOld, hw, uh - au, W - hr, 0, hr, au);
      p.Add(Piece::kOld, hw, uh, W - hr, H - a, hr, a);
      p.Add(Piece::kOld, hw - h, uh, 0, H - a, h, a);
      p.AddNew(h, 0, W - hr, au);
      p.AddNew(0, au, W, H - a);
      p.AddNew(h, H - a, W - hr, H);
    }
    return;
  }
  const int hw = W / 2, hh = H / 2;
  if (n == 40) {
    const int vw = hw - hw * v / 1000, vh = hh - hh * v / 1000;
    p.Add(Piece::kNew, hw - vw, hh - vh, 0, 0, vw, vh);
    p.Add(Piece::kNew, hw, hh - vh, W - vw, 0, vw, vh);
    p.Add(Piece::kNew, hw, hh, W - vw, H - vh, vw, vh);
    p.Add(Piece::kNew, hw - vw, hh, 0, H - vh, vw, vh);
  } else {
    const int dx = hw - hw * v / 1000, dy = hh - hh * v / 1000;
    p.Add(Piece::kOld, dx, dy, 0, 0, hw - dx, hh - dy);
    p.Add(Piece::kOld, hw, dy, hw + dx, 0, W - hw - dx, hh - dy);
    p.Add(Piece::kOld, hw, hh, hw + dx, hh + dy, W - hw - dx, H - hh - dy);
    p.Add(Piece::kOld, dx, hh, 0, hh + dy, hw - dx, H - hh - dy);
    p.AddNew(hw - dx, 0, hw + dx, H);
    p.AddNew(0, hh - dy, W, hh + dy);
  }
}

// Triangles, pixel frames: row pairs k from the edges inwards, the centre column f and c row
// pairs. 42 copies shifted parts of the new picture; 43 moves the old triangles outwards inside
// the work bits (row pairs from the edges inwards, so every row is read before it is written).
int PixelTriangles(int n, int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  const Bits b(info, fresh, work);
  if (!b.Usable()) return 0;
  const int W = b.width, H = b.height, f = (W + 1) / 2, R = W - f, c = (H + 1) / 2;
  for (int k = 0; k < c; ++k) {
    for (int y : {k, H - 1 - k}) {
      const int inward = y == k ? 1 : -1;  // towards the middle rows
      const int left = f * k / c, rightStart = W - R * k / c;
      if (n == 42) {
        const int g = r * f / 100, gr = std::max(g - (f - R), 0), a = r * c / 100;
        b.CopyShifted(y, g, y, 0, left - g);
        b.CopyShifted(y, rightStart, y, rightStart + gr, R * k / c - gr);
        if (k + a < c) {
          const int m0 = f * (a + k) / c, m1 = W - R * (a + k) / c;
          b.CopyShifted(y + inward * a, m0, y, m0, f - m0);
          b.CopyShifted(y + inward * a, f, y, f, m1 - f);
        }
      } else {
        const int g = f - r * f / 100, gr = std::min(g, R), a = c - r * c / 100;
        b.MoveWork(y, g, y, 0, left - g);
        b.MoveWork(y, rightStart, y, rightStart + gr, W - rightStart - gr);
        const int gapFrom = std::max(left - g, 0), gapTo = std::min(rightStart + gr, W);
        if (k + a < c) {
          const int m0 = f * (a + k) / c, m1 = W - R * (a + k) / c;
          b.MoveWork(y + inward * a, m0, y, m0, m1 - m0);
          b.CopySpan(y, gapFrom, m0);
          b.CopySpan(y, std::max(m1, m0), gapTo);
        } else {
          b.CopySpan(y, gapFrom, gapTo);
        }
      }
      if (H - 1 - k == k) break;  // the middle row of an odd height, once
    }
  }
  return 1;
}

template <int N>
int Pixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  if (N >= 42) return PixelTriangles(N, r, info, fresh, work);
  return effect::PixelStepOfPieces(Quadrants, N, r, info, fresh, work);
}

HRGN Triangle(const EffectStepContext& c, POINT a, POINT b, int dx, int dy) {
  const POINT points[3] = {{a.x + dx, a.y + dy}, {c.width / 2 + dx, c.height / 2 + dy}, {b.x + dx, b.y + dy}};
  return effect::PolygonRegion(c, points, 3);
}

// The four triangles, each shifted outwards by (dx, dy), copied from picture with the shift.
bool DrawTriangles(EffectStepContext& c, HDC picture, int dx, int dy) {
  const int W = c.width, H = c.height;
  bool done = effect::CopyThrough(c, Triangle(c, {0, 0}, {0, H}, -dx, 0), picture, -dx, 0);
  done = effect::CopyThrough(c, Triangle(c, {W, 0}, {W, H}, dx, 0), picture, dx, 0) && done;
  done = effect::CopyThrough(c, Triangle(c, {0, 0}, {W, 0}, 0, -dy), picture, 0, -dy) && done;
  return effect::CopyThrough(c, Triangle(c, {0, H}, {W, H}, 0, dy), picture, 0, dy) && done;
}

// The X-shaped band the old triangles have uncovered at shifts dx, dy.
HRGN Band(const EffectStepContext& c, int dx, int dy) {
  const int W = c.width, H = c.height;
  const POINT one[6] = {{0, 0}, {0, dy}, {W - dx, H}, {W, H}, {W, H - dy}, {dx, 0}};
  const POINT two[6] = {{0, H}, {dx, H}, {W, dy}, {W, 0}, {W - dx, 0}, {0, H - dy}};
  HRGN band = effect::PolygonRegion(c, one, 6);
  effect::AddRegion(&band, effect::PolygonRegion(c, two, 6));
  return band;
}

template <int N>
int Screen(EffectStepContext* c) {
  const int m = c->progress, hw = c->width / 2, hh = c->height / 2;
  if (N < 42) return effect::MovingScreenStepOfPieces(Quadrants, N, c);
  const bool first = effect::TakeFirstCall(*c);
  if (N == 42) return DrawTriangles(*c, c->newPicture->dc, hw * m / 1000, hh * m / 1000);
  const int dx = hw - hw * m / 1000, dy = hh - hh * m / 1000;
  HRGN clip = Band(*c, dx, dy);
  if (!first) {
    // Cut out the band of a somewhat earlier progress, narrowed by a pixel, so that the strip
    // drawn overlaps what was drawn before and no seam stays on the diagonals.
    const int earlier = std::min(LoadEffectState<int32_t>(*c) * 12 / 10, 1000);
    int ex = hw - hw * earlier / 1000, ey = hh - hh * earlier / 1000;
    if (ex > 0) --ex;
    if (ey > 0) --ey;
    effect::AddRegion(&clip, Band(*c, ex, ey), RGN_XOR);
  }
  StoreEffectState<int32_t>(*c, m);
  const bool done = effect::CopyThrough(*c, clip, c->newPicture->dc);
  return DrawTriangles(*c, c->oldPicture->dc, dx, dy) && done;
}

template <int N>
void Put(EffectSlot* table) { table[N] = {Pixel<N>, Screen<N>}; }

}  // namespace four_way_effects

void FillFourWaySlideEffects(EffectSlot* table) {
  using namespace four_way_effects;
  Put<40>(table); Put<41>(table); Put<42>(table); Put<43>(table);
}

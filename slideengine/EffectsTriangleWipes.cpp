// Triangle wipes: the uncovering edge is a chevron of two straight lines; nothing moves.
#include <algorithm>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectSpans.h"

using effect::Bits;

namespace triangle_effects {

// Copies into work the part of the new picture that effect n has uncovered. r is the percentage
// still to go: at 0 each row is copied whole, and whatever is not copied keeps what work already
// holds.
int PixelTriangle(int n, int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  const Bits b(info, fresh, work);
  if (!b.Usable()) return 0;
  const int W = b.width, H = b.height;
  // The chevrons' slopes divide by half the height: a picture too small for them simply shows
  // the new picture.
  if (W < 2 || H < 2) {
    for (int y = 0; y < H; ++y) b.CopyRow(y);
    return 1;
  }
  // With H at least 2 neither divisor is zero. H = 11 gives 6 and 5 while k peaks at 5, so a slope
  // over halfUp stops short of the full W and one over halfDown can reach it.
  const int halfUp = (H + 1) / 2, halfDown = H / 2, wUp = (W + 1) / 2;
  for (int y = 0; y < H; ++y) {
    // Distance to the nearer of the first and last rows, which makes a chevron symmetric: H = 10
    // gives 0..4, then 4..0. Cases 6 and 7 slope over the whole height and use y directly.
    const int k = std::min(y, H - 1 - y);
    switch (n) {
      // With W = 100, H = 10 and r = 50 the span starts at 20 * k: column 0 in the outer rows, 80
      // in the middle ones. The start can lie outside 0..W.
      case 4: b.CopySpan(y, 2 * r * W / 100 + W * k / halfUp - W, W); break;
      case 5: b.CopySpan(y, 0, 2 * W - W * k / halfDown - 2 * r * W / 100); break;
      case 6: {
        // g is half the width of the old picture kept around column e. W - 2 * e is -1 for an odd
        // width and makes up for e being rounded up.
        const int e = wUp, g = W - 2 * e + 2 * r * e / 100 - e * (H - 1 - y) / H;
        if (g <= 0) b.CopyRow(y); else b.CopyOutside(y, e - g, e + g);
        break;
      }
      case 7: {
        const int e = wUp, g = 2 * e - 2 * r * e / 100 - e * (H - 1 - y) / H;
        if (g <= 0) break;
        // Both spans stop at the centre column e, so they meet there without overlapping once g
        // exceeds e.
        b.CopySpan(y, 0, std::min(g, e));
        b.CopySpan(y, std::max(W - g, e), W);
        break;
      }
      case 12: {
        const int g = wUp, h = g + W * k / halfDown - r * (3 * W / 2) / 100;
        if (h <= 0) break;
        b.CopySpan(y, 0, std::min(h, g));
        b.CopySpan(y, std::max(W - h, g), W);
        break;
      }
      case 13: {
        // The span grows from the centre g to both sides. With W = 100, H = 10 and r = 50, i is 20
        // * k - 25: row 0 is copied whole, row 2 from 15 to 85, and row 4 not at all.
        const int g = wUp, i = W * k / halfDown + r * (3 * W / 2) / 100 - W, d = g - i;
        if (d > 0) b.CopySpan(y, std::max(i, 0), g + std::min(d, W - g));
        break;
      }
      case 14: {
        // The quarter width is rounded up so that u is never above 0 at r = 0 and the last step
        // leaves no old column.
        const int f = wUp, u = r * (3 * W / 4) / 100 - (W + 3) / 4 + f * k / H, d = f - u;
        if (d > 0) b.CopySpan(y, std::max(u, 0), f + std::min(d, W / 2));
        break;
      }
      default: {  // 15
        const int h = wUp, l = h + h * k / H - r * (3 * W / 4) / 100;
        if (l <= 0) break;
        b.CopySpan(y, 0, std::min(l, h));
        b.CopySpan(y, std::max(W - l, h), W);
        break;
      }
    }
  }
  return 1;
}

template <int N>
int Pixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  return PixelTriangle(N, r, info, fresh, work);
}

// A front (three points) closed by two far points on the side of the new region.
HRGN Side(const EffectStepContext& c, POINT p0, POINT p1, POINT p2, POINT far0, POINT far1) {
  // far0 must lie on the side of p2 and far1 on that of p0, or the outline would cross itself.
  const POINT points[5] = {p0, p1, p2, far0, far1};
  return effect::PolygonRegion(c, points, 5);
}

// m is the part still to go in thousandths: at 1000 the fronts lie on or beyond the picture's edge
// and the region shows nothing, at 0 it covers the picture.
HRGN ScreenShape(int n, const EffectStepContext& c, int m) {
  const int W = c.width, H = c.height, w2 = W / 2, h2 = H / 2;
  HRGN region = nullptr;
  switch (n) {
    case 4: { const int a = 2 * m * W / 1000;
      return Side(c, {a - W, 0}, {a, h2}, {a - W, H}, {3 * W, H}, {3 * W, 0}); }
    case 5: { const int b = 2 * m * W / 1000;
      return Side(c, {2 * W - b, 0}, {W - b, h2}, {2 * W - b, H}, {-2 * W, H}, {-2 * W, 0}); }
    case 6: { const int b = 2 * m * H / 1000;
      return Side(c, {0, 2 * H - b}, {w2, H - b}, {W, 2 * H - b}, {W, -3 * H}, {0, -3 * H}); }
    case 7: { const int a = 2 * m * H / 1000;
      return Side(c, {0, a - H}, {w2, a}, {W, a - H}, {W, 3 * H}, {0, 3 * H}); }
    case 12: { const int b = 2 * m * W / 1000;
      region = Side(c, {W - b, 0}, {2 * W - b, h2}, {W - b, H}, {-3 * W, H}, {-3 * W, 0});
      effect::AddRegion(&region, Side(c, {b, 0}, {b - W, h2}, {b, H}, {3 * W, H}, {3 * W, 0}));
      return region; }
    case 13: { const int a = 5 * m * H / 4000, q = H / 4;
      // The travel is H plus the chevron's depth q, hence 5/4. With H = 400 and m = 1000, a is 500
      // and the first front's tip is at 400 - 500 + 100 = 0, just at the edge.
      region = Side(c, {0, H - a}, {w2, H - a + q}, {W, H - a}, {W, -3 * H}, {0, -3 * H});
      effect::AddRegion(&region, Side(c, {0, a}, {w2, a - q}, {W, a}, {W, 3 * H}, {0, 3 * H}));
      return region; }
    case 14: { const int b = 2 * m * H / 1000;
      region = Side(c, {0, H - b}, {w2, 2 * H - b}, {W, H - b}, {W, -3 * H}, {0, -3 * H});
      effect::AddRegion(&region, Side(c, {0, b}, {w2, b - H}, {W, b}, {W, 3 * H}, {0, 3 * H}));
      return region; }
    default: { const int a = 3 * m * W / 4000, q = W / 4;  // 15
      region = Side(c, {w2 - a, 0}, {w2 - a + q, h2}, {w2 - a, H}, {-3 * W, H}, {-3 * W, 0});
      effect::AddRegion(&region, Side(c, {w2 + a, 0}, {w2 + a - q, h2}, {w2 + a, H}, {3 * W, H}, {3 * W, 0}));
      return region; }
  }
}

template <int N>
HRGN Shape(const EffectStepContext& c, int m) { return ScreenShape(N, c, m); }
template <int N>
int Screen(EffectStepContext* c) { return effect::UncoverStep(c, Shape<N>); }
template <int N>
void Put(EffectSlot* table) { table[N] = {Pixel<N>, Screen<N>}; }

}  // namespace triangle_effects

// Fills slots 4-7 and 12-15 and leaves the others alone, so the table needs at least 16. The
// namespace keeps ScreenShape apart from the function of the same signature in EffectsWipes.cpp.
void FillTriangleWipeEffects(EffectSlot* table) {
  using namespace triangle_effects;
  Put<4>(table); Put<5>(table); Put<6>(table); Put<7>(table);
  Put<12>(table); Put<13>(table); Put<14>(table); Put<15>(table);
}

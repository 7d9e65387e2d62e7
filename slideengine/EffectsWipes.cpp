// Straight, corner and diagonal wipes and blinds: a boundary of straight lines sweeps over the
// picture and every pixel it has passed shows the new picture in place.
#include <algorithm>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectSpans.h"

using effect::Bits;

namespace wipe_effects {

// Bands of a blind in the pixel handlers: N / 8 each, the first N mod 8 one larger.
void PixelBands(int n, int* start, int* size) {
  // The running sum makes the bands join without a gap and end exactly at n: 83 gives three bands
  // of 11 and five of 10. Below 8 the last bands are empty.
  int at = 0;
  for (int k = 0; k < 8; ++k) {
    size[k] = n / 8 + (k < n % 8 ? 1 : 0);
    start[k] = at;
    at += size[k];
  }
}

// r is the percentage of the old picture still showing, from 100 down to 0. Only new pixels are
// written, so work must already hold what the rest is to show.
int PixelWipe(int n, int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  const Bits b(info, fresh, work);
  if (!b.Usable()) return 0;
  const int W = b.width, H = b.height;
  switch (n) {
    case 0: case 1: case 2: case 3: case 8: case 9: case 10: case 11: {
      int x0 = 0, x1 = W, y0 = 0, y1 = H;  // one band of columns or rows, or two outside one
      bool outside = false;
      if (n == 0) x0 = r * W / 100;
      if (n == 1) x1 = W - r * W / 100;
      if (n == 2) y1 = H - r * H / 100;
      if (n == 3) y0 = r * H / 100;
      // The two halves are scaled separately so that an odd size still works out: W = 101 has
      // halves of 50 and 51, and r = 100 gives exactly 0 and 101, leaving nothing outside to copy.
      if (n == 8) { const int e = W / 2; x0 = e - r * e / 100; x1 = e + r * (W - e) / 100; outside = true; }
      if (n == 9) { const int g = W / 2; x0 = r * g / 100; x1 = W - r * (W - g) / 100; }
      if (n == 10) { const int h = H / 2; y0 = H - h - r * (H - h) / 100; y1 = H - h + r * h / 100; outside = true; }
      if (n == 11) { const int e = H / 2; y0 = r * (H - e) / 100; y1 = H - r * e / 100; }
      for (int y = 0; y < H; ++y) {
        // For 10, y0..y1 is the band that stays old, so the rows outside it are copied whole. For
        // the other effects it holds the rows to copy from.
        if (n == 10) {
          if (y < y0 || y >= y1) b.CopyRow(y);
        } else if (y >= y0 && y < y1) {
          if (outside) b.CopyOutside(y, x0, x1); else b.CopySpan(y, x0, x1);
        }
      }
      return 1;
    }
    case 16: case 17: case 18: case 19: {
      // The old picture shrinks into one corner as a block of bw by bh. With W = 200, H = 100, r =
      // 25 and n = 16 it is 50 by 25: rows 0-74 are copied whole, rows 75-99 only up to column
      // 150.
      const int bw = r * W / 100, bh = r * H / 100;
      const bool bottom = n == 16 || n == 17, right = n == 16 || n == 18;
      const int k0 = bottom ? H - bh : 0, k1 = bottom ? H : bh;  // rows beside the kept block
      for (int y = 0; y < H; ++y) {
        if (y < k0 || y >= k1) b.CopyRow(y);
        else if (right) b.CopySpan(y, 0, W - bw);
        else b.CopySpan(y, bw, W);
      }
      return 1;
    }
    case 20: case 21: case 22: case 23: {
      // The slanted edge is offset by up to nearly W between the first and last rows, so it has to
      // travel 2 * W to clear the picture. With W = 200, H = 100, r = 50 and n = 21, s is 200: row
      // 0 has t = 198 and is copied from column 2, while row 99 has t = 0 and gets nothing.
      const int s = 2 * r * W / 100;
      for (int y = 0; y < H; ++y) {
        const int j = H - 1 - y, t = W * j / H;
        if (n == 20) b.CopySpan(y, 0, t + W - s + 2);
        if (n == 21) b.CopySpan(y, s - t, W);
        if (n == 22) b.CopySpan(y, 0, 2 * W - t - s);
        if (n == 23) b.CopySpan(y, t - W + s + 2, W);
      }
      return 1;
    }
    default: {  // 24-27: blinds
      const bool vertical = n == 24 || n == 25;
      int start[8], size[8];
      PixelBands(vertical ? W : H, start, size);
      for (int k = 0; k < 8; ++k) {
        // c is the part of this band still old. It is taken from the band's own size, so bands of
        // unequal size all finish together at r = 0.
        const int s = size[k], c = r * s / 100;
        if (vertical) {
          const int x0 = n == 24 ? start[k] + c : start[k], x1 = n == 24 ? start[k] + s : start[k] + s - c;
          for (int y = 0; y < H; ++y) b.CopySpan(y, x0, x1);
        } else {
          // With H = 83 band 0 takes rows 72-82 and band 7 rows 0-9, so the larger bands have the
          // high row numbers.
          const int top = H - start[k] - s;  // bands counted from the bottom edge
          const int y0 = n == 26 ? top : top + c, y1 = n == 26 ? top + s - c : top + s;
          for (int y = y0; y < y1; ++y) b.CopyRow(y);
        }
      }
      return 1;
    }
  }
}

template <int N>
int Pixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  return PixelWipe(N, r, info, fresh, work);
}

// The new region on the screen at progress m.
HRGN ScreenShape(int n, const EffectStepContext& c, int m) {
  // m runs against the new region: 1000 is none of it, 0 the most.
  const int W = c.width, H = c.height;
  using effect::RectRegion;
  switch (n) {
    case 0: return RectRegion(c, m * W / 1000, 0, W, H);
    case 1: return RectRegion(c, 0, 0, W - m * W / 1000, H);
    case 2: return RectRegion(c, 0, 0, W, H - m * H / 1000);
    case 3: return RectRegion(c, 0, m * H / 1000, W, H);
    case 8: case 9: case 10: case 11: {
      // a is the depth of the new area on each side. With N = 400 and m = 250 it is 150: effect 8
      // shows 0-150 and 250-400, effect 9 shows 50-350.
      const int N = (n == 8 || n == 9) ? W : H, a = N / 2 - m * N / 2000, mid = N / 2;
      HRGN region = nullptr;
      if (n == 8) { effect::AddRegion(&region, RectRegion(c, 0, 0, a, H)); effect::AddRegion(&region, RectRegion(c, W - a, 0, W, H)); }
      if (n == 10) { effect::AddRegion(&region, RectRegion(c, 0, 0, W, a)); effect::AddRegion(&region, RectRegion(c, 0, H - a, W, H)); }
      if (n == 9) region = RectRegion(c, mid - a, 0, mid + a, H);
      if (n == 11) region = RectRegion(c, 0, mid - a, W, mid + a);
      return region;
    }
    case 16: case 17: case 18: case 19: {
      const int bw = m * W / 1000, bh = m * H / 1000;
      const int x0 = (n == 16 || n == 18) ? W - bw : 0, y0 = (n == 16 || n == 17) ? H - bh : 0;
      HRGN region = RectRegion(c, 0, 0, W, H);
      // The new region is an L shape, so it is made by taking the old block out of the full
      // rectangle.
      effect::AddRegion(&region, RectRegion(c, x0, y0, x0 + bw, y0 + bh), RGN_DIFF);
      return region;
    }
    case 20: case 21: case 22: case 23: {
      // The legs grow to twice the width and height because only then does the triangle cover the
      // whole picture: at m = 1000 the opposite corner lies exactly on its long side. At 500 the
      // legs equal W and H and half the picture is new.
      const int a = m * W / 500, b = m * H / 500;
      const int cx = (n == 20 || n == 22) ? W : 0, cy = (n == 20 || n == 21) ? H : 0;  // the old triangle's corner
      // The signs point both legs from the corner into the picture.
      const int sx = cx ? -1 : 1, sy = cy ? -1 : 1;
      const POINT triangle[3] = {{cx, cy}, {cx + sx * a, cy}, {cx, cy + sy * b}};
      HRGN region = RectRegion(c, 0, 0, W, H);
      effect::AddRegion(&region, effect::PolygonRegion(c, triangle, 3), RGN_DIFF);
      return region;
    }
    default: {  // 24-27: blinds
      const bool vertical = n == 24 || n == 25;
      const int N = vertical ? W : H;
      HRGN region = nullptr;
      for (int k = 0; k < 8; ++k) {
        // Taking both ends from k * N / 8 makes neighbours share a border and the last band end at
        // N. The uneven bands fall elsewhere than in PixelBands: for N = 83 band 2 is 20-31 here
        // and 22-33 there.
        const int from = k * N / 8, to = (k + 1) * N / 8, cut = (to - from) * m / 1000;
        // 24 and 27 keep the old strip at the low end of each band, 25 and 26 at the high end, as
        // in PixelWipe.
        const int a = (n == 24 || n == 27) ? from + cut : from, z = (n == 24 || n == 27) ? to : to - cut;
        effect::AddRegion(&region, vertical ? RectRegion(c, a, 0, z, H) : RectRegion(c, 0, a, W, z));
      }
      return region;
    }
  }
}

template <int N>
HRGN Shape(const EffectStepContext& c, int m) { return ScreenShape(N, c, m); }
template <int N>
int Screen(EffectStepContext* c) { return effect::UncoverStep(c, Shape<N>); }

// N is both the slot and the effect number compiled into the handlers, so a slot cannot get
// another effect's code.
template <int N>
void Put(EffectSlot* table) { table[N] = {Pixel<N>, Screen<N>}; }

}  // namespace wipe_effects

// Fills 0-3, 8-11 and 16-27, so the table needs at least 28 slots. The gaps belong to
// FillTriangleWipeEffects; the two share no slot and can run in either order.
void FillWipeEffects(EffectSlot* table) {
  using namespace wipe_effects;
  Put<0>(table); Put<1>(table); Put<2>(table); Put<3>(table);
  Put<8>(table); Put<9>(table); Put<10>(table); Put<11>(table);
  Put<16>(table); Put<17>(table); Put<18>(table); Put<19>(table);
  Put<20>(table); Put<21>(table); Put<22>(table); Put<23>(table);
  Put<24>(table); Put<25>(table); Put<26>(table); Put<27>(table);
}

// Shutters (an iris closes over the old picture to black and opens on the new one), the
// second page turn (a 45-degree fold crossing the picture with a mirrored flap) and the band
// wipes (eight bands wiped one after the other).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectFrame.h"

namespace {

using effect::PixelFrame;

void Black(const PixelFrame& f, int row, int from, int to) {
  if (row < 0 || row >= f.h) return;
  from = std::max(from, 0);
  to = std::min(to, f.w);
  if (from < to) std::memset(f.WorkRow(row) + from * f.b, 0, size_t(to - from) * size_t(f.b));
}
void BlackScreenRows(const PixelFrame& f, int from, int to) {
  for (int row = std::max(from, 0); row < std::min(to, f.h); ++row) Black(f, f.BufferRow(row), 0, f.w);
}

// From the middle on the frame is built on the new picture.
void ShutterBase(const PixelFrame& f, int r) {
  if (r <= 50) f.NewRows(0, f.h);
}
// size(full) at r: shrinking over the first half, growing over the second.
int ShutterSize(int full, int r) { return r > 50 ? (r - 50) * full / 50 : full - r * full / 50; }

int ShutterBox(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 110
  PixelFrame f(info, fresh, work);
  ShutterBase(f, r);
  const int hh = f.h / 2, hw = f.w / 2;
  const int g = r > 50 ? (r - 50) * hh / 50 : hh - r * hh / 50;
  const int l = r > 50 ? hw * (r - 50) / 50 : hw - r * hw / 50;
  BlackScreenRows(f, 0, hh - g);
  BlackScreenRows(f, f.h + g - hh, f.h);
  for (int row = hh - g; row < f.h + g - hh; ++row) {
    Black(f, f.BufferRow(row), 0, hw - l);
    Black(f, f.BufferRow(row), hw + l, hw + l + (hw - l));
  }
  return 0;
}

int ShutterCircle(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 111
  PixelFrame f(info, fresh, work);
  ShutterBase(f, r);
  const double hw = f.w / 2, hh = f.h / 2;
  const long long full = (long long)(std::sqrt(hh * hh + hw * hw) + 1);
  const long long q = r > 50 ? full * (r - 50) / 50 : full - r * full / 50;
  const int cx = f.w / 2 - 1, cy = f.h / 2 - 1;
  for (int i = 0; i < f.h; ++i) {
    const long long t = q * q - (long long)(cy - i) * (cy - i);  // inside: dx * dx < t
    const int row = f.BufferRow(i);
    if (t <= 0) {
      Black(f, row, 0, f.w);
      continue;
    }
    long long s = (long long)std::sqrt(double(t - 1));
    while (s * s > t - 1) --s;
    while ((s + 1) * (s + 1) <= t - 1) ++s;
    Black(f, row, 0, int(std::max<long long>(cx - s, 0)));
    Black(f, row, int(std::min<long long>(cx + s + 1, f.w)), f.w);
  }
  return 0;
}

int ShutterBand(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 112
  PixelFrame f(info, fresh, work);
  ShutterBase(f, r);
  const int hh = f.h / 2;
  const int d = r > 50 ? hh * (r - 50) / 50 : hh - r * hh / 50;
  BlackScreenRows(f, 0, hh - d);
  BlackScreenRows(f, f.h + d - hh, f.h);
  return 0;
}

int ShutterOctagon(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 113
  PixelFrame f(info, fresh, work);
  ShutterBase(f, r);
  const int cx = f.w / 2 - 1, cy = f.h / 2 - 1;
  const double theta = std::atan2(double(f.h / 2), double(f.w / 2)) >= 3.14159265358979 / 4 ? 22.5 : 67.5;
  const int w = effect::ClampToInt((cy - (f.h - 1)) / std::tan(theta * 3.14159265358979 / 180), -(1 << 28), 1 << 28);
  const int d0 = std::abs(w - cx) + 3;
  const int d = ShutterSize(d0, r);
  const double e = int(d * std::sin(3.14159265358979 / 4));
  const double x = cx + 0.5, y = cy + 0.5;
  const double p[8][2] = {{x, y - d}, {x + e, y - e}, {x + d, y}, {x + e, y + e},
                          {x, y + d}, {x - e, y + e}, {x - d, y}, {x - e, y - e}};
  int lastRow = -1;
  effect::ScanPolygon(p, 8, f.w, f.h, [&](int row, int left, int right) {
    for (int skipped = lastRow + 1; skipped < row; ++skipped) Black(f, f.BufferRow(skipped), 0, f.w);
    lastRow = row;
    Black(f, f.BufferRow(row), 0, left);
    Black(f, f.BufferRow(row), right + 1, f.w);
  });
  BlackScreenRows(f, lastRow + 1, f.h);
  return 0;
}

// Screen shutters. The shape at per mille m: closing above 500 (the old picture inside),
// opening below (the new picture inside).
using ShutterShape = HRGN (*)(const EffectStepContext* c, int m);

HRGN BoxShape(const EffectStepContext* c, int m) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2, hw = c->width / 2, hh = c->height / 2;
  if (m >= 500) {
    const int e = hw * (m - 500) / 500, b = hh * (m - 500) / 500;
    return effect::RectRegion(cx - e, cy - b, cx + e, cy + b);
  }
  return effect::RectRegion(c->x + hw * m / 500, c->y + hh * m / 500, c->x + 2 * hw - hw * m / 500, c->y + 2 * hh - hh * m / 500);
}
HRGN CircleShape(const EffectStepContext* c, int m) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2, big = effect::CornerRadius(c) + 1;
  const int radius = m >= 500 ? (m - 500) * big / 500 : big - m * big / 500;
  return effect::EllipticRegion(cx - radius, cy - radius, cx + radius, cy + radius);
}
HRGN BandShape(const EffectStepContext* c, int m) {
  const int cy = c->y + c->height / 2, hh = c->height / 2;
  if (m >= 500) {
    const int b = hh * (m - 500) / 500;
    return effect::RectRegion(c->x, cy - b, c->x + c->width, cy + b);
  }
  return effect::RectRegion(c->x, c->y + hh * m / 500, c->x + c->width, c->y + 2 * hh - hh * m / 500);
}
HRGN OctagonShape(const EffectStepContext* c, int m) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2, big = effect::CornerRadius(c) + 1;
  const int l = m >= 500 ? big * (m - 500) / 500 : big - m * big / 500, t = l * 7071 / 10000;
  const POINT p[8] = {{cx, cy - l}, {cx + t, cy - t}, {cx + l, cy}, {cx + t, cy + t},
                      {cx, cy + l}, {cx - t, cy + t}, {cx - l, cy}, {cx - t, cy - t}};
  return effect::PolygonRegion(p, 8);
}

struct ShutterState {
  int32_t previous;
};

// The previous per mille starts at 1000, in the closing half: a first call that already
// falls in the opening half then blackens the whole picture before it paints the shape,
// instead of leaving the old picture inside it.
template <ShutterShape kShape>
int ShutterStep(EffectStepContext* c) {
  ShutterState state = LoadEffectState<ShutterState>(*c);
  const int previous = c->firstCall ? 1000 : state.previous;
  const int m = c->progress;
  // At 1000 the closing shape is the whole target.
  HRGN before = previous >= 1000 ? effect::TargetRegion(c) : kShape(c, previous);
  HRGN now = kShape(c, m);
  if (m >= 500) {
    HRGN ring = effect::XorRegions(before, now);
    effect::BlackenThrough(c, ring);
    effect::DeleteRegion(ring);
  } else if (previous < 500) {
    HRGN ring = effect::XorRegions(before, now);
    effect::PaintThrough(c, ring);
    effect::DeleteRegion(ring);
  } else {
    effect::BlackenThrough(c, before);
    effect::PaintThrough(c, now);
  }
  effect::DeleteRegion(before);
  effect::DeleteRegion(now);
  state.previous = m;
  StoreEffectState(*c, state);
  c->firstCall = 0;
  return 0;
}

// Second page turn, written for the fold entering at the bottom-left corner; the other three
// corners are its mirror images (columns, rows or both turned round).
template <bool kMirrorColumns, bool kMirrorRows>
int PageTurn(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 114..117
  PixelFrame f(info, fresh, work);
  const int a = r * (f.w + f.h) / 100, s = f.w - a;
  auto bufferRow = [&](int k) { return kMirrorRows ? k : f.h - 1 - k; };  // logical screen row k
  auto column = [&](int j) { return kMirrorColumns ? f.w - 1 - j : j; };
  for (int k = 0; k < f.h; ++k) {
    const int uncovered = std::min(s + k, f.w);
    if (uncovered <= 0) continue;
    if (kMirrorColumns) f.NewSpan(bufferRow(k), f.w - uncovered, f.w);
    else f.NewSpan(bufferRow(k), 0, uncovered);
  }
  // The flap: row k's pixels from the fold column x + k on (x = s - 1) laid down that column,
  // so that row R of the frame gets at column x + k the pixel of row k at column x + R: a
  // transposed triangle (k <= R), walked in tiles so both rows and columns stay in the cache.
  const int x = s - 1;
  const int kLow = std::max(0, 1 - s), kHigh = std::min(f.h - 1, f.w - s);  // fold columns 0 .. w - 1
  const int rHigh = std::min(f.h - 1, f.w - 1 - x);
  constexpr int kTile = 16;
  for (int kTop = kLow; kTop <= kHigh; kTop += kTile) {
    const int kEnd = std::min(kTop + kTile, kHigh + 1);
    for (int rTop = kTop; rTop <= rHigh; rTop += kTile) {
      const int rEnd = std::min(rTop + kTile, rHigh + 1);
      for (int k = kTop; k < kEnd; ++k) {
        const uint8_t* from = f.NewRow(bufferRow(k));
        const int to = column(x + k) * f.b;
        for (int r = std::max(rTop, k); r < rEnd; ++r)
          effect::CopyPixel(f.WorkRow(bufferRow(r)) + to, from + column(x + r) * f.b, f.b);
      }
    }
  }
  return 0;
}

// Band wipes. kHorizontal: bands of rows wiped along the rows. kOrderReversed: bands wiped from
// the bottom (rows) or the right (columns) first. kFromEnd: each band wiped from its right
// (bottom) end.
template <bool kHorizontal, bool kOrderReversed, bool kFromEnd>
int BandWipe(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 118..125
  PixelFrame f(info, fresh, work);
  const int across = kHorizontal ? f.h : f.w;  // the size cut into bands
  const int length = kHorizontal ? f.w : f.h;  // Ln
  if (across < 1 || length < 1) return 0;
  const long long v = (long long)r * length * 8 / 100;
  const int old = int(v / length), q = int(v % length);
  const int base = across / 8, extra = across % 8;
  if (!kHorizontal) {
    // Row by row: the bands already wiped are one run of columns, the current band another
    // in the rows its wipe has reached.
    const int current = 7 - old;
    int doneColumns = 0;
    for (int band = 0; band < current; ++band) doneColumns += base + (band >= 8 - extra ? 1 : 0);
    const int currentColumns = base + (current >= 8 - extra ? 1 : 0);
    const int newLength = q == 0 ? length : length - q;
    const int from = kFromEnd ? length - newLength : 0, to = kFromEnd ? length : newLength;
    auto span = [&](int row, int first, int count) {
      if (kOrderReversed) f.NewSpan(row, across - first - count, across - first);
      else f.NewSpan(row, first, first + count);
    };
    for (int screenRow = 0; screenRow < f.h; ++screenRow) {
      const int row = f.BufferRow(screenRow);
      if (screenRow >= from && screenRow < to) span(row, 0, doneColumns + currentColumns);
      else span(row, 0, doneColumns);
    }
    return 0;
  }
  int offset = 0;  // from the side where the wipe starts
  for (int band = 0; band < 8; ++band) {
    const int size = base + (band >= 8 - extra ? 1 : 0);
    const int current = 7 - old;
    if (band > current) break;
    const int newLength = band < current ? length : (q == 0 ? length : length - q);
    for (int line = offset; line < offset + size; ++line) {
      const int at = kOrderReversed ? across - 1 - line : line;  // screen row or column
      const int from = kFromEnd ? length - newLength : 0, to = kFromEnd ? length : newLength;
      if (kHorizontal) {
        f.NewSpan(f.BufferRow(at), from, to);
      } else {
        for (int row = from; row < to; ++row) f.NewPixel(f.BufferRow(row), at);
      }
    }
    offset += size;
  }
  return 0;
}

// Screen band wipes: the new area at m, with bands at eighths of the picture.
template <bool kHorizontal, bool kOrderReversed, bool kFromEnd>
HRGN BandArea(const EffectStepContext* c, int m) {
  const int across = kHorizontal ? c->height : c->width, length = kHorizontal ? c->width : c->height;
  const long long v = (long long)m * length * 8 / 1000;
  const int old = int(v / length), q = int(v % length);
  HRGN area = effect::RectRegion(0, 0, 0, 0);
  for (int band = 0; band < 8 && band <= 7 - old; ++band) {
    int a = across * band / 8, b = across * (band + 1) / 8;
    if (kOrderReversed) {
      const int t = across - b;
      b = across - a;
      a = t;
    }
    const int newLength = band < 7 - old ? length : length - q;
    const int from = kFromEnd ? length - newLength : 0, to = kFromEnd ? length : newLength;
    HRGN piece = kHorizontal ? effect::RectRegion(c->x + from, c->y + a, c->x + to, c->y + b)
                             : effect::RectRegion(c->x + a, c->y + from, c->x + b, c->y + to);
    CombineRgn(area, area, piece, RGN_OR);
    effect::DeleteRegion(piece);
  }
  return area;
}

}  // namespace

void FillShutterEffects(EffectSlot* table) {
  table[110] = {ShutterBox, ShutterStep<BoxShape>};
  table[111] = {ShutterCircle, ShutterStep<CircleShape>};
  table[112] = {ShutterBand, ShutterStep<BandShape>};
  table[113] = {ShutterOctagon, ShutterStep<OctagonShape>};
  table[114] = {PageTurn<false, false>, nullptr};
  table[115] = {PageTurn<true, false>, nullptr};
  table[116] = {PageTurn<false, true>, nullptr};
  table[117] = {PageTurn<true, true>, nullptr};
  // 118..121: bands of rows, bottom to top then top to bottom, each right to left or left to right.
  table[118] = {BandWipe<true, true, true>, effect::AreaStep<BandArea<true, true, true>>};
  table[119] = {BandWipe<true, true, false>, effect::AreaStep<BandArea<true, true, false>>};
  table[120] = {BandWipe<true, false, true>, effect::AreaStep<BandArea<true, false, true>>};
  table[121] = {BandWipe<true, false, false>, effect::AreaStep<BandArea<true, false, false>>};
  // 122..125: bands of columns, right to left then left to right, each bottom to top or top to bottom.
  table[122] = {BandWipe<false, true, true>, effect::AreaStep<BandArea<false, true, true>>};
  table[123] = {BandWipe<false, true, false>, effect::AreaStep<BandArea<false, true, false>>};
  table[124] = {BandWipe<false, false, true>, effect::AreaStep<BandArea<false, false, true>>};
  table[125] = {BandWipe<false, false, false>, effect::AreaStep<BandArea<false, false, false>>};
}

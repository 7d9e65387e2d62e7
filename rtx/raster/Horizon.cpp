/*
 * Builds one edge strength map per picture, then searches it for the longest nearly straight line.
 * The constructor does all the work: each pass of Analyse turns the map into a one-bit plane,
 * thins it, traces candidates to the right and downward from the edge pixels, and has CheckLine
 * confirm or shorten those longer than the best so far. The best line and its length carry over
 * from pass to pass, while the plane lives only inside Analyse, so Edge and the methods built on
 * it may run only there.
 */
#include "rtx/raster/Horizon.h"

#include <algorithm>
#include <new>

#include "rtx/core/base/Angles.h"

namespace {

// The argument widens to 64 bits before the multiplication; a difference of 50000 squares to
// 2500000000, which an int32_t cannot hold.
int64_t Sq(int64_t v) { return v * v; }

// Neighbour codes of an edge pixel that the thinning turns into background.
bool ThinnedAway(int code) {
  // The code adds 1, 2, 4 for the row above from left to right, 8 and 16 for left and right, and
  // 32, 64, 128 for the row below. So 0 is a lone pixel, 10 a corner of left and above, and 11
  // that corner with the diagonal between them filled.
  switch (code) {
    case 0: case 5: case 10: case 18: case 33: case 72: case 80: case 132: case 160:
    case 11: case 22: case 104: case 208:
      return true;
  }
  return false;
}

}  // namespace

std::vector<uint16_t> QuorHorizon::EdgeStrength(const Colorpctldef& p, const PalletDef* palette) {
  const int32_t w = int32_t(p.width), h = int32_t(p.height);
  std::vector<uint16_t> out(size_t(w) * h);
  auto channel = [&](int32_t x, int32_t y, int c) -> int32_t {
    // Clamping repeats the border pixels, so the picture's frame does not itself count as an edge.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* row = p.pixels + size_t(y) * p.rowBytes;
    if (p.bits == 24) return row[x * 3 + c];
    const PalletDef& e = palette[row[x]];
    return c == 0 ? e.blue : c == 1 ? e.green : e.red;
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t s = 0;
      for (int c = 0; c < 3; ++c) {
        // The loop below adds the centre once more, which leaves the eight neighbours minus eight
        // times the centre. Negative sums are cut to 0, so only the darker side of a boundary
        // scores: a pixel of 30 under three of 220 gives 570, limited to 255 per channel, while
        // the light pixel above it gives 0.
        int32_t v = -9 * channel(x, y, c);
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) v += channel(x + dx, y + dy, c);
        s += std::clamp(v, 0, 255);
      }
      out[size_t(y) * w + x] = uint16_t(s);
    }
  return out;
}

QuorHorizon::QuorHorizon(const Colorpctldef& picture, const PalletDef* palette)
    : width_(int32_t(picture.width)), height_(int32_t(picture.height)) {
  // An empty picture keeps the defaults: angle 0 and nothing found.
  if (width_ <= 0 || height_ <= 0) return;
  const std::vector<uint16_t> strength = EdgeStrength(picture, palette);
  stride_ = width_ / 8 + 1;
  for (int pass = 0; pass < 4; ++pass) {
    Analyse(strength);
    if (found_) break;
    threshold_ /= 2;
  }
}

void QuorHorizon::Thin() {
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      if (!Edge(x, y)) continue;
      // Thinning works in place, so pixels removed earlier in the scan already count as background
      // here, and the result depends on the scan order.
      const int code = Edge(x - 1, y - 1) * 1 | Edge(x, y - 1) * 2 | Edge(x + 1, y - 1) * 4 |
                       Edge(x - 1, y) * 8 | Edge(x + 1, y) * 16 | Edge(x - 1, y + 1) * 32 |
                       Edge(x, y + 1) * 64 | Edge(x + 1, y + 1) * 128;
      if (ThinnedAway(code)) SetBackground(x, y);
    }
}

void QuorHorizon::TraceRight(int32_t x0, int32_t y0, int32_t* ex, int32_t* ey) const {
  int32_t best[2][2];
  for (int v = 0; v < 2; ++v) {  // 0 rising, 1 falling
    // The rising trace looks at the start row and the one above, the falling trace at the start
    // row and the one below. With the start at row 50 and an edge only at row 49 in the next
    // column, the rising window becomes 48..49: the line may stay level or climb one row per
    // column.
    int32_t lo = v == 0 ? y0 - 1 : y0, hi = v == 0 ? y0 : y0 + 1;
    int32_t endX = x0, endY = y0;
    for (int32_t x = x0 + 1; x < width_; ++x) {
      const int32_t a = std::max(lo, 0), b = std::min(hi, height_ - 1);
      int32_t top = -1, bottom = -1;
      for (int32_t y = a; y <= b; ++y)
        if (Edge(x, y)) {
          top = y;
          break;
        }
      // One column without an edge pixel in the window ends the trace; gaps are not bridged.
      if (top < 0) break;
      for (int32_t y = b; y >= a; --y)
        if (Edge(x, y)) {
          bottom = y;
          break;
        }
      endX = x;
      if (v == 0) {
        endY = top - 1;
        lo = top - 1;
        hi = bottom;
      } else {
        endY = bottom + 1;
        lo = top;
        hi = bottom + 1;
      }
    }
    best[v][0] = endX;
    best[v][1] = endY;
  }
  const int64_t rising = Sq(best[0][0] - x0) + Sq(best[0][1] - y0);
  const int64_t falling = Sq(best[1][0] - x0) + Sq(best[1][1] - y0);
  // On equal lengths the rising trace is kept.
  const int v = falling > rising ? 1 : 0;
  *ex = best[v][0];
  *ey = best[v][1];
}

void QuorHorizon::TraceDown(int32_t x0, int32_t y0, int32_t* ex, int32_t* ey) const {
  int32_t best[2][2];
  // The same trace with the axes exchanged: 0 leans to the right, 1 to the left, and each row may
  // shift the window by one column.
  for (int v = 0; v < 2; ++v) {
    int32_t lo = v == 0 ? x0 : x0 - 1, hi = v == 0 ? x0 + 1 : x0;
    int32_t endX = x0, endY = y0;
    for (int32_t y = y0 + 1; y < height_; ++y) {
      const int32_t a = std::max(lo, 0), b = std::min(hi, width_ - 1);
      int32_t left = -1, right = -1;
      for (int32_t x = a; x <= b; ++x)
        if (Edge(x, y)) {
          left = x;
          break;
        }
      if (left < 0) break;
      for (int32_t x = b; x >= a; --x)
        if (Edge(x, y)) {
          right = x;
          break;
        }
      endY = y;
      if (v == 0) {
        endX = left;
        lo = left;
        hi = right + 1;
      } else {
        endX = right;
        lo = left - 1;
        hi = right;
      }
    }
    best[v][0] = endX;
    best[v][1] = endY;
  }
  const int64_t first = Sq(best[0][0] - x0) + Sq(best[0][1] - y0);
  const int64_t second = Sq(best[1][0] - x0) + Sq(best[1][1] - y0);
  const int v = second > first ? 1 : 0;
  *ex = best[v][0];
  *ey = best[v][1];
}

bool QuorHorizon::CheckLine(int32_t x0, int32_t y0, int32_t* px1, int32_t* py1, bool downward) const {
  int32_t x1 = *px1, y1 = *py1;
  for (;;) {
    // Samples the ideal line between the ends and accepts an edge pixel up to one row off. From
    // (10, 50) to (410, 57), step 200 tests column 210 at row 53, since 1400 / 400 truncates to 3.
    // The loop body needs n of at least 2, so the divisions never meet zero.
    const int32_t n = std::abs(x1 - x0);
    bool straight = true;
    for (int32_t i = 1; i < n; ++i) {
      const int32_t x = x0 + i * (x1 - x0) / n, y = y0 + i * (y1 - y0) / n;
      if (!Edge(x, y) && !Edge(x, y - 1) && !Edge(x, y + 1)) {
        straight = false;
        break;
      }
    }
    if (straight) {
      *px1 = x1;
      *py1 = y1;
      return true;
    }
    if (!downward) {
      // A failed line is retried with its end pulled back one column along the edge pixels, and
      // dropped once that would make it shorter than the best line known.
      if (Sq(x1 - 1 - x0) + Sq(y1 - y0) < int64_t(best_) || x1 == 0) return false;
      const int32_t d = y1 > y0 ? -1 : 1;
      if (Edge(x1 - 1, y1)) {
        x1 -= 1;
      } else if (Edge(x1 - 1, y1 + d)) {
        x1 -= 1;
        y1 += d;
      } else {
        return false;
      }
    } else {
      if (Sq(x1 - x0) + Sq(y1 - 1 - y0) < int64_t(best_) || y1 == 0) return false;
      const int32_t d = x1 > x0 ? -1 : 1;
      if (Edge(x1, y1 - 1)) {
        y1 -= 1;
      } else if (Edge(x1 + d, y1 - 1)) {
        x1 += d;
        y1 -= 1;
      } else {
        return false;
      }
    }
  }
}

void QuorHorizon::Analyse(const std::vector<uint16_t>& strength) {
  // A set bit is background and a cleared bit is an edge, so the plane starts all background.
  // Pixel x = 10 is bit 0x20 of byte 1 in its row.
  plane_.assign(size_t(height_) * stride_, 0xFF);
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x)
      if (strength[size_t(y) * width_ + x] > threshold_)
        plane_[size_t(y) * stride_ + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
  Thin();

  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_ && 2 * Sq(width_ - x) >= int64_t(best_); ++x) {
      if (!Edge(x, y)) continue;
      int32_t ex, ey;
      TraceRight(x, y, &ex, &ey);
      if (Sq(ex - x) + Sq(ey - y) <= int64_t(best_)) continue;
      if (!CheckLine(x, y, &ex, &ey, false)) continue;
      startX_ = x, startY_ = y, endX_ = ex, endY_ = ey;
      best_ = uint32_t(Sq(ex - x) + Sq(ey - y));
      upright_ = 0;
    }
  // The downward scan starts from the best_ of the first scan, so an upright candidate must be
  // longer than the level line already found.
  for (int32_t y = 0; y < height_ && 2 * Sq(height_ - y) >= int64_t(best_); ++y)
    for (int32_t x = 0; x < width_; ++x) {
      if (!Edge(x, y)) continue;
      int32_t ex, ey;
      TraceDown(x, y, &ex, &ey);
      if (Sq(ex - x) + Sq(ey - y) <= int64_t(best_)) continue;
      if (!CheckLine(x, y, &ex, &ey, true)) continue;
      startX_ = x, startY_ = y, endX_ = ex, endY_ = ey;
      best_ = uint32_t(Sq(ex - x) + Sq(ey - y));
      upright_ = 1;
    }

  if (upright_) {
    const int32_t d = startX_ == endX_ ? 0 : startX_ < endX_ ? -1 : 1;
    if (endY_ > 0 && endX_ > 0 && endX_ < width_ - 1 && Edge(endX_ + d, endY_ - 1)) {
      endX_ += d;
      endY_ -= 1;
    }
  } else {
    const int32_t d = startY_ == endY_ ? 0 : endY_ < startY_ ? -1 : 1;
    if (endX_ > 0 && endY_ > 0 && endY_ < height_ - 1 && Edge(endX_ - 1, endY_ + d)) {
      endX_ -= 1;
      endY_ += d;
    }
  }
  plane_.clear();
  plane_.shrink_to_fit();
  const int64_t side = upright_ ? height_ : width_;
  // best_ is a squared length, hence the 25 for a fifth of the side: width 500 asks for 10000, a
  // line of 100 pixels. The test for above 0 matters for sides below 5, where the quotient is 0
  // and a picture without lines would pass.
  if (best_ > 0 && int64_t(best_) >= Sq(side) / 25) {
    // Taking off 9000, a quarter turn, measures an upright line against the vertical.
    angle_ = LineAngle100(startX_, startY_, endX_, endY_) - (upright_ ? 9000 : 0);
    found_ = 1;
  }
}

int32_t DetectHorizonAngle(const Colorpctldef& picture, const PalletDef* palette) {
  QuorHorizon horizon(picture, palette);
  return horizon.Angle();
}

/*
 * Turns a region marked on a 24-bit picture into a tile by one of nine tilings.
 * CreateKaleidoRegion picks the class for a kind; the class keeps the points in shape, limits the
 * drags, tells the tile's size and renders it. The regions own neither the picture nor the points:
 * both belong to the caller and must outlive them. The caller asks GetTileSize, allocates a tile
 * of that size, calls RenderTile and may then call ReduceTile. Drags are worked out from the
 * points at the start of the drag, and Settle brings those back when a result would leave the
 * picture.
 */
#include "rtx/filters/second/KaleidoTilings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "rtx/core/base/Memory.h"
#include "rtx/filters/second/Kaleido.h"

namespace {

// One row per kind, 0 to 8. The first number counts the points with the closing one, so the
// triangles have 4. Bit 0 of the flags gives the kind handle A and bit 1 handle B; the fourth and
// fifth numbers are the points the handles sit on, -1 where there is none.
constexpr KSKindInfo kKinds[kKaleidoKinds] = {
    {5, 0x13, 4510, 3, 1, 1, 0},  {5, 0x12, 4511, -1, 2, 2, 0}, {5, 0x12, 4512, -1, 2, 2, 0},
    {5, 0x12, 4513, -1, 2, 2, 0}, {5, 0x03, 4514, 3, 2, 1, 3},  {4, 0x01, 4515, 2, -1, 2, 0},
    {4, 0x01, 4516, 2, -1, 2, 0}, {4, 0x01, 4517, 2, -1, 2, 0}, {4, 0x01, 4518, 2, -1, 2, 0},
};

const double kRoot3 = std::sqrt(3.0);

// The % operator keeps the sign of a, so -3 % 50 is -3; columns left of the tile need 47 instead.
int32_t Mod(int32_t a, int32_t n) {
  const int32_t r = a % n;
  return r < 0 ? r + n : r;
}

// Each channel is read before it is written, so out may be the same pixel as p or s, as the fades
// below need.
void BlendPixel(uint8_t* out, const uint8_t* p, const uint8_t* s, int32_t w) {
  for (int c = 0; c < 3; ++c) out[c] = KaleidoBlend(p[c], s[c], w);
}

// The first shape of the rectangular kinds: the middle third of the picture both ways,
// closed on its first point.
void MiddleThirdRectangle(int32_t width, int32_t height, KSPoint* points) {
  // The order is top left, bottom left, bottom right, top right: 300 x 240 gives (100, 80), (100,
  // 160), (200, 160), (200, 80). Contains depends on this direction round the shape.
  const int32_t a = width / 3, b = height / 3;
  points[0] = {a, b};
  points[1] = {a, 2 * b};
  points[2] = {2 * a, 2 * b};
  points[3] = {2 * a, b};
  points[4] = points[0];
}

// ---- p1: translated copies of a parallelogram with level top and bottom ----

class KSP1 : public KSPolygon {
 public:
  using KSPolygon::KSPolygon;
  void SetDefault() override { MiddleThirdRectangle(width_, height_, points_); }
  // Points 0 and 1 and the x of point 3 are taken as they are; the rest follows. Points (10, 10)
  // and (4, 50) with x = 60 put point 2 at (54, 50).
  void Normalize() override {
    points_[2] = {points_[3].x + points_[1].x - points_[0].x, points_[1].y};
    points_[3].y = points_[0].y;
    points_[4] = points_[0];
  }
  void GetOrigin(int32_t* x, int32_t* y) const override { *x = points_[0].x, *y = points_[0].y; }
  void GetTileSize(int32_t* w, int32_t* h, int32_t ov) const override {
    const int32_t w0 = points_[3].x - points_[0].x + 1, h0 = points_[1].y - points_[0].y + 1;
    *w = ov <= 0 ? w0 : w0 - ov * w0 / 100;
    *h = ov <= 0 ? h0 : h0 - ov * h0 / 100;
  }
  // Moves the right edge without changing the slant. The ends of the top stay at least 9 pixels
  // apart, and the end further right, top or bottom, decides how far the edge can go.
  void DragHandleA(int32_t dx, int32_t, const KSPoint* before, KSPoint* out) override {
    std::memmove(out, before, sizeof(KSPoint) * 5);
    if (before[3].x + dx < before[0].x + 9) dx = before[0].x + 9 - before[3].x;
    else if (std::max(before[2].x, before[3].x) + dx > width_ - 1) dx = width_ - 1 - std::max(before[2].x, before[3].x);
    out[2].x += dx;
    out[3].x += dx;
    Settle(before, out);
  }
  void DragHandleB(int32_t dx, int32_t dy, const KSPoint* before, KSPoint* out) override {
    std::memmove(out, before, sizeof(KSPoint) * 5);
    if (before[1].x + dx < 0) dx = -before[1].x;
    if (before[2].x + dx > width_ - 1) dx = width_ - 1 - before[2].x;
    if (before[1].y + dy < before[0].y + 9) dy = before[0].y + 9 - before[1].y;
    if (before[1].y + dy > height_ - 1) dy = height_ - 1 - before[1].y;
    out[1].x += dx, out[1].y += dy;
    out[2].x += dx, out[2].y += dy;
    Settle(before, out);
  }
  // Unrolls the slanted region into an upright tile. A pixel keeps its horizontal distance from
  // point 0, taken modulo the tile's width, so what sticks out on one side comes in on the other.
  // The rows and columns past the shortened period are faded into the tile's beginning, which
  // softens the seams between copies.
  bool RenderTile(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile) override {
    int32_t w0, h0, w, h;
    GetTileSize(&w0, &h0, 0);
    GetTileSize(&w, &h, worker_->overlap);
    if (progress && Report(progress, 0, total)) return false;
    const int32_t ovx = w0 - w, ovy = h0 - h, s = points_[1].x - points_[0].x;
    const int32_t d = h0 <= 1 ? 1 : h0 - 1;
    // Half the divisor with the sign of the slant makes the truncating division round to the
    // nearest: s = -6, d = 40 and row 30 give (-180 - 20) / 40 = -5.
    const int32_t e = s < 0 ? -(d / 2) : d / 2;
    uint8_t fresh[3];
    for (int32_t i = 0; i < h0; ++i) {
      const int32_t y = points_[0].y + i;
      const int32_t si = (i * s + e) / d;
      const int32_t from = points_[0].x + si;
      int32_t column = Mod(si, w);
      for (int32_t k = 0; k < w; ++k, column = column + 1 == w ? 0 : column + 1) {
        const uint8_t* pixel = Pixel(from + k, y);
        if (k < ovx) {
          // With 20 overlapping columns the weight falls from 20 * 255 / 21 = 242 at the left edge
          // to 12 at the last blended column.
          BlendPixel(fresh, pixel, Pixel(from + k + w, y), (ovx - k) * 255 / (ovx + 1));
          pixel = fresh;
        }
        // Rows from h on wrap to the top and mix with what row i - h wrote there. That row is
        // already done as long as the overlap is at most 50 percent.
        uint8_t* at = TilePixel(tile, column, i < h ? i : i - h);
        if (i < h) std::memmove(at, pixel, 3);
        else BlendPixel(at, pixel, at, ((i - h) * 255 + 255) / (ovy + 1));
      }
      if (Report(progress, part * i / h0, total)) return false;
    }
    ApplyFlips(tile);
    return true;
  }
};

// ---- pm, pmm, pgg: an axis-aligned rectangle mirrored ----

class KSPM : public KSPolygon {
 public:
  using KSPolygon::KSPolygon;
  void SetDefault() override { MiddleThirdRectangle(width_, height_, points_); }
  void Normalize() override {
    points_[1].x = points_[0].x;
    points_[2] = {points_[3].x, points_[1].y};
    points_[3].y = points_[0].y;
    points_[4] = points_[0];
  }
  void GetOrigin(int32_t* x, int32_t* y) const override { *x = points_[0].x, *y = points_[0].y; }
  void GetTileSize(int32_t* w, int32_t* h, int32_t ov) const override {
    int32_t w0, h0;
    ReducedSize(&w0, &h0, ov);
    *w = 2 * w0, *h = h0;
  }
  void DragHandleB(int32_t dx, int32_t dy, const KSPoint* before, KSPoint* out) override {
    std::memmove(out, before, sizeof(KSPoint) * 5);
    if (before[2].x + dx < before[0].x + 9) dx = before[0].x + 9 - before[2].x;
    else if (before[2].x + dx > width_ - 1) dx = width_ - 1 - before[2].x;
    if (before[2].y + dy < before[0].y + 9) dy = before[0].y + 9 - before[2].y;
    else if (before[2].y + dy > height_ - 1) dy = height_ - 1 - before[2].y;
    out[1].y += dy;
    out[2].x += dx, out[2].y += dy;
    out[3].x += dx;
    Settle(before, out);
  }
  // Each region row becomes a row with its mirror image beside it. The rows left over by the
  // overlap go back to the top and fade into the rows there, as in KSP1. False when the row buffer
  // cannot be had or the progress function stops it.
  bool RenderTile(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile) override {
    int32_t w0, h0, w, h;
    ReducedSize(&w0, &h0, 0);
    ReducedSize(&w, &h, worker_->overlap);
    if (progress && Report(progress, 0, total)) return false;
    std::vector<uint8_t> row;
    try {
      row.resize((size_t)(2 * w0) * 3);
    } catch (...) {
      return false;
    }
    const int32_t ovy = h0 - h;
    for (int32_t i = 0; i < h0; ++i) {
      MirrorRow(points_[0].y + i, w0, w0 - w, row.data());
      uint8_t* out = TilePixel(tile, 0, i < h ? i : i - h);
      if (i < h) {
        std::memmove(out, row.data(), (size_t)(2 * w) * 3);
      } else {
        const int32_t weight = ((i - h) * 255 + 255) / (ovy + 1);
        for (int32_t k = 0; k < 2 * w; ++k) BlendPixel(out + k * 3, &row[(size_t)k * 3], out + k * 3, weight);
      }
      if (Report(progress, part * i / h0, total)) return false;
    }
    ApplyFlips(tile);
    return true;
  }

 protected:
  void ReducedSize(int32_t* w, int32_t* h, int32_t ov) const {
    const int32_t w0 = points_[3].x - points_[0].x + 1, h0 = points_[1].y - points_[0].y + 1;
    *w = ov <= 0 ? w0 : w0 - ov * w0 / 100;
    *h = ov <= 0 ? h0 : h0 - ov * h0 / 100;
  }
  // The region's row y side by side with its mirror, 2 (n - o) pixels, the o pixels past the
  // period faded into the other half's edge.
  void MirrorRow(int32_t y, int32_t n, int32_t o, uint8_t* out) const {
    // With n = 10 and o = 2 the left half takes columns 0 to 7 and the right one 9 down to 2.
    // Column 0 is mixed with column 1 and column 9 with column 8, the pixels just past the
    // neighbouring half's end, so the halves run into each other.
    const int32_t half = n - o;
    const int32_t x0 = points_[0].x;
    for (int32_t k = 0; k < 2 * half; ++k) {
      uint8_t* at = out + (size_t)k * 3;
      if (k < half) {
        const uint8_t* p = Pixel(x0 + k, y);
        if (k < o) BlendPixel(at, p, Pixel(x0 + o - 1 - k, y), (o - k) * 255 / (o + 1));
        else std::memmove(at, p, 3);
      } else {
        const int32_t e = k - half;
        const uint8_t* p = Pixel(x0 + n - 1 - e, y);
        if (e < o) BlendPixel(at, p, Pixel(x0 + k, y), (o - e) * 255 / (o + 1));
        else std::memmove(at, p, 3);
      }
    }
  }
  // Row a on the left, row b on the right, each fading over o pixels into the other.
  void GlideRow(int32_t a, int32_t b, int32_t n, int32_t o, uint8_t* out) const {
    // Both halves run left to right here. With n = 10 and o = 2 the left takes columns 0 to 7 of
    // row a, the right the same of row b; a's column 0 is mixed with b's column 8, and b's column
    // 0 with a's column 8.
    const int32_t half = n - o;
    const int32_t x0 = points_[0].x;
    for (int32_t k = 0; k < 2 * half; ++k) {
      uint8_t* at = out + (size_t)k * 3;
      if (k < half) {
        const uint8_t* p = Pixel(x0 + k, a);
        if (k < o) BlendPixel(at, p, Pixel(x0 + n + k - o, b), (o - k) * 255 / (o + 1));
        else std::memmove(at, p, 3);
      } else {
        const int32_t e = k - half;
        const uint8_t* p = Pixel(x0 + e, b);
        if (e < o) BlendPixel(at, p, Pixel(x0 + k, a), (o - e) * 255 / (o + 1));
        else std::memmove(at, p, 3);
      }
    }
  }
  // The lower half of pmm and pgg: the rows from the bottom up, placed from row h on and
  // wrapping, faded where they meet the upper half.
  bool LowerHalf(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile, bool glide) {
    int32_t w0, h0, w, h;
    ReducedSize(&w0, &h0, 0);
    ReducedSize(&w, &h, worker_->overlap);
    const int32_t ovy = h0 - h, tileHeight = 2 * h, tileWidth = 2 * w;
    std::vector<uint8_t> row, turned;
    try {
      row.resize((size_t)tileWidth * 3);
      turned.resize((size_t)tileWidth * 3);
    } catch (...) {
      return false;
    }
    // UpperHalf must have run, since both seams mix with its rows. For h0 = 101 and 20 percent, h
    // is 81 and the tile has 162 rows: r runs from 81 to 161, then from 0 to 19.
    int32_t r = h0 - ovy;
    for (int32_t y = points_[1].y; y >= points_[0].y; --y) {
      if (r >= tileHeight) r = 0;
      if (glide) {
        // The two source rows have changed sides and the whole row is then reversed. Without
        // overlap, row n of this half is therefore row n of the upper half with each of its two
        // halves mirrored in place.
        GlideRow(y, points_[0].y + (points_[1].y - y), w0, w0 - w, turned.data());
        for (int32_t k = 0; k < tileWidth; ++k)
          std::memmove(&row[(size_t)k * 3], &turned[(size_t)(tileWidth - 1 - k) * 3], 3);
      } else {
        MirrorRow(y, w0, w0 - w, row.data());
      }
      uint8_t* out = TilePixel(tile, 0, r);
      if (r < ovy) {
        const int32_t weight = (ovy - r) * 255 / (ovy + 1);
        for (int32_t k = 0; k < tileWidth; ++k) BlendPixel(out + k * 3, out + k * 3, &row[(size_t)k * 3], weight);
      } else if (r >= h0 - ovy && r < h0) {
        const int32_t weight = (h0 - r) * 255 / (ovy + 1);
        for (int32_t k = 0; k < tileWidth; ++k) BlendPixel(out + k * 3, &row[(size_t)k * 3], out + k * 3, weight);
      } else {
        std::memmove(out, row.data(), (size_t)tileWidth * 3);
      }
      ++r;
      if (Report(progress, part / 2 + (points_[1].y - y) * (part / 2) / h0, total)) return false;
    }
    return true;
  }
};

// The upper half is built first and the lower one from the same region rows in the opposite order.
// Glide switches both halves from mirrored rows to glided ones, which is all that KSPGG changes.
class KSPMM : public KSPM {
 public:
  using KSPM::KSPM;
  void GetTileSize(int32_t* w, int32_t* h, int32_t ov) const override {
    int32_t w0, h0;
    ReducedSize(&w0, &h0, ov);
    *w = 2 * w0, *h = 2 * h0;
  }
  bool RenderTile(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile) override {
    int32_t w0, h0, w, h;
    ReducedSize(&w0, &h0, 0);
    ReducedSize(&w, &h, worker_->overlap);
    if (progress && Report(progress, 0, total)) return false;
    if (!UpperHalf(progress, part, total, tile, w0, h0, w) || !LowerHalf(progress, part, total, tile, Glide()))
      return false;
    ApplyFlips(tile);
    return true;
  }

 protected:
  virtual bool Glide() const { return false; }
  bool UpperHalf(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile, int32_t w0, int32_t h0,
                 int32_t w) {
    std::vector<uint8_t> row;
    try {
      row.resize((size_t)(2 * w0) * 3);
    } catch (...) {
      return false;
    }
    for (int32_t i = 0; i < h0; ++i) {
      if (Glide()) GlideRow(points_[0].y + i, points_[1].y - i, w0, w0 - w, row.data());
      else MirrorRow(points_[0].y + i, w0, w0 - w, row.data());
      // All h0 rows are written, also those past h that LowerHalf fades out; they fit because an
      // overlap of at most 50 percent keeps h0 within 2 h.
      std::memmove(TilePixel(tile, 0, i), row.data(), (size_t)(2 * w) * 3);
      if (Report(progress, (part / 2) * i / h0, total)) return false;
    }
    return true;
  }
};

class KSPGG : public KSPMM {
 public:
  using KSPMM::KSPMM;

 protected:
  bool Glide() const override { return true; }
};

// ---- pg: a rhombus whose mirror fills the corners ----

class KSPG : public KSPolygon {
 public:
  using KSPolygon::KSPolygon;
  void SetDefault() override { Build({width_ / 2, height_ / 3}, width_ / 6, height_ / 6, points_); }
  void Normalize() override { Build(points_[0], points_[0].x - points_[1].x, points_[1].y - points_[0].y, points_); }
  void GetOrigin(int32_t* x, int32_t* y) const override { *x = points_[1].x, *y = points_[0].y; }
  void GetTileSize(int32_t* w, int32_t* h, int32_t) const override {
    *w = 2 * HalfWidth() + 1;
    *h = 2 * HalfHeight() + 1;
  }
  // Grows or shrinks the rhombus about its centre. The proportions are taken once and reused until
  // handle B alters them, so that rounding does not change them little by little.
  void DragHandleA(int32_t dx, int32_t, const KSPoint* before, KSPoint* out) override {
    if (aspectWidth_ == 0 || aspectHeight_ == 0) TakeAspect(before);
    std::memmove(out, before, sizeof(KSPoint) * 5);
    const int32_t hw = before[0].x - before[1].x;
    const int32_t lower = std::max(5 - hw, (before[1].y - before[2].y + 5) * aspectWidth_ / aspectHeight_);
    const int32_t upper = std::min(std::min(width_ - before[3].x - 1, before[1].x),
                                   std::min(height_ - before[2].y - 1, before[0].y) * aspectWidth_ / aspectHeight_);
    dx = std::max(dx, lower);
    dx = std::min(dx, upper);
    // For a rhombus 100 wide and 80 high the stored sides are 25856 and 20736, so dx = 10 gives dy
    // = 8.
    const int32_t dy = dx * aspectHeight_ / aspectWidth_;
    out[0].y -= dy;
    out[1].x -= dx;
    out[2].y += dy;
    out[3].x += dx;
    out[4] = out[0];
    Settle(before, out);
  }
  void DragHandleB(int32_t, int32_t dy, const KSPoint* before, KSPoint* out) override {
    std::memmove(out, before, sizeof(KSPoint) * 5);
    if (before[0].y - dy < 0) dy = before[0].y;
    if (before[2].y + dy > height_ - 1) dy = height_ - 1 - before[2].y;
    if (before[2].y + dy < before[1].y + 5) dy = before[1].y + 5 - before[2].y;
    out[0].y -= dy;
    out[2].y += dy;
    out[4] = out[0];
    Settle(before, out);
    // Taken from the settled points, so handle A goes on from the shape that was really accepted.
    TakeAspect(out);
  }
  // Fills the tile twice. The first pass lays the bounding box mirrored left to right and shifted
  // by half its size both ways, starting from the centre; the second lays the upright rhombus over
  // the middle, so only the four corners keep the first.
  bool RenderTile(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile) override {
    int32_t w, h;
    GetTileSize(&w, &h, 0);
    if (progress && Report(progress, 0, total)) return false;
    const KSPoint* p = points_;
    int32_t y = p[1].y;
    for (int32_t i = 0; i < h; ++i) {
      int32_t x = p[0].x;
      uint8_t* out = TilePixel(tile, 0, i);
      for (int32_t j = 0; j < w; ++j) {
        std::memmove(out + j * 3, Pixel(x, y), 3);
        if (--x < p[1].x) x = p[3].x;
      }
      if (++y > p[2].y) y = p[0].y;
      if (Report(progress, (part / 2) * i / h, total)) return false;
    }
    const int32_t hw = HalfWidth(), hh = HalfHeight();
    const int32_t d = hh == 0 ? 1 : hh;
    for (int32_t i = 0; i < h; ++i) {
      // The half width of the rhombus in row i, rounded: half sides of 50 and 40 give 13 in row 10
      // and again in row 70.
      const int32_t s = i <= d ? (hw * i + d / 2) / d : ((2 * d - i) * hw + d / 2) / d;
      uint8_t* out = TilePixel(tile, 0, i);
      for (int32_t k = -s; k <= s; ++k) {
        const int32_t column = w / 2 + k;
        if (column >= 0 && column < w) std::memmove(out + column * 3, Pixel(p[0].x + k, p[0].y + i), 3);
      }
      if (Report(progress, part / 2 + (part - part / 2) * i / h, total)) return false;
    }
    ApplyFlips(tile);
    return true;
  }

 private:
  int32_t HalfWidth() const { return std::max(0, points_[0].x - points_[1].x); }
  int32_t HalfHeight() const { return std::max(0, points_[1].y - points_[0].y); }
  static void Build(KSPoint top, int32_t hw, int32_t hh, KSPoint* p) {
    hw = std::max(0, hw);
    hh = std::max(0, hh);
    p[0] = top;
    p[1] = {top.x - hw, top.y + hh};
    p[2] = {top.x, top.y + 2 * hh};
    p[3] = {top.x + hw, top.y + hh};
    p[4] = top;
  }
  void TakeAspect(const KSPoint* p) {
    // The added 256 counts the closing pixel and keeps both values above 0, which leaves 0 to mean
    // not taken yet.
    aspectWidth_ = (p[3].x - p[1].x) * 256 + 256;
    aspectHeight_ = (p[2].y - p[0].y) * 256 + 256;
  }
  int32_t aspectWidth_ = 0, aspectHeight_ = 0;
};

// ---- p2 and pmg: an equilateral triangle ----

class KSP2 : public KSPolygon {
 public:
  using KSPolygon::KSPolygon;
  void SetDefault() override {
    const int32_t q = std::min(width_ / 3, height_ / 3);
    const int32_t t = (int32_t)(kRoot3 * (q | 1)) / 2;
    Build({width_ / 2, height_ / 2 - t / 2}, q / 2, points_);
  }
  void Normalize() override { Build(points_[0], points_[0].x - points_[1].x, points_); }
  void GetOrigin(int32_t* x, int32_t* y) const override { *x = points_[1].x, *y = points_[0].y; }
  // For a half base of 40 and a height of 70 the tile is 82 x 142: one spare column beside the
  // triangle, and two halves of 71 rows.
  void GetTileSize(int32_t* w, int32_t* h, int32_t) const override {
    *w = points_[2].x - points_[1].x + 2;
    *h = 2 * (points_[1].y - points_[0].y) + 2;
  }
  void DragHandleA(int32_t dx, int32_t, const KSPoint* before, KSPoint* out) override {
    std::memmove(out, before, sizeof(KSPoint) * 4);
    const int32_t b = before[0].x - before[1].x;
    if (before[1].x - dx < 0) dx = before[1].x;
    if (before[2].x + dx > width_ - 1) dx = width_ - 1 - before[2].x;
    const int32_t apex = before[0].y;
    // The apex stays, so a wider base also sinks. When it would lie less than 9 rows below the
    // apex or under the picture, dx is computed back from that limit, and the loop takes off what
    // rounding left over at the bottom.
    const int32_t base = apex + Height(b + dx);
    if (base < apex + 9 || base > height_ - 1) {
      const int32_t limit = base < apex + 9 ? apex + 9 : height_ - 1;
      dx = (int32_t)((limit - apex) / kRoot3 - b);
      while (b + dx > 0 && apex + Height(b + dx) > height_ - 1) --dx;
    }
    Build(before[0], b + dx, out);
    Settle(before, out);
  }
  // The upper half gets first the triangle turned by 180 degrees, wrapped so that it fills both
  // sides, then the upright triangle over it. The lower half is made from the finished upper one.
  bool RenderTile(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile) override {
    int32_t w, h;
    GetTileSize(&w, &h, 0);
    if (progress && Report(progress, 0, total)) return false;
    const KSPoint* p = points_;
    const int32_t t = p[1].y - p[0].y, m = w / 2 - 1, b = p[0].x - p[1].x;
    const int32_t third = part / 3;
    for (int32_t j = 0; j <= t; ++j) {
      int32_t x = p[0].x - 1;
      uint8_t* out = TilePixel(tile, 0, j);
      for (int32_t c = 0; c < w; ++c) {
        // Column m is the apex's column; the second pass fills it in each row, so it is passed
        // over without using up a source pixel.
        if (c == m) continue;
        std::memmove(out + c * 3, Pixel(x, p[1].y - j), 3);
        if (--x < p[1].x) x = p[2].x;
      }
      if (Report(progress, third / 2 * j / (t + 1), total)) return false;
    }
    const int32_t f = t == 0 ? 1 : t;
    for (int32_t l = 0; l <= t; ++l) {
      const int32_t s = (f / 2 + b * l) / f;
      uint8_t* out = TilePixel(tile, 0, l);
      for (int32_t k = -s; k <= s; ++k) {
        const int32_t column = m + k;
        if (column >= 0 && column < w) std::memmove(out + column * 3, Pixel(p[0].x + k, p[0].y + l), 3);
      }
      if (Report(progress, third / 2 + (2 * third - third / 2) * l / (t + 1), total)) return false;
    }
    for (int32_t i = h / 2; i < h; ++i) {
      const uint8_t* from = TilePixel(tile, 0, h / 2 - 1 - (i - h / 2));
      uint8_t* out = TilePixel(tile, 0, i);
      if (Turned()) {
        // Column k comes from w - 2 - k, so the apex column maps onto itself: for w = 82, column 0
        // takes 80, 40 takes 40, and 81 wraps to itself.
        for (int32_t k = 0; k < w; ++k) std::memmove(out + k * 3, from + Mod(w - 2 - k, w) * 3, 3);
      } else {
        std::memmove(out, from, (size_t)w * 3);
      }
      if (Report(progress, 2 * third + (part - 2 * third) * (i - h / 2) / (h - h / 2), total)) return false;
    }
    ApplyFlips(tile);
    return true;
  }

 protected:
  // True turns the lower half by 180 degrees against the upper; KSPMG returns false and gets a
  // plain mirror image.
  virtual bool Turned() const { return true; }

 private:
  static int32_t Height(int32_t b) { return (int32_t)(kRoot3 * (2 * b + 1)) / 2; }
  static void Build(KSPoint apex, int32_t b, KSPoint* p) {
    b = std::max(0, b);
    const int32_t base = apex.y + Height(b);
    p[0] = apex;
    p[1] = {apex.x - b, base};
    p[2] = {apex.x + b, base};
    p[3] = apex;
  }
};

class KSPMG : public KSP2 {
 public:
  using KSP2::KSP2;

 protected:
  bool Turned() const override { return false; }
};

// ---- p3m1 and p6: three copies turned by 120 degrees about a triangle's centre ----

class KSP3M1 : public KSPolygon {
 public:
  KSP3M1(const Kaleido* worker, int32_t kind, const Colorpctldef* picture, KSPoint* points)
      : KSPolygon(worker, kind, picture, points) {
    // MoveBy then stops one pixel short of the edges; RenderTile takes one column beyond the
    // slanted sides.
    margin_ = 1;
    const double pi = std::acos(-1.0);
    cos240_ = std::cos(-4 * pi / 3), sin240_ = std::sin(-4 * pi / 3);
    cos120_ = std::cos(-2 * pi / 3), sin120_ = std::sin(-2 * pi / 3);
  }
  void SetDefault() override {
    const int32_t b = std::min(width_ / 6, (int32_t)(kRoot3 * (height_ / 3)));
    const int32_t c = (int32_t)((b + 1) / kRoot3);
    Build({width_ / 2, height_ / 2 - c / 2}, b, points_);
  }
  void Normalize() override { Build(points_[0], points_[0].x - points_[1].x, points_); }
  void GetOrigin(int32_t* x, int32_t* y) const override { *x = points_[1].x, *y = points_[1].y - Side() + 1; }
  void GetTileSize(int32_t* w, int32_t* h, int32_t) const override {
    *w = points_[2].x - points_[1].x + 1;
    *h = 2 * Side();
  }
  void DragHandleA(int32_t dx, int32_t, const KSPoint* before, KSPoint* out) override {
    std::memmove(out, before, sizeof(KSPoint) * 4);
    if (2 * margin_ >= width_ || 2 * margin_ >= height_) return;
    const int32_t b = before[0].x - before[1].x;
    // The region keeps a height of at least 9, from (b + 1) / 1.732. The upper limit keeps the
    // margin left and right and the base inside the picture, and it wins where the two conflict.
    const int32_t lower = std::max((int32_t)(9 * kRoot3 - 1 + before[0].x - before[2].x), before[0].x - before[2].x + 9);
    const int32_t upper = std::min({before[1].x - 1, width_ - 2 - before[2].x,
                                    (int32_t)(kRoot3 * (height_ - 1 - before[0].y) - 1 - b)});
    if (dx <= upper) dx = std::max(dx, lower);
    else dx = upper;
    while (dx > 0 && !(before[1].x - dx >= 1 && before[2].x + dx < width_ - 1)) --dx;
    Build(before[0], b + dx, out);
    Settle(before, out);
  }
  // The region is one third of an equilateral triangle, its apex being the centre. The full
  // triangle is drawn into scratch, then goes into the tile's upper half upside down and shifted
  // by half the width, then upright over the middle. The lower half is the upper one reflected, or
  // turned for KSP6. Scratch is freed on each way out.
  bool RenderTile(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile) override {
    int32_t w, h;
    GetTileSize(&w, &h, 0);
    if (progress && Report(progress, 0, total)) return false;
    const KSPoint* p = points_;
    const int32_t e = Side(), b = p[0].x - p[1].x, wc = w / 2;
    const int32_t rowBytes = tile->rowBytes;
    uint8_t* scratch = static_cast<uint8_t*>(AllocZeroed((size_t)e * (uint32_t)rowBytes));
    if (!scratch) return false;
    const int32_t half = part / 2;
    const int32_t divisor = e == 1 ? 1 : e - 1;
    const int32_t tp = p[1].y - p[0].y == 0 ? 1 : p[1].y - p[0].y;
    Colorpctldef channel = *picture_;
    for (int32_t q = 0; q < e; ++q) {
      const int32_t y = p[1].y - e + 1 + q;
      const int32_t hq = (b * q + (e - 1) / 2) / divisor;
      int32_t s = hq + 1;
      if (hq >= p[0].x) s = p[0].x;
      else if (p[0].x + hq + 1 >= width_) s = width_ - p[0].x - 1;
      s = std::min(s, p[0].x);
      uint8_t* out = scratch + (size_t)q * (uint32_t)rowBytes;
      for (int32_t k = -s; k <= s; ++k) {
        const int32_t column = wc + k;
        if (column < 0 || column >= w) continue;
        const int32_t x = p[0].x + k;
        uint8_t* at = out + column * 3;
        const int32_t rows = y - p[0].y;
        // Inside the region itself the pixel is copied without loss; the other two thirds are
        // found by turning back into it.
        if (y >= p[0].y && std::abs(k) <= (b * rows + tp / 2) / tp) {
          std::memmove(at, Pixel(x, y), 3);
          continue;
        }
        const double dx = x - p[0].x, dy = y - p[0].y;
        // Right of the centre the position is turned by -240 degrees, otherwise by -120, which
        // brings both sides into the region below.
        const double c = x > p[0].x ? cos240_ : cos120_, sn = x > p[0].x ? sin240_ : sin120_;
        int32_t X = (int32_t)((dx * c - dy * sn + p[0].x) * 1024);
        int32_t Y = (int32_t)((dx * sn + dy * c + p[0].y) * 1024);
        X = std::clamp(X, 0, (width_ - 1) * 1024);
        Y = std::clamp(Y, 0, (height_ - 1) * 1024);
        for (int ch = 0; ch < 3; ++ch) {
          // Moving the start of the plane by ch bytes makes the sampler return that channel.
          channel.pixels = picture_->pixels + ch;
          at[ch] = (uint8_t)SampleBilinear(&channel, X, Y);
        }
      }
      if (Report(progress, half * q / e, total)) {
        FreeBlock(scratch);
        return false;
      }
    }
    const int32_t step = (part - half) / 3;
    for (int32_t i = 0; i < e; ++i) {
      const uint8_t* from = scratch + (size_t)(e - 1 - i) * (uint32_t)rowBytes;
      uint8_t* out = TilePixel(tile, 0, i);
      for (int32_t k = 0; k < w; ++k)
        std::memmove(out + k * 3, from + Mod(Turned() ? wc - k : wc + k, w) * 3, 3);
    }
    if (Report(progress, half + step, total)) {
      FreeBlock(scratch);
      return false;
    }
    for (int32_t i = 0; i < e; ++i) {
      const int32_t s = (b * i + (e - 1) / 2) / divisor;
      const uint8_t* from = scratch + (size_t)i * (uint32_t)rowBytes;
      uint8_t* out = TilePixel(tile, 0, i);
      for (int32_t column = std::max(0, wc - s); column <= std::min(w - 1, wc + s); ++column)
        std::memmove(out + column * 3, from + column * 3, 3);
    }
    FreeBlock(scratch);
    if (Report(progress, half + 2 * step, total)) return false;
    for (int32_t i = e; i < 2 * e; ++i) {
      const uint8_t* from = TilePixel(tile, 0, 2 * e - 1 - i);
      uint8_t* out = TilePixel(tile, 0, i);
      if (Turned()) {
        for (int32_t k = 0; k < w; ++k) std::memmove(out + k * 3, from + (w - 1 - k) * 3, 3);
      } else {
        std::memmove(out, from, (size_t)w * 3);
      }
    }
    if (Report(progress, part, total)) return false;
    ApplyFlips(tile);
    return true;
  }

 protected:
  virtual bool Turned() const { return false; }

 private:
  // The height of the equilateral triangle on the region's base.
  int32_t Side() const {
    const int32_t b = points_[0].x - points_[1].x;
    return std::max(1, (int32_t)(kRoot3 * (2 * b + 1)) / 2);
  }
  static void Build(KSPoint apex, int32_t b, KSPoint* p) {
    b = std::max(0, b);
    // For b = 50 the base lies 51 / 1.732 = 29 rows below the apex, a third of the full height of
    // 87.
    const int32_t base = apex.y + (int32_t)((b + 1) / kRoot3);
    p[0] = apex;
    p[1] = {apex.x - b, base};
    p[2] = {apex.x + b, base};
    p[3] = apex;
  }
  double cos240_, sin240_, cos120_, sin120_;
};

class KSP6 : public KSP3M1 {
 public:
  using KSP3M1::KSP3M1;

 protected:
  bool Turned() const override { return true; }
};

}  // namespace

// A kind out of range gets the nearest row here, while CreateKaleidoRegion answers it with null.
const KSKindInfo& KaleidoKindInfo(int32_t kind) { return kKinds[std::clamp(kind, 0, kKaleidoKinds - 1)]; }

// The size is read here once, so the picture must be ready, and a change of its size needs a new
// region. The points are not touched.
KSPolygon::KSPolygon(const Kaleido* worker, int32_t kind, const Colorpctldef* picture, KSPoint* points)
    : worker_(worker), kind_(kind), picture_(picture), width_((int32_t)picture->width),
      height_((int32_t)picture->height), vertices_(KaleidoKindInfo(kind).vertices), points_(points) {}

void KSPolygon::DragHandleA(int32_t, int32_t, const KSPoint*, KSPoint*) {}
void KSPolygon::DragHandleB(int32_t, int32_t, const KSPoint*, KSPoint*) {}

void KSPolygon::MoveBy(int32_t dx, int32_t dy, const KSPoint* before, KSPoint* out) {
  int32_t minX = before[0].x, minY = before[0].y, maxX = minX, maxY = minY;
  for (int32_t i = 1; i < vertices_; ++i) {
    minX = std::min(minX, before[i].x), maxX = std::max(maxX, before[i].x);
    minY = std::min(minY, before[i].y), maxY = std::max(maxY, before[i].y);
  }
  const int32_t m = margin_;
  // A region already at or past the margin gets the limit 0 and can only move away from it. With
  // width 200, margin 1 and maxX 150 the largest dx is 48.
  const int32_t lowX = minX <= m ? 0 : m - minX, highX = maxX >= width_ - m - 1 ? 0 : width_ - m - 1 - maxX;
  const int32_t lowY = minY <= m ? 0 : m - minY, highY = maxY >= height_ - m - 1 ? 0 : height_ - m - 1 - maxY;
  dx = std::min(std::max(dx, lowX), highX);
  dy = std::min(std::max(dy, lowY), highY);
  for (int32_t i = 0; i < vertices_; ++i) out[i] = {before[i].x + dx, before[i].y + dy};
  Settle(before, out);
}

bool KSPolygon::AllInside(int32_t count, const KSPoint* points) const {
  if (count < 0) count = vertices_, points = points_;
  for (int32_t i = 0; i < count; ++i)
    if (points[i].x < 0 || points[i].x >= width_ || points[i].y < 0 || points[i].y >= height_) return false;
  return true;
}

bool KSPolygon::Contains(KSPoint q) const {
  for (int32_t i = 0; i + 1 < vertices_; ++i) {
    const KSPoint a = points_[i], b = points_[i + 1];
    // Positive means q lies on the outer side of the edge: for (100, 80) to (100, 160) and q =
    // (90, 100) it is 800. A point on the edge counts as inside. This holds for convex outlines
    // whose last point repeats the first.
    if ((int64_t)(b.x - a.x) * (q.y - a.y) - (int64_t)(q.x - a.x) * (b.y - a.y) > 0) return false;
  }
  return true;
}

void KSPolygon::Settle(const KSPoint* before, KSPoint* out) const {
  // One point outside brings back all of them, so the shape is not bent at an edge.
  if (!AllInside(vertices_, out)) std::memmove(out, before, sizeof(KSPoint) * (size_t)vertices_);
}

const uint8_t* KSPolygon::Pixel(int32_t x, int32_t y) const {
  // The region lies inside the picture; a computed column or row past an edge takes the
  // nearest pixel inside rather than reading beyond the plane.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return picture_->pixels + (size_t)y * (uint32_t)picture_->rowBytes + (size_t)x * 3;
}

uint8_t* KSPolygon::TilePixel(Colorpctldef* tile, int32_t x, int32_t y) {
  return tile->pixels + (size_t)y * (uint32_t)tile->rowBytes + (size_t)x * 3;
}

bool KSPolygon::Report(FilterProgress progress, int32_t done, int32_t total) const {
  // True asks the renderer to stop; without a progress function that cannot happen.
  return progress && ReportFilterProgress(progress, done, total);
}

void KSPolygon::ApplyFlips(Colorpctldef* tile) const {
  const int32_t flips = worker_->flips;
  if (!flips) return;
  const int32_t w = (int32_t)tile->width, h = (int32_t)tile->height;
  uint8_t* copy = static_cast<uint8_t*>(AllocZeroed(tile->planeSize));
  // Short of memory, the tile stays unflipped and the render still succeeds.
  if (!copy) return;
  if (flips & 1) {
    std::memmove(copy, tile->pixels, tile->planeSize);
    for (int32_t i = 0; i < h; ++i) {
      const uint8_t* from = copy + (size_t)i * (uint32_t)tile->rowBytes;
      uint8_t* out = TilePixel(tile, 0, i);
      for (int32_t j = 0; j < w; ++j) std::memmove(out + j * 3, from + (w - 1 - j) * 3, 3);
    }
  }
  if (flips & 2) {
    // Copied afresh, so with both bits set this flip works on the result of the first.
    std::memmove(copy, tile->pixels, tile->planeSize);
    for (int32_t i = 0; i < h; ++i)
      std::memmove(TilePixel(tile, 0, i), copy + (size_t)(h - 1 - i) * (uint32_t)tile->rowBytes,
                   (size_t)tile->rowBytes);
  }
  FreeBlock(copy);
}

void KSPolygon::ReduceTile(Colorpctldef* tile) const {
  const int32_t r = worker_->reduction;
  if (tile->bits != 24 || tile->mask || (tile->flags & 0x1000) || r >= 100 || r <= 0) return;
  const int32_t w = (int32_t)tile->width, h = (int32_t)tile->height;
  // At 30 percent, 75 columns become 22, and columns 0, 1, 2, 3 come from 0, 3, 6, 10: single
  // pixels are picked, with no averaging.
  const int32_t nw = std::max(1, r * w / 100), nh = std::max(1, r * h / 100);
  const int32_t rowBytes = (3 * nw + 3) & ~3;
  // Every read lies at or after the write before it, so the copy runs in place.
  for (int32_t i = 0; i < nh; ++i) {
    const uint8_t* from = tile->pixels + (size_t)(i * 100 / r) * (uint32_t)tile->rowBytes;
    uint8_t* out = tile->pixels + (size_t)i * (uint32_t)rowBytes;
    for (int32_t j = 0; j < nw; ++j) std::memmove(out + j * 3, from + (j * 100 / r) * 3, 3);
  }
  tile->width = (uint32_t)nw;
  tile->height = (uint32_t)nh;
  tile->rowBytes = rowBytes;
  tile->planeSize = (uint32_t)(nh * rowBytes);
  tile->maskRowBytes = 0;
}

// The caller owns the result and deletes it; an unknown kind gives null.
KSPolygon* CreateKaleidoRegion(int32_t kind, const Kaleido* worker, const Colorpctldef* picture, KSPoint* points) {
  switch (kind) {
    case 0: return new KSP1(worker, kind, picture, points);
    case 1: return new KSPM(worker, kind, picture, points);
    case 2: return new KSPMM(worker, kind, picture, points);
    case 3: return new KSPGG(worker, kind, picture, points);
    case 4: return new KSPG(worker, kind, picture, points);
    case 5: return new KSP2(worker, kind, picture, points);
    case 6: return new KSPMG(worker, kind, picture, points);
    case 7: return new KSP3M1(worker, kind, picture, points);
    case 8: return new KSP6(worker, kind, picture, points);
    default: return nullptr;
  }
}

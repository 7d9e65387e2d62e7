#include "rtx/raster/ToolMasks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/base/BitRows.h"

namespace {

void PlotBit(Colorpctldef* image, int32_t x, int32_t y, int32_t bit) {
  if (x < 0 || y < 0 || x >= (int32_t)image->width || y >= (int32_t)image->height) return;
  PutBit(image->pixels + (size_t)y * (uint32_t)image->rowBytes, x, bit ? 1 : 0);
}

void BitLine(Colorpctldef* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bit) {
  WalkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { PlotBit(image, x, y, bit); });
}

// The offsets of a disc of radius r, one run {dy, half width} a row.
std::vector<int32_t> DiscHalfWidths(int32_t r) {
  std::vector<int32_t> half((size_t)(2 * r + 1));
  for (int32_t dy = -r; dy <= r; ++dy) {
    int32_t w = 0;
    while ((w + 1) * (w + 1) + dy * dy <= r * r) ++w;
    half[(size_t)(dy + r)] = w;
  }
  return half;
}

}  // namespace

void InitShapeFromDrag(const ShapeRecord* shape, Colorpctldef* image, int32_t bit) {
  if (!shape || !image || !image->pixels || image->bits != 1) return;
  std::vector<ShapePoint> points((size_t)kShapePointCapacity);
  const int32_t n = ShapeOutlinePoints(shape, 1, points.data(), kShapePointCapacity);
  if (n == 1) PlotBit(image, points[0].x, points[0].y, bit);
  for (int32_t i = 0; i + 1 < n; ++i) BitLine(image, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, bit);
}

void OffsetShapeRecord(ShapeRecord* shape, int32_t dx, int32_t dy) {
  if (shape->kind == 1) {
    auto* polygon = reinterpret_cast<RectPolygon*>(shape);
    for (int32_t i = 0; i < polygon->count && i < 5; ++i) {
      polygon->points[i].x = (int16_t)(polygon->points[i].x + dx);
      polygon->points[i].y = (int16_t)(polygon->points[i].y + dy);
    }
  } else if (shape->kind == 0x201) {
    for (ShapeCorner& c : shape->corners) {
      c.arc.centreX = (int16_t)(c.arc.centreX + dx);
      c.arc.centreY = (int16_t)(c.arc.centreY + dy);
      c.line.x1 = (int16_t)(c.line.x1 + dx);
      c.line.y1 = (int16_t)(c.line.y1 + dy);
      c.line.x2 = (int16_t)(c.line.x2 + dx);
      c.line.y2 = (int16_t)(c.line.y2 + dy);
    }
  }
}

bool GrowFloatMask(const Colorpctldef* source, Colorpctldef* image, int32_t r) {
  if (!source || !image || !image->mask || r < 0) return false;
  const int32_t w = (int32_t)image->width, h = (int32_t)image->height;
  const std::vector<int32_t> half = DiscHalfWidths(r);
  for (int32_t y = 0; y < h; ++y) {
    const unsigned char* from = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      if (!GetBit(from, x)) continue;
      for (int32_t dy = -r; dy <= r; ++dy) {
        const int32_t ty = y + dy;
        if (ty < 0 || ty >= h) continue;
        unsigned char* to = image->mask + (size_t)ty * (uint32_t)image->maskRowBytes;
        const int32_t hw = half[(size_t)(dy + r)];
        for (int32_t tx = std::max(0, x - hw); tx <= std::min(w - 1, x + hw); ++tx) PutBit(to, tx, 1);
      }
    }
  }
  return true;
}

bool ShrinkFloatMask(const Colorpctldef* image, unsigned char* plane, int32_t r) {
  if (!image || !image->mask || !plane || r < 0) return false;
  const int32_t w = (int32_t)image->width, h = (int32_t)image->height;
  // A radius of half a side or more would leave nothing: refused.
  if (2 * r >= w || 2 * r >= h) return false;
  const int32_t stride = image->maskRowBytes;
  const std::vector<int32_t> half = DiscHalfWidths(r);
  auto unset = [&](int32_t x, int32_t y) {
    return x < 0 || y < 0 || x >= w || y >= h || !GetBit(image->mask + (size_t)y * (uint32_t)stride, x);
  };
  for (int32_t y = 0; y < h; ++y) {
    unsigned char* row = plane + (size_t)y * (uint32_t)stride;
    for (int32_t x = 0; x < w; ++x) {
      if (!GetBit(row, x)) continue;
      bool reached = false;
      for (int32_t dy = -r; dy <= r && !reached; ++dy) {
        const int32_t hw = half[(size_t)(dy + r)];
        for (int32_t dx = -hw; dx <= hw && !reached; ++dx) reached = unset(x + dx, y + dy);
      }
      if (reached) PutBit(row, x, 0);
    }
  }
  return true;
}

// Planes of bytes: allocation, the block rule for resizing and grid means, and luma.
#include <string.h>

#include <new>

#include "simseek/QimsImage.h"

namespace {

// Returns a zeroed plane, or null for a negative side, more than 0x7FFFFFFF bytes or a failed
// allocation. An empty plane still gets one byte, so that null always means failure.
uint8_t* NewPlane(int32_t w, int32_t h) {
  if (w < 0 || h < 0) return nullptr;
  const unsigned long long n = (unsigned long long)w * (unsigned long long)h;
  if (n > 0x7FFFFFFFull) return nullptr;
  return new (std::nothrow) uint8_t[n ? (size_t)n : 1]();
}

// The first source index and the extent of target cell i of `cells` over `source` units.
void CellSpan(int32_t i, int32_t source, int32_t cells, int32_t& first, int32_t& count) {
  // Shrinking 10 units to 4 cells gives extent 2 and starts 0, 2, 5 and 7, so units 4 and 9 are
  // not read. Enlarging 3 to 6 gives extent 1 and starts 0, 0, 1, 1, 2, 2, repeating each unit.
  // cells must be above 0.
  const int32_t extent = source / cells > 1 ? source / cells : 1;
  first = (int32_t)((long long)i * source / cells);
  // For a cell inside the grid the cut matters only with an empty source, where count becomes 0
  // and the callers' division is guarded.
  count = first + extent > source ? source - first : extent;
}

}  // namespace

// The three new planes are obtained before the old ones are released, so a failure leaves the
// image as it was. Success leaves it black, with no old pixels kept.
bool PlanarColorImage::Allocate(int32_t w, int32_t h) {
  uint8_t* r = NewPlane(w, h);
  uint8_t* g = NewPlane(w, h);
  uint8_t* b = NewPlane(w, h);
  if (!r || !g || !b) {
    delete[] r;
    delete[] g;
    delete[] b;
    return false;
  }
  Release();
  width = w;
  height = h;
  red = r;
  green = g;
  blue = b;
  return true;
}

// other must be a different object, because Allocate releases this image's planes before the
// copying starts.
bool PlanarColorImage::CopyFrom(const PlanarColorImage& other) {
  if (!Allocate(other.width, other.height)) return false;
  const size_t n = Pixels();
  if (n) {
    memcpy(red, other.red, n);
    memcpy(green, other.green, n);
    memcpy(blue, other.blue, n);
  }
  return true;
}

void PlanarColorImage::Release() {
  delete[] red;
  delete[] green;
  delete[] blue;
  red = green = blue = nullptr;
  width = height = 0;
}

// Unlike Allocate this refuses empty sizes, for source and target alike. The old planes are read
// first and released only after all three are resized.
bool PlanarColorImage::ResizeTo(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return false;
  uint8_t* r = NewPlane(w, h);
  uint8_t* g = NewPlane(w, h);
  uint8_t* b = NewPlane(w, h);
  if (!r || !g || !b) {
    delete[] r;
    delete[] g;
    delete[] b;
    return false;
  }
  ResizePlane(red, width, height, r, w, h);
  ResizePlane(green, width, height, g, w, h);
  ResizePlane(blue, width, height, b, w, h);
  Release();
  width = w;
  height = h;
  red = r;
  green = g;
  blue = b;
  return true;
}

bool BytePlane::Allocate(int32_t w, int32_t h) {
  uint8_t* p = NewPlane(w, h);
  if (!p) return false;
  delete[] bytes;
  bytes = p;
  width = w;
  height = h;
  return true;
}

void ResizePlane(const uint8_t* src, int32_t srcW, int32_t srcH, uint8_t* dst, int32_t dstW, int32_t dstH) {
  for (int32_t y = 0; y < dstH; ++y) {
    int32_t top, rows;
    CellSpan(y, srcH, dstH, top, rows);
    for (int32_t x = 0; x < dstW; ++x) {
      int32_t left, columns;
      CellSpan(x, srcW, dstW, left, columns);
      uint32_t sum = 0;
      for (int32_t sy = top; sy < top + rows; ++sy) {
        const uint8_t* row = src + (size_t)sy * srcW;
        for (int32_t sx = left; sx < left + columns; ++sx) sum += row[sx];
      }
      const uint32_t count = (uint32_t)rows * (uint32_t)columns;
      // The mean is truncated: 10 and 13 give 11.
      dst[(size_t)y * dstW + x] = (uint8_t)(count ? sum / count : 0);
    }
  }
}

// The weights add up to 1000, so white stays 255. Red 200, green 100 and blue 50 give 124200 /
// 1000, truncated to 124.
bool ComputeLuma(const PlanarColorImage& image, BytePlane& out) {
  if (!out.Allocate(image.width, image.height)) return false;
  const size_t n = image.Pixels();
  for (size_t i = 0; i < n; ++i)
    out.bytes[i] = (uint8_t)((299u * image.red[i] + 587u * image.green[i] + 114u * image.blue[i]) / 1000u);
  return true;
}

// Averages the values under each grid cell, skipping pixels whose mask byte is 0; a null mask lets
// every pixel count. The mask is indexed with the width of values, so it must have the same
// dimensions.
bool BlockMeans(const BytePlane& values, const BytePlane* mask, int32_t gridW, int32_t gridH, BytePlane& means,
                BytePlane& counts) {
  if (gridW <= 0 || gridH <= 0) return false;
  if (!means.Allocate(gridW, gridH) || !counts.Allocate(gridW, gridH)) return false;
  for (int32_t y = 0; y < gridH; ++y) {
    int32_t top, rows;
    CellSpan(y, values.height, gridH, top, rows);
    for (int32_t x = 0; x < gridW; ++x) {
      int32_t left, columns;
      CellSpan(x, values.width, gridW, left, columns);
      uint32_t sum = 0, count = 0;
      for (int32_t sy = top; sy < top + rows; ++sy)
        for (int32_t sx = left; sx < left + columns; ++sx) {
          const size_t at = (size_t)sy * values.width + sx;
          if (mask && !mask->bytes[at]) continue;
          sum += values.bytes[at];
          ++count;
        }
      means.bytes[(size_t)y * gridW + x] = (uint8_t)(count ? sum / count : 0);
      // A flag and not a number of pixels: it tells a cell without counted pixels from one whose
      // mean really is 0.
      counts.bytes[(size_t)y * gridW + x] = count ? 1 : 0;
    }
  }
  return true;
}

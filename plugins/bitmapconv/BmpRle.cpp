#include "BmpRle.h"

#include <cstring>

namespace bmp {
namespace {

// Row encoding shared by RLE8 and RLE4: `unit` is the pixel count of one byte (1 or 2),
// runs are at most `maxRun` bytes.
void EncodeRow(const uint8_t* p, int32_t n, int unit, int maxRun, std::vector<uint8_t>& out) {
  int32_t i = 0;
  while (n - i >= 2) {
    if (p[i + 1] == p[i]) {
      int32_t run = 1;
      while (i + run < n && run < maxRun && p[i + run] == p[i]) ++run;
      out.push_back((uint8_t)(run * unit));
      out.push_back(p[i]);
      i += run;
      continue;
    }
    // A stretch up to the next pair of equal neighbours.
    int32_t len = 0;
    while (i + len < n && len < maxRun && !(i + len + 1 < n && p[i + len] == p[i + len + 1])) ++len;
    if (len >= 3) {
      out.push_back(0);
      out.push_back((uint8_t)(len * unit));
      out.insert(out.end(), p + i, p + i + len);
      if (len & 1) out.push_back(0);
    } else {
      for (int32_t k = 0; k < len; ++k) {
        out.push_back((uint8_t)unit);
        out.push_back(p[i + k]);
      }
    }
    i += len;
  }
  if (i == n - 1) {
    out.push_back((uint8_t)unit);
    out.push_back(p[i]);
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

void EncodeRle8Row(const uint8_t* row, int32_t count, std::vector<uint8_t>& out) {
  EncodeRow(row, count, 1, 255, out);
}

void EncodeRle4Row(const uint8_t* packed, int32_t bytes, std::vector<uint8_t>& out) {
  EncodeRow(packed, bytes, 2, 127, out);
}

bool DecodeRle(xtd::FileReader& file, bool rle4, const xtd::XtdImage& image,
               xtd::XtdProgress progress) {
  const int32_t height = image.height, width = image.width;
  const int32_t limit = image.rowBytes;  // the padded row as allocated
  int32_t row = 0, x = 0;
  auto rowPtr = [&](int32_t r) { return image.Row(height - 1 - r); };
  auto clearFrom = [&](int32_t r, int32_t from) {
    if (from < width) std::memset(rowPtr(r) + from, 0, (size_t)(width - from));
  };
  auto nextRow = [&]() {
    xtd::Report(progress, 20 + 60 * row / height, 100);
    ++row;
    x = 0;
  };
  while (row < height) {
    int count = file.Byte();
    int value = file.Byte();
    if (count < 0 || value < 0) return false;
    uint8_t* dst = rowPtr(row);
    if (count > 0) {
      if (x + count > limit) return false;
      if (rle4) {
        const uint8_t hi = (uint8_t)(value >> 4), lo = (uint8_t)(value & 15);
        for (int k = 0; k < count; ++k) dst[x + k] = (k & 1) ? lo : hi;
      } else {
        std::memset(dst + x, value, (size_t)count);
      }
      x += count;
      continue;
    }
    if (value == 0) {  // end of row
      nextRow();
    } else if (value == 1) {  // end of picture: the rows above are 0
      nextRow();
      for (; row < height; nextRow()) clearFrom(row, 0);
    } else if (value == 2) {  // move
      int dx = file.Byte(), dy = file.Byte();
      if (dx < 0 || dy < 0) return false;
      if (dy == 0) {
        if (x + dx > limit) return false;
        std::memset(dst + x, 0, (size_t)dx);
        x += dx;
        continue;
      }
      int32_t column = x;
      clearFrom(row, x);
      nextRow();
      for (int k = 1; k < dy && row < height; ++k, nextRow()) clearFrom(row, 0);
      if (row >= height) break;
      if (column + dx > limit) return false;
      std::memset(rowPtr(row), 0, (size_t)(column + dx));
      x = column + dx;
    } else {  // literal
      const int n = value;
      if (x + n > limit) return false;
      const int bytes = rle4 ? (n + 1) / 2 : n;
      uint8_t literal[256];
      if (!file.Read(literal, (size_t)bytes)) return false;
      if (rle4) {
        for (int k = 0; k < n; ++k) dst[x + k] = (k & 1) ? (literal[k / 2] & 15) : (literal[k / 2] >> 4);
      } else {
        std::memcpy(dst + x, literal, (size_t)n);
      }
      x += n;
      if ((bytes & 1) && file.Byte() < 0) return false;
    }
  }
  return true;
}

}  // namespace bmp

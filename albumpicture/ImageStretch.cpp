// Resizing of ImageRecord: nearest-neighbour mapping, and area averaging with sharpening
// for reductions of grey and full-colour pictures.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "albumpicture/ImageRecord.h"

namespace {

enum class Pick { kFirst, kLast };

// Source index for each destination index when n source indices map onto m.
std::vector<int32_t> IndexMap(int32_t n, int32_t m, Pick pick) {
  std::vector<int32_t> map(size_t(std::max(m, 0)));
  for (int64_t i = 0; i < m; ++i) {
    int64_t k;
    if (m == n) k = i;
    else if (m > n || pick == Pick::kLast) k = ((i + 1) * n - 1) / m;  // largest k mapping to i
    else k = (i * n + m - 1) / m;                                       // smallest k mapping to i
    map[size_t(i)] = int32_t(std::min<int64_t>(k, n - 1));
  }
  return map;
}

inline int GetBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void PutBit(uint8_t* row, int x, int v) {
  uint8_t m = uint8_t(0x80 >> (x & 7));
  if (v) row[x >> 3] |= m; else row[x >> 3] &= uint8_t(~m);
}

void MapRow(uint8_t* __restrict d, const uint8_t* __restrict s, const std::vector<int32_t>& cols,
            int bits) {
  const size_t w = cols.size();
  if (bits == 1) {
    for (size_t x = 0; x < w; ++x) PutBit(d, int(x), GetBit(s, cols[x]));
  } else if (bits == 8) {
    for (size_t x = 0; x < w; ++x) d[x] = s[cols[x]];
  } else {
    for (size_t x = 0; x < w; ++x) std::memcpy(d + x * 3, s + size_t(cols[x]) * 3, 3);
  }
}

void MapPixels(ImageRecord& dst, const ImageRecord& src) {
  const Pick colPick = src.bits == 24 ? Pick::kFirst : Pick::kLast;
  auto cols = IndexMap(src.width, dst.width, colPick);
  auto rows = IndexMap(src.height, dst.height, Pick::kFirst);
  const int bits = src.bits == 1 ? 1 : src.bits == 8 ? 8 : 24;
  for (int32_t y = 0; y < dst.height; ++y)
    MapRow(dst.pixels + size_t(y) * dst.rowBytes, src.pixels + size_t(rows[y]) * src.rowBytes,
           cols, bits);
}

void MapMask(ImageRecord& dst, const ImageRecord& src) {
  auto cols = IndexMap(src.width, dst.width, Pick::kLast);
  auto rows = IndexMap(src.height, dst.height, Pick::kLast);
  const int bits = (src.flags & kImageMask8) ? 8 : 1;
  for (int32_t y = 0; y < dst.height; ++y)
    MapRow(dst.mask + size_t(y) * dst.maskRowBytes, src.mask + size_t(rows[y]) * src.maskRowBytes,
           cols, bits);
}

// Sum of each covered block divided by its pixel count, per channel. Sum is the accumulator:
// 32 bits whenever a whole block of 255s fits, which is every reduction a screen asks for, so
// the inner loop stays in registers; 64 bits otherwise.
template <int C, class Sum>
void AreaAverageRows(ImageRecord& dst, const ImageRecord& src, const std::vector<int32_t>& colFirst) {
  const int64_t n = src.height, m = dst.height, mw = dst.width;
  std::vector<Sum> sums(size_t(mw) * C);
  for (int64_t i = 0; i < m; ++i) {
    const int64_t r0 = (i * n + m - 1) / m, r1 = ((i + 1) * n + m - 1) / m;
    std::fill(sums.begin(), sums.end(), Sum(0));
    for (int64_t r = r0; r < r1; ++r) {
      const uint8_t* __restrict s = src.pixels + size_t(r) * src.rowBytes;
      Sum* __restrict acc = sums.data();
      for (int64_t j = 0; j < mw; ++j, acc += C) {
        Sum block[C] = {};
        const uint8_t* p = s + size_t(colFirst[size_t(j)]) * C;
        const uint8_t* end = s + size_t(colFirst[size_t(j) + 1]) * C;
        for (; p < end; p += C)
          for (int c = 0; c < C; ++c) block[c] += p[c];
        for (int c = 0; c < C; ++c) acc[c] += block[c];
      }
    }
    uint8_t* d = dst.pixels + size_t(i) * dst.rowBytes;
    for (int64_t j = 0; j < mw; ++j) {
      const Sum count = Sum(r1 - r0) * Sum(colFirst[size_t(j) + 1] - colFirst[size_t(j)]);
      for (int c = 0; c < C; ++c) d[j * C + c] = uint8_t(count ? sums[size_t(j) * C + c] / count : 0);
    }
  }
}

void AreaAverage(ImageRecord& dst, const ImageRecord& src, int channels) {
  const int64_t n = src.height, m = dst.height, nw = src.width, mw = dst.width;
  std::vector<int32_t> colFirst(size_t(mw) + 1);
  for (int64_t j = 0; j <= mw; ++j) colFirst[size_t(j)] = int32_t((j * nw + mw - 1) / mw);
  // The largest block: at most one row and one column more than the average.
  const uint64_t blockPixels = uint64_t(n / m + 1) * uint64_t(nw / mw + 1);
  const bool narrow = blockPixels * 255 <= UINT32_MAX;
  if (channels == 3)
    narrow ? AreaAverageRows<3, uint32_t>(dst, src, colFirst) : AreaAverageRows<3, uint64_t>(dst, src, colFirst);
  else
    narrow ? AreaAverageRows<1, uint32_t>(dst, src, colFirst) : AreaAverageRows<1, uint64_t>(dst, src, colFirst);
}

// (25 * centre - the 8 neighbours) / 17 from a copy; outside the picture the key colour
// stands in. The copy carries a one-pixel border of the key colour, so the loop needs no
// edge tests. Without memory for the copy the averaged picture stays.
void Sharpen(ImageRecord& img, int channels) {
  const int w = img.width, h = img.height;
  const size_t stride = size_t(w + 2) * channels;
  uint8_t* copy = static_cast<uint8_t*>(ImageAlloc(stride * size_t(h + 2)));
  if (!copy) return;
  uint8_t key[3];
  key[0] = uint8_t(img.keyColour);          // grey value, or blue
  key[1] = uint8_t(img.keyColour >> 8);     // green
  key[2] = uint8_t(img.keyColour >> 16);    // red
  for (size_t i = 0; i < stride * size_t(h + 2); i += channels)
    std::memcpy(copy + i, key, size_t(channels));
  for (int y = 0; y < h; ++y)
    std::memcpy(copy + size_t(y + 1) * stride + channels, img.pixels + size_t(y) * img.rowBytes,
                size_t(w) * channels);
  const int c = channels;
  for (int y = 0; y < h; ++y) {
    const uint8_t* __restrict up = copy + size_t(y) * stride;
    const uint8_t* __restrict mid = up + stride;
    const uint8_t* __restrict down = mid + stride;
    uint8_t* __restrict d = img.pixels + size_t(y) * img.rowBytes;
    for (int i = 0; i < w * c; ++i) {
      const int k = i + c;  // the pixel's value in the bordered rows
      const int sum = up[k - c] + up[k] + up[k + c] + mid[k - c] + mid[k + c] + down[k - c] +
                      down[k] + down[k + c];
      d[i] = uint8_t(std::clamp((25 * mid[k] - sum) / 17, 0, 255));
    }
  }
  ImageFree(copy);
}

}  // namespace

void StretchImageNearest(ImageRecord& dst, const ImageRecord& src) {
  if (dst.pixels && src.pixels && dst.width > 0 && dst.height > 0 && src.width > 0 &&
      src.height > 0)
    MapPixels(dst, src);
  if (dst.mask && src.mask && dst.width > 0 && dst.height > 0 && src.width > 0 && src.height > 0)
    MapMask(dst, src);
  CopyImagePalette(dst, src);
}

void StretchImage(ImageRecord& dst, const ImageRecord& src) {
  const bool greyOrFull = src.bits == 24 || (src.bits == 8 && (src.flags & kImageGrey));
  if (dst.pixels && src.pixels && greyOrFull && dst.width < src.width &&
      dst.height < src.height && dst.width > 0 && dst.height > 0) {
    const int channels = src.bits == 24 ? 3 : 1;
    AreaAverage(dst, src, channels);
    Sharpen(dst, channels);
    if (dst.mask && src.mask) MapMask(dst, src);
    CopyImagePalette(dst, src);
    return;
  }
  StretchImageNearest(dst, src);
}

void ResizeImage(ImageRecord& record, int32_t width, int32_t height) {
  if (record.width == width && record.height == height) return;
  ImageRecord r;
  ClearImage(r);
  r.flags = record.flags;
  r.width = width;
  r.height = height;
  r.bits = record.bits;
  r.keyColour = record.keyColour;
  r.paletteCount = record.paletteCount;
  try {
    AllocImage(r);
    StretchImage(r, record);
  } catch (...) {
    FreeImage(r);
    throw;
  }
  FreeImage(record);
  record = r;
}

// Error diffusion (Jarvis, Judice and Ninke weights over 48) of a 24-bit picture onto the
// palette of an 8-bit one, with errors in 1/256 steps in three rotating rows per channel
// and a small cache of recent colours.
#include <cstdlib>
#include <cstring>

#include "albumpicture/ColorReducer.h"

namespace {

constexpr int kMargin = 2;
constexpr int kCacheSlots = 8;

struct CacheSlot {
  uint32_t colour;
  uint32_t index;
  uint32_t age;  // odd: in use
};

// The slot a new colour goes into: the first free one, ageing the used ones met before it;
// with all in use, the youngest by age before the ageing (the first of equal ones).
int ChooseSlot(CacheSlot* slots) {
  int oldest = 0;
  uint32_t smallest = 0xFFFFFFFF;
  for (int i = 0; i < kCacheSlots; ++i) {
    if (!(slots[i].age & 1)) return i;
    if (slots[i].age < smallest) {
      smallest = slots[i].age;
      oldest = i;
    }
    if (slots[i].age > 2) slots[i].age -= 2;
  }
  return oldest;
}

inline void Spread(int16_t* row, int at, int error, int weight) {
  row[at] = int16_t(row[at] + error * weight / 48);
}

}  // namespace

uint32_t DitherToPalette(ImageRecord& dst, const ImageRecord& src) {
  const int w = dst.width, h = dst.height;
  const size_t rowValues = size_t(w) + 2 * kMargin;
  int16_t* rows = static_cast<int16_t*>(ImageAlloc(9 * rowValues * sizeof(int16_t)));
  if (!rows) ThrowNoMemory();
  std::memset(rows, 0, 9 * rowValues * sizeof(int16_t));
  // errors[channel][0..2]: current row, next row, row after; channels blue, green, red.
  int16_t* errors[3][3];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) errors[c][r] = rows + (c * 3 + r) * rowValues;
  CacheSlot cache[kCacheSlots] = {};
  const PaletteEntry* palette = dst.palette;
  uint32_t searches = 0;

  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src.pixels + size_t(y) * src.rowBytes;
    uint8_t* d = dst.pixels + size_t(y) * dst.rowBytes;
    for (int x = 0; x < w; ++x, s += 3) {
      int v[3];
      bool reset = false;
      for (int c = 0; c < 3; ++c) {
        v[c] = errors[c][0][x + kMargin] + 256 * s[c];
        if (v[c] < 0 || v[c] > 65280) reset = true;
      }
      uint8_t bytes[3];
      for (int c = 0; c < 3; ++c) {
        if (reset) v[c] = s[c] * 256;
        bytes[c] = uint8_t(v[c] / 256);
      }
      const uint32_t colour = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
      uint32_t index = 0;
      bool hit = false;
      for (CacheSlot& slot : cache)
        if ((slot.age & 1) && slot.colour == colour) {
          index = slot.index;
          slot.age += 2;
          hit = true;
          break;
        }
      if (!hit) {
        index = NearestPaletteIndex(dst, bytes[2], bytes[1], bytes[0]);
        ++searches;
        CacheSlot& slot = cache[ChooseSlot(cache)];
        slot = CacheSlot{colour, index, 257};
      }
      d[x] = uint8_t(index);
      const int chosen[3] = {palette[index].blue, palette[index].green, palette[index].red};
      for (int c = 0; c < 3; ++c) {
        int e = v[c] - 256 * chosen[c];
        if (e > 32768) e -= 65280;
        else if (e < -32768) e += 65280;
        int16_t* cur = errors[c][0];
        int16_t* next = errors[c][1];
        int16_t* after = errors[c][2];
        Spread(cur, x + 3, e, 7);
        Spread(cur, x + 4, e, 5);
        static const int kNext[5] = {3, 5, 7, 5, 3}, kAfter[5] = {1, 3, 5, 3, 1};
        for (int k = 0; k < 5; ++k) {
          Spread(next, x + k, e, kNext[k]);
          Spread(after, x + k, e, kAfter[k]);
        }
      }
    }
    for (int c = 0; c < 3; ++c) {
      int16_t* old = errors[c][0];
      errors[c][0] = errors[c][1];
      errors[c][1] = errors[c][2];
      std::memset(old, 0, rowValues * sizeof(int16_t));
      errors[c][2] = old;
    }
  }
  ImageFree(rows);
  return searches;
}

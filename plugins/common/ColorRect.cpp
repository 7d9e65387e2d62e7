#include "ColorRect.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace xtd {
namespace {

constexpr int kSide = 64;  // cells per channel (6 bits)
constexpr int kCells = kSide * kSide * kSide;

inline int CellOf(uint8_t red, uint8_t green, uint8_t blue) {
  return ((red >> 2) << 12) | ((green >> 2) << 6) | (blue >> 2);
}

struct Cell {
  uint32_t count;
  uint32_t pad;
  uint64_t sum[3];  // red, green, blue
};

// A box of cells: inclusive bounds per channel (red, green, blue) and its population.
struct Box {
  int lo[3];
  int hi[3];
  uint64_t count;
};

class Builder {
 public:
  std::vector<Cell> cells;
  std::vector<uint8_t> map;  // cell → palette index, after BuildPalette
  uint8_t entries[256][3] = {};
  int entryCount = 0;
  bool built = false;

  bool Init() {
    try {
      cells.assign(kCells, Cell{});
      map.assign(kCells, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  const Cell& At(int r, int g, int b) const { return cells[(r << 12) | (g << 6) | b]; }

  void Shrink(Box& box) const {
    int lo[3] = {kSide, kSide, kSide}, hi[3] = {-1, -1, -1};
    uint64_t total = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
      for (int g = box.lo[1]; g <= box.hi[1]; ++g)
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          uint32_t n = At(r, g, b).count;
          if (!n) continue;
          total += n;
          const int v[3] = {r, g, b};
          for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], v[c]);
            hi[c] = std::max(hi[c], v[c]);
          }
        }
    box.count = total;
    if (total) {
      for (int c = 0; c < 3; ++c) {
        box.lo[c] = lo[c];
        box.hi[c] = hi[c];
      }
    }
  }

  // Population of the box per plane along channel `axis`.
  void Planes(const Box& box, int axis, uint64_t* out) const {
    std::fill(out, out + kSide, 0);
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
      for (int g = box.lo[1]; g <= box.hi[1]; ++g)
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          const int v[3] = {r, g, b};
          out[v[axis]] += At(r, g, b).count;
        }
  }

  // Splits at the median of the longest side; false when the box is a single cell.
  bool Split(Box& box, Box& second) const {
    int axis = 0, longest = -1;
    for (int c = 0; c < 3; ++c) {
      // Green weighs most in what the eye sees, then red.
      static const int kWeight[3] = {3, 4, 2};
      int len = (box.hi[c] - box.lo[c]) * kWeight[c];
      if (box.hi[c] > box.lo[c] && len > longest) {
        longest = len;
        axis = c;
      }
    }
    if (longest < 0) return false;
    uint64_t planes[kSide];
    Planes(box, axis, planes);
    uint64_t half = box.count / 2, run = 0;
    int cut = box.lo[axis];
    for (int p = box.lo[axis]; p < box.hi[axis]; ++p) {
      run += planes[p];
      cut = p;
      if (run >= half) break;
    }
    second = box;
    box.hi[axis] = cut;
    second.lo[axis] = cut + 1;
    Shrink(box);
    Shrink(second);
    return true;
  }

  int Build(uint8_t (*rgb)[3], int maxColours) {
    maxColours = std::clamp(maxColours, 1, 256);
    std::vector<Box> boxes;
    Box all{{0, 0, 0}, {kSide - 1, kSide - 1, kSide - 1}, 0};
    Shrink(all);
    if (all.count) boxes.push_back(all);
    std::vector<bool> solid;  // boxes that cannot be split further
    solid.assign(boxes.size(), false);
    while ((int)boxes.size() < maxColours) {
      // The most populous box that still spans more than one cell.
      int pick = -1;
      uint64_t best = 0;
      for (size_t i = 0; i < boxes.size(); ++i) {
        if (solid[i]) continue;
        const Box& b = boxes[i];
        bool single = b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2];
        if (single) {
          solid[i] = true;
          continue;
        }
        if (pick < 0 || b.count > best) {
          pick = (int)i;
          best = b.count;
        }
      }
      if (pick < 0) break;
      Box second;
      if (!Split(boxes[pick], second)) {
        solid[pick] = true;
        continue;
      }
      boxes.push_back(second);
      solid.push_back(false);
    }
    entryCount = (int)boxes.size();
    for (int i = 0; i < entryCount; ++i) {
      const Box& b = boxes[i];
      uint64_t sum[3] = {0, 0, 0}, n = 0;
      for (int r = b.lo[0]; r <= b.hi[0]; ++r)
        for (int g = b.lo[1]; g <= b.hi[1]; ++g)
          for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
            int cell = (r << 12) | (g << 6) | bl;
            const Cell& c = cells[cell];
            map[cell] = (uint8_t)i;
            if (!c.count) continue;
            n += c.count;
            for (int k = 0; k < 3; ++k) sum[k] += c.sum[k];
          }
      for (int k = 0; k < 3; ++k) {
        entries[i][k] = n ? (uint8_t)((sum[k] + n / 2) / n) : 0;
        rgb[i][k] = entries[i][k];
      }
    }
    // Cells outside every box (never counted) map to their nearest entry, so that a
    // colour that was not counted still gets a sensible index.
    if (entryCount > 0) {
      std::vector<bool> covered(kCells, false);
      for (const Box& b : boxes)
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
          for (int g = b.lo[1]; g <= b.hi[1]; ++g)
            for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) covered[(r << 12) | (g << 6) | bl] = true;
      for (int cell = 0; cell < kCells; ++cell) {
        if (covered[cell]) continue;
        int r = ((cell >> 12) & 63) * 4 + 2, g = ((cell >> 6) & 63) * 4 + 2, b = (cell & 63) * 4 + 2;
        int bestIndex = 0, bestDist = 1 << 30;
        for (int i = 0; i < entryCount; ++i) {
          int dr = r - entries[i][0], dg = g - entries[i][1], db = b - entries[i][2];
          int d = dr * dr + dg * dg + db * db;
          if (d < bestDist) {
            bestDist = d;
            bestIndex = i;
          }
        }
        map[cell] = (uint8_t)bestIndex;
      }
    }
    built = true;
    return entryCount;
  }
};

std::unique_ptr<Builder> gBuilder;

}  // namespace

bool CreateColorRect() {
  if (gBuilder) return false;
  std::unique_ptr<Builder> builder(new (std::nothrow) Builder);
  if (!builder || !builder->Init()) return false;
  gBuilder = std::move(builder);
  return true;
}

void SetColorList(uint8_t blue, uint8_t green, uint8_t red) {
  Cell& c = gBuilder->cells[CellOf(red, green, blue)];
  ++c.count;
  c.sum[0] += red;
  c.sum[1] += green;
  c.sum[2] += blue;
}

void SetColorRow(const uint8_t* bgr, int32_t count) {
  Cell* cells = gBuilder->cells.data();
  for (int32_t x = 0; x < count; ++x, bgr += 3) {
    Cell& c = cells[CellOf(bgr[2], bgr[1], bgr[0])];
    ++c.count;
    c.sum[0] += bgr[2];
    c.sum[1] += bgr[1];
    c.sum[2] += bgr[0];
  }
}

int BuildPalette(uint8_t (*rgb)[3], int maxColours) {
  return gBuilder ? gBuilder->Build(rgb, maxColours) : 0;
}

uint8_t ColorToIndex(uint8_t blue, uint8_t green, uint8_t red) {
  return gBuilder->map[CellOf(red, green, blue)];
}

void DeleteColorRect() { gBuilder.reset(); }

}  // namespace xtd

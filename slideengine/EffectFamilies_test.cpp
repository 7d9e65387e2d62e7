// The moving-boundary and pixel-changing effects (64..131), driven through the handler tables
// the draw thread uses: pixel frames on small pictures at 24 and 8 bits, and screen steps on
// DIB-section DCs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "albumpicture/ImageRecord.h"
#include "slideengine/EffectFrame.h"
#include "slideengine/EffectThread.h"

namespace {

// Two pictures whose every pixel tells its place and its picture: at 24 bits blue and green
// carry the column and row, red is 0x40 (old) or 0xC0 (new); at 8 bits the index is a
// position hash, below 128 for the old picture and above for the new.
struct Pictures {
  int w, h, bits, stride;
  std::vector<uint8_t> old, fresh, work;
  std::vector<uint8_t> infoBytes;
  Pictures(int w_, int h_, int bits_) : w(w_), h(h_), bits(bits_) {
    stride = RowBytes(uint32_t(w), bits);
    old.assign(size_t(stride) * h, 0);
    fresh.assign(size_t(stride) * h, 0);
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) {
        if (bits == 24) {
          uint8_t* o = &old[size_t(row) * stride + x * 3];
          uint8_t* n = &fresh[size_t(row) * stride + x * 3];
          o[0] = n[0] = uint8_t(x);
          o[1] = n[1] = uint8_t(row);
          o[2] = uint8_t(0x40 | ((x >> 8) & 3) << 2 | ((row >> 8) & 3));
          n[2] = uint8_t(0xC0 | ((x >> 8) & 3) << 2 | ((row >> 8) & 3));
        } else {
          old[size_t(row) * stride + x] = uint8_t(1 + (x * 7 + row * 13) % 120);
          fresh[size_t(row) * stride + x] = uint8_t(130 + (x * 7 + row * 13) % 120);
        }
      }
    infoBytes.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER& hd = Info()->bmiHeader;
    hd.biSize = sizeof hd;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = WORD(bits);
    hd.biSizeImage = DWORD(stride * h);
  }
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(infoBytes.data()); }
  void Run(int effect, int r) {
    work = old;
    PixelEffectHandler(unsigned(effect))(r, Info(), fresh.data(), work.data());
  }
  const uint8_t* Pixel(const std::vector<uint8_t>& p, int screenRow, int x) const {
    return &p[size_t(h - 1 - screenRow) * stride + x * (bits / 8)];
  }
  bool Same(const uint8_t* a, const uint8_t* b) const { return std::memcmp(a, b, size_t(bits / 8)) == 0; }
  // 'o' old at its place, 'n' new at its place, '0' black, '?' anything else.
  char Kind(int screenRow, int x) const {
    const uint8_t* p = Pixel(work, screenRow, x);
    if (Same(p, Pixel(old, screenRow, x))) return 'o';
    if (Same(p, Pixel(fresh, screenRow, x))) return 'n';
    for (int i = 0; i < bits / 8; ++i)
      if (p[i]) return '?';
    return '0';
  }
  int Count(char kind) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Kind(y, x) == kind;
    return n;
  }
};

// The fades, the overlap and the dithering give, byte for byte, what their per-byte rules give
// on a noisy picture of odd width (padded rows, a tail shorter than the wide steps), at both
// depths where they apply, through the handler tables.
TEST(EffectFamilies, PixelChangesFollowTheirRulesByteForByte) {
  auto dither = [](int level, int y, int x) {
    static const uint8_t patterns[9][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0},
                                           {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}};
    static const uint8_t cells[10][4][4] = {
        {{6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}}, {{6, 6, 6, 6}, {6, 1, 6, 1}, {6, 6, 6, 6}, {6, 1, 6, 1}},
        {{3, 6, 3, 6}, {6, 3, 6, 3}, {3, 6, 3, 6}, {6, 3, 6, 3}}, {{3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}},
        {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}}, {{1, 0, 0, 0}, {0, 0, 3, 1}, {1, 0, 0, 0}, {0, 0, 3, 1}},
        {{0, 1, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}}, {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    return patterns[cells[level][(y / 2) % 4][(x / 2) % 4]][2 * (x % 2) + (y % 2)] != 0;
  };
  for (int bits : {24, 8}) {
    Pictures p(37, 21, bits);
    uint32_t seed = 12345;
    for (size_t i = 0; i < p.old.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      p.old[i] = uint8_t(seed >> 16);
      p.fresh[i] = uint8_t(seed >> 24);
    }
    for (int r : {1, 13, 25, 49, 50, 51, 64, 71, 88, 99, 100}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, r = " << r);
      const bool old = r > 50;
      const int v = old ? 255 - (r * 255 - 12750) / 50 : r * 255 / 50;
      const std::vector<uint8_t>& faded = old ? p.old : p.fresh;
      for (int effect : {127, 128}) {
        p.Run(effect, r);
        for (size_t i = 0; i < p.work.size(); ++i) {
          const int b = faded[i];
          const int want = effect == 127 ? (b * (255 - v) + v * 255) / 255 : b * (255 - v) / 255;
          ASSERT_EQ(want, p.work[i]) << effect << " byte " << i;
        }
      }
      p.Run(130, r);
      const double t = (100 - r) * 0.01;
      const int k = int((1 - t * t * t * t) * 255);
      for (size_t i = 0; i < p.work.size(); ++i)
        ASSERT_EQ(p.fresh[i] - (p.fresh[i] - p.old[i]) * k / 255, p.work[i]) << "130 byte " << i;
      if (bits == 24) {
        // Mosaic: blocks from the top-left corner, cut at the edges, each its average colour.
        const int size = old ? 20 - (r * 19 - 950) / 50 : r * 19 / 50 + 1;
        std::vector<uint8_t> want = p.old;
        const std::vector<uint8_t>& from = old ? p.old : p.fresh;
        for (int top = 0; top < p.h; top += size)
          for (int left = 0; left < p.w; left += size) {
            const int rows = std::min(size, p.h - top), cols = std::min(size, p.w - left);
            for (int c = 0; c < 3; ++c) {
              int sum = 0;
              for (int y = top; y < top + rows; ++y)
                for (int x = left; x < left + cols; ++x) sum += p.Pixel(from, y, x)[c];
              for (int y = top; y < top + rows; ++y)
                for (int x = left; x < left + cols; ++x)
                  want[size_t(p.h - 1 - y) * p.stride + x * 3 + c] = uint8_t(sum / (rows * cols));
            }
          }
        p.Run(129, r);
        ASSERT_EQ(want, p.work) << "129";
      }
      // Dissolve: the generator seeded with the second, drawn per column of each row group.
      for (int attempt = 0; attempt < 5; ++attempt) {
        const uint32_t second = uint32_t(time(nullptr));
        p.Run(126, r);
        if (uint32_t(time(nullptr)) != second) continue;
        std::vector<uint8_t> want = p.old;
        uint32_t state = second;
        const int threshold = r * 32767 / 100, hw = p.w / 2, hh = p.h / 2, b = bits / 8;
        auto put = [&](int row, int x) {
          std::memcpy(&want[size_t(row) * p.stride + x * b], &p.fresh[size_t(row) * p.stride + x * b], size_t(b));
        };
        for (int k = 0; hh - k >= k; ++k) {
          std::vector<int> rows{k};
          if (hh + 1 + k < p.h) rows.push_back(hh + 1 + k);
          if (hh - k != k) rows.push_back(hh - k);
          if (p.h - 1 - k > hh + 1 + k) rows.push_back(p.h - 1 - k);
          for (int j = 0; hw - j >= j; ++j) {
            state = state * 214013u + 2531011u;
            if (int((state >> 16) & 0x7fff) < threshold) continue;
            const bool four = p.w - 1 - j >= hw + 1 + j;
            for (int row : rows) {
              put(row, j);
              put(row, hw - j);
              if (four && hw + 1 + j < p.w) put(row, hw + 1 + j);
              if (four) put(row, p.w - 1 - j);
            }
          }
        }
        ASSERT_EQ(want, p.work) << "126";
        break;
      }
      p.Run(131, r);
      const int level = 9 - r * r * 18 / 10000;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
          ASSERT_EQ(0, std::memcmp(p.Pixel(p.work, y, x),
                                   p.Pixel(dither(std::abs(level), y, x) == (level < 0) ? p.fresh : p.old, y, x),
                                   size_t(bits / 8)))
              << "131 at " << x << "," << y;
    }
  }
}

// Effects that only uncover: every pixel old or new at its place, and a pixel new at r stays
// new at every smaller r.
TEST(EffectFamilies, UncoveringEffectsShowOldOrNewAndNeverTakeBack) {
  std::vector<int> effects;
  for (int e = 76; e <= 87; ++e) effects.push_back(e);
  for (int e = 90; e <= 109; ++e) effects.push_back(e);
  for (int e = 118; e <= 125; ++e) effects.push_back(e);
  for (int bits : {24, 8}) {
    for (int e : effects) {
      Pictures p(101, 67, bits);
      std::vector<char> wasNew(size_t(p.w * p.h), 0);
      for (int r = 99; r >= 1; r -= 7) {
        p.Run(e, r);
        for (int y = 0; y < p.h; ++y)
          for (int x = 0; x < p.w; ++x) {
            const char k = p.Kind(y, x);
            ASSERT_TRUE(k == 'o' || k == 'n') << "effect " << e << " bits " << bits << " r " << r << " at " << x << "," << y;
            ASSERT_FALSE(wasNew[size_t(y * p.w + x)] && k == 'o')
                << "effect " << e << " bits " << bits << " took back " << x << "," << y << " at r " << r;
            if (k == 'n') wasNew[size_t(y * p.w + x)] = 1;
          }
      }
      p.Run(e, 1);
      EXPECT_GT(p.Count('n'), p.w * p.h / 2) << "effect " << e << " bits " << bits << " at r 1";
    }
  }
}

// Stretch and zoom: squeezed pictures made of copies of source pixels.
TEST(EffectFamilies, StretchAndZoomCases) {
  for (int bits : {24, 8}) {
    Pictures p(100, 60, bits);
    auto is = [&](int y, int x, const std::vector<uint8_t>& picture, int sy, int sx) {
      return p.Same(p.Pixel(p.work, y, x), p.Pixel(picture, sy, sx));
    };
    // 64 at r = 99: the new picture thinned to one column at the right edge.
    p.Run(64, 99);
    for (int y = 0; y < p.h; ++y) {
      EXPECT_TRUE(is(y, 99, p.fresh, y, 0)) << bits;
      EXPECT_TRUE(is(y, 0, p.old, y, 1)) << bits;
      EXPECT_TRUE(is(y, 98, p.old, y, 99)) << bits;
    }
    // 64 at r = 1: 99 new columns, those at ceil(j 100 / 99).
    p.Run(64, 1);
    EXPECT_TRUE(is(5, 0, p.old, 5, 99));
    for (int j = 0; j < 99; ++j) EXPECT_TRUE(is(5, 1 + j, p.fresh, 5, (j * 100 + 98) / 99)) << j;
    // 69: the old picture thinned backward stays right-aligned on its last column.
    p.Run(69, 50);
    EXPECT_TRUE(is(7, 99, p.old, 7, 99));
    EXPECT_TRUE(is(7, 0, p.fresh, 7, 0));
    // 72 with odd k = 49: 25 new columns on the left, 24 on the right.
    p.Run(72, 51);
    EXPECT_TRUE(is(3, 24, p.fresh, 3, (24 * 100 + 48) / 49));
    EXPECT_TRUE(is(3, 25, p.old, 3, 0));
    EXPECT_TRUE(is(3, 75, p.old, 3, (50 * 100 + 50) / 51));
    EXPECT_TRUE(p.Kind(3, 76) == 'n' || !p.Same(p.Pixel(p.work, 3, 76), p.Pixel(p.old, 3, 76)));
    // 66 at r = 50: old bottom half moved up, new squeezed into the bottom half.
    p.Run(66, 50);
    EXPECT_TRUE(is(0, 10, p.old, 30, 10));
    EXPECT_TRUE(is(59, 10, p.fresh, 59 - 1, 10) || is(59, 10, p.fresh, 59, 10));
    // Zoom out at r = 50: the old picture halved in the centre, new around it.
    p.Run(88, 50);
    EXPECT_EQ('n', p.Kind(0, 0));
    EXPECT_EQ('n', p.Kind(59, 99));
    EXPECT_TRUE(is(30, 50, p.old, 2 * (30 - 15) + 1, 2 * (50 - 25)) || is(30, 50, p.old, 30, 50) ||
                !p.Same(p.Pixel(p.work, 30, 50), p.Pixel(p.fresh, 30, 50)));
    // Zoom in at r = 50: the new picture halved, old around it.
    p.Run(89, 50);
    EXPECT_EQ('o', p.Kind(0, 0));
    EXPECT_FALSE(p.Same(p.Pixel(p.work, 30, 50), p.Pixel(p.old, 30, 50)));
  }
}

// The column stretches and the zoom in pick, in every row, the columns their accumulators
// say, on pictures wider than one batch of columns and with padded rows, at both depths:
// compared pixel for pixel with a plain model that reads from untouched copies.
TEST(EffectFamilies, ColumnStretchesAndZoomPickTheirColumnsOnWidePictures) {
  // Columns taken by a pass that keeps k of w, walking up (or down) from the first column.
  auto taken = [](int w, int k, bool down) {
    std::vector<int> columns;
    int accumulator = w;
    for (int i = 0; i < w; ++i) {
      if (accumulator >= w) {
        accumulator -= w;
        columns.push_back(down ? w - 1 - i : i);
      }
      accumulator += k;
    }
    return columns;
  };
  // Places of 0 .. n - 1 where floor(k i / n) changes.
  auto changes = [](int n, int k) {
    std::vector<int> at;
    long long last = -1;
    for (int i = 0; i < n && int(at.size()) < k; ++i)
      if ((long long)k * i / n != last) last = (long long)k * i / n, at.push_back(i);
    return at;
  };
  for (int bits : {24, 8})
    for (int w : {2500, 1023, 333}) {
      Pictures p(w, 5, bits);
      const int b = bits / 8;
      auto pixel = [&](std::vector<uint8_t>& picture, int row, int x) { return &picture[size_t(row) * p.stride + x * b]; };
      for (int r : {1, 13, 50, 77, 99}) {
        const int o = r * w / 100, k = w - o;
        for (int effect : {68, 69, 89}) {
          std::vector<uint8_t> want = p.old;
          for (int row = 0; row < p.h; ++row) {
            auto put = [&](int x, std::vector<uint8_t>& from, int column) {
              if (x >= 0 && x < w) std::memcpy(pixel(want, row, x), pixel(from, row, column), size_t(b));
            };
            if (effect == 68) {
              const std::vector<int> old = taken(w, o, false), fresh = taken(w, k, false);
              for (size_t j = 0; j < old.size() && o > 0; ++j) put(int(j), p.old, old[j]);
              for (size_t j = 0; j < fresh.size(); ++j) put(o + int(j), p.fresh, fresh[j]);
            } else if (effect == 69) {
              const std::vector<int> old = taken(w, o, true), fresh = taken(w, k, false);
              for (size_t j = 0; j < old.size() && o > 0; ++j) put(w - 1 - int(j), p.old, old[j]);
              for (size_t j = 0; j < fresh.size(); ++j) put(int(j), p.fresh, fresh[j]);
            }
          }
          if (effect == 89) {
            const int c = r * p.h / 100, cols = w - o, rows = p.h - c;
            const std::vector<int> rowsTaken = changes(p.h, rows), columns = changes(w, cols);
            for (size_t j = 0; j < rowsTaken.size() && c / 2 + int(j) < p.h; ++j)
              for (size_t x = 0; x < columns.size(); ++x)
                std::memcpy(pixel(want, c / 2 + int(j), o / 2 + int(x)), pixel(p.fresh, rowsTaken[j], columns[x]), size_t(b));
          }
          p.Run(effect, r);
          EXPECT_TRUE(p.work == want) << "effect " << effect << " r " << r << " width " << w << " bits " << bits;
        }
      }
    }
}

// The shape, angular and band cases, on the uncovered share or single pixels.
TEST(EffectFamilies, ShapeAngularAndBandCases) {
  struct Case {
    int effect, r, w, h, bits;
    std::function<void(const Pictures&)> check;
  };
  const Case cases[] = {
      // The smallest ellipse: the in-effect makes everything new, the out-effect nothing.
      {80, 1, 64, 48, 24, [](const Pictures& p) { EXPECT_EQ(p.w * p.h, p.Count('n')); }},
      {81, 99, 64, 48, 8, [](const Pictures& p) { EXPECT_EQ(0, p.Count('n')); }},
      // A screen-sized ellipse: a^2 (i - g)^2 passes 32 bits; the centre stays old, corners new.
      {80, 50, 1024, 768, 24,
       [](const Pictures& p) {
         EXPECT_EQ('o', p.Kind(383, 511));
         EXPECT_EQ('n', p.Kind(0, 0));
         EXPECT_EQ('n', p.Kind(767, 1023));
         EXPECT_EQ('o', p.Kind(383, 511 - 200));
       }},
      // Hearts at r = 50: the old picture in the heart and the new around it, or the reverse.
      {84, 50, 120, 90, 24,
       [](const Pictures& p) {
         EXPECT_EQ('o', p.Kind(50, 60));
         EXPECT_EQ('n', p.Kind(0, 0));
         EXPECT_EQ('n', p.Kind(89, 119));
         EXPECT_GT(p.Count('o'), 120 * 90 / 8);
       }},
      {85, 50, 120, 90, 8,
       [](const Pictures& p) {
         EXPECT_EQ('n', p.Kind(50, 60));
         EXPECT_EQ('o', p.Kind(0, 0));
         EXPECT_GT(p.Count('n'), 120 * 90 / 8);
       }},
      // Radial wipe 1-1 at r = 50: the left half new.
      {94, 50, 100, 60, 24,
       [](const Pictures& p) {
         for (int y = 0; y < p.h; ++y) {
           EXPECT_EQ('n', p.Kind(y, 0));
           EXPECT_EQ('n', p.Kind(y, 49));
           EXPECT_EQ('o', p.Kind(y, 51));
         }
       }},
      // Side pivots at r = 50: the hand lies along the pivot's row; one half of the rows is
      // wholly new, the other wholly old.
      {98, 50, 100, 60, 24, [](const Pictures& p) { EXPECT_EQ(30 * 100, p.Count('n')); EXPECT_EQ('n', p.Kind(59, 0)); }},
      {99, 50, 100, 60, 24, [](const Pictures& p) { EXPECT_EQ(30 * 100, p.Count('n')); EXPECT_EQ('n', p.Kind(0, 0)); }},
      {100, 50, 100, 60, 8, [](const Pictures& p) { EXPECT_EQ(30 * 100, p.Count('n')); EXPECT_EQ('n', p.Kind(0, 99)); }},
      {101, 50, 100, 60, 8, [](const Pictures& p) { EXPECT_EQ(30 * 100, p.Count('n')); EXPECT_EQ('n', p.Kind(59, 99)); }},
      // The multi wipe's wedges start on the horizontal: the row just above the centre is new
      // far right and far left of it, the row just below is old there (92 turns anticlockwise).
      {92, 50, 100, 60, 24,
       [](const Pictures& p) {
         EXPECT_EQ('n', p.Kind(29, 99));
         EXPECT_EQ('o', p.Kind(30, 99));
         EXPECT_EQ('n', p.Kind(30, 0));
         EXPECT_EQ('o', p.Kind(29, 0));
         EXPECT_GT(p.Count('n'), p.w * p.h * 2 / 5);
         EXPECT_LT(p.Count('n'), p.w * p.h * 3 / 5);
       }},
      {93, 50, 100, 60, 24,
       [](const Pictures& p) {
         EXPECT_EQ('o', p.Kind(29, 99));
         EXPECT_EQ('n', p.Kind(30, 99));
       }},
      // The corner wipes show the whole new picture at r = 1.
      {102, 1, 100, 60, 24, [](const Pictures& p) { EXPECT_EQ(p.w * p.h, p.Count('n')); }},
      {109, 1, 100, 60, 8, [](const Pictures& p) { EXPECT_EQ(p.w * p.h, p.Count('n')); }},
      // Band wipe 1-3 with q = 0 (r = 50 on eight bands): the top four bands new.
      {120, 50, 100, 64, 24, [](const Pictures& p) { EXPECT_EQ(32 * 100, p.Count('n')); EXPECT_EQ('n', p.Kind(31, 99)); }},
      // 483 rows: the three bands wiped last are 61 rows, the first five 60.
      {121, 25, 100, 483, 24,
       [](const Pictures& p) {
         EXPECT_EQ(5 * 60 * 100 + 61 * 100, p.Count('n'));
         EXPECT_EQ('o', p.Kind(482, 0));
       }},
      {124, 12, 80, 40, 8, [](const Pictures& p) { EXPECT_EQ('n', p.Kind(39, 0)); EXPECT_EQ('o', p.Kind(0, 79)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " r " << c.r << " bits " << c.bits);
    Pictures p(c.w, c.h, c.bits);
    p.Run(c.effect, c.r);
    c.check(p);
  }
}

// Shutters go through black; the page turn and the pixel changers.
TEST(EffectFamilies, ShutterAndPixelChangeCases) {
  for (int bits : {24, 8})
    for (int e = 110; e <= 113; ++e) {
      Pictures p(90, 70, bits);
      p.Run(e, 50);
      EXPECT_EQ(p.w * p.h, p.Count('0')) << e << " at r 50, bits " << bits;
      p.Run(e, 75);
      EXPECT_EQ('o', p.Kind(35, 45)) << e;
      EXPECT_EQ('0', p.Kind(0, 0)) << e;
      p.Run(e, 25);
      EXPECT_EQ('n', p.Kind(35, 45)) << e;
      EXPECT_EQ('0', p.Kind(0, 0)) << e;
    }
  // Page turns: early on only a small corner changes, at the start corner.
  const int corners[4][2] = {{59, 0}, {59, 99}, {0, 0}, {0, 99}};
  for (int e = 114; e <= 117; ++e) {
    Pictures p(100, 60, 24);
    p.Run(e, 95);
    EXPECT_NE('o', p.Kind(corners[e - 114][0], corners[e - 114][1])) << e;
    EXPECT_LT(p.w * p.h - p.Count('o'), p.w * p.h / 20) << e;
    p.Run(e, 1);
    EXPECT_GT(p.Count('n') + p.Count('?'), p.w * p.h * 9 / 10) << e;
  }
  Pictures p(100, 60, 24);
  // Fades at r = 50: white and black frames.
  p.Run(127, 50);
  for (uint8_t byte : p.work) ASSERT_TRUE(byte == 255 || byte == 0);
  EXPECT_EQ(255, p.Pixel(p.work, 10, 10)[0]);
  p.Run(128, 50);
  EXPECT_EQ(p.w * p.h, p.Count('0'));
  // Mosaic at r = 50: blocks of 20 from the new picture, each of one colour.
  p.Run(129, 50);
  EXPECT_TRUE(p.Same(p.Pixel(p.work, 0, 0), p.Pixel(p.work, 19, 19)));
  EXPECT_FALSE(p.Same(p.Pixel(p.work, 0, 0), p.Pixel(p.work, 0, 20)));
  EXPECT_EQ(0xC0, p.Pixel(p.work, 0, 0)[2] & 0xF0);
  EXPECT_EQ(9, p.Pixel(p.work, 0, 0)[0]);  // the average of columns 0..19
  // Overlap: the old at the start, nearly the new at the end.
  p.Run(130, 99);
  EXPECT_LT(p.Pixel(p.work, 5, 5)[2], 0x48);
  p.Run(130, 1);
  EXPECT_GT(p.Pixel(p.work, 5, 5)[2], 0xB8);
  // Dithering: half new at r = 71, one pixel in 64 at r = 99.
  p.Run(131, 71);
  EXPECT_EQ(p.w * p.h / 2, p.Count('n'));
  Pictures q(64, 64, 24);
  q.Run(131, 99);
  EXPECT_EQ(64, q.Count('n'));
  // Dissolve at both depths: old or new at its place, and within one second a frame at a
  // smaller r keeps what a larger r showed.
  for (int bits : {24, 8}) {
    Pictures d(101, 67, bits);
    for (int attempt = 0; attempt < 3; ++attempt) {
      const time_t second = time(nullptr);
      d.Run(126, 70);
      std::vector<uint8_t> first = d.work;
      const int firstNew = d.Count('n');
      d.Run(126, 30);
      if (time(nullptr) != second) continue;
      EXPECT_EQ(0, d.Count('?'));
      EXPECT_GE(d.Count('n'), firstNew);
      for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x)
          if (d.Same(first.data() + (d.Pixel(d.work, y, x) - d.work.data()), d.Pixel(d.fresh, y, x)))
            ASSERT_EQ('n', d.Kind(y, x));
      EXPECT_GT(firstNew, d.w * d.h / 5);
      EXPECT_LT(firstNew, d.w * d.h / 2);
      break;
    }
  }
}

// A screen target: a DIB section holding the old picture, and the three pictures of a
// transition as DIB sections of their own.
struct ScreenRig {
  int w, h;
  Pictures pictures;
  effect::Draw oldDraw, newDraw, workDraw, target;
  ScreenRig(int w_, int h_) : w(w_), h(h_), pictures(w_, h_, 24) {
    Make(oldDraw, pictures.old);
    Make(newDraw, pictures.fresh);
    Make(workDraw, pictures.old);
    Make(target, pictures.old);
  }
  ~ScreenRig() {
    for (effect::Draw* d : {&oldDraw, &newDraw, &workDraw, &target}) {
      SelectObject(d->dc, d->oldBitmap);
      DeleteObject(d->bitmap);
      DeleteDC(d->dc);
    }
  }
  void Make(effect::Draw& d, const std::vector<uint8_t>& bits) {
    void* p = nullptr;
    d.bitmap = CreateDIBSection(nullptr, pictures.Info(), DIB_RGB_COLORS, &p, nullptr, 0);
    d.bits = static_cast<uint8_t*>(p);
    d.dc = CreateCompatibleDC(nullptr);
    d.oldBitmap = SelectObject(d.dc, d.bitmap);
    std::memcpy(d.bits, bits.data(), bits.size());
  }
  void Reset() {
    GdiFlush();
    std::memcpy(target.bits, pictures.old.data(), pictures.old.size());
    std::memcpy(workDraw.bits, pictures.old.data(), pictures.old.size());
  }
  EffectStepContext Context() {
    EffectStepContext c{};
    c.dc = target.dc;
    c.x = 0;
    c.y = 0;
    c.width = w;
    c.height = h;
    c.oldPicture = &oldDraw;
    c.newPicture = &newDraw;
    c.workPicture = &workDraw;
    c.info = pictures.Info();
    c.firstCall = 1;
    return c;
  }
  std::vector<uint8_t> Shown() {
    GdiFlush();
    return std::vector<uint8_t>(target.bits, target.bits + pictures.old.size());
  }
};

int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h, int stride) {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += std::memcmp(&a[size_t(y) * stride + x * 3], &b[size_t(y) * stride + x * 3], 3) != 0;
  return n;
}

// Every screen handler of these families: steps from 999 down to 100 leave what one late first
// call at 100 leaves (up to shape edges), and nothing is left after the clean-up, also when
// the run stops half way.
TEST(EffectFamilies, ScreenStepsAddUpAndLeaveNothing) {
  ScreenRig rig(240, 180);
  const int before = effect::LiveRegions();
  int handlers = 0;
  for (int e = 64; e <= 131; ++e) {
    const ScreenEffectProc screen = ScreenEffectHandler(unsigned(e));
    if (!screen) continue;
    ++handlers;
    SCOPED_TRACE(testing::Message() << "effect " << e);
    rig.Reset();
    EffectStepContext stepped = rig.Context();
    for (int m = 999; m >= 100; m -= 37) {
      stepped.progress = m;
      screen(&stepped);
    }
    stepped.progress = 100;
    screen(&stepped);
    if (stepped.cleanup) stepped.cleanup(&stepped);
    const std::vector<uint8_t> steps = rig.Shown();

    rig.Reset();
    EffectStepContext late = rig.Context();
    late.progress = 100;
    screen(&late);
    if (late.cleanup) late.cleanup(&late);
    const std::vector<uint8_t> once = rig.Shown();
    if (e != 126) EXPECT_LE(DifferingPixels(steps, once, rig.w, rig.h, rig.pictures.stride), (rig.w + rig.h) / 2);
    EXPECT_NE(DifferingPixels(once, rig.pictures.old, rig.w, rig.h, rig.pictures.stride), 0);

    // Stopped after three steps.
    rig.Reset();
    EffectStepContext stopped = rig.Context();
    for (int m : {900, 700, 520}) {
      stopped.progress = m;
      screen(&stopped);
    }
    // The dissolve's two arrays head its state; its clean-up frees them and clears both.
    void* arrays[2];
    std::memcpy(arrays, stopped.state, sizeof arrays);
    if (e == 126) EXPECT_TRUE(arrays[0] && arrays[1] && stopped.cleanup);
    if (stopped.cleanup) stopped.cleanup(&stopped);
    std::memcpy(arrays, stopped.state, sizeof arrays);
    if (e == 126) EXPECT_TRUE(!arrays[0] && !arrays[1]);
  }
  EXPECT_EQ(47, handlers);
  EXPECT_EQ(before, effect::LiveRegions());
}

// A shutter's first call that falls in the opening half blackens everything outside the
// shape and shows the new picture inside it; at the middle the screen is black.
TEST(EffectFamilies, ShutterFirstCallInTheOpeningHalf) {
  ScreenRig rig(240, 180);
  for (int e = 110; e <= 113; ++e) {
    SCOPED_TRACE(testing::Message() << "effect " << e);
    rig.Reset();
    EffectStepContext c = rig.Context();
    c.progress = 300;
    ScreenEffectHandler(unsigned(e))(&c);
    if (c.cleanup) c.cleanup(&c);
    GdiFlush();
    const uint8_t* corner = rig.target.bits;  // bottom-left pixel
    EXPECT_EQ(0, corner[0] | corner[1] | corner[2]);
    const uint8_t* centre = rig.target.bits + size_t(90) * rig.pictures.stride + 120 * 3;
    EXPECT_EQ(0xC0, centre[2] & 0xF0);

    rig.Reset();
    c = rig.Context();
    c.progress = 500;
    ScreenEffectHandler(unsigned(e))(&c);
    EXPECT_EQ(0, DifferingPixels(rig.Shown(), std::vector<uint8_t>(rig.pictures.old.size(), 0), rig.w, rig.h,
                                 rig.pictures.stride) > rig.w + rig.h);
    if (c.cleanup) c.cleanup(&c);
  }
}

}  // namespace

// Effects that change pixels in place: dissolve, fades through white and black, mosaic,
// cross-fade (overlap) and an ordered-dither dissolve. All but the dissolve compute colours
// and work on 24-bit pictures only.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

#include "phx/slideshow/EffectFamilies.h"
#include "phx/slideshow/EffectFrame.h"

namespace {

using effect::PixelFrame;

// The dissolve's own generator (0..32767), so that previews running side by side on other
// threads neither share nor disturb one sequence.
struct DissolveRandom {
  // Unsigned, so the multiplication in Next wraps modulo 2^32 instead of overflowing.
  uint32_t state;
  explicit DissolveRandom(uint32_t seed) : state(seed) {}
  int Next() {
    state = state * 214013u + 2531011u;
    // Bits 16 to 30 are returned because the low bits of such a generator repeat after short
    // periods.
    return int((state >> 16) & 0x7fff);
  }
};

// The seed changes once a second, so two calls within the same second draw the same sequence.
uint32_t SecondsNow() { return uint32_t(std::time(nullptr)); }

// r is the percentage of the old picture still to show. One random draw decides a whole group of
// pixels mirrored across both halves of the picture, up to four rows by four columns, which saves
// most of the draws.
int DissolvePixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 126
  PixelFrame f(info, fresh, work);
  DissolveRandom random(SecondsNow());
  // At r = 40 the threshold is 13106, so about 60 percent of the draws reach it and bring in new
  // pixels; at r = 0 every draw does.
  const int threshold = r * 32767 / 100;
  const int hw = f.w / 2, hh = f.h / 2;
  // j counts inwards from both ends of the left part, columns 0 to hw, and with four set also from
  // both ends of the right part, hw + 1 to w - 1.
  auto columns = [&](int row, int j, bool four) {
    f.NewPixel(row, j);
    f.NewPixel(row, hw - j);
    if (four) {
      if (hw + 1 + j < f.w) f.NewPixel(row, hw + 1 + j);
      f.NewPixel(row, f.w - 1 - j);
    }
  };
  for (int k = 0; hh - k >= k; ++k) {
    // The conditions drop rows that lie outside the picture or coincide with another row of the
    // same group.
    int rows[4], n = 0;
    rows[n++] = k;
    if (hh + 1 + k < f.h) rows[n++] = hh + 1 + k;
    if (hh - k != k) rows[n++] = hh - k;
    if (f.h - 1 - k > hh + 1 + k) rows[n++] = f.h - 1 - k;
    int j = 0;
    for (; f.w - 1 - j >= hw + 1 + j; ++j)
      if (random.Next() >= threshold)
        for (int i = 0; i < n; ++i) columns(rows[i], j, true);
    // With an even width the left part is two columns longer than the right, so a column can
    // remain. For w = 8 the first loop covers all but column 2, which is handled here.
    for (; hw - j >= j; ++j)
      if (random.Next() >= threshold)
        for (int i = 0; i < n; ++i) columns(rows[i], j, false);
  }
  return 0;
}

// Screen dissolve: a threshold per pixel of a 2W-long strip and an offset per row into it.
struct DissolveState {
  int32_t* thresholds;
  int32_t* offsets;
};

// While firstCall is set, DissolveStep has stored no arrays and the state must not be read. The
// pointers are stored back as null so that a repeated cleanup deletes nothing twice.
void FreeDissolveThresholds(EffectStepContext* c) {
  if (c->firstCall) return;
  DissolveState state = LoadEffectState<DissolveState>(*c);
  delete[] state.thresholds;
  delete[] state.offsets;
  state = {nullptr, nullptr};
  StoreEffectState(*c, state);
}

// progress falls from 1000 towards 0, and a pixel turns new at the first step whose progress is no
// higher than its threshold. The work picture accumulates these pixels between steps, so steps of
// any size lose none.
int DissolveStep(EffectStepContext* c) {
  const int w = c->width, h = c->height;
  const int b = c->info->bmiHeader.biBitCount / 8;
  const int stride = RowBytes(uint32_t(w), c->info->bmiHeader.biBitCount);
  if (c->firstCall) {
    std::memcpy(c->workPicture->bits, c->oldPicture->bits, size_t(stride) * size_t(h));
    DissolveState state{new (std::nothrow) int32_t[size_t(2 * w)], new (std::nothrow) int32_t[size_t(h)]};
    if (!state.thresholds || !state.offsets) {
      delete[] state.thresholds;
      delete[] state.offsets;
      return 0;  // the next step tries again
    }
    DissolveRandom random(SecondsNow());
    for (int i = 0; i < 2 * w; ++i) state.thresholds[i] = random.Next() * 1000 / 32767;
    // The result lies between 0 and w, so a row's w thresholds stay inside the 2w strip. The long
    // long keeps the product from overflowing for very wide pictures.
    for (int i = 0; i < h; ++i) state.offsets[i] = int32_t(2LL * w * random.Next() / 65534);
    StoreEffectState(*c, state);
    c->cleanup = FreeDissolveThresholds;
    c->firstCall = 0;
  }
  DissolveState state = LoadEffectState<DissolveState>(*c);
  const int m = c->progress;
  for (int i = 0; i < h; ++i) {
    uint8_t* to = c->workPicture->bits + size_t(i) * stride;
    const uint8_t* from = c->newPicture->bits + size_t(i) * stride;
    const int32_t* t = state.thresholds + std::min(state.offsets[i], int32_t(w));
    for (int j = 0; j < w; ++j)
      if (t[j] >= m) std::memcpy(to + j * b, from + j * b, size_t(b));
  }
  // Fired entries are cleared so that later steps don't copy their pixels again. This must wait
  // until every row is done, because the rows share the strip.
  for (int i = 0; i < 2 * w; ++i)
    if (state.thresholds[i] >= m) state.thresholds[i] = 0;
  // Zero would fire again at m = 0, which never comes; the final copy shows those pixels.
  BitBlt(c->dc, c->x, c->y, w, h, c->workPicture->dc, 0, 0, SRCCOPY);
  return 0;
}

// Fade level: rises 0..255 while the old picture fades, falls back while the new emerges.
void FadeTable(uint8_t* table, int v, bool white) {
  // v = 0 leaves colours unchanged and v = 255 gives plain white or black. With v = 51, a value of
  // 100 becomes 131 towards white and 80 towards black.
  for (int i = 0; i < 256; ++i) {
    const int t = white ? (i * (255 - v) + v * 255) / 255 : i * (255 - v) / 255;
    table[i] = uint8_t(std::min(t, 255));
  }
}

// The work bits must hold the old picture on entry, since the first half fades them in place; the
// second half overwrites them from the new picture.
template <bool kWhite>
int FadePixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 127, 128
  PixelFrame f(info, fresh, work);
  const bool old = r > 50;
  // Both branches meet at the full level: r = 100 gives 0, 75 gives 128, 50 gives 255 and 0 gives
  // 0 again.
  const int v = old ? 255 - (r * 255 - 12750) / 50 : r * 255 / 50;
  uint8_t table[256];
  FadeTable(table, v, kWhite);
  const uint8_t* source = old ? f.work : f.fresh;
  const size_t bytes = size_t(f.s) * size_t(f.h);
  for (size_t i = 0; i < bytes; ++i) f.work[i] = table[source[i]];
  return 0;
}

// Same curve as FadePixel in thousandths, towards white only. Each step starts from the untouched
// old or new picture, so rounding doesn't build up from step to step.
int FadeStep(EffectStepContext* c) {  // 127
  const int m = c->progress;
  const bool old = m > 500;
  const int v = old ? 255 - (m * 255 - 127500) / 500 : m * 255 / 500;
  uint8_t table[256];
  FadeTable(table, v, true);
  const int w = c->width, h = c->height;
  const int stride = RowBytes(uint32_t(w), c->info->bmiHeader.biBitCount);
  const uint8_t* source = old ? c->oldPicture->bits : c->newPicture->bits;
  for (int row = 0; row < h; ++row) {  // screen rows from the top, each shown at once
    // The bits are stored bottom row first, whereas the device context counts rows from the top,
    // hence the two different row numbers.
    const size_t offset = size_t(h - 1 - row) * size_t(stride);
    for (int i = 0; i < stride; ++i) c->workPicture->bits[offset + i] = table[source[offset + i]];
    BitBlt(c->dc, c->x, c->y + row, w, 1, c->workPicture->dc, 0, row, SRCCOPY);
  }
  return 0;
}

// Tiles a 24-bit picture from its top-left corner with bw x bh blocks (cut at the right and
// bottom edges), each filled with its average colour.
void MosaicPicture(const uint8_t* source, uint8_t* destination, int bw, int bh, int w, int h) {
  const int stride = RowBytes(uint32_t(w), 24);
  for (int top = 0; top < h; top += bh) {
    const int rows = std::min(bh, h - top);
    for (int left = 0; left < w; left += bw) {
      const int cols = std::min(bw, w - left);
      uint64_t sum[3] = {0, 0, 0};
      for (int y = top; y < top + rows; ++y) {
        const uint8_t* p = source + size_t(h - 1 - y) * stride + left * 3;
        for (int x = 0; x < cols; ++x, p += 3) sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
      }
      // A cut block is averaged over its own pixels: with w = 50 and bw = 20 the last block is 10
      // columns wide.
      const uint64_t count = uint64_t(rows) * uint64_t(cols);
      const uint8_t colour[3] = {uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count)};
      for (int y = top; y < top + rows; ++y) {
        uint8_t* p = destination + size_t(h - 1 - y) * stride + left * 3;
        for (int x = 0; x < cols; ++x, p += 3) p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
      }
    }
  }
}

int MosaicPixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 129
  PixelFrame f(info, fresh, work);
  if (info->bmiHeader.biBitCount != 24) return 0;
  if (r > 50) {
    // Blocks grow from 1 at r = 100 to 20 at the middle, then shrink back to 1 at r = 0, where the
    // new picture appears unaltered.
    const int size = 20 - (r * 19 - 950) / 50;
    MosaicPicture(f.work, f.work, size, size, f.w, f.h);
  } else {
    const int size = r * 19 / 50 + 1;
    MosaicPicture(f.fresh, f.work, size, size, f.w, f.h);
  }
  return 0;
}

int MosaicStep(EffectStepContext* c) {  // 129
  const int w = c->width, h = c->height, m = c->progress;
  const int largest = w < 320 ? 20 : 40;
  HDC shown = c->workPicture->dc;
  // Without 24-bit colour there is no averaging, and the picture simply switches from old to new
  // at the halfway point.
  if (c->info->bmiHeader.biBitCount != 24) {
    shown = m > 500 ? c->oldPicture->dc : c->newPicture->dc;
  } else if (m > 500) {
    const int size = largest - (largest - 1) * (m - 500) / 500;
    if (size == 1) shown = c->oldPicture->dc;
    else MosaicPicture(c->oldPicture->bits, c->workPicture->bits, size, size, w, h);
  } else {
    // One less than the block size, so 0 means single pixels and the new picture is shown
    // directly. With largest = 40 this holds from m = 12 down.
    const int size = m * (largest - 1) / 500;
    if (size == 0) shown = c->newPicture->dc;
    else MosaicPicture(c->newPicture->bits, c->workPicture->bits, size + 1, size + 1, w, h);
  }
  BitBlt(c->dc, c->x, c->y, w, h, shown, 0, 0, SRCCOPY);
  return 0;
}

int OverlapPixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 130
  PixelFrame f(info, fresh, work);
  const double t = (100 - r) * 0.01;
  // k weighs the old picture. The fourth power keeps it high for long: at r = 50 it is still 239
  // of 255.
  const int k = int((1 - t * t * t * t) * 255);
  int table[512];
  for (int i = 0; i < 512; ++i) table[i] = (i - 256) * k / 255;
  const size_t bytes = size_t(f.s) * size_t(f.h);
  for (size_t i = 0; i < bytes; ++i) {
    const int n = f.fresh[i];
    // The difference runs from -255 to 255, so the index stays within 1 to 511. For new 200 and
    // old 100 at k = 239 the result is 200 - 93 = 107. Division truncates towards zero, so the
    // result never leaves the range between the two colours.
    f.work[i] = uint8_t(n - table[n - f.work[i] + 256]);
  }
  return 0;
}

const uint8_t kDitherCellPatterns[9][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0},
                                           {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}};
// Indexed by level, then by cell row and column; each entry picks one of the 2 x 2 patterns above,
// so a level repeats every 8 x 8 pixels. Level 0 sets half the pixels and level 9 none.
const uint8_t kDitherLevelCells[10][4][4] = {
    {{6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}}, {{6, 6, 6, 6}, {6, 1, 6, 1}, {6, 6, 6, 6}, {6, 1, 6, 1}},
    {{3, 6, 3, 6}, {6, 3, 6, 3}, {3, 6, 3, 6}, {6, 3, 6, 3}}, {{3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}},
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}}, {{1, 0, 0, 0}, {0, 0, 3, 1}, {1, 0, 0, 0}, {0, 0, 3, 1}},
    {{0, 1, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}}, {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};

bool DitherSet(int level, int y, int x) {
  const int pattern = kDitherLevelCells[level][(y / 2) % 4][(x / 2) % 4];
  // The patterns are stored column by column, so x selects the pair and y the entry within it.
  return kDitherCellPatterns[pattern][2 * (x % 2) + (y % 2)] != 0;
}

int DitherPixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 131
  PixelFrame f(info, fresh, work);
  // Squaring r makes the new picture arrive early. level runs from -9 at r = 100 to 9 at r = 0; r
  // = 50 gives 5.
  const int a = r * r * 18 / 10000, level = 9 - a;
  // A negative level brings new pixels in where the pattern is set, otherwise where it is clear.
  // Level -9 therefore changes nothing and level 9 replaces everything, with half the pixels new
  // at 0.
  const bool whereSet = level < 0;
  const int l = std::abs(level);
  for (int y = 0; y < f.h; ++y) {
    const int row = f.BufferRow(y);
    for (int x = 0; x < f.w; ++x)
      if (DitherSet(l, y, x) == whereSet) f.NewPixel(row, x);
  }
  return 0;
}

}  // namespace

// The table needs at least 132 slots. A null second entry means the effect has a pixel routine but
// no screen routine.
void FillPixelChangeEffects(EffectSlot* table) {
  table[126] = {DissolvePixel, DissolveStep};
  table[127] = {FadePixel<true>, FadeStep};
  table[128] = {FadePixel<false>, nullptr};
  table[129] = {MosaicPixel, MosaicStep};
  table[130] = {OverlapPixel, nullptr};
  table[131] = {DitherPixel, nullptr};
}

// Effects that change pixels in place: dissolve, fades through white and black, mosaic,
// cross-fade (overlap) and an ordered-dither dissolve. All but the dissolve compute colours
// and work on 24-bit pictures only.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectFrame.h"

namespace {

using effect::PixelFrame;

// The dissolve's own generator (0..32767), so that previews running side by side on other
// threads neither share nor disturb one sequence.
struct DissolveRandom {
  uint32_t state;
  explicit DissolveRandom(uint32_t seed) : state(seed) {}
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7fff);
  }
};

uint32_t SecondsNow() { return uint32_t(std::time(nullptr)); }

// Each draw of the generator decides a column j in up to four rows (mirrored about the middle
// row): columns j and hw - j, and while j is left of the right half also hw + 1 + j and
// W - 1 - j. The draws of a row group are made first, in their order, into a byte mask of
// the row; the group's rows then take the new bytes under the mask.
int DissolvePixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 126
  PixelFrame f(info, fresh, work);
  DissolveRandom random(SecondsNow());
  const int threshold = r * 32767 / 100;
  const int hw = f.w / 2, hh = f.h / 2, b = f.b;
  const int bytes = f.w * b;
  std::vector<uint8_t> column(static_cast<size_t>(f.w));
  std::vector<uint8_t> mask(static_cast<size_t>(bytes));
  for (int k = 0; hh - k >= k; ++k) {
    int rows[4], n = 0;
    rows[n++] = k;
    if (hh + 1 + k < f.h) rows[n++] = hh + 1 + k;
    if (hh - k != k) rows[n++] = hh - k;
    if (f.h - 1 - k > hh + 1 + k) rows[n++] = f.h - 1 - k;
    std::fill(column.begin(), column.end(), uint8_t(0));
    int j = 0;
    for (; f.w - 1 - j >= hw + 1 + j; ++j)
      if (random.Next() >= threshold) {
        column[j] = column[hw - j] = column[f.w - 1 - j] = 1;
        if (hw + 1 + j < f.w) column[hw + 1 + j] = 1;
      }
    for (; hw - j >= j; ++j)
      if (random.Next() >= threshold) column[j] = column[hw - j] = 1;
    if (b == 3) {
      uint8_t* m = mask.data();
      for (int x = 0; x < f.w; ++x, m += 3) m[0] = m[1] = m[2] = uint8_t(-column[x]);
    } else {
      for (int x = 0; x < bytes; ++x) mask[x] = uint8_t(-column[x / b]);
    }
    for (int i = 0; i < n; ++i) {
      uint8_t* to = f.WorkRow(rows[i]);
      const uint8_t* from = f.NewRow(rows[i]);
      int x = 0;
      for (; x + 16 <= bytes; x += 16) {
        const __m128i choose = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data() + x));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        const __m128i nw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_and_si128(choose, nw), _mm_andnot_si128(choose, o)));
      }
      for (; x < bytes; ++x)
        if (mask[x]) to[x] = from[x];
    }
  }
  return 0;
}

// Screen dissolve: a threshold per pixel of a 2W-long strip and an offset per row into it.
struct DissolveState {
  int32_t* thresholds;
  int32_t* offsets;
};

void FreeDissolveThresholds(EffectStepContext* c) {
  if (c->firstCall) return;
  DissolveState state = LoadEffectState<DissolveState>(*c);
  delete[] state.thresholds;
  delete[] state.offsets;
  state = {nullptr, nullptr};
  StoreEffectState(*c, state);
}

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
      if (t[j] >= m) effect::CopyPixel(to + j * b, from + j * b, b);
  }
  for (int i = 0; i < 2 * w; ++i)
    if (state.thresholds[i] >= m) state.thresholds[i] = 0;
  // Zero would fire again at m = 0, which never comes; the final copy shows those pixels.
  BitBlt(c->dc, c->x, c->y, w, h, c->workPicture->dc, 0, 0, SRCCOPY);
  return 0;
}

// Fade level: rises 0..255 while the old picture fades, falls back while the new emerges.
void FadeTable(uint8_t* table, int v, bool white) {
  for (int i = 0; i < 256; ++i) {
    const int t = white ? (i * (255 - v) + v * 255) / 255 : i * (255 - v) / 255;
    table[i] = uint8_t(std::min(t, 255));
  }
}

// floor(x / 255) in every unsigned 16-bit lane: (x * 0x8081) >> 23, exact for every x.
inline __m128i DivideBy255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(int16_t(0x8081))), 7); }

// The fade of FadeTable applied to n bytes: (i (255 - v) + v 255) / 255 towards white,
// i (255 - v) / 255 towards black, sixteen bytes at a time.
void FadeBytes(const uint8_t* source, uint8_t* target, size_t n, int v, bool white) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(int16_t(255 - v));
  const __m128i offset = _mm_set1_epi16(int16_t(uint16_t(white ? 255 * v : 0)));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i low = DivideBy255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), factor), offset));
    const __m128i high = DivideBy255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(bytes, zero), factor), offset));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(low, high));
  }
  uint8_t table[256];
  FadeTable(table, v, white);
  for (; i < n; ++i) target[i] = table[source[i]];
}

template <bool kWhite>
int FadePixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 127, 128
  PixelFrame f(info, fresh, work);
  const bool old = r > 50;
  const int v = old ? 255 - (r * 255 - 12750) / 50 : r * 255 / 50;
  FadeBytes(old ? f.work : f.fresh, f.work, size_t(f.s) * size_t(f.h), v, kWhite);
  return 0;
}

int FadeStep(EffectStepContext* c) {  // 127
  const int m = c->progress;
  const bool old = m > 500;
  const int v = old ? 255 - (m * 255 - 127500) / 500 : m * 255 / 500;
  const int w = c->width, h = c->height;
  const int stride = RowBytes(uint32_t(w), c->info->bmiHeader.biBitCount);
  const uint8_t* source = old ? c->oldPicture->bits : c->newPicture->bits;
  for (int row = 0; row < h; ++row) {  // screen rows from the top, each shown at once
    const size_t offset = size_t(h - 1 - row) * size_t(stride);
    FadeBytes(source + offset, c->workPicture->bits + offset, size_t(stride), v, true);
    BitBlt(c->dc, c->x, c->y + row, w, 1, c->workPicture->dc, 0, row, SRCCOPY);
  }
  return 0;
}

// Tiles a 24-bit picture from its top-left corner with bw x bh blocks (cut at the right and
// bottom edges), each filled with its average colour. A band of block rows is summed down its
// columns first, then across each block; every row of the band is the same filled row.
// Source and destination may be the same picture.
void MosaicPicture(const uint8_t* source, uint8_t* destination, int bw, int bh, int w, int h) {
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return;
  const int stride = RowBytes(uint32_t(w), 24);
  const int bytes = w * 3;
  std::vector<uint32_t> columns(static_cast<size_t>(bytes) + 16);
  std::vector<uint8_t> line(static_cast<size_t>(bytes));
  const __m128i zero = _mm_setzero_si128();
  for (int top = 0; top < h; top += bh) {
    const int rows = std::min(bh, h - top);
    std::fill(columns.begin(), columns.end(), 0u);
    for (int y = top; y < top + rows; ++y) {
      const uint8_t* p = source + size_t(h - 1 - y) * stride;
      uint32_t* sum = columns.data();
      int i = 0;
      for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
        __m128i* s4 = reinterpret_cast<__m128i*>(sum + i);
        _mm_storeu_si128(s4, _mm_add_epi32(_mm_loadu_si128(s4), _mm_unpacklo_epi16(low, zero)));
        _mm_storeu_si128(s4 + 1, _mm_add_epi32(_mm_loadu_si128(s4 + 1), _mm_unpackhi_epi16(low, zero)));
        _mm_storeu_si128(s4 + 2, _mm_add_epi32(_mm_loadu_si128(s4 + 2), _mm_unpacklo_epi16(high, zero)));
        _mm_storeu_si128(s4 + 3, _mm_add_epi32(_mm_loadu_si128(s4 + 3), _mm_unpackhi_epi16(high, zero)));
      }
      for (; i < bytes; ++i) sum[i] += p[i];
    }
    for (int left = 0; left < w; left += bw) {
      const int cols = std::min(bw, w - left);
      uint64_t total[3] = {0, 0, 0};
      const uint32_t* c = columns.data() + left * 3;
      for (int x = 0; x < cols; ++x, c += 3) total[0] += c[0], total[1] += c[1], total[2] += c[2];
      const uint64_t count = uint64_t(rows) * uint64_t(cols);
      const uint8_t colour[3] = {uint8_t(total[0] / count), uint8_t(total[1] / count), uint8_t(total[2] / count)};
      uint8_t* q = line.data() + left * 3;
      for (int x = 0; x < cols; ++x, q += 3) q[0] = colour[0], q[1] = colour[1], q[2] = colour[2];
    }
    for (int y = top; y < top + rows; ++y) std::memcpy(destination + size_t(h - 1 - y) * stride, line.data(), size_t(bytes));
  }
}

int MosaicPixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 129
  PixelFrame f(info, fresh, work);
  if (info->bmiHeader.biBitCount != 24) return 0;
  if (r > 50) {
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
  if (c->info->bmiHeader.biBitCount != 24) {
    shown = m > 500 ? c->oldPicture->dc : c->newPicture->dc;
  } else if (m > 500) {
    const int size = largest - (largest - 1) * (m - 500) / 500;
    if (size == 1) shown = c->oldPicture->dc;
    else MosaicPicture(c->oldPicture->bits, c->workPicture->bits, size, size, w, h);
  } else {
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
  const int k = int((1 - t * t * t * t) * 255);
  // Each byte: new - (new - old) k / 255, the quotient truncated towards zero; |new - old| k
  // stays within 255 * 255, so sixteen-bit lanes hold it.
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(int16_t(k));
  const size_t bytes = size_t(f.s) * size_t(f.h);
  size_t i = 0;
  auto half = [&](__m128i n, __m128i o) {
    const __m128i d = _mm_sub_epi16(n, o);
    const __m128i negative = _mm_cmpgt_epi16(zero, d);
    const __m128i magnitude = _mm_max_epi16(d, _mm_sub_epi16(zero, d));
    const __m128i q = DivideBy255(_mm_mullo_epi16(magnitude, factor));
    return _mm_sub_epi16(n, _mm_sub_epi16(_mm_xor_si128(q, negative), negative));
  };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.fresh + i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.work + i));
    const __m128i low = half(_mm_unpacklo_epi8(n, zero), _mm_unpacklo_epi8(o, zero));
    const __m128i high = half(_mm_unpackhi_epi8(n, zero), _mm_unpackhi_epi8(o, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(f.work + i), _mm_packus_epi16(low, high));
  }
  for (; i < bytes; ++i) {
    const int n = f.fresh[i], d = n - f.work[i];
    f.work[i] = uint8_t(n - d * k / 255);
  }
  return 0;
}

const uint8_t kDitherCellPatterns[9][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0},
                                           {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}};
const uint8_t kDitherLevelCells[10][4][4] = {
    {{6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}}, {{6, 6, 6, 6}, {6, 1, 6, 1}, {6, 6, 6, 6}, {6, 1, 6, 1}},
    {{3, 6, 3, 6}, {6, 3, 6, 3}, {3, 6, 3, 6}, {6, 3, 6, 3}}, {{3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}},
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}}, {{1, 0, 0, 0}, {0, 0, 3, 1}, {1, 0, 0, 0}, {0, 0, 3, 1}},
    {{0, 1, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}}, {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};

bool DitherSet(int level, int y, int x) {
  const int pattern = kDitherLevelCells[level][(y / 2) % 4][(x / 2) % 4];
  return kDitherCellPatterns[pattern][2 * (x % 2) + (y % 2)] != 0;
}

int DitherPixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 131
  PixelFrame f(info, fresh, work);
  const int a = r * r * 18 / 10000, level = 9 - a;
  const bool whereSet = level < 0;
  const int l = std::abs(level);
  if (f.b != 1 && f.b != 3) return 0;
  // The pattern repeats every 8 columns: a row's choice of new bytes repeats every 8 pixels,
  // and so every 48 bytes at 24 bits (16 at 8 bits), three (one) sixteen-byte masks.
  const int period = f.b == 3 ? 48 : 16;
  const int rowBytes = f.w * f.b;
  alignas(16) uint8_t mask[48];
  for (int y = 0; y < f.h; ++y) {
    bool any = false, all = true;
    for (int i = 0; i < period; ++i) {
      const bool take = DitherSet(l, y, (i / f.b) % 8) == whereSet;
      mask[i] = take ? 0xFF : 0;
      any = any || take;
      all = all && take;
    }
    if (!any) continue;
    const int row = f.BufferRow(y);
    if (all) {
      f.NewSpan(row, 0, f.w);
      continue;
    }
    uint8_t* to = f.WorkRow(row);
    const uint8_t* from = f.NewRow(row);
    int i = 0, m = 0;
    for (; i + 16 <= rowBytes; i += 16, m = m + 16 == period ? 0 : m + 16) {
      const __m128i choose = _mm_load_si128(reinterpret_cast<const __m128i*>(mask + m));
      const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
      const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_or_si128(_mm_and_si128(choose, n), _mm_andnot_si128(choose, o)));
    }
    for (; i < rowBytes; ++i, m = m + 1 == period ? 0 : m + 1)
      if (mask[m]) to[i] = from[i];
  }
  return 0;
}

}  // namespace

void FillPixelChangeEffects(EffectSlot* table) {
  table[126] = {DissolvePixel, DissolveStep};
  table[127] = {FadePixel<true>, FadeStep};
  table[128] = {FadePixel<false>, nullptr};
  table[129] = {MosaicPixel, MosaicStep};
  table[130] = {OverlapPixel, nullptr};
  table[131] = {DitherPixel, nullptr};
}

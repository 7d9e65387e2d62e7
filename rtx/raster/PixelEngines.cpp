#include "rtx/raster/PixelEngines.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Blend.h"
#include "rtx/raster/RowBands.h"

namespace {

constexpr uint32_t kGreyFlag = 0x100000;

int32_t Finish(int32_t sum, int32_t divisor, int32_t offset) {
  if (divisor > 1) sum /= divisor;
  sum += offset;
  return sum < 0 ? 0 : (sum > 255 ? 255 : sum);
}

int32_t Clamp(int32_t v, int32_t limit) { return v < 0 ? 0 : (v >= limit ? limit - 1 : v); }

struct Window {
  const uint8_t* source;
  int32_t rowBytes, width, height;
  const int32_t* kernel;
  int32_t n, h, divisor, offset;
};

// Sums of channel c (0..channels-1) at (x, y); clamped reads the edge for outside pixels.
template <int Channels, bool Clamped>
void SumAt(const Window& w, int32_t x, int32_t y, int32_t* sums) {
  for (int c = 0; c < Channels; ++c) sums[c] = 0;
  const int32_t* k = w.kernel;
  for (int32_t j = 0; j < w.n; ++j) {
    const int32_t sy = Clamped ? Clamp(y - w.h + j, w.height) : y - w.h + j;
    const uint8_t* row = w.source + (size_t)sy * (uint32_t)w.rowBytes;
    for (int32_t i = 0; i < w.n; ++i, ++k) {
      if (*k == 0) continue;
      const int32_t sx = Clamped ? Clamp(x - w.h + i, w.width) : x - w.h + i;
      const uint8_t* p = row + (size_t)sx * Channels;
      for (int c = 0; c < Channels; ++c) sums[c] += *k * p[c];
    }
  }
}

// Taps of one weight, as (row, column) pairs of the kernel. A group holds at most 257 taps,
// so that its sum of bytes stays within 16 bits.
struct TapGroup {
  int32_t weight;
  std::vector<std::pair<int32_t, int32_t>> taps;
};

std::vector<TapGroup> GroupTaps(const int32_t* kernel, int32_t n) {
  std::vector<TapGroup> groups;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      const int32_t weight = kernel[j * n + i];
      if (weight == 0) continue;
      auto g = std::find_if(groups.begin(), groups.end(),
                            [weight](const TapGroup& t) { return t.weight == weight && t.taps.size() < 257; });
      if (g == groups.end()) g = groups.insert(groups.end(), TapGroup{weight, {}});
      g->taps.emplace_back(j, i);
    }
  return groups;
}

// One output row's sums: each group's bytes added up first, in 16-bit lanes, then weighed
// once. rows[j] is kernel row j's source row with its edge pixels repeated on both sides,
// so every column takes the same loops. Always inlined, so that the wide form below
// compiles the same loops for 32-byte registers.
template <int Channels, typename Sum>
__attribute__((always_inline)) inline void SumGroupedRow(const std::vector<TapGroup>& groups,
                                                         const uint8_t* const* rows, int32_t count, uint16_t* group,
                                                         Sum* acc) {
  bool first = true;
  for (const TapGroup& g : groups) {
    const Sum weight = (Sum)g.weight;
    if (g.taps.size() == 1) {
      const uint8_t* p = rows[g.taps[0].first] + (size_t)g.taps[0].second * Channels;
      if (first) {
        for (int32_t m = 0; m < count; ++m) acc[m] = (Sum)(weight * p[m]);
      } else {
        for (int32_t m = 0; m < count; ++m) acc[m] = (Sum)(acc[m] + weight * p[m]);
      }
    } else {
      const uint8_t* p0 = rows[g.taps[0].first] + (size_t)g.taps[0].second * Channels;
      for (int32_t m = 0; m < count; ++m) group[m] = p0[m];
      for (size_t t = 1; t < g.taps.size(); ++t) {
        const uint8_t* p = rows[g.taps[t].first] + (size_t)g.taps[t].second * Channels;
        for (int32_t m = 0; m < count; ++m) group[m] = (uint16_t)(group[m] + p[m]);
      }
      if (weight == 1 && first) {
        for (int32_t m = 0; m < count; ++m) acc[m] = (Sum)group[m];
      } else if (first) {
        for (int32_t m = 0; m < count; ++m) acc[m] = (Sum)(weight * (Sum)group[m]);
      } else {
        for (int32_t m = 0; m < count; ++m) acc[m] = (Sum)(acc[m] + weight * (Sum)group[m]);
      }
    }
    first = false;
  }
  if (first)
    for (int32_t m = 0; m < count; ++m) acc[m] = 0;
}

template <int Channels, typename Sum>
void SumGroupedRowPlain(const std::vector<TapGroup>& groups, const uint8_t* const* rows, int32_t count,
                        uint16_t* group, Sum* acc) {
  SumGroupedRow<Channels, Sum>(groups, rows, count, group, acc);
}
#if defined(__x86_64__) || defined(__i386__)
// 32-bit Windows keeps the stack to 4 bytes only: the wide loops align their own frames
#ifdef __i386__
#define WIDE_ROW_LOOP __attribute__((target("avx2"), force_align_arg_pointer))
#else
#define WIDE_ROW_LOOP __attribute__((target("avx2")))
#endif
template <int Channels, typename Sum>
WIDE_ROW_LOOP void SumGroupedRowWide(const std::vector<TapGroup>& groups,
                                                       const uint8_t* const* rows, int32_t count, uint16_t* group,
                                                       Sum* acc) {
  SumGroupedRow<Channels, Sum>(groups, rows, count, group, acc);
}
#endif

// The picture's rows, each from the window's rows around it: the kernel's taps grouped by
// weight (the integer sums are the same in any order), the window's rows kept with their
// edges repeated in a ring of n rows, so that a source row is padded once however many
// output rows of a band read it. The bands are shared among threads (RunRowBands: its
// progress and stop); each row reads only the source, so the bytes never depend on them.
//
// Kernels whose weights cannot carry a sum of bytes past 16 bits (smoothing discs,
// sharpening) sum in 16-bit lanes, twice as many a step, and finish through a table of the
// quotient, offset and saturation over every sum they can reach. Others finish through a
// double, which is exact while the divisor stays below 2^20 (a quotient just below a whole
// number stays below it).
// What one thread keeps between the bands it takes, so that a thread given one row at a
// time (alone, for row-by-row progress) still pads each source row once: the ring of padded
// rows of the call that filled it, and the row sums.
template <typename Sum>
struct RowScratch {
  uint64_t call = 0;
  std::vector<Sum> sums;
  std::vector<uint16_t> group;
  std::vector<uint8_t> ring;
  std::vector<int32_t> held;
  std::vector<const uint8_t*> rows;
};
std::atomic<uint64_t> gConvolutionCalls{0};

template <int Channels, typename Sum>
bool RunRows(FilterProgress callback, Colorpctldef* picture, const Window& w) {
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  const int32_t count = width * Channels, padded = (width + 2 * w.h) * Channels;
  const std::vector<TapGroup> groups = GroupTaps(w.kernel, w.n);
  // 16-bit sums: every value a row can reach, finished once
  std::vector<uint8_t> finished;
  int32_t lowest = 0;
  if (sizeof(Sum) == 2) {
    int32_t highest = 0;
    for (int32_t i = 0; i < w.n * w.n; ++i) (w.kernel[i] < 0 ? lowest : highest) += w.kernel[i] * 255;
    for (int32_t v = lowest; v <= highest; ++v) finished.push_back((uint8_t)Finish(v, w.divisor, w.offset));
  }
  const uint8_t* table = finished.empty() ? nullptr : finished.data() - lowest;
  const bool viaDouble = w.divisor > 1 && w.divisor < (1 << 20);
  const double divisor = w.divisor;
#if defined(__x86_64__) || defined(__i386__)
  const auto sumRow = UseWideVectorLoops() ? SumGroupedRowWide<Channels, Sum> : SumGroupedRowPlain<Channels, Sum>;
#else
  const auto sumRow = SumGroupedRowPlain<Channels, Sum>;
#endif
  const uint64_t call = ++gConvolutionCalls;
  const auto band = [&](int32_t top, int32_t bottom) {
    thread_local RowScratch<Sum> scratch;
    if (scratch.call != call) {
      scratch.call = 0;  // left unclaimed should a buffer fail
      scratch.sums.resize((size_t)count);
      scratch.group.resize((size_t)count);
      scratch.ring.resize((size_t)padded * (size_t)w.n);
      scratch.held.assign((size_t)w.n, -1);
      scratch.rows.resize((size_t)w.n);
      scratch.call = call;
    }
    std::vector<Sum>& sums = scratch.sums;
    std::vector<uint16_t>& group = scratch.group;
    std::vector<uint8_t>& ring = scratch.ring;
    std::vector<int32_t>& held = scratch.held;
    std::vector<const uint8_t*>& rows = scratch.rows;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t j = 0; j < w.n; ++j) {
        const int32_t sy = Clamp(y - w.h + j, height), slot = sy % w.n;
        uint8_t* row = ring.data() + (size_t)slot * (size_t)padded;
        if (held[(size_t)slot] != sy) {
          const uint8_t* from = w.source + (size_t)sy * (uint32_t)w.rowBytes;
          for (int32_t i = 0; i < w.h; ++i) {
            std::memcpy(row + (size_t)i * Channels, from, Channels);
            std::memcpy(row + (size_t)(w.h + width + i) * Channels, from + (size_t)(width - 1) * Channels, Channels);
          }
          std::memcpy(row + (size_t)w.h * Channels, from, (size_t)count);
          held[(size_t)slot] = sy;
        }
        rows[(size_t)j] = row;
      }
      Sum* acc = sums.data();
      sumRow(groups, rows.data(), count, group.data(), acc);
      uint8_t* out = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
      if (sizeof(Sum) == 2) {
        for (int32_t m = 0; m < count; ++m) out[m] = table[acc[m]];
      } else {
        for (int32_t m = 0; m < count; ++m) {
          int32_t v = acc[m];
          if (viaDouble) v = (int32_t)((double)v / divisor);
          else if (w.divisor > 1) v /= w.divisor;
          v += w.offset;
          out[m] = (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
      }
    }
  };
  // a window of many taps costs as much as several rows' bytes: more threads repay it
  const int64_t work = (int64_t)count * std::max<int64_t>(1, (int64_t)groups.size());
  return RunRowBands(height, work, callback, band) != 0;
}

// Whether no sum of bytes under the kernel leaves 16 bits.
bool SumsFitSixteenBits(const int32_t* kernel, int32_t n) {
  int64_t lowest = 0, highest = 0;
  for (int32_t i = 0; i < n * n; ++i) (kernel[i] < 0 ? lowest : highest) += (int64_t)kernel[i] * 255;
  return lowest >= -32768 && highest <= 32767;
}

template <int Channels>
bool RunRowsOfKernel(FilterProgress callback, Colorpctldef* picture, const Window& w) {
  return SumsFitSixteenBits(w.kernel, w.n) ? RunRows<Channels, int16_t>(callback, picture, w)
                                           : RunRows<Channels, int32_t>(callback, picture, w);
}

Window MakeWindow(const Colorpctldef* picture, const uint8_t* source, const int32_t* kernel,
                  int32_t n, int32_t divisor, int32_t offset) {
  return Window{source, picture->rowBytes, (int32_t)picture->width, (int32_t)picture->height,
                kernel, n, n / 2, divisor, offset};
}

// One palette pixel: the palette colours under the kernel, back to the nearest entry.
uint8_t PalettePixel(const Window& w, int32_t paletteCount, const PalletDef* palette, int32_t x, int32_t y) {
  int32_t r = 0, g = 0, b = 0;
  const int32_t* k = w.kernel;
  for (int32_t j = 0; j < w.n; ++j) {
    const uint8_t* row = w.source + (size_t)Clamp(y - w.h + j, w.height) * (uint32_t)w.rowBytes;
    for (int32_t i = 0; i < w.n; ++i, ++k) {
      if (*k == 0) continue;
      const PalletDef& e = palette[row[Clamp(x - w.h + i, w.width)]];
      r += *k * e.red;
      g += *k * e.green;
      b += *k * e.blue;
    }
  }
  return (uint8_t)NearestColorIndex(paletteCount, palette, Finish(r, w.divisor, w.offset),
                                    Finish(g, w.divisor, w.offset), Finish(b, w.divisor, w.offset));
}

// One grey or 24-bit pixel, clamped near the borders and read directly inside.
template <int Channels>
void KernelPixel(const Window& w, int32_t x, int32_t y, uint8_t* out) {
  int32_t sums[3];
  if (y < w.h || y >= w.height - w.h || x < w.h || x >= w.width - w.h) SumAt<Channels, true>(w, x, y, sums);
  else SumAt<Channels, false>(w, x, y, sums);
  for (int c = 0; c < Channels; ++c) out[c] = (uint8_t)Finish(sums[c], w.divisor, w.offset);
}

}  // namespace

bool ReportFilterProgress(FilterProgress callback, int32_t done, int32_t total) {
  return callback && (callback(done, total) & 0xFF) != 0;
}

bool ConvolveGrey(FilterProgress callback, Colorpctldef* picture, const PalletDef*,
                  const uint8_t* source, const int32_t* kernel, int32_t n, int32_t divisor,
                  int32_t offset) {
  return RunRowsOfKernel<1>(callback, picture, MakeWindow(picture, source, kernel, n, divisor, offset));
}

bool ConvolvePicture(FilterProgress callback, Colorpctldef* picture, int32_t paletteCount,
                     const PalletDef* palette, const uint8_t* source, const int32_t* kernel,
                     int32_t n, int32_t divisor, int32_t offset) {
  if (picture->bits == 8 && (picture->flags & kGreyFlag))
    return ConvolveGrey(callback, picture, palette, source, kernel, n, divisor, offset);
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  const Window w = MakeWindow(picture, source, kernel, n, divisor, offset);
  if (picture->bits == 24) return RunRowsOfKernel<3>(callback, picture, w);
  if (ReportFilterProgress(callback, 0, height)) return false;
  for (int32_t y = 0; y < height; ++y) {
    if (picture->bits == 8) {
      uint8_t* out = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
      for (int32_t x = 0; x < width; ++x) out[x] = PalettePixel(w, paletteCount, palette, x, y);
    }
    if (ReportFilterProgress(callback, y + 1, height)) return false;
  }
  return true;
}

namespace {

constexpr uint32_t kMaskPresent = 0x1000;
constexpr uint32_t kMaskEightBit = 0x200;

bool MaskBitSet(const uint8_t* row, int32_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

uint8_t BlendByte(int32_t pixel, int32_t outside, int32_t m) {
  if (m == 0) return (uint8_t)outside;
  if (m == 255) return (uint8_t)pixel;
  return (uint8_t)((pixel - outside) * m / 255 + outside);
}

}  // namespace

int32_t BlendOutsideMask(int32_t value, Colorpctldef* picture, const uint8_t* backup) {
  if (!(picture->flags & kMaskPresent) || !picture->mask) return 1;
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  const bool mask8 = (picture->flags & kMaskEightBit) != 0;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
    const uint8_t* old = backup ? backup + (size_t)y * (uint32_t)picture->rowBytes : nullptr;
    const uint8_t* m = picture->mask + (size_t)y * (uint32_t)picture->maskRowBytes;
    if (picture->bits == 1) {
      for (int32_t x = 0; x < width; ++x) {
        if (MaskBitSet(m, x)) continue;
        const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
        const bool on = value == -1 ? (old && (old[x >> 3] & bit)) : value != 0;
        row[x >> 3] = on ? (uint8_t)(row[x >> 3] | bit) : (uint8_t)(row[x >> 3] & ~bit);
      }
    } else if (picture->bits == 8 && mask8) {
      for (int32_t x = 0; x < width; ++x) {
        const int32_t o = value == -1 ? old[x] : TransparencyPatternAt(x, y);
        row[x] = BlendByte(row[x], o, m[x]);
      }
    } else if (picture->bits == 8) {
      for (int32_t x = 0; x < width; ++x)
        if (!MaskBitSet(m, x)) row[x] = value == -1 ? old[x] : (uint8_t)value;
    } else if (picture->bits == 24) {
      for (int32_t x = 0; x < width; ++x) {
        const int32_t mx = m[x];
        if (mx == 255) continue;
        for (int c = 0; c < 3; ++c) {
          const int32_t o = value == -1 ? old[x * 3 + c] : TransparencyPatternAt(x, y);
          row[x * 3 + c] = BlendByte(row[x * 3 + c], o, mx);
        }
      }
    }
  }
  return 1;
}

int32_t SampleBilinear(const Colorpctldef* picture, int32_t x, int32_t y) {
  const int32_t px = x >> 10, py = y >> 10;
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  if (px < 0 || py < 0 || px >= width || py >= height) return (int32_t)picture->color1;
  const int32_t size = picture->bits == 8 ? 1 : 3;
  const uint8_t* p = picture->pixels + (size_t)py * (uint32_t)picture->rowBytes + (size_t)px * size;
  const int64_t p00 = p[0];
  if (py == height - 1 || px == width - 1) return (int32_t)p00;
  const int64_t fx = x & 1023, fy = y & 1023;
  const int64_t p10 = p[size], p01 = p[picture->rowBytes], p11 = p[picture->rowBytes + size];
  return (int32_t)((p00 * (1024 - fx) * (1024 - fy) + p01 * (1024 - fx) * fy + p10 * fx * (1024 - fy) +
                    p11 * fx * fy) >> 20);
}

bool ConvolvePreviewRect(FilterProgress callback, const Colorpctldef* source, int32_t paletteCount,
                         const PalletDef* palette, const FilterRect* rect, Colorpctldef* preview,
                         const int32_t* kernel, int32_t n, int32_t divisor, int32_t offset, int32_t,
                         int32_t zoom) {
  const FilterRect r = rect ? *rect : FilterRect{0, 0, (int32_t)source->width, (int32_t)source->height};
  const int32_t total = r.bottom - r.top, step = PreviewStep(zoom);
  const Window w = MakeWindow(source, source->pixels, kernel, n, divisor, offset);
  const bool grey = source->bits == 8 && (source->flags & kGreyFlag);
  // The whole picture at full size into a plane of its size: the row engine, which gives
  // the same bytes as the pixel-by-pixel sums below.
  const bool whole = r.left == 0 && r.top == 0 && r.right == (int32_t)source->width &&
                     r.bottom == (int32_t)source->height && preview->width == source->width &&
                     preview->height == source->height && preview->bits == source->bits;
  if (whole && step == 1 && source->bits == 24) return RunRowsOfKernel<3>(callback, preview, w);
  if (whole && step == 1 && grey) return RunRowsOfKernel<1>(callback, preview, w);
  if (ReportFilterProgress(callback, 0, total)) return false;
  int32_t rows = 0;
  for (int32_t y = r.top; y < r.bottom; y += step, ++rows) {
    if (rows >= (int32_t)preview->height) break;
    uint8_t* out = preview->pixels + (size_t)rows * (uint32_t)preview->rowBytes;
    int32_t c = 0;
    for (int32_t x = r.left; x < r.right && c < (int32_t)preview->width; x += step, ++c) {
      if (source->bits == 24) KernelPixel<3>(w, x, y, out + (size_t)c * 3);
      else if (grey) KernelPixel<1>(w, x, y, out + c);
      else if (source->bits == 8) out[c] = PalettePixel(w, paletteCount, palette, x, y);
    }
    if (ReportFilterProgress(callback, step * (rows + 1), total)) return false;
  }
  return true;
}

int32_t CopyPreviewRect(const Colorpctldef* source, const FilterRect* rect, Colorpctldef* preview, int32_t zoom) {
  const FilterRect r = rect ? *rect : FilterRect{0, 0, (int32_t)source->width, (int32_t)source->height};
  const int32_t step = PreviewStep(zoom);
  const bool withMask = (preview->flags & kMaskPresent) && preview->mask && source->mask;
  const bool mask8 = (preview->flags & kMaskEightBit) != 0;
  auto bitAt = [](const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
  auto setBit = [](uint8_t* row, int32_t x, int v) {
    const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
    row[x >> 3] = v ? (uint8_t)(row[x >> 3] | bit) : (uint8_t)(row[x >> 3] & ~bit);
  };
  int32_t rows = 0;
  for (int32_t y = r.top; y < r.bottom && rows < (int32_t)preview->height; y += step, ++rows) {
    const uint8_t* in = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
    uint8_t* out = preview->pixels + (size_t)rows * (uint32_t)preview->rowBytes;
    const uint8_t* inMask = withMask ? source->mask + (size_t)y * (uint32_t)source->maskRowBytes : nullptr;
    uint8_t* outMask = withMask ? preview->mask + (size_t)rows * (uint32_t)preview->maskRowBytes : nullptr;
    int32_t c = 0;
    for (int32_t x = r.left; x < r.right && c < (int32_t)preview->width; x += step, ++c) {
      if (preview->bits == 1) setBit(out, c, bitAt(in, x));
      else if (preview->bits == 8) out[c] = in[x];
      else std::memcpy(out + (size_t)c * 3, in + (size_t)x * 3, 3);
      if (withMask) {
        if (mask8) outMask[c] = inMask[x];
        else setBit(outMask, c, bitAt(inMask, x));
      }
    }
  }
  return step;
}

int32_t UnfocusRect(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                    const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t size,
                    int32_t fill, int32_t zoom) {
  // the kernel holds 64 weights: a larger size would read past it
  size = std::clamp(size, 1, 8);
  int32_t kernel[64];
  std::fill(std::begin(kernel), std::end(kernel), 1);
  return ConvolvePreviewRect(progress, source, paletteCount, palette, rect, destination, kernel, size, size * size, 0,
                             fill, zoom)
             ? 1
             : 0;
}

int32_t UnfocusPicture(FilterProgress progress, Colorpctldef* picture, int32_t paletteCount, const PalletDef* palette,
                       const void* backup, int32_t size, int32_t fill) {
  Colorpctldef source = *picture;
  source.pixels = (unsigned char*)backup;
  return UnfocusRect(progress, &source, paletteCount, palette, nullptr, picture, size, fill, 16);
}

#include "rtx/filters/PixelEngines.h"

#include <algorithm>
#include <vector>

#include "rtx/core/base/Arithmetic.h"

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

template <int Channels>
void FinishPixel(const Window& w, int32_t x, int32_t y, uint8_t* out) {
  int32_t sums[3];
  SumAt<Channels, true>(w, x, y, sums);
  for (int c = 0; c < Channels; ++c) out[c] = (uint8_t)Finish(sums[c], w.divisor, w.offset);
}

// Rows away from the top and bottom edges are summed a kernel tap at a time over the whole
// run of inner pixels, which the compiler turns into vector code; the integer sums are the
// same as pixel by pixel. The quotient goes through a double, which is exact while the
// divisor stays below 2^20 (a quotient just below a whole number stays below it).
//
// Kernels whose weights cannot carry a sum of bytes past 16 bits (smoothing discs,
// sharpening) sum in 16-bit lanes, twice as many a step, and finish through a table of the
// quotient, offset and saturation over every sum they can reach.
template <int Channels, typename Sum>
bool RunRows(FilterProgress callback, Colorpctldef* picture, const Window& w) {
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  const int32_t first = w.h, last = width - w.h;  // the inner columns [first, last)
  const int32_t count = (last - first) * Channels;
  std::vector<Sum> sums(count > 0 ? (size_t)count : 0);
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
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
    if (y < w.h || y >= height - w.h || count <= 0) {
      for (int32_t x = 0; x < width; ++x) FinishPixel<Channels>(w, x, y, out + x * Channels);
    } else {
      std::fill(sums.begin(), sums.end(), 0);
      Sum* acc = sums.data();
      const int32_t* k = w.kernel;
      for (int32_t j = 0; j < w.n; ++j) {
        const uint8_t* row = w.source + (size_t)(y - w.h + j) * (uint32_t)w.rowBytes;
        for (int32_t i = 0; i < w.n; ++i, ++k) {
          const int32_t kv = *k;
          if (kv == 0) continue;
          const uint8_t* p = row + (size_t)(first - w.h + i) * Channels;
          if (sizeof(Sum) == 2) {
            const int16_t k16 = (int16_t)kv;
            for (int32_t m = 0; m < count; ++m) acc[m] = (Sum)(acc[m] + k16 * p[m]);
          } else {
            for (int32_t m = 0; m < count; ++m) acc[m] += kv * p[m];
          }
        }
      }
      for (int32_t x = 0; x < first && x < width; ++x) FinishPixel<Channels>(w, x, y, out + x * Channels);
      uint8_t* inner = out + (size_t)first * Channels;
      if (sizeof(Sum) == 2) {
        for (int32_t m = 0; m < count; ++m) inner[m] = table[acc[m]];
      } else {
        for (int32_t m = 0; m < count; ++m) {
        int32_t v = acc[m];
        if (viaDouble) v = (int32_t)((double)v / divisor);
        else if (w.divisor > 1) v /= w.divisor;
        v += w.offset;
        inner[m] = (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
      }
      for (int32_t x = last < first ? first : last; x < width; ++x) FinishPixel<Channels>(w, x, y, out + x * Channels);
    }
    if (ReportFilterProgress(callback, y + 1, height)) return false;
  }
  return true;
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

}  // namespace

bool ReportFilterProgress(FilterProgress callback, int32_t done, int32_t total) {
  return callback && (callback(done, total) & 0xFF) != 0;
}

bool ConvolveGrey(FilterProgress callback, Colorpctldef* picture, const PalletDef*,
                  const uint8_t* source, const int32_t* kernel, int32_t n, int32_t divisor,
                  int32_t offset) {
  if (ReportFilterProgress(callback, 0, (int32_t)picture->height)) return false;
  return RunRowsOfKernel<1>(callback, picture, MakeWindow(picture, source, kernel, n, divisor, offset));
}

bool ConvolvePicture(FilterProgress callback, Colorpctldef* picture, int32_t paletteCount,
                     const PalletDef* palette, const uint8_t* source, const int32_t* kernel,
                     int32_t n, int32_t divisor, int32_t offset) {
  if (picture->bits == 8 && (picture->flags & kGreyFlag))
    return ConvolveGrey(callback, picture, palette, source, kernel, n, divisor, offset);
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  if (ReportFilterProgress(callback, 0, height)) return false;
  const Window w = MakeWindow(picture, source, kernel, n, divisor, offset);
  if (picture->bits == 24) return RunRowsOfKernel<3>(callback, picture, w);
  for (int32_t y = 0; y < height; ++y) {
    if (picture->bits == 8) {
      uint8_t* out = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
      for (int32_t x = 0; x < width; ++x) {
        int32_t r = 0, g = 0, b = 0;
        const int32_t* k = kernel;
        for (int32_t j = 0; j < n; ++j) {
          const uint8_t* row = source + (size_t)Clamp(y - w.h + j, height) * (uint32_t)w.rowBytes;
          for (int32_t i = 0; i < n; ++i, ++k) {
            if (*k == 0) continue;
            const PalletDef& e = palette[row[Clamp(x - w.h + i, width)]];
            r += *k * e.red;
            g += *k * e.green;
            b += *k * e.blue;
          }
        }
        out[x] = (uint8_t)NearestColorIndex(paletteCount, palette, Finish(r, divisor, offset),
                                            Finish(g, divisor, offset), Finish(b, divisor, offset));
      }
    }
    if (ReportFilterProgress(callback, y + 1, height)) return false;
  }
  return true;
}

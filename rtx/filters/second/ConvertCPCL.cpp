/*
 * Reduces a picture to one bit per pixel, or to three on/off bits per pixel. All the modes but the
 * adaptive one only supply a yes/no test to Mono or Eight, which walk the rows from the top and
 * the pixels from the left and pack the answers. The adaptive mode has its own loop because it
 * needs the luminance of neighbouring pixels. The automatic modes first make an extra pass for
 * histograms. Error diffusion carries state from pixel to pixel and so depends on that walking
 * order.
 */
#include "rtx/filters/second/ConvertCPCL.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// These tables hold ranks, not levels: BuildDitherMatrix scales them to thresholds, so a cell of
// low rank turns on at a darker level than one of high rank.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr uint8_t kDot4[4][4] = {{0, 2, 14, 12}, {10, 10, 5, 7}, {15, 13, 1, 3}, {4, 6, 9, 11}};
constexpr uint8_t kDot8a[8][8] = {
    {63, 52, 41, 25, 26, 42, 53, 60}, {59, 40, 24, 13, 14, 27, 43, 54}, {51, 39, 12, 4, 5, 15, 28, 44},
    {38, 23, 11, 0, 1, 6, 16, 29},    {37, 22, 10, 3, 2, 7, 17, 30},    {50, 36, 21, 9, 8, 18, 31, 45},
    {58, 49, 35, 20, 19, 32, 46, 55}, {62, 57, 48, 34, 33, 47, 56, 61}};
constexpr uint8_t kDot8b[8][8] = {
    {52, 48, 40, 26, 27, 41, 49, 53}, {44, 30, 18, 12, 15, 19, 31, 45}, {36, 22, 8, 4, 5, 9, 24, 37},
    {34, 16, 6, 0, 2, 7, 17, 35},     {38, 23, 10, 1, 3, 11, 25, 39},   {46, 32, 20, 14, 13, 21, 33, 47},
    {54, 50, 42, 28, 29, 43, 51, 55}, {62, 60, 58, 56, 57, 59, 61, 63}};

// Jarvis, Judice and Ninke: three rows of errors with two guard cells each side.
class ErrorRows {
 public:
  // Two extra cells on each side let Spread write from x - 2 to x + 2 at the picture's edges
  // without a test; what lands there is never read back.
  explicit ErrorRows(int32_t width) : width_(width), rows_{} {
    for (auto& r : rows_) r.assign((size_t)width + 4, 0);
  }
  int32_t At(int32_t x) const { return rows_[0][(size_t)x + 2]; }
  // Shares out one pixel's error in 48ths: 12 to the right, 23 to the next row, 13 to the one
  // after. Each share is cut towards zero on its own, so an error of -127 gives the right
  // neighbour -127 * 7 / 48 = -18.
  void Spread(int32_t x, int32_t error) {
    auto add = [&](int row, int32_t dx, int32_t w) { rows_[row][(size_t)(x + dx + 2)] += (int16_t)(error * w / 48); };
    add(0, 1, 7), add(0, 2, 5);
    const int32_t next[5] = {3, 5, 7, 5, 3}, after[5] = {1, 3, 5, 3, 1};
    for (int32_t i = 0; i < 5; ++i) add(1, i - 2, next[i]), add(2, i - 2, after[i]);
  }
  // The two swaps move the next row to the front and the one after it to the middle; the used row
  // becomes the last and must be cleared, or its old errors would count again.
  void NextRow() {
    std::swap(rows_[0], rows_[1]);
    std::swap(rows_[1], rows_[2]);
    std::fill(rows_[2].begin(), rows_[2].end(), (int16_t)0);
  }

 private:
  int32_t width_;
  std::vector<int16_t> rows_[3];
};

}  // namespace

// The descriptor is copied, but the pixels and the palette stay the caller's and must outlive this
// object.
ConvertCPCL::ConvertCPCL(const Colorpctldef& source, int32_t paletteCount, PalletDef* palette)
    : source_(source), paletteCount_(paletteCount), palette_(palette) {}

// The order blue, red, green matches the bit order of the eight-colour indices, so element k
// becomes bit k in Eight. Without a palette an 8-bit value counts as a grey level.
void ConvertCPCL::Channels(int32_t x, int32_t y, int32_t out[3]) const {
  const uint8_t* row = source_.pixels + (size_t)y * (uint32_t)source_.rowBytes;
  if (source_.bits == 24) {
    out[0] = row[3 * x], out[1] = row[3 * x + 2], out[2] = row[3 * x + 1];
  } else if (source_.bits == 8) {
    const uint8_t i = row[x];
    if (palette_) {
      out[0] = palette_[i].blue, out[1] = palette_[i].red, out[2] = palette_[i].green;
    } else {
      out[0] = out[1] = out[2] = i;
    }
  } else {
    out[0] = out[1] = out[2] = 0;
  }
}

int32_t ConvertCPCL::PixelLuminance(int32_t x, int32_t y) const {
  if (source_.bits == 1) return 0;
  int32_t c[3];
  Channels(x, y, c);
  // The weights add up to 1000, so the result stays within 0 .. 255 and can index a histogram
  // directly.
  return (299 * c[1] + 587 * c[2] + 114 * c[0] + 5) / 1000;
}

// The 4 x 4 ranks repeat to fill 8 x 8. Scaling puts each threshold in the middle of its step, 8
// .. 248 for 4 x 4 and 2 .. 254 for 8 x 8, so level 0 never passes and 255 always does.
void ConvertCPCL::BuildDitherMatrix(int32_t kind, uint8_t table[8][8]) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      table[y][x] = kind == 0   ? (uint8_t)(16 * kBayer[y % 4][x % 4] + 8)
                    : kind == 1 ? (uint8_t)(16 * kDot4[y % 4][x % 4] + 8)
                    : kind == 2 ? (uint8_t)(4 * kDot8a[y][x] + 2)
                                : (uint8_t)(4 * kDot8b[y][x] + 2);
}

// For each t the levels below t form one class and those from t up the other. With half the pixels
// at 50 and half at 200 the answer is 51, the first level that parts them.
int32_t ConvertCPCL::OtsuThreshold(const uint32_t histogram[256], uint64_t pixels) {
  if (!pixels) return 0;
  double total = 0;
  for (int v = 0; v < 256; ++v) total += (double)v * histogram[v];
  const double n = (double)pixels, m = total / n;
  double best = -1;
  int32_t at = 0;
  double na = 0, sa = 0;
  for (int32_t t = 0; t < 256; ++t) {
    const double nb = n - na, sb = total - sa;
    double s = 0;
    if (na > 0) s += na * (sa / na - m) * (sa / na - m) / n;
    if (nb > 0) s += nb * (sb / nb - m) * (sb / nb - m) / n;
    // Only a strictly larger value wins, which keeps the first of equal maxima. A histogram with a
    // single level scores 0 throughout and gives 0.
    if (s > best) best = s, at = t;
    na += histogram[t];
    sa += (double)t * histogram[t];
  }
  return at;
}

template <class Test>
bool ConvertCPCL::Mono(Colorpctldef* target, Test white) {
  const int32_t w = (int32_t)source_.width, h = (int32_t)source_.height;
  BeginProgress(h);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = target->pixels + (size_t)y * (uint32_t)target->rowBytes;
    // The bits are only ever set below, so the row has to start at zero.
    std::memset(row, 0, (size_t)(w + 7) / 8);
    for (int32_t x = 0; x < w; ++x)
      if (white(x, y)) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
    // Stopping leaves the rows done so far in the target.
    if (Progress(y)) return false;
  }
  return true;
}

template <class Test>
bool ConvertCPCL::Eight(Colorpctldef* target, Test on) {
  const int32_t w = (int32_t)source_.width, h = (int32_t)source_.height;
  BeginProgress(h);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = target->pixels + (size_t)y * (uint32_t)target->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      int32_t c[3];
      Channels(x, y, c);
      // The language does not fix the order in which the three tests run, so a test with state
      // must not rely on channel 0 coming first.
      row[x] = (uint8_t)(on(x, y, 0, c[0]) | on(x, y, 1, c[1]) << 1 | on(x, y, 2, c[2]) << 2);
    }
    if (Progress(y)) return false;
  }
  return true;
}

bool ConvertCPCL::ToMonoThreshold(Colorpctldef* target, int32_t threshold) {
  return Mono(target, [&](int32_t x, int32_t y) { return PixelLuminance(x, y) >= threshold; });
}

bool ConvertCPCL::ToMonoAutoThreshold(Colorpctldef* target) {
  uint32_t histogram[256] = {};
  for (int32_t y = 0; y < (int32_t)source_.height; ++y)
    for (int32_t x = 0; x < (int32_t)source_.width; ++x) ++histogram[PixelLuminance(x, y)];
  const int32_t t = OtsuThreshold(histogram, (uint64_t)source_.width * source_.height);
  return ToMonoThreshold(target, t);
}

bool ConvertCPCL::ToMonoAdaptive(Colorpctldef* target) {
  const int32_t w = (int32_t)source_.width, h = (int32_t)source_.height;
  std::vector<uint8_t> lum;
  try {
    lum.resize((size_t)w * h);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) lum[(size_t)y * w + x] = (uint8_t)PixelLuminance(x, y);
  std::vector<int64_t> columns((size_t)w, 0);
  BeginProgress(h);
  for (int32_t y = 0; y < h; ++y) {
    // The window covers up to 40 rows and 40 columns, cut off at the picture's edges; bottom
    // itself is excluded.
    const int32_t top = std::max(0, y - 20), bottom = std::min(y + 20, h - 1);
    // the window's column sums, then a running sum along the row
    for (int32_t x = 0; x < w; ++x) {
      int64_t s = 0;
      for (int32_t r = top; r < bottom; ++r) s += lum[(size_t)r * w + x];
      columns[(size_t)x] = s;
    }
    uint8_t* row = target->pixels + (size_t)y * (uint32_t)target->rowBytes;
    std::memset(row, 0, (size_t)(w + 7) / 8);
    int64_t sum = 0;
    int32_t left = 0, right = 0;  // columns [left, right) summed
    for (int32_t x = 0; x < w; ++x) {
      // Both window edges only move right, so each column is added once and taken off at most once
      // per row.
      const int32_t l = std::max(0, x - 20), r = std::min(x + 20, w);
      while (right < r) sum += columns[(size_t)right++];
      while (left < l) sum -= columns[(size_t)left++];
      const int64_t count = (int64_t)(r - l) * (bottom - top);
      // A picture one row high leaves no rows in the window; the mean is then 0 and the pixel
      // turns white.
      const int32_t mean = count > 0 ? (int32_t)(sum / count) : 0;
      if (lum[(size_t)y * w + x] >= mean) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
    }
    if (Progress(y)) return false;
  }
  return true;
}

bool ConvertCPCL::ToMonoErrorDiffusion(Colorpctldef* target) {
  ErrorRows errors((int32_t)source_.width);
  int32_t lastRow = -1;
  return Mono(target, [&](int32_t x, int32_t y) {
    if (y != lastRow) {
      // The errors move on when a new row begins, not before the first one, whose rows are already
      // empty.
      if (lastRow >= 0) errors.NextRow();
      lastRow = y;
    }
    const int32_t v = PixelLuminance(x, y) + errors.At(x);
    const bool white = v >= 128;
    // The error is what the pixel has over the level it was given: 128 turns white and passes on
    // -127, 127 stays black and passes on 127.
    errors.Spread(x, white ? v - 255 : v);
    return white;
  });
}

bool ConvertCPCL::ToMonoPatternDither(Colorpctldef* target, int32_t kind) {
  uint8_t t[8][8];
  BuildDitherMatrix(kind, t);
  // With kind 0 a flat luminance of 100 passes the thresholds 8 .. 88 and fails from 104 up, so 6
  // of every 16 pixels turn white.
  return Mono(target, [&](int32_t x, int32_t y) { return PixelLuminance(x, y) >= t[y & 7][x & 7]; });
}

bool ConvertCPCL::ToEightColorsThreshold(Colorpctldef* target, int32_t threshold) {
  // A level equal to the threshold stays off here, whereas ToMonoThreshold makes it white.
  return Eight(target, [&](int32_t, int32_t, int, int32_t v) { return v > threshold ? 1 : 0; });
}

bool ConvertCPCL::ToEightColorsAutoThreshold(Colorpctldef* target) {
  uint32_t histograms[3][256] = {};
  for (int32_t y = 0; y < (int32_t)source_.height; ++y)
    for (int32_t x = 0; x < (int32_t)source_.width; ++x) {
      int32_t c[3];
      Channels(x, y, c);
      for (int k = 0; k < 3; ++k) ++histograms[k][c[k]];
    }
  int32_t t[3];
  for (int k = 0; k < 3; ++k) t[k] = OtsuThreshold(histograms[k], (uint64_t)source_.width * source_.height);
  return Eight(target, [&](int32_t, int32_t, int k, int32_t v) { return v > t[k] ? 1 : 0; });
}

bool ConvertCPCL::ToEightColorsDiffusion(Colorpctldef* target) {
  const int32_t w = (int32_t)source_.width;
  ErrorRows errors[3] = {ErrorRows(w), ErrorRows(w), ErrorRows(w)};
  int32_t lastRow = -1;
  return Eight(target, [&](int32_t x, int32_t y, int k, int32_t value) {
    if (y != lastRow) {
      // Whichever channel is tested first in a new row moves all three error sets on, so the other
      // two find them ready.
      if (lastRow >= 0)
        for (auto& e : errors) e.NextRow();
      lastRow = y;
    }
    const int32_t v = value + errors[k].At(x);
    const bool on = v >= 128;
    errors[k].Spread(x, on ? v - 255 : v);
    return on ? 1 : 0;
  });
}

bool ConvertCPCL::ToEightColorsDither(Colorpctldef* target, int32_t kind) {
  uint8_t t[8][8];
  BuildDitherMatrix(kind, t);
  // The three channels share one threshold per pixel, so a grey pixel becomes either 0 or 7, never
  // a colour.
  return Eight(target, [&](int32_t x, int32_t y, int, int32_t v) { return v >= t[y & 7][x & 7] ? 1 : 0; });
}

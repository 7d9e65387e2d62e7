/*
 * Converts a picture to 1-bit, to 8 colours, to the 216-colour web palette, to a given or a newly
 * built palette, to grey or to 24-bit. The conversions go through the source row by row and write
 * into a target whose pixels and rowBytes the caller has already set up. Colours are read through
 * SourceRgb and PixelLuminance; the diffusing methods carry their error in ErrorRows, the ordered
 * ones compare with a cell from BuildDitherMatrix. palette_ is shared state: it supplies the
 * colours of an 8-bit source and receives the result of the optimal-palette methods. When Progress
 * returns true the conversion stops with false, and the rows already written stay in the target.
 */
#include "rtx/raster/ConvertCPCL.h"

#include <cstring>
#include <new>
#include <vector>

#include "rtx/core/base/Arithmetic.h"

namespace {

// The leftmost pixel is the highest bit: x = 10 lands in byte 1 under 0x80 >> 2 = 0x20. Both
// branches leave the other seven bits alone, so a target row needs no clearing first and its
// padding bits keep their old values.
void PutBit(unsigned char* row, uint32_t x, bool white) {
  const unsigned char bit = uint8_t(0x80 >> (x & 7));
  if (white) row[x >> 3] |= bit;
  else row[x >> 3] &= uint8_t(~bit);
}

// Jarvis-Judice-Ninke diffusion over three rows of errors with two guard cells a side.
class ErrorRows {
 public:
  // The four extra cells are two guards on each side, so Spread needs no edge tests: for the last
  // pixel it writes up to index width + 3, for x = 0 down to index 0. Error that falls into a
  // guard cell is never read by a pixel and is lost.
  explicit ErrorRows(uint32_t width) : width_(width) {
    for (auto& r : rows_) r.assign(width + 4, 0);
  }
  int At(uint32_t x) const { return rows_[0][x + 2]; }
  // The weights add up to 48: 12 to the right, 23 in the next row and 13 in the one after. Each
  // share is truncated toward zero, so a little error disappears; an error of 6 or less in
  // magnitude spreads nothing, since 6 * 7 / 48 is 0. Pixel x sits at index x + 2, hence x + 3 + i
  // for the right neighbours and x + i for the five cells from x - 2 to x + 2.
  void Spread(uint32_t x, int error) {
    static const int kNext[2] = {7, 5};
    static const int kBelow[5] = {3, 5, 7, 5, 3};
    static const int kBelow2[5] = {1, 3, 5, 3, 1};
    for (int i = 0; i < 2; ++i) rows_[0][x + 3 + i] += error * kNext[i] / 48;
    for (int i = 0; i < 5; ++i) {
      rows_[1][x + i] += error * kBelow[i] / 48;
      rows_[2][x + i] += error * kBelow2[i] / 48;
    }
  }
  // Must run once after each finished row. The two swaps move the next row to the front and the
  // one after it to the middle; the spent row goes last and is cleared, or its old error would be
  // added in again two rows later.
  void NextRow() {
    std::swap(rows_[0], rows_[1]);
    std::swap(rows_[1], rows_[2]);
    std::fill(rows_[2].begin(), rows_[2].end(), 0);
  }

 private:
  uint32_t width_;
  std::vector<int> rows_[3];
};

const uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
const uint8_t kDot4[4][4] = {{0, 2, 14, 12}, {10, 10, 5, 7}, {15, 13, 1, 3}, {4, 6, 9, 11}};
const uint8_t kDot8a[8][8] = {{63, 52, 41, 25, 26, 42, 53, 60}, {59, 40, 24, 13, 14, 27, 43, 54},
                              {51, 39, 12, 4, 5, 15, 28, 44},   {38, 23, 11, 0, 1, 6, 16, 29},
                              {37, 22, 10, 3, 2, 7, 17, 30},    {50, 36, 21, 9, 8, 18, 31, 45},
                              {58, 49, 35, 20, 19, 32, 46, 55}, {62, 57, 48, 34, 33, 47, 56, 61}};
const uint8_t kDot8b[8][8] = {{52, 48, 40, 26, 27, 41, 49, 53}, {44, 30, 18, 12, 15, 19, 31, 45},
                              {36, 22, 8, 4, 5, 9, 24, 37},     {34, 16, 6, 0, 2, 7, 17, 35},
                              {38, 23, 10, 1, 3, 11, 25, 39},   {46, 32, 20, 14, 13, 21, 33, 47},
                              {54, 50, 42, 28, 29, 43, 51, 55}, {62, 60, 58, 56, 57, 59, 61, 63}};

}  // namespace

// Fills an 8 x 8 matrix of thresholds. The 4 x 4 tables are repeated in both directions and scaled
// to 8..248, the 8 x 8 ones to 2..254. No cell reaches 0 or 255, so with a >= test level 0 always
// stays dark and level 255 is always set.
void BuildDitherMatrix(int kind, uint8_t t[8][8]) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Only the low two bits count, so any kind selects a table; 4 acts like 0.
      switch (kind & 3) {
        case 0: t[y][x] = uint8_t(16 * kBayer4[y & 3][x & 3] + 8); break;
        case 1: t[y][x] = uint8_t(16 * kDot4[y & 3][x & 3] + 8); break;
        case 2: t[y][x] = uint8_t(4 * kDot8a[y][x] + 2); break;
        default: t[y][x] = uint8_t(4 * kDot8b[y][x] + 2); break;
      }
    }
}

// Entry 36 * r + 6 * g + b holds levels 0..5 in steps of 51: entry 123 is 3, 2, 3, which gives
// 153, 102, 153. The web conversions compute their indices by the same formula, so both must
// change together. Entries 216 to 255 are black.
void FillWebPalette(PalletDef* palette) {
  for (int i = 0; i < 256; ++i) {
    if (i < 216)
      palette[i] = {uint8_t(i), uint8_t(51 * (i / 36)), uint8_t(51 * (i / 6 % 6)), uint8_t(51 * (i % 6))};
    else
      palette[i] = {uint8_t(i), 0, 0, 0};
  }
}

// Bit 2 of the index value is red, 4 green and 1 blue, so entry 6 is yellow. kEightBits repeats
// this assignment for the conversions and has to agree with it. Only the first eight entries are
// written.
void SetEightColorPalette(PalletDef* palette) {
  for (int i = 0; i < 8; ++i)
    palette[i] = {uint8_t(i), uint8_t(i & 2 ? 255 : 0), uint8_t(i & 4 ? 255 : 0), uint8_t(i & 1 ? 255 : 0)};
}

// The palette is not only input: ToOptimalPalette and ToOptimal16Palette write 256 entries through
// this pointer, so it needs room for that many whatever paletteCount says.
ConvertCPCL::ConvertCPCL(const Colorpctldef& source, int paletteCount, PalletDef* palette, bool greySource)
    : source_(source), count_(paletteCount), palette_(palette), grey_(greySource) {}

ConvertCPCL::~ConvertCPCL() = default;

// Gives red, green, blue order from rows that store 24-bit pixels as blue, green, red. An 8-bit
// value goes through palette_ unless the source is grey, where it is the level itself. Any other
// depth is read as 1-bit with a set bit as white.
void ConvertCPCL::SourceRgb(const unsigned char* row, uint32_t x, int rgb[3]) const {
  switch (source_.bits) {
    case 24: rgb[0] = row[3 * x + 2], rgb[1] = row[3 * x + 1], rgb[2] = row[3 * x]; break;
    case 8: {
      const PalletDef& e = palette_[row[x]];
      if (grey_) rgb[0] = rgb[1] = rgb[2] = row[x];
      else rgb[0] = e.red, rgb[1] = e.green, rgb[2] = e.blue;
      break;
    }
    default: {
      const int v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      rgb[0] = rgb[1] = rgb[2] = v;
    }
  }
}

// The weights add up to 1000, so a grey of level v gives exactly v and the result stays within
// 0..255, which lets it index a 256-entry histogram. A 1-bit source gives 0 here; ToGrey therefore
// reads such bits itself.
int ConvertCPCL::PixelLuminance(const unsigned char* row, uint32_t x) const {
  if (source_.bits == 1) return 0;
  int c[3];
  SourceRgb(row, x, c);
  return (299 * c[0] + 587 * c[1] + 114 * c[2] + 5) / 1000;
}

// Tries each t as a split into levels below t and levels from t up, and keeps the one with the
// largest variance between the two classes. With only levels 50 and 200 present, t = 51 is the
// first to part them and wins. A picture of a single level scores 0 at every t and returns 0.
int ConvertCPCL::OtsuThreshold(const uint32_t* h, uint32_t pixels) {
  if (!pixels) return 0;
  double total = 0;
  for (int i = 0; i < 256; ++i) total += double(i) * h[i];
  const double mean = total / pixels;
  double best = -1;
  int bestT = 0;
  double countBelow = 0, sumBelow = 0;
  for (int t = 0; t < 256; ++t) {
    const double na = countBelow, nb = pixels - countBelow;
    double s = 0;
    // Either class can be empty; the tests keep its mean from being a division by zero.
    if (na > 0) s += na * (sumBelow / na - mean) * (sumBelow / na - mean) / pixels;
    if (nb > 0) s += nb * ((total - sumBelow) / nb - mean) * ((total - sumBelow) / nb - mean) / pixels;
    // Strictly greater keeps the lowest of equally good thresholds.
    if (s > best) best = s, bestT = t;
    // Level t is added after the test because it belongs to the upper class at threshold t,
    // matching the >= in ToMonoThreshold.
    countBelow += h[t];
    sumBelow += double(t) * h[t];
  }
  return bestT;
}

// A level equal to the threshold turns white, so 0 makes everything white and anything above 255
// makes everything black.
bool ConvertCPCL::ToMonoThreshold(Colorpctldef& target, int threshold) {
  BeginProgress(int(source_.height));
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) PutBit(out, x, PixelLuminance(in, x) >= threshold);
    if (Progress(int(y))) return false;
  }
  return true;
}

bool ConvertCPCL::ToMonoAutoThreshold(Colorpctldef& target) {
  uint32_t histogram[256] = {};
  for (uint32_t y = 0; y < source_.height; ++y)
    for (uint32_t x = 0; x < source_.width; ++x) ++histogram[PixelLuminance(SourceRow(y), x)];
  return ToMonoThreshold(target, OtsuThreshold(histogram, source_.width * source_.height));
}

// Compares each pixel with the mean of a window of about 40 x 40 around it, so uneven lighting
// does not shift the result. Luminances are computed once into a whole-picture array of ints; if
// that cannot be allocated the answer is false, the same as for a stopped conversion.
bool ConvertCPCL::ToMonoAdaptive(Colorpctldef& target) {
  const int w = int(source_.width), h = int(source_.height);
  std::vector<int> lum;
  try {
    lum.resize(size_t(w) * h);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) lum[size_t(y) * w + x] = PixelLuminance(SourceRow(uint32_t(y)), uint32_t(x));
  BeginProgress(h);
  std::vector<int> column(size_t(w), 0);
  for (int y = 0; y < h; ++y) {
    // The window: rows y - 20 up to, not including, min(y + 20, height - 1).
    const int top = y > 20 ? y - 20 : 0, bottom = y + 20 < h - 1 ? y + 20 : h - 1;
    // Sums the window's rows per column once for this row. Each pixel then adds up at most 40
    // column sums instead of 1,600 luminances.
    std::fill(column.begin(), column.end(), 0);
    for (int r = top; r < bottom; ++r)
      for (int x = 0; x < w; ++x) column[size_t(x)] += lum[size_t(r) * w + x];
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (int x = 0; x < w; ++x) {
      const int left = x > 20 ? x - 20 : 0, right = x + 20 < w ? x + 20 : w;
      long long sum = 0;
      for (int c = left; c < right; ++c) sum += column[size_t(c)];
      // The real size of the clipped window: 1,600 in the interior of a large picture, 400 at its
      // top left corner. It is 0 for a picture of one row, where the mean is then taken as 0.
      const long long n = (long long)(right - left) * (bottom - top);
      const int mean = n > 0 ? int(sum / n) : 0;
      // A pixel equal to the mean turns white, so flat areas come out white whatever their level.
      PutBit(out, uint32_t(x), lum[size_t(y) * w + x] >= mean);
    }
    if (Progress(y)) return false;
  }
  return true;
}

bool ConvertCPCL::ToMonoErrorDiffusion(Colorpctldef& target) {
  ErrorRows errors(source_.width);
  BeginProgress(int(source_.height));
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      const int v = PixelLuminance(in, x) + errors.At(x);
      PutBit(out, x, v >= 128);
      // The error is what the chosen output, 0 or 255, missed. A value of 100 turns black and
      // passes on 100, of which the right neighbour gets 100 * 7 / 48 = 14; a value of 200 turns
      // white and passes on -55.
      errors.Spread(x, v < 128 ? v : v - 255);
    }
    errors.NextRow();
    if (Progress(int(y))) return false;
  }
  return true;
}

bool ConvertCPCL::ToMonoPatternDither(Colorpctldef& target, int kind) {
  uint8_t t[8][8];
  BuildDitherMatrix(kind, t);
  BeginProgress(int(source_.height));
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) PutBit(out, x, PixelLuminance(in, x) >= t[y & 7][x & 7]);
    if (Progress(int(y))) return false;
  }
  return true;
}

namespace {
// Index bits of the 8 colours for red, green and blue.
constexpr int kEightBits[3] = {2, 4, 1};
}  // namespace

// A channel's bit is set only above the threshold; a channel equal to it stays off, unlike in
// ToMonoThreshold, where an equal level turns white.
bool ConvertCPCL::ToEightColorsThreshold(Colorpctldef& target, int threshold) {
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(in, x, c);
      int index = 0;
      for (int k = 0; k < 3; ++k) index |= c[k] > threshold ? kEightBits[k] : 0;
      out[x] = uint8_t(index);
    }
    if (Progress(int(y))) return false;
  }
  return true;
}

// Each channel gets its own threshold from its own histogram, so all pixels have to be read once
// before the first can be written.
bool ConvertCPCL::ToEightColorsAutoThreshold(Colorpctldef& target) {
  uint32_t histograms[3][256] = {};
  for (uint32_t y = 0; y < source_.height; ++y)
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(SourceRow(y), x, c);
      for (int k = 0; k < 3; ++k) ++histograms[k][c[k]];
    }
  int t[3];
  for (int k = 0; k < 3; ++k) t[k] = OtsuThreshold(histograms[k], source_.width * source_.height);
  for (uint32_t y = 0; y < source_.height; ++y) {
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(SourceRow(y), x, c);
      int index = 0;
      for (int k = 0; k < 3; ++k) index |= c[k] > t[k] ? kEightBits[k] : 0;
      out[x] = uint8_t(index);
    }
    if (Progress(int(y))) return false;
  }
  return true;
}

// The three channels diffuse independently, each with its own ErrorRows, and each decides one bit
// of the index.
bool ConvertCPCL::ToEightColorsDiffusion(Colorpctldef& target) {
  ErrorRows errors[3] = {ErrorRows(source_.width), ErrorRows(source_.width), ErrorRows(source_.width)};
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(in, x, c);
      int index = 0;
      for (int k = 0; k < 3; ++k) {
        const int v = c[k] + errors[k].At(x);
        if (v >= 128) index |= kEightBits[k];
        errors[k].Spread(x, v >= 128 ? v - 255 : v);
      }
      out[x] = uint8_t(index);
    }
    for (auto& e : errors) e.NextRow();
    if (Progress(int(y))) return false;
  }
  return true;
}

// Common loop of the ordered dithers. indexOf gets the pixel's red, green and blue with one matrix
// cell and returns the index to store. All three channels see the same cell, so a grey pixel gets
// equal decisions in each and stays on the grey axis.
template <class IndexOf>
bool ConvertCPCL::DitherEachPixel(Colorpctldef& target, int kind, IndexOf indexOf) {
  uint8_t t[8][8];
  BuildDitherMatrix(kind, t);
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(in, x, c);
      out[x] = uint8_t(indexOf(c, t[y & 7][x & 7]));
    }
    if (Progress(int(y))) return false;
  }
  return true;
}

bool ConvertCPCL::ToEightColorsDither(Colorpctldef& target, int kind) {
  return DitherEachPixel(target, kind, [](const int c[3], int cell) {
    int index = 0;
    for (int k = 0; k < 3; ++k) index |= c[k] >= cell ? kEightBits[k] : 0;
    return index;
  });
}

bool ConvertCPCL::ToWebPaletteDither(Colorpctldef& target, int kind) {
  return DitherEachPixel(target, kind, [](const int c[3], int cell) {
    // Scales the cell from 0..255 to the 51 wide step between two web levels. A channel of 120 is
    // level 2 with 18 left over: cell 88 gives threshold 17 and raises it to level 3, cell 136
    // gives 27 and leaves it at 2. For 255 the remainder is 0, so the level cannot pass 5.
    const int threshold = cell * 51 / 255;
    int level[3];
    for (int k = 0; k < 3; ++k) level[k] = c[k] / 51 + (c[k] % 51 > threshold ? 1 : 0);
    return 36 * level[0] + 6 * level[1] + level[2];
  });
}

bool ConvertCPCL::ToWebPaletteErrorDiffusion(Colorpctldef& target) {
  ErrorRows errors[3] = {ErrorRows(source_.width), ErrorRows(source_.width), ErrorRows(source_.width)};
  BeginProgress(int(source_.height));
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(in, x, c);
      int level[3];
      for (int k = 0; k < 3; ++k) {
        const int v = c[k] + errors[k].At(x);
        // The remainder decides between the step below and the one above: 120 leaves 18 and
        // becomes level 2 with error 18, 130 leaves 28 and becomes level 3 with error -23. Carried
        // error can make v negative; the remainder is then zero or negative too, so v = -10 takes
        // the first branch with level 0 and passes on -10.
        const int n = v % 51;
        if (n < 25) {
          level[k] = v / 51;
          errors[k].Spread(x, n);
        } else {
          level[k] = v / 51 + 1 > 5 ? 5 : v / 51 + 1;
          errors[k].Spread(x, n - 51);
        }
        if (level[k] < 0) level[k] = 0;
      }
      out[x] = uint8_t(36 * level[0] + 6 * level[1] + level[2]);
    }
    for (auto& e : errors) e.NextRow();
    if (Progress(int(y))) return false;
  }
  return true;
}

bool ConvertCPCL::ToPaletteExactColors(Colorpctldef& target) {
  // A small cache of the last colours met: photos repeat neighbouring colours.
  uint32_t cachedColour[8];
  int cachedIndex[8], used = 0, next = 0;
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(in, x, c);
      const uint32_t colour = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
      int index = -1;
      // Only the first `used` slots have been filled, so the search must not go past them. Once
      // all eight are in use, a miss replaces the slot filled longest ago; a hit does not renew a
      // slot.
      for (int i = 0; i < used; ++i)
        if (cachedColour[i] == colour) index = cachedIndex[i];
      if (index < 0) {
        index = NearestColorIndex(count_, palette_, c[0], c[1], c[2]);
        cachedColour[next] = colour, cachedIndex[next] = index;
        next = (next + 1) & 7;
        if (used < 8) ++used;
      }
      out[x] = uint8_t(index);
    }
    if (Progress(int(y))) return false;
  }
  return true;
}

// The palette is searched in its own order, so the index map is the identity. Progress is started
// here because DiffuseToPalette does not start it.
bool ConvertCPCL::ToPaletteErrorDiffusion(Colorpctldef& target) {
  uint8_t same[256];
  for (int i = 0; i < 256; ++i) same[i] = uint8_t(i);
  BeginProgress(int(source_.height));
  return DiffuseToPalette(target, palette_, count_, same);
}

// Diffuses against any palette and stores map[index] rather than the index found, so that the
// search order may differ from the stored order. Colours and errors are held in 1/256 of a level,
// which loses less to the truncation in Spread.
bool ConvertCPCL::DiffuseToPalette(Colorpctldef& target, const PalletDef* palette, int count, const uint8_t* map) {
  ErrorRows errors[3] = {ErrorRows(source_.width), ErrorRows(source_.width), ErrorRows(source_.width)};
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(in, x, c);
      int e[3];
      bool outside = false;
      for (int k = 0; k < 3; ++k) {
        e[k] = errors[k].At(x) + 256 * c[k];
        // 65280 is 255 * 256. If one channel leaves the range, the carried error of all three is
        // dropped for this pixel and its plain colour is used, which keeps the values given to
        // NearestColorIndex within 0..255.
        outside |= e[k] < 0 || e[k] > 65280;
      }
      if (outside)
        for (int k = 0; k < 3; ++k) e[k] = 256 * c[k];
      const int index = NearestColorIndex(count, palette, e[0] / 256, e[1] / 256, e[2] / 256);
      const PalletDef& p = palette[index];
      const int chosen[3] = {p.red, p.green, p.blue};
      // The error is taken from the full value, not the truncated one used for the search. A value
      // of 25,900 is searched as 101; if the entry found has 102, the error is 25,900 - 26,112 =
      // -212.
      for (int k = 0; k < 3; ++k) errors[k].Spread(x, e[k] - 256 * chosen[k]);
      out[x] = map[index];
    }
    for (auto& r : errors) r.NextRow();
    if (Progress(int(y))) return false;
  }
  return true;
}

// Two passes: every pixel is fed to SetColorList, BuildPalette then makes 256 colours, and the
// pixels are mapped to them. The calls must keep this order. The palette is stored brightest
// first, so indices in built order are translated through inverse on output.
bool ConvertCPCL::ToOptimalPalette(Colorpctldef& target, bool diffuse) {
  if (!CreateColorRect()) return false;
  // Declared only after CreateColorRect has succeeded, so every later return, including a stop in
  // either pass, releases the colour data exactly once.
  struct Release {
    ~Release() { DeleteColorRect(); }
  } release;
  BeginProgress(int(2 * source_.height));
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    for (uint32_t x = 0; x < source_.width; ++x) {
      int c[3];
      SourceRgb(in, x, c);
      const unsigned char bgr[3] = {uint8_t(c[2]), uint8_t(c[1]), uint8_t(c[0])};
      SetColorList(bgr);
    }
    if (Progress(int(y))) return false;
  }
  unsigned char rgb[256 * 3] = {};
  BuildPalette(rgb, 256);
  // Brightest first: a later entry must be strictly brighter to move ahead.
  int order[256];
  for (int i = 0; i < 256; ++i) order[i] = i;
  // Brightness here is the plain sum of the three bytes, not the weighted luminance.
  auto bright = [&](int i) { return rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]; };
  for (int k = 0; k < 256; ++k) {
    int best = k;
    for (int j = k + 1; j < 256; ++j)
      if (bright(order[j]) > bright(order[best])) best = j;
    std::swap(order[k], order[best]);
  }
  uint8_t inverse[256];
  // order leads from the stored position to the built entry, inverse back again: if order[0] is
  // 17, pixels of built colour 17 are written as 0.
  for (int k = 0; k < 256; ++k) inverse[order[k]] = uint8_t(k);
  if (diffuse) {
    PalletDef builder[256];
    for (int i = 0; i < 256; ++i) builder[i] = {uint8_t(i), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    if (!DiffuseToPalette(target, builder, 256, inverse)) return false;
  } else {
    for (uint32_t y = 0; y < source_.height; ++y) {
      const unsigned char* in = SourceRow(y);
      unsigned char* out = target.pixels + y * target.rowBytes;
      for (uint32_t x = 0; x < source_.width; ++x) {
        int c[3];
        SourceRgb(in, x, c);
        const unsigned char bgr[3] = {uint8_t(c[2]), uint8_t(c[1]), uint8_t(c[0])};
        out[x] = inverse[ColorToIndex(bgr) & 0xFF];
      }
      if (Progress(int(source_.height + y))) return false;
    }
  }
  // Comes last because SourceRgb reads an 8-bit source through palette_ in both passes; filling it
  // sooner would change the colours being converted. It also leaves the palette as it was when the
  // conversion is stopped.
  for (int k = 0; k < 256; ++k) {
    const int i = order[k];
    palette_[k] = {uint8_t(k), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  }
  return true;
}

// Adds up the counts of colours whose three channels agree in their top three bits, so that
// several picks are not spent on nearly the same shade. 0x20 and 0x3F are alike, 0x1F and 0x20 are
// not. The lowest used index of a group keeps the sum and the others drop to 0.
void ConvertCPCL::MergeNearColorCounts(const PalletDef* palette, uint32_t counts[256]) {
  auto alike = [&](int i, int j) {
    return ((palette[i].red ^ palette[j].red) & 0xE0) == 0 && ((palette[i].green ^ palette[j].green) & 0xE0) == 0 &&
           ((palette[i].blue ^ palette[j].blue) & 0xE0) == 0;
  };
  for (int i = 0; i < 255; ++i) {
    if (!counts[i]) continue;
    for (int j = i + 1; j < 256; ++j)
      if (counts[j] && alike(i, j)) counts[i] += counts[j], counts[j] = 0;
  }
}

// Picks the 16 most used colour groups and maps all 256 indices to them. Merging affects only the
// choice: an index whose count was merged away is still mapped by its own colour.
bool ConvertCPCL::ToOptimal16Palette(Colorpctldef& target) {
  // The indices to count: the target's after the optimal 256 colours of a full-colour
  // source, else the source's own.
  const Colorpctldef* indexed = &source_;
  if (source_.bits == 24) {
    if (!ToOptimalPalette(target, false)) return false;
    indexed = &target;
  } else if (source_.bits != 8) {
    return false;
  }
  uint32_t counts[256] = {};
  for (uint32_t y = 0; y < indexed->height; ++y) {
    const unsigned char* in = indexed->pixels + y * indexed->rowBytes;
    for (uint32_t x = 0; x < indexed->width; ++x) ++counts[in[x]];
  }
  MergeNearColorCounts(palette_, counts);
  // Most used first: a later entry must have strictly more to move ahead.
  int order[256];
  for (int i = 0; i < 256; ++i) order[i] = i;
  // Only the first 16 places need sorting. With fewer used colours, the remaining places go to
  // entries with a count of 0.
  for (int k = 0; k < 16; ++k) {
    int best = k;
    for (int j = k + 1; j < 256; ++j)
      if (counts[order[j]] > counts[order[best]]) best = j;
    std::swap(order[k], order[best]);
  }
  PalletDef chosen[16];
  for (int k = 0; k < 16; ++k) chosen[k] = {uint8_t(k), palette_[order[k]].red, palette_[order[k]].green, palette_[order[k]].blue};
  uint8_t map[256];
  for (int i = 0; i < 256; ++i)
    map[i] = uint8_t(NearestColorIndex(16, chosen, palette_[i].red, palette_[i].green, palette_[i].blue));
  // Sends each chosen entry to its own slot, even where the search found another slot of the same
  // colour.
  for (int k = 0; k < 16; ++k) map[order[k]] = uint8_t(k);
  // A 24-bit source has already run its progress in ToOptimalPalette, so this pass reports only
  // for an 8-bit one. In the 24-bit case in and out are the same row; that works because each byte
  // is read once, just before it is overwritten.
  const bool fresh = indexed == &source_;
  if (fresh) BeginProgress(int(source_.height));
  for (uint32_t y = 0; y < indexed->height; ++y) {
    const unsigned char* in = indexed->pixels + y * indexed->rowBytes;
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < indexed->width; ++x) out[x] = map[in[x]];
    if (fresh && Progress(int(y))) return false;
  }
  for (int i = 0; i < 256; ++i) palette_[i] = i < 16 ? chosen[i] : PalletDef{uint8_t(i), 0, 0, 0};
  return true;
}

// Moves 8-bit pixels from sourcePalette to palette_. Entries identical in both keep their index,
// as do those from count_ up; the others go to the nearest new colour.
bool ConvertCPCL::RemapPaletteIndices(Colorpctldef& target, const PalletDef* sourcePalette) {
  if (source_.bits != 8) return false;
  uint8_t map[256];
  bool changed = false;
  for (int i = 0; i < 256; ++i) {
    map[i] = uint8_t(i);
    if (i >= count_) continue;
    const PalletDef& a = sourcePalette[i];
    const PalletDef& b = palette_[i];
    if (a.index == b.index && a.red == b.red && a.green == b.green && a.blue == b.blue) continue;
    map[i] = uint8_t(NearestColorIndex(count_, palette_, a.red, a.green, a.blue));
    changed = changed || map[i] != i;
  }
  // Returns without writing a single pixel, so the target holds the right picture only if it
  // already had the source's indices.
  if (!changed) return true;
  BeginProgress(int(source_.height));
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) out[x] = map[in[x]];
    if (Progress(int(y))) return false;
  }
  return true;
}

// Three cases by depth: a 24-bit target gets the real colours, a 1-bit source gets the palette
// entries nearest to black and white, and otherwise the bytes are copied unchanged. The two
// entries are looked up once, before the loop.
bool ConvertCPCL::RemapToPalette(Colorpctldef& target) {
  const int black = NearestColorIndex(count_, palette_, 0, 0, 0);
  const int white = NearestColorIndex(count_, palette_, 255, 255, 255);
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x) {
      if (target.bits == 24) {
        int c[3];
        SourceRgb(in, x, c);
        out[3 * x] = uint8_t(c[2]), out[3 * x + 1] = uint8_t(c[1]), out[3 * x + 2] = uint8_t(c[0]);
      } else if (source_.bits == 1) {
        out[x] = uint8_t((in[x >> 3] & (0x80 >> (x & 7))) ? white : black);
      } else {
        out[x] = in[x];
      }
    }
    if (Progress(int(y))) return false;
  }
  return true;
}

// A grey source keeps its levels exactly, since the luminance of equal channels is the level
// itself.
bool ConvertCPCL::ToGrey(Colorpctldef& target) {
  for (uint32_t y = 0; y < source_.height; ++y) {
    const unsigned char* in = SourceRow(y);
    unsigned char* out = target.pixels + y * target.rowBytes;
    for (uint32_t x = 0; x < source_.width; ++x)
      out[x] = uint8_t(source_.bits == 1 ? ((in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : PixelLuminance(in, x));
    if (Progress(int(y))) return false;
  }
  return true;
}

// The five picture features and their distances. Every feature is computed from the
// planar colour image after it has been resized to 128 x 128, so two features of a kind
// have the same length and compare byte by byte.
#include <math.h>
#include <string.h>

#include <new>

#include "simseek/QimsImage.h"
#include "simseek/QimsFeatureKinds.h"

namespace {

// A value v >= 0 becoming a feature byte: halves go up.
uint8_t RoundByte(double v) {
  // The limit is tested on the rounded double, so 63.75 gives 64 and anything from 254.5 up gives
  // 255 before the cast could go out of range.
  const double r = floor(v + 0.5);
  return r >= 255.0 ? 255 : (uint8_t)r;
}

// Keeps the top two bits of each channel, so the result lies in 0..63 and fits the 64-entry tables
// it indexes. For (200, 100, 50) the parts are 3, 1 and 0, which gives 3 * 16 + 1 * 4 + 0 = 52.
int QuantisedColour(uint8_t r, uint8_t g, uint8_t b) { return (r >> 6) * 16 + (g >> 6) * 4 + (b >> 6); }

// Stores each colour's share of the pixels scaled to 255, so the pixel count drops out: 4096 of
// 16384 pixels give 63.75, stored as 64.
bool ComputeHistogram(const PlanarColorImage& image, uint8_t* out) {
  const size_t n = image.Pixels();
  // The share below divides by n.
  if (n < 1) return false;
  uint32_t counts[64] = {};
  for (size_t i = 0; i < n; ++i) ++counts[QuantisedColour(image.red[i], image.green[i], image.blue[i])];
  for (int c = 0; c < 64; ++c) out[c] = RoundByte((double)counts[c] * 255.0 / (double)n);
  return true;
}

// For each pixel and each distance d of 1, 3, 5, 7, the pixels of the same quantised colour
// on the square ring at chessboard distance d; positions outside the picture count as
// nothing, but the divisor is always the full ring of 8 d positions.
bool ComputeCorrelogram(const PlanarColorImage& image, uint8_t* out) {
  const int32_t w = image.width, h = image.height;
  // Quantising once up front spares the ring scans below from redoing it for every neighbour.
  BytePlane colours;
  if (!colours.Allocate(w, h)) return false;
  const size_t n = image.Pixels();
  for (size_t i = 0; i < n; ++i) colours.bytes[i] = (uint8_t)QuantisedColour(image.red[i], image.green[i], image.blue[i]);
  static const int kDistances[4] = {1, 3, 5, 7};
  double pixelCount[64] = {};
  double pairs[64][4] = {};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = colours.bytes + (size_t)y * w;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t c = row[x];
      pixelCount[c] += 1.0;
      for (int k = 0; k < 4; ++k) {
        const int d = kDistances[k];
        uint32_t same = 0;
        // The top and bottom rows of the ring include its corners and are clipped to the picture's
        // columns.
        const int32_t x0 = x - d < 0 ? 0 : x - d, x1 = x + d >= w ? w - 1 : x + d;
        if (y - d >= 0) {
          const uint8_t* r = colours.bytes + (size_t)(y - d) * w;
          for (int32_t qx = x0; qx <= x1; ++qx) same += r[qx] == c;
        }
        if (y + d < h) {
          const uint8_t* r = colours.bytes + (size_t)(y + d) * w;
          for (int32_t qx = x0; qx <= x1; ++qx) same += r[qx] == c;
        }
        // The side columns leave out the corner rows, which the two horizontal runs have already
        // counted. That makes 2 * (2d + 1) + 2 * (2d - 1) = 8d positions for a ring wholly inside
        // the picture.
        const int32_t y0 = y - d + 1 < 0 ? 0 : y - d + 1, y1 = y + d - 1 >= h ? h - 1 : y + d - 1;
        for (int32_t qy = y0; qy <= y1; ++qy) {
          const uint8_t* r = colours.bytes + (size_t)qy * w;
          if (x - d >= 0) same += r[x - d] == c;
          if (x + d < w) same += r[x + d] == c;
        }
        pairs[c][k] += same;
      }
    }
  }
  for (int c = 0; c < 64; ++c)
    for (int k = 0; k < 4; ++k) {
      // A colour that does not occur yields 0 instead of 0 / 0. Because border pixels keep the
      // full divisor, even a one-coloured 128 x 128 picture stays below 255: at d = 1 it has
      // 129540 pairs out of 131072, which gives 252.
      const double ratio = pixelCount[c] > 0 ? pairs[c][k] / (pixelCount[c] * 8.0 * kDistances[k]) : 0.0;
      out[4 * c + k] = RoundByte(ratio * 255.0);
    }
  return true;
}

// Entry i holds the share of pixels whose luma lies in bins 0..i, each bin being four levels wide.
// The entries never decrease, and the last one is 255 because by then every pixel has been
// counted.
bool ComputeCumulativeBrightness(const PlanarColorImage& image, uint8_t* out) {
  const size_t n = image.Pixels();
  if (n < 1) return false;
  BytePlane luma;
  if (!ComputeLuma(image, luma)) return false;
  uint32_t counts[64] = {};
  for (size_t i = 0; i < n; ++i) ++counts[luma.bytes[i] >> 2];
  double cumulative = 0;
  for (int i = 0; i < 64; ++i) {
    cumulative += counts[i];
    out[i] = RoundByte(cumulative / (double)n * 255.0);
  }
  return true;
}

// Reduces a plane to 8 x 8 block means and writes them at every stride-th byte from offset, so
// several planes can be interleaved in one output. The caller's buffer must hold 64 * stride
// bytes.
bool GridMeans(const BytePlane& values, uint8_t* out, int stride, int offset) {
  BytePlane means, counts;
  if (!BlockMeans(values, nullptr, 8, 8, means, counts)) return false;
  for (int i = 0; i < 64; ++i) out[stride * i + offset] = means.bytes[i];
  return true;
}

bool ComputeBrightnessLayout(const PlanarColorImage& image, uint8_t* out) {
  BytePlane luma;
  return ComputeLuma(image, luma) && GridMeans(luma, out, 1, 0);
}

// A plane of the image viewed as a BytePlane without copying it.
struct PlaneView : BytePlane {
  PlaneView(const PlanarColorImage& image, uint8_t* plane) {
    width = image.width;
    height = image.height;
    bytes = plane;
  }
  // The plane still belongs to the image, so the pointer is dropped before the base destructor
  // runs.
  ~PlaneView() { bytes = nullptr; }
};

// Interleaves the three grids as red, green, blue per cell, the order in which Distance reads them
// back.
bool ComputeColorLayout(const PlanarColorImage& image, uint8_t* out) {
  PlaneView red(image, image.red), green(image, image.green), blue(image, image.blue);
  return GridMeans(red, out, 3, 0) && GridMeans(green, out, 3, 1) && GridMeans(blue, out, 3, 2);
}

}  // namespace

int32_t QimsKindLength(int32_t kind) {
  switch (kind) {
    case kColorHistogram: return 64;
    case kColorCorrelogram: return 256;
    case kCumulativeBrightness: return 64;
    case kBrightnessLayout: return 64;
    case kColorLayout: return 192;
    default: return -1;
  }
}

QimsFeature::~QimsFeature() { Clear(); }

// Leaves kind 0, which is no valid kind, so Distance answers 1.0 for a cleared feature compared
// with any computed one.
void QimsFeature::Clear() {
  delete[] data;
  data = nullptr;
  kind = 0;
  length = 0;
}

// A null image is allowed and yields a zero-filled feature of the right kind and length;
// QIMS_CFeatureSet's constructor uses this to prepare blocks for ReadMemory. An unknown kind
// leaves the old contents alone, while a later failure leaves the feature empty.
bool QimsFeature::Compute(int32_t newKind, const PlanarColorImage* image) {
  const int32_t newLength = QimsKindLength(newKind);
  if (newLength < 0) return false;
  Clear();
  uint8_t* block = new (std::nothrow) uint8_t[newLength]();
  if (!block) return false;
  bool ok = true;
  if (image) {
    switch (newKind) {
      case kColorHistogram: ok = ComputeHistogram(*image, block); break;
      case kColorCorrelogram: ok = ComputeCorrelogram(*image, block); break;
      case kCumulativeBrightness: ok = ComputeCumulativeBrightness(*image, block); break;
      case kBrightnessLayout: ok = ComputeBrightnessLayout(*image, block); break;
      case kColorLayout: ok = ComputeColorLayout(*image, block); break;
    }
  }
  if (!ok) {
    delete[] block;
    return false;
  }
  // The members are set only once the block is complete, so kind, length and data always change
  // together.
  data = block;
  kind = newKind;
  length = newLength;
  return true;
}

// Gives 0.0 for equal data and at most 1.0 for comparable features. Features of different or
// invalid kinds count as fully different, and -1.0 reports lengths that do not fit.
double QimsFeature::Distance(const QimsFeature& other) const {
  if (kind != other.kind || kind < kColorHistogram || kind > kColorLayout) return 1.0;
  if (length != other.length) return -1.0;
  const int32_t n = length;
  switch (kind) {
    // Cumulative curves are compared by their widest gap at a single bin, not by an average: a
    // largest difference of 51 gives 51 / 255 = 0.2.
    case kCumulativeBrightness: {
      int largest = 0;
      for (int32_t i = 0; i < n; ++i) {
        const int gap = abs((int)data[i] - (int)other.data[i]);
        if (gap > largest) largest = gap;
      }
      return largest / 255.0;
    }
    case kColorLayout: {
      const int32_t cells = n / 3;
      if (n <= 0 || cells <= 0) return -1.0;
      double sum = 0;
      for (int32_t i = 0; i < cells; ++i) {
        const double dr = (double)data[3 * i] - other.data[3 * i];
        const double dg = (double)data[3 * i + 1] - other.data[3 * i + 1];
        const double db = (double)data[3 * i + 2] - other.data[3 * i + 2];
        sum += sqrt(dr * dr + dg * dg + db * db);
      }
      // The distance from black to white in one cell is sqrt(3) * 255, so dividing by it and by
      // the number of cells keeps the mean within 0..1.
      return sum / (cells * sqrt(3.0) * 255.0);
    }
    // Histogram, correlogram and brightness layout use the mean absolute byte difference, scaled
    // to 0..1.
    default: {
      if (n <= 0) return 0.0;
      double sum = 0;
      for (int32_t i = 0; i < n; ++i) sum += abs((int)data[i] - (int)other.data[i]);
      return sum / 255.0 / n;
    }
  }
}

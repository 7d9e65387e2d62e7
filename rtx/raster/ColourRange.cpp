/*
 * Flood-fills a connected region by horizontal runs, either over the current picture's pixels or
 * over a separate 1-bit plane. BuildSameColourRegion settles the rules for one flood in gRegion,
 * pushes the seed's run, then pops runs and searches the rows above and below until the stack is
 * empty; Passes decides whether a pixel belongs. The plane and limits in gRegion outlast a call,
 * so they must be set beforehand and put back afterwards. PaintExpandMask borrows the plane mode
 * to keep one connected part of a shrunk mask before growing it again.
 */
#include "rtx/raster/ColourRange.h"

#include <climits>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/ToolMasks.h"

namespace {

// Both ends are inclusive. Coordinates are narrowed to 16 bits on pushing, so the limits of a
// flood must not exceed 32767.
struct Run {
  int16_t x1, x2, y;
};

// The region state of the flood that runs.
struct RegionState {
  // What pixels are compared with: the seed pixel's own value, but the boundary colour when
  // otherThanBoundary is set.
  uint32_t seed = 0;
  int32_t count = 0;
  int32_t full = 0;
  unsigned char* visited = nullptr;
  Run* stack = nullptr;
  unsigned char* plane = nullptr;
  // Inclusive limits. A negative maximum is replaced by the picture's last column or row for the
  // length of one build only.
  int32_t maxX = -1, maxY = -1, minX = 0, minY = 0;
  // Shared by the visited bitmap and the flooded plane, so a plane handed in must have exactly
  // this row length.
  int32_t rowBytes = 0;
  bool pictureMode = true;
  bool protectionApplies = false;
  bool layerRule = false;
  bool transparentSeed = false;
  bool otherThanBoundary = false;
  bool range = false;
  ColourRangeTest rangeTest{};
};
RegionState gRegion;

// Converts the pixel inside the record, so a test overwrites t->pixel. The plain range leaves out
// both ends, while the wrapped one takes them in: with low 20 and high 340, hues 20 and 340 match
// and 21 does not.
bool InRangeHsv(ColourRangeTest* t, uint32_t r, uint32_t g, uint32_t b, int channel, int32_t low,
                int32_t high, bool wraps) {
  t->pixel[0] = (int32_t)r;
  t->pixel[1] = (int32_t)g;
  t->pixel[2] = (int32_t)b;
  RgbToHsv(t->pixel);
  const int32_t v = t->pixel[channel];
  if (wraps) return !(v > low && v < high);
  return v > low && v < high;
}
bool HueTest(ColourRangeTest* t, uint32_t r, uint32_t g, uint32_t b) {
  // For hue the threshold is only a sign that the range wraps; for RgbTest it is a squared
  // distance.
  return InRangeHsv(t, r, g, b, 0, t->hueLow, t->hueHigh, t->threshold < 0);
}
bool SaturationTest(ColourRangeTest* t, uint32_t r, uint32_t g, uint32_t b) {
  return InRangeHsv(t, r, g, b, 1, t->saturationLow, t->saturationHigh, false);
}
bool ValueTest(ColourRangeTest* t, uint32_t r, uint32_t g, uint32_t b) {
  return InRangeHsv(t, r, g, b, 2, t->valueLow, t->valueHigh, false);
}
bool RgbTest(ColourRangeTest* t, uint32_t r, uint32_t g, uint32_t b) {
  t->pixel[0] = (int32_t)r - t->seed[0];
  t->pixel[1] = (int32_t)g - t->seed[1];
  t->pixel[2] = (int32_t)b - t->seed[2];
  return t->pixel[0] * t->pixel[0] + t->pixel[1] * t->pixel[1] + t->pixel[2] * t->pixel[2] < t->threshold;
}

// Packs 24-bit pixels, stored blue first, as 0xRRGGBB; 8-bit pixels give their index or grey
// value, and other depths are read as one bit.
uint32_t PixelAt(const vdatadef* p, int32_t x, int32_t y) {
  const unsigned char* row = p->pixels + (size_t)y * p->rowBytes;
  if (p->bits == 24) return (uint32_t)(row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3]);
  if (p->bits == 8) return row[x];
  return (uint32_t)GetBit(row, x);
}

uint32_t MaskValueAt(const vdatadef* p, int32_t x, int32_t y) {
  if (!((p->flags & kPictSelectionActive) && p->mask)) return 0;
  const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
  return (p->flags & kPictMask8) ? row[x] : (GetBit(row, x) ? 255u : 0u);
}

// Only 255 stops the flood. Under the layer rule a partial mask value is dropped and alpha
// decides: from a transparent seed any alpha above 0 blocks, otherwise only alpha 0 does (255 - 0
// = 255), so alpha 1 still passes with 254.
uint32_t Protection(const vdatadef* p, int32_t x, int32_t y) {
  const uint32_t mask = MaskValueAt(p, x, y);
  if (!gRegion.layerRule) return mask;
  const uint32_t alpha = p->alpha[(size_t)y * p->alphaRowBytes + x];
  if (mask == 255) return 255;
  if (gRegion.transparentSeed) return alpha ? 255 : 0;
  return 255 - alpha;
}

bool InRange(const vdatadef* p, uint32_t value) {
  uint32_t r, g, b;
  if (p->bits == 24) {
    r = value >> 16 & 0xFF;
    g = value >> 8 & 0xFF;
    b = value & 0xFF;
  } else if (p->flags & kPictGrey) {
    r = g = b = value;
  } else {
    r = p->palette[value].red;
    g = p->palette[value].green;
    b = p->palette[value].blue;
  }
  return gRegion.rangeTest.test(&gRegion.rangeTest, r, g, b);
}

// The order matters: protection is asked first, because a transparent seed then accepts whatever
// is left without looking at its colour.
bool Passes(int32_t x, int32_t y) {
  if (!gRegion.pictureMode) return (uint32_t)GetBit(gRegion.plane + (size_t)y * gRegion.rowBytes, x) == gRegion.seed;
  const vdatadef* p = gCurrentPicture;
  if (gRegion.protectionApplies && Protection(p, x, y) == 255) return false;
  if (gRegion.transparentSeed) return true;
  const uint32_t v = PixelAt(p, x, y);
  if (gRegion.otherThanBoundary) return v != gRegion.seed;
  if (gRegion.range) return InRange(p, v);
  return v == gRegion.seed;
}

bool Visited(int32_t x, int32_t y) { return GetBit(gRegion.visited + (size_t)y * gRegion.rowBytes, x) != 0; }

// The start pixel is taken as belonging and is not tested, so callers check it first. The result
// is the last passing column, at the earliest minX.
int32_t ScanLeft(int32_t x, int32_t y) {
  while (x - 1 >= gRegion.minX && Passes(x - 1, y)) --x;
  return x;
}
int32_t ScanRight(int32_t x, int32_t y) {
  while (x + 1 <= gRegion.maxX && Passes(x + 1, y)) ++x;
  return x;
}

// When the stack is full the run is dropped and the flag stays up for the rest of the flood, which
// then ends with a partial region.
void Push(int32_t x1, int32_t x2, int32_t y) {
  if (gRegion.count >= kRegionRunLimit) {
    gRegion.full = 1;
    return;
  }
  gRegion.stack[gRegion.count++] = Run{(int16_t)x1, (int16_t)x2, (int16_t)y};
}

// Finds the unvisited runs touching x1..x2 in a neighbouring row, going from right to left. Only
// the run at x2 can reach beyond x2, so it alone is scanned to the right; for later ones the pixel
// to the right has just been rejected. A run may start left of x1, which is how the flood turns
// round corners.
void SearchRow(int32_t x1, int32_t x2, int32_t y) {
  int32_t x = x2;
  if (Passes(x2, y) && !Visited(x2, y)) {
    const int32_t left = ScanLeft(x2, y);
    Push(left, ScanRight(x2, y), y);
    x = left - 1;
  }
  while (x >= x1) {
    while (x >= x1 && !(Passes(x, y) && !Visited(x, y))) --x;
    if (x < x1) break;
    const int32_t left = ScanLeft(x, y);
    Push(left, x, y);
    x = left - 1;
  }
}

}  // namespace

// Expects red, green and blue in t->seed. Kinds other than 3 overwrite them with hue, saturation
// and value, so a record must be given its colour anew before a second set-up.
void SetupColourRangeTest(int32_t kind, int32_t width, ColourRangeTest* t) {
  const int32_t h = width / 2;
  if (kind == 3) {
    // The limit is twice the width as a distance, kept squared to spare a root: width 10 gives
    // 400, so a difference of (10, 10, 10), 300, matches and (20, 0, 0) does not.
    t->threshold = (2 * width) * (2 * width);
    t->test = RgbTest;
    return;
  }
  RgbToHsv(t->seed);
  t->threshold = 0;
  if (kind == 0) {
    // Red has hue 0: with width 40 the range is -20 to 20, low becomes 340, and the swap leaves 20
    // and 340 as the ends of the part that does not match.
    int32_t low = t->seed[0] - h, high = low + width;
    if (low < 0 || high > 360) {
      if (high > 360) high -= 360;
      if (low < 0) low += 360;
      if (high < low) {
        const int32_t s = low;
        low = high;
        high = s;
      }
      t->threshold = -1;  // the range wraps through 0: outside (low, high) matches
    }
    t->hueLow = low;
    t->hueHigh = high;
    t->test = HueTest;
  } else if (kind == 1) {
    t->saturationLow = t->seed[1] - h;
    // Taking width - h rather than h gives an odd width its extra step at the top: seed 100 and
    // width 21 set 90 and 111, which match 91 to 110.
    t->saturationHigh = t->seed[1] + width - h;
    t->test = SaturationTest;
  } else {
    t->valueLow = t->seed[2] - h;
    t->valueHigh = t->seed[2] + width - h;
    t->test = ValueTest;
  }
}

void SetRegionPlane(unsigned char* plane) { gRegion.plane = plane; }
void SetRegionLimits(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  gRegion.minX = minX;
  gRegion.minY = minY;
  gRegion.maxX = maxX;
  gRegion.maxY = maxY;
}
int32_t RegionRowBytes() { return gRegion.rowBytes; }

unsigned char* BuildSameColourRegion(int32_t x, int32_t y, uint32_t flags) {
  // The bounds start inside out and stay so when the call returns early or floods nothing.
  RegionBounds = EdRect{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  const vdatadef* p = gCurrentPicture;
  const bool pictureMode = (flags & kRegionPictureMode) != 0;
  if (pictureMode && !p) return nullptr;
  if (!pictureMode && !gRegion.plane) return nullptr;
  const int32_t saveMaxX = gRegion.maxX, saveMaxY = gRegion.maxY;
  if (gRegion.maxX < 0) gRegion.maxX = p ? p->width - 1 : -1;
  if (gRegion.maxY < 0) gRegion.maxY = p ? p->height - 1 : -1;
  // Puts the maxima back on every way out, so a limit of -1 is worked out afresh for the next
  // picture.
  struct Restore {
    int32_t x, y;
    ~Restore() {
      gRegion.maxX = x;
      gRegion.maxY = y;
    }
  } restore{saveMaxX, saveMaxY};
  if (x < gRegion.minX || y < gRegion.minY || x > gRegion.maxX || y > gRegion.maxY) return nullptr;
  gRegion.pictureMode = pictureMode;
  // Rows are whole 32-bit groups counted from column 0, not minX, so picture coordinates index
  // them directly: maxX 31 gives 4 bytes, maxX 32 gives 8.
  gRegion.rowBytes = ((gRegion.maxX + 1 + 31) / 32) * 4;
  gRegion.count = gRegion.full = 0;
  gRegion.transparentSeed = gRegion.otherThanBoundary = gRegion.range = false;
  gRegion.layerRule = gRegion.protectionApplies = false;
  bool masked = false;
  if (pictureMode) {
    const bool maskActive = (p->flags & kPictSelectionActive) && p->mask;
    gRegion.layerRule = p->alpha && !(p->flags & (kPictMaskEdit | kPictAlphaEdit));
    gRegion.transparentSeed = gRegion.layerRule && p->alpha[(size_t)y * p->alphaRowBytes + x] == 0;
    gRegion.protectionApplies = maskActive || gRegion.layerRule;
    masked = maskActive && MaskValueAt(p, x, y) == 255;
    if (flags & kRegionOtherThanBoundary) {
      gRegion.otherThanBoundary = true;
      // The boundary colour rules this kind of flood, so a transparent seed must not make Passes
      // accept every colour.
      gRegion.transparentSeed = false;
      uint32_t boundary;
      std::memcpy(&boundary, p->drawColours + 16, 4);
      // The top byte is cut off because PixelAt leaves it 0 and the comparison is exact.
      gRegion.seed = p->bits == 24 ? boundary & 0xFFFFFF : p->drawColours[24];
      if (PixelAt(p, x, y) == gRegion.seed) return nullptr;
    } else {
      gRegion.seed = PixelAt(p, x, y);
      const int32_t width = ColourRangeWidth.Get();
      if ((flags & kRegionColourRange) && p->bits > 4 && width != 0 && !gRegion.transparentSeed) {
        gRegion.range = true;
        const uint32_t v = gRegion.seed;
        ColourRangeTest& t = gRegion.rangeTest;
        t = ColourRangeTest{};
        if (p->bits == 24) {
          t.seed[0] = (int32_t)(v >> 16 & 0xFF);
          t.seed[1] = (int32_t)(v >> 8 & 0xFF);
          t.seed[2] = (int32_t)(v & 0xFF);
        } else if (p->flags & kPictGrey) {
          t.seed[0] = t.seed[1] = t.seed[2] = (int32_t)v;
        } else {
          t.seed[0] = p->palette[v].red;
          t.seed[1] = p->palette[v].green;
          t.seed[2] = p->palette[v].blue;
        }
        SetupColourRangeTest(ColourRangeKind.Get(), width, &t);
      }
    }
  } else {
    gRegion.seed = (uint32_t)GetBit(gRegion.plane + (size_t)y * gRegion.rowBytes, x);
  }
  // A fully masked seed gives null, or with kRegionEmptyWhenMasked an empty bitmap that the caller
  // still has to free.
  if (masked && !(flags & kRegionEmptyWhenMasked)) return nullptr;
  const uint32_t bitmapBytes = (uint32_t)(gRegion.maxY + 1) * (uint32_t)gRegion.rowBytes;
  gRegion.visited = static_cast<unsigned char*>(AllocZeroed(bitmapBytes));
  gRegion.stack = static_cast<Run*>(AllocZeroed(kRegionRunLimit * sizeof(Run)));
  if (!gRegion.visited || !gRegion.stack) {
    FreeBlock(gRegion.visited);
    FreeBlock(gRegion.stack);
    gRegion.visited = nullptr;
    gRegion.stack = nullptr;
    return nullptr;
  }
  if (!masked && Passes(x, y)) {
    Push(ScanLeft(x, y), ScanRight(x, y), y);
    while (gRegion.count > 0) {
      // Pixels are marked when a run is popped, not when pushed, so the same run can be stacked
      // twice; marking it again changes nothing.
      const Run r = gRegion.stack[--gRegion.count];
      unsigned char* row = gRegion.visited + (size_t)r.y * gRegion.rowBytes;
      for (int32_t i = r.x1; i <= r.x2; ++i) {
        PutBit(row, i, 1);
        // With a seed bit of 0 this fills the plane, and filled pixels stop passing; with a seed
        // bit of 1 the plane keeps its contents.
        if (!pictureMode) PutBit(gRegion.plane + (size_t)r.y * gRegion.rowBytes, i, 1);
      }
      GrowDrawnBounds(r.x1, r.y);
      GrowDrawnBounds(r.x2, r.y);
      // After an overflow the runs still stacked are marked, but no new ones are looked for.
      if (gRegion.full) continue;
      if (r.y > gRegion.minY) SearchRow(r.x1, r.x2, r.y - 1);
      if (r.y < gRegion.maxY) SearchRow(r.x1, r.x2, r.y + 1);
    }
  }
  FreeBlock(gRegion.stack);
  gRegion.stack = nullptr;
  unsigned char* visited = gRegion.visited;
  gRegion.visited = nullptr;
  if (pictureMode) return visited;
  FreeBlock(visited);
  return nullptr;
}

uint32_t IsAlphaPixelSet(int32_t x, int32_t y) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !p->alpha || x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  return p->alpha[(size_t)y * p->alphaRowBytes + x] ? 255u : 0u;
}

// Only left and top of the placement are used. Parts outside the picture are skipped, and unset
// bits leave the alpha as it was.
void MarkRegionInAlpha(const Colorpctldef* image, const EdRect* at) {
  vdatadef* p = gCurrentPicture;
  if (!p || !p->alpha || !image || !image->pixels) return;
  for (uint32_t j = 0; j < image->height; ++j) {
    const int32_t y = at->top + (int32_t)j;
    if (y < 0 || y >= p->height) continue;
    const unsigned char* bits = image->pixels + (size_t)j * (uint32_t)image->rowBytes;
    for (uint32_t i = 0; i < image->width; ++i) {
      const int32_t x = at->left + (int32_t)i;
      if (x >= 0 && x < p->width && GetBit(bits, (int32_t)i)) p->alpha[(size_t)y * p->alphaRowBytes + x] = 255;
    }
  }
}

void PaintExpandMask(int32_t seedX, int32_t seedY, Colorpctldef* image, int32_t radius) {
  if (!image || !image->mask || image->bits == 0 || (image->flags & 0x200) || radius < 0) return;
  const int32_t w = (int32_t)image->width, h = (int32_t)image->height;
  if (w <= 0 || h <= 0) return;
  const int32_t stride = ((w + 31) / 32) * 4;  // the region plane's rows
  const int32_t maskStride = image->maskRowBytes;
  if (maskStride < (w + 7) / 8) return;
  const size_t size = (size_t)stride * (size_t)h;
  std::vector<unsigned char> shrunk(size, 0), region(size, 0);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(shrunk.data() + (size_t)y * stride, image->mask + (size_t)y * (uint32_t)maskStride,
                (size_t)std::min(stride, maskStride));
  // The caller's padding bits may hold anything, so those right of the width are cleared before
  // shrinking.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = w; x < stride * 8; ++x) PutBit(shrunk.data() + (size_t)y * stride, x, 0);
  Colorpctldef shape = *image;  // the mask at the region plane's stride
  shape.mask = shrunk.data();
  shape.maskRowBytes = stride;
  std::vector<unsigned char> original(shrunk);
  shape.mask = original.data();
  // Up to here only copies were written, so giving up leaves the image's mask untouched.
  if (!ShrinkFloatMask(&shape, shrunk.data(), radius)) return;
  // Inverted because the plane flood turns 0 bits into 1: the kept shape has to be the 0 area.
  for (size_t i = 0; i < size; ++i) region[i] = (unsigned char)~shrunk[i];
  const std::vector<unsigned char> inverse(region);
  auto shrunkBit = [&](int32_t x, int32_t y) { return GetBit(shrunk.data() + (size_t)y * stride, x) != 0; };
  int32_t sx = seedX, sy = seedY;
  if (sx < 0 || sy < 0 || sx >= w || sy >= h) return;
  if (!shrunkBit(sx, sy)) {
    // the nearest set bit within the square of the radius; of equal distances the first
    int32_t best = INT_MAX, bx = sx, by = sy;
    // The seed itself is unset, so 1 is the smallest distance possible and ends the search. A seed
    // at (1, 1) whose nearest set bit is (2, 2) moves there with distance 2.
    for (int32_t y = std::max(0, seedY - radius); y <= std::min(h - 1, seedY + radius) && best > 1; ++y)
      for (int32_t x = std::max(0, seedX - radius); x <= std::min(w - 1, seedX + radius); ++x) {
        if (!shrunkBit(x, y)) continue;
        const int32_t d = (x - seedX) * (x - seedX) + (y - seedY) * (y - seedY);
        if (d < best) {
          best = d;
          bx = x;
          by = y;
          if (d == 1) break;
        }
      }
    sx = bx;
    sy = by;
  }
  unsigned char* const savedPlane = gRegion.plane;
  const int32_t saved[4] = {gRegion.minX, gRegion.minY, gRegion.maxX, gRegion.maxY};
  gRegion.plane = region.data();
  // Explicit limits keep the flood independent of the current picture's size.
  SetRegionLimits(0, 0, w - 1, h - 1);
  BuildSameColourRegion(sx, sy, 0);
  gRegion.plane = savedPlane;
  SetRegionLimits(saved[0], saved[1], saved[2], saved[3]);
  // the inverse of the shrunk mask against its flood: the seed's connected part alone
  for (size_t i = 0; i < size; ++i) region[i] = (unsigned char)(region[i] ^ inverse[i]);
  for (int32_t y = 0; y < h; ++y) {
    unsigned char* to = image->mask + (size_t)y * (uint32_t)maskStride;
    // Clears the whole row first, since the mask's rows may be longer than the plane's.
    std::memset(to, 0, (size_t)maskStride);
    std::memcpy(to, region.data() + (size_t)y * stride, (size_t)std::min(stride, maskStride));
  }
  Colorpctldef part{};
  part.bits = 1;
  part.width = image->width;
  part.height = image->height;
  part.rowBytes = stride;
  part.pixels = region.data();
  GrowFloatMask(&part, image, radius);
}

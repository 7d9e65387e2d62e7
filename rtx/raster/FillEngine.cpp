/*
 * Fills areas of the current picture with a plain colour, a gradation or a tiled image, and turns
 * polygons into spans or a one-bit mask. Colour stops become a ramp table, the gradation geometry
 * fixes how a pixel maps to a ramp index, and the span filler joins that colour with pattern, edge
 * coverage, opacity, protection and layer alpha. Masked and whole-bounds fills both end in that
 * span filler. The picture is looked up again at each call while pixel size, colours and the row
 * buffer are fixed at construction, so the current picture must not change during a fill. Set ramp
 * and geometry before filling a gradation.
 */
#include "rtx/raster/FillEngine.h"

#include <algorithm>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/Compositing.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

// The ramp has two entries per unit of stop position, so stops running from 0 to 100 fill it
// exactly.
constexpr int32_t kRampEntries = 200;

// The longest ramp is 400 entries of three bytes, 1200 bytes, which fits here.
unsigned char gGradationRamp[512 * 3];
uint32_t gGradationRampSize = 0;


// Little-endian read. The top byte is cast before its shift so that a value of 128 or more does
// not run into the sign bit of an int.
uint32_t U32At(const uint8_t* p) { return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24); }

bool IsGreyPicture(const vdatadef* p) { return p->bits == 8 && (p->flags & kPictGrey); }

// The result has the form that Protection compares with the picture's background: 0xRRGGBB at 24
// bits, the raw byte at 8 bits, 0 or 1 otherwise.
uint32_t PixelValue(const vdatadef* p, int32_t x, int32_t y) {
  const unsigned char* row = p->pixels + (size_t)y * p->rowBytes;
  if (p->bits == 24) return (uint32_t)(row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3]);
  if (p->bits == 8) return row[x];
  return (uint32_t)GetBit(row, x);
}

// The whole part of the square root.
uint32_t SqrtFloor(uint64_t n) {
  // Binary square root, one result bit per round, starting from the highest power of four not
  // above n. For n = 10: bit 4 leaves n = 6 and r = 4, then bit 1 leaves n = 1 and r = 3. For n =
  // 0 the bit shifts out and the answer is 0.
  uint64_t r = 0, bit = 1ull << 62;
  while (bit > n) bit >>= 2;
  while (bit) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return (uint32_t)r;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Writes 200 entries, or 400 for the mirrored kinds 2 and 3, so ramp needs room for 400 entries of
// one or three bytes. It answers 0 and leaves ramp untouched when the stop count is outside 2 to
// 10 or when no two neighbouring stops differ in position.
uint32_t BuildColourRamp(int32_t kind, const GradationDef& def, unsigned char* ramp, bool eightBit) {
  const int32_t stops = (int32_t)(def.stopWord & 0xFF);
  if (stops < 2 || stops > 10) return 0;
  const bool logarithmic = (def.stopWord & 0x8000) != 0;
  const int32_t size = eightBit ? 1 : 3;
  unsigned char entries[kRampEntries][3] = {};
  int32_t made = 0;
  for (int32_t s = 0; s + 1 < stops && made < kRampEntries; ++s) {
    const int32_t n = std::abs((int32_t)def.positions[s + 1] - (int32_t)def.positions[s]) * 2;
    // Stops at the same position add nothing. Since n is even, what passes is at least 2, which
    // keeps the divisor n - 1 below from being zero.
    if (n < 2) continue;
    const uint32_t a = def.colours[s], b = def.colours[s + 1];
    for (int32_t i = 0; i < n && made < kRampEntries; ++i, ++made)
      for (int32_t c = 0; c < 3; ++c) {
        const int32_t from = (int32_t)(a >> (8 * c) & 0xFF), to = (int32_t)(b >> (8 * c) & 0xFF);
        // Both forms start at one stop's colour and reach the next one's at i = n - 1; the
        // logarithmic form starts more slowly. From 0 to 100 with n = 4, i = 1 gives 33 in the
        // linear form and 11 in the logarithmic one.
        const int32_t d = logarithmic ? i * i * (to - from) / ((n - 1) * (n - 1)) : i * (to - from) / (n - 1);
        entries[made][c] = (unsigned char)(from + d);
      }
  }
  if (made == 0) return 0;
  for (; made < kRampEntries; ++made) std::memcpy(entries[made], entries[made - 1], 3);  // short ramps end flat
  // Reversing before the mirroring below makes kind 3 run from the last colour to the first and
  // back.
  if (kind == 1 || kind == 3) std::reverse(entries, entries + kRampEntries);
  const uint32_t n = (kind == 2 || kind == 3) ? 400 : 200;
  for (uint32_t i = 0; i < n; ++i) {
    // The second half reads backwards: i = 200 takes entry 199 again and i = 399 takes entry 0, so
    // a mirrored ramp ends on the colour it began with.
    const unsigned char* e = entries[i < 200 ? i : 399 - i];
    if (eightBit) ramp[i] = (unsigned char)((e[0] + e[1] + e[2]) / 3);
    else std::memcpy(ramp + i * 3, e, 3);
  }
  // Rotates the finished ramp: with offset 10 and n = 200, entry 0 takes the old entry 10 and
  // entry 195 the old entry 5. It goes through a copy because source and target overlap; if the
  // copy cannot be had, the ramp stays unrotated.
  const uint32_t offset = GradationRampOffset.Get();
  if (offset) {
    auto* scratch = static_cast<unsigned char*>(AllocZeroed(n * (uint32_t)size));
    if (scratch) {
      std::memcpy(scratch, ramp, n * (size_t)size);
      for (uint32_t i = 0; i < n; ++i) std::memcpy(ramp + i * size, scratch + ((i + offset) % n) * size, (size_t)size);
      FreeBlock(scratch);
    }
  }
  return n;
}

// A stop count of 0 keeps the previous shared ramp, while another unusable definition sets its
// size to 0. Entries are one byte when the current picture is 8-bit and three bytes in the other
// cases.
void BuildGradationRamp(int32_t kind, const GradationDef& def) {
  if ((def.stopWord & 0xFF) == 0) return;
  const vdatadef* p = gCurrentPicture;
  gGradationRampSize = BuildColourRamp(kind, def, gGradationRamp, p && p->bits == 8);
}
const unsigned char* GradationRamp() { return gGradationRamp; }
uint32_t GradationRampSize() { return gGradationRampSize; }

FullCPCTL::FullCPCTL(uint32_t mode, const Colorpctldef* fillMask, const EdRect& b, int32_t angle)
    : bounds(b), fillMask_(fillMask), mode_(mode), angle_(angle) {
  const vdatadef* p = gCurrentPicture;
  writeMode = (uint8_t)WriteModeKey.Get();
  const uint8_t smoothing = EdgeSmoothing.Get();
  // The top bit switches smoothing on and the three bits below it hold the radius: 0xA0 gives 2.
  smoothRadius = (smoothing & 0x80) ? (smoothing >> 4) & 7 : 0;
  const uint8_t fillOpacity = FillOpacity.Get();
  // A set top bit means fully opaque; otherwise the value is a percentage brought to 0..255, so 50
  // becomes 127.
  opacity = (fillOpacity & 0x80) ? 255 : fillOpacity * 255 / 100;
  if (!p) return;
  bytesPerPixel_ = p->bits == 24 ? 3 : 1;
  if (p->bits == 24) {
    colourB = U32At(p->drawColours + 8) & 0xFFFFFF;
    colourA = U32At(p->drawColours + 12) & 0xFFFFFF;
  } else {
    colourB = p->drawColours[22];
    colourA = p->drawColours[23];
  }
  // Grey levels and 24-bit colours can be mixed arithmetically. Palette indexes and one-bit pixels
  // cannot, so without this flag FillSpan replaces whole values.
  if (p->bits == 24 || IsGreyPicture(p)) engineFlags |= kFillBlending;
  if (p->alpha) engineFlags |= kFillOnLayer;
  if (p->alpha && (p->flags & kPictProtectTransparent)) engineFlags |= kFillAlphaLocked;
  boundsWidth_ = bounds.right - bounds.left + 1;
  // A colour a pixel of the picture's width, at bytesPerPixel_ apart: ModeColour writes
  // three bytes at each, so the last takes two more. A one-bit picture's rows are far
  // shorter than that.
  rowColours_ = static_cast<unsigned char*>(
      AllocZeroed(std::max<uint32_t>(p->rowBytes, (uint32_t)p->width * (uint32_t)bytesPerPixel_ + 2)));
}

FullCPCTL::~FullCPCTL() {
  // A tiled fill borrows the caller's image, so its pixels and mask must outlive this object; in
  // the other modes pattern_ is a private copy.
  if (mode_ != kFillTiled) FreeBlock(pattern_.pixels);
  FreeBlock(rowColours_);
}

// Outside tiled mode the image is copied at the depth PatternValue will read: a one-bit pattern
// becomes 0 or 255 per pixel for a blending picture, and an 8-bit one becomes non-zero or zero
// bits for the rest. It answers 0 when memory fails, and the earlier pattern then stays in place.
int32_t FullCPCTL::SetSourceImage(const Colorpctldef& image) {
  if (mode_ == kFillTiled) {
    pattern_ = image;
    return 1;
  }
  const bool eight = (engineFlags & kFillBlending) != 0;
  Colorpctldef made = image;
  // The copy holds pixels only, so the mask pointer is dropped rather than shared with the caller.
  made.flags = 0;
  made.mask = nullptr;
  made.maskRowBytes = 0;
  if ((image.bits == 1 && eight) || (image.bits == 8 && !eight)) {
    made.bits = eight ? 8 : 1;
    made.rowBytes = PlaneRowBytes((int32_t)image.width, made.bits);
  }
  made.planeSize = (uint32_t)made.rowBytes * image.height;
  made.pixels = static_cast<unsigned char*>(AllocZeroed(made.planeSize));
  if (!made.pixels) return 0;
  for (uint32_t y = 0; y < image.height; ++y) {
    const unsigned char* s = image.pixels + (size_t)y * (uint32_t)image.rowBytes;
    unsigned char* d = made.pixels + (size_t)y * (uint32_t)made.rowBytes;
    if (made.bits == image.bits) {
      std::memcpy(d, s, (size_t)std::min(made.rowBytes, image.rowBytes));
    } else if (made.bits == 8) {
      for (uint32_t x = 0; x < image.width; ++x) d[x] = GetBit(s, (int32_t)x) ? 255 : 0;
    } else {
      for (uint32_t x = 0; x < image.width; ++x) PutBit(d, (int32_t)x, s[x] != 0);
    }
  }
  FreeBlock(pattern_.pixels);
  pattern_ = made;
  return 1;
}

uint32_t FullCPCTL::SetColourRamp(int32_t kind, const GradationDef& def) {
  // The cached row colours came from the old ramp. A definition that cannot be used leaves ramp_
  // and rampSize as they were, and the old size is returned.
  rowColoursReady_ = false;
  const uint32_t n = BuildColourRamp(kind, def, ramp_, bytesPerPixel_ == 1);
  if (n) rampSize = n;
  return rampSize;
}

// px and py place the start point as percentages of the bounds. Angles count sixteenths of a
// degree: 1440 is a quarter turn and 5760 a full one. Exact horizontal and vertical directions get
// their own axis_ value, and other angles are reduced to the first quadrant plus the reversed_ and
// mirrored_ flags.
void FullCPCTL::SetGradationPoints(int32_t px, int32_t py, int32_t angle) {
  rowColoursReady_ = false;
  angle_ = angle;
  reversed_ = mirrored_ = false;
  axis_ = 0;
  if (angle == 0 || angle == 2880) {
    axis_ = 1;
    reversed_ = angle == 2880;
  } else if (angle == 1440 || angle == 4320) {
    axis_ = 2;
    reversed_ = angle == 4320;
  } else if (angle > 1440 && angle < 2880) {
    reversed_ = mirrored_ = true;
  } else if (angle > 2880 && angle < 4320) {
    reversed_ = true;
  } else if (angle > 4320 && angle < 5760) {
    mirrored_ = true;
  }
  quadrantAngle_ = angle % 1440;
  const int32_t w = bounds.right - bounds.left + 1, h = bounds.bottom - bounds.top + 1;
  const int32_t x0 = w * px / 100, y0 = h * py / 100;
  // These distances are divisors in RampIndexAt, so a start point on an edge still has to give at
  // least 1.
  distLeft_ = std::max(x0, 1);
  distRight_ = std::max(w - x0, 1);
  distTop_ = std::max(y0, 1);
  distBottom_ = std::max(h - y0, 1);
  distR_ = std::max(std::max(distLeft_, distRight_), std::max(distTop_, distBottom_));
  startX_ = bounds.left + x0;
  startY_ = bounds.top + y0;
  if (axis_ == 1) {
    length_ = w;
  } else if (axis_ == 2) {
    length_ = h;
  } else {
    // The length of an oblique gradation is the diagonal of the bounds projected onto its
    // direction. The sines are fixed point with 16384 as 1, hence the shift by 14. For a square at
    // 45 degrees t and u are both about 720, so a is near 0 and the length is nearly the whole
    // diagonal.
    const int32_t r = std::max((int32_t)SqrtFloor((uint64_t)w * w + (uint64_t)h * h), 1);
    const int32_t t = ArcSinFixed(w * 16384 / r);
    const int32_t u = mirrored_ ? 1440 - quadrantAngle_ : quadrantAngle_;
    sin_ = SinFixed(1440 - u);
    cos_ = CosFixed(1440 - u);
    const int32_t a = t + u <= 1440 ? 1440 - t - u : t + u - 1440;
    length_ = (r * CosFixed(a)) >> 14;
  }
  if (length_ < 1) length_ = 1;
  // The opacity is read from the setting again here, which overwrites an earlier
  // SetOpacityPercent; that call has to come after this one.
  const uint8_t fillOpacity = FillOpacity.Get();
  opacity = (fillOpacity & 0x80) ? 255 : fillOpacity * 255 / 100;
  const vdatadef* p = gCurrentPicture;
  // The start point, the distances and length_ have already been taken from the unclipped bounds.
  // The half-axes below use the clipped ones.
  if (bounds.left < 0) bounds.left = 0;
  if (bounds.top < 0) bounds.top = 0;
  if (p && !(engineFlags & kFillUnclipped)) {
    bounds.right = std::min(bounds.right, p->width - 1);
    bounds.bottom = std::min(bounds.bottom, p->height - 1);
    boundsWidth_ = bounds.right - bounds.left + 1;
  }
  halfAxis1_ = ((bounds.right - bounds.left) / 2) * ((bounds.right - bounds.left) / 2);
  halfAxis2_ = ((bounds.bottom - bounds.top) / 2) * ((bounds.bottom - bounds.top) / 2);
}

void FullCPCTL::SetOpacityPercent(int32_t percent) { opacity = percent * 255 / 100; }
// From here on neither the selection mask nor write modes '8' and '9' hold back a pixel; write
// mode '2' still has its effect.
void FullCPCTL::UseDefaultSpanRoutine() { defaultSpan_ = true; }

int32_t FullCPCTL::RampIndexAt(int32_t x, int32_t y) const {
  const int64_t n = rampSize;
  const int32_t dx = x - startX_, dy = y - startY_;
  int64_t index = 0;
  switch (mode_) {
    case kFillLinear:
      if (axis_ == 1) {
        index = (int64_t)(x - bounds.left) * n / length_;
      } else if (axis_ == 2) {
        index = (int64_t)(y - bounds.top) * n / length_;
      } else {
        int32_t j = x - bounds.left;
        if (mirrored_) j = boundsWidth_ - 1 - j;
        // The distance along the direction is y * cos_ + j * sin_, written as (y + j * sin_ /
        // cos_) * cos_, with cos_ applied on the next line.
        const int64_t along = cos_ ? (int64_t)(y - bounds.top) + (int64_t)j * sin_ / cos_ : 0;
        index = (((int64_t)cos_ * n * along) >> 14) / length_;
      }
      if (index < 0) index = 0;
      if (index > n - 1) index = n - 1;
      // With both flags set, measuring j from the right has already turned the direction round, so
      // no second flip is made.
      if (reversed_ != mirrored_) index = n - 1 - index;
      break;
    case kFillRadial:
      // Multiplying by n squared inside the root keeps the precision that whole-number division
      // would lose. With n = 200, distR_ = 100 and an offset of (30, 40) the index is 100. Pixels
      // beyond distR_ are clamped to the last entry.
      index = SqrtFloor((uint64_t)(n * n * ((int64_t)dx * dx + (int64_t)dy * dy) / ((int64_t)distR_ * distR_)));
      break;
    case kFillElliptical: {
      // bounds under two pixels a side have no half-axis to divide by: taken as 1
      const int32_t d = std::max((bounds.right - bounds.left) / 2, 1);
      const int32_t centreY = bounds.top + (bounds.bottom - bounds.top) / 2;
      // The vertical offset is scaled by the ratio of the half-axes, so the ellipse can be
      // measured as a circle of radius d. The centre is the middle of the bounds, not the start
      // point.
      const int64_t c = (int64_t)(y - centreY) * (y - centreY) * halfAxis1_ / std::max(halfAxis2_, 1);
      const int64_t e = x - bounds.left - d;
      index = (int64_t)SqrtFloor((uint64_t)(c + e * e)) * n / d;
      break;
    }
    case kFillRectangular: {
      int32_t dv, c;
      if (y < startY_) {
        dv = distTop_;
        c = y - bounds.top;
      } else {
        dv = distBottom_;
        c = bounds.bottom - y;
      }
      // The lines from the corners to the start point divide the bounds into four parts, and a
      // pixel is measured from the side its part touches. The index grows from the edge inwards
      // and is turned round on return, so the start point gets entry 0 and the edges the last.
      if (x < bounds.left + distLeft_ * (2 * c + 1) / (2 * dv))
        index = (int64_t)(x - bounds.left) * n / distLeft_;
      else if (x > bounds.right - distRight_ * (2 * c + 1) / (2 * dv))
        index = n * (bounds.right + 1 - x) / distRight_;
      else
        index = (int64_t)c * n / dv;
      index = Clamp((int32_t)index, 0, (int32_t)n - 1);
      return (int32_t)(n - 1 - index);
    }
    case kFillConical: {
      const int32_t a = std::abs(dy), b = std::abs(dx);
      if (a + b == 0) return 0;
      // v / (a + b) stands in for the angle without trigonometry: it runs from 0 straight up
      // through 1 at the left, 2 below and 3 at the right towards 4. Straight left with n = 200,
      // dx = -10 and dy = 0 gives 10 * 200 / 40 = 50.
      int32_t v;
      if (dx < 0) v = dy < 0 ? b : b + 2 * a;
      else v = dy < 0 ? 3 * b + 4 * a : 2 * a + 3 * b;
      index = (int64_t)v * n / (4 * (a + b));
      break;
    }
    case kFillDiamond: {
      const int64_t m = dx < 0 ? distLeft_ : distRight_;
      const int64_t dv = dy < 0 ? startY_ - bounds.top : bounds.bottom - startY_;
      // This is |dy| / dv + |dx| / m over a common denominator, which is 1 on the diamond's
      // outline. With both distances 100, n = 200 and an offset of 25 each way, the index is 100.
      const int64_t sum = (int64_t)std::abs(dy) * m + dv * std::abs(dx);
      if (dv * m == 0) index = 0;
      else index = sum > dv * m ? n : n * sum / (dv * m);
      break;
    }
    default:
      return 0;
  }
  return Clamp((int32_t)index, 0, (int32_t)n - 1);
}

// Answers 0 for a freely writable pixel up to 255 for one that must be kept. Write mode '8' lets
// through only pixels of the background colour and '9' only the others, each still subject to the
// selection mask. The caller must have a current picture and a position inside it.
uint32_t FullCPCTL::Protection(int32_t x, int32_t y) const {
  const vdatadef* p = gCurrentPicture;
  if (defaultSpan_ || (p->flags & kPictMaskEdit)) return 0;
  const bool active = (p->flags & kPictSelectionActive) && p->mask;
  uint32_t maskValue = 0;
  if (active) {
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    maskValue = (p->flags & kPictMask8) ? row[x] : (GetBit(row, x) ? 255 : 0);
  }
  if (writeMode != '8' && writeMode != '9') return maskValue;
  const bool onKey = PixelValue(p, x, y) == p->background;
  if (writeMode == '8') return onKey ? maskValue : 255;
  return onKey ? 255 : maskValue;
}

uint32_t FullCPCTL::PatternValue(int32_t x, int32_t y) const {
  if (!pattern_.pixels || !pattern_.width || !pattern_.height) return 255;
  // The pattern is anchored at the picture's origin, not at the bounds, so neighbouring fills join
  // without a seam. x and y must not be negative; FillSpan clips them first.
  const int32_t px = x % (int32_t)pattern_.width, py = y % (int32_t)pattern_.height;
  const unsigned char* row = pattern_.pixels + (size_t)py * (uint32_t)pattern_.rowBytes;
  if (pattern_.bits == 1) return GetBit(row, px) ? 255 : 0;
  return row[px];
}

// The share of set mask bits in the square around the pixel, times the opacity: with radius 1, six
// of nine set at opacity 255 give 170. Cells outside the mask count as unset, so a shape touching
// the bounds fades there too. Mask cell (0, 0) lies at the top left of the bounds.
int32_t FullCPCTL::Coverage(int32_t x, int32_t y) const {
  if (smoothRadius <= 0 || !fillMask_) return opacity;
  const int32_t r = smoothRadius, side = 2 * r + 1;
  int32_t set = 0;
  for (int32_t j = y - r; j <= y + r; ++j) {
    const int32_t row = j - bounds.top;
    if (row < 0 || row > bounds.bottom - bounds.top || row >= (int32_t)fillMask_->height) continue;
    const unsigned char* bits = fillMask_->pixels + (size_t)row * (uint32_t)fillMask_->rowBytes;
    for (int32_t i = x - r; i <= x + r; ++i) {
      const int32_t col = i - bounds.left;
      if (col < 0 || col >= boundsWidth_ || col >= (int32_t)fillMask_->width) continue;
      set += GetBit(bits, col);
    }
  }
  return set * opacity / (side * side);
}

void FullCPCTL::ModeColour(int32_t x, int32_t y, unsigned char* out) const {
  if (mode_ == kFillColour) {
    out[0] = (unsigned char)colourB;
    out[1] = (unsigned char)(colourB >> 8);
    out[2] = (unsigned char)(colourB >> 16);
    return;
  }
  const int32_t i = RampIndexAt(x, y);
  std::memcpy(out, ramp_ + i * bytesPerPixel_, (size_t)bytesPerPixel_);
}

// Both ends are included. The span is clipped to the picture but not to the bounds, which the
// cached row has to allow for below.
void FullCPCTL::FillSpan(int32_t x1, int32_t y, int32_t x2) {
  vdatadef* p = gCurrentPicture;
  if (!p || y < 0 || y >= p->height) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, p->width - 1);
  const int32_t bpp = bytesPerPixel_;
  unsigned char* row = p->pixels + (size_t)y * p->rowBytes;
  unsigned char* alphaRow = (engineFlags & kFillOnLayer) && p->alpha ? p->alpha + (size_t)y * p->alphaRowBytes : nullptr;
  const unsigned char a[3] = {(unsigned char)colourA, (unsigned char)(colourA >> 8), (unsigned char)(colourA >> 16)};
  // A plain colour at one coverage, where nothing protects a pixel: one blend per byte.
  const bool maskActive = (p->flags & kPictSelectionActive) && p->mask;
  // This repeats the conditions under which Protection would answer 0 for the whole span; a new
  // kind of protection has to be added in both places.
  const bool unprotected = defaultSpan_ || (p->flags & kPictMaskEdit) ||
                           (!maskActive && writeMode != '8' && writeMode != '9');
  // A plain colour, or a horizontal linear ramp, gives the same colours on every row: they
  // are made once for the whole bounds (again if the colour or the bounds change), and where
  // nothing protects a pixel and no pattern or smoothing varies the coverage, a span is one
  // blend of the row at the fill's opacity.
  const bool rowRamp = mode_ == kFillLinear && axis_ == 1 && rowColours_;
  const bool sameRow = (rowRamp || mode_ == kFillColour) && rowColours_;
  // The ramp is not among the compared values. SetColourRamp and SetGradationPoints clear
  // rowColoursReady_ instead, and other code that changes the ramp or the direction must do the
  // same.
  if (sameRow && (!rowColoursReady_ || builtColour_ != colourB || builtBounds_.left != bounds.left ||
                  builtBounds_.right != bounds.right)) {
    const int32_t left = std::max(bounds.left, 0), right = std::min(bounds.right, p->width - 1);
    // The order must be ascending: a plain colour writes three bytes even at one byte per pixel,
    // and the next pixel then overwrites the two extra ones.
    for (int32_t x = left; x <= right; ++x) ModeColour(x, bounds.top, rowColours_ + (size_t)x * bpp);
    rowColoursReady_ = true;
    builtColour_ = colourB;
    builtBounds_ = bounds;
  }
  const bool inBounds = x1 >= bounds.left && x2 <= bounds.right;
  if ((engineFlags & kFillBlending) && !alphaRow && unprotected && sameRow && inBounds &&
      !pattern_.pixels && (smoothRadius <= 0 || !fillMask_)) {
    if (x1 > x2 || opacity <= 0) return;
    const uint32_t c = opacity >= 255 ? 255 : (uint32_t)opacity;
    BlendBytesUniformRow(row + (size_t)x1 * bpp, rowColours_ + (size_t)x1 * bpp, c, (x2 - x1 + 1) * bpp);
    return;
  }
  // Pixels outside the bounds have no colour in the cached row yet. A horizontal ramp does not
  // depend on y, so the entries rewritten inside the bounds keep their values.
  if (rowRamp && !inBounds)
    for (int32_t x = x1; x <= x2; ++x) ModeColour(x, y, rowColours_ + (size_t)x * bpp);
  for (int32_t x = x1; x <= x2; ++x) {
    const uint32_t prot = unprotected ? 0 : Protection(x, y);
    if (prot == 255) continue;
    // Whole values are replaced here: opacity and smoothing play no part, and a pixel protected by
    // less than 255 is written in full.
    if (!(engineFlags & kFillBlending)) {
      uint32_t value;
      if (mode_ == kFillTiled) {
        if (!pattern_.pixels) return;
        const int32_t tx = x % (int32_t)pattern_.width, ty = y % (int32_t)pattern_.height;
        if ((pattern_.flags & 0x1000) && pattern_.mask &&
            !GetBit(pattern_.mask + (size_t)ty * (uint32_t)pattern_.maskRowBytes, tx))
          continue;
        const unsigned char* t = pattern_.pixels + (size_t)ty * (uint32_t)pattern_.rowBytes;
        value = pattern_.bits == 1 ? (uint32_t)GetBit(t, tx) : t[tx];
      } else if (PatternValue(x, y)) {
        unsigned char c[3];
        ModeColour(x, y, c);
        value = c[0];
      } else if (writeMode != '2') {
        // Empty pattern cells take the second colour, except in write mode '2', where they leave
        // the picture showing.
        value = colourA;
      } else {
        continue;
      }
      if (p->bits == 1) PutBit(row, x, (int32_t)(value & 1));
      else row[x] = (unsigned char)value;
      continue;
    }
    int32_t g = Coverage(x, y);
    unsigned char c[3] = {0, 0, 0};
    unsigned char* d = row + (size_t)x * bpp;
    if (mode_ == kFillTiled) {
      if (!pattern_.pixels) return;
      const int32_t tx = x % (int32_t)pattern_.width, ty = y % (int32_t)pattern_.height;
      std::memcpy(c, pattern_.pixels + (size_t)ty * (uint32_t)pattern_.rowBytes + (size_t)tx * bpp, (size_t)bpp);
      if ((pattern_.flags & 0x1000) && pattern_.mask) {
        // In a blending picture the tile's mask is read as one byte per pixel and scales the
        // coverage, so g = 200 with m = 128 becomes 100. The branch above reads it as single bits.
        const int32_t m = pattern_.mask[(size_t)ty * (uint32_t)pattern_.maskRowBytes + tx];
        if (m == 0) continue;
        g = g * m / 255;
      }
    } else {
      const uint32_t v = pattern_.pixels ? PatternValue(x, y) : 255;
      if (writeMode == '2' && v == 0) continue;
      unsigned char mc[3];
      if (rowRamp) std::memcpy(mc, rowColours_ + (size_t)x * bpp, 3);
      else ModeColour(x, y, mc);
      // In write mode '2' a partial pattern value mixes the fill colour with the pixel already
      // there, in the other modes with the second colour.
      const unsigned char* base = writeMode == '2' ? d : a;
      if (v == 255) {
        std::memcpy(c, mc, 3);
      } else if (v == 0) {
        std::memcpy(c, a, 3);
      } else {
        for (int32_t k = 0; k < bpp; ++k) c[k] = (unsigned char)((base[k] * (255 - v) + mc[k] * v) / 255);
      }
    }
    if (alphaRow) {
      const uint32_t h = alphaRow[x];
      const bool locked = (engineFlags & kFillAlphaLocked) != 0;
      if (g == 0 || (h == 0 && locked)) continue;
      // The combined coverage of fill and layer: 128 over 128 gives 256 - 64 = 192.
      const uint32_t newAlpha = (uint32_t)g + h - (uint32_t)g * h / 255;
      unsigned char over[3];
      for (int32_t k = 0; k < bpp; ++k) over[k] = ColourOverCoverage(d[k], h, c[k], newAlpha, (uint32_t)g);
      // The stored alpha changes where the pixel was wholly transparent, or anywhere when
      // kFillRaiseAllAlpha is set; a locked layer keeps its alpha.
      if (!locked && (h == 0 || (engineFlags & kFillRaiseAllAlpha))) alphaRow[x] = (unsigned char)newAlpha;
      const uint32_t o = 255 - prot;
      for (int32_t k = 0; k < bpp; ++k)
        d[k] = prot == 0 ? over[k] : (unsigned char)((over[k] * o + d[k] * (255 - o)) / 255);
    } else {
      // Protection and coverage become one weight out of 255 * 255 = 65025, so there is a single
      // rounding. With no protection, g = 128 turns 0 under a colour of 200 into 100.
      const uint32_t w = (255 - prot) * (uint32_t)g;
      if (w == 0) continue;
      for (int32_t k = 0; k < bpp; ++k)
        d[k] = w == 65025 ? c[k] : (unsigned char)((d[k] * (65025 - w) + c[k] * w) / 65025);
    }
  }
}

// Hands each run of set bits to FillSpan and answers the number of rows scanned, or 0 when there
// is no mask or picture. A row of bits 0111 gives one span from bounds.left + 1 to bounds.left +
// 3.
int32_t FullCPCTL::FillMaskedRows() {
  if (!fillMask_ || !fillMask_->pixels || !gCurrentPicture) return 0;
  const int32_t rows = std::min(bounds.bottom - bounds.top + 1, (int32_t)fillMask_->height);
  const int32_t width = std::min(boundsWidth_, (int32_t)fillMask_->width);
  for (int32_t r = 0; r < rows; ++r) {
    const unsigned char* bits = fillMask_->pixels + (size_t)r * (uint32_t)fillMask_->rowBytes;
    for (int32_t j = 0; j < width;) {
      if (!GetBit(bits, j)) {
        ++j;
        continue;
      }
      const int32_t first = j;
      while (j < width && GetBit(bits, j)) ++j;
      FillSpan(bounds.left + first, bounds.top + r, bounds.left + j - 1);
    }
  }
  return rows;
}

void FullCPCTL::FillGradation() {
  if (!gCurrentPicture || mode_ == kFillTiled) return;
  const int32_t saved = smoothRadius;
  // The whole bounds are filled whatever the mask holds, so smoothing, which would thin the
  // coverage by the mask's bits, is off for the duration.
  smoothRadius = 0;
  for (int32_t y = bounds.top; y <= bounds.bottom; ++y) FillSpan(bounds.left, y, bounds.right);
  smoothRadius = saved;
}

// ---- polygon scan conversion ------------------------------------------------------------

ScanHatch::ScanHatch(int32_t count, const int16_t* points, SpanCallback callback) : callback_(callback) {
  const vdatadef* p = gCurrentPicture;
  if (!p || count < 2) return;
  struct Edge {
    int32_t xTop, yTop, xBottom, yBottom;
  };
  std::vector<Edge> edges;
  int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x0 = points[2 * i], y0 = points[2 * i + 1];
    const int32_t j = (i + 1) % count;
    const int32_t x1 = points[2 * j], y1 = points[2 * j + 1];
    top = std::min(top, y0);
    bottom = std::max(bottom, y0);
    left = std::min(left, x0);
    right = std::max(right, x0);
    if (y0 == y1) continue;  // horizontal sides add no crossing
    // Edges are stored from top to bottom, so the divisor in xAt is positive.
    edges.push_back(y0 < y1 ? Edge{x0, y0, x1, y1} : Edge{x1, y1, x0, y0});
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, p->height - 1);
  if (top > bottom || bottom - top + 1 >= 9999 || edges.empty()) return;
  bounds = EdRect{left, right, top, bottom};
  // Column 0 of the mask is firstColumn, which differs from bounds.left when the shape begins left
  // of the picture: bounds keeps the unclipped left and right.
  firstColumn = std::max(left, 0);
  const int32_t maskWidth = std::min(right, p->width - 1) - firstColumn + 1;
  if (maskWidth < 1) return;
  if (!callback_) {
    mask.bits = 1;
    mask.width = (uint32_t)maskWidth;
    mask.height = (uint32_t)(bottom - top + 1);
    mask.rowBytes = PlaneRowBytes(maskWidth, 1);
    mask.planeSize = (uint32_t)mask.rowBytes * mask.height;
    mask.pixels = static_cast<unsigned char*>(AllocZeroed(mask.planeSize));
    if (!mask.pixels) return;
  }
  auto xAt = [](const Edge& e, int32_t y) {
    const int32_t dy = e.yBottom - e.yTop, dx = e.xBottom - e.xTop;
    // Rounds to the nearest column on the absolute distance, so left- and right-leaning edges
    // mirror each other: a step of 1.5 becomes 2 either way, giving 0 + 2 or 3 - 2.
    const int32_t step = (2 * (y - e.yTop) * std::abs(dx) + dy) / (2 * dy);
    return dx < 0 ? e.xTop - step : e.xTop + step;
  };
  bool any = false;
  std::vector<int32_t> xs;
  // Each row is scanned twice, with edges taken as covering [top, bottom) and (top, bottom],
  // and both span sets are drawn: the first alone would lose bottom rows, the second top
  // rows; each is even-odd on its own.
  for (int32_t y = top; y <= bottom; ++y)
    for (int pass = 0; pass < 2; ++pass) {
      xs.clear();
      for (const Edge& e : edges)
        if (pass == 0 ? (y >= e.yTop && y < e.yBottom) : (y > e.yTop && y <= e.yBottom)) xs.push_back(xAt(e, y));
      // Taking an edge at only one of its ends counts a shared corner correctly, so a closed
      // outline gives an even number of crossings and the pairs below are complete. Ordinary rows
      // come out of both passes, so a callback sees them twice, while setting a mask bit again
      // changes nothing.
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        Span(xs[k], y, xs[k + 1]);
        any = true;
      }
    }
  if (!any && mask.pixels) {
    FreeBlock(mask.pixels);
    mask.pixels = nullptr;
  }
}

void ScanHatch::Span(int32_t x1, int32_t y, int32_t x2) {
  const vdatadef* p = gCurrentPicture;
  if (x1 > x2) std::swap(x1, x2);
  if (x2 < 0 || x1 > p->width - 1) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, p->width - 1);
  if (callback_) {
    callback_(x1, y, x2);
    return;
  }
  if (!mask.pixels) return;
  unsigned char* row = mask.pixels + (size_t)(y - bounds.top) * (uint32_t)mask.rowBytes;
  // Crossings lie between the outline's left and right, so after clipping the column stays within
  // the mask's width.
  for (int32_t x = x1; x <= x2; ++x) PutBit(row, x - firstColumn, 1);
}

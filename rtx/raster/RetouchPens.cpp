/*
 * Four pens whose dabs rework pixels that are already there. BuildTip and BeginStroke set up the
 * tip and the stroke's limits; each Dab then clips the tip's box to the picture, passes over fully
 * masked pixels and writes to the target plane. Blur and lighten/darken sum a coverage per pixel
 * over the stroke and compute the result afresh from the pixel as it was before the stroke, so
 * overlapping dabs strengthen the effect up to a limit without compounding it. Smudge and copy
 * read the current pixels instead, and smudge carries a sample from dab to dab.
 */
#include "rtx/raster/RetouchPens.h"

#include <algorithm>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/UndoTiles.h"

// BlurAt divides by the sum of these weights as a literal 85, so a changed weight needs a changed
// divisor there.
const uint8_t WaterBlurKernel[5][5] = {
    {3, 3, 3, 3, 3}, {3, 4, 4, 4, 3}, {3, 4, 5, 4, 3}, {3, 4, 4, 4, 3}, {3, 3, 3, 3, 3},
};

namespace {

constexpr uint32_t kPictChanged = 0xA0000000u;

// A percent setting whose bit 7 switches it off: 100 when off, else held to 100.
uint32_t PercentSetting(uint8_t value) { return (value & 0x80) ? 100 : std::min<uint32_t>(value, 100); }

// Bytes per row of the coverage plane: the width rounded up to a multiple of 4, so 10 gives 12.
// The dabs index StrokeCoverage's plane with it, so the two layouts must agree.
uint32_t CoverageRow() { return (uint32_t)((gCurrentPicture->width + 3) & ~3); }

// Starts a retouching stroke: no fade, whatever the picture's pen options say.
void NoFade(uint32_t* flags, uint32_t* length) {
  *flags &= ~kPenFade;
  *length = 0;
}

}  // namespace

// ---- blur ----

WaterPen::WaterPen() = default;

// The opacity setting is worked into the tip itself, so Dab needs no further factor for it. Bit 7
// set, or 100 and more, leaves the base tip as built.
bool WaterPen::BuildTip() {
  if (!PenHeadBase::BuildTip()) return false;
  const uint8_t setting = FillOpacity.Get();
  if ((setting & 0x80) || setting >= 100 || d_.depth != 8) return true;
  for (uint32_t y = 0; y < d_.tipHeight; ++y) {
    unsigned char* row = d_.tip + (size_t)y * d_.tipRowBytes;
    // The division rounds down: 50 % turns 200 into 100, while 10 % turns 9 into 0, a value Dab
    // skips.
    for (uint32_t x = 0; x < d_.tipWidth; ++x) row[x] = (unsigned char)(setting * row[x] / 100);
  }
  return true;
}

void WaterPen::BeginStroke() {
  PenHeadBase::BeginStroke();
  // Comes after the base call, so that it has the last word on the fade flag and length.
  NoFade(&flags_, &strokeLength_);
}

uint32_t WaterPen::BlurAt(int32_t x, int32_t y) const {
  const vdatadef* p = gCurrentPicture;
  const uint32_t bpp = bytesPerPixel_;
  // All samples come from the picture before the stroke, so the result does not depend on which
  // neighbours earlier dabs have already blurred.
  const unsigned char* centre = PixelBeforeStroke(x, y);
  uint32_t sum[3] = {};
  for (int32_t j = -2; j <= 2; ++j)
    for (int32_t i = -2; i <= 2; ++i) {
      const int32_t sx = x + i, sy = y + j;
      const bool inside = sx >= 0 && sy >= 0 && sx < p->width && sy < p->height;
      // Standing in the centre pixel keeps the total weight at 85 along the edges, so a border
      // pixel is not darkened by missing neighbours.
      const unsigned char* q = inside ? PixelBeforeStroke(sx, sy) : centre;
      const uint32_t w = WaterBlurKernel[j + 2][i + 2];
      for (uint32_t k = 0; k < bpp; ++k) sum[k] += w * q[k];
    }
  uint32_t value = 0;
  // An even area is unchanged: 85 * 200 / 85 is 200 again. Byte k of the pixel goes to bits 8k and
  // up, and a grey picture fills the lowest byte alone.
  for (uint32_t k = 0; k < bpp; ++k) value |= (sum[k] / 85) << (8 * k);
  return value;
}

void WaterPen::Dab(int32_t x, int32_t y) {
  if (!d_.tip || !target_ || d_.depth != 8) return;
  if (!AdvanceDab()) return;
  unsigned char* coverage = StrokeCoverage(0);
  if (!coverage) return;
  const int32_t w = (int32_t)d_.tipWidth, h = (int32_t)d_.tipHeight;
  DabBox box;
  // The box is the part of the tip that lies on the picture: left and top are picture coordinates,
  // skipX and skipY the tip cell that lands there.
  if (!ClipDab(x - w / 2, y - h / 2, w, h, &box)) return;
  gCurrentPicture->flags |= kPictChanged;
  const uint32_t opacity = (uint32_t)std::clamp(strokeOpacity_, 0, 255);
  const uint32_t row = CoverageRow();
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t py = box.top + j;
    const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes + box.skipX;
    unsigned char* cov = coverage + (size_t)py * row;
    for (int32_t i = 0; i < box.width; ++i) {
      const uint32_t t = tip[i];
      const int32_t px = box.left + i;
      // Coverage at the limit cannot grow, so the pixel already has its final blur. If the opacity
      // falls during the stroke, pixels covered more strongly before keep what they have.
      if (!t || cov[px] >= opacity) continue;
      const uint32_t m = routines_.maskTest(px, py);
      // Tested before the coverage is written, so a fully masked pixel gathers none.
      if (m == 255) continue;
      // Coverage 200 plus a tip value of 80 stops at an opacity of 255; the limit also keeps the
      // sum within a byte.
      const uint32_t c = std::min<uint32_t>(cov[px] + t, opacity);
      cov[px] = (unsigned char)c;
      // The blur changes colours only: a layer's transparency stays as it is.
      const unsigned char* before = PixelBeforeStroke(px, py);
      // The blend starts from the pixel before the stroke and uses the summed coverage c, not this
      // dab's t: each dab replaces the earlier result rather than blurring it again.
      const uint32_t base = bytesPerPixel_ == 3 ? ReadRgb(before) : before[0];
      unsigned char out[4];
      WriteRgb(out, routines_.blendValueWeighted(base, m, BlurAt(px, py), c));
      routines_.copyPixel(TargetPixelAt(px, py), out);
    }
  }
}

// ---- lighten and darken ----

DarkLightPen::DarkLightPen(int32_t lighten) : lighten_(lighten) {}

bool DarkLightPen::BuildTip() {
  // Cleared first, so that a failed build or another depth leaves 0, which makes the limit in Dab
  // 0 as well.
  tipMaximum_ = 0;
  if (!PenHeadBase::BuildTip()) return false;
  if (d_.depth != 8) return true;
  const uint32_t s = PercentSetting(DarkLightStrength.Get());
  for (uint32_t y = 0; y < d_.tipHeight; ++y) {
    unsigned char* row = d_.tip + (size_t)y * d_.tipRowBytes;
    for (uint32_t x = 0; x < d_.tipWidth; ++x) {
      // With s = 50 a full tip value gives 50 * 32640 / 25500 = 64. The largest result is 128, so
      // it fits the byte.
      row[x] = (unsigned char)(s * (row[x] * 128u) / 25500);
      tipMaximum_ = std::max<int32_t>(tipMaximum_, row[x]);
    }
  }
  return true;
}

void DarkLightPen::BeginStroke() {
  PenHeadBase::BeginStroke();
  NoFade(&flags_, &strokeLength_);
  uint32_t percent = 100;
  // A negative axis value leaves 100 %; otherwise the low seven bits count, held to 100.
  if ((flags_ & kPenOpacityFromSecondAxis) && gStrokePressure.tangential >= 0)
    percent = std::min<uint32_t>((uint32_t)gStrokePressure.tangential & 0x7F, 100);
  opacityPercent_ = (uint8_t)percent;
  // 50 % becomes 127. With opacity by pressure the stroke starts at 0, and dabs change nothing
  // until strokeOpacity_ has been raised.
  strokeOpacity_ = (flags_ & kPenOpacityByPressure) ? 0 : (int32_t)(percent * 255 / 100);
}

void DarkLightPen::Dab(int32_t x, int32_t y) {
  if (!d_.tip || !target_ || d_.depth != 8) return;
  if (!AdvanceDab()) return;
  // The most this stroke may shift a channel, however often its dabs overlap: a tip maximum of 128
  // at opacity 127 gives 63.
  const uint32_t limit = (uint32_t)tipMaximum_ * (uint32_t)std::clamp(strokeOpacity_, 0, 255) / 255;
  unsigned char* coverage = StrokeCoverage(0);
  if (!limit || !coverage) return;
  const int32_t w = (int32_t)d_.tipWidth, h = (int32_t)d_.tipHeight;
  DabBox box;
  if (!ClipDab(x - w / 2, y - h / 2, w, h, &box)) return;
  gCurrentPicture->flags |= kPictChanged;
  const uint32_t row = CoverageRow();
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t py = box.top + j;
    const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes + box.skipX;
    unsigned char* cov = coverage + (size_t)py * row;
    for (int32_t i = 0; i < box.width; ++i) {
      const uint32_t v = tip[i];
      const int32_t px = box.left + i;
      if (!v || cov[px] >= limit) continue;
      const uint32_t m = routines_.maskTest(px, py);
      if (m == 255) continue;
      const uint32_t c = std::min(limit, cov[px] + v);
      cov[px] = (unsigned char)c;
      // A partial mask weakens the shift but not the stored coverage: c = 63 under m = 128 gives
      // 63 * 127 / 255 = 31.
      const int32_t b = (int32_t)(m ? c * (255 - m) / 255 : c);
      if (!b) continue;
      const unsigned char* before = PixelBeforeStroke(px, py);
      unsigned char* pixel = TargetPixelAt(px, py);
      // The whole shift is applied to the old value, equally in each channel, and held to the byte
      // range: 240 lightened by 31 ends at 255.
      for (uint32_t k = 0; k < bytesPerPixel_; ++k)
        pixel[k] = (unsigned char)std::clamp(before[k] + (lighten_ ? b : -b), 0, 255);
    }
  }
}

// ---- smudge ----

void SpreadPen::BeginStroke() {
  PenHeadBase::BeginStroke();
  NoFade(&flags_, &strokeLength_);
  const uint8_t setting = SmudgeStrength.Get();
  // Switched off means 0 here, unlike PercentSetting, which gives 100. A setting of 60 becomes
  // 153.
  strength_ = (setting & 0x80) ? 0 : (int32_t)(std::min<uint32_t>(setting, 100) * 255 / 100);
  // Without a sample Dab does nothing, so a stroke cannot begin with colour left from the last
  // one.
  sample_.clear();
}

void SpreadPen::TakeSample(int32_t x, int32_t y) {
  sample_.clear();
  const vdatadef* p = gCurrentPicture;
  // Returning with the sample empty is also what keeps Dab off other depths, as it does not test
  // the depth itself.
  if (!p || !d_.tip || !target_ || d_.depth != 8) return;
  const int32_t w = (int32_t)d_.tipWidth, h = (int32_t)d_.tipHeight;
  const uint32_t bpp = bytesPerPixel_;
  sample_.resize((size_t)w * h * bpp);
  const bool layer = (flags_ & kPenTransparencyTarget) && p->alpha;
  // Its being empty tells Dab that no transparency is carried, so it must be reset with each
  // sample.
  sampleAlpha_.assign(layer ? (size_t)w * h : 0, 0);
  sampleWidth_ = w;
  sampleHeight_ = h;
  for (int32_t i = 0; i < h; ++i)
    for (int32_t j = 0; j < w; ++j) {
      // Beyond the edge the border pixel repeats: a tip 9 wide at x = 2 starts at column -2, which
      // reads column 0.
      const int32_t sx = std::clamp(x - w / 2 + j, 0, p->width - 1);
      const int32_t sy = std::clamp(y - h / 2 + i, 0, p->height - 1);
      std::memcpy(&sample_[((size_t)i * w + j) * bpp], VisiblePixelAt(sx, sy), bpp);
      if (layer) sampleAlpha_[(size_t)i * w + j] = p->alpha[(size_t)sy * p->alphaRowBytes + sx];
    }
}

const unsigned char* SpreadPen::VisiblePixelAt(int32_t x, int32_t y) const {
  // A fully transparent layer pixel holds no colour of its own: what shows there is the
  // picture as displayed.
  const vdatadef* p = gCurrentPicture;
  // The displayed picture stands in just when the layer's own 24-bit pixels are being painted; if
  // it gives no pixel, the plane's own is used.
  if ((flags_ & kPenTransparencyTarget) && p->alpha && bytesPerPixel_ == 3 && target_ == p->pixels &&
      p->alpha[(size_t)y * p->alphaRowBytes + x] == 0)
    if (const unsigned char* shown = ComposedPixelAt(p, x, y)) return shown;
  return TargetPixelAt(x, y);
}

// Sample and tip are walked with the same cell numbers, so the tip must keep the size it had in
// TakeSample.
void SpreadPen::Dab(int32_t x, int32_t y) {
  if (!AdvanceDab() || sample_.empty() || !d_.tip) return;
  DabBox box;
  if (!ClipDab(x - sampleWidth_ / 2, y - sampleHeight_ / 2, sampleWidth_, sampleHeight_, &box)) return;
  gCurrentPicture->flags |= kPictChanged;
  const uint32_t opacity = (uint32_t)std::clamp(strokeOpacity_, 0, 255);
  const uint32_t bpp = bytesPerPixel_;
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t py = box.top + j;
    const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes + box.skipX;
    for (int32_t i = 0; i < box.width; ++i) {
      const int32_t px = box.left + i;
      const uint32_t m = routines_.maskTest(px, py);
      if (m == 255) continue;
      // No coverage is kept here: each dab acts again on what it finds, which is what drags colour
      // along.
      const uint32_t t = tip[i] * opacity / 255;
      if (!t) continue;
      // The stronger the smudge, the less is picked up: at t = 255 a strength of 153 gives k =
      // 102, and 255 gives 0, so the first colour is carried on unchanged.
      const uint32_t k = 255 - t * (uint32_t)strength_ / 255;
      const size_t at = (size_t)(box.skipY + j) * sampleWidth_ + box.skipX + i;
      unsigned char* sample = &sample_[at * bpp];
      unsigned char* pixel = TargetPixelAt(px, py);
      // Read before the sample is blended below: the pixel must get the colour the finger arrived
      // with, not one already mixed with itself.
      const uint32_t colour = bpp == 3 ? ReadRgb(sample) : sample[0];
      const unsigned char* seen = VisiblePixelAt(px, py);
      const uint32_t current = bpp == 3 ? ReadRgb(seen) : seen[0];
      // The finger picks up k of what it passes over and leaves t of what it carried.
      routines_.blendInPlace(sample, current, k);
      if (sampleAlpha_.empty()) {
        routines_.blendInPlaceWeighted(pixel, m, colour, t);
        continue;
      }
      // On a layer the finger carries transparency too; a locked transparency keeps every
      // transparent pixel as it is and every alpha value unchanged.
      unsigned char* alpha = gCurrentPicture->alpha + (size_t)py * gCurrentPicture->alphaRowBytes + px;
      // Saved for the same reason as the colour: the next line changes the carried value.
      const unsigned char carried = sampleAlpha_[at];
      BlendBytePixel(&sampleAlpha_[at], *alpha, k);
      const bool locked = (flags_ & kPenLockTransparency) != 0;
      if (*alpha == 0 && locked) continue;
      if (!locked) BlendBytePixel(alpha, carried, t);
      routines_.blendInPlaceWeighted(pixel, m, colour, t);
    }
  }
}

// ---- quick copy ----

void DuplicatePen::Dab(int32_t x, int32_t y) {
  vdatadef* p = gCurrentPicture;
  if (!p || !d_.tip || !target_) return;
  const int32_t w = (int32_t)d_.tipWidth, h = (int32_t)d_.tipHeight;
  DabBox box;
  if (!ClipDab(x - w / 2, y - h / 2, w, h, &box)) return;
  // AdvanceDab is asked just when one of these options is on, and after the clipping, so a dab
  // wholly off the picture does not reach it.
  if ((flags_ & (kPenFade | kPenOpacityByPressure | kPenSizeByPressure | kPenOpacityFloorByPressure)) && !AdvanceDab())
    return;
  const uint32_t opacity = (uint32_t)std::clamp(strokeOpacity_, 0, 255);
  if (!opacity) return;
  p->flags |= kPictChanged;
  const auto sourceInside = [p](int32_t sx, int32_t sy) { return sx >= 0 && sy >= 0 && sx < p->width && sy < p->height; };
  if (d_.depth != 8) {
    // Indexed and 1-bit pictures copy the source where the tip is set.
    for (int32_t j = 0; j < box.height; ++j) {
      const int32_t py = box.top + j;
      // The tip is one bit per cell here, so skipX cannot be added to the byte pointer and goes
      // into GetBit instead.
      const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes;
      unsigned char* row = target_ + (size_t)py * (uint32_t)targetRowBytes_;
      const int32_t sy = py + offsetY_;
      for (int32_t i = 0; i < box.width; ++i) {
        const int32_t px = box.left + i, sx = px + offsetX_;
        // There is no blending at these depths: a partly masked pixel is copied whole, and 255
        // alone holds it back.
        if (!GetBit(tip, box.skipX + i) || !sourceInside(sx, sy) || routines_.maskTest(px, py) == 255) continue;
        const unsigned char* source = target_ + (size_t)sy * (uint32_t)targetRowBytes_;
        if (bitTarget_) PutBit(row, px, GetBit(source, sx));
        else row[px] = source[sx];
      }
    }
    return;
  }
  unsigned char* coverage = StrokeCoverage(0);
  if (!coverage) return;
  // The source is the edited plane itself, so the copy picks up what it has just laid; with
  // the merged choice, the picture as displayed (all visible layers) when it has layers, also
  // while a layer is painted.
  const bool merged = sampleMerged_ && bytesPerPixel_ == 3 && target_ == p->pixels && ComposedPixelAt(p, 0, 0);
  const uint32_t row = CoverageRow();
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t py = box.top + j, sy = py + offsetY_;
    const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes + box.skipX;
    unsigned char* cov = coverage + (size_t)py * row;
    for (int32_t i = 0; i < box.width; ++i) {
      const uint32_t t = tip[i];
      const int32_t px = box.left + i, sx = px + offsetX_;
      // The merged picture is the document's: its points lie beyond a layer's edges too.
      if (!t || (!merged && !sourceInside(sx, sy))) continue;
      const uint32_t m = routines_.maskTest(px, py);
      if (m == 255) continue;
      uint32_t c = cov[px];
      // A pixel at the limit is still painted, since its source may differ from the last dab's.
      // Coverage does not fall either: 200 stays 200 when the opacity drops to 100.
      if (c < opacity) {
        c = std::min(c + t, opacity);
        cov[px] = (unsigned char)c;
      }
      const unsigned char* source =
          merged ? ComposedPixelAt(p, sx, sy) : target_ + (size_t)sy * (uint32_t)targetRowBytes_ + (size_t)sx * bytesPerPixel_;
      if (!source) continue;
      // A copy of its own, because the source may lie in the plane being painted; a grey pixel
      // fills the first byte and leaves the rest 0.
      unsigned char colour[4] = {};
      std::memcpy(colour, source, bytesPerPixel_);
      PaintColourFromCoverage(px, py, m, c, colour);
    }
  }
}

/*
 * Lays spray and pencil strokes on the current picture. The dot spray draws random offsets for
 * each dab and sends each kept dot to PlaceDot; the airbrush stamps one prepared soft tip; the
 * pencil sets single pixels. The spray pens take their flags from the picture again at
 * BeginStroke, which also sets the spacing and opacity their dabs use, so it must run before Dab.
 * Where a stroke coverage plane exists, it records how much paint a pixel has had. The pencil
 * begins its stroke in its constructor.
 */
#include "rtx/raster/SprayPens.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/UndoTiles.h"

namespace {

// Rows of a bristle dot, bits from the most significant: sizes 1-3 a square from the first
// row, size 4 the rounded dot from the fourth.
constexpr uint8_t kBristleDotShapes[7] = {0xF0, 0xF0, 0xF0, 0x60, 0xF0, 0xF0, 0x60};

uint32_t SprayFlagsWord(const vdatadef* p) {
  uint16_t word;
  std::memcpy(&word, p->drawColours + 30, 2);
  return word;
}

// The spray tips take the spray flags word for the low bits of their flags; pictures that
// are neither 24-bit nor grey do not fade.
uint32_t WithSprayFlags(uint32_t flags, const vdatadef* p) {
  // The low 20 bits are replaced and the rest kept: 0xABC12345 with the word 0x8002 becomes
  // 0xABC08002.
  flags = (flags & ~0xFFFFFu) | SprayFlagsWord(p);
  return PenWorksInBytes(p) ? flags : flags & ~kPenFade;
}

}  // namespace

int32_t HeldSpraySize() { return std::clamp<int32_t>(SpraySize.Get(), 1, 255); }

BrushPen::BrushPen() {
  if (const vdatadef* p = gCurrentPicture) flags_ = WithSprayFlags(0, p);
  SetPixelCellSize();
}

bool BrushPen::BuildTip() {
  FreeWorkingImages();
  // Depth 8 lets PlaceDot work through the coverage plane; depth 1 makes it write plain colours.
  d_.depth = PenWorksInBytes(gCurrentPicture) ? 8 : 1;
  d_.pattern = nullptr;  // solid: the basic colour everywhere
  return true;
}

void BrushPen::BeginStroke() {
  PenHeadBase::BeginStroke();
  const vdatadef* p = gCurrentPicture;
  if (!p) return;
  flags_ = WithSprayFlags(flags_, p);
  // The spray's gradation colour is its own (bit 0 of the spray flags).
  if ((flags_ & kPenGradation) && !(flags_ & kPenEraser)) BuildStrokeGradationTable(p);
  dotSize_ = std::clamp<int32_t>(DotSizeSetting.Get() + 1, 1, 4);
  const int32_t size = HeldSpraySize();
  dotRange_ = size;
  // At -1 AdvanceDab leaves the range alone, unless a tablet pressure is taken below.
  smoothedPressure_ = -1;
  pressureLatch_ = 0;
  if ((flags_ & kPenSizeByPressure) && PenTabletActive()) {
    int32_t pressure = gStrokePressure.pressure;
    if (flags_ & kPenInvertPressure) pressure = 255 - pressure;
    // Size 50 at pressure 128 gives 128 * 49 / 255 + 1 = 25; pressure 0 still leaves a range of 1.
    dotRange_ = pressure * (size - 1) / 255 + 1;
    smoothedPressure_ = gStrokePressure.pressure;
  }
  SetDotRange(dotRange_);
  SetSpacing(SpraySpacing.Get());
  const uint32_t density = std::min<uint32_t>(SprayDensity.Get(), 100);
  // Density 50 caps the stroke at 127. Under opacity by pressure it starts at 0, and PlaceDot adds
  // no coverage until it is raised.
  strokeOpacity_ = (flags_ & kPenOpacityByPressure) ? 0 : (int32_t)(density * 255 / 100);
  opacityPercent_ = (uint8_t)density;
}

void BrushPen::SetDotRange(int32_t range) {
  dotRange_ = std::clamp(range, 1, 255);
  // Range 10 gives 32767 / 20 = 1638, so a raw random value of up to 32767 comes out as at most
  // 20; Dab subtracts the range and gets -10 to 10.
  SetNextRandomDivisor(32767 / (2 * dotRange_));
}

int32_t BrushPen::AdvanceDab() {
  if ((flags_ & kPenSizeByPressure) && smoothedPressure_ > 0 && gStrokePressure.pressure != smoothedPressure_) {
    const int32_t value = SmoothStrokePressure(&smoothedPressure_, &pressureLatch_, flags_, 10);
    SetDotRange(value * (HeldSpraySize() - 1) / 255 + 1);
  }
  return PenHeadBase::AdvanceDab();
}

int32_t BrushPen::DotsPerDab() const {
  // Density 100 tries 60 dots and 50 tries 30, or 15 with random sizes; density 1 rounds down to
  // none.
  int32_t n = (int32_t)std::min<uint32_t>(SprayDensity.Get(), 100) * 60 / 100;
  if (flags_ & kSprayRandomSizes) n /= 2;
  return n;
}

void BrushPen::Dab(int32_t x, int32_t y) {
  if (!target_ || !AdvanceDab()) return;
  // Read after AdvanceDab, which may have changed the range.
  const int32_t range = dotRange_;
  const int32_t n = DotsPerDab();
  for (int32_t k = 0; k < n; ++k) {
    const int32_t dx = ((flags_ & kSprayBunched) ? NextRandomAveraged() : NextRandom()) - range;
    const int32_t dy = ((flags_ & kSprayBunched) ? NextRandomAveraged() : NextRandom()) - range;
    uint32_t v = 255;
    if (flags_ & kSpraySquare) {
      // Range 10 with offsets 5 and 2 gives 5 * 255 / 10 = 127. The maximum with 0 catches offsets
      // that rounding puts beyond the range.
      if (flags_ & kSpraySoftDots) v = (uint32_t)std::max(0, (range - std::max(std::abs(dx), std::abs(dy))) * 255 / range);
    } else {
      const int32_t d2 = dx * dx + dy * dy;
      // Offsets outside the circle are dropped, not drawn again, so a round dab may lay fewer dots
      // than n.
      if (d2 > range * range) continue;
      // Strength falls with the squared distance from 85 at the centre: range 10 and d2 25 give 85
      // - 21 = 64. One dot alone stays faint; overlapping dots add up.
      if (flags_ & kSpraySoftDots) v = (uint32_t)(85 - d2 * 85 / (range * range));
    }
    if (v) PlaceDot(x + dx, y + dy, v);
  }
  gCurrentPicture->flags |= (gCurrentPicture->flags & kPictMaskEdit) ? 0x60000000u : 0xA0000000u;
}

void BrushPen::PlaceDot(int32_t x, int32_t y, uint32_t value) {
  vdatadef* p = gCurrentPicture;
  const int32_t size = dotSize_;
  DabBox box;
  // A dot cut by an edge is left out whole, so the loops below need no bounds tests.
  if (!ClipDab(x, y, size, size, &box) || box.width != size || box.height != size) return;
  const uint8_t* shape = kBristleDotShapes + (size == 4 ? 3 : 0);
  unsigned char* coverage = StrokeCoverage(0);
  const uint32_t coverageRow = (uint32_t)((p->width + 3) & ~3);
  const uint32_t opacity = (uint32_t)std::clamp(strokeOpacity_, 0, 255);
  for (int32_t j = 0; j < size; ++j) {
    for (int32_t i = 0; i < size; ++i) {
      if (!(shape[j] & (0x80 >> i))) continue;
      const int32_t px = x + i, py = y + j;
      unsigned char* cov = coverage ? coverage + (size_t)py * coverageRow + px : nullptr;
      if (cov && *cov >= opacity) continue;
      const uint32_t m = routines_.maskTest(px, py);
      if (m == 255) continue;
      if (d_.writeMode == '2' && !PatternAt(px, py)) continue;
      // Without coverage the dot is written in full: neither value nor a partial mask value
      // weakens it.
      if (d_.depth != 8 || !cov) {
        unsigned char* row = target_ + (size_t)py * (uint32_t)targetRowBytes_;
        const uint32_t colour = PatternAt(px, py) ? d_.basic : d_.ground;
        if (bitTarget_) PutBit(row, px, (int32_t)(colour & 0xFF));
        else if (bytesPerPixel_ == 3) WriteRgb(row + 3 * px, colour);
        else row[px] = (unsigned char)colour;
        continue;
      }
      *cov = (unsigned char)std::min<uint32_t>(*cov + value, opacity);
      PaintFromCoverage(px, py, m, *cov);
    }
  }
}

void RandomDotBrushPen::PlaceDot(int32_t x, int32_t y, uint32_t value) {
  // Draws 1 to 4 anew for each dot, overwriting the size BeginStroke took.
  dotSize_ = (NextRandom() & 3) + 1;
  BrushPen::PlaceDot(x, y, value);
}

AirBrushPen::AirBrushPen() {
  if (const vdatadef* p = gCurrentPicture) flags_ = WithSprayFlags(0, p);
}

bool AirBrushPen::MakeSprayTip(int32_t r) {
  r = std::clamp(r, 1, 255);
  const uint32_t side = (uint32_t)(2 * r + 2);
  auto* tip = static_cast<unsigned char*>(AllocZeroed(side * side));
  if (!tip) return false;
  // The division is done in integers: density 50 gives 1632 / 100 = 16, density 100 gives 32 and
  // density 0 gives 0, an empty tip.
  const double c = (std::min<int32_t>(SprayDensity.Get(), 100) * 32 + 32) / 100;
  const bool quadratic = (flags_ & kSprayQuadraticProfile) != 0;
  for (int32_t y = 0; y < 2 * r; ++y)
    for (int32_t x = 0; x < 2 * r; ++x) {
      double value = 0;
      if (flags_ & kSpraySquare) {
        const int32_t g = std::max(std::abs(x - r), std::abs(y - r));
        // With r 4, c 32 and g 2, the linear profile gives 16 and the quadratic one 8.
        value = quadratic ? (double)(r * r - 2 * r * g + g * g) * c / (r * r) : c - c * g / r;
      } else {
        const int32_t d2 = (x - r) * (x - r) + (y - r) * (y - r);
        if (d2 > r * r) continue;
        const double d = std::sqrt((double)d2);
        value = quadratic ? (d2 + r * r - 2 * r * d) * c / (r * r) : c - c * d / r;
      }
      tip[(size_t)y * side + x] = (unsigned char)std::max(0.0, value);
    }
  // Only now is the old tip given up, so a failed allocation leaves it in place.
  FreeWorkingImages();
  d_.tip = tip;
  d_.tipWidth = d_.tipHeight = side;
  d_.tipRowBytes = side;
  d_.depth = 8;
  return true;
}

bool AirBrushPen::BuildTip() {
  FreeSteps();
  const int32_t size = HeldSpraySize();
  if (PenTabletActive() && UsesSizeSteps(gCurrentPicture)) {
    // A step that cannot be made ends the list: the steps made so far serve.
    for (int32_t i = 0; i < (size - 1) / 2 && MakeSprayTip(2 * i + 1); ++i) {
      AddSizeStep(d_.tip, d_.tipWidth, d_.tipHeight, d_.tipRowBytes);
      // Cleared because the step list now owns the tip, and the next MakeSprayTip releases the
      // pen's own working images.
      d_.tip = nullptr;
    }
    if (StepCount() > 0) {
      // The working tip is as large as the last (largest) step, which every step fits in.
      const uint32_t side = (uint32_t)(2 * (2 * (StepCount() - 1) + 1) + 2);
      // With 4 steps the last radius is 7 and the side 2 * 7 + 2 = 16.
      d_.tip = static_cast<unsigned char*>(AllocZeroed(side * side));
      if (d_.tip) {
        d_.tipWidth = d_.tipHeight = d_.tipRowBytes = side;
        d_.depth = 8;
        SelectSizeStep(StepCount() - 1);
        return true;
      }
      // Without a working tip to copy into, the steps cannot serve, and the single tip below is
      // tried.
      FreeSteps();
    }
  }
  // Without memory for the spray tip the pen's own tip image is laid as it is.
  return MakeSprayTip(size) || PenHeadBase::BuildTip();
}

void AirBrushPen::BeginStroke() {
  FreeSizeCtl::BeginStroke();
  const vdatadef* p = gCurrentPicture;
  if (!p) return;
  flags_ = WithSprayFlags(flags_, p);
  // The spray's gradation colour is its own (bit 0 of the spray flags).
  if ((flags_ & kPenGradation) && !(flags_ & kPenEraser)) BuildStrokeGradationTable(p);
  SetSpacing(SpraySpacing.Get());
  // Density is already in the tip's peak, so the opacity does not take it in a second time.
  strokeOpacity_ = (flags_ & kPenOpacityByPressure) ? 0 : 255;
  opacityPercent_ = (uint8_t)std::min<uint32_t>(SprayDensity.Get(), 100);
}

void AirBrushPen::Dab(int32_t x, int32_t y) {
  if (!d_.tip || !target_ || !AdvanceDab()) return;
  DabBox box;
  const int32_t w = (int32_t)d_.tipWidth, h = (int32_t)d_.tipHeight;
  if (!ClipDab(x - w / 2, y - h / 2, w, h, &box)) return;
  vdatadef* p = gCurrentPicture;
  unsigned char* coverage = StrokeCoverage(0);
  const uint32_t coverageRow = (uint32_t)((p->width + 3) & ~3);
  const bool toAlpha = (flags_ & kPenTransparencyTarget) && p->alpha;
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t py = box.top + j;
    const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes + box.skipX;
    for (int32_t i = 0; i < box.width; ++i) {
      const uint32_t t = tip[i] * (uint32_t)std::clamp(strokeOpacity_, 0, 255) / 255;
      if (!t) continue;
      const int32_t px = box.left + i;
      const uint32_t m = routines_.maskTest(px, py);
      if (m == 255) continue;
      unsigned char* cov = coverage ? coverage + (size_t)py * coverageRow + px : nullptr;
      // Coverage keeps the strongest dab, where the dot spray adds its dots up.
      if (cov && *cov < t) *cov = (unsigned char)t;
      if (toAlpha) {
        // Paint follows that maximum here, so with a coverage plane repeated dabs of equal
        // strength do not build up.
        PaintFromCoverage(px, py, m, cov ? *cov : t);
        continue;
      }
      // Repeated dabs build up paint on the current pixel.
      unsigned char* pixel = target_ + (size_t)py * (uint32_t)targetRowBytes_ + (size_t)px * bytesPerPixel_;
      unsigned char colour[4] = {};
      WriteRgb(colour, d_.ground);
      routines_.blendInPlace(colour, d_.basic, PatternAt(px, py));
      routines_.blendInPlaceWeighted(pixel, m, bytesPerPixel_ == 3 ? ReadRgb(colour) : colour[0], t);
    }
  }
  p->flags |= (p->flags & kPictMaskEdit) ? 0x60000000u : 0xA0000000u;
}

DotPen::DotPen(bool useGround) {
  const vdatadef* p = gCurrentPicture;
  flags_ = 0;
  if (p) {
    if (p->flags & (kPictMaskEdit | kPictAlphaEdit)) {
      // The grey level is repeated in the three bytes: 0x80 becomes 0x808080.
      colour_ = ProgramSettings[useGround ? 195 : 194] * 0x010101u;
    } else if (p->bits == 24) {
      std::memcpy(&colour_, p->drawColours + (useGround ? 4 : 0), 4);
      colour_ &= 0xFFFFFF;
    } else {
      colour_ = p->drawColours[useGround ? 21 : 20];
    }
  }
  if (useGround) flags_ |= kPenEraser;
  d_.writeMode = (uint8_t)WriteModeKey.Get();
  PenHeadBase::BeginStroke();
  if (useGround) d_ = saved_;  // the pencil keeps its own colour when it erases
  savedDescriptor_ = false;
  TakeSpacing();
}

void DotPen::Dab(int32_t x, int32_t y) {
  vdatadef* p = gCurrentPicture;
  if (!p || !target_ || x < 0 || y < 0 || x >= p->width || y >= p->height) return;
  if ((p->flags & kPictAlphaEdit) && p->alpha &&
      (x < p->layerX || y < p->layerY || x >= p->layerX + p->layerWidth || y >= p->layerY + p->layerHeight))
    return;
  const uint32_t m = routines_.maskTest(x, y);
  if (m == 255) return;
  const size_t offset = (size_t)y * (uint32_t)targetRowBytes_;
  unsigned char* row = target_ + offset;
  unsigned char* save = LiveSaveBuffer();
  uint32_t value = colour_;
  // Mixes from the saved pixel when there is one, so passing twice over a partly masked pixel does
  // not move it further toward the colour. With m 0, or a 1-bit target, the colour goes in
  // unmixed.
  if (m && bytesPerPixel_ == 3) value = BlendRgbValueWeighted(ReadRgb((save ? save + offset : row) + 3 * x), m, colour_, 255);
  else if (m && !bitTarget_ && PenWorksInBytes(p)) value = BlendByteValueWeighted((save ? save + offset : row)[x], m, colour_, 255);
  if ((flags_ & kPenTransparencyTarget) && p->alpha) {
    unsigned char* alpha = p->alpha + (size_t)y * p->alphaRowBytes + x;
    const bool lock = (flags_ & kPenLockTransparency) != 0;
    if (lock && *alpha == 0) return;
    // Erasing clears the alpha and leaves the colour bytes; under the lock it changes neither.
    if (flags_ & kPenEraser) {
      if (!lock) *alpha = 0;
      return;
    }
    if (!lock) *alpha = 255;
  }
  if (bitTarget_) PutBit(row, x, (int32_t)(value & 0xFF));
  else if (bytesPerPixel_ == 3) WriteRgb(row + 3 * x, value);
  else row[x] = (unsigned char)value;
  p->flags |= (p->flags & kPictMaskEdit) ? 0x60000000u : 0xA0000000u;
}

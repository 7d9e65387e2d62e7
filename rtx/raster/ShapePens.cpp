#include "rtx/raster/ShapePens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/ToolMasks.h"

namespace {

uint32_t PenMaskValue(const vdatadef* p, int32_t x, int32_t y) { return SelectionMaskValue(p, x, y); }

// Gives 0xRRGGBB for 24-bit pictures, stored blue first, the byte for 8-bit ones and the bit
// otherwise. It does not test the bounds, so (x, y) must lie in the picture.
uint32_t PenPixel(const vdatadef* p, int32_t x, int32_t y) {
  const unsigned char* row = p->pixels + (size_t)y * p->rowBytes;
  if (p->bits == 24) return (uint32_t)(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]);
  if (p->bits == 8) return row[x];
  return (uint32_t)GetBit(row, x);
}

}  // namespace

const Colorpctldef* gBrushPattern = nullptr;

// A missing pattern counts as solid, and so does one of no width or height; the scan ends at the
// first clear bit.
bool BrushPatternIsSolid() {
  const Colorpctldef* b = gBrushPattern;
  if (!b || !b->pixels) return true;
  for (uint32_t y = 0; y < b->height; ++y)
    for (uint32_t x = 0; x < b->width; ++x)
      if (!GetBit(b->pixels + (size_t)y * (uint32_t)b->rowBytes, (int32_t)x)) return false;
  return true;
}

uint32_t WriteModeProtection(int32_t x, int32_t y, int32_t key) {
  const vdatadef* p = gCurrentPicture;
  if (!p || (p->flags & kPictMaskEdit)) return 0;
  const bool maskActive = (p->flags & kPictSelectionActive) && p->mask;
  // Only keys '8' and '9' read the pixel. The background is cut to the bits PenPixel can return,
  // or stray high bits would keep equal colours from matching.
  const bool onBackground = (key == '8' || key == '9') && PenPixel(p, x, y) == (p->background & (p->bits == 24 ? 0xFFFFFF : 0xFF));
  if (!maskActive) {
    if (key == '8') return onBackground ? 0 : 255;
    if (key == '9') return onBackground ? 255 : 0;
    return 0;
  }
  // With a mask value of 100, key '8' gives 100 on the background colour and 255 off it; '9' gives
  // 255 and 100.
  const uint32_t m = PenMaskValue(p, x, y);
  if (key == '8') return onBackground ? m : 255;
  if (key == '9') return onBackground ? 255 : m;
  return m;
}

// A gradation fill colour fills with the gradation shape of the settings, its ramp from the
// picture's fill gradation. The ramp is made of colours (24-bit) or grey levels: indexed and
// 1-bit pictures, and a gradation without stops, fill with the plain colour.
uint32_t CurrentFillKind(vdatadef& p, GradationDef* definition) {
  const DrawingColours& colours = ColoursOf(p);
  const uint8_t shape = FillGradationShape.Get();
  static_assert(sizeof p.gradations[1] == sizeof *definition, "one record");
  std::memcpy(definition, p.gradations[1], sizeof *definition);
  const bool gradation = (colours.fillGradation & 1) && shape >= kFillLinear && shape <= kFillDiamond &&
                         (p.bits == 24 || (p.bits == 8 && (p.flags & kPictGrey))) &&
                         (definition->stopWord & 0xFF) != 0;
  return gradation ? shape : kFillColour;
}

void SetCurrentGradation(FullCPCTL* fill, const GradationDef& definition, int32_t angle) {
  fill->SetColourRamp(GradationRampKind.Get() >> 4, definition);
  fill->SetGradationPoints(GradationStartX.Get(), GradationStartY.Get(), angle);
}

bool FillPolygon(int32_t count, const ShapePoint* points, int32_t angle) {
  vdatadef* p = gCurrentPicture;
  if (!p || count < 3) return false;
  std::vector<int16_t> flat;
  flat.reserve((size_t)count * 2);
  for (int32_t i = 0; i < count; ++i) {
    flat.push_back(points[i].x);
    flat.push_back(points[i].y);
  }
  ScanHatch scan(count, flat.data());
  if (!scan.mask.pixels) return false;
  // Both edges are inclusive: first column 10 and width 5 give 10 to 14.
  const EdRect bounds = {scan.firstColumn, scan.firstColumn + (int32_t)scan.mask.width - 1, scan.bounds.top,
                         scan.bounds.bottom};
  {
    // The fill is given a pointer to the scan mask, so this block ends its life before the mask's
    // pixels are freed.
    GradationDef definition;
    const uint32_t kind = CurrentFillKind(*p, &definition);
    FullCPCTL fill(kind, &scan.mask, bounds, angle);
    if (kind != kFillColour) SetCurrentGradation(&fill, definition, angle);
    if (fill.IsReady()) fill.FillMaskedRows();
  }
  FreeBlock(scan.mask.pixels);
  p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
  return true;
}

bool FillImageWithCurrentFill(Colorpctldef* image, int32_t shape, int32_t startX, int32_t startY, int32_t angle,
                              int32_t method, const GradationDef& gradation) {
  if (!image || !image->pixels || (image->bits != 8 && image->bits != 24) || !image->width || !image->height)
    return false;
  if (shape < kFillLinear || shape > kFillDiamond || (gradation.stopWord & 0xFF) == 0) return false;
  // The engine paints the current picture: the image stands in for it meanwhile, with
  // the engine's own span routine (no mask, no write mode) and at full opacity.
  vdatadef stand{};
  Colorpctldef described = *image;
  // The flag goes on the copy, so the caller's image keeps its own flags; the pixels are shared,
  // and the paint lands in them.
  if (described.bits == 8) described.flags |= kPictGrey;
  described.mask = nullptr;
  DescribeImageAsPict(&stand, &described);
  vdatadef* const saved = gCurrentPicture;
  SetCurrentPicture(&stand);
  bool painted = false;
  {
    const EdRect whole{0, (int32_t)image->width - 1, 0, (int32_t)image->height - 1};
    FullCPCTL fill((uint32_t)shape, nullptr, whole, angle);
    if (fill.IsReady()) {
      fill.UseDefaultSpanRoutine();
      fill.engineFlags = (fill.engineFlags | kFillUnclipped | kFillBlending) & ~(kFillOnLayer | kFillAlphaLocked);
      fill.writeMode = '7';
      fill.smoothRadius = 0;
      fill.SetColourRamp(method & 3, gradation);
      fill.SetGradationPoints(startX, startY, angle);
      fill.SetOpacityPercent(100);
      fill.FillGradation();
      painted = true;
    }
  }
  SetCurrentPicture(saved);
  return painted;
}

bool DrawFillSample(HDC dc, const RECT& rect, int32_t shape, int32_t startX, int32_t startY, int32_t angle,
                    int32_t method, const GradationDef& gradation) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (!dc || w <= 0 || h <= 0) return false;
  const bool full = !gCurrentPicture || gCurrentPicture->bits == 24;
  Colorpctldef image{};
  image.bits = full ? 24 : 8;
  image.width = (uint32_t)w;
  image.height = (uint32_t)h;
  if (!AllocPictureBits(&image)) return false;
  const bool painted = FillImageWithCurrentFill(&image, shape, startX, startY, angle, method, gradation);
  if (painted) {
    PalletDef grey[PALLET_ENTRIES];
    // Each grey entry i holds i in its four bytes, so level 128 shows as 128 in each channel.
    for (int i = 0; i < PALLET_ENTRIES; ++i) grey[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
    DrawPicture(dc, rect.left, rect.top, &image, full ? nullptr : grey);
  }
  FreePictureBits(&image);
  return painted;
}

FreeSizeCtl::~FreeSizeCtl() { FreeSteps(); }

void FreeSizeCtl::FreeSteps() {
  for (const SizeStep& step : steps_) FreeBlock(step.tip);
  steps_.clear();
}

// Returns true with an empty step list when no steps are wanted or none could be made; the plain
// tip then serves.
bool FreeSizeCtl::BuildTip() {
  FreeSteps();
  if (!PenHeadBase::BuildTip()) return false;
  const vdatadef* p = gCurrentPicture;
  const Colorpctldef* image = CurrentPenTip();
  if (!PenTabletActive() || !UsesSizeSteps(p) || !image) return true;
  const uint32_t w = d_.tipWidth, h = d_.tipHeight;
  // A shorter side of 10 gives 4 reduced steps, of 1, 3, 5 and 7 pixels; a side of 1 or 2 gives
  // none.
  const int32_t count = ((int32_t)std::min(w, h) - 1) / 2;
  const bool bytes = d_.depth == 8;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t side = 2 * (uint32_t)i + 1;
    Colorpctldef reduced{};
    // For a 20 by 10 tip, side 3 gives 6 by 3.
    reduced.width = w > h ? w * side / h : side;
    reduced.height = w > h ? side : h * side / w;
    reduced.bits = image->bits;
    if (!AllocPictureBits(&reduced)) break;
    if (reduced.bits == 8) reduced.flags |= 0x100000;  // grey: averaged, not sampled
    CreateThumbnail(image, &reduced);
    SizeStep step{nullptr, reduced.width, reduced.height, 0};
    const bool made = MakeWorkingTip(&reduced, bytes, &step.tip, &step.rowBytes);
    FreePictureBits(&reduced);
    // A step that cannot be made ends the list: the steps made so far serve.
    if (!made) break;
    steps_.push_back(step);
  }
  if (steps_.empty()) return true;
  // The full tip is the last step.
  const uint32_t bytesPerRow = d_.tipRowBytes;
  SizeStep full{static_cast<unsigned char*>(AllocZeroed(bytesPerRow * h)), w, h, bytesPerRow};
  if (full.tip) {
    // A copy is needed, because SelectSizeStep overwrites d_.tip with the chosen step.
    std::memcpy(full.tip, d_.tip, (size_t)bytesPerRow * h);
    steps_.push_back(full);
  }
  return true;
}

// The list owns the tip from here on, and FreeSteps frees it; the caller must give up its own
// pointer.
void FreeSizeCtl::AddSizeStep(unsigned char* tip, uint32_t width, uint32_t height, uint32_t rowBytes) {
  steps_.push_back(SizeStep{tip, width, height, rowBytes});
}

void FreeSizeCtl::SelectSizeStep(int32_t k) {
  if (steps_.empty() || !d_.tip) return;
  const SizeStep& step = steps_[(size_t)std::clamp(k, 0, (int32_t)steps_.size() - 1)];
  // The working tip was made for the full size: every step fits in it.
  std::memcpy(d_.tip, step.tip, (size_t)step.rowBytes * step.height);
  // Size and row length change with the bytes, since the steps' rows differ in length.
  d_.tipWidth = step.width;
  d_.tipHeight = step.height;
  d_.tipRowBytes = step.rowBytes;
}

int32_t FreeSizeCtl::SmoothPressure(int32_t maxStep) {
  return SmoothStrokePressure(&smoothed_, &sizeLatch_, flags_, maxStep);
}

void FreeSizeCtl::BeginStroke() {
  PenHeadBase::BeginStroke();
  // Starts at the actual pressure, so the first dab is not smoothed from the value an older stroke
  // left.
  smoothed_ = gStrokePressure.pressure;
  sizeLatch_ = 0;
  if (steps_.empty()) return;
  const int32_t last = (int32_t)steps_.size() - 1;
  int32_t k = last;
  if (flags_ & (kPenOpacityByPressure | kPenSizeByPressure)) {
    int32_t pressure = std::clamp(gStrokePressure.pressure, 0, 255);
    if (flags_ & kPenInvertPressure) pressure = 255 - pressure;
    // With 5 steps, pressure 128 gives 128 * 4 / 255 = 2, the middle step.
    k = pressure * last / 255;
  }
  SelectSizeStep(k);
}

int32_t FreeSizeCtl::AdvanceDab() {
  // The step is chosen before the base advances, and only while the smoothed pressure differs from
  // the packet's.
  if ((flags_ & kPenSizeByPressure) && !steps_.empty() && gStrokePressure.pressure != smoothed_)
    SelectSizeStep(SmoothPressure(5) * ((int32_t)steps_.size() - 1) / 255);
  return PenHeadBase::AdvanceDab();
}

// Points outside are dropped, and pictures of other depths are left alone.
void AntiAliasPen::Plot(int32_t x, int32_t y) {
  vdatadef* p = gCurrentPicture;
  if (!p || p->bits != 1 || x < 0 || y < 0 || x >= p->width || y >= p->height) return;
  PutBit(p->pixels + (size_t)y * p->rowBytes, x, 1);
}

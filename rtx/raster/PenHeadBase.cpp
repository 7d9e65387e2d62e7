/*
 * Lays pen strokes as dabs on the current picture, or on its mask or transparency plane while that
 * is being edited. BuildTip has to succeed before a pen of the engine can paint; BeginStroke then
 * takes the target plane, colours, opacity, spacing and pixel routines, and StrokeSegment walks
 * the points and calls Dab. Dab runs AdvanceDab, then ClipDab, and hands the box to CompositeBox
 * for byte tips or PaintBitsBox for bit tips. FinishStroke gives back the descriptor an eraser
 * stroke replaced. The pressure, the mask key and the gradation table are globals shared by the
 * pens, so beginning a stroke with one pen can change what another pen reads.
 */
#include "rtx/raster/PenHeadBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/core/base/TargetPixels.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/UndoTiles.h"

TabletPressure gStrokePressure = {0, -1};

namespace {

// The write mode of the stroke whose mask test runs.
int32_t gMaskKey = '7';

bool PlaneEditing(const vdatadef* p) { return (p->flags & kPictMaskEdit) || ((p->flags & kPictAlphaEdit) && p->alpha); }

uint32_t NoMaskTest(int32_t, int32_t) { return 0; }
uint32_t WriteModeTest(int32_t x, int32_t y) { return WriteModeProtection(x, y, gMaskKey); }

uint32_t ByteBlendValue(uint32_t base, uint32_t m, uint32_t colour, uint32_t a) {
  return BlendByteValueWeighted(base, m, colour, a);
}

// With bit 0x80 set the percent counts as full opacity whatever its other bits say. Otherwise 50
// gives 50 * 255 / 100 = 127, and values above 100 are held to 255.
uint32_t Percent255(uint32_t percent) { return (percent & 0x80) ? 255 : std::min<uint32_t>(percent, 100) * 255 / 100; }

constexpr uint32_t kSolidPattern = 255;

// Serves both the tip and the pattern. FreeWorkingImages gives the blocks to FreeBlock, so a
// replacement allocator has to return memory that FreeBlock can take.
void* (*gTipAllocator)(uint32_t) = AllocZeroed;

}  // namespace

uint32_t GetMaskValueAt(int32_t x, int32_t y) { return SelectionMaskValue(gCurrentPicture, x, y); }

// Modes '8' and '9' get WriteModeTest even without an active mask; the other modes test the mask
// when one is active and nothing otherwise. The key is kept in a global because the returned
// function takes just x and y, so the last mode selected is the one WriteModeTest uses.
uint32_t (*SelectMaskRoutine(uint32_t writeMode))(int32_t, int32_t) {
  const vdatadef* p = gCurrentPicture;
  gMaskKey = (int32_t)writeMode;
  if (!p || (p->flags & kPictMaskEdit)) return NoMaskTest;
  const bool maskActive = (p->flags & kPictSelectionActive) && p->mask;
  if (!maskActive && writeMode != '8' && writeMode != '9') return NoMaskTest;
  if (maskActive && writeMode != '8' && writeMode != '9') return GetMaskValueAt;
  return WriteModeTest;
}

// The byte routines are the default, and they also fit the mask and transparency planes of a
// 24-bit picture, which hold one value a pixel. Painting the colours of a 24-bit picture swaps in
// the three-byte set.
void SelectBlendRoutines(PenRoutineTable* t, uint32_t writeMode) {
  const vdatadef* p = gCurrentPicture;
  t->blendInPlaceWeighted = BlendBytePixelWeighted;
  t->blendValueWeighted = ByteBlendValue;
  t->blendInPlace = BlendBytePixel;
  t->copyPixel = CopyBytePixel;
  if (p && p->bits == 24 && !PlaneEditing(p)) {
    t->blendInPlaceWeighted = BlendRgbPixelWeighted;
    t->blendValueWeighted = BlendRgbValueWeighted;
    t->blendInPlace = BlendRgbPixel;
    t->copyPixel = CopyRgbPixel;
  }
  t->maskTest = SelectMaskRoutine(writeMode);
}

void SetPenTipAllocator(void* (*allocator)(uint32_t)) { gTipAllocator = allocator ? allocator : AllocZeroed; }

namespace {
bool gTabletActive = false;
}  // namespace

void SetPenTabletActive(bool active) { gTabletActive = active; }
bool PenTabletActive() { return gTabletActive; }

// With smoothed at 100, a packet of 130 and maxStep 10, the value moves to 110. Under slow
// smoothing it moves to 102 and the latch becomes 2, so a later packet of 90 leaves it at 102. The
// inversion applies to the answer alone: 102 is answered as 153 while 102 stays stored for the
// next call.
int32_t SmoothStrokePressure(int32_t* smoothed, int8_t* latch, uint32_t flags, int32_t maxStep) {
  const int32_t pressure = gStrokePressure.pressure;
  const int32_t difference = std::abs(*smoothed - pressure);
  if (flags & kPenSlowPressure) {
    const int8_t direction = pressure > *smoothed ? 2 : pressure < *smoothed ? 1 : 0;
    if (direction && (*latch == 0 || *latch == direction)) {
      *latch = direction;
      // Taking the smaller of the remaining distance and 2 keeps the value from stepping past the
      // packet's pressure.
      const int32_t step = std::min(difference, 2);
      *smoothed += direction == 2 ? step : -step;
    }
  } else if (difference > maxStep) {
    *smoothed += pressure > *smoothed ? maxStep : -maxStep;
  } else {
    *smoothed = pressure;
  }
  *smoothed = std::clamp(*smoothed, 0, 255);
  return (flags & kPenInvertPressure) ? 255 - *smoothed : *smoothed;
}

// 0x0A holds the two size bits as they stand in the options byte; ApplyPressureOptions shifts them
// up by 24 into kPenSizeByPressure and kPenSizeByPressure2.
bool UsesSizeSteps(const vdatadef* p) {
  const uint8_t options = PressureOptions.Get();
  return (options & 0x80) && (!PenWorksInBytes(p) || (options & 0x0A));
}

// ---- construction ----

PenHeadBase::PenHeadBase() {
  const vdatadef* p = gCurrentPicture;
  if (p) {
    flags_ = p->drawColours[25];
    // A fade works by lowering the stroke opacity, which has no effect on bit tips because they
    // gather no coverage.
    if (!PenWorksInBytes(p)) flags_ &= ~kPenFade;
    SetTargetPixel(0, 0, GetTargetPixel(0, 0));  // the target base is the picture's plane
  }
}

// A tip picture without pixels or with an empty side counts as no tip, and Dab then plots a single
// point. The picture stays the caller's: it is not freed here and must outlive the pen.
PenHeadBase::PenHeadBase(const Colorpctldef* tip)
    : shapeTip_(tip && tip->pixels && tip->width && tip->height ? tip : nullptr), shapePen_(true) {}

PenHeadBase::~PenHeadBase() {
  // During an eraser stroke d_.pattern points at the member eraserPattern_. The saved descriptor
  // has to come back first, or FreeBlock would get memory inside this object and the real pattern
  // would leak.
  if (savedDescriptor_) {
    d_ = saved_;
    savedDescriptor_ = false;
  }
  FreeWorkingImages();
}

// Must not run while the eraser's descriptor is in place, since d_.pattern is then not an
// allocated block. The pointers are cleared so that a second call does not free them again.
void PenHeadBase::FreeWorkingImages() {
  FreeBlock(d_.tip);
  FreeBlock(d_.pattern);
  d_.tip = nullptr;
  d_.pattern = nullptr;
}

bool MakeWorkingTip(const Colorpctldef* t, bool bytes, unsigned char** out, uint32_t* outRowBytes) {
  const uint32_t w = t->width, h = t->height;
  // Rows are rounded up to 4 bytes: a tip 21 pixels wide takes 24 bytes a row in byte form, and 3
  // rounded up to 4 in bit form.
  const uint32_t rowBytes = bytes ? (w + 3) & ~3u : (((w + 7) / 8) + 3) & ~3u;
  // The size is that of the byte form in both cases; bit rows are no longer than byte rows, so
  // they fit as well.
  unsigned char* tip = static_cast<unsigned char*>(gTipAllocator(((w + 3) & ~3u) * h));
  if (!tip) return false;
  for (uint32_t y = 0; y < h; ++y) {
    const unsigned char* from = t->pixels + (size_t)y * (uint32_t)t->rowBytes;
    unsigned char* to = tip + (size_t)y * rowBytes;
    if (bytes && t->bits == 1) {
      for (uint32_t x = 0; x < w; ++x) to[x] = GetBit(from, (int32_t)x) ? 255 : 0;
    } else if (bytes || t->bits == 1) {
      // Source and working tip have the same form here, so rows are copied whole. The shorter of
      // the two row lengths limits the copy, which keeps it inside both buffers when their padding
      // differs.
      std::memcpy(to, from, std::min<uint32_t>(rowBytes, (uint32_t)t->rowBytes));
    } else {
      // A bit pen has no soft edge: a non-zero tip byte, however faint, becomes a set bit.
      for (uint32_t x = 0; x < w; ++x) PutBit(to, (int32_t)x, from[x] != 0);
    }
  }
  *out = tip;
  *outRowBytes = rowBytes;
  return true;
}

bool PenHeadBase::BuildTip() { return BuildTipFrom(CurrentPenTip()); }

// The old images go first, so after a failure the pen has no tip and Dab lays nothing.
bool PenHeadBase::BuildTipFrom(const Colorpctldef* t) {
  FreeWorkingImages();
  const vdatadef* p = gCurrentPicture;
  if (!p || !t || !t->pixels) return false;
  const bool bytes = PenWorksInBytes(p);
  unsigned char* tip = nullptr;
  uint32_t rowBytes = 0;
  if (!MakeWorkingTip(t, bytes, &tip, &rowBytes)) return false;
  unsigned char* pattern = static_cast<unsigned char*>(gTipAllocator(4));
  if (!pattern) {
    FreeBlock(tip);
    return false;
  }
  // Without a pattern picture the pattern is solid: the basic colour everywhere.
  pattern[0] = kSolidPattern;
  // The descriptor is filled once both allocations have succeeded, so it does not end up with a
  // tip but no pattern.
  d_.depth = bytes ? 8 : 1;
  d_.tip = tip;
  d_.tipWidth = t->width;
  d_.tipHeight = t->height;
  d_.tipRowBytes = rowBytes;
  d_.pattern = pattern;
  d_.patternWidth = 1;
  d_.patternHeight = 1;
  d_.patternRowBytes = 4;
  // Kept apart from d_.tipWidth and d_.tipHeight, so the full size remains known if the descriptor
  // later carries a smaller tip.
  fullTipWidth_ = t->width;
  fullTipHeight_ = t->height;
  return true;
}

// ---- the stroke ----

int32_t PenHeadBase::SetSpacing(int32_t spacing) {
  const int32_t old = spacingSquared_;
  if (spacing < 1) spacing = 1;
  // 46340 is the largest whole number whose square, 2147395600, fits in an int32_t; 46341 squared
  // would overflow.
  if (spacing > 46340) spacing = 46340;
  spacingSquared_ = spacing * spacing;
  return old;
}

int32_t PenHeadBase::TakeSpacing() {
  const int32_t old = spacingSquared_;
  spacingSquared_ = 0;
  return old;
}

namespace {
StrokeGradation gStrokeGradation = {};
// The pen drawing flag that starts a gradation stroke over at its end.
constexpr uint8_t kDrawRepeatGradation = 0x20;
}  // namespace

const StrokeGradation& StrokeGradationTable() { return gStrokeGradation; }

// The table samples the program's gradation ramp, built from the picture's line gradation in
// the strokes' direction (the low half of the ramp kind: reversed, there and back).
void BuildStrokeGradationTable(const vdatadef* p) {
  // Cleared before the checks, so an early return leaves an empty table and PickGradationColour
  // then keeps the basic colour instead of one from an earlier stroke.
  gStrokeGradation.count = 0;
  if (!p || p != gCurrentPicture) return;
  GradationDef definition;
  static_assert(sizeof p->gradations[0] == sizeof definition, "one record");
  std::memcpy(&definition, p->gradations[0], sizeof definition);
  if ((definition.stopWord & 0xFF) == 0) return;
  BuildGradationRamp(GradationRampKind.Get() & 0x0F, definition);
  const uint32_t made = GradationRampSize();
  if (made == 0) return;
  const unsigned char* ramp = GradationRamp();
  // 8-bit pictures get grey levels (a palette picture never strokes in the gradation colour:
  // its depth clears that choice); other depths 3-byte colours.
  const bool levels = p->bits == 8;
  const bool grey = levels && (p->flags & kPictGrey);
  const uint32_t count = p->bits <= 4 ? 16 : 128;
  for (uint32_t i = 0; i < count; ++i) {
    // Spreads the entries evenly over the ramp: with 512 ramp colours and 128 entries, entry 1
    // reads colour 4 and entry 127 reads colour 508. The index stays below made, since i is below
    // count.
    const uint32_t at = i * made / count;
    uint32_t colour;
    if (levels) {
      const unsigned char v = ramp[at];
      colour = grey ? v : (uint32_t)NearestColorIndex(PALLET_ENTRIES, p->palette, v, v, v);
    } else {
      const unsigned char* e = ramp + (size_t)at * 3;  // blue, green, red
      colour = (uint32_t)e[0] | (uint32_t)e[1] << 8 | (uint32_t)e[2] << 16;
      // The ramp stores blue first while the palette search takes red first, hence the reversed
      // order.
      if (p->bits != 24) colour = (uint32_t)NearestColorIndex(PALLET_ENTRIES, p->palette, e[2], e[1], e[0]);
    }
    gStrokeGradation.colours[i] = colour;
  }
  gStrokeGradation.count = count;
}

void PenHeadBase::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  // Places the last dab far off so that the first point passes the spacing test. At (0, 0) the
  // squared distance is 2,000,000, which is enough for spacings up to 1414.
  lastDabX_ = lastDabY_ = -1000;
  dabCount_ = 0;
  opacityLatch_ = 0;
  if (!p) return;
  // The tablet's second axis can report up to 127: the percent is held to 100 so that the
  // stroke opacity stays within a coverage byte.
  uint32_t percent = FillOpacity.Get();
  // A negative second axis means the tablet has none, and the percent of the settings stays. The
  // mask with 0x7F keeps the tablet's value from setting bit 0x80, which would mean full opacity.
  if ((flags_ & kPenOpacityFromSecondAxis) && gStrokePressure.tangential >= 0)
    percent = (uint32_t)gStrokePressure.tangential & 0x7F;
  if (!(percent & 0x80) && percent > 100) percent = 100;
  opacityPercent_ = (uint8_t)percent;
  strokeOpacity_ = (int32_t)Percent255(percent);
  // The stroke starts transparent, and AdvanceDab moves the opacity toward the pressure dab by
  // dab.
  if (flags_ & kPenOpacityByPressure) strokeOpacity_ = 0;
  SetSpacing(ArcStep.Get());
  // The low byte is read afresh from the picture's pen flags, while the eraser and pressure bits
  // above it survive. These bits therefore have to be set before BeginStroke. The transparency bit
  // is cleared because it is decided again below for the plane now painted.
  flags_ = (flags_ & ~0xFFu & ~kPenTransparencyTarget) | p->drawColours[25];
  if (!PenWorksInBytes(p)) flags_ &= ~kPenFade;
  strokeLength_ = (uint32_t)std::max<int16_t>(PenFadeLength.Get(), 0);
  bytesPerPixel_ = 1;
  const bool maskEdit = (p->flags & kPictMaskEdit) && p->mask;
  const bool alphaEdit = !maskEdit && (p->flags & kPictAlphaEdit) && p->alpha;
  planeEdit_ = maskEdit || alphaEdit;
  if ((flags_ & kPenGradation) && !(flags_ & kPenEraser)) BuildStrokeGradationTable(p);
  if (maskEdit || alphaEdit) {
    target_ = maskEdit ? p->mask : p->alpha;
    targetRowBytes_ = (int32_t)(maskEdit ? p->maskRowBytes : p->alphaRowBytes);
    // Repeats the byte in three channels, so 0x80 becomes 0x808080. On these planes bytesPerPixel_
    // stays 1, and the byte painting uses the lowest byte.
    d_.basic = ProgramSettings[194] * 0x010101u;
    d_.ground = ProgramSettings[195] * 0x010101u;
  } else {
    target_ = p->pixels;
    targetRowBytes_ = (int32_t)p->rowBytes;
    // Set just when the picture's own colours are the target; while a plane is edited, its values
    // are painted as plain bytes.
    if (p->alpha && !(p->flags & kPictBorrowedPlanes)) flags_ |= kPenTransparencyTarget;
    if (p->bits == 24) {
      std::memcpy(&d_.basic, p->drawColours, 4);
      std::memcpy(&d_.ground, p->drawColours + 4, 4);
      // Four bytes were copied for a three-byte colour, so the top byte belongs to something else
      // and is dropped.
      d_.basic &= 0xFFFFFF;
      d_.ground &= 0xFFFFFF;
      bytesPerPixel_ = 3;
    } else {
      d_.basic = p->drawColours[20];
      d_.ground = p->drawColours[21];
    }
  }
  // The descriptor is saved only when no copy is held. If BeginStroke runs again before
  // FinishStroke, as in StrokePolyline, the eraser's own pattern and mode do not overwrite the
  // pen's saved ones.
  if ((flags_ & kPenEraser) && !savedDescriptor_) {
    saved_ = d_;
    savedDescriptor_ = true;
    d_.writeMode = '7';
    // On a layer with transparency or an edited plane, erasing works toward 0; elsewhere it paints
    // the picture's background colour.
    const uint32_t background =
        ((flags_ & kPenTransparencyTarget) || maskEdit || alphaEdit) ? 0 : (p->bits == 24 ? p->background & 0xFFFFFF : p->background & 0xFF);
    d_.basic = d_.ground = background;
    std::memset(eraserPattern_, 0, sizeof eraserPattern_);
    d_.pattern = eraserPattern_;
    d_.patternWidth = 4;
    d_.patternHeight = 1;
    d_.patternRowBytes = 4;
  }
  if (p->flags & kPictProtectTransparent) flags_ |= kPenLockTransparency;
  else flags_ &= ~kPenLockTransparency;
  // Has to follow the eraser branch, which changes the write mode to '7'. A mode that was not set
  // counts as '7' too.
  SelectBlendRoutines(&routines_, d_.writeMode ? d_.writeMode : '7');
  bitTarget_ = p->bits == 1 || ((maskEdit && !(p->flags & kPictMask8)) && !PenWorksInBytes(p));
  if (maskEdit && !(p->flags & kPictMask8)) bitTarget_ = true;
}

void PenHeadBase::FinishStroke() {
  if (savedDescriptor_) {
    d_ = saved_;
    savedDescriptor_ = false;
  }
  flags_ &= ~(kPenEraser | kPenOpacityByPressure | kPenSizeByPressure);
}

void PenHeadBase::ApplyPressureOptions() {
  const uint8_t options = PressureOptions.Get();
  if (!(options & 0x80)) return;
  const vdatadef* p = gCurrentPicture;
  // Moves the options into the top byte of the flags: 0x91 becomes 0x91000000, which is in force,
  // inverted and opacity by pressure. The whole top byte is replaced, while the eraser and pen
  // bits below it stay. BeginStroke reads some of these bits, so this call belongs before it.
  flags_ = (flags_ & 0x00FFFFFFu) | (uint32_t)options << 24;
  if (!UsesSizeSteps(p)) flags_ &= ~(kPenSizeByPressure | kPenSizeByPressure2);
  // Bit pens paint without coverage, so an opacity that follows the pressure would have nothing to
  // act on.
  if (p && !PenWorksInBytes(p)) flags_ &= ~(kPenOpacityByPressure | kPenOpacityFloorByPressure);
}

// Fade takes precedence over pressure opacity. Without a stroke length there is neither a fade nor
// a gradation position, and the dab is laid in the basic colour.
int32_t PenHeadBase::AdvanceDab() {
  const uint32_t length = strokeLength_;
  const uint32_t n = dabCount_;
  if ((flags_ & kPenFade) && length) {
    if (n >= length) return 0;
    const uint64_t left = length - n;
    // The opacity falls with the square of the dabs left. With a length of 100, dab 50 gives 50 *
    // 50 * 255 / 10000 = 63, and an opacity percent of 50 then halves it to 31. The 64-bit type
    // keeps the products from overflowing at long lengths.
    int64_t opacity = (int64_t)(left * left * 255 / ((uint64_t)length * length));
    if (!(opacityPercent_ & 0x80)) opacity = opacity * opacityPercent_ / 100;
    strokeOpacity_ = (int32_t)opacity;
  } else if (flags_ & (kPenOpacityByPressure | kPenOpacityFloorByPressure)) {
    int32_t target = gStrokePressure.pressure;
    if (flags_ & kPenInvertPressure) target = 255 - target;
    if (!(opacityPercent_ & 0x80)) {
      const int32_t pc = opacityPercent_;
      // With the floor bit the percent is the least opacity: at 40 percent, pressure 0 gives 102
      // and pressure 255 gives 255. Without it the percent is the ceiling, and pressure 255 gives
      // 102.
      target = (flags_ & kPenOpacityFloorByPressure) ? (target * (100 - pc) + pc * 255) / 100 : target * pc / 100;
    }
    int32_t o = strokeOpacity_;
    if (flags_ & kPenSlowPressure) {
      const int8_t direction = target > o ? 2 : target < o ? 1 : 0;
      // The first change in the stroke fixes the direction; later pressure the other way leaves
      // the opacity where it is until BeginStroke clears the latch.
      if (direction && (opacityLatch_ == 0 || opacityLatch_ == direction)) {
        opacityLatch_ = direction;
        o += direction == 2 ? std::min(2, target - o) : -std::min(2, o - target);
      }
    } else if (std::abs(target - o) < 4) {
      // Differences below 4 are closed at once, larger ones by 3 a dab, so a sudden change of
      // pressure does not show as a step. From 0 toward 10 the dabs take 3, 6, 9 and 10.
      o = target;
    } else {
      o += target > o ? 3 : -3;
    }
    strokeOpacity_ = std::clamp(o, 0, 255);
  }
  return length ? PickGradationColour() : 1;
}

int32_t PenHeadBase::PickGradationColour() {
  const StrokeGradation& table = gStrokeGradation;
  if (!(flags_ & kPenGradation) || (flags_ & kPenEraser) || table.count == 0 || strokeLength_ == 0) return 1;
  // With 128 entries and a stroke length of 300, dab 150 takes entry 150 * 128 / 300 = 64. The
  // 64-bit product does not overflow.
  uint64_t position = (uint64_t)dabCount_ * table.count / strokeLength_;
  if (position >= table.count) {
    if (!(DrawFlags.Get() & kDrawRepeatGradation) || (flags_ & kPenFade)) return 0;
    // Restarts the count itself, so DabCount afterwards tells the dabs since the last restart and
    // not those of the whole stroke.
    dabCount_ = 0;
    position = 0;
  }
  if (planeEdit_) {
    uint32_t value;
    std::memcpy(&value, ProgramSettings + 186, 4);
    d_.basic = (value & 0xFF) * 0x010101u;
  } else {
    d_.basic = table.colours[position];
  }
  return 1;
}

// Steps one pixel at a time along the longer axis, with d deciding when the shorter axis moves
// too. From (0, 0) to (4, 2) it visits (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2). A segment of no
// length tests its single point once.
void PenHeadBase::StrokeSegment(const EdRect& line) {
  int32_t x = line.left, y = line.top;
  const int32_t x2 = line.right, y2 = line.bottom;
  const int32_t dx = std::abs(x2 - x), dy = std::abs(y2 - y);
  const int32_t sx = x2 >= x ? 1 : -1, sy = y2 >= y ? 1 : -1;
  const bool steep = dy >= dx;
  const int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int32_t d = 2 * minor - major;
  for (int32_t step = 0;; ++step) {
    // The last dab is remembered across segments, so spacing runs on evenly through a joint. With
    // spacing 4, squared 16, a diagonal from a dab at (0, 0) passes (2, 2) at 8 and lays the next
    // at (3, 3) with 18. The 64-bit differences keep the squares from overflowing.
    const int64_t ex = (int64_t)lastDabX_ - x, ey = (int64_t)lastDabY_ - y;
    if (ex * ex + ey * ey >= spacingSquared_) {
      Dab(x, y);
      // Position and count move on even if Dab painted nothing, for instance outside the picture,
      // so spacing, fade and gradation do not depend on what is visible.
      lastDabX_ = x;
      lastDabY_ = y;
      ++dabCount_;
    }
    if (step >= major) break;
    if (d <= 0) {
      d += 2 * minor;
    } else {
      if (steep) x += sx;
      else y += sy;
      d += 2 * minor - 2 * major;
    }
    if (steep) y += sy;
    else x += sx;
  }
}

// A box 10 wide at left -3 becomes left 0, width 7 and skipX 3, and the painters start reading the
// tip at column 3. With nothing left the width or height falls below 1 and the answer is false.
bool PenHeadBase::ClipDab(int32_t left, int32_t top, int32_t width, int32_t height, DabBox* box) const {
  const vdatadef* p = gCurrentPicture;
  if (!p) return false;
  int32_t cl = 0, ct = 0, cr = p->width, cb = p->height;
  // The transparency plane is painted within the layer's rectangle only, so that rectangle narrows
  // the clip further.
  if ((p->flags & kPictAlphaEdit) && p->alpha) {
    cl = std::max(cl, p->layerX);
    ct = std::max(ct, p->layerY);
    cr = std::min(cr, p->layerX + p->layerWidth);
    cb = std::min(cb, p->layerY + p->layerHeight);
  }
  box->skipX = std::max(0, cl - left);
  box->skipY = std::max(0, ct - top);
  box->left = left + box->skipX;
  box->top = top + box->skipY;
  box->width = std::min(left + width, cr) - box->left;
  box->height = std::min(top + height, cb) - box->top;
  return box->width >= 1 && box->height >= 1;
}

uint32_t PenHeadBase::PatternAt(int32_t x, int32_t y) const {
  if (!d_.pattern || d_.patternWidth <= 0 || d_.patternHeight == 0) return kSolidPattern;
  // The pattern is tiled from the picture's origin and not from the dab, so overlapping dabs agree
  // on every pixel. In a pattern 4 wide, x = 10 reads column 2.
  return d_.pattern[(uint32_t)y % d_.patternHeight * (uint32_t)d_.patternRowBytes + (uint32_t)x % (uint32_t)d_.patternWidth];
}

// Shape pens skip AdvanceDab and ClipDab, so Plot also receives points outside the picture and has
// to handle them.
void PenHeadBase::Dab(int32_t x, int32_t y) {
  if (shapePen_) {
    if (!shapeTip_) {
      Plot(x, y);
      return;
    }
    const int32_t w = (int32_t)shapeTip_->width, h = (int32_t)shapeTip_->height;
    const int32_t left = x - w / 2, top = y - h / 2;
    for (int32_t j = 0; j < h; ++j) {
      const unsigned char* row = shapeTip_->pixels + (size_t)j * (uint32_t)shapeTip_->rowBytes;
      for (int32_t i = 0; i < w; ++i) {
        const bool set = shapeTip_->bits == 1 ? GetBit(row, i) != 0 : shapeTip_->bits == 8 ? row[i] != 0 : true;
        if (set) Plot(left + i, top + j);
      }
    }
    return;
  }
  if (!d_.tip || !target_) return;
  // Runs before the clipping so that opacity and gradation colour keep advancing while the stroke
  // is outside the picture.
  if (!AdvanceDab()) return;
  DabBox box;
  const int32_t w = (int32_t)d_.tipWidth, h = (int32_t)d_.tipHeight;
  if (!ClipDab(x - w / 2, y - h / 2, w, h, &box)) return;
  if (d_.depth == 8) CompositeBox(box);
  else if (passMode_ != 1) PaintBitsBox(box);  // bits gather no coverage
  gCurrentPicture->flags |= (gCurrentPicture->flags & kPictMaskEdit) ? 0x60000000u : 0xA0000000u;
}

namespace {

// A tip value t grows a pixel's stroke coverage toward the opacity (a gradation stroke takes
// settled pixels too) and gives it in c; false when the pixel is left as it is: its coverage
// did not grow and settled pixels are skipped.
inline bool GrowCoverage(unsigned char& coverage, uint32_t t, uint32_t opacity, bool gradation, bool skipSettled,
                         uint32_t* c) {
  *c = coverage;
  // A pixel already at the opacity is either skipped or painted again with its coverage unchanged,
  // as the caller asks.
  if (*c >= opacity && !gradation) return !skipSettled;
  // Coverage 100 and tip value 90 under an opacity of 160 give 160, not 190. A gradation stroke
  // whose opacity has dropped below the coverage takes the lower value.
  const uint32_t grown = std::min(*c + t, opacity);
  if (grown == *c && skipSettled) return false;
  *c = grown;
  coverage = (unsigned char)grown;
  return true;
}

}  // namespace

// The common dab: a 24-bit picture, no mask, one colour (a solid pattern, or the eraser's):
// each covered pixel is its value before the stroke mixed with the colour by its coverage,
// (before * (255 - c) + colour * c) / 255, which is the weighted blend with m = 0; on a layer
// with its own transparency the colour goes over the pixel and its transparency before the
// stroke as the rule says. Rows are walked by pointer, without the routine table.
//
// A pixel whose coverage the dab leaves as it was already holds what the rule gives: its
// value and transparency before the stroke and the colour are the stroke's own, so only the
// pixels whose coverage grows are painted (with the buffers of the pixels before the stroke
// in place; a stroke in the gradation colour changes its colour and paints every pixel).
bool PenHeadBase::CompositeBoxPlain(const DabBox& box, unsigned char* coverage, uint32_t coverageRow,
                                    uint32_t opacity, bool gradation) {
  vdatadef* p = gCurrentPicture;
  const bool oneColour = d_.pattern == eraserPattern_ || (d_.patternWidth == 1 && d_.patternHeight == 1) || !d_.pattern;
  // False is answered before a pixel or the coverage is touched, so CompositeBox can run its
  // general loop over the same box. Mode '2' is left to that loop because its colour starts from
  // each pixel's own value.
  if (passMode_ != 0 || bytesPerPixel_ != 3 || routines_.maskTest != NoMaskTest || d_.writeMode == '2' || !oneColour)
    return false;
  unsigned char* save = LiveSaveBuffer();
  const bool onAlpha = (flags_ & kPenTransparencyTarget) && p->alpha;
  const bool lock = (flags_ & kPenLockTransparency) != 0;
  unsigned char* alphaSave = AlphaSaveBuffer();
  // Transparency needs the values before the stroke. If a buffer for them is missing, the general
  // loop does the work, as it can fall back on the planes themselves.
  if (onAlpha && (!save || (!lock && !alphaSave))) return false;
  // Without the save buffer a settled pixel is not skipped, since what it was before the stroke is
  // no longer known.
  const bool skipSettled = save && !gradation;
  unsigned char colour[4] = {};
  WriteRgb(colour, d_.ground);
  BlendRgbPixel(colour, d_.basic, PatternAt(0, 0));
  const bool eraser = (flags_ & kPenEraser) != 0;
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t y = box.top + j;
    const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes + box.skipX;
    unsigned char* cov = coverage + (size_t)y * coverageRow + box.left;
    const size_t rowOffset = (size_t)y * (uint32_t)targetRowBytes_ + (size_t)box.left * 3;
    unsigned char* pixel = target_ + rowOffset;
    const unsigned char* before = save ? save + rowOffset : pixel;
    if (!onAlpha) {
      for (int32_t i = 0; i < box.width; ++i, pixel += 3, before += 3) {
        const uint32_t t = tip[i];
        uint32_t c;
        if (!t || !GrowCoverage(cov[i], t, opacity, gradation, skipSettled, &c)) continue;
        const uint32_t keep = 255 - c;
        // A pixel of 200 under colour 100 with coverage 51 becomes 180. When the next dab raises
        // the coverage to 102 it becomes 160, worked out from the 200 again and not from the 180.
        pixel[0] = (unsigned char)((before[0] * keep + colour[0] * c) / 255);
        pixel[1] = (unsigned char)((before[1] * keep + colour[1] * c) / 255);
        pixel[2] = (unsigned char)((before[2] * keep + colour[2] * c) / 255);
      }
      continue;
    }
    const size_t alphaRow = (size_t)y * p->alphaRowBytes + (size_t)box.left;
    unsigned char* alpha = p->alpha + alphaRow;
    // With the lock on, the stroke does not change the transparency, so the plane itself still
    // holds the values before the stroke.
    const unsigned char* alphaBefore = lock ? alpha : alphaSave + alphaRow;
    for (int32_t i = 0; i < box.width; ++i, pixel += 3, before += 3) {
      const uint32_t t = tip[i];
      uint32_t c;
      if (!t || !GrowCoverage(cov[i], t, opacity, gradation, skipSettled, &c)) continue;
      if (c == 0) continue;
      const uint32_t h = alphaBefore[i];
      if (lock && h == 0) continue;
      if (eraser) {
        // The eraser lowers the transparency value and leaves the colour bytes alone.
        if (alpha[i] != 0) alpha[i] = (unsigned char)BlendByteValueWeighted(h, 0, 0, c);
        continue;
      }
      // The two coverages combine without passing 255: 128 and 128 give 128 + 128 - 64 = 192.
      const uint32_t newAlpha = h + c - h * c / 255;
      // Over a fully transparent pixel there is no colour to mix with, so the stroke's colour goes
      // in whole and the transparency value carries its strength.
      if (h != 0) ColourOverCoverage24(before, h, colour, newAlpha, c, pixel);
      else std::memcpy(pixel, colour, 3);
      if (!lock) alpha[i] = (unsigned char)newAlpha;
    }
  }
  return true;
}

// Without a coverage plane nothing is painted. The general loop handles masks, patterns, mode '2',
// byte planes and the two passes of an outline, asking the routine table at each tip pixel that is
// not zero.
void PenHeadBase::CompositeBox(const DabBox& box) {
  unsigned char* coverage = StrokeCoverage(0);
  if (!coverage) return;
  const uint32_t coverageRow = (uint32_t)((gCurrentPicture->width + 3) & ~3);
  const uint32_t opacity = (uint32_t)std::clamp(strokeOpacity_, 0, 255);
  const bool gradation = (flags_ & kPenGradation) && !(flags_ & kPenEraser);
  if (CompositeBoxPlain(box, coverage, coverageRow, opacity, gradation)) return;
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t y = box.top + j;
    const unsigned char* tip = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes + box.skipX;
    unsigned char* cov = coverage + (size_t)y * coverageRow;
    for (int32_t i = 0; i < box.width; ++i) {
      const uint32_t t = tip[i];
      if (!t) continue;
      const int32_t x = box.left + i;
      const uint32_t m = routines_.maskTest(x, y);
      // Fully protected pixels are left before their coverage grows, so they gather none.
      if (m == 255) continue;
      uint32_t c = cov[x];
      if (passMode_ == 2) {
        // The first dab over a covered pixel paints it with all its coverage.
        if (c == 0) continue;
        // Clearing the entry makes later dabs of the same pass skip the pixel, so it is painted
        // once.
        cov[x] = 0;
        PaintFromCoverage(x, y, m, c);
        continue;
      }
      if (c < opacity || gradation) {
        c = std::min(c + t, opacity);
        cov[x] = (unsigned char)c;
      }
      if (passMode_ != 1) PaintFromCoverage(x, y, m, c);
    }
  }
}

const unsigned char* PenHeadBase::PixelBeforeStroke(int32_t x, int32_t y) const {
  const size_t offset = (size_t)y * (uint32_t)targetRowBytes_ + (size_t)x * bytesPerPixel_;
  const unsigned char* save = passMode_ == 2 ? nullptr : LiveSaveBuffer();
  return (save ? save : target_) + offset;
}

// In mode '2' the colour starts from the pixel before the stroke, so the picture shows where the
// pattern is empty; other modes start from the ground colour. The pattern byte then weighs in the
// basic colour.
void PenHeadBase::PaintFromCoverage(int32_t x, int32_t y, uint32_t m, uint32_t c) {
  unsigned char colour[4] = {};
  if (d_.writeMode == '2') routines_.copyPixel(colour, PixelBeforeStroke(x, y));
  else WriteRgb(colour, d_.ground);
  routines_.blendInPlace(colour, d_.basic, PatternAt(x, y));
  PaintColourFromCoverage(x, y, m, c, colour);
}

void PenHeadBase::PaintColourFromCoverage(int32_t x, int32_t y, uint32_t m, uint32_t c, const unsigned char* colour) {
  vdatadef* p = gCurrentPicture;
  const uint32_t bpp = bytesPerPixel_;
  const size_t offset = (size_t)y * (uint32_t)targetRowBytes_ + (size_t)x * bpp;
  unsigned char* pixel = target_ + offset;
  const unsigned char* before = PixelBeforeStroke(x, y);
  const uint32_t colourValue = bpp == 3 ? ReadRgb(colour) : colour[0];
  unsigned char out[4];
  if (!((flags_ & kPenTransparencyTarget) && p->alpha)) {
    const uint32_t base = bpp == 3 ? ReadRgb(before) : before[0];
    WriteRgb(out, routines_.blendValueWeighted(base, m, colourValue, c));
    routines_.copyPixel(pixel, out);
    return;
  }
  // The mask weakens the coverage: m = 55 and c = 102 leave 200 * 102 / 255 = 80. A result of 0
  // changes neither colour nor transparency.
  const uint32_t a = m == 0 ? c : (255 - m) * c / 255;
  if (a == 0) return;
  const bool lock = (flags_ & kPenLockTransparency) != 0;
  const size_t alphaOffset = (size_t)y * p->alphaRowBytes + x;
  unsigned char* alpha = p->alpha + alphaOffset;
  unsigned char* alphaSave = AlphaSaveBuffer();
  // In the paint pass of an outline the current value is read, to match PixelBeforeStroke, which
  // then reads the plane too.
  const uint32_t alphaBefore = alphaSave && !lock && passMode_ != 2 ? alphaSave[alphaOffset] : *alpha;
  if (lock && alphaBefore == 0) return;
  if (flags_ & kPenEraser) {
    // Passes m and c rather than a, because the weighted blend applies the mask itself; using a
    // would count it twice.
    if (*alpha != 0) *alpha = (unsigned char)BlendByteValueWeighted(alphaBefore, m, 0, c);
    return;
  }
  uint32_t newAlpha = a;
  if (alphaBefore != 0) {
    newAlpha = alphaBefore + a - alphaBefore * a / 255;
    if (bpp == 3) ColourOverCoverage24(before, alphaBefore, colour, newAlpha, a, out);
    else out[0] = ColourOverCoverage(before[0], alphaBefore, (uint8_t)colourValue, newAlpha, a);
  } else {
    std::memcpy(out, colour, bpp);
  }
  if (!lock) *alpha = (unsigned char)newAlpha;
  routines_.copyPixel(pixel, out);
}

// Writes straight to the plane without coverage or a value before the stroke; a pixel is either
// painted in full or left.
void PenHeadBase::PaintBitsBox(const DabBox& box) {
  const vdatadef* p = gCurrentPicture;
  for (int32_t j = 0; j < box.height; ++j) {
    const int32_t y = box.top + j;
    const unsigned char* tipRow = d_.tip + (size_t)(box.skipY + j) * d_.tipRowBytes;
    unsigned char* row = target_ + (size_t)y * (uint32_t)targetRowBytes_;
    for (int32_t i = 0; i < box.width; ++i) {
      if (!GetBit(tipRow, box.skipX + i)) continue;
      const int32_t x = box.left + i;
      if (routines_.maskTest(x, y) == 255) continue;
      uint32_t value = d_.ground;
      // Mode '2' keeps the pixel's present value where the pattern is clear, in place of the
      // ground colour.
      if (d_.writeMode == '2') value = bitTarget_ ? (uint32_t)GetBit(row, x) : row[x];
      if (PatternAt(x, y)) value = d_.basic;
      if (bitTarget_) PutBit(row, x, (int32_t)(value & 0xFF));
      else row[x] = (unsigned char)value;
    }
  }
  (void)p;
}

// ---- outlines ----

void PenHeadBase::StrokeSegments(int32_t count, const ShapePoint* points) {
  // The points are reordered into x1, x2, y1, y2. With fewer than two points no segment is laid.
  for (int32_t i = 0; i + 1 < count; ++i)
    StrokeSegment(EdRect{points[i].x, points[i + 1].x, points[i].y, points[i + 1].y});
}

void PenHeadBase::StrokePolyline(int32_t count, const ShapePoint* points) {
  SetWriteMode((uint8_t)WriteModeKey.Get());
  BeginStroke();
  uint32_t length = strokeLength_;
  // The length of the settings does not match the outline's, so a counting pen first walks the
  // same points in the same write mode to find how many dabs it takes.
  if (flags_ & (kPenGradation | kPenFade)) {
    CountLinePen counter;
    counter.SetWriteMode(d_.writeMode);
    counter.BeginStroke();
    counter.StrokeSegments(count, points);
    length = counter.DabCount();
  }
  const uint8_t drawFlags = DrawFlags.Get();
  // The repeat bit is set in the shared settings for both passes, so the gradation starts over
  // instead of ending the stroke. The old value is put back below.
  DrawFlags.Set((uint8_t)(drawFlags | kDrawRepeatGradation));
  passMode_ = 1;
  StrokeSegments(count, points);
  passMode_ = 2;
  // Resets the last dab, the dab count and the opacity so that the second pass visits the same
  // dabs as the first. It also reloads the stroke length from the settings, so the counted length
  // has to be set after it.
  BeginStroke();
  strokeLength_ = length;
  StrokeSegments(count, points);
  passMode_ = 0;
  DrawFlags.Set(drawFlags);
  FinishStroke();
}

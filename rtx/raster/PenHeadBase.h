// The pen engine: a pen tip lays a stroke as dabs. The painting tool builds the tip's
// working images (BuildTip), starts a stroke (BeginStroke) and feeds it segments in picture
// coordinates (StrokeSegment); the tip steps each segment pixel by pixel and lays a dab at
// every point at least the spacing away from the last dab. Each dab adds the tip's values
// to a per-pixel coverage of the stroke, capped at the stroke opacity, and paints a pixel
// from its value before the stroke by that coverage, so overlapping dabs never darken past
// the opacity. Fade, pressure, write modes, masks and layer transparency act here.
//
// The pixels before the stroke are the undo save buffer's: the tool saves each segment's
// area for undo before the segment is laid, and that buffer has the edited plane's layout.
//
// The anti-aliased shape pen (ShapePens.h) shares the class with a borrowed tip and plain
// dabs.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/Geometry.h"
#include "rtxcom3/rtxcom3.h"

// 24-bit and grey pictures take soft tips, coverage and fades; the others paint bits or
// palette indexes.
inline bool PenWorksInBytes(const vdatadef* p) {
  return p && (p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)));
}

// Bits of PenHeadBase::flags beyond the picture's pen flags byte (0x01 gradation colour,
// 0x40 fade, 0x80 soft tip) or the spray flags word.
enum : uint32_t {
  kPenGradation = 0x01,
  kPenFade = 0x40,
  kPenLockTransparency = 0x200000,
  kPenTransparencyTarget = 0x400000,
  kPenEraser = 0x800000,
  kPenOpacityByPressure = 0x01000000,
  kPenSizeByPressure = 0x02000000,
  kPenOpacityFloorByPressure = 0x04000000,
  kPenSizeByPressure2 = 0x08000000,
  kPenInvertPressure = 0x10000000,
  kPenSlowPressure = 0x20000000,
  kPenOpacityFromSecondAxis = 0x40000000,
  kPenPressureInForce = 0x80000000u,
};

// The tablet pressure of the packet being laid (0-255) and its second axis (0-255, -1
// without); the painting tools copy it from the tool event block before each segment.
struct TabletPressure {
  int32_t pressure;
  int32_t tangential;
};
extern TabletPressure gStrokePressure;

// The pixel routines of a stroke, chosen once for the picture and the write mode.
struct PenRoutineTable {
  uint32_t (*maskTest)(int32_t x, int32_t y);
  void (*blendInPlaceWeighted)(unsigned char* pixel, uint32_t m, uint32_t colour, uint32_t a);
  uint32_t (*blendValueWeighted)(uint32_t base, uint32_t m, uint32_t colour, uint32_t a);
  void (*blendInPlace)(unsigned char* pixel, uint32_t colour, uint32_t a);
  void (*copyPixel)(unsigned char* destination, const unsigned char* source);
};
void SelectBlendRoutines(PenRoutineTable* table, uint32_t writeMode);
// The mask test of the write mode for the current picture ('8' background only, '9' other
// than background, with or without an active mask; the mask plane edited: none).
uint32_t (*SelectMaskRoutine(uint32_t writeMode))(int32_t x, int32_t y);
uint32_t GetMaskValueAt(int32_t x, int32_t y);

// The allocator of working tips (tests make it fail; null restores AllocZeroed).
void SetPenTipAllocator(void* (*allocator)(uint32_t bytes));
// A working tip made from a tip image: a byte a pixel (1-bit images 0 or 255) for pens
// that work in bytes, else a bit a pixel; rows padded to 4 bytes. False without memory.
bool MakeWorkingTip(const Colorpctldef* image, bool bytes, unsigned char** tip, uint32_t* rowBytes);

// Whether a tablet context is open: only then are size steps made (the painting tools set
// it as they open and close their context).
void SetPenTabletActive(bool active);
bool PenTabletActive();
// True when the pressure options (the settings byte) ask for size steps: the options are
// in force and the size bits are set, or the picture is neither 24-bit nor grey.
bool UsesSizeSteps(const vdatadef* picture);
// Moves a stroke's smoothed pressure toward the packet's by at most maxStep, or with the slow
// smoothing (flag 0x20000000) by at most 2 and only the way it first went in the stroke
// (latch: 0 none yet, 1 down, 2 up); held to 0-255 and answered inverted with 0x10000000.
int32_t SmoothStrokePressure(int32_t* smoothed, int8_t* latch, uint32_t flags, int32_t maxStep);

// The part of a tip that is saved, restored and copied as one unit.
struct PenTipDescriptor {
  int32_t depth;            // 8: a byte a pixel; 1: a bit a pixel (pictures neither 24-bit nor grey)
  unsigned char* tip;       // rows of tipRowBytes
  uint32_t tipWidth, tipHeight, tipRowBytes;
  unsigned char* pattern;   // a byte a pixel whatever the depth; tiles the picture
  int32_t patternWidth;
  uint32_t patternHeight;
  int32_t patternRowBytes;
  uint32_t writeMode;       // '2', '7', '8', '9'
  uint32_t basic, ground;   // 24-bit values, or palette indexes
};

// One dab's box clipped to the picture (or the edited layer).
struct DabBox {
  int32_t left, top, width, height;  // clipped
  int32_t skipX, skipY;              // tip pixels cut off at the left and top
};

// The colours a stroke in the gradation colour takes along its dabs: 128 entries (16 on
// pictures of up to 4 bits) sampled evenly from the picture's line gradation, 24-bit values
// on 24-bit pictures, grey levels on grey ones and palette indexes on the others. Built at
// the start of each such stroke; count 0 when the picture's line gradation has no stops.
struct StrokeGradation {
  uint32_t count;
  uint32_t colours[128];
};
const StrokeGradation& StrokeGradationTable();
void BuildStrokeGradationTable(const vdatadef* picture);

class PenHeadBase {
 public:
  // A pen of the engine: its tip comes from BuildTip.
  PenHeadBase();
  // A shape pen over a borrowed tip picture (1-bit: its set bits, 8-bit: its non-zero
  // bytes, none: one pixel) whose dabs plot each tip pixel through Plot.
  explicit PenHeadBase(const Colorpctldef* shapeTip);
  virtual ~PenHeadBase();
  PenHeadBase(const PenHeadBase&) = delete;
  PenHeadBase& operator=(const PenHeadBase&) = delete;

  // Per-dab update (fade or pressure opacity, the gradation colour); 0: this dab is not
  // laid.
  virtual int32_t AdvanceDab();
  // The working tip and pattern from the current tip image; false (no working tip) when
  // memory is short or there is no tip image.
  virtual bool BuildTip();
  // The same from a tip image of the caller's (a figure's outline takes the pen-tip picture
  // its area was grown by).
  bool BuildTipFrom(const Colorpctldef* image);
  // Resets the stroke and reads the settings and the picture's state.
  virtual void BeginStroke();
  // Lays the tip once, centred at (x, y): w / 2 to the left, h / 2 up.
  virtual void Dab(int32_t x, int32_t y);

  // The dabs of one segment {x1, x2, y1, y2} (EdRect order: left x1, right x2, top y1,
  // bottom y2); consecutive segments share their joining point, laid once.
  void StrokeSegment(const EdRect& line);
  // The segments from each point to the next (count - 1 of them), laid as one stroke.
  void StrokeSegments(int32_t count, const ShapePoint* points);
  // A figure's outline as one stroke of the pen, in the write mode of the settings: a first
  // pass only gathers each pixel's coverage (capped at the stroke opacity), a second paints
  // every covered pixel once from it, so an outline that crosses itself is not darker
  // where it does. Fade and the gradation colour run along the whole outline: its dabs are
  // counted first, and the gradation starts over when it runs out.
  void StrokePolyline(int32_t count, const ShapePoint* points);

  // The spacing (below 1 taken as 1); answers the previous spacing squared.
  int32_t SetSpacing(int32_t spacing);
  // Answers the spacing squared and leaves 0: the next candidate is laid at once.
  int32_t TakeSpacing();
  void RestoreSpacingSquared(int32_t squared) { spacingSquared_ = squared; }
  // After an eraser stroke the tip descriptor comes back; the eraser and pressure bits go.
  void FinishStroke();
  // Applies the pressure options byte of the pen settings for a tablet stroke.
  void ApplyPressureOptions();
  // Clips the dab box at (left, top) of the tip's size; false when nothing remains.
  bool ClipDab(int32_t left, int32_t top, int32_t width, int32_t height, DabBox* box) const;

  bool HasTip() const { return d_.tip != nullptr; }
  // The largest box a dab of the tip may take in this stroke (a size step is never larger
  // than the full tip): what a segment saves for undo.
  int32_t FullTipWidth() const { return (int32_t)fullTipWidth_; }
  int32_t FullTipHeight() const { return (int32_t)fullTipHeight_; }
  const PenTipDescriptor& Descriptor() const { return d_; }
  void SetWriteMode(uint32_t mode) { d_.writeMode = mode; }
  void SetStrokeLength(uint32_t length) { strokeLength_ = length; }
  uint32_t& Flags() { return flags_; }
  uint32_t DabCount() const { return dabCount_; }
  int32_t StrokeOpacity() const { return strokeOpacity_; }
  uint8_t OpacityPercent() const { return opacityPercent_; }

 protected:
  // Shape pens: one tip pixel at picture point (x, y).
  virtual void Plot(int32_t, int32_t) {}
  // The pattern byte at picture point (x, y).
  uint32_t PatternAt(int32_t x, int32_t y) const;
  // The coverage compositing rule over one clipped box.
  void CompositeBox(const DabBox& box);
  bool CompositeBoxPlain(const DabBox& box, unsigned char* coverage, uint32_t coverageRow, uint32_t opacity,
                         bool gradation);
  // Paints one pixel from its value before the stroke by the coverage c under mask value m
  // (over the layer's transparency when the picture has its own).
  void PaintFromCoverage(int32_t x, int32_t y, uint32_t m, uint32_t c);
  // The same rule with a colour of the caller's (bytes as the target pixel's).
  void PaintColourFromCoverage(int32_t x, int32_t y, uint32_t m, uint32_t c, const unsigned char* colour);
  // The pixel of the edited plane at (x, y) as it was before the stroke (the undo save
  // buffer holds it once the area was saved; before that the plane still does). The paint
  // pass of an outline paints each pixel once, over the pixel as it is: a figure's fill laid
  // in the same step lies under its outline.
  const unsigned char* PixelBeforeStroke(int32_t x, int32_t y) const;
  unsigned char* TargetPixelAt(int32_t x, int32_t y) const {
    return target_ + (size_t)y * (uint32_t)targetRowBytes_ + (size_t)x * bytesPerPixel_;
  }
  // The 1-bit and indexed form: tip bits set and not protected take the basic colour where
  // the pattern is set, else the ground colour.
  void PaintBitsBox(const DabBox& box);
  void FreeWorkingImages();
  // A stroke in the gradation colour takes the basic colour of its dab from the stroke
  // gradation table: entry dab count * entries / stroke length. Past the last entry the
  // stroke starts over with repeat-gradation on, else (and when it fades) lays no more; 0
  // then.
  int32_t PickGradationColour();

  PenTipDescriptor d_ = {};
  uint32_t fullTipWidth_ = 0, fullTipHeight_ = 0;
  int32_t lastDabX_ = -1000, lastDabY_ = -1000;
  uint32_t flags_ = 0;
  uint32_t dabCount_ = 0;
  uint32_t strokeLength_ = 0;
  unsigned char* target_ = nullptr;
  int32_t targetRowBytes_ = 0;
  uint32_t bytesPerPixel_ = 1;
  PenRoutineTable routines_ = {};
  int32_t strokeOpacity_ = 255;
  int32_t spacingSquared_ = 1;
  PenTipDescriptor saved_ = {};
  bool savedDescriptor_ = false;
  bool bitTarget_ = false;
  bool planeEdit_ = false;  // the mask or transparency plane is the target
  int8_t passMode_ = 0;
  uint8_t opacityPercent_ = 100;
  int8_t opacityLatch_ = 0;
  unsigned char eraserPattern_[4] = {};

 private:
  const Colorpctldef* shapeTip_ = nullptr;
  bool shapePen_ = false;
};

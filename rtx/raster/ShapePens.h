// What the drawing tools lend the raster engine's shape drawing: the write-mode protection
// of a pixel, the polygon filler and the pens that stroke a figure's outline: the brush's
// tip (NormalPen), and the sub-sampled one-bit pen of anti-aliased outlines.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "rtx/raster/FillEngine.h"

#include "rtx/raster/Geometry.h"
#include "rtx/raster/PenHeadBase.h"
#include "rtxcom3/rtxcom3.h"

// 0 (paint fully) to 255 (leave alone) for the pixel of the current picture under the write
// mode key: editing the mask 0; without an active mask '8' 0 on the background colour and
// 255 elsewhere, '9' the reverse, other keys 0; with an active mask '8' the mask value on
// the background colour and 255 elsewhere, '9' 255 on it and the mask value elsewhere,
// other keys the mask value.
uint32_t WriteModeProtection(int32_t x, int32_t y, int32_t key);

// The kind of fill the current fill colour asks for on picture p: a gradation shape
// (kFillLinear..kFillDiamond) with the picture's fill gradation in definition, or
// kFillColour for a plain colour and where no ramp can be made (indexed and 1-bit pictures, a
// gradation without stops).
uint32_t CurrentFillKind(vdatadef& p, GradationDef* definition);
// Gives a gradation fill its ramp (the settings' ramp kind) and its start point and angle.
void SetCurrentGradation(FullCPCTL* fill, const GradationDef& definition, int32_t angle);

// Fills the polygon (even-odd) in the current picture with the fill colour at the fill
// opacity through the fill engine and marks the picture changed; false when nothing was
// filled.
bool FillPolygon(int32_t count, const ShapePoint* points, int32_t angle);

// A preview of a gradation fill: shape 1..6, start point in percent of the area, angle in
// 1/16 degree, method 0..3 (bit 0 reversed, bit 1 there and back). FillImageWithCurrentFill
// paints an 8-bit (grey levels) or 24-bit image whole, the image standing in for the current
// picture meanwhile (other depths: nothing, false); DrawFillSample paints the rectangle of dc
// (right and bottom excluded) through it in the current picture's depth: 24-bit for
// full-colour pictures, else grey levels. A gradation without stops paints nothing; false
// then, or when memory is short.
bool FillImageWithCurrentFill(Colorpctldef* image, int32_t shape, int32_t startX, int32_t startY, int32_t angle,
                              int32_t method, const GradationDef& gradation);
bool DrawFillSample(HDC dc, const RECT& rect, int32_t shape, int32_t startX, int32_t startY, int32_t angle,
                    int32_t method, const GradationDef& gradation);

// The program-wide 1-bit brush pattern picture (null: solid, every bit set).
extern const Colorpctldef* gBrushPattern;
// True when the brush pattern is solid everywhere.
bool BrushPatternIsSolid();

// A tip whose size follows the tablet's pressure: while a tablet context is open and the
// pressure options ask for it, BuildTip also makes size steps, reduced copies of the tip
// image of 1, 3, 5 ... pixels along the shorter side (the longer side in proportion) and
// the full tip last; each dab lays the step the pressure (smoothed, 5 a dab at most)
// chooses. Without steps it is the plain tip.
class FreeSizeCtl : public PenHeadBase {
 public:
  FreeSizeCtl() = default;
  ~FreeSizeCtl() override;

  bool BuildTip() override;
  void BeginStroke() override;
  int32_t AdvanceDab() override;

  int32_t StepCount() const { return (int32_t)steps_.size(); }
  // Makes step k (0 .. count - 1) the working tip.
  void SelectSizeStep(int32_t k);
  // Moves the smoothed pressure toward the packet's by at most the step (2, and one way a
  // stroke, with the slow smoothing) and answers it (inverted when asked).
  int32_t SmoothPressure(int32_t maxStep);

 protected:
  // Takes a step's tip image (from AllocZeroed) as the next size step.
  void AddSizeStep(unsigned char* tip, uint32_t width, uint32_t height, uint32_t rowBytes);
  void FreeSteps();

 private:
  struct SizeStep {
    unsigned char* tip;
    uint32_t width, height, rowBytes;
  };
  std::vector<SizeStep> steps_;
  int32_t smoothed_ = 0;
  int8_t sizeLatch_ = 0;
};

// The brush and eraser tip of the engine, and the pen of figures' outlines: its working tip
// comes from the current tip image (BuildTip) and its dabs follow the coverage rule, or on
// pictures neither 24-bit nor grey paint the tip's bits with the basic or ground colour.
class NormalPen : public FreeSizeCtl {
 public:
  NormalPen() = default;
};

// Counts the dabs a stroke of the settings would lay along a polyline, laying none: an
// outline's fade and gradation are spread over that count.
class CountLinePen : public PenHeadBase {
 public:
  CountLinePen() = default;
  bool BuildTip() override { return true; }
  void Dab(int32_t, int32_t) override {}
};

// Sets the bits of the current 1-bit picture (the sub-sampled work plane).
class AntiAliasPen : public PenHeadBase {
 public:
  explicit AntiAliasPen(const Colorpctldef* tip) : PenHeadBase(tip) {}

 protected:
  void Plot(int32_t x, int32_t y) override;
};

// The spray's tips and the pencil's: the dot spray (BrushPen) scatters bristle dots at
// random around each dab point, RandomDotBrushPen with random dot sizes; DotPen lays one
// pixel a point in the basic colour (or the ground colour, erasing).
#pragma once

#include <cstdint>

#include "rtx/raster/PenHeadBase.h"
#include "rtx/raster/ShapePens.h"

// Spray flags (the picture's spray flags word).
enum : uint32_t {
  kSpraySquare = 0x0002,
  kSprayBunched = 0x0200,
  kSprayRandomSizes = 0x0400,
  kSprayLinearProfile = 0x0800,
  kSprayQuadraticProfile = 0x1000,
  kSpraySoftDots = 0x8000,
};

// Sizes read from the settings are held to 1-255: a spray size of 0 would divide by zero.
int32_t HeldSpraySize();

class BrushPen : public PenHeadBase {
 public:
  BrushPen();
  int32_t AdvanceDab() override;
  // The dots need no tip image: only the depth and the solid pattern.
  bool BuildTip() override;
  void BeginStroke() override;
  void Dab(int32_t x, int32_t y) override;
  // Lays one bristle dot of the dot size with its top-left pixel at (x, y).
  virtual void PlaceDot(int32_t x, int32_t y, uint32_t value);
  // The random divisor that gives results 0 to about 2 * range.
  void SetDotRange(int32_t range);
  int32_t DotRange() const { return dotRange_; }
  // Dots a dab tries to lay.
  int32_t DotsPerDab() const;

 protected:
  int32_t dotRange_ = 1;
  int32_t dotSize_ = 1;
  int32_t smoothedPressure_ = -1;
  int8_t pressureLatch_ = 0;
};

class RandomDotBrushPen : public BrushPen {
 public:
  void PlaceDot(int32_t x, int32_t y, uint32_t value) override;
};

// The airbrush: one soft spray tip of the spray size laid at every dab, building up paint
// on the current pixels (24-bit and grey pictures, spray flags 0x0800 or 0x1000). With the
// tablet and size by pressure its size steps are the spray tips of the radii 1, 3, 5 ...
// below the spray size ((size - 1) / 2 of them), chosen by the pressure as the brush's are.
class AirBrushPen : public FreeSizeCtl {
 public:
  AirBrushPen();
  bool BuildTip() override;
  void BeginStroke() override;
  void Dab(int32_t x, int32_t y) override;
  // An 8-bit (2r + 2) x (2r + 2) tip whose rows and columns 0 .. 2r - 1 hold the profile
  // around (r, r): peak (density * 32 + 32) / 100, falling linearly (or quadratically with
  // 0x1000) to 0 at the radius; square with 0x0002. False without memory.
  bool MakeSprayTip(int32_t radius);
};

class DotPen : public PenHeadBase {
 public:
  // useGround: the ground colour, as an eraser.
  explicit DotPen(bool useGround);
  void Dab(int32_t x, int32_t y) override;

 private:
  uint32_t colour_ = 0;
};

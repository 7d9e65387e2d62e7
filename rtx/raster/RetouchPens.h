// The retouching tips: they lay no colour but change the picture from itself. WaterPen
// blurs, DarkLightPen lightens or darkens, SpreadPen smudges like a finger and DuplicatePen
// copies from another place of the picture. They run on the pen engine (stroke layout,
// spacing, coverage) and, except the quick copy, only on 24-bit and grey pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/raster/PenHeadBase.h"

// The blur kernel: 5 x 5 weights, 3 on the outer ring, 4 on the inner ring, 5 in the centre
// (sum 85).
extern const uint8_t WaterBlurKernel[5][5];

class WaterPen : public PenHeadBase {
 public:
  WaterPen();
  bool BuildTip() override;
  void BeginStroke() override;
  void Dab(int32_t x, int32_t y) override;
  // The blurred value at (x, y) of the picture before the stroke: a 24-bit value or a
  // grey level. Neighbours outside the picture count as the centre pixel.
  uint32_t BlurAt(int32_t x, int32_t y) const;
};

class DarkLightPen : public PenHeadBase {
 public:
  // lighten: 1 lightens, 0 darkens.
  explicit DarkLightPen(int32_t lighten);
  // The base tip scaled so that a full tip value at strength 100 % adds 128.
  bool BuildTip() override;
  void BeginStroke() override;
  void Dab(int32_t x, int32_t y) override;

 private:
  int32_t lighten_;
  int32_t tipMaximum_ = 0;
};

class SpreadPen : public PenHeadBase {
 public:
  SpreadPen() = default;
  void BeginStroke() override;
  void Dab(int32_t x, int32_t y) override;
  // Picks up the area of the tip's size centred at (x, y) (coordinates held inside the
  // picture); the smudge tool calls it right after BeginStroke with the first point.
  void TakeSample(int32_t x, int32_t y);
  bool HasSample() const { return !sample_.empty(); }

 private:
  const unsigned char* VisiblePixelAt(int32_t x, int32_t y) const;
  std::vector<unsigned char> sample_;  // tip width x tip height pixels of the picture's depth
  std::vector<unsigned char> sampleAlpha_;  // on a layer: the transparency the sample carries
  int32_t sampleWidth_ = 0, sampleHeight_ = 0;
  int32_t strength_ = 0;
};

class DuplicatePen : public PenHeadBase {
 public:
  // The source of a pixel is the pixel plus the offset.
  DuplicatePen(int32_t offsetX, int32_t offsetY) : offsetX_(offsetX), offsetY_(offsetY) {}
  void Dab(int32_t x, int32_t y) override;
  // Copy from the picture as displayed (all layers) rather than the edited plane.
  void SetSampleMerged(bool on) { sampleMerged_ = on; }

 private:
  bool sampleMerged_ = false;
  int32_t offsetX_, offsetY_;
};

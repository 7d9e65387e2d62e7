// Horizon detection: finds the longest nearly straight edge line of a picture (a horizon,
// the edge of a building) and gives its angle in hundredths of a degree, by which the free
// rotation straightens the picture. The picture is filtered for edges, the strong edge
// pixels become a bit plane that is thinned, and line candidates are traced from every edge
// pixel; four passes lower the edge threshold (128, 64, 32, 16) until a line at least a
// fifth of the picture's width (height, for an upright line) long is found.
#pragma once
#include <cstdint>
#include <vector>

#include "rtxcom3/rtxcom3.h"

class QuorHorizon {
 public:
  // picture: 24-bit (blue, green, red) or 8-bit with palette. Throws std::bad_alloc.
  QuorHorizon(const Colorpctldef& picture, const PalletDef* palette);
  int32_t Angle() const { return angle_; }
  bool Found() const { return found_ != 0; }

  // The edge filter alone: the sum of red, green and blue of the 3 x 3 Laplacian of each
  // pixel (channels limited to 0..255, edges repeated), as the passes classify it.
  static std::vector<uint16_t> EdgeStrength(const Colorpctldef& picture, const PalletDef* palette);

 private:
  bool Edge(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && !(plane_[size_t(y) * stride_ + (x >> 3)] & (0x80 >> (x & 7)));
  }
  void SetBackground(int32_t x, int32_t y) { plane_[size_t(y) * stride_ + (x >> 3)] |= uint8_t(0x80 >> (x & 7)); }
  void Analyse(const std::vector<uint16_t>& strength);
  void Thin();
  void TraceRight(int32_t x0, int32_t y0, int32_t* ex, int32_t* ey) const;
  void TraceDown(int32_t x0, int32_t y0, int32_t* ex, int32_t* ey) const;
  bool CheckLine(int32_t x0, int32_t y0, int32_t* x1, int32_t* y1, bool downward) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t angle_ = 0;
  int32_t stride_ = 0;
  std::vector<uint8_t> plane_;
  int32_t threshold_ = 128;
  uint32_t best_ = 0;
  int32_t startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
  uint8_t upright_ = 0;
  uint8_t found_ = 0;
};

// The tilt of the picture in hundredths of a degree, 0 when no line was found.
int32_t DetectHorizonAngle(const Colorpctldef& picture, const PalletDef* palette);

// Displacement by a pattern: every pixel is taken from a point of the unchanged picture
// moved by the brightness of a pattern tiled over it (128 moves nothing, 0 a step back,
// 255 a step forward), horizontally, vertically or both, with the bilinear sample. The
// pattern is the paint tools' fill pattern until a part is picked from a parts library
// ("REPPAT" in the parts folder unless another was picked: "REPLACE" of "Lib" in RTX.INI).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterDisplace = 4340;

// One coordinate i (pixels) moved by level v at factor f (256ths of the move factor), in
// 1/1024 pixel; limit is the side in 1/1024 pixel. Clamped: the first or last pixel past an
// edge; wrapped: in again from the other side (a side of one pixel gives that pixel).
int32_t DisplaceCoordinate(int32_t v, int32_t i, int32_t f, int32_t limit, bool wrap);

class ReplaceFilter : public FilterClass {
 public:
  using FilterClass::FilterClass;
  ~ReplaceFilter() override;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // From unfiltered (the destination's layout) into destination: 1 done, 0 stopped or
  // without a pattern.
  int32_t Displace(FilterProgress progress, const uint8_t* unfiltered, Colorpctldef* destination) const;
  // Takes a loaded part's planes as the pattern (8 or 24 bits; false leaves them the caller's).
  bool SetPattern(Colorpctldef* part);
  // The pattern becomes a grey copy of the current fill pattern; false without one.
  bool UseFillPattern();

  int32_t moveFactor = 10;     // 1 .. 100 percent
  int32_t patternRatio = 100;  // 5 .. 200 percent
  int32_t directions = 1;      // 1 horizontal, 2 vertical
  int32_t record = 0;
  bool wrap = false;
  int32_t previewScale = 0;    // 120ths; 0 outside the preview
  Colorpctldef pattern{};
  std::string libraryPath;
};

// The values kept for the run between the filter's dialogs (move factor, pattern ratio,
// directions), brought into range as they are taken.
void RememberDisplacement(const ReplaceFilter& filter);
void RecallDisplacement(ReplaceFilter* filter);

// The colour conversion engine's two-level modes: a picture (1, 8 or 24 bits) to black and
// white (1 bit, 1 = white, most significant bit leftmost) or to the eight corner colours
// (8 bits, indices 0 .. 7 with bit 0 blue, bit 1 red, bit 2 green), by threshold, automatic
// threshold, local mean, error diffusion or ordered dither. 8-bit sources are read through
// the palette handed in. Each mode answers false when work memory is short or a progress
// step asked to stop.
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

class ConvertCPCL {
 public:
  ConvertCPCL(const Colorpctldef& source, int32_t paletteCount, PalletDef* palette);
  virtual ~ConvertCPCL() = default;

  // Row done; non-zero stops the mode.
  virtual int32_t Progress(int32_t row) {
    (void)row;
    return 0;
  }
  virtual void BeginProgress(int32_t total) { (void)total; }

  int32_t PixelLuminance(int32_t x, int32_t y) const;
  // 8 x 8 thresholds of matrix kind 0 .. 3.
  static void BuildDitherMatrix(int32_t kind, uint8_t table[8][8]);
  // The first level with the largest between-class variance of the histogram.
  static int32_t OtsuThreshold(const uint32_t histogram[256], uint64_t pixels);

  bool ToMonoThreshold(Colorpctldef* target, int32_t threshold);
  bool ToMonoAutoThreshold(Colorpctldef* target);
  bool ToMonoAdaptive(Colorpctldef* target);
  bool ToMonoErrorDiffusion(Colorpctldef* target);
  bool ToMonoPatternDither(Colorpctldef* target, int32_t kind);
  bool ToEightColorsThreshold(Colorpctldef* target, int32_t threshold);
  bool ToEightColorsAutoThreshold(Colorpctldef* target);
  bool ToEightColorsDiffusion(Colorpctldef* target);
  bool ToEightColorsDither(Colorpctldef* target, int32_t kind);

 private:
  // {blue, red, green} of a source pixel.
  void Channels(int32_t x, int32_t y, int32_t out[3]) const;
  template <class Test>
  bool Mono(Colorpctldef* target, Test white);
  template <class Test>
  bool Eight(Colorpctldef* target, Test on);

  Colorpctldef source_;
  int32_t paletteCount_;
  PalletDef* palette_;
};

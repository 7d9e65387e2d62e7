// Picture resampling: scaling a picture to another size and mapping it onto a
// four-cornered shape. For every destination pixel a source position in 1/1024 pixel is
// computed and a sampler reads the source there (nearest, bilinear or bicubic). Large
// reductions of full-colour and grey pictures are smoothed before and sharpened after.
//
// The destination's planes (pixels and, for a source with a mask, the mask) are allocated
// by the caller in the source's depth and mask kind.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

// done, total (the progress indicator's callbacks fit).
using ResampleProgress = int (*)(int32_t done, int32_t total);

// Quality flags (the low bits of the resample flags). Neither: bicubic where available.
enum : int32_t {
  kSampleNearest = 0x1,
  kSampleBilinear = 0x2,
  kSampleBicubic = 0x4,
  kResampleSmooth = 0x200,    // smooth large reductions of 24-bit and grey pictures
  kResampleProgress = 0x400,  // report through the phased progress callback
};

// Reads the source at (x, y) in 1/1024 pixel; 24-bit values are b | g << 8 | r << 16.
using PixelSampler = uint32_t (*)(const Colorpctldef* source, int32_t x, int32_t y);

struct SamplerContext {
  const Colorpctldef* source;
  Colorpctldef* destination;
  int32_t paletteCount;
  const PalletDef* palette;
  PixelSampler pixelSampler;
  PixelSampler maskSampler;
  const Colorpctldef* maskImage;  // an 8-bit mask sampled along, or null
  ResampleProgress progress;
};

// The five values of a reduction plan.
struct ReductionPlan {
  int32_t radius;
  int32_t width;
  int32_t height;
  int32_t preShrunk;
  int32_t active;
};
static_assert(sizeof(ReductionPlan) == 20, "five 32-bit values");

// The cubic convolution kernel (a = -1) at a distance in 1/1024, in 1/1024.
int32_t BicubicWeight(int32_t distance);
// 1, 2 or 4 from the quality setting (0 nearest, 1 bilinear, else bicubic).
int32_t GetResampleQualityFactor();
// Makes context the current one and chooses its samplers for the source and quality flags.
void SelectSampler(SamplerContext* context, const Colorpctldef* source, int32_t flags,
                   int32_t paletteCount, const PalletDef* palette);
// Scales source into the destination's size.
void ResampleGeneric(ResampleProgress progress, const Colorpctldef* source,
                     Colorpctldef* destination, int32_t flags, int32_t paletteCount,
                     const PalletDef* palette);
// ResampleGeneric with smoothing and sharpening for large reductions (kResampleSmooth).
void ResampleImage(const Colorpctldef* source, Colorpctldef* destination, int32_t flags,
                   int32_t paletteCount, const PalletDef* palette);
void PlanPreReduction(const Colorpctldef* source, const Colorpctldef* destination, int32_t flags,
                      ReductionPlan* plan);
// Work rows ResampleImage needs.
int32_t GetResampleBufferSize(const Colorpctldef* source, const Colorpctldef* destination,
                              int32_t flags);

// The projective mapping of the source rectangle (0, 0)-(width, height) onto the
// quadrilateral of the corners (top-left, top-right, bottom-right, bottom-left):
// x = (c[0] u + c[1] v + c[2]) / w, y = (c[3] u + c[4] v + c[5]) / w,
// w = c[6] u + c[7] v + c[8] (c[8] = 1); determinant of that 3 x 3 matrix.
void ComputeQuadMapping(double* coefficients, double* determinant, const int16_t* corners,
                        int32_t width, int32_t height);
// Maps the source rectangle onto the quadrilateral whose corners (16-bit x, y: where the
// source's top-left, bottom-left, bottom-right and top-right corners go) lie relative to
// bounds' left and top in the destination, sampling at the quality setting. With useMask
// only pixels whose sampled mask is set are written.
void DistortImageToQuad(ResampleProgress progress, bool useMask, const Colorpctldef* source,
                        const int16_t* corners, const EdRect* bounds, Colorpctldef* destination);

// The samplers, by name, for callers that sample on their own.
uint32_t SampleBitNearest(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SampleByteNearest(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SampleRgbNearest(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SampleGreyBilinear(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SampleRgbBilinear(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SamplePaletteBilinear(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SampleGreyBicubic(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SampleRgbBicubic(const Colorpctldef* source, int32_t x, int32_t y);
uint32_t SamplePaletteBicubic(const Colorpctldef* source, int32_t x, int32_t y);

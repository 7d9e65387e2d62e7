// Colour-range selection: connected regions of the current picture (the pixels of the
// seed's colour, within a colour range around it, different from the paint tool's boundary
// colour, or the connected transparent area of a layer), and floods of a 1-bit plane.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"

// Flags of BuildSameColourRegion.
enum : uint32_t {
  kRegionOtherThanBoundary = 0x1,
  kRegionColourRange = 0x10,
  kRegionPictureMode = 0x100,    // else plane mode (floods the region plane)
  kRegionEmptyWhenMasked = 0x200,
};

// The most runs the flood keeps stacked; a region that needs more stops growing.
constexpr int32_t kRegionRunLimit = 34133;

struct ColourRangeTest {
  bool (*test)(ColourRangeTest* self, uint32_t red, uint32_t green, uint32_t blue);
  int32_t threshold;
  int32_t hueLow, hueHigh;
  int32_t saturationLow, saturationHigh;
  int32_t valueLow, valueHigh;
  int32_t seed[3];   // red, green, blue before the set-up; hue, saturation, value after (kinds 0-2)
  int32_t pixel[3];
};

// kind 0 hue, 1 saturation, 2 brightness, 3 RGB distance; the record's seed holds the
// seed's red, green and blue.
void SetupColourRangeTest(int32_t kind, int32_t width, ColourRangeTest* record);

// The plane flooded in plane mode (1 bit a pixel, rowBytes a row) and the inclusive
// limits of the search. maxX or maxY below 0: the current picture's last column or row.
void SetRegionPlane(unsigned char* plane);
void SetRegionLimits(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
int32_t RegionRowBytes();

// Builds the region around the seed (4-connected). With kRegionPictureMode returns the
// visited bitmap ((max y + 1) rows of RegionRowBytes(); the caller frees it with
// FreeBlock); otherwise floods the region plane and returns null. Null as well when there
// is no region or memory is short. RegionBounds gets the bounds of the pixels found.
unsigned char* BuildSameColourRegion(int32_t x, int32_t y, uint32_t flags);

// 255 where the current picture's alpha work plane is not 0, else 0.
uint32_t IsAlphaPixelSet(int32_t x, int32_t y);
// The alpha work plane becomes 255 under every set bit of a 1-bit image at its placement.
void MarkRegionInAlpha(const Colorpctldef* image, const EdRect* placement);

// Closes gaps narrower than the radius in a floating image's 1-bit mask around the seed
// (the paint tool's last click, in the image's coordinates): the mask is shrunk by the
// radius, only the part of it connected to the seed is kept, and that part is grown by the
// radius again, so that areas joined to it through necks no wider than twice the radius
// drop out. Nothing changes when twice the radius equals the image's width or height or
// memory is short.
void PaintExpandMask(int32_t seedX, int32_t seedY, Colorpctldef* image, int32_t radius);

// The fill engine: FullCPCTL fills an area of the current picture, given as a 1-bit fill
// mask over a bounding rectangle, with a colour, a two-colour pattern, one of six
// gradation shapes or a tiled picture, at an opacity, with optional edge smoothing, under
// the write mode's protection and, on layers, through the layer's alpha plane. ScanHatch
// turns a polygon of 16-bit points into such a mask (even-odd rule).
//
// The calling operation has opened an undo step and saved the area before.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"

// The 54-byte gradation record (a file layout: little-endian, packed).
#pragma pack(push, 1)
struct GradationDef {
  uint32_t stopWord;     // bits 0-7 the stop count (0: none, else 2..10); 0x8000 logarithmic
  uint32_t colours[10];  // 0x00RRGGBB
  uint8_t positions[10]; // percent, ascending
};
#pragma pack(pop)
static_assert(sizeof(GradationDef) == 54, "the gradation record is 54 bytes");

enum : uint32_t {
  kFillColour = 0,
  kFillLinear = 1,
  kFillRadial = 2,
  kFillElliptical = 3,
  kFillRectangular = 4,
  kFillConical = 5,
  kFillDiamond = 6,
  kFillTiled = 7,
};

// Engine flags.
enum : uint32_t {
  kFillBlending = 0x2,         // 24-bit or grey picture
  kFillUnclipped = 0x4,        // set by the caller: bounds are not clipped to the picture
  kFillOnLayer = 0x8,
  kFillAlphaLocked = 0x10,
  kFillRaiseAllAlpha = 0x20,   // set by the caller: every painted pixel's alpha is raised
};

// Builds a colour ramp of kind 0..3 (0 first to last stop, 1 reversed, 2 and 3 the same
// mirrored) into ramp (512 entries of 3 bytes for deeper pictures, 1 byte grey for 8-bit
// ones); returns the entry count (200 or 400, 0 for a definition without stops).
uint32_t BuildColourRamp(int32_t kind, const GradationDef& definition, unsigned char* ramp,
                         bool eightBit);
// The ramp the gradation pens draw with, of the current picture's form (a byte an entry on
// 8-bit pictures, else 3); a definition without stops leaves it as it was.
void BuildGradationRamp(int32_t kind, const GradationDef& definition);
const unsigned char* GradationRamp();
uint32_t GradationRampSize();

class FullCPCTL {
 public:
  FullCPCTL(uint32_t mode, const Colorpctldef* fillMask, const EdRect& bounds, int32_t angle);
  ~FullCPCTL();
  FullCPCTL(const FullCPCTL&) = delete;
  FullCPCTL& operator=(const FullCPCTL&) = delete;

  // False when the row colours could not be allocated: the callers skip the fill.
  bool IsReady() const { return rowColours_ != nullptr; }
  int32_t SetSourceImage(const Colorpctldef& image);
  uint32_t SetColourRamp(int32_t kind, const GradationDef& definition);
  void SetGradationPoints(int32_t startXPercent, int32_t startYPercent, int32_t angle);
  void SetOpacityPercent(int32_t percent);
  void UseDefaultSpanRoutine();
  int32_t FillMaskedRows();
  void FillGradation();

  // The engine's state, for callers that adjust it and for tests.
  uint32_t engineFlags = 0;
  EdRect bounds{};
  uint32_t writeMode = '7';
  uint32_t colourA = 0;
  uint32_t colourB = 0;
  int32_t opacity = 255;
  int32_t smoothRadius = 0;
  uint32_t rampSize = 16;
  int32_t RampIndexAt(int32_t x, int32_t y) const;

 private:
  void FillSpan(int32_t x1, int32_t y, int32_t x2);
  uint32_t Protection(int32_t x, int32_t y) const;
  uint32_t PatternValue(int32_t x, int32_t y) const;
  int32_t Coverage(int32_t x, int32_t y) const;
  void ModeColour(int32_t x, int32_t y, unsigned char* out) const;

  const Colorpctldef* fillMask_;
  Colorpctldef pattern_{};
  uint32_t mode_;
  int32_t angle_;
  int32_t quadrantAngle_ = 0;
  int32_t length_ = 1;
  bool reversed_ = false;
  int32_t axis_ = 1;  // 0 oblique, 1 horizontal, 2 vertical
  bool mirrored_ = false;
  int32_t boundsWidth_ = 1;
  int32_t halfAxis1_ = 0, halfAxis2_ = 0;
  int32_t cos_ = 16384, sin_ = 0;
  int32_t startX_ = 0, startY_ = 0;
  int32_t distR_ = 1, distLeft_ = 1, distRight_ = 1, distTop_ = 1, distBottom_ = 1;
  int32_t bytesPerPixel_ = 1;
  bool defaultSpan_ = false;
  unsigned char* rowColours_ = nullptr;
  bool rowColoursReady_ = false;  // rowColours_ holds the bounds' colours for:
  uint32_t builtColour_ = 0;
  EdRect builtBounds_{};
  unsigned char ramp_[512 * 3] = {};
};

// A polygon scan-converted over the current picture's size (even-odd rule). The mask's bits
// (AllocZeroed) belong to the caller once it copied the record; null when nothing was
// scanned (an outline of 9,999 rows or more, or no span).
class ScanHatch {
 public:
  using SpanCallback = void (*)(int32_t x1, int32_t y, int32_t x2);
  ScanHatch(int32_t count, const int16_t* points, SpanCallback callback = nullptr);
  EdRect bounds{};
  Colorpctldef mask{};
  int32_t firstColumn = 0;

 private:
  void Span(int32_t x1, int32_t y, int32_t x2);
  SpanCallback callback_;
};

// Transparency of a floating selection: rewrites its 8-bit mask (0 fully transparent, 255
// opaque) by one of the methods of the transparency dialog. Only the mask changes.
#pragma once
#include <cstdint>
#include <vector>

#include "rtxcom3/rtxcom3.h"

enum TransparencyMethodKind : int32_t {
  kTransEdge = 0,       // soft edge
  kTransHollow = 1,     // hollow
  kTransWhole = 2,      // uniform change
  kTransPartial = 3,
  kTransBothEnds = 4,
  kTransRectangle = 5,
  kTransEllipse = 6,
  kTransBlur = 7,
};

struct TransparencySettings {
  int32_t method;
  int32_t angle;       // sixteenths of a degree (methods 3, 4)
  int32_t blurIndex;   // 0..5: 3, 7, 11, 15, 19, 23 pixels
  int32_t amount;      // -90..90 percent (method 2)
  int32_t boxWidth;    // 1..100 percent (methods 5, 6)
  int32_t edgeWidth;   // pixels (methods 0, 1)
  int32_t rampWidth;   // 0..100 percent (methods 3, 4)
  int32_t cutOut;
};
static_assert(sizeof(TransparencySettings) == 32, "eight 32-bit values");

// One method from the source mask to the target (both width x height, rows of rowBytes).
// maximum: the highest source value; scale120: the preview scale in 120ths (0 full size).
// False when the method cannot run here.
bool RunTransparencyMethod(const TransparencySettings& settings, const uint8_t* source,
                           uint8_t* target, int32_t width, int32_t height, int32_t rowBytes,
                           int32_t maximum, int32_t scale120, bool showProgress);
// Replaces the 8-bit mask of picture by the method's result; false (mask unchanged) without
// an 8-bit mask, without memory, or when the method fails.
bool ApplyTransparencyToMask(const TransparencySettings& settings, Colorpctldef& picture);

// The mean of the k x k square around each pixel (edges repeated), k odd: a box kernel of
// ones over k squared.
void BoxMeanGrey(const uint8_t* source, uint8_t* target, int32_t width, int32_t height,
                 int32_t rowBytes, int32_t k);
// The ring count of methods 0 and 1 becomes a smoothing size: 1, 3, 5 or 7.
int32_t EdgeSmoothingSize(int32_t rings);

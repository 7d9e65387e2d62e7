// Turning a picture record by any angle: quarter turns move pixels exactly; every other
// angle maps the source onto its rotated rectangle through the resampler at the user's
// quality setting, over a destination filled with the background first.
#pragma once

#include <cstdint>

#include "rtx/core/base/PictureOps.h"
#include "rtxcom3/rtxcom3.h"

// Rotates source into destination by angle100 (1/100 degree, clockwise on the screen).
// 9000, 18000 and 27000 are RotatePicture90 (and its size rule). Any other angle: the
// destination, whose planes the caller allocated at least as large as the bounds of the
// rotated source (RotatedRectBounds with the source at (0, 0)), is filled with background
// and the source drawn onto its rotated rectangle within those bounds. When the
// destination has a mask plane and the source has none, the source is drawn with a fully
// opaque mask of its own kind (8 bits for 24-bit and grey sources, else 1), so the
// destination's mask is set exactly where the picture lands; without memory for that mask
// the rotation goes on without one. The destination's mask outside the rectangle is left
// as the caller gave it.
bool RotatePictureAny(PictureProgress progress, Colorpctldef* destination,
                      const Colorpctldef* source, int32_t angle100, uint32_t background);

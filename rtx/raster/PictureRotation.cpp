#include "rtx/raster/PictureRotation.h"

#include <cstring>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/Lines.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/Geometry.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/Resample.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

// The picture-record progress callback seen through the resampler's (whose result no
// caller here reads).
PictureProgress gRotateProgress = nullptr;
int ForwardProgress(int32_t done, int32_t total) {
  if (gRotateProgress) gRotateProgress(done, total);
  return 0;
}

}  // namespace

bool RotatePictureAny(PictureProgress progress, Colorpctldef* d, const Colorpctldef* s,
                      int32_t angle, uint32_t background) {
  angle %= 36000;
  if (angle < 0) angle += 36000;
  if (angle == 9000 || angle == 18000 || angle == 27000) return RotatePicture90(progress, d, s, angle);

  EdRect bounds{0, 0, 0, 0};
  LongPoint p[4];
  RotatedRectBounds(angle, s, &bounds, p);

  // A destination that keeps transparency learns where the picture lands from the source's
  // mask; a source without one lends a fully opaque one for the call.
  Colorpctldef source = *s;
  unsigned char* lentMask = nullptr;
  if (d->mask && (d->flags & CPF_MASK) && !(s->flags & CPF_MASK)) {
    const bool eightBit = s->bits == 24 || (s->flags & kPictGrey);
    const int32_t maskRowBytes = (int32_t)PlaneRowBytes((int32_t)s->width, eightBit ? 8 : 1);
    const uint64_t size = (uint64_t)(uint32_t)maskRowBytes * s->height;
    if (size <= 0xFFFFFFF0u) lentMask = static_cast<unsigned char*>(AllocZeroed((uint32_t)size));
    if (lentMask) {
      std::memset(lentMask, 255, (size_t)size);
      source.flags |= CPF_MASK;
      if (eightBit) source.flags |= CPF_MASK8;
      else source.flags &= ~CPF_MASK8;
      source.maskRowBytes = maskRowBytes;
      source.mask = lentMask;
    }
  }

  FillImage(d, background);
  int16_t corners[8];
  for (int i = 0; i < 4; ++i) {
    corners[2 * i] = (int16_t)p[i].x;
    corners[2 * i + 1] = (int16_t)p[i].y;
  }
  gRotateProgress = progress;
  DistortImageToQuad(progress ? ForwardProgress : nullptr, lentMask != nullptr, &source, corners,
                     &bounds, d);
  gRotateProgress = nullptr;
  if (lentMask) FreeBlock(lentMask);
  return true;
}

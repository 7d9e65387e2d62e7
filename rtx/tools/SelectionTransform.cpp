/*
 * Computes with quadrilaterals and maps a floating image into one. The quad functions return new
 * values and share no state, so a caller can chain scaling and turning in fractions before any
 * pixel is touched. MapIntoQuad then rounds the corners, sorts the quad by its shape and picks the
 * cheapest fitting way: hand the image back, resample it, turn it by quarters or distort it. All
 * but the first way go through two temporary picture records, which are released on each path out.
 */
#include "rtx/tools/SelectionTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/raster/Resample.h"

namespace {

constexpr double kTurnPi = 3.14159265358979323846;
constexpr int32_t kMaxSide = 9999;

}  // namespace

// The far edges are one past the inclusive bounds: left 2 and right 4 become 2.0 and 5.0, and
// QuadBounds turns these back into 2 and 4.
Quad QuadOfRect(const EdRect& r) {
  Quad q;
  q.x[0] = r.left, q.y[0] = r.top;
  q.x[1] = r.left, q.y[1] = r.bottom + 1.0;
  q.x[2] = r.right + 1.0, q.y[2] = r.bottom + 1.0;
  q.x[3] = r.right + 1.0, q.y[3] = r.top;
  return q;
}

EdRect QuadBounds(const Quad& q) {
  double l = q.x[0], r = q.x[0], t = q.y[0], b = q.y[0];
  for (int i = 1; i < 4; ++i) {
    l = std::min(l, q.x[i]), r = std::max(r, q.x[i]);
    t = std::min(t, q.y[i]), b = std::max(b, q.y[i]);
  }
  // A corner a hair past a pixel edge does not take in the next pixel.
  constexpr double e = 1e-6;
  // A right edge at 5.0000001 still ends at pixel 4, one at 5.3 takes in pixel 5. A quad without
  // width gives a right bound one below the left, which MapIntoQuad refuses as empty.
  return EdRect{(int32_t)std::floor(l + e), (int32_t)std::ceil(r - e) - 1, (int32_t)std::floor(t + e),
                (int32_t)std::ceil(b - e) - 1};
}

// The middle of the bounding box, not the mean of the corners: for x values 0, 0, 10 and 4 it is
// 5, where the mean would be 3.5.
void QuadCentre(const Quad& q, double* cx, double* cy) {
  double l = q.x[0], r = q.x[0], t = q.y[0], b = q.y[0];
  for (int i = 1; i < 4; ++i) {
    l = std::min(l, q.x[i]), r = std::max(r, q.x[i]);
    t = std::min(t, q.y[i]), b = std::max(b, q.y[i]);
  }
  *cx = (l + r) / 2;
  *cy = (t + b) / 2;
}

// A negative factor mirrors the quad about the centre, and a factor of 0 collapses it to a line.
Quad ScaleQuad(const Quad& q, double cx, double cy, double fx, double fy) {
  Quad out;
  for (int i = 0; i < 4; ++i) {
    out.x[i] = cx + (q.x[i] - cx) * fx;
    out.y[i] = cy + (q.y[i] - cy) * fy;
  }
  return out;
}

// An angle of 9000 takes the offset (1, 0) to (0, 1), up to tiny floating-point remainders.
Quad RotateQuad(const Quad& q, double cx, double cy, int32_t angle100) {
  const double t = angle100 * kTurnPi / 18000, c = std::cos(t), s = std::sin(t);
  Quad out;
  for (int i = 0; i < 4; ++i) {
    const double dx = q.x[i] - cx, dy = q.y[i] - cy;
    out.x[i] = cx + dx * c - dy * s;
    out.y[i] = cy + dx * s + dy * c;
  }
  return out;
}

// Looks at the turn from each edge to the next: all must go the same way, whichever way that is.
// Three corners in a line or two equal corners give a cross product near 0 and are refused as
// well.
bool QuadIsConvex(const Quad& q) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4, k = (i + 2) % 4;
    const double cross = (q.x[j] - q.x[i]) * (q.y[k] - q.y[j]) - (q.y[j] - q.y[i]) * (q.x[k] - q.x[j]);
    if (std::fabs(cross) < 1e-9) return false;
    const int s = cross > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

namespace {

// How a quad lies against the image's rectangle (corners top-left, bottom-left,
// bottom-right, top-right): upright as it was, a quarter turn either way, a half turn, or
// anything else. A mirrored rectangle is not a turn: it is mapped as any other quad.
enum QuadKind { kUpright, kHalfTurn, kQuarterCw, kQuarterCcw, kGeneral };

// The comparisons are exact, so the corners must be whole numbers; MapIntoQuad rounds them first.
// In a clockwise quarter turn the image's top-left corner lands at the top right, hence x[1] <
// x[0] with y[0] == y[1].
QuadKind KindOf(const Quad& q) {
  if (q.x[0] == q.x[1] && q.y[0] == q.y[3] && q.y[1] == q.y[2] && q.x[2] == q.x[3]) {
    if (q.x[0] < q.x[3] && q.y[0] < q.y[1]) return kUpright;
    if (q.x[0] > q.x[3] && q.y[0] > q.y[1]) return kHalfTurn;
  } else if (q.y[0] == q.y[1] && q.x[0] == q.x[3] && q.x[1] == q.x[2] && q.y[2] == q.y[3]) {
    if (q.y[3] > q.y[0] && q.x[1] < q.x[0]) return kQuarterCw;
    if (q.y[3] < q.y[0] && q.x[1] > q.x[0]) return kQuarterCcw;
  }
  return kGeneral;
}

// The image in a picture record of its own planes (a bit a byte as 8 bits), with its mask.
bool ToRecord(const FloatPixels& f, int32_t width, int32_t height, Colorpctldef* out) {
  *out = Colorpctldef{};
  out->bits = (uint16_t)(f.bpp == 3 ? 24 : 8);
  out->width = (uint32_t)width;
  out->height = (uint32_t)height;
  out->flags = CPF_MASK | CPF_MASK8 | (f.grey ? CPF_GREY : 0u);
  // After success the planes belong to the caller, who releases them with FreePictureBits.
  return AllocPictureBits(out) != nullptr;
}

// Goes row by row because the record has its own row lengths for pixels and mask, while the source
// has no padding.
void CopyIn(const FloatPixels& f, Colorpctldef* r) {
  for (int32_t y = 0; y < f.height; ++y) {
    std::memcpy(r->pixels + (size_t)y * r->rowBytes, f.pixels.data() + (size_t)y * f.width * f.bpp, (size_t)f.width * f.bpp);
    std::memcpy(r->mask + (size_t)y * r->maskRowBytes, f.mask.data() + (size_t)y * f.width, (size_t)f.width);
  }
}

}  // namespace

bool MapIntoQuad(const FloatPixels& source, const Quad& quad, FloatPixels* out, EdRect* bounds,
                 const PalletDef* palette, int32_t paletteCount) {
  if (source.width <= 0 || source.height <= 0 || (source.bpp != 1 && source.bpp != 3)) return false;
  if (source.pixels.size() < (size_t)source.width * source.height * source.bpp) return false;
  Quad q;
  // Rounding removes the remainders a rotation leaves, without which a true quarter turn would
  // fail the exact tests in KindOf.
  for (int i = 0; i < 4; ++i) q.x[i] = std::round(quad.x[i]), q.y[i] = std::round(quad.y[i]);
  const EdRect b = QuadBounds(q);
  const int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
  // Works on a copy, so a missing mask can be filled in without changing the caller's image. A
  // mask of the wrong size is replaced by full cover.
  FloatPixels f = source;
  if (f.mask.size() != (size_t)f.width * f.height) f.mask.assign((size_t)f.width * f.height, 255);
  const QuadKind kind = KindOf(q);
  // A quarter turn exchanges the sides: a 100 x 50 image needs bounds of 50 x 100. Turned quads of
  // another size cannot be copied pixel for pixel and go to the distortion below.
  const bool same = w == f.width && h == f.height, swapped = w == f.height && h == f.width;
  // A mere shift ends here, with the pixels untouched and only the bounds new.
  if (kind == kUpright && same) {
    *out = std::move(f);
    *bounds = b;
    return true;
  }
  Colorpctldef from{}, to{};
  if (!ToRecord(f, f.width, f.height, &from)) return false;
  if (!ToRecord(f, w, h, &to)) {
    FreePictureBits(&from);
    return false;
  }
  CopyIn(f, &from);
  const bool bitsAsBytes = f.bits == 1;
  if (kind == kUpright) {
    // Bits keep to the nearest pixel; the others at the quality setting, "３次（強調）" with
    // the smoothing and sharpening of large reductions.
    const bool nearest = bitsAsBytes || (f.bpp == 1 && !f.grey && !palette);
    const int32_t flags = nearest ? (int32_t)kSampleNearest
                                  : GetResampleQualityFactor() | ((ResampleQuality.Get() & 2) ? (int32_t)kResampleSmooth : 0);
    ResampleImage(&from, &to, flags, palette ? paletteCount : 0, palette);
  } else if ((kind == kHalfTurn && same) || ((kind == kQuarterCw || kind == kQuarterCcw) && swapped)) {
    RotatePicture90(nullptr, &to, &from, kind == kHalfTurn ? 18000 : kind == kQuarterCw ? 9000 : 27000);
  } else {
    int16_t corners[8];
    // The corners go over as x, y pairs in picture coordinates; b tells which part of the picture
    // the target record stands for.
    for (int i = 0; i < 4; ++i) corners[2 * i] = (int16_t)q.x[i], corners[2 * i + 1] = (int16_t)q.y[i];
    DistortImageToQuad(nullptr, true, &from, corners, &b, &to);
  }
  FloatPixels result;
  result.width = w, result.height = h, result.bpp = f.bpp, result.bits = f.bits, result.grey = f.grey;
  try {
    result.pixels.resize((size_t)w * h * f.bpp);
    result.mask.resize((size_t)w * h);
  } catch (const std::bad_alloc&) {
    FreePictureBits(&from);
    FreePictureBits(&to);
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(result.pixels.data() + (size_t)y * w * f.bpp, to.pixels + (size_t)y * to.rowBytes, (size_t)w * f.bpp);
    std::memcpy(result.mask.data() + (size_t)y * w, to.mask + (size_t)y * to.maskRowBytes, (size_t)w);
  }
  FreePictureBits(&from);
  FreePictureBits(&to);
  *out = std::move(result);
  *bounds = b;
  return true;
}

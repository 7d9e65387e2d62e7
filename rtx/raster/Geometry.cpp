/*
 * Builds shape outlines and draws them on the picture in gCurrentPicture, and holds the row and
 * plane operations used to fill, turn, mirror and mask images. A shape record becomes a list of
 * 16-bit points, multiplied by an anti-alias factor; StrokePolylineWithPen opens an undo step,
 * fills, strokes and closes the step. With a factor above 1 the stroke goes into a 1-bit work
 * plane that ApplyPenToAllAreas reduces to weighted coverage. The factor is shared state, so
 * PrepareShapeAntiAlias or GetShapeAntiAliasLevel must run before points are scaled and must not
 * run again before they are drawn. The image descriptors made here point at the picture's planes
 * and own nothing.
 */
#include "rtx/raster/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Lines.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Arcs.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

// Holds the last answer of SetFadeStepCount, and 128 until that is first called.
int32_t gFadeSteps = 128;


// The copy goes through memcpy because drawColours is a byte array and a direct 32-bit store would
// rely on its alignment and type.
void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

}  // namespace

// The fifth point repeats the first, so the outline is closed without a further step. The order
// runs down the left side first, which is the winding PointInsideQuad accepts. Coordinates are cut
// to 16 bits.
void MakeRectPolygon(RectPolygon* p, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  p->kind = 1;
  p->count = 5;
  const int16_t l = (int16_t)left, t = (int16_t)top, r = (int16_t)right, b = (int16_t)bottom;
  p->points[0] = {l, t};
  p->points[1] = {l, b};
  p->points[2] = {r, b};
  p->points[3] = {r, t};
  p->points[4] = {l, t};
}

// Answers the radius really used, which can be smaller than the one asked for. The rectangle may
// come with its sides swapped. With radius 0 the record holds a plain polygon, so readers must
// look at kind before touching the corners.
int32_t BuildRoundedRectShape(const EdRect* rect, int32_t r, ShapeRecord* s) {
  std::memset(s, 0, sizeof *s);
  const int32_t left = std::min(rect->left, rect->right), right = std::max(rect->left, rect->right);
  const int32_t top = std::min(rect->top, rect->bottom), bottom = std::max(rect->top, rect->bottom);
  const int32_t w = right - left, h = bottom - top;
  // Two arcs must fit along the shorter side: a 10 by 40 rectangle with radius 8 gets radius 5.
  // Under 3 the corner is dropped and the result is a sharp rectangle.
  if (w < 2 * r || h < 2 * r) r = std::min(w, h) / 2;
  if (r < 3) r = 0;
  if (r == 0) {
    MakeRectPolygon(reinterpret_cast<RectPolygon*>(s), left, top, right, bottom);
    return 0;
  }
  s->kind = 0x201;
  s->parts = 8;
  // Each corner takes 14 slots, eight arc values and then six line values, so corner 0 has offsets
  // 11 and 19 and corner 1 has 25 and 33. A change to either part's layout must change these
  // numbers too.
  for (int k = 0; k < 4; ++k) {
    s->offsets[2 * k] = (int16_t)(11 + 14 * k);
    s->offsets[2 * k + 1] = (int16_t)(19 + 14 * k);
  }
  // Corners go bottom right, bottom left, top left, top right, and each line runs from the end of
  // its own arc to the start of the next. The outline therefore joins up without jumps.
  const int16_t cx[4] = {(int16_t)(right - r), (int16_t)(left + r), (int16_t)(left + r), (int16_t)(right - r)};
  const int16_t cy[4] = {(int16_t)(bottom - r), (int16_t)(bottom - r), (int16_t)(top + r), (int16_t)(top + r)};
  const int16_t lines[4][4] = {
      {(int16_t)(right - r), (int16_t)bottom, (int16_t)(left + r), (int16_t)bottom},
      {(int16_t)left, (int16_t)(bottom - r), (int16_t)left, (int16_t)(top + r)},
      {(int16_t)(left + r), (int16_t)top, (int16_t)(right - r), (int16_t)top},
      {(int16_t)right, (int16_t)(top + r), (int16_t)right, (int16_t)(bottom - r)},
  };
  for (int k = 0; k < 4; ++k) {
    ShapeCorner& c = s->corners[k];
    // A quarter turn is 1440 units, sixteenths of a degree, so corner 1 spans 1440 to 2880.
    c.arc = ShapeArcPart{0x101, cx[k], cy[k], (int16_t)r, (int16_t)r, (int16_t)(1440 * k), (int16_t)(1440 * (k + 1)), 0};
    c.line = ShapeLinePart{1, 2, lines[k][0], lines[k][1], lines[k][2], lines[k][3]};
  }
  return r;
}

// Writes a closed outline and answers its number of points, or 0 for an unknown kind, a factor
// below 1 or room for fewer than two points. Rounded corners are multiplied by f, while the
// polygon kind is handed out unscaled, which is why RenderShape draws that kind at factor 1.
int32_t ShapeOutlinePoints(const ShapeRecord* s, int32_t f, ShapePoint* out, int32_t capacity) {
  if (capacity < 2 || f < 1) return 0;
  int32_t n = 0;
  // one slot is kept for the closing point, whatever the arcs would take
  auto add = [&](int32_t x, int32_t y) {
    if (n < capacity - 1) out[n++] = ShapePoint{(int16_t)x, (int16_t)y};
  };
  if (s->kind == 1) {
    const auto* p = reinterpret_cast<const RectPolygon*>(s);
    for (int32_t i = 0; i < p->count && i < 5; ++i) add(p->points[i].x, p->points[i].y);
  } else if (s->kind == 0x201) {
    const int32_t stepSetting = ArcStep.Get();
    // The setting is squared, so 3 gives 9; zero and negative settings both give 1.
    const int32_t step = stepSetting < 0 ? 1 : std::max(stepSetting * stepSetting, 1);
    for (const ShapeCorner& c : s->corners) {
      // one point at least `step` pixels from the last, the last slot kept for the closing point
      const int32_t room = capacity - 1 - n;
      if (room > 0) {
        const std::vector<ShapePoint> arc =
            CollectArcPoints(c.arc.radiusX * f, c.arc.radiusY * f, c.arc.startAngle, c.arc.endAngle, 0,
                             LongPoint{c.arc.centreX * f, c.arc.centreY * f}, step, room);
        for (const ShapePoint& q : arc) add(q.x, q.y);
      }
      add(c.line.x1 * f, c.line.y1 * f);
      add(c.line.x2 * f, c.line.y2 * f);
    }
  } else {
    return 0;
  }
  // The closing point is added only when the last one differs from the first. It always fits,
  // because add stops at capacity - 1.
  if (n > 0 && (out[n - 1].x != out[0].x || out[n - 1].y != out[0].y)) out[n++] = out[0];
  return n;
}

// The bounds include their right and bottom edges. With no points the rectangle stays inside out,
// left at INT_MAX and right at INT_MIN, so callers need at least one point for a usable result.
void BoundsOfPoints(int32_t count, const ShapePoint* p, EdRect* b) {
  *b = EdRect{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  for (int32_t i = 0; i < count; ++i) {
    b->left = std::min<int32_t>(b->left, p[i].x);
    b->right = std::max<int32_t>(b->right, p[i].x);
    b->top = std::min<int32_t>(b->top, p[i].y);
    b->bottom = std::max<int32_t>(b->bottom, p[i].y);
  }
}

// Bit 1 means the same x and bit 2 the same y, so 3 is the same point and 0 shares neither.
int32_t ComparePoints(ShapePoint a, ShapePoint b) { return (a.x == b.x ? 1 : 0) | (a.y == b.y ? 2 : 0); }

// Shortens the list in place and answers the new count. A run along one column or row keeps just
// its last point: (0,0) (0,1) (0,5) (3,5) becomes (0,0) (0,5) (3,5). The write position cannot
// pass the read position, since each point written uses up at least one read.
int32_t RemoveRepeatedPoints(int32_t count, ShapePoint* p) {
  if (count <= 0) return 0;
  int32_t out = 1, i = 1;
  while (i < count) {
    const int32_t shared = ComparePoints(p[out - 1], p[i]);
    if (!shared) {
      p[out++] = p[i++];
      continue;
    }
    // The mask with shared makes the run go on in the direction it began; a step that keeps only
    // the other coordinate ends it.
    int32_t last = i;
    while (last + 1 < count && (ComparePoints(p[last], p[last + 1]) & shared)) ++last;
    p[out++] = p[last];
    i = last + 1;
  }
  return out;
}

// Changes p as well as filling out, so pass a copy if the points are needed later; out needs room
// for count points. Equal steps in a row are joined: (0,0) (1,2) (2,4) (3,6) becomes (0,0) (3,6).
// Unequal steps on one line stay apart, as in (0,0) (1,1) (3,3).
int32_t SimplifyPolyline(int32_t count, ShapePoint* p, ShapePoint* out) {
  count = RemoveRepeatedPoints(count, p);
  if (count <= 0) return 0;
  int32_t n = 0, i = 1;
  out[n++] = p[0];
  while (i < count) {
    const ShapePoint from = out[n - 1];
    // RemoveRepeatedPoints can leave a pair of equal points, for instance when the list is one
    // point given twice; such a pair is dropped here.
    if (p[i].x == from.x && p[i].y == from.y) {
      ++i;
      continue;
    }
    const int32_t sx = p[i].x - from.x, sy = p[i].y - from.y;
    int32_t last = i;
    while (last + 1 < count && p[last + 1].x - p[last].x == sx && p[last + 1].y - p[last].y == sy) ++last;
    out[n++] = p[last];
    i = last + 1;
  }
  return n;
}

// Expects ordered sides. Right and bottom belong to the rectangle, so a right edge of 0 still
// touches the first column.
bool RectTouchesPicture(const EdRect* r) {
  const vdatadef* p = gCurrentPicture;
  if (!p || r->right < 0 || r->bottom < 0) return false;
  return r->left < p->width && r->top < p->height;
}

bool PointInPicture(int32_t x, int32_t y) {
  const vdatadef* p = gCurrentPicture;
  return p && x >= 0 && y >= 0 && x < p->width && y < p->height;
}

// The point must lie on the same side of all four edges, so the quad has to be convex and wound
// left top, left bottom, right bottom, right top. A point exactly on an edge gives 0 and counts as
// inside.
bool PointInsideQuad(const ShapePoint* q, int32_t x, int32_t y) {
  for (int i = 0; i < 4; ++i) {
    const ShapePoint a = q[i], b = q[(i + 1) % 4];
    // The products are taken in 64 bits because x and y are full 32-bit values.
    if ((int64_t)(b.x - a.x) * (y - a.y) - (int64_t)(x - a.x) * (b.y - a.y) > 0) return false;
  }
  return true;
}

// Only the first row is built from the value; the other rows are copies of it, padding included.
// In 24 bits the low byte goes first, so 0x112233 is stored as 33 22 11. Depths other than 24 and
// 8 know just zero and not zero.
void FillImage(Colorpctldef* image, uint32_t value) {
  if (!image->pixels || !image->height) return;
  unsigned char* first = image->pixels;
  if (image->bits == 24) {
    for (uint32_t x = 0; x < image->width; ++x) {
      first[3 * x] = (unsigned char)value;
      first[3 * x + 1] = (unsigned char)(value >> 8);
      first[3 * x + 2] = (unsigned char)(value >> 16);
    }
  } else if (image->bits == 8) {
    std::memset(first, (int)(value & 0xFF), image->width);
  } else {
    std::memset(first, value ? 255 : 0, (size_t)image->rowBytes);
  }
  for (uint32_t y = 1; y < image->height; ++y)
    std::memcpy(first + (size_t)y * (uint32_t)image->rowBytes, first, (size_t)image->rowBytes);
}

// The caller owns the new image with its planes and must free them. Null means that memory or the
// rotation failed, and then nothing is left allocated.
Colorpctldef* RotateImage90(const Colorpctldef* image, bool counterClockwise) {
  auto* turned = static_cast<Colorpctldef*>(AllocZeroed(sizeof(Colorpctldef)));
  if (!turned) return nullptr;
  int flags = image->bits;
  // The 8-bit mask bit is passed on only together with the mask bit, so an image without a mask
  // does not ask for one. Width and height change places in the allocation below.
  if (image->flags & 0x1000) flags |= (int)(image->flags & (0x1000 | 0x200));
  flags |= (int)(image->flags & 0x100000);
  if (!AllocPicMem(turned, (int)image->height, (int)image->width, flags) ||
      !RotatePicture90(nullptr, turned, image, counterClockwise ? 27000 : 9000)) {
    FreeBlock(turned->pixels);
    FreeBlock(turned->mask);
    FreeBlock(turned);
    return nullptr;
  }
  return turned;
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
#define MIRROR_HAVE_VECTORS 1
#ifdef __i386__
// The byte shuffle needs SSSE3, which the attribute allows for these functions alone, so they may
// run only after UseVectorLoops has agreed. On 32-bit x86 a caller may leave the stack less than
// 16-byte aligned, and vector values kept there need the realignment.
#define MIRROR_VECTOR_LOOP __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define MIRROR_VECTOR_LOOP __attribute__((target("ssse3")))
#endif
// Swaps four pixels from each end a step, each four reversed by one byte shuffle; the loads
// (16 bytes for 12) stay inside the part of the row not yet swapped. Answers the pixels
// swapped from each end.
MIRROR_VECTOR_LOOP int32_t MirrorRow24Vector(unsigned char* row, int32_t width) {
  // The left load has its four spare bytes at the end and the right load at the start, hence
  // indices from 0 here and from 4 below. Bytes within a pixel keep their order; only the pixels
  // are reversed.
  const __m128i left = _mm_setr_epi8(9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1, -1, -1, -1);
  const __m128i right = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, -1, -1, -1, -1);
  int32_t i = 0;
  // Eight unswapped pixels must remain. With a width of 20 the loop runs twice and answers 8,
  // leaving the middle four pixels to MirrorRow.
  for (; 2 * i + 8 <= width; i += 4) {
    unsigned char* a = row + (size_t)i * 3;
    unsigned char* b = row + (size_t)(width - 4 - i) * 3;
    // Both ends are loaded before either is stored, since with eight pixels left the two 16-byte
    // loads overlap the other end's pixels.
    const __m128i l = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), left);
    const __m128i r = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b - 4)), right);
    // Twelve bytes are stored as 8 and 4, because a full 16-byte store would overwrite pixels not
    // yet swapped.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a), r);
    const int32_t r8 = _mm_cvtsi128_si32(_mm_srli_si128(r, 8)), l8 = _mm_cvtsi128_si32(_mm_srli_si128(l, 8));
    std::memcpy(a + 8, &r8, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b), l);
    std::memcpy(b + 8, &l8, 4);
  }
  return i;
}

// Sixteen bytes from each end a step, reversed by one shuffle.
MIRROR_VECTOR_LOOP int32_t MirrorRow8Vector(unsigned char* row, int32_t width) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  int32_t i = 0;
  // Thirty-two bytes must remain so that the two blocks do not overlap. A width of 40 takes one
  // step and leaves eight bytes to std::reverse.
  for (; 2 * i + 32 <= width; i += 16) {
    auto* a = reinterpret_cast<__m128i*>(row + i);
    auto* b = reinterpret_cast<__m128i*>(row + width - 16 - i);
    const __m128i l = _mm_loadu_si128(a), r = _mm_loadu_si128(b);
    _mm_storeu_si128(a, _mm_shuffle_epi8(r, reverse));
    _mm_storeu_si128(b, _mm_shuffle_epi8(l, reverse));
  }
  return i;
}
#endif

// One row of 8- or 24-bit pixels mirrored in place, from both ends towards the middle.
void MirrorRow(unsigned char* row, int32_t width, int32_t bpp) {
  // Counts the pixels already swapped at each end; the plain loops go on from there, and do the
  // whole row when no vector loop ran.
  int32_t i = 0;
#ifdef MIRROR_HAVE_VECTORS
  if (UseVectorLoops() && (bpp == 1 || bpp == 3))
    i = bpp == 3 ? MirrorRow24Vector(row, width) : MirrorRow8Vector(row, width);
#endif
  if (bpp == 1) {
    std::reverse(row + i, row + width - i);
    return;
  }
  if (bpp == 3) {
    for (unsigned char *a = row + (size_t)i * 3, *b = row + (size_t)(width - 1 - i) * 3; a < b; a += 3, b -= 3) {
      const unsigned char t[3] = {a[0], a[1], a[2]};
      a[0] = b[0], a[1] = b[1], a[2] = b[2];
      b[0] = t[0], b[1] = t[1], b[2] = t[2];
    }
    return;
  }
  for (unsigned char *a = row, *b = row + (size_t)(width - 1) * bpp; a < b; a += bpp, b -= bpp)
    std::swap_ranges(a, a + bpp, b);
}

}  // namespace

// Answers 0 only when the scratch row for 1-bit images cannot be allocated, and then no row has
// changed. Other depths must be whole bytes per pixel, since bits / 8 is the step. The mask plane
// is not mirrored.
int32_t MirrorImageRows(Colorpctldef* image) {
  if (image->bits != 1) {
    for (uint32_t y = 0; y < image->height; ++y)
      MirrorRow(image->pixels + (size_t)y * (uint32_t)image->rowBytes, (int32_t)image->width, image->bits / 8);
    return 1;
  }
  auto* work = static_cast<unsigned char*>(AllocZeroed((uint32_t)image->rowBytes));
  if (!work) return 0;
  for (uint32_t y = 0; y < image->height; ++y) {
    unsigned char* row = image->pixels + (size_t)y * (uint32_t)image->rowBytes;
    MirrorBitRow(row, work, (int32_t)image->width);
    // Only the bytes that hold pixels go back, so the padding at the row's end keeps its content.
    std::memcpy(row, work, (size_t)(image->width + 7) / 8);
  }
  FreeBlock(work);
  return 1;
}

// Rows are swapped from the outside in. With height 5 the pairs are 0 and 4, 1 and 3, and row 2
// stays. The mask plane is left alone, as in MirrorImageRows.
int32_t FlipImageRows(Colorpctldef* image) {
  for (uint32_t i = 0; i < image->height / 2; ++i)
    SwapMemory(image->pixels + (size_t)i * (uint32_t)image->rowBytes,
               image->pixels + (size_t)(image->height - 1 - i) * (uint32_t)image->rowBytes,
               (uint32_t)image->rowBytes);
  return 1;
}

// Nothing is copied: the image points at the picture's own planes, so writing through it changes
// the picture, and it must not be used after those planes are freed.
void DescribePictAsImage(Colorpctldef* image, const vdatadef* p) {
  *image = Colorpctldef{};
  image->flags = p->flags & kPictGrey;
  image->bits = (uint16_t)p->bits;
  image->width = (uint32_t)p->width;
  image->height = (uint32_t)p->height;
  image->rowBytes = (int32_t)p->rowBytes;
  image->planeSize = p->pixelBytes;
  image->pixels = p->pixels;
  // Both the pointer and the flag are required, so a mask plane that is present but switched off
  // stays hidden from users of the image.
  if (p->mask && (p->flags & kPictHasMask)) {
    image->flags |= 0x1000 | (p->flags & kPictMask8 ? 0x200 : 0);
    image->maskRowBytes = (int32_t)p->maskRowBytes;
    image->mask = p->mask;
  }
  uint32_t drawing, ground;
  std::memcpy(&drawing, p->drawColours, 4);
  std::memcpy(&ground, p->drawColours + 4, 4);
  image->color1 = drawing;
  image->color0 = ground;
}

// The reverse of DescribePictAsImage, again sharing planes. Fields not set here, layerWidth and
// layerHeight among them, keep their values; the borrowed flag makes DescribeEditPlaneAsImage and
// ClearPictureToBackground pass over the layer.
void DescribeImageAsPict(vdatadef* p, const Colorpctldef* image) {
  p->flags = (image->flags & kPictGrey) | kPictBorrowedPlanes |
             ((image->flags & 0x1000) && (image->flags & 0x200) ? kPictMask8 : 0);
  p->bits = image->bits;
  p->width = (int32_t)image->width;
  p->height = (int32_t)image->height;
  p->rowBytes = (uint32_t)image->rowBytes;
  p->pixelBytes = (uint32_t)image->rowBytes * image->height;
  p->pixels = p->layerPixels = image->pixels;
  p->mask = p->layerAlpha = image->mask;
  p->maskRowBytes = p->layerAlphaRowBytes = (uint32_t)image->maskRowBytes;
}

// Presents the mask plane as an image of its own, 8-bit or 1-bit, so that functions working on
// pixels can be used on it. The pixels pointer is null when the image has no mask.
void DescribeMaskAsImage(Colorpctldef* out, const Colorpctldef* image) {
  *out = Colorpctldef{};
  const bool eight = (image->flags & 0x200) != 0;
  out->flags = eight ? 0x100000 : 0;
  out->bits = eight ? 8 : 1;
  out->width = image->width;
  out->height = image->height;
  out->rowBytes = image->maskRowBytes;
  out->planeSize = (uint32_t)image->maskRowBytes * image->height;
  out->pixels = image->mask;
}

// Whole rows are read, padding too, so the padding has to be zero for an empty mask to count as
// empty.
bool MaskHasAnyPixel(const Colorpctldef* image) {
  if (!(image->flags & 0x1000) || !image->mask) return false;
  const size_t n = (size_t)image->maskRowBytes * image->height;
  for (size_t i = 0; i < n; ++i)
    if (image->mask[i]) return true;
  return false;
}

// Works in place, so calls add up: 255 at 50 percent becomes 127, and at 50 percent again 63. It
// acts only while the current picture is 24-bit or grey and the image is deeper than 1 bit.
void ScaleMaskOpacity(Colorpctldef* image, int32_t percent) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !(p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey))) || image->bits == 1) return;
  if (!(image->flags & 0x1000) || !image->mask) return;
  const size_t n = (size_t)image->maskRowBytes * image->height;
  for (size_t i = 0; i < n; ++i)
    if (image->mask[i]) image->mask[i] = (unsigned char)(percent * image->mask[i] / 100);
}

namespace {

// The outline bits from bit `from` (a multiple of 8) to the row's end.
void OutlineRowFrom(const unsigned char* above, const unsigned char* row, const unsigned char* below,
                    unsigned char* out, int32_t width, int32_t kind, int32_t from) {
  // Positions left of 0 or past the width read as unset, so a set pixel at the row's edge has an
  // unset neighbour and can be on the inner outline.
  const unsigned char* rows[3] = {above, row, below};
  auto bit = [&](int r, int32_t x) { return x >= 0 && x < width && GetBit(rows[r], x) ? 1 : 0; };
  if (from >= width) return;
  // The output is cleared before the rows are read, so out must not be one of the three input
  // rows.
  std::memset(out + from / 8, 0, (size_t)(width + 7) / 8 - (size_t)from / 8);  // bits past the width stay clear
  for (int32_t x = from; x < width; ++x) {
    int32_t around = 0;
    for (int r = 0; r < 3; ++r)
      for (int32_t d = -1; d <= 1; ++d)
        if (r != 1 || d != 0) around += bit(r, x + d);
    const int32_t centre = bit(1, x);
    // Kind 0 marks unset pixels that touch a set one, the outer outline. Other kinds mark set
    // pixels that have both a set and an unset neighbour, so a lone pixel and a fully surrounded
    // one are both left out.
    int32_t v = 0;
    if (kind == 0) v = !centre && around > 0;
    else v = centre && around < 8 && around > 0;
    if (v) PutBit(out, x, 1);
  }
}

}  // namespace

void OutlineRow(const unsigned char* above, const unsigned char* row, const unsigned char* below,
                unsigned char* out, int32_t width, int32_t kind) {
  OutlineRowFrom(above, row, below, out, width, kind, 0);
}

// Rows beyond the first and last are taken as empty, using one shared zero row. The output must be
// a separate plane, because each row is read again as its neighbours' context after its own result
// is written.
void ProcessMaskRowsWithNeighbours(int32_t width, int32_t rows, const unsigned char* plane,
                                   unsigned char* out, int32_t kind) {
  const int32_t stride = PlaneRowBytes(width, 1);
  std::vector<unsigned char> zero((size_t)stride, 0);
  for (int32_t y = 0; y < rows; ++y)
    OutlineRow(y > 0 ? plane + (size_t)(y - 1) * stride : zero.data(), plane + (size_t)y * stride,
               y + 1 < rows ? plane + (size_t)(y + 1) * stride : zero.data(), out + (size_t)y * stride, width, kind);
}

// Gives the same result as ProcessMaskRowsWithNeighbours with kind 1, but passes quickly over
// empty stretches at the start of each row.
void ProcessMaskRowsWithWindow(int32_t width, int32_t rows, const unsigned char* plane, unsigned char* out) {
  const int32_t stride = PlaneRowBytes(width, 1);
  std::vector<unsigned char> zero((size_t)stride, 0);
  for (int32_t y = 0; y < rows; ++y) {
    const unsigned char* above = y > 0 ? plane + (size_t)(y - 1) * stride : zero.data();
    const unsigned char* row = plane + (size_t)y * stride;
    const unsigned char* below = y + 1 < rows ? plane + (size_t)(y + 1) * stride : zero.data();
    // The width test keeps row[byte + 1] within the row and leaves at least the last two bytes to
    // the full routine: with width 40, at most three bytes are skipped.
    unsigned char* to = out + (size_t)y * stride;
    // empty stretches: an unset pixel is never on the inner outline, whatever lies around it
    int32_t byte = 0;
    while (width - byte * 8 > 16 && !above[byte] && !row[byte] && !below[byte] && !row[byte + 1]) to[byte++] = 0;
    OutlineRowFrom(above, row, below, to, width, 1, byte * 8);
  }
}

// Without a picture the answer is 128, the same as for depths above 4 bits.
int32_t SetFadeStepCount() {
  const vdatadef* p = gCurrentPicture;
  gFadeSteps = p && p->bits <= 4 ? 16 : 128;
  return gFadeSteps;
}

// Changes p in place and hands it back. The two tests look at different pictures: the first at the
// depth of p, the second at the current picture, so the result depends on which one is current.
vdatadef* LimitFillModesToDepth(vdatadef* p) {
  if (p->bits <= 8) {
    if (p->drawColours[26] == 1) p->drawColours[26] = 0;
    p->drawColours[25] &= (uint8_t)~1;
  }
  const vdatadef* c = gCurrentPicture;
  if (!(c && (c->bits == 24 || (c->bits == 8 && (c->flags & kPictGrey))))) {
    uint16_t pen;
    std::memcpy(&pen, p->drawColours + 30, 2);
    pen &= (uint16_t)~1;
    // With either of the 0x1800 bits set, the high byte is replaced by 1 and the low byte stays:
    // 0x1807 first loses bit 0 and then becomes 0x0106.
    if (pen & 0x1800) pen = (uint16_t)((pen & 0xFF) + 0x100);
    std::memcpy(p->drawColours + 30, &pen, 2);
  }
  return p;
}

// Bytes 0, 4, 8 and 12 of drawColours receive the drawing, ground, fill and again the ground
// colour, and bytes 20 to 23 the matching palette indices in the same order. The default is white
// on black, with the fill equal to the drawing colour.
void SetupPictureFillColours(vdatadef* p) {
  PalletDef palette[PALLET_ENTRIES];
  std::memcpy(palette, p->palette, sizeof palette);
  int32_t white = NearestColorIndex(PALLET_ENTRIES, palette, 255, 255, 255);
  int32_t black = NearestColorIndex(PALLET_ENTRIES, palette, 0, 0, 0);
  // A 1-bit picture does not go by its palette here; its indices are fixed at 255 and 0.
  if (p->bits == 1) {
    white = 255;
    black = 0;
  }
  uint32_t drawing = 0xFFFFFF, ground = 0;
  int32_t drawingIndex = white, groundIndex = black;
  uint32_t fill = 0;
  int32_t fillIndex = 0;
  bool fillSet = false;
  if (p->bits == 24) {
    drawing = DrawingColour.Get() & 0xFFFFFF;
    drawingIndex = NearestColorIndex(PALLET_ENTRIES, palette, (int32_t)(drawing >> 16 & 0xFF),
                                     (int32_t)(drawing >> 8 & 0xFF), (int32_t)(drawing & 0xFF));
    fill = GroundColour.Get() & 0xFFFFFF;
    fillIndex = NearestColorIndex(PALLET_ENTRIES, palette, (int32_t)(fill >> 16 & 0xFF),
                                  (int32_t)(fill >> 8 & 0xFF), (int32_t)(fill & 0xFF));
    fillSet = true;
    // In 24-bit pictures the ground is black or white according to the background, while
    // GroundColour goes into the fill slot.
    if (p->background != 0) {
      ground = 0xFFFFFF;
      groundIndex = white;
    }
  } else if (p->bits == 8 && !(p->flags & kPictGrey) && IsGroundColourLight()) {
    // IsGroundColourLight looks at gCurrentPicture and not at p, so p should be the current
    // picture when this choice matters.
    drawing = 0;
    drawingIndex = black;
    ground = 0xFFFFFF;
    groundIndex = white;
  }
  Put32(p->drawColours + 0, drawing);
  Put32(p->drawColours + 4, ground);
  p->drawColours[20] = (uint8_t)drawingIndex;
  p->drawColours[21] = (uint8_t)groundIndex;
  Put32(p->drawColours + 12, ground);
  p->drawColours[23] = (uint8_t)groundIndex;
  if (fillSet) {
    Put32(p->drawColours + 8, fill);
    p->drawColours[22] = (uint8_t)fillIndex;
  } else {
    Put32(p->drawColours + 8, drawing);
    p->drawColours[22] = (uint8_t)drawingIndex;
  }
}

// The brightest channel decides, so pure blue counts as light, while 127 in each channel does not.
// Any picture but an 8-bit palette one answers false.
bool IsGroundColourLight() {
  const vdatadef* p = gCurrentPicture;
  if (!p || p->bits != 8 || (p->flags & kPictGrey)) return false;
  const PalletDef& e = p->palette[p->background & 0xFF];
  return std::max(std::max(e.red, e.green), e.blue) > 127;
}

// ---- shapes and lines ----

namespace {

// The factor that point lists are multiplied by, 1, 3 or 5. StrokePolylineWithPen,
// StampTipAlongPolyline and StrokeAntiAliased divide by it, so it must still be the value the
// points were made with.
int32_t gShapeFactor = 1;
int32_t gShapeDivisor = 1;
int32_t gShapeCommand = 0;
// Starts at -1, so that the first real mode differs and reaches SetViewCursor.
int32_t gToolCursorMode = -1;
// Head of a linked list with the newest entry first; no function below unlinks an entry, so
// pointers handed out stay in the list.
FaceNameEntry* gFaceNames = nullptr;

// Products of 1 2 1 and of 1 2 3 2 1 with themselves. They add up to 16 and 81, the divisors used
// with factors 3 and 5, so a fully set block gives full coverage.
constexpr int32_t kWeights3[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
constexpr int32_t kWeights5[25] = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};

bool ShapeFullColourOrGrey(const vdatadef* p) { return p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)); }

// Answers a 24-bit colour or, at other depths, the palette index in byte 20 that
// SetupPictureFillColours fills in.
uint32_t ShapeDrawingColour(const vdatadef* p) {
  uint32_t colour;
  std::memcpy(&colour, p->drawColours, 4);
  return p->bits == 24 ? colour & 0xFFFFFF : p->drawColours[20];
}

void TipSize(int32_t* w, int32_t* h) {
  const Colorpctldef* tip = gPenTipPicture;
  *w = tip && tip->pixels ? (int32_t)tip->width : 1;
  *h = tip && tip->pixels ? (int32_t)tip->height : 1;
}

// Bounds of sub-sampled points grown by the tip (times the factor).
EdRect GrownBounds(int32_t count, const ShapePoint* points, int32_t f) {
  EdRect b;
  BoundsOfPoints(count, points, &b);
  int32_t w, h;
  TipSize(&w, &h);
  w *= f;
  h *= f;
  // An odd size puts the extra pixel on the right and bottom: a tip 5 wide adds 2 on the left and
  // 3 on the right.
  b.left -= w / 2;
  b.right += w - w / 2;
  b.top -= h / 2;
  b.bottom += h - h / 2;
  return b;
}

// Division rounds towards zero, so -2 at factor 3 becomes 0. Callers clip to the picture before
// they use the area.
EdRect DividedBounds(const EdRect& b, int32_t f) { return EdRect{b.left / f, b.right / f, b.top / f, b.bottom / f}; }

void UniteBounds(EdRect* a, const EdRect& b) {
  a->left = std::min(a->left, b.left);
  a->right = std::max(a->right, b.right);
  a->top = std::min(a->top, b.top);
  a->bottom = std::max(a->bottom, b.bottom);
}

void InvalidateShapeArea(const EdRect& r) {
  if (!gViewWindow) return;
  const int64_t s = gViewScale;
  // The view scale is in sixteenths, 16 being full size. Right and bottom are included in r, so 1
  // is added before scaling, and one more covers the rounding: at scale 24 a right edge of 2 gives
  // 5.
  const RECT v = {(LONG)(s * r.left / 16), (LONG)(s * r.top / 16), (LONG)(s * (r.right + 1) / 16 + 1),
                  (LONG)(s * (r.bottom + 1) / 16 + 1)};
  InvalidateRect(gViewWindow, &v, FALSE);
}

// Opens the undo step and saves the area; false when nothing of it lies on the picture.
bool BeginShapeDrawing(const EdRect& area, bool* coverage) {
  vdatadef* p = gCurrentPicture;
  if (!p || !RectTouchesPicture(&area)) return false;
  EdRect clipped = area;
  const EdRect picture = {0, p->width - 1, 0, p->height - 1};
  if (!RectIntersect(&picture, &clipped)) return false;
  // The step opens only after the area is known to meet the picture. When the answer is false
  // nothing was begun, and EndShapeDrawing must not be called.
  BeginUndoStep(gShapeCommand);
  *coverage = ShapeFullColourOrGrey(p) && AllocStrokeCoverage();
  // Must come before any pixel is changed, as this is what undo restores.
  SaveAreaForUndo(p->alpha ? 1 : 0, &clipped);
  return true;
}

// Closes what BeginShapeDrawing opened; coverage must be the value it gave, so that the buffer is
// freed only when it was allocated.
void EndShapeDrawing(const EdRect& area, bool coverage) {
  vdatadef* p = gCurrentPicture;
  InvalidateShapeArea(area);
  PushPixelUndoStep();
  if (coverage) FreeStrokeCoverage();
  p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
}

// One outline (or stroke) in sub-sampled points at factor f.
void DrawOutlinePoints(int32_t count, const ShapePoint* points, int32_t f) {
  if (f > 1) {
    const EdRect b = GrownBounds(count, points, f);
    StrokeAntiAliased(&b, count, points);
    return;
  }
  // Without a pen-tip picture the outline is one pixel wide.
  static unsigned char dot[4] = {255};
  static const Colorpctldef onePixel = [] {
    Colorpctldef image{};
    image.bits = 8;
    image.width = image.height = 1;
    image.rowBytes = 4;
    image.pixels = dot;
    return image;
  }();
  NormalPen pen;
  // Either the user's tip or the single full pixel is used, so NormalPen receives a tip that has
  // pixels.
  if (pen.BuildTipFrom(gPenTipPicture && gPenTipPicture->pixels ? gPenTipPicture : &onePixel))
    pen.StrokePolyline(count, points);
}

}  // namespace

int32_t ShapeAntiAliasDivisor() { return gShapeDivisor; }
void SetShapeCommandId(int32_t id) { gShapeCommand = id; }

// Sets the factor and its divisor together and answers the factor. Pictures that are neither
// 24-bit nor grey get 1, since coverage cannot be blended there.
int32_t GetShapeAntiAliasLevel() {
  const vdatadef* p = gCurrentPicture;
  if (!p || !ShapeFullColourOrGrey(p)) {
    gShapeFactor = 1;
    gShapeDivisor = 1;
  } else {
    // Points are 16-bit: a picture whose side times the factor passes 32,767 takes the next
    // lower factor, so that no figure on it bends at the limit.
    const int32_t side = std::max(p->width, p->height);
    gShapeFactor = 1;
    gShapeDivisor = 1;
    // Factor 5 is possible up to a side of 6553 pixels and factor 3 up to 10922. A picture 8000
    // wide falls from 5 to 3, and a larger one than 10922 stays at 1.
    if (AntiAliasQuality.Get() == 1 && side * 5 <= 32767) {
      gShapeFactor = 5;
      gShapeDivisor = 81;
    } else if (side * 3 <= 32767) {
      gShapeFactor = 3;
      gShapeDivisor = 16;
    }
  }
  return gShapeFactor;
}

// Answers the factor to multiply points by. It is above 1 only when the flag 0x08 is on, bit 0 of
// byte 25 is clear, the pattern is solid and the tip is absent, 1-bit or a single pixel.
int32_t PrepareShapeAntiAlias() {
  // The reset comes first so that each early return leaves the shared factor in agreement with the
  // answer 1.
  gShapeFactor = 1;
  gShapeDivisor = 1;
  const vdatadef* p = gCurrentPicture;
  if (!p || !(DrawFlags.Get() & 0x08) || (p->drawColours[25] & 1)) return 1;
  const Colorpctldef* tip = gPenTipPicture;
  const bool tipAllows = !tip || !tip->pixels || tip->bits == 1 || (tip->width == 1 && tip->height == 1);
  if (!tipAllows || !BrushPatternIsSolid()) return 1;
  return GetShapeAntiAliasLevel();
}

// The whole path for one shape: choose the factor, turn the record into points, then fill and
// stroke them. Unknown kinds draw nothing.
void RenderShape(const ShapeRecord* record) {
  if (!record || !gCurrentPicture) return;
  const int32_t f = PrepareShapeAntiAlias();
  int32_t flags = f != 1 ? kStrokeAntiAliased : 0;
  const uint8_t mode = ShapeMode.Get();
  // Mode 0 strokes only, mode 2 fills only, and other values do both.
  if (mode != 2) flags |= kStrokeOutline;
  if (mode != 0) flags |= kStrokeFill;
  if (record->kind == 0x201) {
    std::vector<ShapePoint> points((size_t)kShapePointCapacity);
    const int32_t n = ShapeOutlinePoints(record, f, points.data(), kShapePointCapacity);
    if (n > 0) StrokePolylineWithPen(flags, n, points.data());
    return;
  }
  if (record->kind != 1) return;
  const auto* polygon = reinterpret_cast<const RectPolygon*>(record);
  // The polygon's points are not multiplied, so the factor goes back to 1 and the anti-alias flag
  // is removed. Otherwise x = 90 would be divided by 3 and land at 30.
  gShapeFactor = 1;
  gShapeDivisor = 1;
  StrokePolylineWithPen(flags & ~kStrokeAntiAliased, std::min<int32_t>(polygon->count, 5), polygon->points);
}

// The points must already be multiplied by the factor when kStrokeAntiAliased is set. The caller's
// array is not changed, because the fill works on a copy.
void StrokePolylineWithPen(int32_t flags, int32_t count, const ShapePoint* points) {
  vdatadef* p = gCurrentPicture;
  if (!p || count < 1 || !points) return;
  const int32_t f = (flags & kStrokeAntiAliased) ? std::max(gShapeFactor, 1) : 1;
  EdRect grown;
  // Only an outline reaches beyond the points by the size of the tip; a fill alone stays within
  // their bounds.
  if (flags & kStrokeOutline) {
    grown = GrownBounds(count, points, f);
  } else {
    BoundsOfPoints(count, points, &grown);
  }
  const EdRect area = DividedBounds(grown, f);
  bool coverage = false;
  if (!BeginShapeDrawing(area, &coverage)) return;
  if (flags & kStrokeFill) {
    // closed, at picture resolution, made simple
    std::vector<ShapePoint> ring(points, points + count);
    if (ring.back().x != ring.front().x || ring.back().y != ring.front().y) ring.push_back(ring.front());
    if (f > 1) {
      std::vector<ShapePoint> down;
      for (const ShapePoint& q : ring) {
        // Rounds to the nearest picture pixel: at factor 5, 12 gives 2 and 13 gives 3.
        // Neighbouring points that fall on the same pixel are kept once.
        const ShapePoint d = {(int16_t)((q.x + f / 2) / f), (int16_t)((q.y + f / 2) / f)};
        if (down.empty() || down.back().x != d.x || down.back().y != d.y) down.push_back(d);
      }
      ring.swap(down);
    }
    // Leaves room for 102 more points than the ring has, as InsertPolygonCrossings works in this
    // array and is not told its capacity.
    std::vector<ShapePoint> simple(ring.size() + 2 * 50 + 2);
    int32_t n;
    if (flags & kStrokeSelfCrossing) {
      std::copy(ring.begin(), ring.end(), simple.begin());
      n = InsertPolygonCrossings((int32_t)ring.size(), reinterpret_cast<ShortPoint*>(simple.data()));
    } else {
      n = SimplifyPolyline((int32_t)ring.size(), ring.data(), simple.data());
    }
    FillPolygon(n, simple.data(), GradationAngle.Get());
  }
  // The outline follows the fill so that it lies on top of the fill's edge.
  if (flags & kStrokeOutline) DrawOutlinePoints(count, points, f);
  EndShapeDrawing(area, coverage);
}

// Writes four points, two strokes that both start at points[0]. The line's direction is taken from
// there towards points[1], so the strokes open along the line.
void ArrowHeadSegments(const ShapePoint* points, ShapePoint* out, int32_t length) {
  const int32_t x0 = points[0].x, y0 = points[0].y;
  const int32_t direction = LineAngle100(x0, y0, points[1].x, points[1].y);
  // ArrowAngle is the full opening between the strokes, and each one turns by half of it.
  const int32_t half = ArrowAngle.Get() / 2;
  for (int k = 0; k < 2; ++k) {
    // The end point starts level with the arrow's point, length pixels to the right, and is then
    // turned around it to the wanted angle.
    int32_t x = x0 + length, y = y0;
    RotatePoint(&x, &y, x0, y0, direction + (k == 0 ? half : -half));
    out[2 * k] = points[0];
    out[2 * k + 1] = ShapePoint{(int16_t)x, (int16_t)y};
  }
}

void StampTipAlongPolyline(int32_t flags, int32_t count, const ShapePoint* points) {
  vdatadef* p = gCurrentPicture;
  if (!p || count < 2 || !points) return;
  const int32_t f = (flags & kStrokeAntiAliased) ? std::max(gShapeFactor, 1) : 1;
  // The low 15 bits are the length in picture pixels and 0x8000 asks for a second head: 0x8014 is
  // length 20 with two heads. The length is scaled by f like the points.
  const uint16_t setting = ArrowLength.Get();
  const int32_t length = (setting & 0x7FFF) * f;
  ShapePoint strokes[8];
  int32_t strokeCount = 0;
  ArrowHeadSegments(points, strokes, length);
  strokeCount = 2;
  if (setting & 0x8000) {
    const ShapePoint reversed[2] = {points[1], points[0]};
    ArrowHeadSegments(reversed, strokes + 4, length);
    strokeCount = 4;
  }
  if (f > 1) {
    // of each head's two strokes, the one that starts further left moves by a sub-pixel
    const int32_t shift = f == 3 ? 1 : 2;
    for (int32_t head = 0; head < strokeCount / 2; ++head) {
      ShapePoint* a = strokes + 4 * head;
      ShapePoint* b = a + 2;
      EdRect ba, bb;
      BoundsOfPoints(2, a, &ba);
      BoundsOfPoints(2, b, &bb);
      ShapePoint* moved = ba.left < bb.left ? a : b;
      for (int i = 0; i < 2; ++i) {
        moved[i].x = (int16_t)(moved[i].x + shift);
        moved[i].y = (int16_t)(moved[i].y + shift);
      }
    }
  }
  // The area is taken after the shift and covers the line and each head, since one undo save has
  // to hold everything drawn below.
  EdRect area = DividedBounds(GrownBounds(count, points, f), f);
  for (int32_t k = 0; k < strokeCount; ++k) UniteBounds(&area, DividedBounds(GrownBounds(2, strokes + 2 * k, f), f));
  bool coverage = false;
  if (!BeginShapeDrawing(area, &coverage)) return;
  DrawOutlinePoints(count, points, f);
  for (int32_t k = 0; k < strokeCount; ++k) {
    if (f > 1) {
      const EdRect own = DividedBounds(GrownBounds(2, strokes + 2 * k, f), f);
      if (!RectTouchesPicture(&own)) continue;
    }
    DrawOutlinePoints(2, strokes + 2 * k, f);
  }
  EndShapeDrawing(area, coverage);
}

// Bounds and points are in sub-sampled coordinates at gShapeFactor. Answers false, with nothing
// drawn, when the bounds miss the picture or the plane cannot be allocated.
bool StrokeAntiAliased(const EdRect* bounds, int32_t count, const ShapePoint* points) {
  vdatadef* p = gCurrentPicture;
  const int32_t f = std::max(gShapeFactor, 1);
  if (!p || count < 1) return false;
  EdRect b = *bounds;
  const EdRect limit = {0, p->width * f - 1, 0, p->height * f - 1};
  if (!RectIntersect(&limit, &b)) return false;
  // whole destination pixels: the work plane starts on a multiple of the factor
  b.left -= b.left % f;
  b.top -= b.top % f;
  // and ends on whole blocks, so that the last partly covered pixels are resolved too
  const int32_t w = (b.right - b.left + f) / f * f, h = (b.bottom - b.top + f) / f * f;
  const int32_t stride = PlaneRowBytes(w, 1);
  auto* plane = static_cast<unsigned char*>(AllocZeroed((uint32_t)stride * (uint32_t)h));
  if (!plane) return false;
  // the tip at the sub-sampled size, 1 bit
  Colorpctldef tip{};
  std::vector<unsigned char> tipBits;
  const Colorpctldef* source = gPenTipPicture;
  // The default tip is one block of f by f, which is one picture pixel. Only a larger 1-bit tip
  // replaces it, stretched f times.
  int32_t tw = f, th = f;
  if (source && source->pixels && source->bits == 1 && !(source->width == 1 && source->height == 1)) {
    tw = (int32_t)source->width * f;
    th = (int32_t)source->height * f;
  }
  tip.bits = 1;
  tip.width = (uint32_t)tw;
  tip.height = (uint32_t)th;
  tip.rowBytes = PlaneRowBytes(tw, 1);
  tipBits.assign((size_t)tip.rowBytes * th, 0xFF);
  tip.pixels = tipBits.data();
  if (tw != f || th != f) ExptoMEM(source, tw, th, reinterpret_cast<char*>(tipBits.data()), nullptr);
  // A copy of the picture whose plane pointers are replaced, so the pen writes into the work plane
  // and finds no mask, alpha or composite of the real picture.
  vdatadef work = *p;
  work.bits = 1;
  work.width = w;
  work.height = h;
  work.rowBytes = (uint32_t)stride;
  work.pixelBytes = (uint32_t)stride * (uint32_t)h;
  work.pixels = plane;
  work.mask = nullptr;
  work.alpha = nullptr;
  work.composite = nullptr;
  work.flags = kPictBorrowedPlanes;
  {
    // White on black makes the pen set bits; the real colour is applied later by
    // ApplyPenToAllAreas.
    const uint32_t white = 0xFFFFFF, black = 0;
    std::memcpy(work.drawColours, &white, 4);
    std::memcpy(work.drawColours + 4, &black, 4);
  }
  std::vector<ShapePoint> local(points, points + count);
  for (ShapePoint& q : local) {
    q.x = (int16_t)(q.x - b.left);
    q.y = (int16_t)(q.y - b.top);
  }
  const int32_t oldScale = gViewScale;
  // Scale and current picture are switched for the pen and restored before the plane is applied,
  // as ApplyPenToAllAreas writes to gCurrentPicture. The early returns all come before the switch.
  gViewScale = 16;
  SetCurrentPicture(&work);
  {
    AntiAliasPen pen(&tip);
    pen.StrokeSegments(count, local.data());
  }
  SetCurrentPicture(p);
  gViewScale = oldScale;
  Colorpctldef image{};
  image.bits = 1;
  image.width = (uint32_t)w;
  image.height = (uint32_t)h;
  image.rowBytes = stride;
  image.pixels = plane;
  image.color1 = ShapeDrawingColour(p);
  // A set high bit means full opacity; otherwise the value is the percentage.
  const uint8_t opacity = FillOpacity.Get();
  ApplyPenToAllAreas(&image, b.left / f, b.top / f, (opacity & 0x80) ? 100 : opacity);
  FreeBlock(plane);
  return true;
}

// Reduces each block of f by f bits to one picture pixel and blends the colour in by its coverage.
// Here x and y are picture coordinates of the plane's first block; blocks outside the picture are
// skipped.
void ApplyPenToAllAreas(const Colorpctldef* work, int32_t x, int32_t y, int32_t opacityPercent) {
  vdatadef* p = gCurrentPicture;
  if (!p || !work || !work->pixels) return;
  // The factor the points were multiplied by (a wide picture may have taken a lower one
  // than the quality setting asks for).
  const bool five = gShapeFactor == 5;
  const int32_t f = five ? 5 : 3, divisor = five ? 81 : 16;
  const int32_t* weights = five ? kWeights5 : kWeights3;
  gShapeDivisor = divisor;
  const int32_t key = (unsigned char)WriteModeKey.Get();
  const uint32_t o = (uint32_t)(opacityPercent * 255 / 100);
  const uint32_t c = p->bits == 24 ? work->color1 & 0xFFFFFF : work->color1 & 0xFF;
  const unsigned char cb[3] = {(unsigned char)c, (unsigned char)(c >> 8), (unsigned char)(c >> 16)};
  const bool borrowed = (p->flags & kPictBorrowedPlanes) != 0;
  const int32_t bpp = p->bits == 24 ? 3 : 1;
  const int32_t columns = (int32_t)work->width / f, rows = (int32_t)work->height / f;
  for (int32_t j = 0; j < rows; ++j) {
    const int32_t py = y + j;
    if (py < 0 || py >= p->height) continue;
    for (int32_t i = 0; i < columns; ++i) {
      const int32_t px = x + i;
      if (px < 0 || px >= p->width) continue;
      int32_t w = 0;
      for (int32_t v = 0; v < f; ++v) {
        const unsigned char* bits = work->pixels + (size_t)(j * f + v) * (uint32_t)work->rowBytes;
        for (int32_t u = 0; u < f; ++u)
          if (GetBit(bits, i * f + u)) w += weights[v * f + u];
      }
      if (w == 0) continue;
      // 255 protects a pixel fully, and lower values weaken the stroke in proportion.
      const uint32_t protection = WriteModeProtection(px, py, key);
      if (protection == 255) continue;
      unsigned char* d = p->pixels + (size_t)py * p->rowBytes + (size_t)px * bpp;
      if (p->bits == 1) {
        // A 1-bit pixel cannot be blended, so it is set when at least half of the weight is
        // covered.
        if (2 * w >= divisor) PutBit(p->pixels + (size_t)py * p->rowBytes, px, (int32_t)(c & 1));
        continue;
      }
      const bool blends = ShapeFullColourOrGrey(p);
      if (!borrowed) {
        // With factor 3 and only the middle column set, w is 8 of 16; at 50 percent opacity o is
        // 127 and v becomes 63.
        uint32_t v = o * (uint32_t)w / (uint32_t)divisor;
        v = v * (255 - protection) / 255;
        if (v == 0) continue;
        unsigned char* alpha = p->alpha ? p->alpha + (size_t)py * p->alphaRowBytes + px : nullptr;
        const uint32_t a = alpha ? *alpha : 255;
        // Coverage adds to the alpha already there without passing 255: 100 with 63 gives 139.
        const uint32_t newAlpha = a + v - a * v / 255;
        if (!blends) {
          // Palette indices cannot be mixed, so the index is written whole once the strength
          // passes half.
          if (2 * v >= 255) *d = (unsigned char)c;
        } else if (bpp == 3) {
          ColourOverCoverage24(d, a, cb, newAlpha, v, d);
        } else {
          *d = ColourOverCoverage(*d, a, (uint8_t)c, newAlpha, v);
        }
        // With the protect flag on, the colour changes but the pixel's transparency stays as it
        // was.
        if (alpha && !(p->flags & kPictProtectTransparent)) *alpha = (unsigned char)newAlpha;
      } else {
        unsigned char mixed[3] = {cb[0], cb[1], cb[2]};
        if (w < divisor)
          for (int32_t k = 0; k < bpp; ++k)
            mixed[k] = (unsigned char)(((bpp == 3 ? cb[k] : (unsigned char)c) * w + d[k] * (divisor - w)) / divisor);
        else if (bpp == 1)
          mixed[0] = (unsigned char)c;
        // Coverage was mixed in first and opacity follows: colour 200 over 0 at half coverage
        // gives 100, and at strength 127 the pixel becomes 49. Alpha is not touched for borrowed
        // planes.
        const uint32_t strength = o * (255 - protection) / 255;
        if (!blends) {
          if (2 * strength >= 255) *d = mixed[0];
          continue;
        }
        for (int32_t k = 0; k < bpp; ++k) d[k] = (unsigned char)((d[k] * (255 - strength) + mixed[k] * strength) / 255);
      }
    }
  }
}

// An x of -1 means that no point has been remembered yet.
ShapePoint gLastClickPoint = {-1, -1};

// Answers 1 when the click should connect and 0, changing nothing, when it should not. Modifier
// bit 8, the Ctrl key in Windows mouse messages, moves the current point back to the remembered
// one; connectFlag alone only remembers the current point.
int32_t ApplyLastPointConnect(uint32_t modifiers, bool connectFlag) {
  const bool ctrl = (modifiers & 8) != 0;
  if (!ctrl && !connectFlag) return 0;
  if (ctrl && gLastClickPoint.x != -1) {
    gCurrentPoint.x = gLastClickPoint.x;
    gCurrentPoint.y = gLastClickPoint.y;
  }
  gLastClickPoint = ShapePoint{(int16_t)gCurrentPoint.x, (int16_t)gCurrentPoint.y};
  return 1;
}

// ---- edit handles ----

int32_t GetHandleSize() { return gViewScale <= 16 ? 6 : gViewScale * 29 / 256 + 3; }

// Takes a picture position and replaces it with the view position of the handle's top left corner.
void HandleOrigin(int32_t* x, int32_t* y) {
  int32_t vx, vy;
  PictureToView(*x, *y, &vx, &vy);
  // Handles measure 6 view pixels up to full size and grow slowly beyond it: at scale 64 the size
  // is 10 and half of that is 5.
  const int32_t back = gViewScale <= 16 ? 3 : GetHandleSize() / 2;
  *x = vx - back;
  *y = vy - back;
}

void DrawHandle(int32_t flags, int32_t x, int32_t y) {
  // Flag 1 erases the handle by repainting the picture beneath it, so the size is needed in
  // picture pixels instead of view pixels.
  if (flags & 1) {
    int32_t size, back;
    if (gViewScale <= 16) {
      // Six view pixels turned back into picture pixels: at scale 8 the area is 12 wide and starts
      // 6 before the point.
      size = 96 / gViewScale;
      back = 48 / gViewScale;
    } else {
      // Rounded up so that partly covered pixels are repainted as well: at scale 64 a handle of 10
      // view pixels needs 3 picture pixels, starting 2 before the point.
      size = (GetHandleSize() * 16 + gViewScale - 1) / gViewScale;
      back = size / 2 + 1;
    }
    RepaintPictArea(x - back, y - back, x - back + size - 1, y - back + size - 1);
    return;
  }
  int32_t hx = x, hy = y;
  HandleOrigin(&hx, &hy);
  const int32_t s = GetHandleSize();
  FillViewRect(hx, hy, hx + s - 1, hy + s - 1, 0x000000, 0);
  FillViewRect(hx + 1, hy + 1, hx + s - 2, hy + s - 2, (flags & 4) ? 0xFF0000 : 0xFFFFFF, 0);
}

void DrawPointHandles(int32_t flags, int32_t count, const ShapePoint* points) {
  for (int32_t i = 0; i < count; ++i) DrawHandle(flags, points[i].x, points[i].y);
}

void DrawPointHandleAt(int32_t x, int32_t y) {
  int32_t hx = x, hy = y;
  HandleOrigin(&hx, &hy);
  const int32_t s = GetHandleSize();
  FillViewRect(hx + 1, hy + 1, hx + s - 1, hy + s - 1, 0, 1);
}

// Answers the first point at or after start whose handle lies under the pointer, or -1. Calling
// again with the answer plus 1 finds further points lying on the same spot.
int32_t HitTestPoint(int32_t count, const ShapePoint* points, int32_t start) {
  for (int32_t i = std::max(start, 0); i < count; ++i) {
    int32_t vx, vy;
    PictureToView(points[i].x, points[i].y, &vx, &vy);
    int32_t s, ox, oy;
    if (gViewScale <= 16) {
      // Up to full size the target is twice the drawn handle, which makes small handles easier to
      // hit: a point at view x 100 answers from 94 to 106.
      s = 12;
      ox = vx - 6;
      oy = vy - 6;
    } else {
      s = gViewScale * 29 / 256 + 3;
      ox = vx - s / 2;
      oy = vy - s / 2;
    }
    const int32_t px = gViewPointerPoint.x, py = gViewPointerPoint.y;
    if (px >= ox && px <= ox + s && py >= oy && py <= oy + s) return i;
  }
  return -1;
}

// Asking for the mode already set costs no call and answers that same mode; otherwise the answer
// is what SetViewCursor gives back.
int32_t SetToolCursor(int32_t mode) {
  if (mode == gToolCursorMode) return mode;
  const int32_t previous = SetViewCursor(mode);
  gToolCursorMode = mode;
  return previous;
}

void RepaintPictArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const vdatadef* p = gCurrentPicture;
  if (!p || right < 0 || bottom < 0) return;
  // EdRect holds left, right, top, bottom, unlike the order of this function's parameters.
  EdRect r = {left, right, top, bottom};
  const EdRect picture = {0, p->width - 1, 0, p->height - 1};
  if (!RectIntersect(&picture, &r) || !gViewWindow) return;
  const int64_t s = gViewScale;
  const RECT v = {(LONG)(s * r.left / 16), (LONG)(s * r.top / 16), (LONG)(s * (r.right + 1) / 16 + 1),
                  (LONG)(s * (r.bottom + 1) / 16 + 1)};
  // RDW_UPDATENOW repaints before the call returns, whereas InvalidateShapeArea leaves the
  // painting for later.
  RedrawWindow(gViewWindow, &v, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Like DescribePictAsImage, but gives the layer's planes where there are any, with the layer's
// alpha in place of the mask. A picture with borrowed planes is described by its own.
void DescribeEditPlaneAsImage(Colorpctldef* image, const vdatadef* p) {
  DescribePictAsImage(image, p);
  if (p->flags & kPictBorrowedPlanes) return;
  if (p->layerPixels) {
    image->width = (uint32_t)p->layerWidth;
    image->height = (uint32_t)p->layerHeight;
    image->rowBytes = (int32_t)p->layerRowBytes;
    image->planeSize = p->layerRowBytes * (uint32_t)p->layerHeight;
    image->pixels = p->layerPixels;
  }
  if (p->layerAlpha) {
    image->mask = p->layerAlpha;
    image->maskRowBytes = (int32_t)p->layerAlphaRowBytes;
    // Sets the mask bit and the 8-bit bit together, as layer alpha has one byte per pixel.
    image->flags |= 0x1200;
  } else {
    // Without layer alpha the picture's own mask must not show through, since it belongs to the
    // picture plane and not to the layer.
    image->mask = nullptr;
    image->maskRowBytes = 0;
    image->flags &= ~0x1200u;
  }
}

// Fills the pixels, and the layer when it is a separate plane, and zeroes alpha. The mask is
// cleared too unless keepMask is set, and only then are its change flags dropped. No undo step is
// opened here.
void ClearPictureToBackground(bool keepMask) {
  vdatadef* p = gCurrentPicture;
  if (!p) return;
  Colorpctldef image;
  DescribePictAsImage(&image, p);
  const uint32_t value = p->bits == 1 ? (p->background ? 1u : 0u) : p->background;
  FillImage(&image, value);
  if (!(p->flags & kPictBorrowedPlanes)) {
    // When the layer shares the picture's plane it has been filled already; a separate layer has
    // its own size and row length.
    if (p->layerPixels && p->layerPixels != p->pixels) {
      Colorpctldef layer = image;
      layer.width = (uint32_t)p->layerWidth;
      layer.height = (uint32_t)p->layerHeight;
      layer.rowBytes = (int32_t)p->layerRowBytes;
      layer.pixels = p->layerPixels;
      FillImage(&layer, value);
    }
    if (p->alpha) std::memset(p->alpha, 0, (size_t)p->alphaRowBytes * (size_t)p->height);
    if (p->layerAlpha && p->layerAlpha != p->alpha)
      std::memset(p->layerAlpha, 0, (size_t)p->layerAlphaRowBytes * (size_t)p->layerHeight);
  }
  if (!keepMask && p->mask) {
    std::memset(p->mask, 0, (size_t)p->maskRowBytes * (size_t)p->height);
    p->flags &= ~(kPictChangedSinceBackup | kPictMaskChanged);
  }
}

// Names are compared and stored by their first 31 characters, so longer names that agree that far
// share one entry. An existing entry keeps its own flags, and the list owns what is returned.
FaceNameEntry* FindOrAddFaceName(const char* name, uint8_t flags) {
  if (!name) return nullptr;
  for (FaceNameEntry* e = gFaceNames; e; e = e->next)
    if (std::strncmp(e->name, name, 31) == 0) return e;
  auto* entry = static_cast<FaceNameEntry*>(AllocZeroed(sizeof(FaceNameEntry)));
  if (!entry) return nullptr;
  // strncpy adds no terminator to a name of 31 characters or more; the zeroed block supplies it.
  std::strncpy(entry->name, name, 31);
  entry->flags = flags;
  entry->next = gFaceNames;
  gFaceNames = entry;
  return entry;
}

// Answers the distinct entries in order of first use, ended by a null pointer. The caller frees
// the array but not the entries. Null is also the answer when no face name has been added yet.
FaceNameEntry** CollectUsedFaceEntries(int32_t runCount, FaceNameEntry* const* runFaces) {
  if (!gFaceNames || runCount < 0) return nullptr;
  auto** used = static_cast<FaceNameEntry**>(AllocZeroed((uint32_t)(runCount + 1) * sizeof(FaceNameEntry*)));
  if (!used) return nullptr;
  int32_t n = 0;
  for (int32_t i = 0; i < runCount; ++i) {
    FaceNameEntry* e = runFaces[i];
    if (!e) continue;
    bool seen = false;
    for (int32_t k = 0; k < n && !seen; ++k) seen = used[k] == e;
    if (!seen) used[n++] = e;
  }
  return used;
}

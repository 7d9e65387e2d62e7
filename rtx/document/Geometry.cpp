/*
 * Turns rectangles into arc and point outlines, thins and tests such points, and edits the pixel
 * and mask planes of in-memory images. BuildRoundedRectShape fills a ShapeRecord, which
 * ShapeOutlinePoints flattens into 16-bit points that the point helpers can thin or measure. The
 * Describe functions convert between Colorpctldef and vdatadef by copying plane pointers, so both
 * descriptions look at the same memory. Several functions take depth, size or palette from
 * gCurrentPicture instead of an argument, so it has to point at the intended picture before they
 * run.
 */
#include "rtx/document/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"

namespace {

int32_t gFadeSteps = 128;

// Rounds a row up to a multiple of four bytes: 33 pixels at 1 bit give (33 + 31) / 32 = 2 words,
// so 8 bytes.
int32_t GeometryRowBytes(int32_t width, int32_t bits) { return ((width * bits + 31) / 32) * 4; }

void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

}  // namespace

// The fifth point repeats the first, so the polygon is already closed. The corners run left-top,
// left-bottom, right-bottom, right-top, which is also the turning direction PointInsideQuad
// accepts.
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

// Returns the radius really used, which may be smaller than the one asked for. Zero means the
// record holds a RectPolygon instead of arcs, so readers must look at kind before touching the
// rest.
int32_t BuildRoundedRectShape(const EdRect* rect, int32_t r, ShapeRecord* s) {
  std::memset(s, 0, sizeof *s);
  // Sorting the edges lets a rectangle dragged in any direction come out the same.
  const int32_t left = std::min(rect->left, rect->right), right = std::max(rect->left, rect->right);
  const int32_t top = std::min(rect->top, rect->bottom), bottom = std::max(rect->top, rect->bottom);
  const int32_t w = right - left, h = bottom - top;
  // Two radii must fit along the shorter side: a 30 by 12 rectangle with r = 10 ends up with r =
  // 6.
  if (w < 2 * r || h < 2 * r) r = std::min(w, h) / 2;
  if (r < 3) r = 0;
  if (r == 0) {
    MakeRectPolygon(reinterpret_cast<RectPolygon*>(s), left, top, right, bottom);
    return 0;
  }
  s->kind = 0x201;
  s->parts = 8;
  for (int k = 0; k < 4; ++k) {
    // Offsets count 16-bit values: an arc part has eight and a line part six, so a corner takes
    // 14. Corner 0 gives 11 and 19, corner 1 gives 25 and 33.
    s->offsets[2 * k] = (int16_t)(11 + 14 * k);
    s->offsets[2 * k + 1] = (int16_t)(19 + 14 * k);
  }
  const int16_t cx[4] = {(int16_t)(right - r), (int16_t)(left + r), (int16_t)(left + r), (int16_t)(right - r)};
  const int16_t cy[4] = {(int16_t)(bottom - r), (int16_t)(bottom - r), (int16_t)(top + r), (int16_t)(top + r)};
  // Each line starts where the arc of the same corner ends and stops where the next arc begins.
  // The order of cx, cy and lines must therefore stay in step, starting at right-bottom.
  const int16_t lines[4][4] = {
      {(int16_t)(right - r), (int16_t)bottom, (int16_t)(left + r), (int16_t)bottom},
      {(int16_t)left, (int16_t)(bottom - r), (int16_t)left, (int16_t)(top + r)},
      {(int16_t)(left + r), (int16_t)top, (int16_t)(right - r), (int16_t)top},
      {(int16_t)right, (int16_t)(top + r), (int16_t)right, (int16_t)(bottom - r)},
  };
  for (int k = 0; k < 4; ++k) {
    ShapeCorner& c = s->corners[k];
    // Angles are in sixteenths of a degree, so 1440 is a quarter turn. As y grows downwards,
    // corner 0 sweeps from the right edge to the bottom edge.
    c.arc = ShapeArcPart{0x101, cx[k], cy[k], (int16_t)r, (int16_t)r, (int16_t)(1440 * k), (int16_t)(1440 * (k + 1)), 0};
    c.line = ShapeLinePart{1, 2, lines[k][0], lines[k][1], lines[k][2], lines[k][3]};
  }
  return r;
}

// Multiplies the shape by f and writes a closed outline to out, returning the number of points.
// Points that do not fit are dropped silently; an unknown kind, f below 1 or room for fewer than
// two points gives 0.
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
    // The setting acts as a square, so 3 means a point about every 9 pixels; zero and negative
    // settings fall back to 1.
    const int32_t step = stepSetting < 0 ? 1 : std::max(stepSetting * stepSetting, 1);
    for (const ShapeCorner& c : s->corners) {
      const int32_t rx = c.arc.radiusX * f, ry = c.arc.radiusY * f;
      const int32_t cx = c.arc.centreX * f, cy = c.arc.centreY * f;
      // about one point every `step` pixels of arc length
      const double length = 3.14159265358979 / 2 * std::max(rx, ry);
      // With radius 20 and step 9 the arc is about 31.4 long, giving 3 + 1 = 4 segments and five
      // points. The lower limit of 2 keeps a middle point on even the smallest arc.
      const int32_t segments = std::max(2, std::min((int32_t)(length / step) + 1, kShapePointCapacity));
      for (int32_t i = 0; i <= segments; ++i) {
        const double a = (c.arc.startAngle + (double)(c.arc.endAngle - c.arc.startAngle) * i / segments) *
                         3.14159265358979 / 2880.0;
        add(cx + (int32_t)std::lround(rx * std::cos(a)), cy + (int32_t)std::lround(ry * std::sin(a)));
      }
      add(c.line.x1 * f, c.line.y1 * f);
      add(c.line.x2 * f, c.line.y2 * f);
    }
  } else {
    return 0;
  }
  // Both shapes normally end on their first point, so this mostly matters when capacity cut the
  // outline short. The slot that add holds back guarantees room for it.
  if (n > 0 && (out[n - 1].x != out[0].x || out[n - 1].y != out[0].y)) out[n++] = out[0];
  return n;
}

// Right and bottom are the largest coordinates found, not one past them. With a count of zero the
// starting extremes remain, so callers need at least one point for a usable rectangle.
void BoundsOfPoints(int32_t count, const ShapePoint* p, EdRect* b) {
  *b = EdRect{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  for (int32_t i = 0; i < count; ++i) {
    b->left = std::min<int32_t>(b->left, p[i].x);
    b->right = std::max<int32_t>(b->right, p[i].x);
    b->top = std::min<int32_t>(b->top, p[i].y);
    b->bottom = std::max<int32_t>(b->bottom, p[i].y);
  }
}

// Bit 0 reports equal x and bit 1 equal y, so 3 means the same point and 0 means nothing in
// common.
int32_t ComparePoints(ShapePoint a, ShapePoint b) { return (a.x == b.x ? 1 : 0) | (a.y == b.y ? 2 : 0); }

// Works in place and returns the new count. A run of points sharing a coordinate with the last
// kept point shrinks to its final point: (0,0), (5,0), (9,0), (9,4) becomes (0,0), (9,0), (9,4).
// Writing never overtakes reading, because out stays at or below i.
int32_t RemoveRepeatedPoints(int32_t count, ShapePoint* p) {
  if (count <= 0) return 0;
  int32_t out = 1, i = 1;
  while (i < count) {
    const int32_t shared = ComparePoints(p[out - 1], p[i]);
    if (!shared) {
      p[out++] = p[i++];
      continue;
    }
    int32_t last = i;
    while (last + 1 < count && (ComparePoints(p[last], p[last + 1]) & shared)) ++last;
    p[out++] = p[last];
    i = last + 1;
  }
  return out;
}

// Changes p as well as out, since RemoveRepeatedPoints runs on p first. After that, runs of
// identical steps merge: (0,0), (1,2), (2,4), (3,6) leaves (0,0), (3,6). Steps of the same slope
// but different length stay separate. In the worst case out needs room for count points.
int32_t SimplifyPolyline(int32_t count, ShapePoint* p, ShapePoint* out) {
  count = RemoveRepeatedPoints(count, p);
  if (count <= 0) return 0;
  int32_t n = 0, i = 1;
  out[n++] = p[0];
  while (i < count) {
    const ShapePoint from = out[n - 1];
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

bool RectTouchesPicture(const EdRect* r) {
  const vdatadef* p = gCurrentPicture;
  // Right and bottom count as part of the rectangle, so one ending at 0 still touches the first
  // column or row. Expects sorted edges.
  if (!p || r->right < 0 || r->bottom < 0) return false;
  return r->left < p->width && r->top < p->height;
}

bool PointInPicture(int32_t x, int32_t y) {
  const vdatadef* p = gCurrentPicture;
  return p && x >= 0 && y >= 0 && x < p->width && y < p->height;
}

bool PointInsideQuad(const ShapePoint* q, int32_t x, int32_t y) {
  for (int i = 0; i < 4; ++i) {
    const ShapePoint a = q[i], b = q[(i + 1) % 4];
    // The sign of the cross product tells which side of the edge the point is on. Zero passes, so
    // points on the border count as inside. The quad must be convex and listed in the
    // MakeRectPolygon order; the reverse order rejects interior points.
    if ((int64_t)(b.x - a.x) * (y - a.y) - (int64_t)(x - a.x) * (b.y - a.y) > 0) return false;
  }
  return true;
}

// Builds the first row and copies it over the others, so the depth matters for one row only. At 24
// bits the low byte goes first: 0x123456 is stored as 56 34 12. At depths other than 24 and 8, any
// nonzero value sets every bit of the row.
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

// Returns a new image that the caller must release, or null with everything allocated here given
// back.
Colorpctldef* RotateImage90(const Colorpctldef* image, bool counterClockwise) {
  auto* turned = static_cast<Colorpctldef*>(AllocZeroed(sizeof(Colorpctldef)));
  if (!turned) return nullptr;
  int flags = image->bits;
  // The 0x200 mask flag is carried over only together with 0x1000, the flag that says a mask
  // exists.
  if (image->flags & 0x1000) flags |= (int)(image->flags & (0x1000 | 0x200));
  flags |= (int)(image->flags & 0x100000);
  // Height and width are swapped for the new image. The rotation is tried only once the memory is
  // there.
  if (!AllocPicMem(turned, (int)image->height, (int)image->width, flags) ||
      !RotatePicture90(nullptr, turned, image, counterClockwise ? 27000 : 9000)) {
    FreeBlock(turned->pixels);
    FreeBlock(turned->mask);
    FreeBlock(turned);
    return nullptr;
  }
  return turned;
}

// Mirrors the pixel plane only; the mask is left alone. Returns 0 when the scratch row cannot be
// allocated, before any row has changed.
int32_t MirrorImageRows(Colorpctldef* image) {
  auto* work = static_cast<unsigned char*>(AllocZeroed((uint32_t)image->rowBytes));
  if (!work) return 0;
  const int32_t bpp = image->bits / 8;
  for (uint32_t y = 0; y < image->height; ++y) {
    unsigned char* row = image->pixels + (size_t)y * (uint32_t)image->rowBytes;
    if (image->bits == 1) {
      MirrorBitRow(row, work, (int32_t)image->width);
    } else {
      for (uint32_t x = 0; x < image->width; ++x)
        std::memcpy(work + (size_t)x * bpp, row + (size_t)(image->width - 1 - x) * bpp, (size_t)bpp);
    }
    // Copies back just the bytes that hold pixels, so row padding keeps its contents. Ten 1-bit
    // pixels take 2 bytes.
    std::memcpy(row, work, image->bits == 1 ? (size_t)(image->width + 7) / 8 : (size_t)image->width * bpp);
  }
  FreeBlock(work);
  return 1;
}

int32_t FlipImageRows(Colorpctldef* image) {
  // Halving the height leaves the middle row of an odd image in place: with 5 rows, 0 swaps with 4
  // and 1 with 3.
  for (uint32_t i = 0; i < image->height / 2; ++i)
    SwapMemory(image->pixels + (size_t)i * (uint32_t)image->rowBytes,
               image->pixels + (size_t)(image->height - 1 - i) * (uint32_t)image->rowBytes,
               (uint32_t)image->rowBytes);
  return 1;
}

void DescribePictAsImage(Colorpctldef* image, const vdatadef* p) {
  *image = Colorpctldef{};
  image->flags = p->flags & kPictGrey;
  image->bits = (uint16_t)p->bits;
  image->width = (uint32_t)p->width;
  image->height = (uint32_t)p->height;
  image->rowBytes = (int32_t)p->rowBytes;
  image->planeSize = p->pixelBytes;
  image->pixels = p->pixels;
  // The mask is passed on only when both the pointer and the flag are present, so the 0x1000 flag
  // implies a mask pointer here.
  if (p->mask && (p->flags & kPictHasMask)) {
    image->flags |= 0x1000 | (p->flags & kPictMask8 ? 0x200 : 0);
    image->maskRowBytes = (int32_t)p->maskRowBytes;
    image->mask = p->mask;
  }
  uint32_t drawing, ground;
  // These are the first two colours stored by SetupPictureFillColours: drawing at byte 0, ground
  // at byte 4.
  std::memcpy(&drawing, p->drawColours, 4);
  std::memcpy(&ground, p->drawColours + 4, 4);
  image->color1 = drawing;
  image->color0 = ground;
}

// Overwrites flags and the plane fields but does not clear the rest of p, so palette, background
// and drawColours keep what the caller put there. The borrowed flag marks planes that still belong
// to the image.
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

// Presents the mask as an image of its own, sharing its memory. This lets functions that handle
// only the pixel plane, such as MirrorImageRows and FlipImageRows, work on a mask too.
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

bool MaskHasAnyPixel(const Colorpctldef* image) {
  if (!(image->flags & 0x1000) || !image->mask) return false;
  // The scan covers whole rows, padding included, so padding must be zero for a mask to count as
  // empty.
  const size_t n = (size_t)image->maskRowBytes * image->height;
  for (size_t i = 0; i < n; ++i)
    if (image->mask[i]) return true;
  return false;
}

void ScaleMaskOpacity(Colorpctldef* image, int32_t percent) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !(p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey))) || image->bits == 1) return;
  if (!(image->flags & 0x1000) || !image->mask) return;
  const size_t n = (size_t)image->maskRowBytes * image->height;
  // Division rounds down, so 50 percent turns 255 into 127 and 1 into 0. A percent from 0 to 100
  // keeps the result within a byte.
  for (size_t i = 0; i < n; ++i)
    if (image->mask[i]) image->mask[i] = (unsigned char)(percent * image->mask[i] / 100);
}

void OutlineRow(const unsigned char* above, const unsigned char* row, const unsigned char* below,
                unsigned char* out, int32_t width, int32_t kind) {
  const unsigned char* rows[3] = {above, row, below};
  // Positions beyond either end read as clear, so a set pixel at the border is treated as having
  // an empty neighbour.
  auto bit = [&](int r, int32_t x) { return x >= 0 && x < width && GetBit(rows[r], x) ? 1 : 0; };
  std::memset(out, 0, (size_t)(width + 7) / 8);  // bits past the width stay clear
  for (int32_t x = 0; x < width; ++x) {
    int32_t around = 0;
    for (int r = 0; r < 3; ++r)
      for (int32_t d = -1; d <= 1; ++d)
        if (r != 1 || d != 0) around += bit(r, x + d);
    const int32_t centre = bit(1, x);
    int32_t v = 0;
    // Kind 0 marks clear pixels that touch a set one, a ring outside the shape; other kinds mark
    // set pixels on its edge. For a 3 by 3 block with space around it, kind 0 gives 16 pixels and
    // kind 1 gives 8, without the centre. A lone pixel has no set neighbours and yields nothing
    // for kind 1.
    if (kind == 0) v = !centre && around > 0;
    else v = centre && around < 8 && around > 0;
    if (v) PutBit(out, x, 1);
  }
}

// Both planes must use the four-byte row size computed here. They must not overlap, because a row
// is still read as a neighbour after its own output is written. A zero row stands in above the
// first and below the last.
void ProcessMaskRowsWithNeighbours(int32_t width, int32_t rows, const unsigned char* plane,
                                   unsigned char* out, int32_t kind) {
  const int32_t stride = GeometryRowBytes(width, 1);
  std::vector<unsigned char> zero((size_t)stride, 0);
  for (int32_t y = 0; y < rows; ++y)
    OutlineRow(y > 0 ? plane + (size_t)(y - 1) * stride : zero.data(), plane + (size_t)y * stride,
               y + 1 < rows ? plane + (size_t)(y + 1) * stride : zero.data(), out + (size_t)y * stride, width, kind);
}

void ProcessMaskRowsWithWindow(int32_t width, int32_t rows, const unsigned char* plane, unsigned char* out) {
  // the byte skipping of empty stretches gives the same bits as the row operation
  ProcessMaskRowsWithNeighbours(width, rows, plane, out, 1);
}

// Stores the count that FadeStepCount returns until the next call, so it has to run again after
// the current picture changes depth. Without a picture the count is 128.
int32_t SetFadeStepCount() {
  const vdatadef* p = gCurrentPicture;
  gFadeSteps = p && p->bits <= 4 ? 16 : 128;
  return gFadeSteps;
}
int32_t FadeStepCount() { return gFadeSteps; }

vdatadef* LimitFillModesToDepth(vdatadef* p) {
  if (p->bits <= 8) {
    if (p->drawColours[26] == 1) p->drawColours[26] = 0;
    p->drawColours[25] &= (uint8_t)~1;
  }
  const vdatadef* c = gCurrentPicture;
  // This test looks at the current picture, while the one above looks at p. The pen limits also
  // apply when there is no current picture.
  if (!(c && (c->bits == 24 || (c->bits == 8 && (c->flags & kPictGrey))))) {
    uint16_t pen;
    std::memcpy(&pen, p->drawColours + 30, 2);
    pen &= (uint16_t)~1;
    // Keeps the low byte and replaces the upper one with 1: 0x0805 first loses bit 0, then becomes
    // 0x0104.
    if (pen & 0x1800) pen = (uint16_t)((pen & 0xFF) + 0x100);
    std::memcpy(p->drawColours + 30, &pen, 2);
  }
  return p;
}

// Fills drawColours with four colours at bytes 0, 4, 8 and 12, and their palette indexes at 20 to
// 23, in the order drawing, ground, fill, ground again. The default is white on black.
void SetupPictureFillColours(vdatadef* p) {
  PalletDef palette[PALLET_ENTRIES];
  std::memcpy(palette, p->palette, sizeof palette);
  int32_t white = NearestColorIndex(PALLET_ENTRIES, palette, 255, 255, 255);
  int32_t black = NearestColorIndex(PALLET_ENTRIES, palette, 0, 0, 0);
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
    if (p->background != 0) {
      ground = 0xFFFFFF;
      groundIndex = white;
    }
  } else if (p->bits == 8 && !(p->flags & kPictGrey) && IsGroundColourLight()) {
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
    // Without a separate fill colour, the fill slot repeats the drawing colour and its index.
    Put32(p->drawColours + 8, drawing);
    p->drawColours[22] = (uint8_t)drawingIndex;
  }
}

bool IsGroundColourLight() {
  const vdatadef* p = gCurrentPicture;
  if (!p || p->bits != 8 || (p->flags & kPictGrey)) return false;
  const PalletDef& e = p->palette[p->background & 0xFF];
  // The strongest channel decides, so a pure blue of 255 counts as light.
  return std::max(std::max(e.red, e.green), e.blue) > 127;
}

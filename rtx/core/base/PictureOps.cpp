/*
 * Allocates, copies, rotates and trims pictures made of a pixel plane and an optional mask plane
 * of 1 or 8 bits. Each plane has its own row size, so the code finds rows through the stride and
 * handles the mask as a second plane with its own depth. Operations that replace a picture's
 * planes build the new ones in a local record first, and free the old ones only when the result is
 * complete; a failed allocation there leaves the picture as it was. Rectangles include their right
 * and bottom edges, so a width is right - left + 1.
 */
#include "rtx/core/base/PictureOps.h"

#include <cstring>

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Lines.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

int32_t MaskBits(const Colorpctldef* r) { return (r->flags & CPF_MASK8) ? 8 : 1; }

// A plane of height rows of rowBytes, or null (also when the size does not fit 32 bits).
unsigned char* AllocPlane(uint32_t rowBytes, uint32_t height) {
  // The product is formed in 64 bits so that it cannot wrap; the limit also leaves room for the
  // spare bytes AllocZeroed adds.
  const uint64_t size = static_cast<uint64_t>(rowBytes) * height;
  if (size > 0xFFFFFFF0u) return nullptr;
  return static_cast<unsigned char*>(AllocZeroed(static_cast<uint32_t>(size)));
}

// Widening y before the multiplication keeps the offset of a far row from overflowing 32 bits
// where pointers are wider.
unsigned char* RowOf(unsigned char* plane, int32_t stride, int32_t y) {
  return plane + static_cast<intptr_t>(y) * stride;
}
const unsigned char* RowOf(const unsigned char* plane, int32_t stride, int32_t y) {
  return plane + static_cast<intptr_t>(y) * stride;
}

// Copies w pixels of depth bits from (sx, sy) of one plane to (dx, dy) of another.
void CopyRowPart(const unsigned char* src, int32_t sx, unsigned char* dst, int32_t dx, int32_t w,
                 int32_t bits) {
  if (bits == 1) {
    // The two starting bits may sit at different places in their bytes, so 1-bit pixels are moved
    // singly.
    for (int32_t i = 0; i < w; ++i) PutBit(dst, dx + i, GetBit(src, sx + i));
    return;
  }
  const int32_t bpp = bits / 8;
  std::memcpy(dst + dx * bpp, src + sx * bpp, static_cast<size_t>(w) * bpp);
}

// One pixel from (sx, sy) to (dx, dy).
void MovePixel(const unsigned char* src, int32_t sStride, int32_t sx, int32_t sy,
               unsigned char* dst, int32_t dStride, int32_t dx, int32_t dy, int32_t bits) {
  const unsigned char* s = RowOf(src, sStride, sy);
  unsigned char* d = RowOf(dst, dStride, dy);
  switch (bits) {
    case 1:
      PutBit(d, dx, GetBit(s, sx));
      break;
    case 8:
      d[dx] = s[sx];
      break;
    default:
      d[dx * 3] = s[sx * 3];
      d[dx * 3 + 1] = s[sx * 3 + 1];
      d[dx * 3 + 2] = s[sx * 3 + 2];
  }
}

// Walks the source and computes each pixel's target. With w = 4 and h = 3, pixel (0, 0) goes to
// (3, 2) for 18000, to (2, 0) for 9000 and to (0, 3) otherwise. The planes must be separate, since
// a target may be a source pixel not yet read. Progress runs from 0 to h.
void RotatePlane(PictureProgress progress, const unsigned char* src, int32_t sStride,
                 unsigned char* dst, int32_t dStride, int32_t w, int32_t h, int32_t bits,
                 int32_t angle) {
  if (progress) progress(0, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (angle == 18000)
        MovePixel(src, sStride, x, y, dst, dStride, w - 1 - x, h - 1 - y, bits);
      else if (angle == 9000)
        MovePixel(src, sStride, x, y, dst, dStride, h - 1 - y, x, bits);
      else
        MovePixel(src, sStride, x, y, dst, dStride, y, w - 1 - x, bits);
    }
    if (progress) progress(y + 1, h);
  }
}

}  // namespace

// Sets the row sizes and allocates zeroed planes for the width, height, depth and flags already in
// r. Pointers that r held are overwritten without being freed, so the caller must free those
// planes or keep them in another record. On failure both pointers are null.
Colorpctldef* AllocPictureBits(Colorpctldef* r) {
  r->rowBytes = static_cast<int32_t>(PlaneRowBytes(r->width, r->bits));
  r->planeSize = r->rowBytes * r->height;
  r->pixels = AllocPlane(r->rowBytes, r->height);
  r->mask = nullptr;
  if (!r->pixels) return nullptr;
  if (r->flags & CPF_MASK) {
    r->maskRowBytes = static_cast<int32_t>(PlaneRowBytes(r->width, MaskBits(r)));
    r->mask = AllocPlane(r->maskRowBytes, r->height);
    if (!r->mask) {
      // A picture is given out with all the planes its flags ask for or with none, so the pixels
      // go back too.
      FreeBlock(r->pixels);
      r->pixels = nullptr;
      return nullptr;
    }
  }
  return r;
}

// Clearing the pointers makes a second call harmless.
void FreePictureBits(Colorpctldef* r) {
  if (r->mask) FreeBlock(r->mask);
  if (r->pixels) FreeBlock(r->pixels);
  r->mask = nullptr;
  r->pixels = nullptr;
}

Colorpctldef* ThumbnailPictureBits(Colorpctldef* r, int32_t width, int32_t height) {
  // The local copy takes over depth and flags, while r keeps its own planes as the source of the
  // reduction until they are freed.
  Colorpctldef small = *r;
  small.width = static_cast<uint32_t>(width);
  small.height = static_cast<uint32_t>(height);
  if (!AllocPictureBits(&small)) return nullptr;
  CreateThumbnail(r, &small);
  FreePictureBits(r);
  *r = small;
  return r;
}

// On success destination owns new planes. On failure it has the source's fields but null planes,
// so it never shares memory with the source. Planes it held before are not freed here.
bool CopyPicture(Colorpctldef* destination, const Colorpctldef* source) {
  Colorpctldef copy = *source;
  copy.pixels = copy.mask = nullptr;
  const int flags = source->bits | static_cast<int>(source->flags & (CPF_MASK | CPF_MASK8));
  if (!AllocPicMem(&copy, static_cast<int>(source->width), static_cast<int>(source->height), flags)) {
    *destination = *source;
    destination->pixels = destination->mask = nullptr;
    return false;
  }
  // The library marks an 8-bit picture with an 8-bit mask grey: the copy keeps the
  // source's own flags.
  copy.flags = source->flags;
  // The two row sizes may differ, so the smaller one bounds each copy.
  for (uint32_t y = 0; y < source->height; ++y)
    std::memcpy(RowOf(copy.pixels, copy.rowBytes, y), RowOf(source->pixels, source->rowBytes, y),
                static_cast<size_t>(copy.rowBytes < source->rowBytes ? copy.rowBytes : source->rowBytes));
  if ((source->flags & CPF_MASK) && source->mask && copy.mask)
    for (uint32_t y = 0; y < source->height; ++y)
      std::memcpy(RowOf(copy.mask, copy.maskRowBytes, y),
                  RowOf(source->mask, source->maskRowBytes, y),
                  static_cast<size_t>(copy.maskRowBytes < source->maskRowBytes ? copy.maskRowBytes
                                                                               : source->maskRowBytes));
  *destination = copy;
  return true;
}

// Copies the part of source inside rect to the top left corner of destination. Both need the same
// depths, as the source's are used for both, and destination must have room for the rectangle,
// which must lie inside the source; nothing is clipped. An empty rectangle counts as success.
bool CopyPictureRect(Colorpctldef* destination, const Colorpctldef* source, const EdRect* rect) {
  const int32_t w = rect->right - rect->left + 1, h = rect->bottom - rect->top + 1;
  if (w <= 0 || h <= 0) return true;
  for (int32_t j = 0; j < h; ++j)
    CopyRowPart(RowOf(source->pixels, source->rowBytes, rect->top + j), rect->left,
                RowOf(destination->pixels, destination->rowBytes, j), 0, w, source->bits);
  if ((source->flags & CPF_MASK) && source->mask && destination->mask)
    for (int32_t j = 0; j < h; ++j)
      CopyRowPart(RowOf(source->mask, source->maskRowBytes, rect->top + j), rect->left,
                  RowOf(destination->mask, destination->maskRowBytes, j), 0, w, MaskBits(source));
  return true;
}

bool RotatePicture90(PictureProgress progress, Colorpctldef* d, const Colorpctldef* s,
                     int32_t angle) {
  if (angle != 9000 && angle != 18000 && angle != 27000) return false;
  // A quarter turn exchanges width and height, so a 4 x 3 source needs a 3 x 4 destination.
  if (angle != 18000 && (d->width != s->height || d->height != s->width)) return false;
  const int32_t w = static_cast<int32_t>(s->width), h = static_cast<int32_t>(s->height);
  RotatePlane(progress, s->pixels, s->rowBytes, d->pixels, d->rowBytes, w, h, s->bits, angle);
  // The mask turns without progress calls, so the caller sees a single run up to h.
  if ((s->flags & CPF_MASK) && s->mask && d->mask)
    RotatePlane(nullptr, s->mask, s->maskRowBytes, d->mask, d->maskRowBytes, w, h, MaskBits(s),
                angle);
  return true;
}

// Only the left and top of rect are read; the far edges come from the source's size, so left 10
// and width 5 give right 14. Then rect becomes the upright box around the turned corners. The
// corners, if wanted, come in the order top left, bottom left, bottom right, top right of the
// unturned picture.
void RotatedRectBounds(int32_t angle, const Colorpctldef* source, EdRect* rect,
                       LongPoint* corners) {
  const int32_t left = rect->left, top = rect->top;
  const int32_t right = left + static_cast<int32_t>(source->width) - 1;
  const int32_t bottom = top + static_cast<int32_t>(source->height) - 1;
  LongPoint p[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
  for (LongPoint& q : p) RotatePoint(&q.x, &q.y, 0, 0, angle);
  EdRect b{p[0].x, p[0].x, p[0].y, p[0].y};
  for (const LongPoint& q : p) {
    if (q.x < b.left) b.left = q.x;
    if (q.x > b.right) b.right = q.x;
    if (q.y < b.top) b.top = q.y;
    if (q.y > b.bottom) b.bottom = q.y;
  }
  *rect = b;
  if (corners)
    for (int i = 0; i < 4; ++i) corners[i] = p[i];
}

bool TrimPictureToOpaque(EdRect* placement, Colorpctldef* p, uint32_t background) {
  if (!(p->flags & CPF_MASK) || !(p->flags & CPF_MASK8) || !p->mask) return false;
  const int32_t w = static_cast<int32_t>(p->width), h = static_cast<int32_t>(p->height);
  // The bounds start inside out, so the first pixel found sets all four; right stays -1 when there
  // is none.
  EdRect area{w, -1, h, -1};
  for (int32_t y = 0; y < h; ++y) {
    const unsigned char* row = RowOf(p->mask, p->maskRowBytes, y);
    for (int32_t x = 0; x < w; ++x) {
      // Any level above 0 counts as part of the picture, however faint.
      if (!row[x]) continue;
      if (x < area.left) area.left = x;
      if (x > area.right) area.right = x;
      if (y < area.top) area.top = y;
      if (y > area.bottom) area.bottom = y;
    }
  }
  if (area.right < 0) return false;
  const int32_t nw = area.right - area.left + 1, nh = area.bottom - area.top + 1;
  // A picture that is already tight is left alone, and false tells the caller that nothing
  // changed.
  if (nw == w && nh == h) return false;
  Colorpctldef trimmed = *p;
  trimmed.width = static_cast<uint32_t>(nw);
  trimmed.height = static_cast<uint32_t>(nh);
  if (!AllocPictureBits(&trimmed)) return false;
  // The background first, as under any area the copy would not cover.
  for (int32_t y = 0; y < nh; ++y) {
    unsigned char* row = RowOf(trimmed.pixels, trimmed.rowBytes, y);
    for (int32_t x = 0; x < nw; ++x) {
      if (p->bits == 24) {
        // The lowest byte of background goes first: 0x112233 is stored as 0x33, 0x22, 0x11.
        row[x * 3] = static_cast<unsigned char>(background);
        row[x * 3 + 1] = static_cast<unsigned char>(background >> 8);
        row[x * 3 + 2] = static_cast<unsigned char>(background >> 16);
      } else if (p->bits == 8) {
        row[x] = static_cast<unsigned char>(background);
      } else {
        PutBit(row, x, background & 0xFF);
      }
    }
  }
  CopyPictureRect(&trimmed, p, &area);
  // The old planes were the source of the copy above, so they can go only now.
  FreePictureBits(p);
  *p = trimmed;
  // The placement moves by the columns and rows cut off: with left 100 and columns 3 to 7 kept, it
  // runs from 103 to 107.
  placement->left += area.left;
  placement->top += area.top;
  placement->right = placement->left + nw - 1;
  placement->bottom = placement->top + nh - 1;
  return true;
}

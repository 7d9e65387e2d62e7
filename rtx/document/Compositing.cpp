/*
 * Writes images into the current picture under its write modes, selection mask and layer alpha,
 * and copies or converts the planes involved. StampImage chooses the path by picture depth and
 * edit state: byte and 24-bit planes go row by row through RowWork and the row templates, 1-bit
 * planes bit by bit through StampMonoImage. Both paths first cut the placement to the picture with
 * ClipImagePlacement, and the row code relies on that for its bounds. On layers colour and alpha
 * are separate planes, and the write mode decides which is updated first. The remaining functions
 * copy rectangles, convert masks and mix colours by coverage.
 */
#include "rtx/document/Compositing.h"

#include <cstring>

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Blend.h"

namespace {

// The first byte becomes the lowest, so bytes 0, 0, 255 give 0xFF0000, the form in which pixels
// are compared with the key. Exactly three bytes are read, so the last pixel of a plane does not
// cause a read past its end.
uint32_t Read24(const unsigned char* p) { return (uint32_t)(p[2] << 16 | p[1] << 8 | p[0]); }
uint32_t Read8(const unsigned char* p) { return *p; }

// Rows are padded to whole 32-bit units: 33 pixels of 1 bit take 8 bytes, 10 pixels of 8 bits take
// 12.
int32_t PlaneRowBytes(int32_t width, int32_t bits) { return ((width * bits + 31) / 32) * 4; }

// Moves a pixel towards the source by c / 255. In a byte plane d = 100, s = 200, c = 128 gives
// 38300 / 255 = 150, fraction dropped; 0 and 255 are handled apart, so they leave or copy the
// value exactly.
template <int Bpp>
void Blend(unsigned char* d, const unsigned char* s, uint32_t c) {
  if (Bpp == 3) {
    BlendPixel24(d, s, c);
  } else if (c == 255) {
    *d = *s;
  } else if (c) {
    *d = (unsigned char)((*d * (255 - c) + *s * c) / 255);
  }
}

// Protection and coverage multiply into one weight out of 65025 (255 * 255), so there is a single
// division and a single rounding. In a byte plane p = 128, c = 255 gives w = 32385, and d = 0, s =
// 200 becomes 99. The largest sum, 255 * 65025, fits in 32 bits.
template <int Bpp>
void BlendProtected(unsigned char* d, const unsigned char* s, uint32_t p, uint32_t c) {
  if (Bpp == 3) {
    BlendPixel24Protected(d, s, p, c);
  } else if (p != 255 && c != 0) {
    if (p == 0 && c == 255) {
      *d = *s;
    } else {
      const uint32_t w = (255 - p) * c;
      *d = (unsigned char)((*d * (65025 - w) + *s * w) / 65025);
    }
  }
}

// One row of a composition into a 24-bit or byte plane.
struct RowWork {
  // The pointers already stand at the first pixel of the clipped row, so index 0 is the same pixel
  // in each of them. A null protection, opacity or lock means that this limit does not apply.
  unsigned char* destination;
  const unsigned char* source;
  const unsigned char* protection;  // selection-mask bytes: 255 protected
  const unsigned char* opacity;     // the image's mask bytes
  const unsigned char* lock;        // the layer's alpha bytes
  int32_t count;
  // The picture's background value, compared with whole destination pixels by the two modes that
  // write on or off the background.
  uint32_t key;
  int16_t mode;
};

template <int Bpp>
uint32_t Value(const unsigned char* p) {
  return Bpp == 3 ? Read24(p) : *p;
}

// The unprotected rows of the plain write modes, a chunk at a time: the coverage of each
// pixel (the image's opacity, cut to 0 where the layer's transparent area is locked, or the
// lock alone) spread over its bytes, then one blend over the chunk.
template <int Bpp>
void ComposePlainRow(const RowWork& r) {
  // Past this test at least one of the two masks exists, which the coverage loop relies on when it
  // reads the lock without checking it.
  if (!r.opacity && !r.lock) {
    std::memcpy(r.destination, r.source, (size_t)r.count * Bpp);
    return;
  }
  // The chunk bounds the stack buffer: 1024 bytes for byte planes, 3072 for 24-bit ones, whatever
  // the row width.
  constexpr int32_t kChunk = 1024;
  unsigned char coverage[kChunk * Bpp];
  for (int32_t start = 0; start < r.count; start += kChunk) {
    const int32_t n = r.count - start < kChunk ? r.count - start : kChunk;
    const unsigned char* o = r.opacity ? r.opacity + start : nullptr;
    const unsigned char* l = r.lock ? r.lock + start : nullptr;
    for (int32_t i = 0; i < n; ++i) {
      // With an opacity the lock only decides between nothing and the full opacity: opacity 200
      // stays 200 over alpha 1 and becomes 0 over alpha 0. Without one the alpha byte itself is
      // the coverage, so alpha 128 takes about half of the image.
      const unsigned char c = o ? (l && l[i] == 0 ? 0 : o[i]) : l[i];
      for (int k = 0; k < Bpp; ++k) coverage[i * Bpp + k] = c;
    }
    BlendBytes(r.destination + (size_t)start * Bpp, r.source + (size_t)start * Bpp, coverage, n * Bpp);
  }
}

// The write modes' row routines (stamping: the reference row is the destination itself).
template <int Bpp>
void ComposeRow(const RowWork& r) {
  // The chunked path applies the opacity whenever there is one. Modes other than kWriteNormal
  // ignore it in the loop below, so they may take the short path only when the image has none.
  if (!r.protection && r.mode != kWriteOnBackground && r.mode != kWriteOnOthers &&
      (r.mode == kWriteNormal || !r.opacity)) {
    ComposePlainRow<Bpp>(r);
    return;
  }
  unsigned char* d = r.destination;
  const unsigned char* s = r.source;
  for (int32_t i = 0; i < r.count; ++i, d += Bpp, s += Bpp) {
    const uint32_t p = r.protection ? r.protection[i] : 0;
    const uint32_t l = r.lock ? r.lock[i] : 255;
    if (r.mode == kWriteOnBackground || r.mode == kWriteOnOthers) {
      // The comparison uses the pixel as it stands before this row writes it, so the caller must
      // not change the destination colours earlier.
      const bool equal = Value<Bpp>(d) == r.key;
      if (equal != (r.mode == kWriteOnBackground)) continue;
      const uint32_t o = r.opacity ? r.opacity[i] : 255;
      if (r.mode == kWriteOnBackground && l == 0) continue;
      if (r.protection) {
        // The lock does not scale the opacity here; it has only served as a test for transparent
        // pixels.
        BlendProtected<Bpp>(d, s, p, o);
      } else if (l != 0) {
        Blend<Bpp>(d, s, o);
      }
    } else if (r.mode == kWriteNormal && r.opacity) {
      const uint32_t c = l == 0 ? 0 : r.opacity[i];
      if (r.protection) BlendProtected<Bpp>(d, s, p, c);
      else Blend<Bpp>(d, s, c);
    } else {
      // The image's opacity plays no part in the remaining modes. Without a lock l is 255, so the
      // source replaces the pixel except where protection holds it back.
      if (r.protection) BlendProtected<Bpp>(d, s, p, l);
      else Blend<Bpp>(d, s, l);
    }
  }
}

// The alpha of a layer row after the image went into it.
template <int Bpp>
void UpdateAlphaRow(const RowWork& r, unsigned char* alpha) {
  if (!r.protection && r.opacity && r.mode != kWriteOnBackground && r.mode != kWriteOnOthers) {
    // the common soft-masked stamp: transparent pixels take the image's colour, then every
    // alpha rises to the image's opacity (a loop of its own, which vectorises)
    for (int32_t i = 0; i < r.count; ++i)
      if (alpha[i] == 0) std::memcpy(r.destination + (size_t)i * Bpp, r.source + (size_t)i * Bpp, Bpp);
    // This has to follow the colour loop, which finds transparent pixels by alpha 0. Such a pixel
    // takes the image's undiluted colour and leaves the softness to its alpha: opacity 100 over
    // alpha 0 gives alpha 100, while an alpha of 150 stays 150.
    for (int32_t i = 0; i < r.count; ++i) alpha[i] = alpha[i] < r.opacity[i] ? r.opacity[i] : alpha[i];
    return;
  }
  unsigned char* d = r.destination;
  const unsigned char* s = r.source;
  for (int32_t i = 0; i < r.count; ++i, d += Bpp, s += Bpp) {
    // The part of the pixel that may change; at 0 it is fully protected and both colour and alpha
    // stay.
    const uint32_t k = r.protection ? 255 - r.protection[i] : 255;
    if (k == 0) continue;
    const bool onKey = Value<Bpp>(d) == r.key;
    if (!r.opacity) {
      if (r.mode == kWriteOnBackground ? onKey : (r.mode == kWriteOnOthers ? !onKey : true))
        alpha[i] = (unsigned char)k;
      continue;
    }
    const uint8_t o = r.opacity[i];
    if (r.mode == kWriteOnBackground || r.mode == kWriteOnOthers) {
      // Only pixels that the mode will write gain alpha, and it never falls: the larger of the old
      // alpha and the opacity remains.
      if ((r.mode == kWriteOnBackground) == onKey && alpha[i] < o) alpha[i] = o;
      continue;
    }
    // The hidden colour of a transparent pixel must not tint the result, so the image's colour
    // goes in at full coverage, limited only by the protection.
    if (alpha[i] == 0) {
      if (r.protection) BlendProtected<Bpp>(d, s, r.protection[i], 255);
      else std::memcpy(d, s, Bpp);
    }
    if (alpha[i] < o) alpha[i] = o;
  }
}

// The flag alone is not enough, since the mask plane may be absent.
bool MaskActive(const vdatadef* p) { return (p->flags & kPictSelectionActive) && p->mask; }
bool OnLayer(const vdatadef* p) { return p->alpha != nullptr; }
// An 8-bit picture without the grey flag is a palette picture: its bytes are indices that cannot
// be blended, and its masks hold one bit per pixel.
bool IsGrey(const vdatadef* p) { return p->bits == 8 && (p->flags & kPictGrey); }

// Picks the plane being edited, works out which masks apply to it, and composes the clipped image
// row by row. It uses gCurrentPicture without a null check, so it must be reached through a caller
// that has made one, as StampImage does.
void CompositeImageIntoPicture(const Colorpctldef* image, int32_t x, int32_t y) {
  vdatadef* p = gCurrentPicture;
  const EdRect clip = {0, p->width - 1, 0, p->height - 1};
  ImagePlacement at = {x, y, 0, 0, 0, 0};
  if (!ClipImagePlacement(image, &clip, &at)) return;
  // When both edit flags are set the mask wins, because it is tested first below.
  const bool maskEdit = (p->flags & kPictMaskEdit) && p->mask;
  const bool alphaEdit = (p->flags & kPictAlphaEdit) && p->alpha;
  const bool palette = p->bits == 8 && !IsGrey(p) && !maskEdit;
  unsigned char* plane = p->pixels;
  int32_t stride = (int32_t)p->rowBytes;
  int32_t bpp = p->bits == 24 ? 3 : 1;
  if (maskEdit) {
    plane = p->mask;
    stride = (int32_t)p->maskRowBytes;
    bpp = 1;
  } else if (alphaEdit) {
    plane = p->alpha;
    stride = (int32_t)p->alphaRowBytes;
    bpp = 1;
  }
  const int32_t imageBpp = image->bits == 24 ? 3 : 1;
  if (imageBpp != bpp) return;  // an image of another depth cannot be composed here
  const bool pixelTarget = !maskEdit && !alphaEdit;
  // The selection protects the picture's pixels only; while the mask or the alpha is itself the
  // target, it does not hold anything back.
  const bool protect = MaskActive(p) && pixelTarget;
  const bool imageMask = (image->flags & 0x1000) && image->mask;
  const bool layer = pixelTarget && !palette && OnLayer(p);
  // A locked layer keeps its alpha and lets it limit the colours written; an unlocked one lets its
  // alpha grow with the image. The two cases exclude each other.
  const bool locked = layer && (p->flags & kPictProtectTransparent);
  const bool alphaRows = layer && !locked && (p->bits == 24 || IsGrey(p));
  const int16_t mode = image->dispKind;
  for (int32_t row = 0; row < at.height; ++row) {
    const int32_t py = at.y + row, sy = at.sourceY + row;
    // The row offset is computed in size_t, so on 64-bit builds a large plane does not overflow a
    // 32-bit product.
    unsigned char* d = plane + (size_t)py * (uint32_t)stride + (size_t)at.x * bpp;
    const unsigned char* s = image->pixels + (size_t)sy * (uint32_t)image->rowBytes + (size_t)at.sourceX * bpp;
    if (palette) {
      const unsigned char* m = protect ? p->mask + (size_t)py * p->maskRowBytes : nullptr;
      const unsigned char* k = imageMask ? image->mask + (size_t)sy * (uint32_t)image->maskRowBytes : nullptr;
      for (int32_t i = 0; i < at.width; ++i) {
        // Palette indices are either replaced or left, so a set selection bit simply skips the
        // pixel.
        if (m && GetBit(m, at.x + i)) continue;
        const bool opaque = !k || GetBit(k, at.sourceX + i);
        bool write = true;
        // With a background of 5, kWriteOnOthers replaces index 7 and leaves index 5;
        // kWriteOnBackground does the reverse. Both also need the image's mask bit.
        if (mode == kWriteOnOthers) write = d[i] != p->background && opaque;
        else if (mode == kWriteOnBackground) write = d[i] == p->background && opaque;
        else if (mode == kWriteNormal && k) write = opaque;
        if (write) d[i] = s[i];
      }
      continue;
    }
    RowWork r{d, s, protect ? p->mask + (size_t)py * p->maskRowBytes + at.x : nullptr,
          imageMask ? image->mask + (size_t)sy * (uint32_t)image->maskRowBytes + at.sourceX : nullptr,
          layer ? p->alpha + (size_t)py * p->alphaRowBytes + at.x : nullptr, at.width,
          p->background, mode};
    unsigned char* alpha = layer ? p->alpha + (size_t)py * p->alphaRowBytes + at.x : nullptr;
    // In these modes the alpha goes first, because both steps compare the destination with the key
    // and ComposeRow overwrites it. The other way round, a background pixel that had just been
    // painted would no longer match and its alpha would stay behind. The raised alpha also lets
    // ComposeRow pass its test for transparent pixels.
    if (alphaRows && (mode == kWriteOnBackground || mode == kWriteOnOthers)) {
      bpp == 3 ? UpdateAlphaRow<3>(r, alpha) : UpdateAlphaRow<1>(r, alpha);
      bpp == 3 ? ComposeRow<3>(r) : ComposeRow<1>(r);
    } else if (alphaRows) {
      // The lock is dropped in a copy, so transparent pixels take colour too; UpdateAlphaRow
      // receives the alpha plane separately.
      RowWork plain = r;
      plain.lock = nullptr;
      bpp == 3 ? ComposeRow<3>(plain) : ComposeRow<1>(plain);
      bpp == 3 ? UpdateAlphaRow<3>(r, alpha) : UpdateAlphaRow<1>(r, alpha);
    } else {
      // Only a layer with protected transparency keeps the lock. Its alpha limits the writing and
      // is not changed.
      if (!locked) r.lock = nullptr;
      bpp == 3 ? ComposeRow<3>(r) : ComposeRow<1>(r);
    }
  }
  p->flags |= kPictMaskChanged;
}

// 1-bit pictures and palette pictures' 1-bit masks: the image's bits under the write mode.
// With the selection mask M active (set = protected) only unprotected pixels change; '8'
// and '9' write the image's bits on pixels that equal (differ from) the background bit,
// with or without a mask, so that both write modes mean on 1-bit pictures what they mean
// on every other picture.
void StampMonoImage(const Colorpctldef* image, int32_t x, int32_t y, unsigned char* plane,
                    int32_t stride, const unsigned char* protection, int32_t protectionStride,
                    int32_t background) {
  vdatadef* p = gCurrentPicture;
  const EdRect clip = {0, p->width - 1, 0, p->height - 1};
  ImagePlacement at = {x, y, 0, 0, 0, 0};
  if (!ClipImagePlacement(image, &clip, &at)) return;
  const bool imageMask = (image->flags & 0x1000) && image->mask;
  const int16_t mode = image->dispKind;
  for (int32_t row = 0; row < at.height; ++row) {
    unsigned char* t = plane + (size_t)(at.y + row) * (uint32_t)stride;
    const unsigned char* m = protection ? protection + (size_t)(at.y + row) * (uint32_t)protectionStride : nullptr;
    const unsigned char* s = image->pixels + (size_t)(at.sourceY + row) * (uint32_t)image->rowBytes;
    const unsigned char* k = imageMask ? image->mask + (size_t)(at.sourceY + row) * (uint32_t)image->maskRowBytes : nullptr;
    for (int32_t i = 0; i < at.width; ++i) {
      const int32_t tx = at.x + i, sx = at.sourceX + i;
      // A set bit protects the pixel, so from here on a non-null m means an active selection with
      // this pixel outside its protected part.
      if (m && GetBit(m, tx)) continue;
      const int32_t sBit = GetBit(s, sx);
      const bool inside = !k || GetBit(k, sx);
      const int32_t old = GetBit(t, tx);
      int32_t v = old;
      switch (mode) {
        case kWriteNormal:
          // Without any mask the image's clear bits are see-through: old 1 with image bit 0 stays
          // 1. With an image mask or a selection the bit is replaced, and the same pixel becomes 0
          // if it lies inside the image mask.
          if (k || m) v = inside ? sBit : old;
          else v = old | sBit;
          break;
        case kWriteOnlySet:
          v = m ? sBit : (old | sBit);
          break;
        case kWriteOnBackground:
          if (inside && old == background) v = sBit;
          break;
        case kWriteOnOthers:
          if (inside && old != background) v = sBit;
          break;
        case kBitClear:
          // Set image bits erase and clear ones keep the old bit; the logical not keeps the value
          // within 0 and 1.
          v = old & !sBit;
          break;
        default:  // kBitSet
          v = old | sBit;
          break;
      }
      if (v != old) PutBit(t, tx, v);
    }
  }
}

}  // namespace

// Cuts the placement to the clip, whose edges are inclusive, and records where in the image the
// visible part starts. The far side is cut before the near one, so an image overhanging both
// works: width 100 at x = -10 in 0 to 49 becomes 60, then 50, with sourceX 10. On false the
// placement may be partly changed and must not be used.
bool ClipImagePlacement(const Colorpctldef* image, const EdRect* clip, ImagePlacement* at) {
  at->sourceX = at->sourceY = 0;
  at->width = (int32_t)image->width;
  at->height = (int32_t)image->height;
  if (at->x > clip->right || at->y > clip->bottom) return false;
  if (at->x + at->width - 1 > clip->right) at->width = clip->right - at->x + 1;
  if (at->x < clip->left) {
    at->sourceX = clip->left - at->x;
    at->width -= at->sourceX;
    at->x = clip->left;
    if (at->width <= 0) return false;
  }
  if (at->y + at->height - 1 > clip->bottom) at->height = clip->bottom - at->y + 1;
  if (at->y < clip->top) {
    at->sourceY = clip->top - at->y;
    at->height -= at->sourceY;
    at->y = clip->top;
    if (at->height <= 0) return false;
  }
  return at->width > 0 && at->height > 0;
}

void StampImage(const Colorpctldef* image, int32_t x, int32_t y) {
  vdatadef* p = gCurrentPicture;
  if (!p || !image || !image->pixels) return;
  const bool maskEdit = (p->flags & kPictMaskEdit) && p->mask;
  // Grey pictures take this path even while their mask is edited, as that mask holds bytes;
  // palette pictures leave it then, as theirs holds bits. Depth pairs that match no branch leave
  // the planes untouched.
  if (p->bits == 24 || IsGrey(p) || (p->bits == 8 && !maskEdit)) {
    CompositeImageIntoPicture(image, x, y);
  } else if (p->bits == 1 && image->bits == 1) {
    if (maskEdit) {
      // The mask being edited is not protected by itself, and its background bit is 0, so
      // kWriteOnBackground fills the clear bits.
      StampMonoImage(image, x, y, p->mask, (int32_t)p->maskRowBytes, nullptr, 0, 0);
      p->flags |= kPictMaskChanged;
    } else {
      StampMonoImage(image, x, y, p->pixels, (int32_t)p->rowBytes,
                     MaskActive(p) ? p->mask : nullptr, (int32_t)p->maskRowBytes,
                     (int32_t)(p->background & 1));
      p->flags |= kPictPixelsChanged;
    }
  } else if (p->bits == 8 && maskEdit && image->bits == 1) {
    // a palette picture's 1-bit mask takes the image's set bits
    Colorpctldef set = *image;
    // The mode is changed in a shallow copy that shares the pixels, so the caller's image keeps
    // its own.
    set.dispKind = kBitSet;
    StampMonoImage(&set, x, y, p->mask, (int32_t)p->maskRowBytes, nullptr, 0, 0);
    p->flags |= kPictMaskChanged;
  }
  gCurrentPlane = p->pixels;
}

// Copies without blending or clipping: a rectangle that is not wholly inside both images, or a
// pair of unequal or unsupported depths, is refused with 0. Otherwise the number of rows is
// returned. Rows go through memcpy, so source and destination areas must not overlap.
int32_t CopyImageRect(const Colorpctldef* s, int32_t sx, int32_t sy, int32_t width, int32_t height,
                      Colorpctldef* d, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || sx < 0 || sy < 0 || width <= 0 || height <= 0) return 0;
  if (s->bits != d->bits || (s->bits != 8 && s->bits != 24)) return 0;
  if (x + width > (int32_t)d->width || y + height > (int32_t)d->height) return 0;
  if (sx + width > (int32_t)s->width || sy + height > (int32_t)s->height) return 0;
  const int32_t bpp = s->bits / 8;
  const bool destinationMask8 = (d->flags & 0x1000) && (d->flags & 0x200) && d->mask;
  const bool sourceMask8 = (s->flags & 0x1000) && (s->flags & 0x200) && s->mask;
  for (int32_t r = 0; r < height; ++r) {
    std::memcpy(d->pixels + (size_t)(y + r) * (uint32_t)d->rowBytes + (size_t)x * bpp,
                s->pixels + (size_t)(sy + r) * (uint32_t)s->rowBytes + (size_t)sx * bpp,
                (size_t)width * bpp);
    if (destinationMask8) {
      unsigned char* m = d->mask + (size_t)(y + r) * (uint32_t)d->maskRowBytes + x;
      // The destination's byte mask follows the pixels. A source without one counts as fully
      // opaque, so the copied area becomes 255 rather than keeping its old values.
      if (sourceMask8) std::memcpy(m, s->mask + (size_t)(sy + r) * (uint32_t)s->maskRowBytes + sx, (size_t)width);
      else std::memset(m, 255, (size_t)width);
    }
  }
  return height;
}

// Describes the picture as an image whose byte mask is the layer alpha, so that CopyImageRect
// replaces colour and alpha together. The descriptor only borrows the picture's planes. False
// means that nothing of the layer falls inside or that the depths do not fit.
bool PlaceLayerPicture(vdatadef* picture, int32_t x, int32_t y, const Colorpctldef* layer) {
  Colorpctldef target{};
  target.flags = 0x1000 | 0x200;
  target.bits = (uint16_t)picture->bits;
  target.width = (uint32_t)picture->width;
  target.height = (uint32_t)picture->height;
  target.rowBytes = (int32_t)picture->rowBytes;
  target.pixels = picture->pixels;
  target.maskRowBytes = (int32_t)picture->alphaRowBytes;
  target.mask = picture->alpha;
  // Without an alpha plane the mask flags go too, and only the colours are copied.
  if (!picture->alpha) target.flags = 0;
  const EdRect clip = {0, picture->width - 1, 0, picture->height - 1};
  ImagePlacement at = {x, y, 0, 0, 0, 0};
  if (!ClipImagePlacement(layer, &clip, &at)) return false;
  return CopyImageRect(layer, at.sourceX, at.sourceY, at.width, at.height, &target, at.x, at.y) != 0;
}

// Both planes need rows padded to 4 bytes, and each has its own stride: 10 pixels take 4 bytes as
// bits and 12 as bytes. The padding is not written.
int32_t MonoMaskToByteMask(int32_t width, int32_t height, const unsigned char* bits, unsigned char* bytes) {
  const int32_t bitStride = PlaneRowBytes(width, 1), byteStride = PlaneRowBytes(width, 8);
  for (int32_t r = 0; r < height; ++r)
    for (int32_t i = 0; i < width; ++i)
      bytes[(size_t)r * byteStride + i] = GetBit(bits + (size_t)r * bitStride, i) ? 255 : 0;
  return height;
}

// Any nonzero byte sets the bit, so a level of 1 counts as much as 255 and soft edges do not
// survive a round trip.
void ByteMaskToMonoMask(int32_t width, int32_t height, const unsigned char* bytes, unsigned char* bits) {
  const int32_t bitStride = PlaneRowBytes(width, 1), byteStride = PlaneRowBytes(width, 8);
  for (int32_t r = 0; r < height; ++r)
    for (int32_t i = 0; i < width; ++i)
      PutBit(bits + (size_t)r * bitStride, i, bytes[(size_t)r * byteStride + i] != 0);
}

// The routine returned reads a single pixel; depths other than 24 get the byte reader.
PixelReader GetRowCopyRoutine(int32_t bits) { return bits == 24 ? Read24 : Read8; }

// Mixes the old colour d of coverage h with the new colour c of coverage g, where a is the
// coverage of both together and must be large enough for the sum to fit a byte. For d = 100, h =
// 255, c = 200, g = 128, a = 255 the parts are 49 and 100, giving 149; each is cut separately, so
// the result can lie one below the exact 150.2.
uint8_t ColourOverCoverage(uint8_t d, uint32_t h, uint8_t c, uint32_t a, uint32_t g) {
  if (a == 0) return d;  // nothing covers the pixel: it keeps its colour
  return (uint8_t)((d * h * (255 - g)) / (a * 255) + (c * g) / a);
}

void ColourOverCoverage24(const unsigned char* d, uint32_t h, const unsigned char* c, uint32_t a,
                          uint32_t g, unsigned char* out) {
  // Each channel is read before it is written, so out may be the same pixel as d or c.
  for (int k = 0; k < 3; ++k) out[k] = ColourOverCoverage(d[k], h, c[k], a, g);
}

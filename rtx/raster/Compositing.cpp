#include "rtx/raster/Compositing.h"

#include <cstring>

#include "rtx/core/base/BitRows.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

uint32_t Read24(const unsigned char* p) { return (uint32_t)(p[2] << 16 | p[1] << 8 | p[0]); }
uint32_t Read8(const unsigned char* p) { return *p; }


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
  unsigned char* destination;
  const unsigned char* source;
  const unsigned char* protection;  // selection-mask bytes: 255 protected
  const unsigned char* opacity;     // the image's mask bytes
  const unsigned char* lock;        // the layer's alpha bytes
  int32_t count;
  uint32_t key;
  int16_t mode;
  // previews: the row whose pixels are tested against the key colour by '8' and '9' (the
  // destination was reset from the reference row); null tests the destination itself
  const unsigned char* keyRow = nullptr;
  // previews drawn with a transparency: coverage scaled by factor / 256
  bool scaled = false;
  uint32_t factor = 256;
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
  if (!r.opacity && !r.lock) {
    std::memcpy(r.destination, r.source, (size_t)r.count * Bpp);
    return;
  }
  if (Bpp == 3) {
    if (r.opacity) BlendPixels24(r.destination, r.source, r.opacity, r.lock, r.count);
    else BlendPixels24(r.destination, r.source, r.lock, nullptr, r.count);
    return;
  }
  constexpr int32_t kChunk = 1024;
  unsigned char coverage[kChunk * Bpp];
  for (int32_t start = 0; start < r.count; start += kChunk) {
    const int32_t n = r.count - start < kChunk ? r.count - start : kChunk;
    const unsigned char* o = r.opacity ? r.opacity + start : nullptr;
    const unsigned char* l = r.lock ? r.lock + start : nullptr;
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char c = o ? (l && l[i] == 0 ? 0 : o[i]) : l[i];
      for (int k = 0; k < Bpp; ++k) coverage[i * Bpp + k] = c;
    }
    BlendBytes(r.destination + (size_t)start * Bpp, r.source + (size_t)start * Bpp, coverage, n * Bpp);
  }
}

// The write modes' row routines (stamping: the reference row is the destination itself).
template <int Bpp>
void ComposeRow(const RowWork& r) {
  if (!r.protection && !r.scaled && r.mode != kWriteOnBackground && r.mode != kWriteOnOthers &&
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
      const bool equal = Value<Bpp>(r.keyRow ? r.keyRow + (size_t)i * Bpp : d) == r.key;
      if (equal != (r.mode == kWriteOnBackground)) continue;
      const uint32_t o = r.opacity ? r.opacity[i] : 255;
      if (r.mode == kWriteOnBackground && l == 0) continue;
      if (r.protection) {
        BlendProtected<Bpp>(d, s, p, o);
      } else if (l != 0) {
        Blend<Bpp>(d, s, o);
      }
    } else if (r.mode == kWriteNormal && r.opacity) {
      uint32_t c = l == 0 ? 0 : r.opacity[i];
      if (r.scaled) c = c * r.factor / 256;
      if (r.protection) BlendProtected<Bpp>(d, s, p, c);
      else Blend<Bpp>(d, s, c);
    } else {
      const uint32_t c = r.scaled ? l * r.factor / 256 : l;
      if (r.protection) BlendProtected<Bpp>(d, s, p, c);
      else Blend<Bpp>(d, s, c);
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
    for (int32_t i = 0; i < r.count; ++i) alpha[i] = alpha[i] < r.opacity[i] ? r.opacity[i] : alpha[i];
    return;
  }
  unsigned char* d = r.destination;
  const unsigned char* s = r.source;
  for (int32_t i = 0; i < r.count; ++i, d += Bpp, s += Bpp) {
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
      if ((r.mode == kWriteOnBackground) == onKey && alpha[i] < o) alpha[i] = o;
      continue;
    }
    if (alpha[i] == 0) {
      if (r.protection) BlendProtected<Bpp>(d, s, r.protection[i], 255);
      else std::memcpy(d, s, Bpp);
    }
    if (alpha[i] < o) alpha[i] = o;
  }
}

// Palette pictures do not blend: a pixel takes the source index where it is not protected
// and the write mode lets it ('9' on other indexes than the key, '8' on the key, both only
// where the image's mask bit is set; '7' with a mask where its bit is set; others always).
// The protection and opacity rows are bit rows read from their first bit on, by the step.
struct PaletteRow {
  unsigned char* destination;
  const unsigned char* source;
  int32_t step;                     // source pixels and plane bits from one pixel to the next
  const unsigned char* protection;  // bit row, set = protected
  int32_t protectionBit;
  const unsigned char* opacity;     // the image's bit row
  int32_t opacityBit;
  int32_t count;
  int16_t mode;
  uint32_t key;
  const unsigned char* keyRow;      // previews: the indexes tested against the key
};

void ComposePaletteRow(const PaletteRow& r) {
  unsigned char* d = r.destination;
  for (int32_t i = 0; i < r.count; ++i) {
    if (r.protection && GetBit(r.protection, r.protectionBit + i * r.step)) continue;
    const bool opaque = !r.opacity || GetBit(r.opacity, r.opacityBit + i * r.step);
    const uint32_t v = r.keyRow ? r.keyRow[i] : d[i];
    bool write = true;
    if (r.mode == kWriteOnOthers) write = v != r.key && opaque;
    else if (r.mode == kWriteOnBackground) write = v == r.key && opaque;
    else if (r.mode == kWriteNormal && r.opacity) write = opaque;
    if (write) d[i] = r.source[(size_t)i * r.step];
  }
}

bool MaskActive(const vdatadef* p) { return (p->flags & kPictSelectionActive) && p->mask; }
bool OnLayer(const vdatadef* p) { return p->alpha != nullptr; }
bool IsGrey(const vdatadef* p) { return p->bits == 8 && (p->flags & kPictGrey); }

void CompositeImageIntoPicture(const Colorpctldef* image, int32_t x, int32_t y) {
  vdatadef* p = gCurrentPicture;
  const EdRect clip = {0, p->width - 1, 0, p->height - 1};
  ImagePlacement at = {x, y, 0, 0, 0, 0};
  if (!ClipImagePlacement(image, &clip, &at)) return;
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
  const bool protect = MaskActive(p) && pixelTarget;
  const bool imageMask = (image->flags & 0x1000) && image->mask;
  const bool layer = pixelTarget && !palette && OnLayer(p);
  const bool locked = layer && (p->flags & kPictProtectTransparent);
  const bool alphaRows = layer && !locked && (p->bits == 24 || IsGrey(p));
  const int16_t mode = image->dispKind;
  for (int32_t row = 0; row < at.height; ++row) {
    const int32_t py = at.y + row, sy = at.sourceY + row;
    unsigned char* d = plane + (size_t)py * (uint32_t)stride + (size_t)at.x * bpp;
    const unsigned char* s = image->pixels + (size_t)sy * (uint32_t)image->rowBytes + (size_t)at.sourceX * bpp;
    if (palette) {
      const PaletteRow row{d, s, 1,
                           protect ? p->mask + (size_t)py * p->maskRowBytes : nullptr, at.x,
                           imageMask ? image->mask + (size_t)sy * (uint32_t)image->maskRowBytes : nullptr,
                           at.sourceX, at.width, mode, p->background, nullptr};
      ComposePaletteRow(row);
      continue;
    }
    RowWork r{d, s, protect ? p->mask + (size_t)py * p->maskRowBytes + at.x : nullptr,
          imageMask ? image->mask + (size_t)sy * (uint32_t)image->maskRowBytes + at.sourceX : nullptr,
          layer ? p->alpha + (size_t)py * p->alphaRowBytes + at.x : nullptr, at.width,
          p->background, mode};
    unsigned char* alpha = layer ? p->alpha + (size_t)py * p->alphaRowBytes + at.x : nullptr;
    if (alphaRows && (mode == kWriteOnBackground || mode == kWriteOnOthers)) {
      bpp == 3 ? UpdateAlphaRow<3>(r, alpha) : UpdateAlphaRow<1>(r, alpha);
      bpp == 3 ? ComposeRow<3>(r) : ComposeRow<1>(r);
    } else if (alphaRows && bpp == 3 && mode == kWriteNormal && r.opacity && !r.protection) {
      // the common soft-masked stamp on a layer in one pass: transparent pixels take the
      // image's colour, the others blend by its opacity, and the alpha rises to it
      BlendPixels24OverAlpha(d, s, r.opacity, alpha, at.width);
    } else if (alphaRows) {
      RowWork plain = r;
      plain.lock = nullptr;
      bpp == 3 ? ComposeRow<3>(plain) : ComposeRow<1>(plain);
      bpp == 3 ? UpdateAlphaRow<3>(r, alpha) : UpdateAlphaRow<1>(r, alpha);
    } else {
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
// on every other picture. The clipped placement is combined into a 1-bit plane whose first
// row and column lie at picture point (originX, originY); the protection rows are the
// picture's.
void CombineMonoRows(const Colorpctldef* image, const ImagePlacement& at, unsigned char* plane,
                     int32_t stride, int32_t originX, int32_t originY,
                     const unsigned char* protection, int32_t protectionStride, int32_t background) {
  const bool imageMask = (image->flags & 0x1000) && image->mask;
  const int16_t mode = image->dispKind;
  for (int32_t row = 0; row < at.height; ++row) {
    unsigned char* t = plane + (size_t)(at.y - originY + row) * (uint32_t)stride;
    const unsigned char* m = protection ? protection + (size_t)(at.y + row) * (uint32_t)protectionStride : nullptr;
    const unsigned char* s = image->pixels + (size_t)(at.sourceY + row) * (uint32_t)image->rowBytes;
    const unsigned char* k = imageMask ? image->mask + (size_t)(at.sourceY + row) * (uint32_t)image->maskRowBytes : nullptr;
    for (int32_t i = 0; i < at.width; ++i) {
      const int32_t tx = at.x - originX + i, sx = at.sourceX + i;
      if (m && GetBit(m, at.x + i)) continue;
      const int32_t sBit = GetBit(s, sx);
      const bool inside = !k || GetBit(k, sx);
      const int32_t old = GetBit(t, tx);
      int32_t v = old;
      switch (mode) {
        case kWriteNormal:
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

void StampMonoImage(const Colorpctldef* image, int32_t x, int32_t y, unsigned char* plane,
                    int32_t stride, const unsigned char* protection, int32_t protectionStride,
                    int32_t background) {
  vdatadef* p = gCurrentPicture;
  const EdRect clip = {0, p->width - 1, 0, p->height - 1};
  ImagePlacement at = {x, y, 0, 0, 0, 0};
  if (!ClipImagePlacement(image, &clip, &at)) return;
  CombineMonoRows(image, at, plane, stride, 0, 0, protection, protectionStride, background);
}

}  // namespace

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
  if (p->bits == 24 || IsGrey(p) || (p->bits == 8 && !maskEdit)) {
    CompositeImageIntoPicture(image, x, y);
  } else if (p->bits == 1 && image->bits == 1) {
    if (maskEdit) {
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
    set.dispKind = kBitSet;
    StampMonoImage(&set, x, y, p->mask, (int32_t)p->maskRowBytes, nullptr, 0, 0);
    p->flags |= kPictMaskChanged;
  }
  gCurrentPlane = p->pixels;
}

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
      if (sourceMask8) std::memcpy(m, s->mask + (size_t)(sy + r) * (uint32_t)s->maskRowBytes + sx, (size_t)width);
      else std::memset(m, 255, (size_t)width);
    }
  }
  return height;
}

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
  if (!picture->alpha) target.flags = 0;
  const EdRect clip = {0, picture->width - 1, 0, picture->height - 1};
  ImagePlacement at = {x, y, 0, 0, 0, 0};
  if (!ClipImagePlacement(layer, &clip, &at)) return false;
  return CopyImageRect(layer, at.sourceX, at.sourceY, at.width, at.height, &target, at.x, at.y) != 0;
}

int32_t MonoMaskToByteMask(int32_t width, int32_t height, const unsigned char* bits, unsigned char* bytes) {
  const int32_t bitStride = PlaneRowBytes(width, 1), byteStride = PlaneRowBytes(width, 8);
  for (int32_t r = 0; r < height; ++r)
    for (int32_t i = 0; i < width; ++i)
      bytes[(size_t)r * byteStride + i] = GetBit(bits + (size_t)r * bitStride, i) ? 255 : 0;
  return height;
}

void ByteMaskToMonoMask(int32_t width, int32_t height, const unsigned char* bytes, unsigned char* bits) {
  const int32_t bitStride = PlaneRowBytes(width, 1), byteStride = PlaneRowBytes(width, 8);
  for (int32_t r = 0; r < height; ++r)
    for (int32_t i = 0; i < width; ++i)
      PutBit(bits + (size_t)r * bitStride, i, bytes[(size_t)r * byteStride + i] != 0);
}

PixelReader GetRowCopyRoutine(int32_t bits) { return bits == 24 ? Read24 : Read8; }

namespace {

// floor(n / d) for n < 2^24 and 1 <= d < 2^16 as a multiply and a shift, for the painting of
// every covered pixel of a layer: with 2^(s - 24) >= d and m = ceil(2^s / d), the excess
// m * d - 2^s is below d, so n times it stays below 2^s and adds less than 1 / d to n / d:
// the quotient is exact.
struct Reciprocal {
  uint64_t m;
  uint32_t s;
};

constexpr Reciprocal MakeReciprocal(uint32_t d) {
  uint32_t l = 0;
  while ((1u << l) < d) ++l;
  const uint32_t s = 24 + l;
  return Reciprocal{((1ull << s) + d - 1) / d, s};
}

struct OverCoverageDividers {
  Reciprocal byAlpha[256];     // d = a
  Reciprocal byAlpha255[256];  // d = a * 255
};

constexpr OverCoverageDividers MakeDividers() {
  OverCoverageDividers t{};
  for (uint32_t a = 1; a < 256; ++a) {
    t.byAlpha[a] = MakeReciprocal(a);
    t.byAlpha255[a] = MakeReciprocal(a * 255);
  }
  return t;
}

constexpr OverCoverageDividers kDividers = MakeDividers();

inline uint32_t DivideExactly(uint32_t n, const Reciprocal& r) { return (uint32_t)((n * r.m) >> r.s); }

}  // namespace

uint8_t ColourOverCoverage(uint8_t d, uint32_t h, uint8_t c, uint32_t a, uint32_t g) {
  if (a == 0) return d;  // nothing covers the pixel: it keeps its colour
  if (a > 255 || h > 255 || g > 255) return (uint8_t)((d * h * (255 - g)) / (a * 255) + (c * g) / a);
  return (uint8_t)(DivideExactly(d * h * (255 - g), kDividers.byAlpha255[a]) + DivideExactly(c * g, kDividers.byAlpha[a]));
}

void ColourOverCoverage24(const unsigned char* d, uint32_t h, const unsigned char* c, uint32_t a,
                          uint32_t g, unsigned char* out) {
  for (int k = 0; k < 3; ++k) out[k] = ColourOverCoverage(d[k], h, c[k], a, g);
}

namespace {

uint8_t GreyOf(uint32_t rgb) {
  return (uint8_t)((((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114 + 5) / 1000);
}

// The selection mask of a full-colour or grey picture as bytes at (x, y): its own byte, or
// 0/255 for a 1-bit mask.
uint8_t MaskByteAt(const vdatadef* p, int32_t x, int32_t y) {
  const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
  if (p->flags & kPictMask8) return row[x];
  return GetBit(row, x) ? 255 : 0;
}

// Gathers every step-th byte (or pixel of bpp bytes) of a row into a scratch row; a step of
// 1 hands the row itself back.
const unsigned char* Sampled(const unsigned char* row, int32_t bpp, int32_t step, int32_t count,
                             unsigned char* scratch) {
  if (!row) return nullptr;
  if (step == 1) return row;
  for (int32_t i = 0; i < count; ++i)
    std::memcpy(scratch + (size_t)i * bpp, row + (size_t)i * step * bpp, (size_t)bpp);
  return scratch;
}

int32_t FirstMultipleAtOrAfter(int32_t v, int32_t k) { return v >= 0 ? (v + k - 1) / k * k : -((-v) / k * k); }

// 1-bit pictures: the target block under the image combined with it as a stamp would, the
// mask overlay laid over it when shown, and handed over as one band.
bool ComposeMonoPreview(const Colorpctldef* image, const ImagePlacement& at, int32_t scale,
                        PreviewBandSink sink, void* context) {
  const vdatadef* p = gCurrentPicture;
  const int32_t stride = PlaneRowBytes(at.width, 1);
  auto* block = static_cast<unsigned char*>(AllocZeroed((uint32_t)stride * (uint32_t)at.height));
  if (!block) return false;
  for (int32_t row = 0; row < at.height; ++row) {
    const unsigned char* t = p->pixels + (size_t)(at.y + row) * p->rowBytes;
    for (int32_t i = 0; i < at.width; ++i)
      if (GetBit(t, at.x + i)) PutBit(block + (size_t)row * stride, i, 1);
  }
  CombineMonoRows(image, at, block, stride, at.x, at.y, MaskActive(p) ? p->mask : nullptr,
                  (int32_t)p->maskRowBytes, (int32_t)(p->background & 1));
  if ((p->flags & kPictMaskShown) && p->mask) {
    const int32_t light = MaskColourIsLight() ? 1 : 0;
    for (int32_t row = 0; row < at.height; ++row) {
      const unsigned char* m = p->mask + (size_t)(at.y + row) * p->maskRowBytes;
      for (int32_t i = 0; i < at.width; ++i)
        if (GetBit(m, at.x + i)) PutBit(block + (size_t)row * stride, i, light);
    }
  }
  Colorpctldef band{};
  band.bits = 1;
  band.dispKind = 3;  // drawn opaque: clear bits black, set bits white
  band.color1 = 0xFFFFFF;
  band.width = (uint32_t)at.width;
  band.height = (uint32_t)at.height;
  band.rowBytes = stride;
  band.planeSize = (uint32_t)stride * (uint32_t)at.height;
  band.pixels = block;
  const int32_t vx = scale >= 16 ? at.x * scale / 16 : at.x / (16 / scale);
  const int32_t vy = scale >= 16 ? at.y * scale / 16 : at.y / (16 / scale);
  sink(&band, vx, vy, scale, context);
  FreeBlock(block);
  return true;
}

}  // namespace

bool MaskColourIsLight() {
  const uint32_t c = MaskDisplayColor.Get();
  return (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3 >= 128;
}

bool ComposePreviewBands(const Colorpctldef* image, int32_t x, int32_t y, int32_t transparency,
                         int32_t scale, const EdRect& visible, PreviewBandSink sink, void* context) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !image || !image->pixels || !sink || scale <= 0) return false;
  EdRect clip = visible;
  if (clip.left < 0) clip.left = 0;
  if (clip.top < 0) clip.top = 0;
  if (clip.right > p->width - 1) clip.right = p->width - 1;
  if (clip.bottom > p->height - 1) clip.bottom = p->height - 1;
  if (clip.left > clip.right || clip.top > clip.bottom) return false;
  ImagePlacement at = {x, y, 0, 0, 0, 0};
  if (!ClipImagePlacement(image, &clip, &at)) return false;
  if (p->bits == 1) return image->bits == 1 && ComposeMonoPreview(image, at, scale, sink, context);
  const bool grey = IsGrey(p);
  const bool palette = p->bits == 8 && !grey;
  const int32_t bpp = p->bits == 24 ? 3 : 1;
  if ((image->bits == 24 ? 3 : 1) != bpp || (p->bits != 24 && p->bits != 8)) return false;

  // below 100 % every k-th pixel of every k-th row, on the columns and rows the picture's
  // own drawing shows, drawn at one screen pixel a sample
  const int32_t k = scale < 16 ? 16 / scale : 1;
  const int32_t firstX = FirstMultipleAtOrAfter(at.x, k), firstY = FirstMultipleAtOrAfter(at.y, k);
  const int32_t width = firstX > at.x + at.width - 1 ? 0 : (at.x + at.width - 1 - firstX) / k + 1;
  const int32_t height = firstY > at.y + at.height - 1 ? 0 : (at.y + at.height - 1 - firstY) / k + 1;
  if (width <= 0 || height <= 0) return false;

  const int16_t mode = image->dispKind;
  const bool keyed = mode == kWriteOnBackground || mode == kWriteOnOthers;
  // the band starts from what the view shows (the composite of a layered picture); '8' and
  // '9' test the edited plane against the key
  const unsigned char* fill = p->composite ? p->composite : p->pixels;
  const unsigned char* keyPlane = keyed ? p->pixels : nullptr;
  const bool protect = MaskActive(p);
  const bool imageMask = (image->flags & 0x1000) && image->mask;
  const unsigned char* lockPlane =
      (!palette && p->alpha && (p->flags & kPictProtectTransparent)) ? p->alpha : nullptr;
  const bool overlay = (p->flags & kPictMaskShown) && p->mask;
  const bool scaled = transparency > 0;
  const uint32_t factor = scaled ? (uint32_t)(256 * (100 - (transparency > 100 ? 100 : transparency)) / 100) : 256;

  const int32_t rowBytes = PlaneRowBytes(width, (int32_t)p->bits);
  constexpr int32_t kBandBytes = 102400;
  int32_t bandRows = height;
  if ((int64_t)rowBytes * height > kBandBytes) {
    bandRows = kBandBytes / rowBytes / 16 * 16;
    if (bandRows < 16) bandRows = 16;
  }
  auto* band = static_cast<unsigned char*>(AllocZeroed((uint32_t)rowBytes * (uint32_t)bandRows));
  // scratch rows for the sampled source, planes and key row
  auto* scratch = static_cast<unsigned char*>(AllocZeroed((uint32_t)width * (3 * 2 + 3)));
  if (!band || !scratch) {
    FreeBlock(band);
    FreeBlock(scratch);
    return false;
  }
  unsigned char* sourceRow = scratch;
  unsigned char* keyRow = scratch + (size_t)width * 3;
  unsigned char* protectionRow = scratch + (size_t)width * 6;
  unsigned char* opacityRow = protectionRow + width;
  unsigned char* lockRow = opacityRow + width;
  const uint32_t maskColour = MaskDisplayColor.Get() & 0xFFFFFF;
  const unsigned char maskPixel[3] = {(unsigned char)maskColour, (unsigned char)(maskColour >> 8),
                                      (unsigned char)(maskColour >> 16)};
  const unsigned char maskGrey = GreyOf(maskColour);
  const unsigned char maskIndex = palette && overlay
      ? (unsigned char)NearestColorIndex(p->colourCount ? (int32_t)p->colourCount : 256, p->palette,
                                         (int32_t)(maskColour >> 16) & 0xFF,
                                         (int32_t)(maskColour >> 8) & 0xFF, (int32_t)maskColour & 0xFF)
      : 0;

  for (int32_t top = 0; top < height; top += bandRows) {
    const int32_t rows = height - top < bandRows ? height - top : bandRows;
    for (int32_t r = 0; r < rows; ++r) {
      const int32_t py = firstY + (top + r) * k;
      const int32_t sy = at.sourceY + (py - at.y);
      const int32_t sx = at.sourceX + (firstX - at.x);
      unsigned char* d = band + (size_t)r * rowBytes;
      const size_t pictureOffset = (size_t)py * p->rowBytes + (size_t)firstX * bpp;
      const unsigned char* src = image->pixels + (size_t)sy * (uint32_t)image->rowBytes + (size_t)sx * bpp;
      // the band row starts from what lies under the image
      std::memcpy(d, Sampled(fill + pictureOffset, bpp, k, width, sourceRow), (size_t)width * bpp);
      const unsigned char* keys = keyPlane ? Sampled(keyPlane + pictureOffset, bpp, k, width, keyRow) : nullptr;
      if (palette) {
        const PaletteRow row{d, src, k, protect ? p->mask + (size_t)py * p->maskRowBytes : nullptr, firstX,
                             imageMask ? image->mask + (size_t)sy * (uint32_t)image->maskRowBytes : nullptr, sx,
                             width, mode, p->background, keys};
        ComposePaletteRow(row);
        if (overlay) {
          const unsigned char* m = p->mask + (size_t)py * p->maskRowBytes;
          for (int32_t i = 0; i < width; ++i)
            if (GetBit(m, firstX + i * k)) d[i] = maskIndex;
        }
        continue;
      }
      RowWork w{d, Sampled(src, bpp, k, width, sourceRow), nullptr, nullptr, nullptr, width, p->background, mode};
      if (protect) {
        for (int32_t i = 0; i < width; ++i) protectionRow[i] = MaskByteAt(p, firstX + i * k, py);
        w.protection = protectionRow;
      }
      if (imageMask)
        w.opacity = Sampled(image->mask + (size_t)sy * (uint32_t)image->maskRowBytes + sx, 1, k, width, opacityRow);
      if (lockPlane) w.lock = Sampled(lockPlane + (size_t)py * p->alphaRowBytes + firstX, 1, k, width, lockRow);
      w.keyRow = keys;
      w.scaled = scaled;
      w.factor = factor;
      bpp == 3 ? ComposeRow<3>(w) : ComposeRow<1>(w);
      if (overlay) {
        for (int32_t i = 0; i < width; ++i) {
          const uint8_t m = MaskByteAt(p, firstX + i * k, py);
          if (bpp == 3) BlendProtected<3>(d + (size_t)i * 3, maskPixel, 127, m);
          else BlendProtected<1>(d + i, &maskGrey, 127, m);
        }
      }
    }
    Colorpctldef picture{};
    picture.bits = (uint16_t)p->bits;
    picture.width = (uint32_t)width;
    picture.height = (uint32_t)rows;
    picture.rowBytes = rowBytes;
    picture.planeSize = (uint32_t)rowBytes * (uint32_t)rows;
    picture.pixels = band;
    const int32_t bandY = firstY + top * k;
    if (k > 1) sink(&picture, firstX / k, bandY / k, 16, context);
    else sink(&picture, firstX * scale / 16, bandY * scale / 16, scale, context);
  }
  FreeBlock(band);
  FreeBlock(scratch);
  return true;
}

void UncoveredStrips(const EdRect& now, const EdRect& old, EdRect strips[4], int32_t* count) {
  *count = 0;
  const bool overlap = now.left <= old.right && old.left <= now.right && now.top <= old.bottom &&
                       old.top <= now.bottom;
  if (!overlap) {
    strips[(*count)++] = old;
    return;
  }
  auto outside = [&](int32_t x, int32_t y) {
    return x < now.left || x > now.right || y < now.top || y > now.bottom;
  };
  const bool topLeft = outside(old.left, old.top), topRight = outside(old.right, old.top);
  const bool bottomLeft = outside(old.left, old.bottom), bottomRight = outside(old.right, old.bottom);
  int32_t top = old.top, bottom = old.bottom;
  if (topLeft && topRight && now.top > old.top) {
    strips[(*count)++] = EdRect{old.left, old.right, old.top, now.top - 1};
    top = now.top;
  }
  if (bottomLeft && bottomRight && now.bottom < old.bottom) {
    strips[(*count)++] = EdRect{old.left, old.right, now.bottom + 1, old.bottom};
    bottom = now.bottom;
  }
  if (top > bottom) return;
  if (topLeft && bottomLeft && now.left > old.left)
    strips[(*count)++] = EdRect{old.left, now.left - 1, top, bottom};
  if (topRight && bottomRight && now.right < old.right)
    strips[(*count)++] = EdRect{now.right + 1, old.right, top, bottom};
}

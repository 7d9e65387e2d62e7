#include "rtx/raster/Selection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/raster/ColourRange.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/core/base/PlaneRows.h"

namespace {


bool FullColourOrGrey(const vdatadef* p) { return p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)); }
bool DocMaskActive(const vdatadef* p) { return (p->flags & kPictSelectionActive) && p->mask; }

// The image's mask seen as an image of its own.
Colorpctldef MaskImage(const Colorpctldef* im) {
  Colorpctldef m{};
  const bool eight = (im->flags & 0x200) != 0;
  m.bits = eight ? 8 : 1;
  m.width = im->width;
  m.height = im->height;
  m.rowBytes = im->maskRowBytes;
  m.pixels = im->mask;
  return m;
}

bool AddMask(Colorpctldef* im, bool eight) {
  im->maskRowBytes = PlaneRowBytes((int32_t)im->width, eight ? 8 : 1);
  const uint32_t size = (uint32_t)im->maskRowBytes * im->height;
  im->mask = static_cast<unsigned char*>(AllocZeroed(size));
  if (!im->mask) {
    im->maskRowBytes = 0;
    return false;
  }
  std::memset(im->mask, 255, size);
  im->flags |= 0x1000 | (eight ? 0x200 : 0);
  im->dispKind = '7';
  return true;
}

void RemoveMask(Colorpctldef* im) {
  FreeBlock(im->mask);
  im->mask = nullptr;
  im->maskRowBytes = 0;
  im->flags &= ~(0x1000u | 0x200u);
}

// Cuts the rows of a plane to the rectangle, in place.
void CutPlane(unsigned char* plane, int32_t oldStride, int32_t bits, const EdRect& b, int32_t newStride) {
  for (int32_t y = b.top; y <= b.bottom; ++y) {
    const unsigned char* from = plane + (size_t)y * (uint32_t)oldStride;
    unsigned char* to = plane + (size_t)(y - b.top) * (uint32_t)newStride;
    if (bits == 1) {
      std::vector<unsigned char> row((size_t)oldStride + 1, 0);
      std::memcpy(row.data(), from + b.left / 8, (size_t)(oldStride - b.left / 8));
      ShiftBitRowLeft(b.left % 8, newStride, row.data(), to);
      const int32_t width = b.right - b.left + 1;
      for (int32_t x = width; x < newStride * 8; ++x) PutBit(to, x, 0);
    } else {
      std::memmove(to, from + (size_t)b.left * (bits / 8), (size_t)(b.right - b.left + 1) * (bits / 8));
    }
  }
}

}  // namespace

void FreeFloatImage(FloatImageRecord* f) {
  FreeBlock(f->image.pixels);
  FreeBlock(f->image.mask);
  f->image.pixels = nullptr;
  f->image.mask = nullptr;
}

// A hidden background layer shows as a checkerboard in the composite: the selection then
// takes the current layer alone.
bool IsAllLayersSelection() {
  return (ProgramSettings[696] & 1) != 0 && BackgroundLayerShown(gCurrentPicture);
}

bool TrimImageToContent(Colorpctldef* im, EdRect* bounds, uint32_t background, int32_t mode) {
  EdRect b = {0, (int32_t)im->width - 1, 0, (int32_t)im->height - 1};
  if (mode >= 1) {
    if (!im->mask) return false;
    const Colorpctldef m = MaskImage(im);
    if (!FindContentBounds(m, 0, &b, &b)) return false;
  }
  if (mode <= 1 && !FindContentBounds(*im, background, &b, &b)) return false;
  const int32_t width = b.right - b.left + 1, height = b.bottom - b.top + 1;
  const int32_t stride = PlaneRowBytes(width, im->bits);
  CutPlane(im->pixels, im->rowBytes, im->bits, b, stride);
  if (im->mask) {
    const int32_t maskBits = (im->flags & 0x200) ? 8 : 1;
    const int32_t maskStride = PlaneRowBytes(width, maskBits);
    CutPlane(im->mask, im->maskRowBytes, maskBits, b, maskStride);
    im->maskRowBytes = maskStride;
  }
  im->width = (uint32_t)width;
  im->height = (uint32_t)height;
  im->rowBytes = stride;
  im->planeSize = (uint32_t)stride * (uint32_t)height;
  *bounds = b;
  return true;
}

namespace {
// A floating image's head in the picture's depth (8 bits for palette and grey pictures),
// write mode "2", rows raised to whole words, and its zeroed pixels with eight spare bytes
// behind them. False when memory is short.
bool NewFloatPixels(Colorpctldef* im, const vdatadef* p, int32_t width, int32_t height) {
  *im = Colorpctldef{};
  im->bits = (uint16_t)(p->bits == 1 ? 1 : (p->bits == 24 ? 24 : 8));
  im->flags = p->flags & kPictGrey;
  im->dispKind = '2';
  im->color1 = 0xFFFFFF;
  im->color0 = 0;
  im->width = (uint32_t)width;
  im->height = (uint32_t)height;
  im->rowBytes = PlaneRowBytes(width, im->bits);
  im->planeSize = (uint32_t)im->rowBytes * im->height;
  im->pixels = static_cast<unsigned char*>(AllocZeroed(im->planeSize + 8));
  return im->pixels != nullptr;
}
}  // namespace

bool CopyPictureRectToFloat(FloatImageRecord* f, const EdRect* placement, bool allLayers) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return false;
  EdRect r = *placement;
  const EdRect picture = {0, p->width - 1, 0, p->height - 1};
  if (!RectIntersect(&picture, &r)) return false;
  if (p->alpha && !allLayers) {
    Colorpctldef alpha{};
    alpha.bits = 8;
    alpha.width = (uint32_t)p->width;
    alpha.height = (uint32_t)p->height;
    alpha.rowBytes = (int32_t)p->alphaRowBytes;
    alpha.pixels = p->alpha;
    EdRect opaque = r;
    if (!FindContentBounds(alpha, 0, &opaque, &opaque)) return false;
    r = opaque;
  }
  Colorpctldef& im = f->image;
  if (!NewFloatPixels(&im, p, r.right - r.left + 1, r.bottom - r.top + 1)) {
    ShowMessageId(kMsgNoWorkMemory);
    return false;
  }
  const unsigned char* source = allLayers && p->composite ? p->composite : p->pixels;
  for (uint32_t y = 0; y < im.height; ++y) {
    const unsigned char* from = source + (size_t)(r.top + (int32_t)y) * p->rowBytes;
    unsigned char* to = im.pixels + (size_t)y * (uint32_t)im.rowBytes;
    if (im.bits == 1) {
      for (uint32_t x = 0; x < im.width; ++x) PutBit(to, (int32_t)x, GetBit(from, r.left + (int32_t)x));
    } else {
      std::memcpy(to, from + (size_t)r.left * (im.bits / 8), (size_t)im.width * (im.bits / 8));
    }
  }
  f->placement = r;
  return true;
}

bool BuildFloatMask(FloatImageRecord* f, const EdRect* placement, bool freeOnEmpty) {
  const vdatadef* p = gCurrentPicture;
  Colorpctldef& im = f->image;
  const bool docMask = DocMaskActive(p);
  const bool layer = p->alpha && !IsAllLayersSelection();
  if (!docMask && !layer) return true;
  bool added = false;
  const int16_t savedMode = im.dispKind;
  if (!(im.flags & 0x1000) || !im.mask) {
    if (!AddMask(&im, FullColourOrGrey(p))) return true;
    added = true;
  }
  const bool eight = (im.flags & 0x200) != 0;
  bool met = false;
  for (uint32_t y = 0; y < im.height; ++y) {
    const int32_t py = placement->top + (int32_t)y;
    unsigned char* m = im.mask + (size_t)y * (uint32_t)im.maskRowBytes;
    for (uint32_t x = 0; x < im.width; ++x) {
      const int32_t px = placement->left + (int32_t)x;
      if (px < 0 || py < 0 || px >= p->width || py >= p->height) continue;
      if (layer) {
        const unsigned char a = p->alpha[(size_t)py * p->alphaRowBytes + px];
        if (eight) {
          if (m[x]) {
            met = true;
            m[x] = a;
          }
        } else if (GetBit(m, (int32_t)x)) {
          met = true;
          if (!a) PutBit(m, (int32_t)x, 0);
        }
      }
      if (docMask) {
        const unsigned char* d = p->mask + (size_t)py * p->maskRowBytes;
        if (eight) {
          const unsigned char dv = (p->flags & kPictMask8) ? d[px] : (GetBit(d, px) ? 255 : 0);
          if (m[x] && dv) {
            met = true;
            m[x] = (unsigned char)std::min<int32_t>(m[x], 255 - dv);
          }
        } else if (GetBit(d, px)) {
          met = true;
          PutBit(m, (int32_t)x, 0);
        }
      }
    }
  }
  if (met) {
    EdRect b;
    if (!TrimImageToContent(&im, &b, 0, 2)) {
      if (freeOnEmpty) FreeFloatImage(f);
      return false;
    }
    f->placement.left = placement->left + b.left;
    f->placement.top = placement->top + b.top;
    f->placement.right = f->placement.left + (int32_t)im.width - 1;
    f->placement.bottom = f->placement.top + (int32_t)im.height - 1;
  } else if (added) {
    RemoveMask(&im);
    im.dispKind = savedMode;
  }
  return true;
}

bool FloatSelectionWithMask(FloatImageRecord* f) {
  const EdRect wanted = f->placement;
  if (!CopyPictureRectToFloat(f, &wanted, IsAllLayersSelection())) return false;
  const EdRect at = f->placement;
  return BuildFloatMask(f, &at, true);
}

unsigned char* SameColourRegionPlane(int32_t x, int32_t y, EdRect* bounds) {
  const vdatadef* p = gCurrentPicture;
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return nullptr;
  SetRegionLimits(0, 0, p->width - 1, p->height - 1);
  unsigned char* region = BuildSameColourRegion(x, y, kRegionPictureMode | kRegionColourRange);
  SetRegionLimits(0, 0, -1, -1);
  if (!region) return nullptr;
  const int32_t stride = PlaneRowBytes(p->width, 1);
  const uint8_t flags = ColourSelectFlags.Get();
  const int32_t w = p->width, h = p->height;
  auto bit = [&](const unsigned char* plane, int32_t i, int32_t j) {
    return i >= 0 && j >= 0 && i < w && j < h && GetBit(plane + (size_t)j * (uint32_t)stride, i);
  };
  if (flags & 2) {  // notches
    std::vector<unsigned char> copy(region, region + (size_t)stride * h);
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        if (bit(copy.data(), i, j)) continue;
        const int n = bit(copy.data(), i - 1, j) + bit(copy.data(), i + 1, j) + bit(copy.data(), i, j - 1) +
                      bit(copy.data(), i, j + 1);
        if (n >= 2 || (bit(copy.data(), i, j - 1) && bit(copy.data(), i + 1, j + 1)) ||
            (bit(copy.data(), i - 1, j + 1) && bit(copy.data(), i + 1, j - 1)))
          PutBit(region + (size_t)j * (uint32_t)stride, i, 1);
      }
  }
  if (flags & 1) {  // holes: flood the outside of a copy with a margin from its corner
    const int32_t mw = w + 2, mh = h + 2, mstride = PlaneRowBytes(mw, 1);
    std::vector<unsigned char> margin((size_t)mstride * mh, 0);
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        if (bit(region, i, j)) PutBit(margin.data() + (size_t)(j + 1) * mstride, i + 1, 1);
    SetRegionPlane(margin.data());
    SetRegionLimits(0, 0, mw - 1, mh - 1);
    BuildSameColourRegion(0, 0, 0);
    SetRegionPlane(nullptr);
    SetRegionLimits(0, 0, -1, -1);
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        if (!GetBit(margin.data() + (size_t)(j + 1) * mstride, i + 1)) PutBit(region + (size_t)j * stride, i, 1);
  }
  Colorpctldef whole{};
  whole.bits = 1;
  whole.width = (uint32_t)w;
  whole.height = (uint32_t)h;
  whole.rowBytes = stride;
  whole.pixels = region;
  EdRect b = {0, w - 1, 0, h - 1};
  if (!FindContentBounds(whole, 0, &b, &b)) {
    FreeBlock(region);
    return nullptr;
  }
  *bounds = b;
  return region;
}

namespace {

uint32_t DocMaskAt(const vdatadef* p, int32_t x, int32_t y) {
  const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
  return (p->flags & kPictMask8) ? row[x] : (GetBit(row, x) ? 255u : 0u);
}

}  // namespace

// Where both masks hold something, the image's mask (the image placed at (atX, atY))
// takes the inverted document mask.
void MergeMaskInverted(const vdatadef* p, Colorpctldef* image, int32_t atX, int32_t atY) {
  Colorpctldef& im = *image;
  const bool eight = (im.flags & 0x200) != 0;
  for (uint32_t y = 0; y < im.height; ++y) {
    const int32_t py = atY + (int32_t)y;
    if (py < 0 || py >= p->height) continue;
    unsigned char* m = im.mask + (size_t)y * (uint32_t)im.maskRowBytes;
    for (uint32_t x = 0; x < im.width; ++x) {
      const int32_t px = atX + (int32_t)x;
      if (px < 0 || px >= p->width) continue;
      const uint32_t d = DocMaskAt(p, px, py);
      if (!d) continue;
      if (eight) {
        if (m[x]) m[x] = (unsigned char)(255 - d);
      } else if (GetBit(m, (int32_t)x)) {
        PutBit(m, (int32_t)x, d != 255);
      }
    }
  }
}

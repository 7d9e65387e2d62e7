#include "rtx/raster/Selection.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/raster/ColourRange.h"
#include "rtx/core/base/TargetPixels.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/raster/ToolMasks.h"
#include "rtx/core/base/PlaneRows.h"

namespace {


bool FullColourOrGrey(const vdatadef* p) { return p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)); }
bool DocMaskActive(const vdatadef* p) { return (p->flags & kPictSelectionActive) && p->mask; }

uint32_t ReadPixel(const Colorpctldef* im, int32_t x, int32_t y) {
  const unsigned char* row = im->pixels + (size_t)y * (uint32_t)im->rowBytes;
  if (im->bits == 24) return (uint32_t)(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]);
  if (im->bits == 8) return row[x];
  return (uint32_t)GetBit(row, x);
}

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

void ApplyRegionMask(Colorpctldef* im, const unsigned char* region, int32_t regionStride, int32_t ox, int32_t oy,
                     bool eight) {
  std::memset(im->mask, 0, (size_t)im->maskRowBytes * im->height);  // no stray bits past the width
  for (uint32_t y = 0; y < im->height; ++y)
    for (uint32_t x = 0; x < im->width; ++x) {
      const bool set = GetBit(region + (size_t)(oy + (int32_t)y) * (uint32_t)regionStride, ox + (int32_t)x) != 0;
      unsigned char* row = im->mask + (size_t)y * (uint32_t)im->maskRowBytes;
      if (eight) row[x] = set ? 255 : 0;
      else PutBit(row, (int32_t)x, set);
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

bool TrimFloatToContent(FloatImageRecord* f, int32_t mode) {
  EdRect b;
  if (!TrimImageToContent(&f->image, &b, gCurrentPicture ? gCurrentPicture->background : 0, mode)) return false;
  f->placement.left += b.left;
  f->placement.top += b.top;
  f->placement.right = f->placement.left + (int32_t)f->image.width - 1;
  f->placement.bottom = f->placement.top + (int32_t)f->image.height - 1;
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

namespace {
unsigned char* gSpanMask = nullptr;
int32_t gSpanStride = 0, gSpanLeft = 0, gSpanTop = 0, gSpanWidth = 0;
bool gSpanEight = false;
void MarkSpan(int32_t x1, int32_t y, int32_t x2) {
  unsigned char* row = gSpanMask + (size_t)(y - gSpanTop) * (uint32_t)gSpanStride;
  for (int32_t x = std::max(x1, gSpanLeft); x <= x2 && x - gSpanLeft < gSpanWidth; ++x) {
    if (gSpanEight) row[x - gSpanLeft] = 255;
    else PutBit(row, x - gSpanLeft, 1);
  }
}

// The floating image's mask from its shape, built over its placement, and when asked the
// image trimmed to what the mask holds; false (the image freed when the trim fails) when
// either cannot be done.
bool FinishShapeMask(FloatImageRecord* f, bool trim) {
  const EdRect at = f->placement;
  if (!BuildFloatMask(f, &at, true)) return false;
  if (trim && !TrimFloatToContent(f, 2)) {
    FreeFloatImage(f);
    return false;
  }
  return true;
}
}  // namespace

bool FloatPolygonArea(FloatImageRecord* f, int32_t count, const ShapePoint* points, bool trim) {
  vdatadef* p = gCurrentPicture;
  const EdRect wanted = f->placement;
  if (count < 3 || !CopyPictureRectToFloat(f, &wanted, IsAllLayersSelection())) return false;
  Colorpctldef& im = f->image;
  const bool eight = FullColourOrGrey(p);
  if (!AddMask(&im, eight)) {
    FreeFloatImage(f);
    return false;
  }
  std::memset(im.mask, 0, (size_t)im.maskRowBytes * im.height);
  // the polygon in the image's coordinates, scanned over the image's size
  std::vector<int16_t> local;
  for (int32_t i = 0; i < count; ++i) {
    local.push_back((int16_t)(points[i].x - f->placement.left));
    local.push_back((int16_t)(points[i].y - f->placement.top));
  }
  const int32_t savedWidth = p->width, savedHeight = p->height;
  p->width = (int32_t)im.width;
  p->height = (int32_t)im.height;
  gSpanMask = im.mask;
  gSpanStride = im.maskRowBytes;
  gSpanLeft = 0;
  gSpanTop = 0;
  gSpanWidth = (int32_t)im.width;
  gSpanEight = eight;
  { ScanHatch scan(count, local.data(), MarkSpan); }
  p->width = savedWidth;
  p->height = savedHeight;
  im.dispKind = '7';
  return FinishShapeMask(f, trim);
}

bool SelectSameColourAtPointer(FloatImageRecord* f, int32_t x, int32_t y) {
  const vdatadef* p = gCurrentPicture;
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return false;
  const bool allLayers = IsAllLayersSelection();
  if (p->alpha && !allLayers && p->alpha[(size_t)y * p->alphaRowBytes + x] == 0) return false;
  SetRegionLimits(0, 0, p->width - 1, p->height - 1);
  unsigned char* region = BuildSameColourRegion(x, y, kRegionPictureMode | kRegionColourRange);
  SetRegionLimits(0, 0, -1, -1);
  if (!region) return false;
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
    return false;
  }
  f->placement = b;
  bool ok = CopyPictureRectToFloat(f, &b, allLayers);
  if (ok) {
    ok = RegionToFloatMask(f, region, stride);
    if (ok) {
      const EdRect at = f->placement;
      ok = BuildFloatMask(f, &at, true);
    } else {
      FreeFloatImage(f);
    }
  }
  FreeBlock(region);
  return ok;
}

bool InvertFloatSelection(FloatImageRecord* f) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return false;
  const EdRect picture = {0, p->width - 1, 0, p->height - 1};
  if (!RectContains(&picture, &f->placement)) return false;
  const int32_t stride = PlaneRowBytes(p->width, 1);
  std::vector<unsigned char> plane((size_t)stride * p->height, 0);
  const Colorpctldef& old = f->image;
  const bool oldMask = (old.flags & 0x1000) && old.mask;
  const bool oldEight = (old.flags & 0x200) != 0;
  auto coverage = [&](uint32_t x, uint32_t y) -> int32_t {
    if (!oldMask) return 255;
    const unsigned char* m = old.mask + (size_t)y * (uint32_t)old.maskRowBytes;
    return oldEight ? m[x] : (GetBit(m, (int32_t)x) ? 255 : 0);
  };
  for (uint32_t y = 0; y < old.height; ++y)
    for (uint32_t x = 0; x < old.width; ++x)
      if (coverage(x, y) == 255)
        PutBit(plane.data() + (size_t)(f->placement.top + (int32_t)y) * stride, f->placement.left + (int32_t)x, 1);
  for (auto& b : plane) b = (unsigned char)~b;
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = p->width; x < stride * 8; ++x) PutBit(plane.data() + (size_t)y * stride, x, 0);
  // the columns of the inverse's set bits
  EdRect b = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x)
      if (GetBit(plane.data() + (size_t)y * stride, x)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  if (b.top == INT_MAX) {
    FreeFloatImage(f);
    return false;
  }
  FloatImageRecord previous = *f;
  FloatImageRecord next{};
  if (!CopyPictureRectToFloat(&next, &b, IsAllLayersSelection())) return false;
  const bool eight = FullColourOrGrey(p);
  if (!AddMask(&next.image, eight)) {
    FreeFloatImage(&next);
    return false;
  }
  ApplyRegionMask(&next.image, plane.data(), stride, next.placement.left, next.placement.top, eight);
  if (oldMask && oldEight && eight) {
    // pixels the old selection covered in part keep what it left of them
    for (uint32_t y = 0; y < old.height; ++y)
      for (uint32_t x = 0; x < old.width; ++x) {
        const int32_t c = coverage(x, y);
        if (c == 0 || c == 255) continue;
        const int32_t px = previous.placement.left + (int32_t)x - next.placement.left;
        const int32_t py = previous.placement.top + (int32_t)y - next.placement.top;
        if (px < 0 || py < 0 || px >= (int32_t)next.image.width || py >= (int32_t)next.image.height) continue;
        unsigned char& m = next.image.mask[(size_t)py * (uint32_t)next.image.maskRowBytes + px];
        m = (unsigned char)std::min<int32_t>(m, 255 - c);
      }
  }
  const EdRect at = next.placement;
  if (!BuildFloatMask(&next, &at, true)) {
    FreeFloatImage(&previous);
    *f = FloatImageRecord{};
    return false;
  }
  if (!MaskHasAnyPixel(&next.image)) {
    FreeFloatImage(&next);
    FreeFloatImage(&previous);
    *f = FloatImageRecord{};
    return false;
  }
  FreeFloatImage(&previous);
  *f = next;
  return true;
}

bool RegionToFloatMask(FloatImageRecord* f, const unsigned char* region, int32_t regionStride) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !f->image.pixels) return false;
  const bool eight = FullColourOrGrey(p);
  RemoveMask(&f->image);
  if (!AddMask(&f->image, eight)) return false;
  ApplyRegionMask(&f->image, region, regionStride, f->placement.left, f->placement.top, eight);
  return true;
}

bool FloatCurrentLayer(FloatImageRecord* f) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !p->layerPixels || p->layerWidth <= 0 || p->layerHeight <= 0) return false;
  Colorpctldef& im = f->image;
  if (!NewFloatPixels(&im, p, p->layerWidth, p->layerHeight)) return false;
  const size_t rowCopy = std::min<size_t>((size_t)im.rowBytes, p->layerRowBytes);
  for (uint32_t y = 0; y < im.height; ++y)
    std::memcpy(im.pixels + (size_t)y * (uint32_t)im.rowBytes, p->layerPixels + (size_t)y * p->layerRowBytes, rowCopy);
  if (p->layerAlpha) {
    const bool eight = FullColourOrGrey(p);
    if (!AddMask(&im, eight)) {
      FreeFloatImage(f);
      return false;
    }
    for (uint32_t y = 0; y < im.height; ++y) {
      const unsigned char* a = p->layerAlpha + (size_t)y * p->layerAlphaRowBytes;
      unsigned char* m = im.mask + (size_t)y * (uint32_t)im.maskRowBytes;
      for (uint32_t x = 0; x < im.width; ++x) {
        if (eight) m[x] = a[x];
        else PutBit(m, (int32_t)x, a[x] != 0);
      }
    }
  }
  f->placement = {p->layerX, p->layerX + p->layerWidth - 1, p->layerY, p->layerY + p->layerHeight - 1};
  return true;
}

namespace {

uint32_t DocMaskAt(const vdatadef* p, int32_t x, int32_t y) {
  const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
  return (p->flags & kPictMask8) ? row[x] : (GetBit(row, x) ? 255u : 0u);
}

// Pixels of a layer without alpha under the document mask take the background colour.
void FillUnderDocumentMask(const vdatadef* p, FloatImageRecord* f) {
  Colorpctldef& im = f->image;
  for (uint32_t y = 0; y < im.height; ++y) {
    const int32_t py = f->placement.top + (int32_t)y;
    if (py < 0 || py >= p->height) continue;
    unsigned char* row = im.pixels + (size_t)y * (uint32_t)im.rowBytes;
    for (uint32_t x = 0; x < im.width; ++x) {
      const int32_t px = f->placement.left + (int32_t)x;
      if (px < 0 || px >= p->width || !DocMaskAt(p, px, py)) continue;
      if (im.bits == 24) {
        row[3 * x] = (unsigned char)p->background;
        row[3 * x + 1] = (unsigned char)(p->background >> 8);
        row[3 * x + 2] = (unsigned char)(p->background >> 16);
      } else if (im.bits == 8) {
        row[x] = (unsigned char)p->background;
      } else {
        PutBit(row, (int32_t)x, (int32_t)(p->background & 1));
      }
    }
  }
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

bool FloatSelectionOrPicture(FloatImageRecord* f, bool withMask) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return false;
  const bool allLayers = IsAllLayersSelection();
  if (!p->layerPixels || allLayers) {
    const EdRect whole = {0, p->width - 1, 0, p->height - 1};
    if (!CopyPictureRectToFloat(f, &whole, allLayers)) return false;
    if (withMask && p->mask && (p->flags & kPictHasMask)) {
      const bool eight = (p->flags & kPictMask8) != 0;
      if (!AddMask(&f->image, eight)) {
        FreeFloatImage(f);
        return false;
      }
      const EdRect& at = f->placement;
      for (uint32_t y = 0; y < f->image.height; ++y) {
        const unsigned char* d = p->mask + (size_t)(at.top + (int32_t)y) * p->maskRowBytes;
        unsigned char* m = f->image.mask + (size_t)y * (uint32_t)f->image.maskRowBytes;
        for (uint32_t x = 0; x < f->image.width; ++x) {
          const int32_t px = at.left + (int32_t)x;
          if (eight) m[x] = (unsigned char)(255 - d[px]);
          else PutBit(m, (int32_t)x, !GetBit(d, px));
        }
      }
    }
    return true;
  }
  if (!FloatCurrentLayer(f)) return false;
  if (DocMaskActive(p)) {
    if (f->image.mask) MergeMaskInverted(p, &f->image, f->placement.left, f->placement.top);
    else FillUnderDocumentMask(p, f);
  }
  return true;
}

namespace {

// The inverse of a flood of the outside of a margin plane from (x, y), without the margin:
// what the flood did not reach, at the image's mask stride.
void FloodOutsideFrom(unsigned char* plane, int32_t width, int32_t height, int32_t x, int32_t y) {
  SetRegionPlane(plane);
  SetRegionLimits(0, 0, width - 1, height - 1);
  BuildSameColourRegion(x, y, 0);
  SetRegionPlane(nullptr);
  SetRegionLimits(0, 0, -1, -1);
}

}  // namespace

bool ShapeMaskFromOutline(FloatImageRecord* f, int32_t mode, const ShapeRecord* shape) {
  vdatadef* p = gCurrentPicture;
  Colorpctldef& im = f->image;
  if (!p || !im.pixels || !shape) return false;
  const int32_t w = (int32_t)im.width, h = (int32_t)im.height;
  const int32_t mw = w + 2, mh = h + 3, mstride = PlaneRowBytes(mw, 1);
  std::vector<unsigned char> plane((size_t)mstride * mh, 0);
  Colorpctldef margin{};
  margin.bits = 1;
  margin.width = (uint32_t)mw;
  margin.height = (uint32_t)mh;
  margin.rowBytes = mstride;
  margin.pixels = plane.data();
  // the shape in the plane's coordinates: one column and one row of margin before the image
  ShapeRecord local = *shape;
  OffsetShapeRecord(&local, 1 - f->placement.left, 1 - f->placement.top);
  InitShapeFromDrag(&local, &margin, 1);
  // the flood starts at the first row that is not full
  int32_t startX = -1, startY = -1;
  for (int32_t y = 0; y < mh && startY < 0; ++y) {
    const unsigned char* row = plane.data() + (size_t)y * mstride;
    if (!GetBit(row, 0)) {
      startX = 0;
      startY = y;
      break;
    }
    int32_t x = 0;
    while (x < mw && GetBit(row, x)) ++x;
    if (x < mw) {
      startX = x;
      startY = y;
    }
  }
  if (startY >= 0) FloodOutsideFrom(plane.data(), mw, mh, startX, startY);
  InitShapeFromDrag(&local, &margin, 0);
  const bool eight = FullColourOrGrey(p);
  RemoveMask(&im);
  const int32_t bitStride = PlaneRowBytes(w, 1);
  std::vector<unsigned char> bits((size_t)bitStride * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (!GetBit(plane.data() + (size_t)(y + 1) * mstride, x + 1)) PutBit(bits.data() + (size_t)y * bitStride, x, 1);
  if (!AddMask(&im, eight)) return false;
  if (eight) MonoMaskToByteMask(w, h, bits.data(), im.mask);
  else std::memcpy(im.mask, bits.data(), bits.size());
  if (im.bits == 1) {
    for (size_t i = 0; i < (size_t)bitStride * h && i < im.planeSize; ++i) im.pixels[i] &= bits[i];
  } else {
    Fill_OutsideMask(&im, (int)p->background);
  }
  if (mode == 2) return FillOutlineInterior(f);
  return true;
}

bool FillOutlineInterior(FloatImageRecord* f) {
  const vdatadef* p = gCurrentPicture;
  Colorpctldef& im = f->image;
  if (!p || !im.pixels || !im.mask) return false;
  const int32_t w = (int32_t)im.width, h = (int32_t)im.height;
  const int32_t mw = w + 2, mh = h + 2, mstride = PlaneRowBytes(mw, 1);
  std::vector<unsigned char> plane((size_t)mstride * mh, 0);
  const uint32_t background = im.bits == 1 ? 0 : p->background;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (ReadPixel(&im, x, y) != background) PutBit(plane.data() + (size_t)(y + 1) * mstride, x + 1, 1);
  FloodOutsideFrom(plane.data(), mw, mh, 0, mh - 1);
  const bool eight = (im.flags & 0x200) != 0;
  for (int32_t y = 0; y < h; ++y) {
    unsigned char* m = im.mask + (size_t)y * (uint32_t)im.maskRowBytes;
    for (int32_t x = 0; x < w; ++x) {
      if (GetBit(plane.data() + (size_t)(y + 1) * mstride, x + 1)) continue;
      if (eight) m[x] = 255;
      else PutBit(m, x, 1);
    }
  }
  return true;
}

bool FloatSelectionForFill(FloatImageRecord* f, bool trim, const ShapeRecord* shape) {
  const EdRect wanted = f->placement;
  if (!CopyPictureRectToFloat(f, &wanted, IsAllLayersSelection())) return false;
  if (!ShapeMaskFromOutline(f, trim ? 2 : 1, shape)) {
    FreeFloatImage(f);
    return false;
  }
  return FinishShapeMask(f, trim);
}

void PlotPixelCell(int32_t x, int32_t y) {
  int32_t vx, vy;
  PictureToView(x, y, &vx, &vy);
  PaintPixelCell(vx, vy);
}

namespace {
// The part of the current picture the view window shows (picture coordinates, inclusive);
// the whole picture while no view window is set.
EdRect ShownPictRect() {
  const vdatadef* p = gCurrentPicture;
  if (!p) return EdRect{0, -1, 0, -1};
  EdRect r = {0, p->width - 1, 0, p->height - 1};
  RECT client;
  if (gViewWindow && GetClientRect(gViewWindow, &client)) {
    RECT picture;
    RectViewToPicture(&picture, &client, gViewScale);
    const EdRect shown = {picture.left, picture.right - 1, picture.top, picture.bottom - 1};
    if (!RectIntersect(&shown, &r)) return EdRect{0, -1, 0, -1};
  }
  return r;
}

bool InsideVisible(int32_t x, int32_t y) {
  const EdRect r = ShownPictRect();
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
}  // namespace

void PlotContrastPixel(int32_t x, int32_t y) {
  if (!InsideVisible(x, y)) return;
  SetViewDrawColor(IsTargetPixelDark(x, y) ? 0xFFFFFF : 0, 0);
  PlotPixelCell(x, y);
}

void PlotPixelInOwnColour(int32_t x, int32_t y) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !InsideVisible(x, y)) return;
  const uint32_t v = GetTargetPixel(x, y);
  uint32_t colour = v & 0xFFFFFF;
  if (p->bits != 24) {
    const PalletDef& e = p->palette[v & 0xFF];
    colour = (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue;
  }
  SetViewDrawColor(colour, 0);
  PlotPixelCell(x, y);
}

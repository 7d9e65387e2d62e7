// Cutting a selection out of its plane and lifting it; the regions a selection is made of,
// and moving it.

#include "rtx/tools/select/SelectionPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <windows.h>

#include "platform/Scoped.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/ColourRange.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/SelectionEdges.h"
#include "rtx/tools/SelectionOutline.h"
#include "rtx/tools/SelectionShadow.h"
#include "rtx/tools/PolygonEditor.h"
#include "rtx/tools/AutoOutline.h"
#include "rtx/raster/Transparency.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/SelectionTransform.h"
#include "rtx/tools/StampTools.h"
#include "rtx/tools/ShapeTools.h"

namespace selection_private {

// The clip of a plane: its rectangle, and for every plane but a layer's the picture.
EdRect PlaneClip(const Plane& t, const vdatadef* p) {
  EdRect c = t.rect;
  if (t.kind != kPlaneLayer) {
    const EdRect whole = PictureRect(p);
    if (!RectIntersect(&whole, &c)) return EdRect{0, -1, 0, -1};
  }
  return c;
}

// Rows of a band image: the whole height, or as many rows as bandBytes holds (one at least)
// when the image is larger.
int32_t BandRows(uint32_t rowBytes, int32_t height, uint32_t bandBytes) {
  if ((uint64_t)rowBytes * (uint32_t)height <= bandBytes) return height;
  return std::max<int32_t>(1, (int32_t)std::min<uint32_t>(bandBytes / std::max<uint32_t>(rowBytes, 1), INT32_MAX));
}

// A band image put into the plane at (x, y), clipped to clip: where its mask selects a pixel
// the plane takes the band's value, mixed by the mask's grade on a plane that blends.
void StampBand(const Plane& t, const Colorpctldef& band, int32_t rows, int32_t x, int32_t y, const EdRect& clip) {
  const int32_t bpp = t.Bpp();
  const bool mask8 = (band.flags & CPF_MASK8) != 0;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t py = y + r;
    if (py < clip.top || py > clip.bottom) continue;
    const unsigned char* pixels = band.pixels + (size_t)r * band.rowBytes;
    const unsigned char* mask = band.mask + (size_t)r * band.maskRowBytes;
    for (int32_t i = 0; i < (int32_t)band.width; ++i) {
      const int32_t px = x + i;
      if (px < clip.left || px > clip.right) continue;
      const uint32_t m = mask8 ? mask[i] : GetBit(mask, i) ? 255 : 0;
      if (!m) continue;
      if (t.bits == 1) {
        t.Put(px, py, (uint32_t)GetBit(pixels, i));
      } else if (m == 255 || !t.blends) {
        const unsigned char* v = pixels + (size_t)i * bpp;
        t.Put(px, py, bpp == 3 ? (uint32_t)(v[0] | v[1] << 8 | v[2] << 16) : v[0]);
      } else {
        unsigned char* q = t.data + t.Offset(px, py);
        const unsigned char* v = pixels + (size_t)i * bpp;
        for (int32_t c = 0; c < bpp; ++c) q[c] = (unsigned char)((v[c] * m + q[c] * (255 - m) + 127) / 255);
      }
    }
  }
}

// The band image for a plane: rect's width, band rows of the plane's depth filled with its
// background value, a mask of grades on a plane that blends, else of bits.
bool MakeCutBand(const Plane& t, int32_t width, int32_t height, uint32_t bandBytes, Colorpctldef* band, int32_t* rows) {
  *band = Colorpctldef{};
  band->flags = CPF_MASK | (t.blends ? CPF_MASK8 : 0u);
  band->bits = (uint16_t)t.bits;
  band->width = (uint32_t)width;
  *rows = BandRows(PlaneRowBytes(width, t.bits), height, bandBytes);
  band->height = (uint32_t)*rows;
  band->dispKind = kWriteNormal;
  if (!AllocPictureBits(band)) return false;
  for (int32_t r = 0; r < *rows; ++r) {
    unsigned char* row = band->pixels + (size_t)r * band->rowBytes;
    for (int32_t i = 0; i < width; ++i) {
      if (t.bits == 1) {
        PutBit(row, i, (int32_t)(t.background & 1));
      } else {
        for (int32_t c = 0; c < t.Bpp(); ++c) row[t.Bpp() * i + c] = (uint8_t)(t.background >> (8 * c));
      }
    }
  }
  return true;
}

// One pass of the clearing: the band takes the mask's rows from the top down, each band
// stamped at its place.
void ClearPlaneInBands(const Plane& t, const EdRect& clip, const EdRect& rect, const uint8_t* mask, bool binarise,
                       Colorpctldef& band, int32_t rows) {
  const int32_t w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
  const bool mask8 = (band.flags & CPF_MASK8) != 0;
  for (int32_t first = 0; first < h; first += rows) {
    const int32_t n = std::min(rows, h - first);
    for (int32_t r = 0; r < n; ++r) {
      const uint8_t* from = mask + (size_t)(first + r) * w;
      unsigned char* to = band.mask + (size_t)r * band.maskRowBytes;
      for (int32_t i = 0; i < w; ++i) {
        if (mask8) to[i] = binarise ? (from[i] ? 255 : 0) : from[i];
        else PutBit(to, i, from[i] ? 1 : 0);
      }
    }
    StampBand(t, band, n, rect.left, rect.top + first, clip);
  }
}

// The place under the mask (rows of rect's width) takes the background colour in the plane:
// mixed by the mask's grades, or wholly wherever it selects when binarise is set; on a
// layer whose transparency is not protected that is then cleared to nothing the same way.
// In bands of at most bandBytes of pixel rows. False without memory for the bands (nothing
// is cleared).
bool ClearUnderMask(const Plane& t, const vdatadef* p, const EdRect& rect, const uint8_t* mask, bool binarise,
                    uint32_t bandBytes) {
  const int32_t w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
  const EdRect clip = PlaneClip(t, p);
  if (!t.data || w < 1 || h < 1 || !mask) return false;
  // The transparency as a picture of grey levels whose background is nothing.
  Plane a;
  if (t.alpha) {
    a.kind = kPlaneAlpha;
    a.data = t.alpha;
    a.rowBytes = t.alphaRowBytes;
    a.bits = 8;
    a.rect = t.rect;
    a.blends = true;
    a.background = 0;
  }
  Colorpctldef band = {}, alphaBand = {};
  int32_t rows = 0, alphaRows = 0;
  if (!MakeCutBand(t, w, h, bandBytes, &band, &rows)) return false;
  if (a.data && !MakeCutBand(a, w, h, bandBytes, &alphaBand, &alphaRows)) {
    FreePictureBits(&band);
    return false;
  }
  ClearPlaneInBands(t, clip, rect, mask, binarise, band, rows);
  if (a.data) ClearPlaneInBands(a, clip, rect, mask, binarise, alphaBand, alphaRows);
  FreePictureBits(&band);
  FreePictureBits(&alphaBand);
  return true;
}

// Copies a rectangle (within the plane) between two buffers laid out like the plane, and
// the transparency beside them when both are given.
void CopyPlaneArea(const Plane& t, const EdRect& r, const uint8_t* from, uint8_t* to, const uint8_t* fromAlpha,
                   uint8_t* toAlpha) {
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    if (t.bits == 1) {
      const size_t row = t.Offset(r.left, y);
      for (int32_t x = r.left - t.rect.left; x <= r.right - t.rect.left; ++x)
        PutBit(to + row, x, GetBit(from + row, x));
    } else {
      const size_t at = t.Offset(r.left, y);
      std::memcpy(to + at, from + at, (size_t)(r.right - r.left + 1) * t.Bpp());
    }
    if (fromAlpha && toAlpha) {
      const size_t at = (size_t)(y - t.rect.top) * t.alphaRowBytes + (r.left - t.rect.left);
      std::memcpy(toAlpha + at, fromAlpha + at, (size_t)(r.right - r.left + 1));
    }
  }
}

// The first move of a lifted selection without the copy key, a transform, a shadow or a
// deletion cuts it out of the picture: the place it was lifted from takes the background
// colour in the plane itself (ClearUnderMask, graded only for a soft edge), and the
// floating pixels lie over that from then on. A picture that may not be edited keeps its
// pixels: the selection floats as a copy.
void CutFloatSourceArea() {
  if (!gSel.lifted || gSel.cut || gSel.origin.empty()) return;
  vdatadef* p = gSel.picture;
  const Plane t = LiftedPlane();
  if (!t.data || (p->flags & kPictReadOnly) || gSel.before.size() != t.Bytes()) return;
  const bool alpha = t.alpha && gSel.beforeAlpha.size() == t.AlphaBytes();
  EdRect r = gSel.originRect;
  const EdRect clip = PlaneClip(t, p);
  if (!RectIntersect(&clip, &r)) return;
  const size_t first = (size_t)(r.top - t.rect.top), rows = (size_t)(r.bottom - r.top + 1);
  try {
    gSel.cutRows.assign(gSel.before.begin() + first * t.rowBytes, gSel.before.begin() + (first + rows) * t.rowBytes);
    if (alpha)
      gSel.cutAlphaRows.assign(gSel.beforeAlpha.begin() + first * t.alphaRowBytes,
                               gSel.beforeAlpha.begin() + (first + rows) * t.alphaRowBytes);
    else
      gSel.cutAlphaRows.clear();
  } catch (const std::bad_alloc&) {
    gSel.cutRows.clear();
    gSel.cutAlphaRows.clear();
    return;
  }
  // The plane as it lay at the lift (floating pixels shown over the place come off), cleared
  // there; the place as cleared is what the floating pixels lie over from now on.
  CopyPlaneArea(t, r, gSel.before.data(), t.data, alpha ? gSel.beforeAlpha.data() : nullptr, alpha ? t.alpha : nullptr);
  if (!ClearUnderMask(t, p, gSel.originRect, gSel.origin.data(), !gSel.softEdge, kCutBandBytes)) {
    gSel.cutRows.clear();
    gSel.cutAlphaRows.clear();
    return;
  }
  CopyPlaneArea(t, r, t.data, gSel.before.data(), alpha ? t.alpha : nullptr, alpha ? gSel.beforeAlpha.data() : nullptr);
  gSel.cut = true;
  gSel.cutTop = (int32_t)first;
  Grow(&gSel.touched, r);
  RepaintRegion(r);
}

// Takes the cut back in the kept plane: drawn again, the place shows what it was.
void UndoCut() {
  if (!gSel.cut) return;
  gSel.cut = false;
  const Plane t = LiftedPlane();
  if (gSel.before.size() == t.Bytes() && (size_t)gSel.cutTop * t.rowBytes + gSel.cutRows.size() <= gSel.before.size())
    std::copy(gSel.cutRows.begin(), gSel.cutRows.end(), gSel.before.begin() + (size_t)gSel.cutTop * t.rowBytes);
  if (!gSel.cutAlphaRows.empty() && gSel.beforeAlpha.size() == t.AlphaBytes() &&
      (size_t)gSel.cutTop * t.alphaRowBytes + gSel.cutAlphaRows.size() <= gSel.beforeAlpha.size())
    std::copy(gSel.cutAlphaRows.begin(), gSel.cutAlphaRows.end(),
              gSel.beforeAlpha.begin() + (size_t)gSel.cutTop * t.alphaRowBytes);
  std::vector<uint8_t>().swap(gSel.cutRows);
  std::vector<uint8_t>().swap(gSel.cutAlphaRows);
}

// The plane's pixels under the region, bpp bytes each in rows of the region's width (a bit
// takes a byte), and the region's mask weighed by the layer's transparency: what lies off
// the plane or is wholly transparent is not selected.
bool ReadSelected(const Plane& t, const SelectionRegion& s, std::vector<uint8_t>* pixels, std::vector<uint8_t>* mask) {
  const int32_t bpp = t.Bpp(), w = s.Width();
  try {
    pixels->assign((size_t)w * s.Height() * bpp, 0);
    *mask = s.mask;
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t px = s.rect.left + x, py = s.rect.top + y;
      uint8_t& m = (*mask)[(size_t)y * w + x];
      if (!t.Has(px, py)) {
        m = 0;
        continue;
      }
      const uint32_t v = t.Get(px, py);
      for (int32_t c = 0; c < bpp; ++c) (*pixels)[((size_t)y * w + x) * bpp + c] = (uint8_t)(v >> (8 * c));
      if (t.alpha) m = (uint8_t)((m * *t.AlphaAt(t.alpha, px, py) + 127) / 255);
    }
  return true;
}

// Lifts the selection: the picture is kept as it is, the selected pixels float (as the
// selection samples them; a floating layer as the layer is).
bool Lift(bool copy) {
  if (gSel.lifted) return true;
  GrowLayerForLift();
  const Plane t = TargetPlane(gSel.picture);
  const Plane from = gSel.layerFloat ? t : SampledPlane(gSel.picture);
  const SelectionRegion& s = gSel.region;
  std::vector<uint8_t> mask;
  if (!t.data || !KeepPlane(t, &gSel) || !ReadSelected(from, s, &gSel.floating, &mask)) {
    gSel.before.clear();
    gSel.beforeAlpha.clear();
    gSel.floating.clear();
    FitLayerAfterLift();
    return false;
  }
  gSel.origin = s.mask;
  gSel.region.mask = std::move(mask);
  gSel.originRect = s.rect;
  gSel.baseRect = s.rect;
  gSel.cut = false;
  gSel.dx = gSel.dy = 0;
  gSel.writeMode = WriteModeKey.Get();
  gSel.lifted = true;
  gSel.touched = s.rect;
  SetPickedSelection(true);
  if (!copy) CutFloatSourceArea();
  return true;
}

SelectionRegion TrimmedRegion(const SelectionRegion& in) {
  SelectionRegion out;
  int32_t l = INT32_MAX, r = INT32_MIN, t = INT32_MAX, b = INT32_MIN;
  for (int32_t y = 0; y < in.Height(); ++y)
    for (int32_t x = 0; x < in.Width(); ++x)
      if (in.mask[(size_t)y * in.Width() + x]) {
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  if (l > r) return out;
  out.rect = EdRect{in.rect.left + l, in.rect.left + r, in.rect.top + t, in.rect.top + b};
  out.mask.resize((size_t)out.Width() * out.Height());
  for (int32_t y = 0; y < out.Height(); ++y)
    std::memcpy(out.mask.data() + (size_t)y * out.Width(), in.mask.data() + (size_t)(t + y) * in.Width() + l,
                (size_t)out.Width());
  return out;
}

}  // namespace selection_private

using namespace selection_private;

bool SelectionRegion::Contains(int32_t x, int32_t y) const {
  if (mask.empty() || x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) return false;
  return mask[(size_t)(y - rect.top) * Width() + (x - rect.left)] != 0;
}

SelectionRegion RectRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SelectionRegion out;
  const vdatadef* p = gCurrentPicture;
  if (!p) return out;
  EdRect r = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
  const EdRect whole = PictureRect(p);
  if (!RectIntersect(&whole, &r)) return out;
  out.rect = r;
  out.mask.assign((size_t)out.Width() * out.Height(), 255);
  return out;
}

SelectionRegion PolygonRegion(const std::vector<POINT>& points) {
  SelectionRegion out;
  const vdatadef* p = gCurrentPicture;
  if (!p || points.size() < 3) return out;
  LONG l = points[0].x, r = l, t = points[0].y, b = t;
  for (const POINT& q : points) l = std::min(l, q.x), r = std::max(r, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
  EdRect box = {(int32_t)l, (int32_t)r, (int32_t)t, (int32_t)b};
  const EdRect whole = PictureRect(p);
  if (!RectIntersect(&whole, &box)) return out;
  SelectionRegion full;
  full.rect = box;
  full.mask.assign((size_t)full.Width() * full.Height(), 0);
  const size_t n = points.size();
  std::vector<double> cross;
  for (int32_t y = box.top; y <= box.bottom; ++y) {
    // Pixel centres inside the polygon, even-odd; the outline's own pixels count as inside.
    const double cy = y + 0.5;
    cross.clear();
    for (size_t i = 0; i < n; ++i) {
      const POINT a = points[i], c = points[(i + 1) % n];
      const double ay = a.y + 0.5, by = c.y + 0.5;
      if ((ay <= cy && by > cy) || (by <= cy && ay > cy))
        cross.push_back(a.x + 0.5 + (cy - ay) * (c.x - a.x) / (by - ay));
    }
    std::sort(cross.begin(), cross.end());
    uint8_t* row = full.mask.data() + (size_t)(y - box.top) * full.Width();
    for (size_t k = 0; k + 1 < cross.size(); k += 2)
      for (int32_t x = std::max(box.left, (int32_t)(cross[k] + 0.5 - 0.5)); x <= box.right; ++x) {
        if (x + 0.5 < cross[k]) continue;
        if (x + 0.5 > cross[k + 1]) break;
        row[x - box.left] = 255;
      }
  }
  // The outline itself belongs to the selection.
  for (size_t i = 0; i < n; ++i) {
    const POINT a = points[i], c = points[(i + 1) % n];
    const int32_t steps = std::max(std::abs((int)(c.x - a.x)), std::abs((int)(c.y - a.y)));
    for (int32_t s = 0; s <= steps; ++s) {
      const int32_t x = steps ? a.x + (int32_t)((int64_t)(c.x - a.x) * s * 2 + (c.x >= a.x ? steps : -steps)) / (2 * steps) : a.x;
      const int32_t y = steps ? a.y + (int32_t)((int64_t)(c.y - a.y) * s * 2 + (c.y >= a.y ? steps : -steps)) / (2 * steps) : a.y;
      if (PointInRect(x, y, &box)) full.mask[(size_t)(y - box.top) * full.Width() + (x - box.left)] = 255;
    }
  }
  return TrimmedRegion(full);
}

SelectionRegion SameColourRegion(int32_t x, int32_t y) {
  SelectionRegion out;
  const vdatadef* p = gCurrentPicture;
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return out;
  SetRegionLimits(0, 0, p->width - 1, p->height - 1);
  unsigned char* region = BuildSameColourRegion(x, y, kRegionPictureMode | kRegionColourRange);
  const int32_t stride = RegionRowBytes();
  SetRegionLimits(0, 0, -1, -1);
  if (!region) return out;
  const EdRect b = RegionBounds;
  if (!EmptyRect(b)) {
    out.rect = b;
    out.mask.assign((size_t)out.Width() * out.Height(), 0);
    for (int32_t j = b.top; j <= b.bottom; ++j)
      for (int32_t i = b.left; i <= b.right; ++i)
        if (GetBit(region + (size_t)j * stride, i)) out.mask[(size_t)(j - b.top) * out.Width() + (i - b.left)] = 255;
  }
  FreeBlock(region);
  return out;
}

SelectionRegion CombineRegions(const SelectionRegion& a, const SelectionRegion& b, int32_t mode) {
  if (mode == kRegionNew || a.Empty()) return mode < 0 ? SelectionRegion{} : TrimmedRegion(b);
  if (b.Empty()) return a;
  SelectionRegion out;
  out.rect = a.rect;
  if (mode > 0) RectExpand(&b.rect, &out.rect);
  out.mask.assign((size_t)out.Width() * out.Height(), 0);
  for (int32_t y = out.rect.top; y <= out.rect.bottom; ++y)
    for (int32_t x = out.rect.left; x <= out.rect.right; ++x) {
      const bool in = mode > 0 ? (a.Contains(x, y) || b.Contains(x, y)) : (a.Contains(x, y) && !b.Contains(x, y));
      if (in) out.mask[(size_t)(y - out.rect.top) * out.Width() + (x - out.rect.left)] = 255;
    }
  return TrimmedRegion(out);
}

bool SelectionPossible() { return gCurrentPicture && PictureUsable(); }
// A lifted selection belongs to the plane it was lifted from: another layer, or the mask
// edited instead of the pixels, does not find it.
bool SelectionExists() {
  if (!gSel.picture || gSel.picture != gCurrentPicture) return false;
  return !gSel.lifted || LiftedPlane().kind != kPlaneNone;
}
bool SelectionLifted() { return SelectionExists() && gSel.lifted; }
bool SelectionMasked() {
  if (!SelectionExists()) return false;
  const std::vector<uint8_t>& m = gSel.region.mask;
  return std::find_if(m.begin(), m.end(), [](uint8_t v) { return v != 255; }) != m.end();
}
const char* SelectionName() { return SelectionExists() ? gSel.name.c_str() : ""; }
const SelectionRegion& CurrentSelection() { return gSel.region; }
POINT SelectionOffset() { return POINT{gSel.dx, gSel.dy}; }

bool SelectRegion(const SelectionRegion& region, int32_t mode) {
  if (!PictureUsable()) return false;
  if (gSel.picture && gSel.picture != gCurrentPicture) ForgetSelection();
  if (gSel.lifted) CommitSelection();
  const SelectionRegion combined = CombineRegions(gSel.picture ? gSel.region : SelectionRegion{}, region, mode);
  const EdRect was = gSel.region.rect;
  const bool had = gSel.picture != nullptr;
  if (combined.Empty()) {
    // Nothing selected: a new empty region drops the selection, a subtraction of all too.
    if (mode != kRegionAdd) Clear();
    return false;
  }
  gSel.picture = gCurrentPicture;
  gSel.region = combined;
  gSel.softEdge = false;  // the combined mask takes a pixel or leaves it
  gSel.seeded = false;
  if (had) RepaintRegion(was);
  RepaintRegion(gSel.region.rect);
  StartOutline();
  PublishEditState();
  return true;
}

int64_t LassoStep(POINT a, POINT b) { return std::max(std::abs((int64_t)a.x - b.x), std::abs((int64_t)a.y - b.y)); }

void LeaveOutBackground(SelectionRegion* region) {
  const Plane t = SampledPlane(gCurrentPicture);
  if (!t.data || region->Empty()) return;
  const uint32_t bg = t.background & (t.bits == 24 ? 0xFFFFFFu : t.bits == 8 ? 0xFFu : 1u);
  const int32_t w = region->Width();
  for (int32_t y = region->rect.top; y <= region->rect.bottom; ++y)
    for (int32_t x = region->rect.left; x <= region->rect.right; ++x)
      if (t.Has(x, y) && t.Get(x, y) == bg) region->mask[(size_t)(y - region->rect.top) * w + (x - region->rect.left)] = 0;
}

namespace {

// The 4-connected part of the selection's own mask around (x, y) whose mask value is that of
// (x, y): what a subtracting same-colour click inside the selection takes out of it.
SelectionRegion SameMaskRegion(const SelectionRegion& selection, int32_t x, int32_t y) {
  SelectionRegion out;
  if (!selection.Contains(x, y)) return out;
  const int32_t w = selection.Width(), h = selection.Height();
  const uint8_t value = selection.mask[(size_t)(y - selection.rect.top) * w + (x - selection.rect.left)];
  out.rect = selection.rect;
  out.mask.assign((size_t)w * h, 0);
  std::vector<POINT> todo{POINT{x - selection.rect.left, y - selection.rect.top}};
  out.mask[(size_t)todo[0].y * w + todo[0].x] = 255;
  while (!todo.empty()) {
    const POINT at = todo.back();
    todo.pop_back();
    const POINT next[4] = {{at.x - 1, at.y}, {at.x + 1, at.y}, {at.x, at.y - 1}, {at.x, at.y + 1}};
    for (const POINT& n : next) {
      if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h) continue;
      const size_t i = (size_t)n.y * w + n.x;
      if (out.mask[i] || selection.mask[i] != value) continue;
      out.mask[i] = 255;
      todo.push_back(n);
    }
  }
  return TrimmedRegion(out);
}

}  // namespace

bool SelectSameColourAt(int32_t x, int32_t y, int32_t mode) {
  // A subtracting click inside the selection takes out the part of the selection's own mask
  // it falls in; every other click the same-colour area of the picture.
  const bool inside = mode < 0 && SelectionExists() && gSel.region.Contains(x, y);
  const bool made = SelectRegion(inside ? SameMaskRegion(gSel.region, x, y) : SameColourRegion(x, y), mode);
  if (made && mode == kRegionNew) {
    gSel.seeded = true;
    gSel.seed = POINT{x, y};
  }
  if (TheToolHost.setSameColourReselectable) TheToolHost.setSameColourReselectable(made && mode == kRegionNew);
  return made;
}

bool ReselectSameColour() {
  if (!gSel.seeded || gSel.lifted || gSel.picture != gCurrentPicture || !PictureUsable()) return false;
  const POINT seed = gSel.seed;
  if (!SelectSameColourAt(seed.x, seed.y, kRegionNew)) CommitSelection();
  return true;
}

void RedoSameColourSelection() {
  if (CurrentTool() && CurrentTool()->toolId == kSameColourSelectTool) ReselectSameColour();
}

void RunSelectionToolAction() {
  if (dynamic_cast<PictSel*>(CurrentTool())) RedoSameColourSelection();
}

bool SelectAllPicture() {
  if (!PictureUsable()) return false;
  return SelectRegion(RectRegion(0, 0, gCurrentPicture->width - 1, gCurrentPicture->height - 1), kRegionNew);
}

bool SelectAllOutsideMask() {
  if (!PictureUsable()) return false;
  const vdatadef* p = gCurrentPicture;
  SelectionRegion all = RectRegion(0, 0, p->width - 1, p->height - 1);
  const PlaneKind kind = TargetPlane(p).kind;
  if (p->mask && p->maskRowBytes && kind != kPlaneMask && kind != kPlaneAlpha) {
    const bool bytes = (p->flags & kPictMask8) != 0;
    for (int32_t y = 0; y < p->height; ++y) {
      const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
      uint8_t* to = all.mask.data() + (size_t)y * p->width;
      for (int32_t x = 0; x < p->width; ++x) to[x] = (uint8_t)(255 - (bytes ? row[x] : GetBit(row, x) ? 255 : 0));
    }
    all = TrimmedRegion(all);
  }
  return SelectRegion(all, kRegionNew);
}

bool InvertSelection() {
  if (!SelectionExists()) return false;
  if (gSel.lifted && !CommitSelection()) return false;
  if (!SelectionExists()) return false;
  const SelectionRegion all = RectRegion(0, 0, gCurrentPicture->width - 1, gCurrentPicture->height - 1);
  const SelectionRegion rest = CombineRegions(all, gSel.region, kRegionSubtract);
  return SelectRegion(rest, kRegionNew);
}

// The selected pixels that show the background colour: 27 leaves them out of the
// selection, 140 cuts the margins of them off. A lifted selection changes its floating
// pixels (which become the base of any later transform); one that is not lifted selects
// less. False when nothing would be left or nothing changes.
bool DropBackgroundFromSelection(int32_t command) {
  if (!SelectionExists() || !PictureUsable()) return false;
  // A selection not lifted is judged by the pixels a lift would take.
  const Plane plane = SampledPlane(gSel.picture);
  const int32_t bpp = plane.Bpp();
  const uint32_t bg = plane.background & (bpp == 3 ? 0xFFFFFFu : plane.bits == 8 ? 0xFFu : 1u);
  SelectionRegion& r = gSel.region;
  const int32_t w = r.Width(), h = r.Height();
  auto pixel = [&](int32_t x, int32_t y) -> uint32_t {
    if (!gSel.lifted)
      return plane.Has(r.rect.left + x, r.rect.top + y) ? plane.Get(r.rect.left + x, r.rect.top + y) : ~0u;
    const unsigned char* q = gSel.floating.data() + ((size_t)y * w + x) * bpp;
    return bpp == 3 ? (uint32_t)(q[0] | q[1] << 8 | q[2] << 16) : (uint32_t)q[0];
  };
  std::vector<uint8_t> mask = r.mask;
  int32_t l = w, t = h, rr = -1, b = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t& m = mask[(size_t)y * w + x];
      if (!m || pixel(x, y) != bg) {
        if (m) l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
        continue;
      }
      if (command == kDropBackgroundCommand) m = 0;
    }
  if (rr < 0) return false;  // nothing but background: the selection stays as it is
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x < l || x > rr || y < t || y > b) mask[(size_t)y * w + x] = 0;
  if (mask == r.mask) return false;
  const EdRect old = r.rect;
  const EdRect kept{l, rr, t, b};
  SelectionRegion cut;
  cut.rect = EdRect{old.left + l, old.left + rr, old.top + t, old.top + b};
  cut.mask.resize((size_t)cut.Width() * cut.Height());
  std::vector<uint8_t> pixels;
  if (gSel.lifted) pixels.resize((size_t)cut.Width() * cut.Height() * bpp);
  for (int32_t y = kept.top; y <= kept.bottom; ++y) {
    std::memcpy(cut.mask.data() + (size_t)(y - t) * cut.Width(), mask.data() + (size_t)y * w + l, (size_t)cut.Width());
    if (gSel.lifted)
      std::memcpy(pixels.data() + (size_t)(y - t) * cut.Width() * bpp, gSel.floating.data() + ((size_t)y * w + l) * bpp,
                  (size_t)cut.Width() * bpp);
  }
  const EdRect was = gSel.mode ? WithHandles(old) : old;
  FloatPlace before;
  if (gSel.lifted) before = PlaceNow();
  r = std::move(cut);
  if (gSel.lifted) {
    gSel.floating = std::move(pixels);
    KeepStepBefore(std::move(before));
    gSel.baseRect = r.rect;
    OffsetRect(&gSel.baseRect, -gSel.dx, -gSel.dy);
    // The changed pixels are the base of the next transform.
    gSel.transformed = false;
    Render(old);
    Grow(&gSel.touched, old);
  }
  RepaintRegion(was);
  return true;
}

bool MoveSelectionTo(int32_t dx, int32_t dy, bool copy, const POINT* around) {
  if (!SelectionExists() || !PictureUsable()) return false;
  if (!gSel.lifted && !Lift(copy)) return false;
  if (gSel.cutOnMove) {
    gSel.cutOnMove = false;
    if (!copy) CutFloatSourceArea();
  }
  NoteTransformStep();
  const EdRect old = gSel.region.rect;
  gSel.dx = dx;
  gSel.dy = dy;
  gSel.region.rect = gSel.baseRect;
  OffsetRect(&gSel.region.rect, dx, dy);
  EdRect area = old;
  Grow(&area, gSel.region.rect);
  if (around) {
    // Only the drag window shows the floating pixels: once they have left the rest of the
    // area, what changes is the part the window left and the part it covers now.
    EdRect window = {0, -1, 0, -1};
    if (!DragWindowClipped(gSel.region.rect, around->x, around->y, &window)) window = EdRect{0, -1, 0, -1};
    if (gSel.limited) {
      area = gSel.shownPart;
      Grow(&area, window);
    }
    gSel.limited = true;
    gSel.shownPart = window;
  }
  Render(area);
  Grow(&gSel.touched, area);
  RepaintRegion(area);
  return true;
}

void ShowWholeSelection() {
  if (!gSel.limited) return;
  gSel.limited = false;
  gSel.shownPart = EdRect{0, -1, 0, -1};
  if (!gSel.lifted) return;
  Render(gSel.region.rect);
  Grow(&gSel.touched, gSel.region.rect);
  RepaintRegion(gSel.region.rect);
}

bool LimitedDragDisplay() { return (SelectionMoveMode.Get() & 0x06) != 0; }

bool OutlineKeptInDrags() { return (SelectionMoveMode.Get() & 0x02) != 0; }

bool DragWindow(const EdRect& rect, int32_t x, int32_t y, EdRect* window) {
  int32_t s = SelectionMoveSize.Get();
  if (gViewScale >= 16) s /= gViewScale / 16;
  EdRect w = {x - s / 2, x - s / 2 + s, y - s / 2, y - s / 2 + s};
  if (!RectIntersect(&rect, &w)) return false;
  *window = w;
  return true;
}

bool DragWindowClipped(const EdRect& rect, int32_t x, int32_t y, EdRect* window) {
  EdRect w;
  if (!DragWindow(rect, x, y, &w)) return false;
  EdRect visible;
  if (TheToolHost.visiblePictRect && TheToolHost.visiblePictRect(&visible) && !RectIntersect(&visible, &w))
    return false;
  *window = w;
  return true;
}

#include "rtx/tools/SelectTools.h"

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

namespace {

// The mask commands that merge the selection into the mask.
constexpr int32_t kMaskAddSelection = 170, kMaskRemoveSelection = 171, kMaskOutsideSelection = 181;
constexpr uint32_t kOutlinePeriod = 500;
// The most points a polygon takes, and what the information window shows while it is drawn.
constexpr int32_t kPolygonPointLimit = 1000;
constexpr uint32_t kPolygonInfoMode = kInfoPointer | kInfoOffset | kInfoDistance | kInfoAngle | kInfoSizeNumber;

// The plane a selection works on: the picture's own pixels, the current layer's planes
// (its transparency moves with its pixels), or the mask or transparency plane while it is
// edited as a picture. Points are the picture's; the plane lies at rect.
enum PlaneKind : int32_t { kPlaneNone, kPlanePixels, kPlaneLayer, kPlaneMask, kPlaneAlpha };
struct Plane {
  PlaneKind kind = kPlaneNone;
  unsigned char* data = nullptr;
  uint32_t rowBytes = 0;
  int32_t bits = 0;  // 1, 8 or 24
  EdRect rect = {0, -1, 0, -1};
  unsigned char* alpha = nullptr;  // a layer's transparency, kept in step with its pixels
  uint32_t alphaRowBytes = 0;
  // Grades mix (full colour, grey levels, an 8-bit mask or transparency); otherwise a pixel
  // is taken from half a grade on.
  bool blends = false;
  uint32_t background = 0;
  LayerId layer = 0;

  int32_t Bpp() const { return bits == 24 ? 3 : bits ? 1 : 0; }
  int32_t Width() const { return rect.right - rect.left + 1; }
  int32_t Height() const { return rect.bottom - rect.top + 1; }
  size_t Bytes() const { return (size_t)rowBytes * Height(); }
  size_t AlphaBytes() const { return alpha ? (size_t)alphaRowBytes * Height() : 0; }
  bool Has(int32_t x, int32_t y) const { return data && PointInRect(x, y, &rect); }
  size_t Offset(int32_t x, int32_t y) const {
    return (size_t)(y - rect.top) * rowBytes + (bits == 1 ? 0 : (size_t)(x - rect.left) * Bpp());
  }
  // A pixel's value: 0xRRGGBB (blue first in memory), a byte, or a bit.
  uint32_t Get(const unsigned char* plane, int32_t x, int32_t y) const {
    const unsigned char* q = plane + Offset(x, y);
    if (bits == 1) return (uint32_t)GetBit(q, x - rect.left);
    return bits == 24 ? (uint32_t)(q[0] | q[1] << 8 | q[2] << 16) : q[0];
  }
  uint32_t Get(int32_t x, int32_t y) const { return Get(data, x, y); }
  void Put(int32_t x, int32_t y, uint32_t v) const {
    unsigned char* q = data + Offset(x, y);
    if (bits == 1) {
      PutBit(q, x - rect.left, (int32_t)(v & 1));
    } else if (bits == 24) {
      q[0] = (unsigned char)v, q[1] = (unsigned char)(v >> 8), q[2] = (unsigned char)(v >> 16);
    } else {
      q[0] = (unsigned char)v;
    }
  }
  unsigned char* AlphaAt(unsigned char* plane, int32_t x, int32_t y) const {
    return plane + (size_t)(y - rect.top) * alphaRowBytes + (x - rect.left);
  }
};

Plane TargetPlane(const vdatadef* p) {
  Plane t;
  if (!p) return t;
  t.layer = p->layerId;
  const bool layer = p->layerPixels && p->layerPixels != p->pixels && !(p->flags & kPictBorrowedPlanes) &&
                     p->layerWidth > 0 && p->layerHeight > 0;
  const EdRect layerRect = {p->layerX, p->layerX + p->layerWidth - 1, p->layerY, p->layerY + p->layerHeight - 1};
  if (p->flags & kPictMaskEdit) {
    if (!p->mask || !p->maskRowBytes) return t;
    t.kind = kPlaneMask;
    t.data = p->mask;
    t.rowBytes = p->maskRowBytes;
    t.bits = (p->flags & kPictMask8) ? 8 : 1;
    t.rect = EdRect{0, p->width - 1, 0, p->height - 1};
    t.blends = t.bits == 8;
  } else if (p->flags & kPictAlphaEdit) {
    if (!layer || !p->layerAlpha) return t;
    t.kind = kPlaneAlpha;
    t.data = p->layerAlpha;
    t.rowBytes = p->layerAlphaRowBytes;
    t.bits = 8;
    t.rect = layerRect;
    t.blends = true;
  } else if (layer) {
    t.kind = kPlaneLayer;
    t.data = p->layerPixels;
    t.rowBytes = p->layerRowBytes;
    t.bits = (int32_t)p->bits;
    t.rect = layerRect;
    if (p->layerAlpha && !(p->flags & kPictProtectTransparent)) {
      t.alpha = p->layerAlpha;
      t.alphaRowBytes = p->layerAlphaRowBytes;
    }
    t.blends = p->bits == 24 || (p->flags & kPictGrey);
    t.background = p->background;
  } else {
    if (!p->pixels) return t;
    t.kind = kPlanePixels;
    t.data = p->pixels;
    t.rowBytes = p->rowBytes;
    t.bits = (int32_t)p->bits;
    t.rect = EdRect{0, p->width - 1, 0, p->height - 1};
    t.blends = p->bits == 24 || (p->flags & kPictGrey);
    t.background = p->background;
  }
  if (t.bits != 1 && t.bits != 8 && t.bits != 24) t = Plane{};
  return t;
}

int32_t BytesPerPixel(const vdatadef* p) { return TargetPlane(p).Bpp(); }

// The selection works on the pixels of a picture of 1, 8 or 24 bits, on the current layer's
// planes, and on the mask or transparency plane while it is edited.
bool PictureUsable() { return TargetPlane(gCurrentPicture).data != nullptr; }

// Where and how a lifted selection floats: what a move, a transform or a filter of its
// pixels changes, kept from before the last of them so that it can be taken back.
struct FloatPlace {
  int32_t dx = 0, dy = 0;
  SelectionRegion region;
  EdRect baseRect = {0, -1, 0, -1};
  std::vector<uint8_t> floating;
  bool transformed = false;
  FloatPixels source;
  Quad quad = {};
  int32_t quadDx = 0, quadDy = 0;
  int32_t totalAngle = 0;
};

// The selection of the current picture, and while it is lifted what it floats over.
struct PictHold {
  vdatadef* picture = nullptr;
  SelectionRegion region;          // where the selection is now
  bool lifted = false;
  std::vector<uint8_t> before;     // the plane's bytes when it was lifted
  std::vector<uint8_t> beforeAlpha;  // and a layer's transparency then
  PlaneKind kind = kPlaneNone;     // the plane it was lifted from, on that layer
  LayerId layer = 0;
  bool grown = false;              // the layer grew to the picture for the lift
  // The whole current layer floats to be transformed: put down, it replaces the layer's
  // image instead of being drawn into it.
  bool layerFloat = false;
  std::vector<uint8_t> floating;   // the lifted pixels, rows of origin's width
  std::vector<uint8_t> origin;     // the region where it was lifted
  EdRect originRect = {0, -1, 0, -1};
  EdRect baseRect = {0, -1, 0, -1};  // where the floating pixels lie at offset (0, 0)
  // A transform maps the untransformed pixels (kept at the first one) into the quad, which
  // was set at offset (quadDx, quadDy); the handles' mode (6, 7, 22-24; 0 moving).
  bool transformed = false;
  FloatPixels source;
  Quad quad = {};
  int32_t quadDx = 0, quadDy = 0;
  int32_t mode = 0;
  // The selection was cut out: the place it was lifted from took the background colour in
  // the plane, and `before` holds the plane so; cutRows are `before`'s rows there (and
  // cutAlphaRows a layer's transparency) as they were at the lift, from row cutTop.
  bool cut = false;
  std::vector<uint8_t> cutRows, cutAlphaRows;
  int32_t cutTop = 0;
  // The mask carries grades of its own (a soft widening): the lifted place takes the
  // background colour by those grades, where a hard selection leaves it wholly.
  bool softEdge = false;
  bool shown = true;               // the floating pixels are drawn
  // How the floating pixels lie on the picture: '8' only on pixels of the background
  // colour, '9' only on the others, else wherever they are selected.
  char writeMode = '7';
  int32_t dx = 0, dy = 0;
  EdRect touched = {0, -1, 0, -1}; // every pixel changed since the lift
  // The marching outline, and the selection's shape it was prepared for.
  std::unique_ptr<SelOutlinectl> outline;
  SelectionRegion outlineShape;
  bool outlineOn = false;
  // A change of the floating pixels (a filter): whether it lifted the selection, the
  // floating pixels as they were, and the working copy in picture rows.
  bool liftedForChange = false;
  // Lifted as a copy only so that a kept change shows: the first move cuts it out as any
  // lift does (a copy with Ctrl).
  bool cutOnMove = false;
  std::vector<uint8_t> unchanged;
  std::vector<uint8_t> changePixels, changeMask;
  int32_t changeRowBytes = 0, changeMaskRow = 0;
  // The name of the part or clipboard picture the selection came from: registering it as a
  // part offers the name again, and a copy carries it to the clipboard.
  std::string name;
  // A same-colour selection made anew keeps the point it was made at, so that a change of
  // the tolerance can select again from it.
  bool seeded = false;
  POINT seed = {};
  // The last move, transform or filter of the lifted selection: the place before it, and
  // whether it can be taken back (1) or, taken back, done again (4). A step opened by a
  // press or a key keeps the place the first change finds.
  FloatPlace saved;
  int32_t status = 0;
  int32_t totalAngle = 0;  // the turn since the rotate mode began, hundredths of a degree
  int32_t ringRadius = 0;  // the rotate mode's ring about the middle, dots
  bool stepOpen = false, stepTaken = false;
  // A move drag under the limited drag display: the floating pixels show only in shownPart.
  bool limited = false;
  EdRect shownPart = {0, -1, 0, -1};
};
PictHold gSel;

FloatPlace PlaceNow() {
  FloatPlace f;
  f.dx = gSel.dx, f.dy = gSel.dy;
  f.region = gSel.region;
  f.baseRect = gSel.baseRect;
  f.floating = gSel.floating;
  f.transformed = gSel.transformed;
  f.source = gSel.source;
  f.quad = gSel.quad;
  f.quadDx = gSel.quadDx, f.quadDy = gSel.quadDy;
  f.totalAngle = gSel.totalAngle;
  return f;
}

void ExchangePlace(FloatPlace& f) {
  std::swap(gSel.dx, f.dx);
  std::swap(gSel.dy, f.dy);
  std::swap(gSel.region, f.region);
  std::swap(gSel.baseRect, f.baseRect);
  std::swap(gSel.floating, f.floating);
  std::swap(gSel.transformed, f.transformed);
  std::swap(gSel.source, f.source);
  std::swap(gSel.quad, f.quad);
  std::swap(gSel.quadDx, f.quadDx);
  std::swap(gSel.quadDy, f.quadDy);
  std::swap(gSel.totalAngle, f.totalAngle);
}

// A press or a key opens a step; the first change in it keeps the place before it, and its
// end makes the step the one to take back.
void BeginTransformStep() {
  gSel.stepOpen = true;
  gSel.stepTaken = false;
}

void NoteTransformStep() {
  if (!gSel.stepOpen || gSel.stepTaken || !gSel.lifted) return;
  gSel.saved = PlaceNow();
  gSel.stepTaken = true;
}

void EndTransformStep() {
  if (gSel.stepOpen && gSel.stepTaken) gSel.status = 1;
  gSel.stepOpen = gSel.stepTaken = false;
}

EdRect PictureRect(const vdatadef* p) { return EdRect{0, p->width - 1, 0, p->height - 1}; }

bool EmptyRect(const EdRect& r) { return r.left > r.right || r.top > r.bottom; }

void Grow(EdRect* into, const EdRect& r) {
  if (EmptyRect(r)) return;
  if (EmptyRect(*into)) *into = r;
  else RectExpand(&r, into);
}

// The whole outline's picture area is drawn again (the outline with it).
void RepaintRegion(const EdRect& r) {
  if (!EmptyRect(r)) RedrawStrokeRect(r);
}

// The outline was prepared for the selection's shape as it is and the view's zoom.
bool OutlineCurrent() {
  const SelectionRegion& now = gSel.region;
  const SelectionRegion& was = gSel.outlineShape;
  return gSel.outline && gSel.outline->zoom == gViewScale && now.Width() == was.Width() &&
         now.Height() == was.Height() && now.mask == was.mask;
}

// A selection of another shape, or the view at another zoom, has its outline prepared anew;
// not drawn yet: the repaint that the change brings draws it. A selection wholly selected
// is outlined as a plain rectangle.
void RebuildFloatOutline() {
  if (OutlineCurrent()) return;
  const SelectionRegion& s = gSel.region;
  const bool whole = std::all_of(s.mask.begin(), s.mask.end(), [](uint8_t m) { return m != 0; });
  if (!gSel.outline) gSel.outline = std::make_unique<SelOutlinectl>();
  gSel.outline->Build(s.rect.left, s.rect.top, (uint32_t)s.Width(), (uint32_t)s.Height(),
                      whole ? nullptr : s.mask.data(), gViewScale);
  gSel.outline->shownState = 2;
  gSel.outlineShape = s;
}

// The dashes one phase on, while the outline shown is the selection's as it is.
void OutlineTick() {
  if (!gSel.picture || !gSel.outlineOn || !SelectionExists() || !OutlineCurrent()) return;
  gSel.outline->SetPosition(gSel.region.rect.left, gSel.region.rect.top);
  gSel.outline->Advance();
}

void StartOutline() {
  if (gSel.outlineOn) return;
  gSel.outlineOn = true;
  if (TheToolHost.startToolTimer) TheToolHost.startToolTimer(OutlineTick, kOutlinePeriod);
}

void StopOutline() {
  if (!gSel.outlineOn) return;
  gSel.outlineOn = false;
  if (TheToolHost.stopToolTimer) TheToolHost.stopToolTimer();
}

void PublishEditState() {
  SetCopyCutAvailable(gSel.picture ? kEditCopyPossible | kEditCutPossible : 0);
}

// Forgets everything; the outline's area is drawn again without it.
// The area and the handles drawn at its corners.
EdRect WithHandles(EdRect r) {
  const int32_t m = (GetHandleSize() * 16 + gViewScale - 1) / std::max(gViewScale, 1) + 2;
  r.left -= m, r.top -= m, r.right += m, r.bottom += m;
  return r;
}

void FitLayerAfterLift();

void Clear() {
  const EdRect was = gSel.mode ? WithHandles(gSel.region.rect) : gSel.region.rect;
  const bool had = gSel.picture != nullptr;
  StopOutline();
  FitLayerAfterLift();
  if (gSel.layerFloat) LayerLifted = 0;
  gSel = PictHold{};
  PublishEditState();
  if (had && PictureUsable()) RepaintRegion(was);
}

uint32_t BackgroundBytes(const vdatadef* p) { return TargetPlane(p).background; }

// The picture over the area as it must look now: the plane as the floating pixels lie on it
// (as it was at the lift, with the place cut out once the selection is cut), the floating
// pixels over it (their mask as weight; a plane that does not blend takes a pixel from half
// on). On a layer the floating pixels raise the transparency to their weight, and where it
// was wholly transparent they take their own colour.
void Render(const EdRect& area) {
  const Plane t = TargetPlane(gSel.picture);
  if (!t.data || gSel.before.size() != t.Bytes()) return;
  const bool alpha = t.alpha && gSel.beforeAlpha.size() == t.AlphaBytes();
  EdRect r = area;
  const EdRect whole = PictureRect(gSel.picture);
  // A layer's planes may reach past the picture's edge; the others end there.
  if ((t.kind != kPlaneLayer && !RectIntersect(&whole, &r)) || !RectIntersect(&t.rect, &r)) return;
  const int32_t bpp = t.Bpp();
  const int32_t fw = gSel.baseRect.right - gSel.baseRect.left + 1;
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    if (t.bits == 1) {
      for (int32_t x = r.left; x <= r.right; ++x) t.Put(x, y, t.Get(gSel.before.data(), x, y));
    } else {
      const size_t at = t.Offset(r.left, y);
      std::memcpy(t.data + at, gSel.before.data() + at, (size_t)(r.right - r.left + 1) * bpp);
    }
    if (alpha)
      std::memcpy(t.AlphaAt(t.alpha, r.left, y), t.AlphaAt(gSel.beforeAlpha.data(), r.left, y),
                  (size_t)(r.right - r.left + 1));
    for (int32_t x = r.left; x <= r.right; ++x) {
      unsigned char* a = alpha ? t.AlphaAt(t.alpha, x, y) : nullptr;
      if (!gSel.shown || (gSel.limited && !PointInRect(x, y, &gSel.shownPart))) continue;
      const int32_t fx = x - gSel.dx - gSel.baseRect.left, fy = y - gSel.dy - gSel.baseRect.top;
      if (fx < 0 || fy < 0 || fx >= fw || fy > gSel.baseRect.bottom - gSel.baseRect.top) continue;
      uint32_t m = gSel.region.mask[(size_t)fy * fw + fx];
      if (m && (gSel.writeMode == '8' || gSel.writeMode == '9'))
        m = m * (255 - WriteModeProtection(x, y, gSel.writeMode)) / 255;
      if (!m) continue;
      const unsigned char* f = gSel.floating.data() + ((size_t)fy * fw + fx) * bpp;
      if (!t.blends || (a && *a == 0)) {
        if (m >= 128 || (a && *a == 0)) t.Put(x, y, bpp == 3 ? (uint32_t)(f[0] | f[1] << 8 | f[2] << 16) : f[0]);
      } else {
        unsigned char* q = t.data + t.Offset(x, y);
        for (int32_t c = 0; c < bpp; ++c) q[c] = (unsigned char)((f[c] * m + q[c] * (255 - m) + 127) / 255);
      }
      if (a && *a < m) *a = (unsigned char)m;
    }
  }
}

// On a layer the selection may go anywhere on the picture: the layer grows to take the
// picture in for the length of the lift (LayerGrowth.h), and is cut back to what it shows
// when the selection is put down or taken back.
void GrowLayerForLift() {
  if (gSel.picture && TargetPlane(gSel.picture).kind == kPlaneLayer && GrowCurrentLayerForStroke(gSel.picture))
    gSel.grown = true;
}

void FitLayerAfterLift() {
  if (!gSel.grown) return;
  gSel.grown = false;
  if (gSel.picture == gCurrentPicture) FitCurrentLayerToContent(gSel.picture);
}

// Keeps the plane as it is now, to render the floating pixels over (false without memory).
bool KeepPlane(const Plane& t, PictHold* s) {
  try {
    s->before.assign(t.data, t.data + t.Bytes());
    if (t.alpha) s->beforeAlpha.assign(t.alpha, t.alpha + t.AlphaBytes());
    else s->beforeAlpha.clear();
  } catch (const std::bad_alloc&) {
    s->before.clear();
    s->beforeAlpha.clear();
    return false;
  }
  s->kind = t.kind;
  s->layer = t.layer;
  return true;
}

// ---- cutting the selection out ----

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
  const Plane t = TargetPlane(p);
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
  const Plane t = TargetPlane(gSel.picture);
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

// Lifts the selection: the picture is kept as it is, the selected pixels float.
bool Lift(bool copy) {
  if (gSel.lifted) return true;
  GrowLayerForLift();
  const Plane t = TargetPlane(gSel.picture);
  const SelectionRegion& s = gSel.region;
  std::vector<uint8_t> mask;
  if (!t.data || !KeepPlane(t, &gSel) || !ReadSelected(t, s, &gSel.floating, &mask)) {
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

}  // namespace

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
  if (!gSel.lifted) return true;
  const Plane t = TargetPlane(gSel.picture);
  return t.kind == gSel.kind && t.layer == gSel.layer;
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
  const Plane t = TargetPlane(gCurrentPicture);
  if (!t.data || region->Empty()) return;
  const uint32_t bg = t.background & (t.bits == 24 ? 0xFFFFFFu : t.bits == 8 ? 0xFFu : 1u);
  const int32_t w = region->Width();
  for (int32_t y = region->rect.top; y <= region->rect.bottom; ++y)
    for (int32_t x = region->rect.left; x <= region->rect.right; ++x)
      if (t.Has(x, y) && t.Get(x, y) == bg) region->mask[(size_t)(y - region->rect.top) * w + (x - region->rect.left)] = 0;
}

bool SelectSameColourAt(int32_t x, int32_t y, int32_t mode) {
  const bool made = SelectRegion(SameColourRegion(x, y), mode);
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
  const Plane plane = TargetPlane(gSel.picture);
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
  r = std::move(cut);
  if (gSel.lifted) {
    gSel.floating = std::move(pixels);
    gSel.status = 0;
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

namespace {

// The floating layer put down: its pixels with their weights as the transparency, trimmed
// to what is not wholly transparent, become the layer's image as one undo step; the layer's
// planes first go back to what they were, with no step of their own.
bool CommitLayerFloat() {
  vdatadef* p = gSel.picture;
  const Plane t = TargetPlane(p);
  const SelectionRegion& r = gSel.region;
  Colorpctldef image = {};
  image.flags = CPF_MASK | CPF_MASK8 | ((p->flags & kPictGrey) ? CPF_GREY : 0);
  image.bits = (uint16_t)t.bits;
  image.width = (uint32_t)r.Width();
  image.height = (uint32_t)r.Height();
  if (p != gCurrentPicture || t.bits < 8 || !AllocPictureBits(&image)) return false;
  const int32_t bpp = t.Bpp(), w = r.Width();
  for (int32_t y = 0; y < r.Height(); ++y) {
    std::memcpy(image.pixels + (size_t)y * image.rowBytes, gSel.floating.data() + (size_t)y * w * bpp, (size_t)w * bpp);
    std::memcpy(image.mask + (size_t)y * image.maskRowBytes, r.mask.data() + (size_t)y * w, (size_t)w);
  }
  EdRect placement = r.rect;
  TrimPictureToOpaque(&placement, &image, t.background);
  gSel.shown = false;
  UndoCut();
  Render(gSel.touched);
  FitLayerAfterLift();
  const bool placed =
      TheToolHost.replaceCurrentLayerImage && TheToolHost.replaceCurrentLayerImage(&image, placement.left, placement.top);
  if (!placed) FreePictureBits(&image);
  p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
  SetPickedSelection(false);
  Clear();
  return placed;
}

}  // namespace

bool ClearUnderFloatMask(const EdRect& rect, const uint8_t* mask, bool binarise, uint32_t bandBytes) {
  return ClearUnderMask(TargetPlane(gCurrentPicture), gCurrentPicture, rect, mask, binarise, bandBytes);
}

bool CommitSelection() {
  if (!gSel.picture) return false;
  ShowWholeSelection();
  if (!gSel.lifted) {
    Clear();
    return true;
  }
  if (gSel.layerFloat) return CommitLayerFloat();
  vdatadef* p = gSel.picture;
  if (p->flags & kPictReadOnly) {
    // A picture that may not be edited takes nothing from the selection.
    RevertSelection();
    return true;
  }
  EdRect area = gSel.touched;
  const EdRect whole = PictureRect(p);
  const Plane t = TargetPlane(p);
  if (p == gCurrentPicture && t.data && gSel.before.size() == t.Bytes() &&
      (t.kind == kPlaneLayer || RectIntersect(&whole, &area)) && RectIntersect(&t.rect, &area)) {
    // The undo engine keeps the area as it was before the lift: the kept plane takes back
    // the place cut out, and the changed rows step aside while it saves (outside the area
    // they are as they were).
    UndoCut();
    const bool alpha = t.alpha && gSel.beforeAlpha.size() == t.AlphaBytes();
    const size_t first = (size_t)(area.top - t.rect.top), rows = (size_t)(area.bottom - area.top + 1);
    auto exchange = [&] {
      std::swap_ranges(t.data + first * t.rowBytes, t.data + (first + rows) * t.rowBytes,
                       gSel.before.begin() + first * t.rowBytes);
      if (alpha)
        std::swap_ranges(t.alpha + first * t.alphaRowBytes, t.alpha + (first + rows) * t.alphaRowBytes,
                         gSel.beforeAlpha.begin() + first * t.alphaRowBytes);
    };
    {
      // A layer's planes are saved in the layer's own points.
      LayerPlaneScope scope(t.kind == kPlaneLayer || t.kind == kPlaneAlpha ? p : nullptr);
      EdRect local = area;
      if (scope.Active()) OffsetRect(&local, -t.rect.left, -t.rect.top);
      exchange();
      if (scope.Ready()) {
        BeginUndoStep(kRectSelectTool);
        SaveAreaForUndo(1, &local);
      }
      exchange();
      if (scope.Ready()) PushPixelUndoStep();
    }
    p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
    if (t.kind == kPlaneMask) p->flags |= kPictMaskChanged;
  }
  SetPickedSelection(false);
  Clear();
  return true;
}

void RevertSelection() {
  if (!gSel.picture) return;
  if (gSel.lifted && gSel.picture == gCurrentPicture) {
    EdRect area = gSel.touched;
    const EdRect whole = PictureRect(gSel.picture);
    if (RectIntersect(&whole, &area)) {
      gSel.shown = false;
      UndoCut();
      Render(area);
      RepaintRegion(area);
    }
  }
  SetPickedSelection(false);
  Clear();
}

bool DeleteSelection() {
  if (!SelectionExists()) return false;
  if (!gSel.lifted && !Lift(false)) return false;
  gSel.shown = false;
  EdRect area = gSel.region.rect;
  Grow(&area, gSel.originRect);
  Render(area);
  Grow(&gSel.touched, area);
  return CommitSelection();
}

// The selected pixels with the region as an 8-bit mask, in buffers the caller keeps.
// A 1-bit image keeps its pixels and its mask in bits (a mask bit set from half a grade on);
// the mask and transparency planes give grey images of their levels.
static bool SelectionImage(std::vector<uint8_t>& pixels, std::vector<uint8_t>& mask, Colorpctldef* out) {
  if (!SelectionExists() || !PictureUsable()) return false;
  const vdatadef* p = gSel.picture;
  const Plane t = TargetPlane(p);
  const SelectionRegion& s = gSel.region;
  const int32_t bpp = t.Bpp(), w = s.Width(), h = s.Height();
  std::vector<uint8_t> values, weights;
  if (gSel.lifted) {
    values = gSel.floating;
    weights = s.mask;
  } else if (!ReadSelected(t, s, &values, &weights)) {
    return false;
  }
  // The mask and transparency planes' levels go out as grey pixels of the picture's depth,
  // so that a paste into any plane reads them as the same levels.
  const bool levels = t.kind == kPlaneMask || t.kind == kPlaneAlpha;
  const int32_t outBits = levels ? (p->bits == 24 ? 24 : 8) : t.bits;
  const int32_t outBpp = outBits == 24 ? 3 : 1;
  const bool bitImage = outBits == 1;
  const int32_t rowBytes = bitImage ? ((w + 31) / 32) * 4 : (w * outBpp + 3) & ~3;
  const int32_t maskRow = bitImage ? ((w + 7) / 8 + 3) & ~3 : (w + 3) & ~3;
  try {
    pixels.assign((size_t)rowBytes * h, 0);
    mask.assign((size_t)maskRow * h, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    unsigned char* to = pixels.data() + (size_t)y * rowBytes;
    unsigned char* m = mask.data() + (size_t)y * maskRow;
    if (levels) {
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t v = values[(size_t)y * w + x];
        const uint8_t level = t.bits == 1 ? (v ? 255 : 0) : v;
        for (int32_t c = 0; c < outBpp; ++c) to[x * outBpp + c] = level;
      }
      std::memcpy(m, weights.data() + (size_t)y * w, (size_t)w);
    } else if (!bitImage) {
      std::memcpy(to, values.data() + (size_t)y * w * bpp, (size_t)w * bpp);
      std::memcpy(m, weights.data() + (size_t)y * w, (size_t)w);
    } else {
      for (int32_t x = 0; x < w; ++x) {
        PutBit(to, x, values[(size_t)y * w + x] & 1);
        PutBit(m, x, weights[(size_t)y * w + x] >= 128);
      }
    }
  }
  Colorpctldef image = {};
  const bool grey = outBits == 8 && (levels || (p->flags & kPictGrey));
  image.flags = kPictHasMask | (bitImage ? 0 : kPictMask8) | (grey ? kPictGrey : 0);
  image.bits = (uint16_t)outBits;
  image.width = (uint32_t)w;
  image.height = (uint32_t)h;
  image.rowBytes = rowBytes;
  image.maskRowBytes = maskRow;
  image.planeSize = (uint32_t)(rowBytes * h);
  if (bitImage) image.color1 = 1, image.color0 = 0;
  image.pixels = pixels.data();
  image.mask = mask.data();
  *out = image;
  return true;
}

bool CopySelection() {
  std::vector<uint8_t> pixels, mask;
  Colorpctldef image = {};
  if (!SelectionImage(pixels, mask, &image)) return false;
  if (!PutPictureOnClipboard(image, gSel.name.empty() ? nullptr : gSel.name.c_str())) return false;
  return CommitSelection();
}

namespace {

// The tool in force before command 37, which the selection tool scaling the layer hands back.
int32_t gLayerReturnId = 0;

// A new floating image is coming: a selection tool in force stays to hold it; any other tool
// is asked and, unless it keeps the command, deleted, and the selection tool of selectionId
// is the tool to come (made by the deferred command 11 once the view shows the image).
bool MakeWayForFloat(int32_t command, int32_t selectionId) {
  if (dynamic_cast<PictSel*>(CurrentTool())) return true;
  if (EdBase* tool = CurrentTool()) {
    if (tool->QueryToolChange(command) == 0) return false;
    DestroyCurrentTool();
  }
  ToolEvents.toolId = selectionId;
  ToolEvents.selectionMode = (uint8_t)(selectionId - kRectSelectTool);
  return true;
}

int32_t CurrentSelectionCommand() { return kRectSelectTool + std::min<int32_t>(ToolEvents.selectionMode, 3); }

}  // namespace

bool RepeatSelectionImage() {
  Colorpctldef picture = {};
  if (!SelectionExists() || !SelectionPicture(&picture)) return false;
  const bool madeWay = MakeWayForFloat(CM_RTX_REPEAT_FIGURE, CurrentSelectionCommand());
  const bool floated = madeWay && FloatPictureAsSelection(picture);
  FreePictureBits(&picture);
  if (madeWay) PostDeferredToolCommand(kDeferredMoveTool);
  if (!floated) return false;
  // The copy comes up in the middle of the visible part of the picture.
  const vdatadef* p = gCurrentPicture;
  EdRect visible = PictureRect(p);
  if (TheToolHost.visiblePictRect) {
    EdRect v;
    if (TheToolHost.visiblePictRect(&v) && !EmptyRect(v)) visible = v;
  }
  const EdRect& at = gSel.baseRect;
  const int32_t dx = (visible.left + visible.right - at.left - at.right) / 2;
  const int32_t dy = (visible.top + visible.bottom - at.top - at.bottom) / 2;
  return MoveSelectionTo(dx, dy, false);
}

bool EndStampCallUp() {
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  // The roller's parts are a set of their own: it has no call-up to end.
  if (!stamp || dynamic_cast<PictStampRoller*>(stamp) || !stamp->Stamp().pixels) return false;
  Colorpctldef image = {};
  if (!CopyPicture(&image, &stamp->Stamp())) return false;
  if (!MakeWayForFloat(CM_RTX_END_STAMP_CALL, CurrentSelectionCommand())) {
    FreePictureBits(&image);
    return false;
  }
  ClearLastShape();
  const bool floated = FloatPictureAsSelection(image);
  FreePictureBits(&image);
  PostDeferredToolCommand(kDeferredMoveTool);
  return floated;
}

bool SelectionPicture(Colorpctldef* out) {
  std::vector<uint8_t> pixels, mask;
  Colorpctldef image = {};
  if (!SelectionImage(pixels, mask, &image)) return false;
  return CopyPicture(out, &image);
}

bool CutSelection() {
  if (!SelectionExists()) return false;
  // The copy commits a lifted selection: the region is taken again where it now lies.
  const SelectionRegion region = gSel.region;
  const bool soft = gSel.softEdge;
  if (!CopySelection()) return false;
  if (!SelectRegion(region, kRegionNew)) return false;
  gSel.softEdge = soft;
  return DeleteSelection();
}

bool PasteAsSelection(bool metafileOnly) {
  Colorpctldef clip = {};
  char* name = nullptr;
  if (GetPictureFromClipboard(true, &clip, &name, nullptr, metafileOnly) != kClipReadDone) {
    FreeBlock(name);
    return false;
  }
  const bool ok = FloatPictureAsSelection(clip);
  if (ok && name) gSel.name = name;
  FreeBlock(name);
  FreeClipboardPicture(&clip);
  return ok;
}

namespace {

// A pixel of an image (1, 8 or 24 bits) as the plane takes it: the plane's own depth as it
// is; for the mask and transparency planes its grey level (full colour and palette pixels by
// their luminance, a bit as 0 or 255), a 1-bit mask plane taking a bit from half on.
uint32_t ImagePixelFor(const Plane& t, const Colorpctldef& c, int32_t x, int32_t y, const vdatadef* p) {
  const unsigned char* row = c.pixels + (size_t)y * c.rowBytes;
  const uint32_t raw = c.bits == 24 ? (uint32_t)(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16)
                       : c.bits == 8 ? row[x]
                                     : (uint32_t)GetBit(row, x);
  if (t.kind != kPlaneMask && t.kind != kPlaneAlpha) return raw;
  uint32_t grey = raw ? 255 : 0;
  if (c.bits == 24) {
    grey = (299 * ((raw >> 16) & 0xFF) + 587 * ((raw >> 8) & 0xFF) + 114 * (raw & 0xFF) + 500) / 1000;
  } else if (c.bits == 8) {
    const PalletDef& e = p->palette[raw];
    grey = (c.flags & kPictGrey) ? raw : (299 * e.red + 587 * e.green + 114 * e.blue + 500) / 1000;
  }
  return t.bits == 1 ? (grey >= 128 ? 1 : 0) : grey;
}

}  // namespace

bool FloatPictureAsSelection(const Colorpctldef& clip, const POINT* at) {
  if (!PictureUsable()) return false;
  if (gSel.picture) CommitSelection();
  vdatadef* p = gCurrentPicture;
  const Plane plane = TargetPlane(p);
  const bool greyPlane = plane.kind == kPlaneMask || plane.kind == kPlaneAlpha;
  const bool depth = greyPlane ? (clip.bits == 1 || clip.bits == 8 || clip.bits == 24) : clip.bits == plane.bits;
  if (!depth || clip.width == 0 || clip.height == 0 || !clip.pixels) return false;
  EdRect visible = {0, p->width - 1, 0, p->height - 1};
  if (TheToolHost.visiblePictRect) {
    EdRect v;
    if (TheToolHost.visiblePictRect(&v) && !EmptyRect(v)) visible = v;
  }
  const int32_t bpp = plane.Bpp();
  const int32_t w = (int32_t)clip.width, h = (int32_t)clip.height;
  PictHold s;
  s.picture = p;
  s.originRect = at ? EdRect{at->x, at->x + w - 1, at->y, at->y + h - 1} : CenterPictureInView(w, h, visible);
  s.region.rect = s.originRect;
  s.baseRect = s.originRect;
  try {
    s.floating.resize((size_t)w * h * bpp);
    s.region.mask.assign((size_t)w * h, 255);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool hasMask = (clip.flags & kPictHasMask) && clip.mask && clip.maskRowBytes;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t v = ImagePixelFor(plane, clip, x, y, p);
      for (int32_t c = 0; c < bpp; ++c) s.floating[((size_t)y * w + x) * bpp + c] = (uint8_t)(v >> (8 * c));
      if (!hasMask) continue;
      const unsigned char* m = clip.mask + (size_t)y * clip.maskRowBytes;
      s.region.mask[(size_t)y * w + x] = (clip.flags & kPictMask8) ? m[x] : GetBit(m, x) ? 255 : 0;
    }
  s.lifted = true;
  s.touched = s.originRect;
  StopOutline();
  gSel = std::move(s);
  GrowLayerForLift();
  if (!KeepPlane(TargetPlane(p), &gSel)) {
    ForgetSelection();
    return false;
  }
  Render(gSel.touched);
  RepaintRegion(gSel.touched);
  SetPickedSelection(true);
  StartOutline();
  PublishEditState();
  return true;
}

// ---- changes of the floating pixels ----

namespace {

int32_t FloatWidth() { return gSel.baseRect.right - gSel.baseRect.left + 1; }
int32_t FloatHeight() { return gSel.baseRect.bottom - gSel.baseRect.top + 1; }

// Copies rows of width bytes between planes of two strides.
void CopyRows(uint8_t* to, size_t toStride, const uint8_t* from, size_t fromStride, size_t width, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y) std::memcpy(to + (size_t)y * toStride, from + (size_t)y * fromStride, width);
}

void EndChange() {
  gSel.liftedForChange = false;
  std::vector<uint8_t>().swap(gSel.unchanged);
  std::vector<uint8_t>().swap(gSel.changePixels);
  std::vector<uint8_t>().swap(gSel.changeMask);
}

}  // namespace

bool BeginFloatingChange(FloatingPixelsView* out) {
  if (!SelectionExists() || !PictureUsable()) return false;
  const bool wasLifted = gSel.lifted;
  if (!wasLifted && !Lift(true)) return false;
  gSel.liftedForChange = !wasLifted;
  const int32_t w = FloatWidth(), h = FloatHeight(), bpp = BytesPerPixel(gSel.picture);
  gSel.changeRowBytes = (w * bpp + 3) & ~3;
  gSel.changeMaskRow = (w + 3) & ~3;
  try {
    gSel.unchanged = gSel.floating;
    gSel.changePixels.assign((size_t)gSel.changeRowBytes * h, 0);
    gSel.changeMask.assign((size_t)gSel.changeMaskRow * h, 0);
  } catch (const std::bad_alloc&) {
    EndFloatingChange(false);
    return false;
  }
  CopyRows(gSel.changePixels.data(), gSel.changeRowBytes, gSel.floating.data(), (size_t)w * bpp, (size_t)w * bpp, h);
  CopyRows(gSel.changeMask.data(), gSel.changeMaskRow, gSel.region.mask.data(), (size_t)w, (size_t)w, h);
  out->pixels = gSel.changePixels.data();
  out->mask = gSel.changeMask.data();
  out->width = w;
  out->height = h;
  out->bpp = bpp;
  out->rowBytes = gSel.changeRowBytes;
  out->maskRowBytes = gSel.changeMaskRow;
  out->rect = gSel.region.rect;
  return true;
}

void ShowFloatingChange() {
  if (!SelectionLifted() || gSel.changePixels.empty()) return;
  const int32_t w = FloatWidth(), bpp = BytesPerPixel(gSel.picture);
  CopyRows(gSel.floating.data(), (size_t)w * bpp, gSel.changePixels.data(), gSel.changeRowBytes, (size_t)w * bpp,
           FloatHeight());
  Render(gSel.region.rect);
  Grow(&gSel.touched, gSel.region.rect);
  RepaintRegion(gSel.region.rect);
}

void EndFloatingChange(bool kept) {
  if (!SelectionLifted()) {
    EndChange();
    return;
  }
  if (kept && !gSel.changePixels.empty()) {
    // The change can be taken back: the place before it keeps the pixels and mask it had.
    FloatPlace before = PlaceNow();
    if (!gSel.unchanged.empty()) before.floating = gSel.unchanged;
    const int32_t w = FloatWidth();
    CopyRows(gSel.region.mask.data(), (size_t)w, gSel.changeMask.data(), gSel.changeMaskRow, (size_t)w, FloatHeight());
    ShowFloatingChange();
    // The changed pixels are what a later transform maps: the untransformed ones are gone.
    gSel.transformed = false;
    if (gSel.liftedForChange) gSel.cutOnMove = true;
    gSel.source = FloatPixels{};
    gSel.saved = std::move(before);
    gSel.status = 1;
  } else if (!kept && gSel.liftedForChange) {
    // A copy lifted for nothing: the picture takes its pixels back and the selection lies
    // where it was, unlifted.
    const EdRect area = gSel.touched;
    gSel.shown = false;
    UndoCut();
    Render(area);
    RepaintRegion(area);
    gSel.shown = true;
    // The selection as it was made, not weighed by a layer's transparency.
    if (gSel.origin.size() == gSel.region.mask.size()) gSel.region.mask = std::move(gSel.origin);
    FitLayerAfterLift();
    gSel.lifted = false;
    gSel.before.clear();
    gSel.beforeAlpha.clear();
    gSel.floating.clear();
    gSel.origin.clear();
    gSel.touched = EdRect{0, -1, 0, -1};
    SetPickedSelection(false);
  } else if (!kept && !gSel.unchanged.empty()) {
    gSel.floating = std::move(gSel.unchanged);
    Render(gSel.region.rect);
    RepaintRegion(gSel.region.rect);
  }
  EndChange();
}

namespace {

// The floating pixels kept from before the selection's last change, when they have the
// floating pixels' size.
const std::vector<uint8_t>* KeptEarlier() {
  if (!SelectionLifted() || !dynamic_cast<PictSel*>(CurrentTool()) || !PictureUsable()) return nullptr;
  const FloatPlace& was = gSel.saved;
  const int32_t w = was.baseRect.right - was.baseRect.left + 1, h = was.baseRect.bottom - was.baseRect.top + 1;
  if (w != FloatWidth() || h != FloatHeight() || was.floating.size() != gSel.floating.size()) return nullptr;
  return &was.floating;
}

}  // namespace

bool CanUndoFade() {
  const std::vector<uint8_t>* was = KeptEarlier();
  return was && !was->empty() && *was != gSel.floating;
}

bool KeptEarlierPixels(uint8_t* rows, int32_t rowBytes) {
  const std::vector<uint8_t>* was = KeptEarlier();
  if (!was || was->empty()) return false;
  const size_t width = (size_t)FloatWidth() * BytesPerPixel(gSel.picture);
  CopyRows(rows, (size_t)rowBytes, was->data(), width, width, FloatHeight());
  return true;
}

// ---- transforms ----

int32_t SelectionTransformMode() { return SelectionExists() ? gSel.mode : 0; }

int32_t SelectionTotalAngle() { return SelectionExists() ? gSel.totalAngle : 0; }

int32_t SelectionRingRadius() { return SelectionExists() && gSel.mode == kRotateMode ? gSel.ringRadius : 0; }

bool SetSelectionTransformMode(int32_t command) {
  if (!SelectionExists() || !PictureUsable()) return false;
  gSel.mode = command;
  gSel.totalAngle = 0;
  const EdRect& r = gSel.region.rect;
  gSel.ringRadius = command == kRotateMode ? std::min(std::min(r.right - r.left + 1, r.bottom - r.top + 1) / 8, 30) : 0;
  RepaintRegion(WithHandles(gSel.region.rect));
  return true;
}

Quad SelectionQuad() {
  if (!gSel.transformed) return QuadOfRect(gSel.region.rect);
  Quad q = gSel.quad;
  for (int i = 0; i < 4; ++i) q.x[i] += gSel.dx - gSel.quadDx, q.y[i] += gSel.dy - gSel.quadDy;
  return q;
}

bool TransformSelectionToQuad(const Quad& quad) {
  if (!SelectionExists() || !PictureUsable()) return false;
  if (!gSel.lifted && !Lift(false)) return false;
  NoteTransformStep();
  if (!gSel.transformed) {
    // The untransformed pixels: every later transform maps them anew.
    FloatPixels source;
    source.width = gSel.baseRect.right - gSel.baseRect.left + 1;
    source.height = gSel.baseRect.bottom - gSel.baseRect.top + 1;
    const Plane t = TargetPlane(gSel.picture);
    source.bpp = t.Bpp();
    source.bits = t.bits;
    // The mask and transparency planes, and grey pictures, hold levels.
    source.grey = t.bits == 8 && t.blends;
    source.pixels = gSel.floating;
    source.mask = gSel.region.mask;
    gSel.source = std::move(source);
  }
  FloatPixels out;
  EdRect bounds;
  const vdatadef* p = gSel.picture;
  const bool indexed = gSel.source.bits == 8 && !gSel.source.grey;
  const int32_t colours = p->colourCount ? std::min<int32_t>((int32_t)p->colourCount, 256) : 256;
  if (!MapIntoQuad(gSel.source, quad, &out, &bounds, indexed ? p->palette : nullptr, indexed ? colours : 0)) return false;
  const EdRect old = gSel.region.rect;
  gSel.transformed = true;
  gSel.quad = quad;
  gSel.quadDx = gSel.dx;
  gSel.quadDy = gSel.dy;
  gSel.floating = std::move(out.pixels);
  gSel.region.mask = std::move(out.mask);
  gSel.region.rect = bounds;
  gSel.baseRect = bounds;
  OffsetRect(&gSel.baseRect, -gSel.dx, -gSel.dy);
  EdRect area = old;
  Grow(&area, bounds);
  Render(area);
  Grow(&gSel.touched, area);
  RepaintRegion(WithHandles(area));
  return true;
}

bool ApplyNumericTransform(int answer, int32_t width, int32_t height, int32_t angleDelta) {
  if (!SelectionExists()) return false;
  Quad q = SelectionQuad();
  const EdRect b = QuadBounds(q);
  const int32_t w0 = b.right - b.left + 1, h0 = b.bottom - b.top + 1;
  double cx, cy;
  QuadCentre(q, &cx, &cy);
  bool sized = false;
  if (answer == 1 && (width != 25600 || height != 25600)) {
    const int64_t w = (int64_t)w0 * width / 25600, h = (int64_t)h0 * height / 25600;
    if (w < 1 || h < 1 || w > 9999 || h > 9999) return false;
    q = ScaleQuad(q, cx, cy, width / 25600.0, height / 25600.0);
    sized = true;
  } else if ((answer == 2 || answer == 3) && (width != w0 || height != h0)) {
    if (width < 1 || height < 1 || width > 9999 || height > 9999) return false;
    q = ScaleQuad(q, b.left, b.top, (double)width / w0, (double)height / h0);
    // Fitting the picture puts the selection at its origin.
    if (answer == 2)
      for (int i = 0; i < 4; ++i) q.x[i] -= b.left, q.y[i] -= b.top;
    sized = true;
  }
  if (angleDelta != 0) {
    QuadCentre(q, &cx, &cy);
    q = RotateQuad(q, cx, cy, angleDelta);
  }
  if (!sized && angleDelta == 0) return false;
  // A result wholly off the picture comes to the picture's top-left corner.
  const EdRect nb = QuadBounds(q);
  const EdRect whole = PictureRect(gSel.picture);
  if (!RectsOverlap(&whole, &nb))
    for (int i = 0; i < 4; ++i) q.x[i] -= nb.left, q.y[i] -= nb.top;
  return TransformSelectionToQuad(q);
}

bool RunNumericTransform() {
  if (!SelectionExists() || !PictureUsable() || !TheToolHost.numericTransformDialog) return false;
  const EdRect b = QuadBounds(SelectionQuad());
  int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1, angle = 0;
  const int answer = TheToolHost.numericTransformDialog(&w, &h, &angle);
  if (answer == 0) return false;
  BeginTransformStep();
  const bool done = ApplyNumericTransform(answer, w, h, -angle);
  EndTransformStep();
  return done;
}

int32_t MoveToolHasSteps() {
  if (!SelectionLifted() || !dynamic_cast<PictSel*>(CurrentTool())) return 0;
  return (gSel.status & 1 ? 1 : 0) | (gSel.status & 4 ? 2 : 0);
}

namespace {

// The place before the last step and the place now change places: the step taken back,
// and it can be done again.
void TakeBackTransform() {
  EdRect area = gSel.region.rect;
  Grow(&area, gSel.saved.region.rect);
  ExchangePlace(gSel.saved);
  Render(area);
  Grow(&gSel.touched, area);
  RepaintRegion(gSel.mode ? WithHandles(area) : area);
  gSel.status = 4;
}

// The step taken back is done again, and can be taken back again.
void RedoTransform() {
  TakeBackTransform();
  gSel.status = 1;
}

// The floating pixels are accepted as they lie now (a filter changed them): they are what
// the next transform maps, and the handles give way to moving. A step to take back or to do
// again stays one: its place, too, keeps the pixels it shows as its own.
void AcceptTransform() {
  if (!gSel.lifted) return;
  const EdRect was = gSel.mode ? WithHandles(gSel.region.rect) : gSel.region.rect;
  gSel.mode = 0;
  gSel.ringRadius = 0;
  gSel.transformed = false;
  gSel.source = FloatPixels{};
  gSel.saved.transformed = false;
  gSel.saved.source = FloatPixels{};
  RepaintRegion(was);
  if (auto* tool = dynamic_cast<PictSel*>(CurrentTool())) tool->FollowMoveHints();
}

}  // namespace

bool ForwardCommandToMoveTool(int32_t code) {
  const int32_t steps = MoveToolHasSteps();
  if (code == 0) return steps != 0;
  if (code == 3) {
    if (!SelectionLifted() || !dynamic_cast<PictSel*>(CurrentTool())) return false;
    AcceptTransform();
    return true;
  }
  if ((code != 1 && code != 2) || !(steps & code)) return false;
  if (code == 2) RedoTransform();
  else TakeBackTransform();
  return true;
}

int32_t RotateDragAngle(const Quad& start, double px, double py, double pressX, double pressY, bool shift,
                        int32_t totalAngle) {
  double cx, cy;
  QuadCentre(start, &cx, &cy);
  int32_t angle = NormalizeAngle100(LineAngle100((int32_t)cx, (int32_t)cy, (int32_t)px, (int32_t)py) -
                                    LineAngle100((int32_t)cx, (int32_t)cy, (int32_t)pressX, (int32_t)pressY));
  // Shift: the whole turn since the rotate mode began ends on a multiple of the fixed
  // angle (sixteenths of a degree in the settings).
  const int32_t step = FixedRotationAngle.Get() * 100 / 16;
  if (shift && step > 0) {
    const int32_t total = totalAngle + angle;
    angle = (total + step / 2) / step * step - totalAngle;
  }
  return angle;
}

Quad DragQuad(int32_t mode, const Quad& start, int32_t corner, double px, double py, double pressX, double pressY,
              bool shift, bool* ok, int32_t totalAngle) {
  *ok = true;
  Quad q = start;
  const int32_t opposite = (corner + 2) % 4;
  switch (mode) {
    case kScaleMode: {
      // The opposite corner stays; the grabbed one follows the pointer. Shift, or a quad
      // that is no longer an upright rectangle, keeps the proportions by the smaller factor.
      const double ax = start.x[opposite], ay = start.y[opposite];
      const double sx = start.x[corner] - ax, sy = start.y[corner] - ay;
      double fx = std::fabs(sx) < 1e-9 ? 0 : std::fabs((px - ax) / sx);
      double fy = std::fabs(sy) < 1e-9 ? 0 : std::fabs((py - ay) / sy);
      const bool upright = start.x[0] == start.x[1] && start.x[2] == start.x[3] && start.y[0] == start.y[3] &&
                           start.y[1] == start.y[2];
      if (shift || !upright) fx = fy = std::min(fx, fy);
      // A factor of 0 or beyond 10,000 % is refused, as is a side under one pixel.
      const EdRect b = QuadBounds(start);
      const double w = (b.right - b.left + 1) * fx, h = (b.bottom - b.top + 1) * fy;
      if (fx <= 0 || fy <= 0 || fx > 100 || fy > 100 || w < 1 || h < 1) {
        *ok = false;
        return start;
      }
      return ScaleQuad(start, ax, ay, fx, fy);
    }
    case kRotateMode: {
      double cx, cy;
      QuadCentre(start, &cx, &cy);
      return RotateQuad(start, cx, cy, RotateDragAngle(start, px, py, pressX, pressY, shift, totalAngle));
    }
    case kSlideMode:
    case kTrapezoidMode: {
      // The grabbed corner moves along one side; sliding moves the side's other corner the
      // same way, a trapezoid the opposite way.
      const double dx = px - start.x[corner], dy = py - start.y[corner];
      const bool across = std::fabs(dx) >= std::fabs(dy);
      // Corners 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
      const int32_t partner = across ? 3 - corner : (corner ^ 1);
      const double sign = mode == kSlideMode ? 1 : -1;
      if (across) {
        q.x[corner] += dx;
        q.x[partner] += sign * dx;
      } else {
        q.y[corner] += dy;
        q.y[partner] += sign * dy;
      }
      break;
    }
    default:
      q.x[corner] = px;
      q.y[corner] = py;
      break;
  }
  *ok = QuadIsConvex(q);
  return *ok ? q : start;
}

void DrawTransformHandles() {
  if (!gViewDC || !SelectionExists() || !gSel.mode) return;
  const Quad q = SelectionQuad();
  ShapePoint corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = ShapePoint{(int16_t)std::lround(q.x[i]), (int16_t)std::lround(q.y[i])};
  DrawOutlinePolygon(PolylineOutline({corners[0], corners[1], corners[2], corners[3]}, true));
  // The rotate mode's ring, dotted, about the middle.
  if (const int32_t ring = SelectionRingRadius()) {
    double cx, cy;
    QuadCentre(q, &cx, &cy);
    DrawOutlinePolygon(ArcOutline((int32_t)std::lround(cx), (int32_t)std::lround(cy), ring, ring, 0, 5760, 0,
                                  kOutlineDotted));
  }
  DrawPointHandles(0, 4, corners);
}

void ForgetSelection() {
  StopOutline();
  FitLayerAfterLift();
  if (gSel.layerFloat) LayerLifted = 0;
  gSel = PictHold{};
  PublishEditState();
  SetPickedSelection(false);
}

void ForgetSelectionsOf(const vdatadef* picture) {
  if (!picture) return;
  if (gSel.picture == picture) ForgetSelection();
  ForgetSelectionPolygonOf(picture);
}

void DrawSelectionOutline() {
  if (!SelectionExists() || !gViewDC) return;
  RebuildFloatOutline();
  gSel.outline->SetPosition(gSel.region.rect.left, gSel.region.rect.top);
  gSel.outline->Draw();
}

// ---- the tool ----

int32_t ArrowKeyStep(bool shift, bool ctrl) { return shift && ctrl ? 50 : ctrl ? 10 : shift ? 5 : 1; }

namespace {

// What the held keys do to a selection there to be moved.
const char kCopyKeyHint[] = "ｺﾋﾟｰ";
const char kAddAreaKeyHint[] = "範囲追加";
const char kSpaceRemovesKeyHint[] = "ｽﾍﾟｰｽ:範囲削除";
const char kFixedAngleKeyHint[] = "一定角";
const char kMoveKeyHint[] = "移動";
const char kSimilarKeyHint[] = "相似形";

// The move hints' states: none; a selection (Ctrl copies, Shift adds, Space removes); a
// selection in the rotate mode (Shift moves instead of turning); the drags, whose Shift
// keeps the move level or upright, the turn at whole steps, the scale's proportions.
enum MoveHintState : int32_t {
  kNoMoveHints,
  kSelectionHints,
  kRotateModeHints,
  kMoveDragHints,
  kTurnDragHints,
  kScaleDragHints,
};

// The information window's modes of the move tool: moving (the middle and the distance),
// scaling (the percentage), turning (the angle), the distortions (the corner's offset).
constexpr uint32_t kMoveInfoMode = kInfoSize | kInfoPointer | kInfoDistance | kInfoOffset;
constexpr uint32_t kScaleInfoMode = kInfoSize | kInfoPointer | kInfoPercentPair | kInfoOffset;
constexpr uint32_t kTurnInfoMode = kInfoSize | kInfoPointer | kInfoAngle;
constexpr uint32_t kDistortInfoMode = kInfoSize | kInfoPointer | kInfoOffset;

}  // namespace

void PictSel::DropMoveHints() {
  moveHints_.PopAll();
  moveHintState_ = kNoMoveHints;
}

void PictSel::FollowMoveHints() {
  int32_t state = kNoMoveHints;
  const int32_t mode = SelectionTransformMode();
  if (drag_ == kMoving) state = kMoveDragHints;
  else if (drag_ == kTransforming) state = mode == kRotateMode ? kTurnDragHints : mode == kScaleMode ? kScaleDragHints : kMoveDragHints;
  else if (drag_ == kNoDrag && SelectionExists()) state = mode == kRotateMode ? kRotateModeHints : gSel.layerFloat ? kNoMoveHints : kSelectionHints;
  if (state == moveHintState_) return;
  DropMoveHints();
  moveHintState_ = state;
  switch (state) {
    case kSelectionHints: moveHints_.Push(7, kCopyKeyHint, kAddAreaKeyHint, kSpaceRemovesKeyHint); break;
    case kRotateModeHints: moveHints_.Push(3, kCopyKeyHint, kMoveKeyHint); break;
    case kMoveDragHints: moveHints_.Push(2, nullptr, kAxisKeyHint); break;
    case kTurnDragHints: moveHints_.Push(2, nullptr, kFixedAngleKeyHint); break;
    case kScaleDragHints: moveHints_.Push(2, nullptr, kSimilarKeyHint); break;
    default: break;
  }
}

void PictSel::ShowMoveInfo(double percent, int32_t angle) {
  const Quad q = SelectionQuad();
  const EdRect b = QuadBounds(q);
  InfoMeasurements& m = CurrentInfoMeasurements();
  double cx, cy;
  QuadCentre(q, &cx, &cy);
  if (m.mode == kMoveInfoMode) {
    m.dx = (int32_t)std::floor(cx), m.dy = (int32_t)std::floor(cy);
    m.distance = HypotInt(gSel.dx - startDx_, gSel.dy - startDy_);
  } else if (m.mode == kDistortInfoMode) {
    m.dx = ToolEvents.pictX - anchor_.x, m.dy = ToolEvents.pictY - anchor_.y;
  }
  m.percent = (int32_t)std::lround(percent);
  m.angle = angle;
  const int32_t w = std::min(b.right - b.left + 1, 0xFFFF), h = std::min(b.bottom - b.top + 1, 0xFFFF);
  m.size = w << 16 | h;
  InvalidateInfoValues();
}

PictSel::PictSel(int32_t id) {
  toolId = id;
  idleShortcutMask = 0x3F;
  activeShortcutMask = 0x1A;
  InstallSelectionHooks();
  if (SelectionExists()) StartOutline();
  const uint32_t guides[] = {kGuideBoxSelect, kGuideFreeSelect, kGuidePolygonSelect, kGuideSameColourSelect};
  if (id >= kRectSelectTool && id <= kSameColourSelectTool) ShowGuide(guides[id - kRectSelectTool]);
  if (id == kFreeSelectTool) hints_.Push(1, kSnugKeyHint);
  else if (id == kRectSelectTool || id == kPolygonSelectTool) hints_.Push(1, kSameStartKeyHint);
  FollowMoveHints();
}

POINT PictSel::ShiftLocked(POINT at) const {
  if (regionMode_ != kRegionNew || !(ToolEvents.modifiers & kToolModShift)) return at;
  if (toolId == kRectSelectTool) {
    const LONG side = std::max(std::abs(at.x - anchor_.x), std::abs(at.y - anchor_.y));
    return POINT{anchor_.x + (at.x < anchor_.x ? -side : side), anchor_.y + (at.y < anchor_.y ? -side : side)};
  }
  if (toolId == kPolygonSelectTool && !path_.empty()) {
    const POINT from = path_.back();
    return std::abs(at.x - from.x) < std::abs(at.y - from.y) ? POINT{from.x, at.y} : POINT{at.x, from.y};
  }
  return at;
}

PictSel::~PictSel() {
  DropCarried();
  if (!gSel.picture) return;
  if (keepSelection_ && (!gSel.lifted || keepLifted_)) StopOutline();
  else CommitSelection();
}

void PictSel::DrawRubberBand() {
  if (toolId == kFreeSelectTool || toolId == kPolygonSelectTool) {
    std::vector<ShapePoint> line;
    for (const POINT& p : path_) line.push_back(ShapePoint{(int16_t)p.x, (int16_t)p.y});
    if (toolId == kPolygonSelectTool && !path_.empty() && (path_.back().x != last_.x || path_.back().y != last_.y))
      line.push_back(ShapePoint{(int16_t)last_.x, (int16_t)last_.y});
    if (line.size() >= 2) DrawOutlinePolygon(PolylineOutline(line));
  } else {
    DrawOutlinePolygon(RectOutline(anchor_.x, anchor_.y, last_.x, last_.y));
  }
}

// The selection's offset for the pointer at `at` in a move drag. Shift keeps the move level
// or upright, along the longer way from the press.
POINT PictSel::MovedOffset(POINT at) const {
  int32_t dx = at.x - anchor_.x, dy = at.y - anchor_.y;
  if (ToolEvents.modifiers & kToolModShift) (std::abs(dx) >= std::abs(dy) ? dy : dx) = 0;
  return POINT{startDx_ + dx, startDy_ + dy};
}

int32_t PictSel::OnButton() {
  const int32_t rc = Button();
  FinishReturn();
  FollowMoveHints();
  return rc;
}

void PictSel::FinishReturn() {
  if (returnCommand_ <= 0 || SelectionExists()) return;
  const int32_t command = returnCommand_;
  returnCommand_ = -1;
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(command);
}

int32_t PictSel::Button() {
  const int32_t code = ToolEvents.eventCode;
  const POINT at = drag_ == kOutlining ? ShiftLocked(POINT{ToolEvents.pictX, ToolEvents.pictY})
                                       : POINT{ToolEvents.pictX, ToolEvents.pictY};
  if (toolId == kPolygonSelectTool && drag_ == kOutlining) {
    if (scrolling_) {
      // Ctrl held: a drag scrolls the view and adds no corner.
      if (code & 1) {
        scrollX_ = ToolEvents.viewX, scrollY_ = ToolEvents.viewY;
        scrollAnchored_ = true;
      } else if (code & 8) {
        scrollAnchored_ = false;
      }
      return 0;
    }
    if (code == kToolLeftDoubleClick) {
      FinishPolygon();
      return 1;
    }
    if (code == kToolRightDown) {
      // A right click takes the last corner back; with none left the polygon is given up.
      if (bandDrawn_) DrawRubberBand();
      bandDrawn_ = false;
      if (path_.size() > 1) {
        path_.pop_back();
        StoreLastClick(path_.back().x, path_.back().y);
        DrawRubberBand();
        bandDrawn_ = true;
        return 0;
      }
      EndInput();
      return -1;
    }
    if (code == kToolLeftDown) {
      if (bandDrawn_) DrawRubberBand();
      if (path_.back().x != at.x || path_.back().y != at.y) {
        path_.push_back(at);
        StoreLastClick(at.x, at.y);
      }
      last_ = at;
      DrawRubberBand();
      bandDrawn_ = true;
      return 1;
    }
    return code == kToolLeftUp ? 1 : 0;
  }
  if (code == kToolLeftDown || code == kToolLeftDoubleClick) {
    if (!PictureUsable() || drag_ != kNoDrag) return 0;
    // The hints of the drag or the input this press begins take the selection's place.
    DropMoveHints();
    const bool shift = (ToolEvents.modifiers & kToolModShift) != 0;
    const bool space = (::GetKeyState(VK_SPACE) & 0x8000) != 0;
    regionMode_ = shift ? kRegionAdd : space ? kRegionSubtract : kRegionNew;
    flags |= kToolInputActive;
    anchor_ = last_ = at;
    if (SelectionTransformMode()) {
      // A handle of the transform modes reshapes the selection.
      const Quad q = SelectionQuad();
      ShapePoint corners[4];
      for (int i = 0; i < 4; ++i) corners[i] = ShapePoint{(int16_t)std::lround(q.x[i]), (int16_t)std::lround(q.y[i])};
      handle_ = HitTestPoint(4, corners, 0);
      if (handle_ >= 0) {
        drag_ = kTransforming;
        BeginTransformStep();
        startQuad_ = q;
        const int32_t mode = SelectionTransformMode();
        ResetInfoWindow(mode == kScaleMode ? kScaleInfoMode : mode == kRotateMode ? kTurnInfoMode : kDistortInfoMode);
        ShowMoveInfo(100, NormalizeAngle100(36000 - gSel.totalAngle));
        return 1;
      }
    }
    if (regionMode_ == kRegionNew && SelectionExists() && gSel.region.Contains(at.x, at.y) &&
        SelectionTransformMode() == kRotateMode) {
      // In the rotate mode a press inside the selection turns it, but within the ring about
      // its middle it moves it.
      const Quad q = SelectionQuad();
      double cx, cy;
      QuadCentre(q, &cx, &cy);
      if (std::hypot(at.x + 0.5 - cx, at.y + 0.5 - cy) > SelectionRingRadius()) {
        drag_ = kTransforming;
        handle_ = -1;
        BeginTransformStep();
        if (!gSel.lifted) Lift((ToolEvents.modifiers & kToolModCtrl) != 0);
        startQuad_ = q;
        dragAngle_ = 0;
        ResetInfoWindow(kTurnInfoMode);
        ShowMoveInfo(0, NormalizeAngle100(36000 - gSel.totalAngle));
        return 1;
      }
    }
    if (regionMode_ == kRegionNew && SelectionExists() && gSel.region.Contains(at.x, at.y)) {
      drag_ = kMoving;
      BeginTransformStep();
      copy_ = (ToolEvents.modifiers & kToolModCtrl) != 0;
      startDx_ = gSel.dx;
      startDy_ = gSel.dy;
      ResetInfoWindow(kMoveInfoMode);
      ShowMoveInfo();
      // The outline waits for the drop unless the move mode keeps it ("輪郭付き").
      if (!OutlineKeptInDrags()) StopOutline();
      // The drag may take the selection into another picture's view, but not a floating
      // layer or a part of the mask or transparency plane.
      const PlaneKind kind = TargetPlane(gSel.picture).kind;
      if (!gSel.layerFloat && (kind == kPlanePixels || kind == kPlaneLayer)) flags |= kToolEndsOnOtherView;
      return 1;
    }
    // A press outside a lifted selection puts it down first.
    if (SelectionLifted()) CommitSelection();
    // A rectangle or a polygon started with Ctrl starts where the last figure was clicked.
    POINT start = at;
    if (toolId == kRectSelectTool || toolId == kPolygonSelectTool) {
      int32_t sx = at.x, sy = at.y;
      ConnectToLastClick(&sx, &sy);
      start = POINT{sx, sy};
      anchor_ = last_ = start;
    }
    if (toolId == kSameColourSelectTool) {
      if (!SelectSameColourAt(at.x, at.y, regionMode_) && regionMode_ == kRegionNew) CommitSelection();
      flags &= ~kToolInputActive;
      return 1;
    }
    if (toolId == kPolygonSelectTool) {
      // The first click starts the polygon; later clicks add points, a double-click closes.
      if (drag_ == kNoDrag) {
        drag_ = kOutlining;
        // Ctrl scrolls; Shift keeps a new polygon's sides level or upright.
        hints_.Push(regionMode_ == kRegionNew ? 3 : 1, kScrollKeyHint, kAxisKeyHint);
        inputHints_ = true;
        ResetInfoWindow(kPolygonInfoMode);
        ShowOutlineInfo(start);
        path_.assign(1, start);
        last_ = start;
        bandDrawn_ = true;
        DrawRubberBand();
      }
      return 1;
    }
    drag_ = kOutlining;
    // Shift makes a new rectangle square.
    if (toolId == kRectSelectTool && regionMode_ == kRegionNew) {
      hints_.Push(2, nullptr, kSquareKeyHint);
      inputHints_ = true;
    }
    if (toolId == kRectSelectTool) {
      ToolEvents.anchorX = start.x, ToolEvents.anchorY = start.y;
      ResetInfoWindow(kInfoPointer | kInfoOffset);
    }
    path_.assign(1, start);
    pathSteps_ = 0;
    bandDrawn_ = true;
    DrawRubberBand();
    return 1;
  }
  if (code == kToolLeftUp && drag_ != kNoDrag) {
    if (drag_ == kMoving) {
      ShowWholeSelection();
      // The drop point, when the pointer went on from the last move (or the drag came from
      // another view).
      const POINT to = MovedOffset(at);
      if (SelectionExists() && (to.x != gSel.dx || to.y != gSel.dy)) MoveSelectionTo(to.x, to.y, copy_);
    }
    // A turn adds to the whole turn of the rotate mode.
    if (drag_ == kTransforming && SelectionTransformMode() == kRotateMode && gSel.stepTaken)
      gSel.totalAngle = NormalizeAngle100(gSel.totalAngle + dragAngle_);
    if (drag_ == kMoving && SelectionExists()) {
      // Dropped wholly off the picture it could be neither seen nor grabbed again: it goes
      // back to where the drag began.
      EdRect on = gSel.region.rect;
      const EdRect whole = PictureRect(gSel.picture);
      if (!RectIntersect(&whole, &on)) MoveSelectionTo(startDx_, startDy_, copy_);
    }
    if (drag_ == kOutlining) {
      if (bandDrawn_) DrawRubberBand();
      bandDrawn_ = false;
      last_ = at;
      if (toolId == kFreeSelectTool) {
        if (path_.back().x != at.x || path_.back().y != at.y) AddLassoPoint(at);
        // A path of three steps or fewer selects nothing. Ctrl at the release fits the new
        // area snugly to what differs from the background colour (not when subtracting).
        if (pathSteps_ > 3) {
          SelectionRegion region = PolygonRegion(path_);
          if ((ToolEvents.modifiers & kToolModCtrl) && regionMode_ != kRegionSubtract) LeaveOutBackground(&region);
          if (!SelectRegion(region, regionMode_) && regionMode_ == kRegionNew) CommitSelection();
        } else if (regionMode_ == kRegionNew) {
          CommitSelection();
        }
      } else if (anchor_.x == at.x && anchor_.y == at.y) {
        // A click outside the selection puts it down.
        if (regionMode_ == kRegionNew) CommitSelection();
      } else {
        SelectRegion(RectRegion(anchor_.x, anchor_.y, at.x, at.y), regionMode_);
      }
      EdRect band = {(int32_t)anchor_.x, (int32_t)anchor_.x, (int32_t)anchor_.y, (int32_t)anchor_.y};
      for (const POINT& q : path_) Grow(&band, EdRect{(int32_t)q.x, (int32_t)q.x, (int32_t)q.y, (int32_t)q.y});
      Grow(&band, EdRect{(int32_t)at.x, (int32_t)at.x, (int32_t)at.y, (int32_t)at.y});
      if (toolId == kFreeSelectTool) RepaintRegion(band);
    }
    EndInput();
    return 1;
  }
  return 0;
}

// A lasso stops growing at its step limit: the rest of the drag is left out until the
// release closes it.
bool PictSel::AddLassoPoint(POINT at) {
  const int64_t step = LassoStep(path_.back(), at);
  if (pathSteps_ + step > kLassoStepLimit) {
    pathSteps_ = kLassoStepLimit;  // full: nothing more joins it
    return false;
  }
  pathSteps_ += step;
  path_.push_back(at);
  return true;
}

void PictSel::FinishPolygon() {
  if (bandDrawn_) DrawRubberBand();
  bandDrawn_ = false;
  EdRect band = {0, -1, 0, -1};
  for (const POINT& q : path_) Grow(&band, EdRect{(int32_t)q.x, (int32_t)q.x, (int32_t)q.y, (int32_t)q.y});
  if (path_.size() >= 3) {
    SelectRegion(PolygonRegion(path_), regionMode_);
    RememberSelectionPolygon(path_);
  }
  else if (regionMode_ == kRegionNew) CommitSelection();
  RepaintRegion(band);
  EndInput();
}

void PictSel::OnModifierKeys(uint32_t bits) {
  if ((bits & kToolModCtrl) && !scrolling_ && toolId == kPolygonSelectTool && drag_ == kOutlining) {
    scrolling_ = true;
    scrollAnchored_ = false;
  } else if (!(bits & kToolModCtrl) && scrolling_) {
    scrolling_ = scrollAnchored_ = false;
  }
}

void PictSel::EndInput() {
  if (drag_ == kMoving) {
    ShowWholeSelection();
    if (SelectionExists()) {
      StartOutline();
      RepaintRegion(gSel.region.rect);  // with the outline
    }
  }
  if (drag_ == kMoving || drag_ == kTransforming) EndTransformStep();
  flags &= ~kToolEndsOnOtherView;
  DropCarried();
  scrolling_ = scrollAnchored_ = false;
  if (inputHints_) hints_.Pop();
  inputHints_ = false;
  drag_ = kNoDrag;
  path_.clear();
  flags &= ~kToolInputActive;
}

void PictSel::OnMouseMove() {
  const POINT at = drag_ == kOutlining && toolId != kFreeSelectTool ? ShiftLocked(POINT{ToolEvents.pictX, ToolEvents.pictY})
                                                                    : POINT{ToolEvents.pictX, ToolEvents.pictY};
  if (toolId == kPolygonSelectTool && drag_ == kOutlining) {
    if (scrolling_) {
      if (scrollAnchored_ && (ToolEvents.eventCode & 1) && TheToolHost.scrollActiveViewBy) {
        TheToolHost.scrollActiveViewBy(scrollX_ - ToolEvents.viewX, scrollY_ - ToolEvents.viewY);
        scrollX_ = ToolEvents.viewX, scrollY_ = ToolEvents.viewY;
      }
      return;
    }
    if (at.x == last_.x && at.y == last_.y) return;
    if (bandDrawn_) DrawRubberBand();
    last_ = at;
    DrawRubberBand();
    bandDrawn_ = true;
    ShowOutlineInfo(at);
    return;
  }
  if (!(ToolEvents.eventCode & 1) || drag_ == kNoDrag) return;
  if (drag_ == kMoving) {
    const POINT to = MovedOffset(at);
    MoveSelectionTo(to.x, to.y, copy_, LimitedDragDisplay() ? &at : nullptr);
    ShowMoveInfo();
    return;
  }
  if (drag_ == kTransforming) {
    if (at.x == last_.x && at.y == last_.y) return;
    last_ = at;
    bool ok = false;
    // The grabbed corner follows the pointer's pixel on its own side: corners lie on
    // pixel edges (0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right).
    const double px = at.x + (handle_ >= 2 ? 1 : 0), py = at.y + (handle_ == 1 || handle_ == 2 ? 1 : 0);
    const bool shift = (ToolEvents.modifiers & kToolModShift) != 0;
    const Quad q = DragQuad(SelectionTransformMode(), startQuad_, handle_, px, py, anchor_.x, anchor_.y, shift, &ok,
                            gSel.totalAngle);
    if (SelectionTransformMode() == kRotateMode)
      dragAngle_ = RotateDragAngle(startQuad_, px, py, anchor_.x, anchor_.y, shift, gSel.totalAngle);
    if (ok && TransformSelectionToQuad(q)) {
      const EdRect from = QuadBounds(startQuad_), to = QuadBounds(q);
      const int32_t fromWidth = from.right - from.left + 1;
      ShowMoveInfo(fromWidth > 0 ? 100.0 * (to.right - to.left + 1) / fromWidth : 100,
                   NormalizeAngle100(36000 - gSel.totalAngle - dragAngle_));
    }
    return;
  }
  if (toolId == kFreeSelectTool) {
    if (path_.back().x == at.x && path_.back().y == at.y) return;
    if (pathSteps_ + LassoStep(path_.back(), at) > kLassoStepLimit) {
      pathSteps_ = kLassoStepLimit;
      return;
    }
    // The new piece of the line: the whole line drawn again erases it with the rest.
    DrawOutlinePolygon(PolylineOutline({ShapePoint{(int16_t)path_.back().x, (int16_t)path_.back().y},
                                        ShapePoint{(int16_t)at.x, (int16_t)at.y}}));
    AddLassoPoint(at);
    return;
  }
  if (bandDrawn_) DrawRubberBand();
  last_ = at;
  DrawRubberBand();
  bandDrawn_ = true;
  if (toolId == kRectSelectTool) UpdateInfoMeasurements();
}

// The polygon's last side as the lines tool shows it: its width and height counted in
// pixels, its length and direction, and the points it may still take.
void PictSel::ShowOutlineInfo(POINT at) {
  const POINT from = path_.empty() ? at : path_.back();
  ToolEvents.anchorX = from.x, ToolEvents.anchorY = from.y;
  UpdateInfoMeasurements();
  InfoMeasurements& m = CurrentInfoMeasurements();
  ++m.dx, ++m.dy;
  m.size = kPolygonPointLimit - (int32_t)path_.size();
}

int32_t PictSel::OnKey() {
  const int32_t rc = Key();
  FinishReturn();
  FollowMoveHints();
  return rc;
}

int32_t PictSel::Key() {
  if (ToolEvents.modifiers & kToolKeyEvent) {
    switch (ToolEvents.key) {
      case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: {
        if (!SelectionExists() || drag_ != kNoDrag) return 0;
        const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const int32_t step = ArrowKeyStep((::GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl);
        const int32_t k = ToolEvents.key;
        const int32_t dx = k == VK_LEFT ? -step : k == VK_RIGHT ? step : 0;
        const int32_t dy = k == VK_UP ? -step : k == VK_DOWN ? step : 0;
        BeginTransformStep();
        if (SelectionTransformMode() == kRotateMode) {
          // In the rotate mode the arrows turn the selection about its middle by the step
          // in whole degrees (Ctrl keeps the source where a first turn lifts it).
          if (!gSel.lifted) Lift(ctrl);
          const Quad q = SelectionQuad();
          double cx, cy;
          QuadCentre(q, &cx, &cy);
          if (TransformSelectionToQuad(RotateQuad(q, cx, cy, (dy ? dy : dx) * 100)))
            gSel.totalAngle = NormalizeAngle100(gSel.totalAngle + (dy ? dy : dx) * 100);
        } else {
          // A step that would take the selection wholly off the picture is not made; Ctrl
          // leaves the source where it was.
          EdRect moved = gSel.region.rect;
          OffsetRect(&moved, dx, dy);
          const EdRect whole = PictureRect(gCurrentPicture);
          if (RectsOverlap(&whole, &moved)) MoveSelectionTo(gSel.dx + dx, gSel.dy + dy, ctrl);
        }
        EndTransformStep();
        return 0;
      }
      case VK_RETURN:
        if (toolId == kPolygonSelectTool && drag_ == kOutlining) FinishPolygon();
        else CommitSelection();
        return 0;
      case VK_ESCAPE:
        Cancel();
        return 0;
      case VK_DELETE:
        CutSelection();
        return 0;
      default:
        break;
    }
  }
  return EdBase::OnKey();
}

int32_t PictSel::QueryToolChange(int32_t command) {
  if (command == toolId) return 0;
  // Another selection tool takes the selection over as it is; any other tool commits it.
  if (command >= kRectSelectTool && command <= kSameColourSelectTool) {
    if (SelectionLifted()) CommitSelection();
    keepSelection_ = true;
    return -1;
  }
  // The mask commands take the selection as it is into the mask.
  if (command == kMaskAddSelection || command == kMaskRemoveSelection || command == kMaskOutsideSelection) {
    if (drag_ != kNoDrag) EndInput();
    return -1;
  }
  // The stamp presses the selection's pixels and leaves the selection as it is, lifted or
  // not.
  if (command == kStampTool) {
    if (drag_ != kNoDrag) EndInput();
    keepSelection_ = keepLifted_ = true;
    return -1;
  }
  Commit();
  return -1;
}

void PictSel::DrawFeedback(const EdRect*) {
  // A move drag shows no outline or frame, unless the move mode keeps the outline.
  if (drag_ == kMoving && !OutlineKeptInDrags()) return;
  DrawSelectionOutline();
  DrawTransformHandles();
  if (drag_ == kOutlining && bandDrawn_) DrawRubberBand();
}

void PictSel::Commit() {
  if (drag_ != kNoDrag) EndInput();
  CommitSelection();
}

void PictSel::CancelAll() {
  Commit();
  FinishReturn();
}

void PictSel::FlushPending() {
  if (SelectionLifted()) CommitSelection();
  EdBase::FlushPending();
}

void PictSel::Cancel() {
  if (drag_ == kOutlining && bandDrawn_) DrawRubberBand();
  bandDrawn_ = false;
  EndInput();
  RevertSelection();
  FinishReturn();
  // The keys no longer act on a selection that went.
  FollowMoveHints();
}

void PictSel::OnViewDeactivate() {
  DropCarried();
  const bool carry = drag_ == kMoving && (flags & kToolEndsOnOtherView) && SelectionExists();
  std::vector<uint8_t> pixels, mask;
  Colorpctldef image = {};
  if (carry && SelectionImage(pixels, mask, &image) && CopyPicture(&carried_, &image)) {
    const vdatadef* p = gSel.picture;
    if (p->bits == 8 && !(p->flags & kPictGrey)) {
      const uint32_t n = p->colourCount ? std::min<uint32_t>(p->colourCount, 256) : 256;
      carriedPalette_.assign(p->palette, p->palette + n);
    }
    carriedAt_ = POINT{gSel.baseRect.left + startDx_, gSel.baseRect.top + startDy_};
    // The picture it leaves is as it was before the lift.
    ShowWholeSelection();
    RevertSelection();
    return;
  }
  carried_ = Colorpctldef{};
  if (drag_ != kNoDrag) EndInput();
  if (gSel.picture && gSel.picture == gCurrentPicture) CommitSelection();
  else ForgetSelection();
}

void PictSel::OnViewActivate() {
  if (!carried_.pixels) return;
  if (drag_ != kMoving || !PictureUsable()) {
    DropCarried();
    return;
  }
  // In this picture's depth and palette (the mask and transparency planes take grey levels
  // of any depth themselves).
  const PlaneKind kind = TargetPlane(gCurrentPicture).kind;
  Colorpctldef converted = {};
  const bool convert = kind == kPlanePixels || kind == kPlaneLayer;
  if (convert && !ConvertPictureForTarget(carried_, (uint32_t)carriedPalette_.size(),
                                          carriedPalette_.empty() ? nullptr : carriedPalette_.data(), &converted)) {
    EndInput();
    return;
  }
  const bool floated = FloatPictureAsSelection(convert ? converted : carried_, &carriedAt_);
  if (convert) FreeClipboardPicture(&converted);
  DropCarried();
  if (!floated) {
    EndInput();
    return;
  }
  // The drag goes on here from where it lay when it began.
  startDx_ = startDy_ = 0;
  copy_ = false;
  BeginTransformStep();
}

void PictSel::DropCarried() {
  if (carried_.pixels) FreePictureBits(&carried_);
  carried_ = Colorpctldef{};
  carriedPalette_.clear();
}

bool PictSel::WantsContextMenu() { return drag_ == kNoDrag; }

int32_t PictSel::GetContextMenuIndex() { return MenuMode() == 2 ? 2 : 3; }

EdBase* MakeSelectTool(int32_t id) { return new PictSel(id); }


void StartMoveToolOverFloat(bool layerScaling) {
  auto* tool = dynamic_cast<PictSel*>(CurrentTool());
  if (!tool) {
    DestroyCurrentTool();
    const int32_t id = ToolEvents.toolId;
    ToolEvents.toolId = id >= kRectSelectTool && id <= kSameColourSelectTool ? id : CurrentSelectionCommand();
    tool = new PictSel(ToolEvents.toolId);
    SetCurrentTool(tool);
  }
  if (layerScaling && SelectionExists() && gSel.layerFloat) {
    SetSelectionTransformMode(kScaleMode);
    tool->ReturnTo(gLayerReturnId);
    LayerLifted = 1;
  }
  tool->FollowMoveHints();
}

bool StartLayerTransform() {
  vdatadef* p = gCurrentPicture;
  const Plane t = TargetPlane(p);
  if (t.kind != kPlaneLayer || LayerLifted) return false;
  const int32_t previous = ToolEvents.toolId;
  if (EdBase* tool = CurrentTool()) {
    if (tool->QueryToolChange(CM_RTX_LAYER_TRANSFORM) == 0) return false;
    DestroyCurrentTool();
  }
  if (gSel.picture) CommitSelection();
  ToolEvents.toolId = CurrentSelectionCommand();
  PictHold s;
  s.picture = p;
  s.region.rect = t.rect;
  try {
    s.region.mask.assign((size_t)s.region.Width() * s.region.Height(), 255);
  } catch (const std::bad_alloc&) {
    return false;
  }
  StopOutline();
  gSel = std::move(s);
  if (!Lift(false)) {
    ForgetSelection();
    return false;
  }
  gSel.layerFloat = true;
  LayerLifted = 1;
  StartOutline();
  PublishEditState();
  // The selection tool takes the layer into scaling once the view shows it lifted.
  const bool selecting = previous >= kRectSelectTool && previous <= kSameColourSelectTool;
  gLayerReturnId = selecting ? 0 : previous;
  PostDeferredToolCommand(kDeferredLayerScaling);
  return true;
}

// Command 5: a part of the library becomes a floating selection named after it. The tool in
// force gives way only once a part is chosen.
bool CallPartAsSelection() {
  if (!PictureUsable()) return false;
  Colorpctldef part = {};
  char* name = nullptr;
  HWND owner = GetActiveWindow();
  if (!SelectLibraryPart(owner, &part, kPartsChoose, &name, nullptr, nullptr, 0)) return false;
  const bool madeWay = MakeWayForFloat(CM_RTX_PARTS_CALL, kRectSelectTool);
  const bool ok = madeWay && FloatPictureAsSelection(part);
  if (ok && name) gSel.name = name;
  FreePictureBits(&part);
  FreeBlock(name);
  if (madeWay) PostDeferredToolCommand(kDeferredMoveTool);
  return ok;
}

// Commands 29 (a part), 10048 (a tile) and 10049 (a pen tip): the selected pixels go into
// a library.
bool RegisterSelectionAsPart(int32_t command) {
  Colorpctldef image = {};
  if (!SelectionPicture(&image)) return false;
  if (command == CM_RTX_TILE_FROM_FLOAT) RegisterFloatAsTexture(&image);
  else if (command == CM_RTX_PEN_FROM_FLOAT) RegisterFloatAsPenTip(&image);
  else {
    // The part is offered under the selection's own name when it has one.
    char name[64] = {};
    gSel.name.copy(name, sizeof name - 1);
    char* given = name;
    SelectLibraryPart(GetActiveWindow(), &image, 0, &given, nullptr, nullptr, 0);
  }
  FreePictureBits(&image);
  return true;
}

// The selection takes a new extent: its mask over rect and, when lifted, the floating
// pixels there (rows of the rectangle's width). One that is not lifted keeps only what lies
// on the picture. False when nothing would be left.
bool ReshapeSelection(const EdRect& rect, std::vector<uint8_t> mask, std::vector<uint8_t> pixels) {
  if (!SelectionExists()) return false;
  const EdRect old = gSel.region.rect;
  const EdRect was = gSel.mode ? WithHandles(old) : old;
  SelectionRegion next;
  next.rect = rect;
  next.mask = std::move(mask);
  if (!gSel.lifted) {
    EdRect on = rect;
    const EdRect whole = PictureRect(gSel.picture);
    if (!RectIntersect(&whole, &on)) return false;
    SelectionRegion clipped;
    clipped.rect = on;
    clipped.mask.resize((size_t)clipped.Width() * clipped.Height());
    for (int32_t y = on.top; y <= on.bottom; ++y)
      std::memcpy(clipped.mask.data() + (size_t)(y - on.top) * clipped.Width(),
                  next.mask.data() + (size_t)(y - rect.top) * next.Width() + (on.left - rect.left), (size_t)clipped.Width());
    clipped = TrimmedRegion(clipped);
    if (clipped.Empty()) return false;
    gSel.region = std::move(clipped);
    RepaintRegion(was);
    RepaintRegion(gSel.mode ? WithHandles(gSel.region.rect) : gSel.region.rect);
    return true;
  }
  gSel.region = std::move(next);
  gSel.floating = std::move(pixels);
  gSel.status = 0;  // the earlier place no longer fits these pixels
  gSel.baseRect = rect;
  OffsetRect(&gSel.baseRect, -gSel.dx, -gSel.dy);
  // The reshaped pixels are the base of the next transform.
  gSel.transformed = false;
  gSel.source = FloatPixels{};
  EdRect area = old;
  Grow(&area, rect);
  Render(area);
  Grow(&gSel.touched, area);
  RepaintRegion(area);
  RepaintRegion(was);
  return true;
}

bool WidenSelection(int32_t amount, uint32_t edgeValue) {
  if (!SelectionExists() || !PictureUsable() || amount == 0) return false;
  const vdatadef* p = gSel.picture;
  const SelectionRegion& r = gSel.region;
  if (r.Width() + 2 * amount < 1 || r.Height() + 2 * amount < 1) return false;
  EdgeImage in, out;
  in.width = r.Width(), in.height = r.Height(), in.bpp = BytesPerPixel(p);
  in.mask = r.mask;
  // Not lifted, the new edge shows the picture's own pixels: every selected pixel counts fully.
  if (gSel.lifted) in.pixels = gSel.floating;
  else
    for (uint8_t& m : in.mask)
      if (m) m = 255;
  // Indexed pictures take a pixel or leave it: their edges are not graded.
  if (!TargetPlane(p).blends) edgeValue = 100;
  const bool ok = amount > 0 ? WidenEdgeImage(in, amount, edgeValue, SelectionWidenColour.Get(), &out)
                             : NarrowEdgeImage(in, -amount, &out);
  if (!ok) return false;
  const EdRect rect{r.rect.left - amount, r.rect.right + amount, r.rect.top - amount, r.rect.bottom + amount};
  if (!ReshapeSelection(rect, std::move(out.mask), std::move(out.pixels))) return false;
  if (amount > 0) gSel.softEdge = true;
  return true;
}

bool SelectionSoftEdged() { return SelectionExists() && gSel.softEdge; }

bool RunWidenSelection() {
  if (!SelectionExists() || !PictureUsable() || !TheToolHost.widenSelectionDialog) return false;
  if (!TheToolHost.widenSelectionDialog(!gSel.lifted)) return false;
  return WidenSelection(SelectionWidenAmount.Get(), SelectionWidenEdge.Get());
}

bool CloseSelectionInOnObject() {
  if (!SelectionExists() || !PictureUsable()) return true;  // nothing to close in on
  const EdRect rough = gSel.region.rect;
  DropBackgroundFromSelection(kTrimToContentCommand);
  const EdRect r = gSel.region.rect;
  if (r.right - r.left >= rough.right - rough.left && r.bottom - r.top >= rough.bottom - rough.top) return true;
  try {
    if (!gSel.lifted) {
      const EdRect margin{r.left - 1, r.right + 1, r.top - 1, r.bottom + 1};
      std::vector<uint8_t> all((size_t)(margin.right - margin.left + 1) * (margin.bottom - margin.top + 1), 255);
      ReshapeSelection(margin, std::move(all), {});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return WidenSelection(1, SelectionWidenEdge.Get());
}

bool SelectionOutlineInput(OutlineInput* out) {
  if (!SelectionExists() || !PictureUsable()) return false;
  const vdatadef* p = gSel.picture;
  const SelectionRegion& r = gSel.region;
  const Plane t = TargetPlane(p);
  const int32_t w = r.Width(), h = r.Height(), bpp = t.Bpp();
  try {
    out->grey.resize((size_t)w * h);
    out->mask = r.mask;
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool levels = t.kind == kPlaneMask || t.kind == kPlaneAlpha || (p->flags & kPictGrey);
  out->width = w, out->height = h, out->originX = r.rect.left, out->originY = r.rect.top;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t px = r.rect.left + x, py = r.rect.top + y;
      uint32_t v = t.background;
      if (gSel.lifted) {
        const unsigned char* q = gSel.floating.data() + ((size_t)y * w + x) * bpp;
        v = bpp == 3 ? (uint32_t)(q[0] | q[1] << 8 | q[2] << 16) : q[0];
      } else if (t.Has(px, py)) {
        v = t.Get(px, py);
      }
      uint32_t red, green, blue;
      if (bpp == 3) blue = v & 0xFF, green = (v >> 8) & 0xFF, red = (v >> 16) & 0xFF;
      else if (levels) red = green = blue = t.bits == 1 ? (v ? 255 : 0) : v;
      else red = p->palette[v & 0xFF].red, green = p->palette[v & 0xFF].green, blue = p->palette[v & 0xFF].blue;
      out->grey[(size_t)y * w + x] = (uint8_t)((299 * red + 587 * green + 114 * blue + 5) / 1000);
    }
  return true;
}

bool RunSelectionTransparency() {
  if (!SelectionExists() || !PictureUsable() || !TheToolHost.selectionTransparencyDialog) return false;
  FloatingPixelsView view;
  if (!BeginFloatingChange(&view)) return false;
  Colorpctldef image = {};
  image.flags = CPF_MASK | CPF_MASK8 | (gSel.picture->flags & kPictGrey ? CPF_GREY : 0);
  image.bits = (uint16_t)(view.bpp * 8);
  image.width = (uint32_t)view.width;
  image.height = (uint32_t)view.height;
  image.rowBytes = view.rowBytes;
  image.maskRowBytes = view.maskRowBytes;
  image.planeSize = (uint32_t)(view.rowBytes * view.height);
  image.pixels = view.pixels;
  image.mask = view.mask;
  static TransparencySettings settings = {kTransEdge, 0, 0, 0, 100, 1, 50, 0};
  const bool kept = TheToolHost.selectionTransparencyDialog(&settings, image) && ApplyTransparencyToMask(settings, image);
  EndFloatingChange(kept);
  return kept;
}

bool ShadowPossible() {
  // Shadows fall on pictures and layers of full colour or grey levels.
  const Plane t = TargetPlane(gCurrentPicture);
  return (t.kind == kPlanePixels || t.kind == kPlaneLayer) && t.blends;
}

bool ShadowSelection(bool beside) {
  if (!SelectionExists() || !ShadowPossible()) return false;
  vdatadef* p = gSel.picture;
  // The shadow lies around the lifted pixels: a selection still in the picture is cut out.
  if (!gSel.lifted && !Lift(false)) return false;
  if (gSel.cutOnMove) {
    gSel.cutOnMove = false;
    CutFloatSourceArea();
  }
  const SelectionRegion& r = gSel.region;
  EdgeImage in;
  in.width = r.Width(), in.height = r.Height(), in.bpp = BytesPerPixel(p);
  in.mask = r.mask;
  in.pixels = gSel.floating;
  ShadowRequest request;
  request.beside = beside;
  request.x = beside ? ShadowOffsetX.Get() : ShadowAroundX.Get();
  request.y = beside ? ShadowOffsetY.Get() : ShadowAroundY.Get();
  request.colour = ShadowColour.Get();
  request.opacity = ShadowOpacity.Get();
  request.kind = ShadowKind.Get();
  request.blur = ShadowBlur.Get();
  const GradationDef* gradation = TheToolHost.shadowGradation ? TheToolHost.shadowGradation() : nullptr;
  if (gradation) request.gradation = *gradation;
  else {
    request.gradation.stopWord = 2;
    request.gradation.colours[1] = 0xFFFFFF;
    request.gradation.positions[1] = 100;
  }
  EdgeImage out;
  int32_t atX = 0, atY = 0;
  const HCURSOR was = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  const bool made = MakeShadowImage(in, request, BackgroundBytes(p), &out, &atX, &atY);
  ::SetCursor(was);
  if (!made) return false;
  // The image's own pixels stay where they were; the shadow widens the rectangle.
  const EdRect rect{r.rect.left - atX, r.rect.left - atX + out.width - 1, r.rect.top - atY,
                    r.rect.top - atY + out.height - 1};
  return ReshapeSelection(rect, std::move(out.mask), std::move(out.pixels));
}

bool RunSelectionShadow(int32_t command) {
  if (!SelectionExists() || !ShadowPossible() || !TheToolHost.shadowDialog) return false;
  const bool beside = command == kShadowBesideCommand;
  if (!TheToolHost.shadowDialog(beside ? 1 : 0)) return false;
  return ShadowSelection(beside);
}

void SetFloatWriteMode(char mode) {
  if (!SelectionExists() || !gSel.lifted || gSel.writeMode == mode) return;
  gSel.writeMode = mode;
  EdRect area = gSel.region.rect;
  Grow(&area, gSel.touched);
  Render(area);
  RepaintRegion(area);
}

namespace {

bool RunSelectionCommandOnTool(int32_t command);

}  // namespace

bool RunSelectionCommand(int32_t command) {
  const bool ran = RunSelectionCommandOnTool(command);
  if (auto* tool = dynamic_cast<PictSel*>(CurrentTool())) tool->FollowMoveHints();
  return ran;
}

namespace {

bool RunSelectionCommandOnTool(int32_t command) {
  auto ensureTool = [] {
    if (!dynamic_cast<PictSel*>(CurrentTool())) {
      // The tool in force goes first: its key hints and guidance end before the new tool's.
      DestroyCurrentTool();
      ToolEvents.toolId = kRectSelectTool;
      ToolEvents.selectionMode = 0;
      SetCurrentTool(MakeSelectTool(kRectSelectTool));
    }
  };
  switch (command) {
    case CM_RTX_COPY:
    case CM_RTX_COPY_KEPT:
      SetClipboardKeepFlag(command == CM_RTX_COPY_KEPT);
      CopySelection();
      return true;
    case CM_RTX_END_STAMP_CALL: EndStampCallUp(); return true;
    case CM_RTX_CUT: CutSelection(); return true;
    case CM_RTX_PASTE:
    case CM_RTX_PASTE_PICTURE:
      // With the paint bucket chosen the picture becomes its tile; the bucket stays.
      if (auto* bucket = dynamic_cast<Paint*>(CurrentTool())) {
        Colorpctldef clip = {};
        if (gCurrentPicture && gCurrentPicture->pixels &&
            GetPictureFromClipboard(true, &clip, nullptr, nullptr, command == CM_RTX_PASTE_PICTURE) == kClipReadDone)
          bucket->UseTile(clip);
        else
          FreeClipboardPicture(&clip);
        return true;
      }
      if (!MakeWayForFloat(command, kRectSelectTool)) return true;
      PasteAsSelection(command == CM_RTX_PASTE_PICTURE);
      PostDeferredToolCommand(kDeferredMoveTool);
      return true;
    case CM_RTX_SELECT_ALL_MASKED:
      ensureTool();
      SelectAllOutsideMask();
      return true;
    case CM_RTX_SELECT_ALL:
      ensureTool();
      SelectAllPicture();
      return true;
    case CM_RTX_SELECT_NONE: CommitSelection(); return true;
    case CM_RTX_PARTS_CALL:
      CallPartAsSelection();
      return true;
    case CM_RTX_PARTS_REGISTER:
    case CM_RTX_TILE_FROM_FLOAT:
    case CM_RTX_PEN_FROM_FLOAT:
      RegisterSelectionAsPart(command);
      return true;
    case CM_RTX_SELECT_REST:
      // Once moved, the selection is no longer a part of the picture to invert.
      if (SelectionExists() && !SelectionLifted()) InvertSelection();
      return true;
    case kDropBackgroundCommand:
    case kTrimToContentCommand:
      DropBackgroundFromSelection(command);
      return true;
    case kScaleMode:
    case kRotateMode:
    case kSlideMode:
    case kTrapezoidMode:
    case kFreeCornerMode:
      SetSelectionTransformMode(command);
      return true;
    case kNumericTransformCommand:
      RunNumericTransform();
      return true;
    case kAutoOutlineCommand:
      RunAutoOutlineSelect();
      return true;
    case kEditLastPolygonCommand:
      EditLastSelectionPolygon();
      return true;
    case kSelectionTransparencyCommand:
      RunSelectionTransparency();
      return true;
    case kWidenSelectionCommand:
      RunWidenSelection();
      return true;
    case kShadowBesideCommand:
    case kShadowAroundCommand:
      RunSelectionShadow(command);
      return true;
    default: return false;
  }
}

}  // namespace

void InstallSelectionHooks() {
  TheToolHost.floatingSelectionExists = [] { return SelectionExists(); };
  TheToolHost.floatingSelectionPending = [] { return SelectionLifted(); };
  TheToolHost.floatOutlineActive = [] { return gSel.outlineOn; };
  TheToolHost.advanceFloatOutline = OutlineTick;
  TheToolHost.setFloatOutlineVisible = [](bool on) {
    if (on) StartOutline();
    else StopOutline();
  };
}

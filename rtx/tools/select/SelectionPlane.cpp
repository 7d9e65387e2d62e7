// The selection of the current picture: the plane it works on, what it floats over, its
// outline, and how its floating pixels are drawn over the picture.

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
#include "rtx/raster/Selection.h"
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

Plane SampledPlane(const vdatadef* p) {
  Plane t = TargetPlane(p);
  if ((t.kind != kPlanePixels && t.kind != kPlaneLayer) || t.bits == 1 || !p->composite || p != gCurrentPicture ||
      !IsAllLayersSelection())
    return t;
  t.data = p->composite;
  t.rowBytes = p->rowBytes;
  t.rect = PictureRect(p);
  t.alpha = nullptr;
  t.alphaRowBytes = 0;
  return t;
}

Plane LiftedPlane() {
  const Plane t = TargetPlane(gSel.picture);
  if (gSel.lifted && (t.kind != gSel.kind || t.layer != gSel.layer)) return Plane{};
  return t;
}

// The selection works on the pixels of a picture of 1, 8 or 24 bits, on the current layer's
// planes, and on the mask or transparency plane while it is edited.
bool PictureUsable() { return TargetPlane(gCurrentPicture).data != nullptr; }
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

void KeepStepBefore(FloatPlace&& before) {
  gSel.saved = std::move(before);
  gSel.status = 1;
  gSel.backAtLift = false;
}

void NoteTransformStep() {
  if (!gSel.stepOpen || gSel.stepTaken || !gSel.lifted) return;
  gSel.saved = PlaceNow();
  gSel.stepTaken = true;
  gSel.backAtLift = false;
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
// was wholly transparent they take their own colour. The mask in effect protects the pixels
// it covers from them at its strength, wherever they lie (a floating layer, which becomes
// the layer's image as it is, aside).
void Render(const EdRect& area) {
  const Plane t = LiftedPlane();
  if (!t.data || gSel.before.size() != t.Bytes()) return;
  const bool alpha = t.alpha && gSel.beforeAlpha.size() == t.AlphaBytes();
  const vdatadef* p = gSel.picture;
  const bool masked = (t.kind == kPlanePixels || t.kind == kPlaneLayer) && !gSel.layerFloat && p == gCurrentPicture &&
                      (p->flags & kPictSelectionActive) && p->mask && p->maskRowBytes;
  const bool writeMode = gSel.writeMode == '8' || gSel.writeMode == '9';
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
      if (m && (writeMode || masked)) m = m * (255 - WriteModeProtection(x, y, gSel.writeMode)) / 255;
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
}  // namespace selection_private

bool SelectionTakesDisplayedImage() {
  const vdatadef* p = gCurrentPicture;
  if (!p || !SelectionExists()) return false;
  const selection_private::Plane t = selection_private::TargetPlane(p);
  return t.kind == selection_private::kPlaneLayer && selection_private::SampledPlane(p).data != t.data;
}

/*
 * Lets code written for a picture's own pixel plane work on its current layer, by exchanging the
 * record's plane fields while a LayerPlaneScope lives and putting them back in its destructor.
 * Active scopes form a stack through gActive and outer_, so they must end in the reverse order of
 * their start. The mask and composite lookups consult the innermost scope to turn layer points
 * into document points. The remaining functions forward to hooks installed from outside and have a
 * fixed answer without them.
 */
#include "rtx/raster/LayerPlanes.h"

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/raster/UndoTiles.h"

namespace {

const LayerPlaneScope* gActive = nullptr;
LayerFieldsRefresher gRefresher = nullptr;
LayerStrokeGrower gGrower = nullptr;
LayerStrokeFitter gFitter = nullptr;
BackgroundShownQuery gBackgroundShown = nullptr;

}  // namespace

bool PaintsOnLayerPlanes(const vdatadef* p) {
  // Inside a scope pixels equals layerPixels, so this gives false there for the same picture.
  return p && p->layerPixels && p->layerPixels != p->pixels && !(p->flags & (kPictMaskEdit | kPictBorrowedPlanes)) &&
         p->layerWidth > 0 && p->layerHeight > 0;
}

void SetLayerFieldsRefresher(LayerFieldsRefresher refresher) { gRefresher = refresher; }

void SetLayerStrokeHooks(LayerStrokeGrower grower, LayerStrokeFitter fitter) {
  gGrower = grower;
  gFitter = fitter;
}

void SetBackgroundShownQuery(BackgroundShownQuery query) { gBackgroundShown = query; }

bool BackgroundLayerShown(const vdatadef* picture) { return !picture || !gBackgroundShown || gBackgroundShown(picture); }

bool GrowCurrentLayerForStroke(vdatadef* picture) { return picture && gGrower && gGrower(picture); }

void FitCurrentLayerToContent(vdatadef* picture) {
  if (picture && gFitter) gFitter(picture);
}

LayerPlaneScope::LayerPlaneScope(vdatadef* p) {
  // The refresh comes before the test below, which reads the layer fields it updates. It is
  // skipped when the innermost scope already holds this picture, whose fields are then exchanged.
  if (p && gRefresher && !(gActive && gActive->picture_ == p)) gRefresher(p);
  if (!PaintsOnLayerPlanes(p) || (gActive && gActive->picture_ == p)) return;
  // A change still pending on the document's plane is closed in the document's tile layout
  // before the layout becomes the layer's.
  if (PendingUndoMap().pendingKind && !PendingOnLayerPlanes()) BeginUndoStep(-1);
  picture_ = p;
  outer_ = gActive;
  gActive = this;
  // The document's values have to be saved before the assignments below overwrite them. The
  // destructor writes these same pointers back, so the document's planes must not be replaced
  // while the scope lives.
  pixels_ = p->pixels;
  alpha_ = p->alpha;
  composite_ = p->composite;
  width_ = p->width;
  height_ = p->height;
  rowBytes_ = p->rowBytes;
  pixelBytes_ = p->pixelBytes;
  alphaRowBytes_ = p->alphaRowBytes;
  originX_ = p->layerX;
  originY_ = p->layerY;
  p->pixels = p->layerPixels;
  p->width = p->layerWidth;
  p->height = p->layerHeight;
  p->rowBytes = p->layerRowBytes;
  p->pixelBytes = p->layerRowBytes * (uint32_t)p->layerHeight;
  p->alpha = p->layerAlpha;
  p->alphaRowBytes = p->layerAlpha ? p->layerAlphaRowBytes : 0;
  // The composite belongs to the document's size; nothing in the scope may read it as the
  // layer's.
  p->composite = nullptr;
  p->layerX = p->layerY = 0;
  // Uses the exchanged width and height, so it has to follow them.
  ready_ = EnsureUndoBuffers(p->width, p->height, (int32_t)p->bits);
}

LayerPlaneScope::~LayerPlaneScope() {
  // A scope that took no effect has nothing to restore and leaves gActive alone.
  if (!picture_) return;
  vdatadef* p = picture_;
  p->pixels = pixels_;
  p->alpha = alpha_;
  p->composite = composite_;
  p->width = width_;
  p->height = height_;
  p->rowBytes = rowBytes_;
  p->pixelBytes = pixelBytes_;
  p->alphaRowBytes = alphaRowBytes_;
  p->layerX = originX_;
  p->layerY = originY_;
  // The tile layout of the document again (its buffers were at least this large already).
  EnsureUndoBuffers(p->width, p->height, (int32_t)p->bits);
  gActive = outer_;
}

const LayerPlaneScope* ActiveLayerPlaneScope() { return gActive; }

uint32_t SelectionMaskValue(const vdatadef* p, int32_t x, int32_t y) {
  if (!p || !p->mask) return 0;
  int32_t w = p->width, h = p->height;
  // In a scope the record's width and height are the layer's, while the mask still covers the
  // document, so both point and limits are converted. With the layer at (40, -10), point (5, 20)
  // reads the mask at (45, 10).
  if (gActive && gActive->Active() && p == gCurrentPicture) {
    x += gActive->OriginX();
    y += gActive->OriginY();
    w = gActive->DocumentWidth();
    h = gActive->DocumentHeight();
  }
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
  // A one-bit mask gives only 0 or 255, an 8-bit mask its stored value.
  return (p->flags & kPictMask8) ? row[x] : (GetBit(row, x) ? 255u : 0u);
}

const unsigned char* ComposedPixelAt(const vdatadef* p, int32_t x, int32_t y) {
  if (!p) return nullptr;
  const unsigned char* plane = p->composite;
  int32_t w = p->width, h = p->height;
  uint32_t stride = p->rowBytes;
  if (gActive && gActive->Active() && p == gCurrentPicture) {
    // The scope sets the record's composite to null, so the plane and its row stride come from the
    // saved document values.
    plane = gActive->DocumentComposite();
    x += gActive->OriginX();
    y += gActive->OriginY();
    w = gActive->DocumentWidth();
    h = gActive->DocumentHeight();
    stride = gActive->DocumentRowBytes();
  }
  if (!plane || x < 0 || y < 0 || x >= w || y >= h) return nullptr;
  // The result points into the composite itself: with 1500 bytes per row at 24 bits, (45, 10) lies
  // at offset 15000 + 135.
  return plane + (size_t)y * stride + (size_t)x * (p->bits == 24 ? 3 : 1);
}

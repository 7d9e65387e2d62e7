// Painting on a layer other than the background.
//
// The pens, the stroke coverage and the undo tiles work on the current picture's pixel
// plane. While a layer with planes of its own is current, a LayerPlaneScope makes the
// current picture's pixel fields describe that layer for the length of a call: its pixels,
// size, row stride and transparency plane, with the layer's top left at (0, 0). Points
// given to the pens in the scope are the layer's own. The selection mask stays the
// document's and is read through SelectionMaskValue, which takes the point back into the
// document. Nothing else of the record changes, so the picture keeps its identity for the
// undo chain and the views.
#pragma once

#include <cstdint>

#include "rtx/core/base/PictureRecord.h"

class LayerPlaneScope {
 public:
  // Does nothing for a null picture, a picture whose background layer is current, while the
  // mask is edited, or inside another scope on the same picture.
  explicit LayerPlaneScope(vdatadef* picture);
  ~LayerPlaneScope();
  LayerPlaneScope(const LayerPlaneScope&) = delete;
  LayerPlaneScope& operator=(const LayerPlaneScope&) = delete;

  bool Active() const { return picture_ != nullptr; }
  // The undo buffers took the layer's size (false for a side above 9999 or without memory:
  // nothing may be saved for undo in the scope).
  bool Ready() const { return ready_; }
  // The layer's top left in the document.
  int32_t OriginX() const { return originX_; }
  int32_t OriginY() const { return originY_; }
  // The document's size.
  int32_t DocumentWidth() const { return width_; }
  int32_t DocumentHeight() const { return height_; }
  const unsigned char* DocumentComposite() const { return composite_; }
  uint32_t DocumentRowBytes() const { return rowBytes_; }

 private:
  vdatadef* picture_ = nullptr;
  const LayerPlaneScope* outer_ = nullptr;
  bool ready_ = true;
  int32_t originX_ = 0, originY_ = 0;
  unsigned char* pixels_ = nullptr;
  unsigned char* alpha_ = nullptr;
  unsigned char* composite_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  uint32_t rowBytes_ = 0, pixelBytes_ = 0, alphaRowBytes_ = 0;
};

// The document brings the record's current-layer fields (planes, place, size) up to date
// from its layer list before a scope reads them: a layer's planes are replaced by filters,
// undo steps and moves. Null: the fields are taken as they stand.
using LayerFieldsRefresher = void (*)(vdatadef* picture);
void SetLayerFieldsRefresher(LayerFieldsRefresher refresher);

// Painting past a layer's edge. At the press of a stroke on a layer smaller than the picture
// the layer's planes grow to take in the whole picture (the planes as they were are kept
// aside), so the stroke reaches wherever the pointer goes; when the stroke has ended (and
// outside any scope) the layer is cut back to its old rectangle joined with what the stroke
// left visible. A stroke that stayed on the layer is one pixel step on the old planes; one
// that went past its edge is one layer-planes step that takes back the old planes and
// place. The document installs both; without it nothing grows.
using LayerStrokeGrower = bool (*)(vdatadef* picture);
using LayerStrokeFitter = void (*)(vdatadef* picture);
void SetLayerStrokeHooks(LayerStrokeGrower grower, LayerStrokeFitter fitter);
// true: the current layer grew for the stroke.
bool GrowCurrentLayerForStroke(vdatadef* picture);
// Ends a growth made for a stroke on the picture (nothing when there is none).
void FitCurrentLayerToContent(vdatadef* picture);

// Whether the picture's background layer is shown. The document installs the query with
// its layer lists; without it, and for a picture without a layer list, it is.
using BackgroundShownQuery = bool (*)(const vdatadef* picture);
void SetBackgroundShownQuery(BackgroundShownQuery query);
bool BackgroundLayerShown(const vdatadef* picture);

// The innermost scope in force, or null.
const LayerPlaneScope* ActiveLayerPlaneScope();
// The picture's current layer has planes of its own (it is not the background) and the
// mask is not being edited: painting needs a scope.
bool PaintsOnLayerPlanes(const vdatadef* p);
// The picture as displayed (the composite of the visible layers, laid out like the
// document's pixel plane) at a point of the current plane; null outside the document or
// while the picture has no layers.
const unsigned char* ComposedPixelAt(const vdatadef* p, int32_t x, int32_t y);
// The selection mask under a point of the current plane: 0..255, 0 outside the document
// or without a mask.
uint32_t SelectionMaskValue(const vdatadef* p, int32_t x, int32_t y);

#include "rtx/document/LayerGrowth.h"

#include <algorithm>
#include <cstring>

#include "rtx/core/base/Messages.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/raster/UndoTiles.h"

namespace {

// Tile numbers of the undo steps are 16 bits: no plane may pass this side.
constexpr int32_t kLargestSide = 9999;

// The growth of the current layer for the stroke under way: the layer as it was (its
// record and planes, owned here until the stroke has ended) and the count of undo steps
// made before the stroke.
struct Growth {
  vdatadef* picture = nullptr;
  LayerId layer = 0;
  LayerRecord record{};
  Colorpctldef planes{};
  uint32_t stepsBefore = 0;
};
Growth gGrowth;

// The layer takes the planes and place given; the picture's layer fields follow.
void PlaceLayer(VDefLayerList* list, VDefLayer* layer, const Colorpctldef& planes, int32_t x, int32_t y) {
  layer->picture = planes;
  layer->record.x = x;
  layer->record.y = y;
  layer->SyncRecordSizes();
  list->SyncCurrentFields();
}

// The stroke stayed on the layer: its old planes take the changed rectangle (in the grown
// planes' points) as one pixel step of the stroke's operation.
void KeepOldPlanes(VDefLayerList* list, VDefLayer* layer, const Colorpctldef& grown, const LayerRect& g,
                   const EdRect* changed, int32_t operation) {
  PlaceLayer(list, layer, gGrowth.planes, gGrowth.record.x, gGrowth.record.y);
  gGrowth.planes = Colorpctldef{};
  if (!changed) return;
  const int32_t dx = layer->record.x - g.left, dy = layer->record.y - g.top;
  EdRect r = {std::max(changed->left - dx, 0), std::min(changed->right - dx, layer->record.width - 1),
              std::max(changed->top - dy, 0), std::min(changed->bottom - dy, layer->record.height - 1)};
  if (r.left > r.right || r.top > r.bottom) return;
  LayerPlaneScope scope(list->Picture());
  if (scope.Ready()) {
    BeginUndoStep(operation);
    SaveAreaForUndo(1, &r);
  }
  CopyImageRect(&grown, r.left + dx, r.top + dy, r.right - r.left + 1, r.bottom - r.top + 1, &layer->picture,
                r.left, r.top);
  if (scope.Ready()) PushPixelUndoStep();
}

}  // namespace

bool GrowLayerForStroke(vdatadef* p) {
  if (gGrowth.picture) FitLayerAfterStroke(gGrowth.picture);
  VDefLayerList* list = LayerListOf(p);
  if (!list || gGrowth.picture || p != gCurrentPicture || (p->flags & (kPictMaskEdit | kPictAlphaEdit))) return false;
  VDefLayer* layer = list->Current();
  // A layer without a transparency plane has no room to show what lies past its edge.
  if (!layer || layer->IsBackground() || !layer->HasAlpha() || !(layer->picture.flags & CPF_MASK8) ||
      (layer->picture.bits != 24 && layer->picture.bits != 8))
    return false;
  const LayerRect l = layer->Bounds(), picture = {0, 0, p->width, p->height};
  const LayerRect g = UnionLayerRects(l, picture);
  if (g.left == l.left && g.top == l.top && g.right == l.right && g.bottom == l.bottom) return false;
  if (g.right - g.left > kLargestSide || g.bottom - g.top > kLargestSide) return false;
  Colorpctldef grown{};
  if (!MakeLayerImage(&grown, g.right - g.left, g.bottom - g.top, layer->picture.bits,
                      (layer->picture.flags & CPF_GREY) != 0, true))
    return false;  // the stroke stays on the layer as it is
  ClearImage(&grown, list->BackgroundColour());
  CopyImageRect(&layer->picture, 0, 0, l.right - l.left, l.bottom - l.top, &grown, l.left - g.left, l.top - g.top);
  gGrowth.picture = p;
  gGrowth.layer = layer->Id();
  gGrowth.record = layer->record;
  gGrowth.planes = layer->picture;
  gGrowth.stepsBefore = UndoStepsMade();
  PlaceLayer(list, layer, grown, g.left, g.top);
  return true;
}

void FitLayerAfterStroke(vdatadef* p) {
  if (!gGrowth.picture || gGrowth.picture != p || p != gCurrentPicture) return;
  VDefLayerList* list = LayerListOf(p);
  VDefLayer* layer = list ? list->FindLayer(gGrowth.layer) : nullptr;
  if (!layer || layer != list->Current()) {
    // The layer went while the stroke ran: nothing is left to give its planes back to.
    FreeImagePlanes(&gGrowth.planes);
    gGrowth = Growth{};
    return;
  }
  // A stroke dropped as it stood (the view deactivated) still becomes its step.
  if (PendingUndoMap().pendingKind && PendingOnLayerPlanes()) {
    LayerPlaneScope scope(p);
    PushPixelUndoStep();
  }
  const BackUpChain& chain = UndoBackUpChain();
  const BackUpChainBlock* step = chain.newest;
  const bool painted = step && UndoStepsMade() != gGrowth.stepsBefore && chain.position == step &&
                       (step->flags & kUndoLayerPlanes) && step->layer == layer->Id() && !step->layerState;
  const Colorpctldef grown = layer->picture;
  const LayerRect g = layer->Bounds();
  const LayerRect l = {gGrowth.record.x, gGrowth.record.y, gGrowth.record.x + gGrowth.record.width,
                       gGrowth.record.y + gGrowth.record.height};
  EdRect changed = {};
  int32_t operation = 0;
  LayerRect n = l;
  if (painted) {
    changed = step->bounds;
    operation = step->operation;
    // What the stroke left visible: its changed area's pixels with any transparency value.
    Colorpctldef alpha{};
    alpha.bits = 8;
    alpha.width = grown.width;
    alpha.height = grown.height;
    alpha.rowBytes = grown.maskRowBytes;
    alpha.pixels = grown.mask;
    EdRect content = {};
    if (FindContentBounds(alpha, 0, &content, &changed))
      n = UnionLayerRects(l, LayerRect{content.left + g.left, content.top + g.top, content.right + 1 + g.left,
                                       content.bottom + 1 + g.top});
    DiscardNewestUndoStep();
  }
  const bool grows = n.left != l.left || n.top != l.top || n.right != l.right || n.bottom != l.bottom;
  Colorpctldef fitted{};
  if (grows && !MakeLayerImage(&fitted, n.right - n.left, n.bottom - n.top, grown.bits,
                               (grown.flags & CPF_GREY) != 0, true)) {
    // The stroke is kept as far as the layer reaches.
    ShowMessageId(kMsgNoWorkMemory);
    KeepOldPlanes(list, layer, grown, g, &changed, operation);
  } else if (grows) {
    fitted.dispKind = grown.dispKind;
    CopyImageRect(&grown, n.left - g.left, n.top - g.top, n.right - n.left, n.bottom - n.top, &fitted, 0, 0);
    PlaceLayer(list, layer, fitted, n.left, n.top);
    // The step takes the planes and place as they were; without memory for it the stroke
    // stays without undo.
    Colorpctldef before = gGrowth.planes;
    gGrowth.planes = Colorpctldef{};
    if (!list->RecordLayerPlanes(layer, gGrowth.record, &before)) FreeImagePlanes(&before);
  } else {
    KeepOldPlanes(list, layer, grown, g, painted ? &changed : nullptr, operation);
  }
  Colorpctldef spent = grown;
  FreeImagePlanes(&spent);
  gGrowth = Growth{};
  layer->changed = 1;
  layer->UpdateThumbnail();
  const LayerRect shown = UnionLayerRects(l, n);
  list->CompositeAndRefresh(&shown);
}

bool ReplaceCurrentLayerImage(vdatadef* p, Colorpctldef* image, int32_t x, int32_t y) {
  VDefLayerList* list = LayerListOf(p);
  VDefLayer* layer = list ? list->Current() : nullptr;
  if (!layer || layer->IsBackground() || p != gCurrentPicture || !image->pixels) return false;
  const LayerRecord record = layer->record;
  const LayerRect was = layer->Bounds();
  Colorpctldef before = layer->picture;
  image->dispKind = before.dispKind;
  PlaceLayer(list, layer, *image, x, y);
  *image = Colorpctldef{};
  // Without memory for the step the new planes stay without undo.
  if (!list->RecordLayerPlanes(layer, record, &before)) FreeImagePlanes(&before);
  layer->changed = 1;
  layer->UpdateThumbnail();
  const LayerRect shown = UnionLayerRects(was, layer->Bounds());
  list->CompositeAndRefresh(&shown);
  return true;
}

#include "rtx/document/LayerFade.h"

#include <cstring>
#include <new>
#include <vector>

#include "rtx/controls/UndoFaderDialog.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/LayerStep.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/UndoTiles.h"

namespace {

// The current position of the chain when it is a step made on the layer.
const BackUpChainBlock* LayerStep(const VDefLayer* layer) {
  const BackUpChainBlock* b = UndoBackUpChain().position;
  if (!b || b == kBeforeOldest || b->layer != layer->Id()) return nullptr;
  return b;
}

// The layer's planes as a layer image step keeps them, when they have the live size.
const KeptLayer* KeptPlanes(const BackUpChainBlock* b, const VDefLayer* layer) {
  if (!(b->flags & kUndoLayerImage) || !b->layerState) return nullptr;
  for (const KeptLayer& k : static_cast<const LayerStackState*>(b->layerState)->layers) {
    if (k.id != layer->Id()) continue;
    const Colorpctldef& p = k.picture;
    const Colorpctldef& now = layer->picture;
    const bool same = k.held && p.pixels && p.bits == now.bits && p.width == now.width && p.height == now.height &&
                      p.rowBytes == now.rowBytes;
    return same ? &k : nullptr;
  }
  return nullptr;
}

// The layer's pixel plane before its last step into before; false when there is none.
bool PixelsBefore(VDefLayerList* list, const VDefLayer* layer, std::vector<uint8_t>* before) {
  const BackUpChainBlock* b = LayerStep(layer);
  if (!b) return false;
  const size_t bytes = (size_t)(uint32_t)layer->picture.rowBytes * layer->picture.height;
  try {
    if (const KeptLayer* k = KeptPlanes(b, layer)) {
      before->assign(k->picture.pixels, k->picture.pixels + bytes);
      return true;
    }
    if (!(b->flags & kUndoLayerPlanes)) return false;
    LayerPlaneScope scope(list->Picture());
    if (!scope.Active() || !scope.Ready()) return false;
    Colorpctldef copy{}, live{};
    const bool made = GetImageBeforeLastStep(&copy, &live) == 2 && live.pixels == layer->picture.pixels &&
                      (size_t)live.planeSize == bytes;
    if (made) before->assign(copy.pixels, copy.pixels + bytes);
    FreeBlock(copy.pixels);
    return made;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool TakeSelectionAsFadeWeights(const vdatadef* p, int32_t left, int32_t top, Colorpctldef* target,
                                std::vector<uint8_t>* weights) {
  if (!p || !p->mask || !(p->flags & kPictHasMask) || !(p->flags & kPictSelectionActive)) return false;
  const int32_t w = int32_t(target->width), h = int32_t(target->height), rowBytes = (w + 3) & ~3;
  weights->assign(size_t(rowBytes) * size_t(h), 255);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t py = top + y;
    if (py < 0 || py >= p->height) continue;
    const uint8_t* mask = p->mask + size_t(py) * p->maskRowBytes;
    uint8_t* out = weights->data() + size_t(y) * rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t px = left + x;
      if (px < 0 || px >= p->width) continue;
      out[x] = (p->flags & kPictMask8) ? mask[px] : (mask[px >> 3] & (0x80 >> (px & 7))) ? 255 : 0;
    }
  }
  target->mask = weights->data();
  target->maskRowBytes = rowBytes;
  return true;
}

bool CurrentLayerStepFadable(VDefLayerList* list) {
  const VDefLayer* layer = list ? list->Current() : nullptr;
  if (!layer || layer->IsBackground() || !layer->picture.pixels) return false;
  const BackUpChainBlock* b = LayerStep(layer);
  if (!b) return false;
  return KeptPlanes(b, layer) || ((b->flags & kUndoLayerPlanes) && CanRestoreLastStepAsImage());
}

bool FadeCurrentLayerStep(VDefLayerList* list, const PalletDef* palette, TWindow* parent) {
  VDefLayer* layer = list ? list->Current() : nullptr;
  if (!layer || layer->IsBackground()) return false;
  std::vector<uint8_t> before;
  if (!PixelsBefore(list, layer, &before)) return false;
  // The planes as they are now: the image after the step, and the fade's own undo step.
  Colorpctldef after{};
  if (!CopyLayerImage(&after, &layer->picture)) return false;
  const LayerRecord record = layer->record;
  // The pixel plane alone is faded, inside the picture's selection when one is active; the
  // layer's transparency stays as the step left it.
  Colorpctldef target = layer->picture;
  target.mask = nullptr;
  target.maskRowBytes = 0;
  target.flags &= ~(CPF_MASK | CPF_MASK8);
  std::vector<uint8_t> weights;
  try {
    TakeSelectionAsFadeWeights(list->Picture(), layer->record.x, layer->record.y, &target, &weights);
  } catch (const std::bad_alloc&) {
    FreeImagePlanes(&after);
    return false;
  }
  const auto shown = [list, layer] {
    layer->UpdateThumbnail();
    list->CompositeAndRefresh(nullptr);
  };
  const bool kept = RunUndoFadeDialog(target, after.pixels, before.data(), palette, parent, shown);
  if (kept) {
    // Without memory for the step the fade stays without undo.
    if (!list->RecordLayerPlanes(layer, record, &after)) FreeImagePlanes(&after);
    layer->changed = 1;
    list->Picture()->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
  } else {
    FreeImagePlanes(&after);
  }
  layer->UpdateThumbnail();
  list->CompositeAndRefresh(nullptr);
  return true;
}

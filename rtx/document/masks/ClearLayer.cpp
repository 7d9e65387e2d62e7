/*
 * Wipes the current layer to the background colour, or the picture's own pixels when there is no
 * layer list or the background layer is current, and makes the wipe undoable. The picture's pixels
 * go through the pixel undo buffers, a layer through a full copy of its planes that is handed to
 * its list. In both cases the old content is secured before anything is cleared. Choosing the
 * eraser while it is already current runs the same clear and then asks the view for the tool used
 * before.
 */
#include "rtx/document/masks/ClearLayer.h"

#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"

namespace {

constexpr UINT kAskDelete = 10214;  // "削除します。よろしいですか？"
constexpr UINT kNoMemory = 32761;   // "メモリが確保できません。"

LayerPlaneCopier gCopier = nullptr;

}  // namespace

void SetLayerPlaneCopierForClear(LayerPlaneCopier copier) { gCopier = copier; }

bool ClearPictureOrLayer() {
  vdatadef* p = gCurrentPicture;
  if (!p || !p->pixels || (p->flags & (kPictMaskEdit | kPictAlphaEdit))) return false;
  if (!SuppressMessages.Get() && !AskId(0, kAskDelete)) return false;
  VDefLayerList* list = LayerListOf(p);
  VDefLayer* layer = list && list->Current() && !list->Current()->IsBackground() ? list->Current() : nullptr;
  if (!layer) {
    if (!EnsureUndoBuffers(p->width, p->height, (int32_t)p->bits)) {
      ShowMessageId(kNoMemory);
      return false;
    }
    BeginUndoStep(kEraserTool);
    SaveAreaForUndo(1, nullptr);
    ClearPictureToBackground(true);
    PushPixelUndoStep();
  } else {
    // The layer as it was goes to the undo step; a clear that could not be taken back is
    // not made.
    Colorpctldef before{};
    // Taken before the clear, so that the step gets the layer's record from the same moment as its
    // planes.
    const LayerRecord record = layer->record;
    if (!(gCopier ? gCopier : CopyLayerImage)(&before, &layer->picture)) {
      ShowMessageId(kNoMemory);
      return false;
    }
    // Copies the header alone: kept and before point at the same planes. Whatever
    // RecordLayerPlanes does to the struct it is given, kept still has the addresses to restore
    // from and to free.
    Colorpctldef kept = before;
    ClearPictureToBackground(true);
    if (!list->RecordLayerPlanes(layer, record, &before)) {
      // No room for the step: the layer takes its planes back.
      std::memcpy(layer->picture.pixels, kept.pixels, (size_t)kept.rowBytes * kept.height);
      if (kept.mask && layer->picture.mask)
        std::memcpy(layer->picture.mask, kept.mask, (size_t)kept.maskRowBytes * kept.height);
      FreeImagePlanes(&kept);
      list->CompositeAndRefresh(nullptr);
      ShowMessageId(kNoMemory);
      return false;
    }
    layer->changed = 1;
    layer->UpdateThumbnail();
  }
  p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
  if (list) list->CompositeAndRefresh(nullptr);
  InvalidatePictRect(nullptr);
  return true;
}

// True tells the caller that the id was dealt with, not that anything was cleared: a declined
// question gives true as well.
bool OnToolChosenAgain(int32_t id) {
  EdBase* tool = CurrentTool();
  if (id != kEraserTool || !tool || tool->toolId != id || tool->GetSuspendedTool()) return false;
  // The eraser hands back to the tool used before it once it cleared.
  if (!ClearPictureOrLayer()) return true;
  if (auto* pen = dynamic_cast<PenWrite*>(CurrentTool()))
    if (pen->ReturnId() && pen->ReturnId() != kEraserTool && TheToolHost.postViewCommand)
      TheToolHost.postViewCommand(pen->ReturnId());
  return true;
}

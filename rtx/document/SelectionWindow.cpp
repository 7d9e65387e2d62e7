/*
 * Turns the floating selection into a new document. What is needed from the current picture is
 * copied first, because the cancel command then ends the operation the selection belongs to. The
 * document is opened from those copies, and the image is freed whether or not that worked.
 */
#include "rtx/document/SelectionWindow.h"

#include <windows.h>

#include <vector>

#include "framework/RDocAppl.h"
#include "platform/classlib/TFrameWindow.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/EditDocument.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"

bool EditSelectionInWindow() {
  const vdatadef* p = gCurrentPicture;
  if (!p || !SelectionExists()) return false;
  Colorpctldef image = {};
  if (!SelectionPicture(&image)) return false;
  // A whole rectangle brings no mask.
  const bool masked = SelectionMasked();
  if (!masked) image.flags &= ~(uint32_t)(kPictHasMask | kPictMask8);
  const int32_t xDpi = p->xDpi, yDpi = p->yDpi;
  const uint32_t background = p->background;
  const uint32_t kind = (image.flags & kPictGrey) ? 0x80000100u : p->colourCount;
  std::vector<PalletDef> palette(p->palette, p->palette + PALLET_ENTRIES);
  // The tool's operation ends: the selection is taken back and the picture is as before.
  ExecuteEditCommand(CM_RTX_CANCEL_STEP);
  if (auto* tool = dynamic_cast<PictSel*>(CurrentTool())) tool->FollowMoveHints();
  const uint32_t bits = image.bits;
  VDefData* document = OpenImageAsNewDocument(image, xDpi, yDpi, kind, palette.data(), nullptr, true);
  FreePictureBits(&image);
  if (!document) return false;
  // A colour value belongs to its depth, so the background is carried over only when the new
  // picture kept the same bits.
  if (bits == document->Picture()->bits) document->Picture()->background = background;
  RDocAppl* app = GetDocAppl();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  if (masked && main && main->GetHandle()) {
    // Posted messages wait for the message loop, so both commands run after this function returns,
    // show before effective.
    PostMessageA(main->GetHandle(), WM_COMMAND, CM_RTX_MASK_SHOW, 0);
    PostMessageA(main->GetHandle(), WM_COMMAND, CM_RTX_MASK_EFFECTIVE, 0);
  }
  return true;
}

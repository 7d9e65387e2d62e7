/*
 * Lets the user change the current picture's mask by clicking colours, with the whole run kept or
 * taken back as one. The maker prepares a buffer of two mask planes and hands it to the tool. Each
 * click saves the mask in the second plane before changing it, so the last pick can be redone,
 * while the first plane keeps the starting mask for taking everything back or for the undo step.
 * Both ways of ending release the buffer, and a null buffer then marks the tool as ended.
 */
#include "rtx/document/masks/MaskPick.h"

#include <cstring>

#include <windows.h>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/MaskList.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/document/masks/MaskCommands.h"
#include "rtx/tools/ShapeTools.h"

namespace {

constexpr UINT kPickNoMemory = 32761;  // "メモリが確保できません。"
void* (*gPickBackupAllocate)(uint32_t) = nullptr;
void (*gPickListener)() = nullptr;

// An id of 0 means there is no tool to go back to, so nothing is posted.
void ReturnFromPick(int32_t id) {
  if (id && TheToolHost.postViewCommand) TheToolHost.postViewCommand(id);
}

}  // namespace

void SetMaskPickAllocator(void* (*allocate)(uint32_t)) { gPickBackupAllocate = allocate; }
void SetMaskPickListener(void (*picked)()) { gPickListener = picked; }

// Takes ownership of backup, which must hold twice the picture's maskBytes; the current picture
// must already have a mask plane. With planes of 1000 bytes, bytes 0 to 999 hold the starting mask
// and 1000 to 1999 the mask before the last pick.
MaskColorPickup::MaskColorPickup(int32_t id, int32_t returnId, unsigned char* backup)
    : returnId_(returnId), backup_(backup), planeBytes_(gCurrentPicture->maskBytes),
      startFlags_(gCurrentPicture->flags) {
  toolId = id;
  penFlags_ = kPenDrawCtrlScrolls;
  UseOwnCursor(id == CM_RTX_MASK_ADD_COLOUR ? 43 : 44);
  ShowGuide(id == CM_RTX_MASK_ADD_COLOUR ? kGuideMaskAddColour : kGuideMaskRemoveColour);
  hints_.Push(1, kScrollKeyHint);
  activeShortcutMask = 7;
  flags |= kToolInputActive;
  std::memcpy(backup_, gCurrentPicture->mask, planeBytes_);
  std::memcpy(backup_ + planeBytes_, gCurrentPicture->mask, planeBytes_);
}

MaskColorPickup::~MaskColorPickup() { FreeBlock(backup_); }

bool MaskColorPickup::BeginStroke() {
  // The base class sees the press first; what it takes for itself must not also count as a pick.
  if (PenDrawOp::BeginStroke()) return true;
  vdatadef* p = gCurrentPicture;
  if (!p || !p->mask || !backup_) return false;
  if (ToolEvents.eventCode & 2) {
    // A right press puts the mask back and brings the previous tool.
    Cancel();
    return false;
  }
  const int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (!(ToolEvents.eventCode & 1) || x < 0 || y < 0 || x >= p->width || y >= p->height) return false;
  picked_ = PickValue(x, y);
  // Must come before MaskFromColour, or RefreshPick would start from a mask that already contains
  // this pick.
  std::memcpy(backup_ + planeBytes_, p->mask, planeBytes_);
  MaskFromColour(toolId, (uint32_t)picked_, MaskColourPick.Get());
  // The picked colour joins the picture's last-used colours, which the panel shows.
  if (TheToolHost.addLastUsedColour) TheToolHost.addLastUsedColour((uint32_t)picked_);
  if (gPickListener) gPickListener();
  return true;
}


int32_t MaskColorPickup::OnKey() {
  if ((ToolEvents.modifiers & kToolKeyEvent) && ToolEvents.key == VK_RETURN) {
    // Despite its name, CancelAll keeps the picks; Cancel is the one that drops them.
    CancelAll();
    return 0;
  }
  return PenDrawOp::OnKey();
}

int32_t MaskColorPickup::QueryToolChange(int32_t command) {
  if (command == CM_RTX_MASK_ADD_COLOUR || command == CM_RTX_MASK_REMOVE_COLOUR) {
    // The other pick takes over the running one, with the picks so far.
    toolId = ToolEvents.toolId = command;
    ownCursor_ = command == CM_RTX_MASK_ADD_COLOUR ? 43 : 44;
    ShowGuide(command == CM_RTX_MASK_ADD_COLOUR ? kGuideMaskAddColour : kGuideMaskRemoveColour);
    return 0;
  }
  // The new command brings its own tool, so Finish must not post the previous one as well.
  returnAtFinish_ = false;
  if (backup_) CancelAll();
  return EdBase::QueryToolChange(command);
}

void MaskColorPickup::Cancel() {
  vdatadef* p = gCurrentPicture;
  // The size check keeps the copy from running past the mask when the current picture is no longer
  // the one the tool started on.
  if (backup_ && p && p->mask && p->maskBytes == planeBytes_) {
    std::memcpy(p->mask, backup_, planeBytes_);
    // The picks switched the mask's protection and overlay on; what was off goes off.
    if ((p->flags ^ startFlags_) & kPictSelectionActive) ToggleDrawingMask(false);
    if ((p->flags ^ startFlags_) & kPictMaskShown) ToggleMaskOverlay(p);
    // A change mark that was already set at the start belongs to earlier edits and has to stay;
    // the marks are cleared only when neither was set.
    if (!(startFlags_ & (kPictChangedSinceBackup | kPictMaskChanged)))
      p->flags &= ~(kPictChangedSinceBackup | kPictMaskChanged);
    if (VDefWind* window = GetActiveDocumentWindow())
      if (auto* document = dynamic_cast<VDefEditData*>(window->GetDocument()))
        if (VDefMask* current = document->Masks()->Current()) current->StoreFromPicture();
    InvalidatePictRect(nullptr);
  }
  Finish();
}

void MaskColorPickup::CancelAll() {
  vdatadef* p = gCurrentPicture;
  // With nothing picked there is no change to record, so no empty undo step is made.
  if (backup_ && p && p->mask && p->maskBytes == planeBytes_ && picked_ >= 0) {
    // The undo step saves the mask of the start: the start goes into the plane for the
    // save, and the picked mask comes back after it.
    SwapMemory(p->mask, backup_, planeBytes_);
    BeginUndoStep(toolId);
    SaveAreaForUndo(2, nullptr);
    // After the swap the first plane holds the picked mask, so this copy brings it back. The
    // starting mask is then gone from the buffer, which is why Finish must follow.
    std::memcpy(p->mask, backup_, planeBytes_);
    PushPixelUndoStep();
  }
  Finish();
}

void MaskColorPickup::OnViewDeactivate() { CancelAll(); }

void MaskColorPickup::RefreshPick() {
  vdatadef* p = gCurrentPicture;
  if (picked_ < 0 || !backup_ || !p || !p->mask || p->maskBytes != planeBytes_) return;
  // Going back first makes the new result replace the last pick instead of adding to it. After
  // picks of red and then blue, only blue is redone; red stays as it was matched.
  std::memcpy(p->mask, backup_ + planeBytes_, planeBytes_);
  MaskFromColour(toolId, (uint32_t)picked_, MaskColourPick.Get());
}

void MaskColorPickup::Finish() {
  FreeBlock(backup_);
  backup_ = nullptr;
  picked_ = -1;
  if (!returnAtFinish_) return;
  // Cleared before posting, so a second Finish cannot post the return command again.
  returnAtFinish_ = false;
  const int32_t back = returnId_;
  returnId_ = 0;
  ReturnFromPick(back);
}

EdBase* MakeMaskColorPickup(int32_t id) {
  int32_t returnId = ToolReturnId();
  // A pick tool must not return to a pick, or ending one would start the next; command 10 takes
  // its place.
  if (returnId == CM_RTX_MASK_ADD_COLOUR || returnId == CM_RTX_MASK_REMOVE_COLOUR) returnId = 10;
  VDefWind* window = GetActiveDocumentWindow();
  auto* document = window ? dynamic_cast<VDefEditData*>(window->GetDocument()) : nullptr;
  vdatadef* p = gCurrentPicture;
  if (!document || !p || document->Picture() != p || !EnsureMaskPlane(document)) {
    ReturnFromPick(returnId);
    return nullptr;
  }
  // Without the copy of the mask the picks could be neither put back nor taken back: the
  // tool does not start.
  const uint32_t bytes = p->maskBytes * 2;
  // The tool releases this block with FreeBlock, so a replacement allocator must supply memory
  // that FreeBlock can take.
  auto* backup = static_cast<unsigned char*>(gPickBackupAllocate ? gPickBackupAllocate(bytes) : AllocZeroed(bytes));
  if (!backup) {
    ShowMessageId(kPickNoMemory);
    ReturnFromPick(returnId);
    return nullptr;
  }
  return new MaskColorPickup(id, returnId, backup);
}

void InstallMaskColorPickup() {
  RegisterToolMaker(CM_RTX_MASK_ADD_COLOUR, MakeMaskColorPickup);
  RegisterToolMaker(CM_RTX_MASK_REMOVE_COLOUR, MakeMaskColorPickup);
}

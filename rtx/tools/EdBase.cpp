#include "rtx/tools/EdBase.h"

#include "rtx/core/AutoBackup.h"
#include "rtx/document/PictureRecord.h"
#include "rtx/document/UndoTiles.h"

ToolEventBlock ToolEvents = {};
bool gAppActive = true;

namespace {

EdBase* gCurrentTool = nullptr;

}  // namespace

EdBase::EdBase() : toolId(ToolEvents.toolId) {}

EdBase::~EdBase() { UnlockAutoBackup(); }

int32_t EdBase::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  if (code & 8) {
    if (OnButtonUp() == -1) {
      flags &= ~kToolInputActive;
      return 1;
    }
    return 0;
  }
  if (code & 1) {
    if (!(flags & kToolInputActive)) {
      OnBeginInput();
      flags |= kToolInputActive;
      return 0;
    }
    if (OnClickWhileActive() == -1) {
      flags &= ~kToolInputActive;
      return 1;
    }
    return 0;
  }
  if (code & 2) {
    if (OnRightButton() != 0) {
      flags &= ~kToolInputActive;
      return -1;
    }
  }
  return 0;
}

int32_t EdBase::QueryToolChange(int32_t command) {
  if (command == toolId && command != 84) return 0;
  Commit();
  return -1;
}

void EdBase::OnBeginInput() {}
int32_t EdBase::OnClickWhileActive() { return 0; }
int32_t EdBase::OnButtonUp() { return 0; }
int32_t EdBase::OnRightButton() { return 1; }
void EdBase::OnMouseMove() {}
// The outline drawing belongs to the figure tools; without an outline nothing is drawn.
void EdBase::DrawFeedback(const EdRect*) {}

void EdBase::HideFeedback() {
  if (!(flags & kToolFeedbackDrawn)) return;
  DrawFeedback(nullptr);
  flags &= ~kToolFeedbackDrawn;
}

void EdBase::ShowFeedback() {
  if (flags & kToolFeedbackDrawn) return;
  flags |= kToolFeedbackDrawn;
  DrawFeedback(nullptr);
}

void EdBase::OnModifierKeys(uint32_t) {}

int32_t EdBase::OnKey() {
  if (!(ToolEvents.modifiers & kToolKeyEvent)) return 0;
  switch (ToolEvents.key) {
    case VK_ESCAPE: Cancel(); return 0;
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: return 1;
    default: return 0;
  }
}

void EdBase::OnViewDeactivate() {}
void EdBase::OnViewActivate() {}
void EdBase::OnZoomChanged() {}
void EdBase::Commit() {}
bool EdBase::IsInputActive() { return (flags & kToolInputActive) != 0; }
void EdBase::OnKillFocus() {}
void EdBase::OnSetFocus() {}
bool EdBase::WantsContextMenu() { return false; }
int32_t EdBase::GetContextMenuIndex() { return contextMenuIndex; }
bool EdBase::CanEndOnOtherView() { return (flags & kToolEndsOnOtherView) != 0; }
void EdBase::Cancel() {}
void EdBase::CancelAll() { Cancel(); }
void EdBase::FlushPending() { BeginUndoStep(-1); }
void EdBase::OnTabletCursorChange() {}
void EdBase::OnMouseLeave() {}
ToolSuspension* EdBase::GetSuspendedTool() { return nullptr; }

void EdBase::LockAutoBackup() {
  if (!backupLock_) backupLock_ = new AutoBackupLock(TheAutoBackupListOrNull());
}

void EdBase::UnlockAutoBackup() {
  delete backupLock_;
  backupLock_ = nullptr;
}

EdBase* CurrentTool() { return gCurrentTool; }

void SetCurrentTool(EdBase* tool) {
  if (tool == gCurrentTool) return;
  EdBase* old = gCurrentTool;
  gCurrentTool = tool;
  delete old;
}

void DestroyCurrentTool() { SetCurrentTool(nullptr); }

void FlushCurrentTool() {
  if (gCurrentTool && gCurrentPicture) gCurrentTool->FlushPending();
}

void NotifyToolZoomChanged() {
  if (gCurrentTool) gCurrentTool->OnZoomChanged();
}

bool ExecuteEditCommand(int32_t command) {
  switch (command) {
    case 1:
      FlushCurrentTool();
      Undo();
      return true;
    case 16:
      FlushCurrentTool();
      Redo();
      return true;
    case 14:
      if (gCurrentTool) gCurrentTool->CancelAll();
      return true;
    case 15:
      if (gCurrentTool) gCurrentTool->Cancel();
      return true;
    default:
      return false;
  }
}

/*
 * Owns the one current tool, gives tools their default answers to events, and lets a temporary
 * tool set another aside and bring it back. Events arrive in the shared ToolEvents block, which
 * OnButton and OnKey read and pass on to virtual hooks. A tool set aside lies in a ToolSuspension
 * with the global state it needs again. A tool has one owner, either gCurrentTool or such a
 * record, so a handover must clear the old owner's pointer before that owner is deleted. The
 * host's functions are optional and are tested before each call.
 */
#include "rtx/tools/EdBase.h"

#include <cstdlib>
#include <cstring>

#include "rtx/core/AutoBackup.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EditState.h"

ToolEventBlock ToolEvents = {};
bool gAppActive = true;
uint8_t LayerLifted = 0;
ToolHost TheToolHost = {};

namespace {

EdBase* gCurrentTool = nullptr;

}  // namespace

// A new tool shows the pointer's position until it measures something.
EdBase::EdBase() : toolId(ToolEvents.toolId) { ResetInfoWindow(kInfoPointer); }

// The measurements have no storage of their own: they lie over the measurement bytes of
// ToolEvents.
InfoMeasurements& CurrentInfoMeasurements() { return *reinterpret_cast<InfoMeasurements*>(ToolEvents.measurement); }

void ResetInfoWindow(uint32_t mode) {
  InfoMeasurements& m = CurrentInfoMeasurements();
  std::memset(&m, 0, sizeof m);
  m.mode = mode;
  // True goes with a new mode; InvalidateInfoValues passes false when only the numbers changed.
  if (TheToolHost.refreshInfoWindow) TheToolHost.refreshInfoWindow(true);
}

void UpdateInfoMeasurements() {
  InfoMeasurements& m = CurrentInfoMeasurements();
  m.dx = std::abs(ToolEvents.pictX - ToolEvents.anchorX);
  m.dy = std::abs(ToolEvents.pictY - ToolEvents.anchorY);
  if (m.mode & kInfoDistance) m.distance = HypotInt(m.dx, m.dy);
  // The angle runs against the sense of LineAngle100: 9000 becomes 27000. An angle of 0 gives
  // 36000, which is why the result is normalized.
  if (m.mode & kInfoAngle)
    m.angle = NormalizeAngle100(36000 - LineAngle100(ToolEvents.anchorX, ToolEvents.anchorY, ToolEvents.pictX,
                                                     ToolEvents.pictY));
  InvalidateInfoValues();
}

void InvalidateInfoValues() {
  if (TheToolHost.refreshInfoWindow) TheToolHost.refreshInfoWindow(false);
}

// A tool's guidance ends with it.
EdBase::~EdBase() {
  UnlockAutoBackup();
  SetStatusGuideId(0);
}

const char kSameStartKeyHint[] = "同始点";
const char kSquareKeyHint[] = "正方形";
const char kCircleKeyHint[] = "円";
const char kOppositeKeyHint[] = "反対側";
const char kTurnKeyHint[] = "回転";
const char kSpaceMovesKeyHint[] = "ｽﾍﾟｰｽ:移動";
const char kSnugKeyHint[] = "密着";

void KeyHintPushes::Push(uint32_t flags, const char* ctrl, const char* shift, const char* third) {
  // Flags of 0 are what Pop sends, so a push with 0 would take hints off instead. depth_ counts
  // only pushes that reached the host.
  if (!TheToolHost.pushKeyGuidance || !flags) return;
  TheToolHost.pushKeyGuidance(flags, ctrl, shift, third);
  ++depth_;
}

void KeyHintPushes::Pop() {
  if (depth_ == 0 || !TheToolHost.pushKeyGuidance) return;
  TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
  --depth_;
}

void KeyHintPushes::PopAll() {
  while (depth_ > 0 && TheToolHost.pushKeyGuidance) Pop();
  depth_ = 0;
}

void SetStatusGuideId(uint32_t id) {
  if (TheToolHost.setStatusGuideId) TheToolHost.setStatusGuideId(id);
}

void BroadcastToDocumentWindows(int32_t flag) {
  if (TheToolHost.broadcastToDocumentWindows) TheToolHost.broadcastToDocumentWindows(flag);
}

// Bit 8 is the release, bit 1 the left press and bit 2 the right; the release is tested first and
// hides the others. The answer is 1 when a left press or a release ended the input, -1 when the
// right button did, and otherwise 0.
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
      // The hook runs before the active flag is set, so inside it the tool still counts as idle.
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

// An answer of 0 means the wanted tool is already in place. The layer text command is the
// exception: it commits and answers -1 even when its own tool is current.
int32_t EdBase::QueryToolChange(int32_t command) {
  if (command == toolId && command != kEditLayerTextCommand) return 0;
  Commit();
  return -1;
}

void EdBase::OnBeginInput() {}
int32_t EdBase::OnClickWhileActive() { return 0; }
int32_t EdBase::OnButtonUp() { return 0; }
int32_t EdBase::OnRightButton() { return 1; }
void EdBase::OnMouseMove() {}
void EdBase::DrawFeedback(const EdRect*) {
  if (feedbackOutline_.empty() || !(flags & kToolFeedbackDrawn)) return;
  // Only the low byte of the first entry is replaced with the solid style; the high byte is kept.
  feedbackOutline_[0] = (int16_t)(((uint16_t)feedbackOutline_[0] & 0xFF00) | kOutlineSolid);
  DrawOutlinePolygon(feedbackOutline_);
}

void EdBase::HideFeedback() {
  if (!(flags & kToolFeedbackDrawn)) return;
  // Hiding draws the outline a second time. The flag must still be set at this point, since
  // DrawFeedback does nothing without it; ShowFeedback sets it before drawing for the same reason.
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
  if (ToolEvents.modifiers & kToolKeyEvent) {
    switch (ToolEvents.key) {
      case VK_ESCAPE: Cancel(); return 0;
      case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: return 1;
      default: return 0;
    }
  }
  // A character: the shortcut of its key, when the tool allows that key's group now.
  const uint8_t mask = (flags & kToolInputActive) ? activeShortcutMask : idleShortcutMask;
  uint8_t key = ToolEvents.key;
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  // The table holds capitals and ends at the entry without a handler. The first entry with the key
  // decides, even if its group is not allowed; a later entry for the same key is not reached.
  for (const KeyShortcut* e = KeyShortcutTable; e->handler; ++e) {
    if (e->key != key) continue;
    if (OneShotMode && !(e->groups & kKeyGroupOneShot)) return 0;
    if (e->groups & mask & 0x3F) e->handler(e->argument);
    return 0;
  }
  return 0;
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
  // A second call keeps the lock already held, so one UnlockAutoBackup is enough.
  if (!backupLock_) backupLock_ = new AutoBackupLock(TheAutoBackupListOrNull());
}

void EdBase::UnlockAutoBackup() {
  delete backupLock_;
  backupLock_ = nullptr;
}

EdBase* CurrentTool() { return gCurrentTool; }

void SetCurrentTool(EdBase* tool) {
  // Without this test, setting the current tool again would delete it while gCurrentTool still
  // pointed to it.
  if (tool == gCurrentTool) return;
  EdBase* old = gCurrentTool;
  gCurrentTool = tool;
  // The new tool is already in place when the old one's destructor runs, so CurrentTool() no
  // longer returns the dying one.
  delete old;
}

// A temporary tool deletes the tool it still holds, so this ends both.
void DestroyCurrentTool() { SetCurrentTool(nullptr); }

// Unlike SetCurrentTool this deletes nothing: the old tool passes to the caller.
EdBase* ExchangeCurrentTool(EdBase* tool) {
  EdBase* old = gCurrentTool;
  gCurrentTool = tool;
  return old;
}

void FlushCurrentTool() {
  if (gCurrentTool && gCurrentPicture) gCurrentTool->FlushPending();
}

void NotifyToolZoomChanged() {
  if (gCurrentTool) gCurrentTool->OnZoomChanged();
}

// ---- temporary tools ----

namespace {

bool IsSelectionCommand(int32_t id) { return id >= 17 && id <= 20; }

bool IsTemporaryToolId(int32_t id) { return id == 10 || id == 33; }

}  // namespace

TemporaryTool::~TemporaryTool() {
  // Its own hints first: they lie above those of the tool it kept.
  hints_.PopAll();
  EdBase* kept = suspension_.tool;
  suspension_.tool = nullptr;
  // Deletes the kept tool only if nobody took it over; those who do clear the pointer first.
  delete kept;
}

void TemporaryTool::FlushPending() {
  if (suspension_.tool) suspension_.tool->FlushPending();
  EdBase::FlushPending();
}

void TemporaryTool::Replace(EdBase* previous) {
  SuspendToolInto(previous, suspension_, cursorCode_);
  PushKeyHints();
}

ToolSuspension* TemporaryTool::GetSuspendedTool() { return suspension_.tool ? &suspension_ : nullptr; }

int32_t TemporaryTool::QueryToolChange(int32_t command) {
  if (ResumeSuspendedOnCommand(suspension_, command)) {
    // The replaced tool is current again and this one is no longer anyone's.
    suspension_.tool = nullptr;
    // The object is gone after this line, so no member may be used, and the caller must go on with
    // CurrentTool() instead of its old pointer.
    delete this;
    return 0;
  }
  return EdBase::QueryToolChange(command);
}

// Takes over previous in every case. If it holds a suspended tool itself, that record is passed
// on, so suspensions do not nest; if it has pending input it is kept; otherwise it is deleted. The
// record is overwritten without deleting, so it must not still own a tool on entry.
void SuspendToolInto(EdBase* previous, ToolSuspension& record, int32_t cursorCode) {
  record = ToolSuspension{};
  if (!previous) return;
  if (ToolSuspension* held = previous->GetSuspendedTool()) {
    record = *held;
    held->tool = nullptr;  // taken over whole
    delete previous;
  } else if (previous->HoldsPendingInput()) {
    record.tool = previous;
    record.liftedLayer = LayerLifted;
    // SetViewCursor hands back the pointer that was in force, which RestoreSuspendedTool sets
    // again.
    record.cursorMode = SetViewCursor(cursorCode);
    record.editState = EditStateFlags;
  } else {
    if (TheToolHost.invalidateView) TheToolHost.invalidateView();  // wipes the old feedback
    delete previous;
    return;
  }
  SetCopyCutAvailable(0);
  SetPickedSelection(false);
}

// The kept tool returns for its own command, or for any selection command if it is a selection
// tool: kept as 17 and asked for 19, it continues as 19 with selection mode 2. On a mismatch its
// work is cancelled, but it stays in the record for the owner to delete. On true the caller must
// clear record.tool, because the tool is current again.
bool ResumeSuspendedOnCommand(ToolSuspension& record, int32_t command) {
  EdBase* kept = record.tool;
  if (!kept) return false;
  if (kept->toolId != command && !(IsSelectionCommand(kept->toolId) && IsSelectionCommand(command))) {
    kept->CancelAll();
    return false;
  }
  ExchangeCurrentTool(kept);
  kept->toolId = command;
  ToolEvents.toolId = command;
  LayerLifted = record.liftedLayer;
  EditStateFlags = record.editState;
  if (IsSelectionCommand(command)) ToolEvents.selectionMode = static_cast<uint8_t>(command - 17);
  return true;
}

void RestoreSuspendedTool() {
  EdBase* current = gCurrentTool;
  if (current) {
    if (ToolSuspension* held = current->GetSuspendedTool()) {
      // A copy is needed because the record lies inside the temporary tool, which is deleted
      // before the remaining values are read.
      const ToolSuspension record = *held;
      held->tool = nullptr;
      gCurrentTool = record.tool;
      delete current;
      ToolEvents.toolId = record.tool->toolId;
      if (IsSelectionCommand(record.tool->toolId))
        ToolEvents.selectionMode = static_cast<uint8_t>(record.tool->toolId - 17);
      LayerLifted = record.liftedLayer;
      SetViewCursor(record.cursorMode);
      EditStateFlags = record.editState;
      SetStatusGuideId(record.tool->guideId);
    }
  }
  // If nothing was suspended, the tool id is unchanged and the same tool is simply marked again.
  const int32_t id = ToolEvents.toolId;
  if (id != 172 && id != 173 && TheToolHost.markTool) TheToolHost.markTool(id);
}

void EndTemporaryTool() {
  if (gCurrentTool && IsTemporaryToolId(gCurrentTool->toolId)) RestoreSuspendedTool();
}

// Both must hold: the host reports a pending floating selection, and the tool set aside still has
// pending input. A host without that function counts as having none.
bool SuspendedToolOwnsFloat() {
  if (!TheToolHost.floatingSelectionPending || !TheToolHost.floatingSelectionPending()) return false;
  ToolSuspension* held = gCurrentTool ? gCurrentTool->GetSuspendedTool() : nullptr;
  return held && held->tool && held->tool->HoldsPendingInput();
}

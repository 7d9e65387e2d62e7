#include "rtx/tools/PenDrawOp.h"

#include <algorithm>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/UndoTiles.h"

const char kScrollKeyHint[] = "ｽｸﾛｰﾙ";
const char kRepeatKeyHint[] = "連続";
const char kAxisKeyHint[] = "水平垂直";

namespace {

constexpr int32_t kScrollCursor = 22;

}  // namespace

PenDrawOp::PenDrawOp() {
  idleShortcutMask = 31;
  activeShortcutMask = 26;
}

int32_t PenDrawOp::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  if ((code & 8) && (flags & kToolInputActive)) {
    ToolEvents.eventCode = 0;
    EndStroke();
    flags &= ~kToolInputActive;
    strokeInProgress_ = 0;
    return 1;
  }
  if ((code & 3) && !strokeInProgress_) {
    const uint32_t wasActive = flags & kToolInputActive;
    flags |= kToolInputActive;
    shiftLockValue_ = -3;
    shiftAxis_ = 0;
    if (BeginStroke()) {
      strokeInProgress_ = 1;
      return 1;
    }
    flags = (flags & ~kToolInputActive) | wasActive;
  }
  return 0;
}

void PenDrawOp::OnMouseMove() {
  if (ctrlScrolling_ && (penFlags_ & kPenDrawCtrlScrolls)) {
    if (strokeInProgress_ && TheToolHost.scrollActiveViewBy) {
      TheToolHost.scrollActiveViewBy(scrollStartX_ - ToolEvents.viewX, scrollStartY_ - ToolEvents.viewY);
      scrollStartX_ = ToolEvents.viewX;
      scrollStartY_ = ToolEvents.viewY;
    }
    return;
  }
  if (ToolEvents.eventCode && shiftLockEnabled_) ApplyShiftLock();
  StrokeTo();
}

void PenDrawOp::ApplyShiftLock() {
  const bool shift = (ToolEvents.modifiers & kToolModShift) != 0;
  if (shiftAxis_ == 0) {
    if (!shift) return;
    gCurrentPoint.x = ToolEvents.pictX;
    gCurrentPoint.y = ToolEvents.pictY;
    ShiftLockPoint(0, ToolEvents.anchorX, ToolEvents.anchorY);
    ToolEvents.pictX = gCurrentPoint.x;
    ToolEvents.pictY = gCurrentPoint.y;
    if (shiftLockValue_ < 0) {
      ++shiftLockValue_;
      return;
    }
    if (ToolEvents.pictX == ToolEvents.anchorX) {
      shiftAxis_ = 1;
      shiftLockValue_ = ToolEvents.pictX;
    } else {
      shiftAxis_ = 2;
      shiftLockValue_ = ToolEvents.pictY;
    }
    return;
  }
  if (!shift) return;
  if (shiftAxis_ == 1) ToolEvents.pictX = shiftLockValue_;
  else ToolEvents.pictY = shiftLockValue_;
}

void PenDrawOp::OnModifierKeys(uint32_t bits) {
  if (!(penFlags_ & kPenDrawCtrlScrolls) || (flags & kToolStrokeRunning)) return;
  if ((bits & kToolModCtrl) && !ctrlScrolling_) {
    HideTrackCursor();
    SetViewCursor(kScrollCursor);
    ctrlScrolling_ = 1;
  } else if (!(bits & kToolModCtrl) && ctrlScrolling_) {
    SetViewCursor(ownCursor_);
    ShowTrackCursor();
    ctrlScrolling_ = 0;
  }
}

int32_t PenDrawOp::OnKey() {
  const vdatadef* p = gCurrentPicture;
  if ((ToolEvents.modifiers & kToolKeyEvent) && ToolEvents.key == VK_ESCAPE && p &&
      (p->flags & (kPictMaskEdit | kPictAlphaEdit))) {
    if (TheToolHost.postViewCommand) TheToolHost.postViewCommand((p->flags & kPictMaskEdit) ? 176 : 204);
    return 0;
  }
  return EdBase::OnKey();
}

bool PenDrawOp::BeginStroke() {
  if (!(ToolEvents.eventCode & 1) || !ctrlScrolling_) return false;
  scrollStartX_ = ToolEvents.viewX;
  scrollStartY_ = ToolEvents.viewY;
  HideTrackCursor();
  SetViewCursor(16);
  return true;
}

void PenDrawOp::EndStroke() {
  if (ctrlScrolling_) SetViewCursor(kScrollCursor);
  penFlags_ &= ~kPenDrawTabletStroke;
}

void PenDrawOp::StrokeTo() {}
void PenDrawOp::OnPenSettingsChanged() {}

void PenDrawOp::AbortStroke() {
  if (!strokeInProgress_) return;
  ToolEvents.eventCode = 0;
  strokeInProgress_ = 0;
  flags &= ~kToolInputActive;
}

void RedrawStrokeRect(const EdRect& rect) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return;
  EdRect r = {std::max(rect.left, 0), std::min(rect.right, p->width - 1), std::max(rect.top, 0),
              std::min(rect.bottom, p->height - 1)};
  if (r.left > r.right || r.top > r.bottom) return;
  if (TheToolHost.repaintPictRect) TheToolHost.repaintPictRect(&r);
}

bool RectInEditableArea(EdRect* rect) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !(p->flags & kPictAlphaEdit)) return true;
  rect->left = std::max(rect->left, p->layerX);
  rect->top = std::max(rect->top, p->layerY);
  rect->right = std::min(rect->right, p->layerX + p->layerWidth - 1);
  rect->bottom = std::min(rect->bottom, p->layerY + p->layerHeight - 1);
  return rect->left <= rect->right && rect->top <= rect->bottom;
}

bool CanPaintStroke() {
  const vdatadef* p = gCurrentPicture;
  if (!p) return false;
  if (!(p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)))) return true;
  return StrokeCoverage(0) != nullptr;
}

bool ProtectedTransparencyEdit(const vdatadef* p) {
  return (p->flags & kPictAlphaEdit) && (p->flags & kPictProtectTransparent);
}

void LeaveKeepUnderWriteMode() {
  if (WriteModeKey.Get() != '2') return;
  WriteModeKey.Set('7');
  RunWriteModeCommand(131);
}

EdRect SegmentBox(const EdRect& s, int32_t w, int32_t h) {
  return EdRect{std::min(s.left, s.right) - w / 2, std::max(s.left, s.right) + (w - w / 2),
                std::min(s.top, s.bottom) - h / 2, std::max(s.top, s.bottom) + (h - h / 2)};
}

void AddBasicColourToLastUsed() {
  vdatadef* p = gCurrentPicture;
  if (!p || !TheToolHost.addLastUsedColour) return;
  const DrawingColours& colours = ColoursOf(*p);
  TheToolHost.addLastUsedColour(p->bits == 24 ? colours.lineBasic & 0xFFFFFF : colours.lineBasicIndex);
}

// The pencil: one pixel at every point of the stroke, the basic colour with the left
// button and the ground colour with the right.
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/SprayPens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/PaintTools.h"

namespace {

// Pointer option bit 0: the pencil's own pointer instead of the cross.
int32_t PencilPointer() { return (PointerFlags.Get() & 0x01) ? 19 : 30; }

}  // namespace

void DotWrite::ReadPointerOption() {
  ownCursor_ = PencilPointer();
  // While Ctrl scrolls the view the pointer on screen is left alone; only the remembered one
  // changes.
  if (!ctrlScrolling_) SetViewCursor(ownCursor_);
}

void NotifyPencilSettings() {
  if (auto* pencil = dynamic_cast<DotWrite*>(CurrentTool())) pencil->ReadPointerOption();
}

DotWrite::DotWrite() {
  penFlags_ = kPenDrawCtrlScrolls | kPenDrawPaintsLayer | kPenDrawGrowsLayer;
  shiftLockEnabled_ = 1;
  UseOwnCursor(PencilPointer());
  LeaveKeepUnderWriteMode();
  if (TheToolHost.pushKeyGuidance) {
    TheToolHost.pushKeyGuidance(3, kScrollKeyHint, kAxisKeyHint, nullptr);
    pushedHints_ = true;
  }
}

DotWrite::~DotWrite() {
  tip_.reset();
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
}

// A stroke still running is ended properly, so its pixels get their undo step before the view
// goes.
void DotWrite::OnViewDeactivate() {
  if (strokeInProgress_) {
    PaintLayerScope layer;
    EndStroke();
  }
  AbortStroke();
}

bool DotWrite::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  if (!p || ((p->flags & kPictAlphaEdit) && (p->flags & kPictProtectTransparent))) return false;
  // True from the base means that it has taken the press itself, as for scrolling with Ctrl; then
  // neither a tip nor an undo step is made here.
  if (PenDrawOp::BeginStroke()) return true;
  rightButton_ = (ToolEvents.eventCode & 2) ? 1 : 0;
  BeginUndoStep(kPencilTool);
  // A tip lives for one stroke and takes its colour from the button that began it. EndStroke drops
  // it, so StrokeTo does nothing between strokes.
  tip_ = std::make_unique<DotPen>(rightButton_ != 0);
  segment_.left = segment_.right = ToolEvents.pictX;
  segment_.top = segment_.bottom = ToolEvents.pictY;
  ToolEvents.anchorX = ToolEvents.pictX;
  ToolEvents.anchorY = ToolEvents.pictY;
  flags |= kToolFirstSegment | kToolStrokeRunning;
  OnMouseMove();
  return true;
}

void DotWrite::StrokeTo() {
  const vdatadef* p = gCurrentPicture;
  if (!ToolEvents.eventCode || !tip_ || !p) return;
  const bool first = (flags & kToolFirstSegment) != 0;
  // A pointer that has not left its pixel draws nothing more, except on the first segment, where a
  // plain click must still leave its dot.
  if (!first && ToolEvents.pictX == segment_.left && ToolEvents.pictY == segment_.top) return;
  // Outside the picture the pencil draws nothing and never extends the picture.
  if (ToolEvents.pictX < 0 || ToolEvents.pictY < 0 || ToolEvents.pictX >= p->width || ToolEvents.pictY >= p->height)
    return;
  HideTrackCursor();
  // Points off the picture returned above without changing segment_, so the line continues from
  // the last drawn point when the pointer comes back in.
  segment_.right = ToolEvents.pictX;
  segment_.bottom = ToolEvents.pictY;
  EdRect box = SegmentBox(segment_, 1, 1);
  box.right -= 1;
  box.bottom -= 1;
  if (RectInEditableArea(&box)) {
    SaveAreaForUndo(1, &box);
    tip_->StrokeSegment(segment_);
    // The start moves on only after drawing. When the box is not editable it stays, and the next
    // segment reaches back to it.
    segment_.left = segment_.right;
    segment_.top = segment_.bottom;
    RedrawStrokeRect(box);
  }
  ShowTrackCursor();
  flags &= ~kToolFirstSegment;
}

void DotWrite::EndStroke() {
  // Scrolling painted nothing, so the base ends it and neither a colour nor an undo step is
  // recorded.
  if (ctrlScrolling_) {
    PenDrawOp::EndStroke();
    return;
  }
  tip_.reset();
  flags &= ~(kToolStrokeRunning | kToolFirstSegment);
  // The pencil's basic colour is added whichever button drew.
  AddBasicColourToLastUsed();
  PushPixelUndoStep();
  if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
}

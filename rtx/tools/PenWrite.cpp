// The brush and the eraser: a soft or hard tip laid along the stroke by the pen engine.
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"

PenWrite::PenWrite(int32_t mode) : returnId_(ToolReturnId()), mode_(mode) {
  penFlags_ = kPenDrawCtrlScrolls | kPenDrawUsesTablet | kPenDrawTabletCursorMessages;
  shiftLockEnabled_ = 1;
  ownCursor_ = mode == kPenWriteEraser ? 31 : 0;
  LeaveKeepUnderWriteMode();
  if (TheToolHost.pushKeyGuidance) {
    TheToolHost.pushKeyGuidance(3, kScrollKeyHint, kAxisKeyHint);
    pushedHints_ = true;
  }
  OnViewActivate();
}

PenWrite::~PenWrite() {
  tip_.reset();
  FreeStrokeCoverage();
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr);
}

void PenWrite::MakeTip() {
  tip_.reset();
  if (!gCurrentPicture) return;
  UpdatePenTipSizeDisplay();
  tip_ = std::make_unique<NormalPen>();
  tip_->BuildTip();
}

void PenWrite::OnViewActivate() {
  if (!gCurrentPicture) return;
  if (PenWorksInBytes(gCurrentPicture)) AllocStrokeCoverage();
  MakeTip();
}

void PenWrite::OnViewDeactivate() {
  FreeStrokeCoverage();
  tip_.reset();
  AbortStroke();
}

void PenWrite::FlushPending() {
  EdBase::FlushPending();
  OnViewActivate();
}

void PenWrite::OnPenSettingsChanged() { MakeTip(); }

bool PenWrite::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  if (!p || ProtectedTransparencyEdit(p)) return false;
  // A tool made while no picture was current gets its tip and coverage at the first press.
  if (!tip_ || (PenWorksInBytes(p) && !StrokeCoverage(0))) OnViewActivate();
  if (!CanPaintStroke()) return false;
  if (PenDrawOp::BeginStroke()) return true;
  // A tip that could not be built lays nothing: the stroke is refused before anything is
  // saved for undo.
  if (!tip_ || !tip_->HasTip()) {
    ShowMessageId(kMsgCoverageNoMemory);
    return false;
  }
  BeginUndoStep(toolId);
  segment_.left = segment_.right = ToolEvents.pictX;
  segment_.top = segment_.bottom = ToolEvents.pictY;
  ToolEvents.anchorX = ToolEvents.pictX;
  ToolEvents.anchorY = ToolEvents.pictY;
  pathCount_ = 0;
  flags |= kToolFirstSegment | kToolStrokeRunning;
  const bool erase = (ToolEvents.eventCode & 2) || mode_ == kPenWriteEraser;
  if (erase) tip_->Flags() |= kPenEraser;
  else tip_->Flags() &= ~kPenEraser;
  if (erase != erasing_ && StrokeCoverage(0)) ResetStrokeCoverage();
  erasing_ = erase;
  HideTrackCursor();
  OnMouseMove();
  return true;
}

void PenWrite::StrokeTo() {
  if (!ToolEvents.eventCode || !tip_) return;
  const bool first = (flags & kToolFirstSegment) != 0;
  if (!first && ToolEvents.pictX == segment_.left && ToolEvents.pictY == segment_.top) return;
  segment_.right = ToolEvents.pictX;
  segment_.bottom = ToolEvents.pictY;
  const PenTipDescriptor& d = tip_->Descriptor();
  EdRect box = SegmentBox(segment_, (int32_t)d.tipWidth, (int32_t)d.tipHeight);
  if (!RectTouchesPicture(&box)) return;
  if (first) {
    tip_->SetWriteMode((uint8_t)WriteModeKey.Get());
    tip_->BeginStroke();
    if (!(gCurrentPicture->drawColours[25] & (kPenGradation | kPenFade))) tip_->SetStrokeLength(0);
  }
  if (RectInEditableArea(&box)) {
    SaveAreaForUndo(1, &box);
    gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
    tip_->StrokeSegment(segment_);
    RedrawStrokeRect(box);
  }
  segment_.left = segment_.right;
  segment_.top = segment_.bottom;
  flags &= ~kToolFirstSegment;
  if (pathCount_ < kStrokePathLength) {
    path_[pathCount_][0] = (int16_t)ToolEvents.pictX;
    path_[pathCount_][1] = (int16_t)ToolEvents.pictY;
    ++pathCount_;
  }
}

void PenWrite::EndStroke() {
  if (ctrlScrolling_) {
    PenDrawOp::EndStroke();
    return;
  }
  ClearStrokeCoverageInDirtyTiles();
  if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
  flags &= ~(kToolStrokeRunning | kToolFirstSegment);
  // A painted stroke (not an erasing one) in a plain colour: a gradation has no one colour.
  if (!erasing_ && gCurrentPicture && !(gCurrentPicture->drawColours[25] & kPenGradation)) AddBasicColourToLastUsed();
  ShowTrackCursor();
  if (tip_) tip_->FinishStroke();
  PushPixelUndoStep();
  penFlags_ &= ~kPenDrawTabletStroke;
}

EdBase* MakePaintTool(int32_t id) {
  switch (id) {
    case kBrushTool:
    case kEraserTool:
      return new PenWrite(id == kEraserTool ? kPenWriteEraser : kPenWriteBrush);
    case kPencilTool: return new DotWrite();
    case kSprayTool: return new BrushPenIn();
    default: return nullptr;
  }
}

void NotifyToolPenChanged() {
  if (auto* tool = dynamic_cast<PenDrawOp*>(CurrentTool())) {
    const int32_t id = tool->toolId;
    if (id == kBrushTool || id == kSprayTool || id == kEraserTool) tool->OnPenSettingsChanged();
  }
}

// The brush and the eraser: a soft or hard tip laid along the stroke by the pen engine.
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"
#include "rtx/tools/ShapeEditors.h"
#include "rtx/tools/ShapeTools.h"

PenWrite::PenWrite(int32_t mode) : returnId_(ToolReturnId()), mode_(mode) {
  penFlags_ = kPenDrawCtrlScrolls | kPenDrawUsesTablet | kPenDrawTabletCursorMessages | kPenDrawPaintsLayer | kPenDrawGrowsLayer;
  shiftLockEnabled_ = 1;
  UseOwnCursor(mode == kPenWriteEraser ? 31 : 0);
  LeaveKeepUnderWriteMode();
  if (TheToolHost.pushKeyGuidance) {
    TheToolHost.pushKeyGuidance(3, kScrollKeyHint, kAxisKeyHint, nullptr);
    pushedHints_ = true;
  }
  OnViewActivate();
}

PenWrite::~PenWrite() {
  tip_.reset();
  FreeStrokeCoverage();
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
}

void PenWrite::MakeTip() {
  tip_.reset();
  if (!gCurrentPicture) return;
  UpdatePenTipSizeDisplay();
  tip_ = std::make_unique<NormalPen>();
  tip_->BuildTip();
}

void PenWrite::OnViewActivate() {
  OpenTablet();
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
    ShowMessageId(kMsgOutOfMemory);
    return false;
  }
  BeginUndoStep(toolId);
  segment_.left = segment_.right = ToolEvents.pictX;
  segment_.top = segment_.bottom = ToolEvents.pictY;
  ToolEvents.anchorX = ToolEvents.pictX;
  ToolEvents.anchorY = ToolEvents.pictY;
  pathCount_ = 0;
  flags |= kToolFirstSegment | kToolStrokeRunning;
  const bool tablet = QueryTabletCursor();
  // The stylus's eraser end erases like the right button.
  const bool erase = (ToolEvents.eventCode & 2) || mode_ == kPenWriteEraser || EraserEndStroke();
  if (erase) tip_->Flags() |= kPenEraser;
  else tip_->Flags() &= ~kPenEraser;
  if (tablet) tip_->ApplyPressureOptions();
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
  // A tip whose size follows the pressure may lay its full size anywhere in the segment.
  EdRect box = SegmentBox(segment_, tip_->FullTipWidth(), tip_->FullTipHeight());
  if (!RectTouchesPicture(&box)) return;
  gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
  if (first) {
    tip_->SetWriteMode((uint8_t)WriteModeKey.Get());
    tip_->BeginStroke();
    if (!(gCurrentPicture->drawColours[25] & (kPenGradation | kPenFade))) tip_->SetStrokeLength(0);
  }
  if (RectInEditableArea(&box)) {
    SaveAreaForUndo(1, &box);
    tip_->StrokeSegment(segment_);
    RedrawStrokeRect(box);
  }
  segment_.left = segment_.right;
  segment_.top = segment_.bottom;
  flags &= ~kToolFirstSegment;
  if (pathCount_ < kStrokePathLength) {
    // The path is kept in the document's points, also while a layer is painted.
    int32_t dx, dy;
    PlaneToDocumentOffset(&dx, &dy);
    path_[pathCount_][0] = (int16_t)(ToolEvents.pictX + dx);
    path_[pathCount_][1] = (int16_t)(ToolEvents.pictY + dy);
    ++pathCount_;
  }
}

void PenWrite::EndStroke() {
  if (ctrlScrolling_) {
    PenDrawOp::EndStroke();
    return;
  }
  ClearStrokeCoverageInDirtyTiles();
  if (TabletStroke()) DrainTabletQueue();
  if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
  flags &= ~(kToolStrokeRunning | kToolFirstSegment);
  // A painted stroke (not an erasing one) in a plain colour: a gradation has no one colour.
  if (!erasing_ && gCurrentPicture && !(gCurrentPicture->drawColours[25] & kPenGradation)) AddBasicColourToLastUsed();
  // A painted stroke's path, without its repeated points, becomes the last figure: command
  // 73 draws it again with the lines tool.
  if (!erasing_ && pathCount_ > 0) {
    std::vector<ShapePoint> points;
    points.reserve((size_t)pathCount_);
    for (int32_t i = 0; i < pathCount_; ++i) {
      const ShapePoint q = {path_[i][0], path_[i][1]};
      if (points.empty() || points.back().x != q.x || points.back().y != q.y) points.push_back(q);
    }
    StoreLastShape(kLineTool, (int32_t)points.size(), points.data());
  }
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
    if (id == kBrushTool || id == kSprayTool || id == kEraserTool || id == kPaintBucketTool) tool->OnPenSettingsChanged();
  }
}

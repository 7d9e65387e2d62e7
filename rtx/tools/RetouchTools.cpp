/*
 * Paints strokes that change the picture from its own pixels, or copy pixels from a reference
 * point. In both classes BeginStroke builds a tip and opens an undo step, StrokeTo saves the area
 * of each piece and then paints it, and EndStroke frees the tip and pushes the step. segment_
 * carries the end of one piece over as the start of the next. The coverage buffer is allocated
 * when a view becomes active, freed when it is left, and cleared after a painting stroke.
 * Duplicator also keeps a state between strokes: first a reference, then an offset that later
 * strokes share.
 */
#include "rtx/tools/RetouchTools.h"

#include <algorithm>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/RetouchPens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/PaintTools.h"


namespace {

const char kReferenceKeyHint[] = "参照指定";
const char kShownPictureKeyHint[] = "表示画像";

int32_t TouchCursor(int32_t mode) {
  switch (mode) {
    case kTouchLighten: return 152;
    case kTouchDarken: return 153;
    case kTouchSmudge: return 154;
    default: return 130;
  }
}

std::unique_ptr<PenHeadBase> MakeTouchTip(int32_t mode) {
  switch (mode) {
    case kTouchSmudge: return std::make_unique<SpreadPen>();
    case kTouchLighten: return std::make_unique<DarkLightPen>(1);
    case kTouchDarken: return std::make_unique<DarkLightPen>(0);
    default: return std::make_unique<WaterPen>();
  }
}

// Builds a stroke's tip; a tip that could not be built refuses the stroke before anything
// is saved for undo.
bool BuildStrokeTip(PenHeadBase* tip) {
  // Both checks are needed, since BuildTip() may report success while HasTip() still finds none.
  // The callers store the tip and open the undo step only after this returns true.
  if (tip->BuildTip() && tip->HasTip()) return true;
  ShowMessageId(kMsgOutOfMemory);
  return false;
}

// The pointer in the document's points, also while a layer is painted.
void PointInDocument(int32_t* x, int32_t* y) {
  int32_t dx, dy;
  // With an offset of (30, 20) a pointer at (5, 5) in the plane gives (35, 25) in the document.
  PlaneToDocumentOffset(&dx, &dy);
  *x = ToolEvents.pictX + dx;
  *y = ToolEvents.pictY + dy;
}

void BeginStrokeAtPointer(EdRect* segment) {
  // The segment starts with no length, so the first StrokeTo paints only when the first-segment
  // flag lets it past the test for movement.
  segment->left = segment->right = ToolEvents.pictX;
  segment->top = segment->bottom = ToolEvents.pictY;
  ToolEvents.anchorX = ToolEvents.pictX;
  ToolEvents.anchorY = ToolEvents.pictY;
}

}  // namespace

// ---- lighten/darken, blur, smudge ----

TouchPen::TouchPen(int32_t mode) : mode_(mode) {
  penFlags_ = kPenDrawCtrlScrolls | kPenDrawUsesTablet | kPenDrawPaintsLayer;
  shiftLockEnabled_ = 1;
  UseOwnCursor(TouchCursor(mode));
  UseMaskWriteMode();
  if (TheToolHost.pushKeyGuidance) {
    TheToolHost.pushKeyGuidance(3, kScrollKeyHint, kAxisKeyHint, nullptr);
    // Remembered so that the destructor takes back only hints that were really pushed.
    pushedHints_ = true;
  }
  OnViewActivate();
}

TouchPen::~TouchPen() {
  tip_.reset();
  FreeStrokeCoverage();
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
}

void TouchPen::OnViewActivate() {
  OpenTablet();
  if (PenWorksInBytes(gCurrentPicture)) AllocStrokeCoverage();
}

void TouchPen::OnViewDeactivate() {
  FreeStrokeCoverage();
  AbortStroke();
  tip_.reset();
}

void TouchPen::FlushPending() {
  EdBase::FlushPending();
  OnViewActivate();
}

int32_t TouchPen::QueryToolChange(int32_t command) {
  if (command == kLightenTool) return -1;
  return PenDrawOp::QueryToolChange(command);
}

bool TouchPen::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  // These tips read their tip and the picture as bytes: pictures neither 24-bit nor grey
  // (the palette greys the buttons there, but the tool stays current when the picture
  // changes) refuse the stroke.
  if (!p || !PenWorksInBytes(p) || ProtectedTransparencyEdit(p) || (ToolEvents.eventCode & 2)) return false;
  // The buffer is absent after OnViewDeactivate, or when the picture could not be worked in bytes
  // at activation; it is tried once more before the stroke is judged.
  if (!StrokeCoverage(0)) OnViewActivate();
  if (!CanPaintStroke()) return false;
  // The base class may take the press itself, as for Ctrl scrolling; no tip is built then and no
  // undo step opened, and EndStroke hands the end back to the base class too.
  if (PenDrawOp::BeginStroke()) return true;
  std::unique_ptr<PenHeadBase> tip = MakeTouchTip(mode_);
  // The new tip stays local until it is built, so a failure leaves tip_ as it was.
  if (!BuildStrokeTip(tip.get())) return false;
  tip_ = std::move(tip);
  if (QueryTabletCursor()) tip_->ApplyPressureOptions();
  // Opened after the last return that refuses the stroke, so that no empty step is left open.
  BeginUndoStep(toolId);
  BeginStrokeAtPointer(&segment_);
  flags |= kToolStrokeRunning;
  // The smudge picks up the area under the start point instead of laying a first dab.
  if (mode_ != kTouchSmudge) flags |= kToolFirstSegment;
  gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
  tip_->SetWriteMode('7');
  tip_->BeginStroke();
  if (mode_ == kTouchSmudge) static_cast<SpreadPen*>(tip_.get())->TakeSample(ToolEvents.pictX, ToolEvents.pictY);
  HideTrackCursor();
  OnMouseMove();
  return true;
}

// Paints the piece from the last point to the pointer: moves to 14 and then 20 after a start at 10
// paint 10 to 14, then 14 to 20. A pointer that has not moved paints nothing, except for the first
// dab.
void TouchPen::StrokeTo() {
  if (!ToolEvents.eventCode || !tip_) return;
  const bool first = (flags & kToolFirstSegment) != 0;
  if (!first && ToolEvents.pictX == segment_.left && ToolEvents.pictY == segment_.top) return;
  segment_.right = ToolEvents.pictX;
  segment_.bottom = ToolEvents.pictY;
  const PenTipDescriptor& d = tip_->Descriptor();
  EdRect box = SegmentBox(segment_, (int32_t)d.tipWidth, (int32_t)d.tipHeight);
  if (mode_ == kTouchBlur) {
    // The blur reads the 5 x 5 neighbourhood before the stroke: save it too.
    box.left -= 2;
    box.top -= 2;
    box.right += 2;
    box.bottom += 2;
  }
  if (RectTouchesPicture(&box)) {
    // The old pixels must be saved before the tip changes them, or undo would bring back painted
    // ones.
    SaveAreaForUndo(1, &box);
    gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
    tip_->StrokeSegment(segment_);
    RedrawStrokeRect(box);
  }
  // The start moves on even when the piece lay off the picture; otherwise coming back in would
  // paint a line from the last point inside.
  segment_.left = segment_.right;
  segment_.top = segment_.bottom;
  flags &= ~kToolFirstSegment;
}

void TouchPen::EndStroke() {
  if (ctrlScrolling_) {
    PenDrawOp::EndStroke();
    return;
  }
  flags &= ~(kToolStrokeRunning | kToolFirstSegment);
  tip_.reset();
  ClearStrokeCoverageInDirtyTiles();
  if (TabletStroke()) DrainTabletQueue();
  PushPixelUndoStep();
  ShowTrackCursor();
  if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
  penFlags_ &= ~kPenDrawTabletStroke;
}

// ---- quick copy ----

Duplicator::Duplicator() {
  // kPenDrawCtrlScrolls is left out, unlike in TouchPen, because Ctrl sets the reference here.
  penFlags_ = kPenDrawUsesTablet | kPenDrawPaintsLayer;
  ownCursor_ = 128;
  LeaveKeepUnderWriteMode();
  if (TheToolHost.pushKeyGuidance) {
    TheToolHost.pushKeyGuidance(3, kReferenceKeyHint, kShownPictureKeyHint, nullptr);
    pushedHints_ = true;
  }
  ShowGuide(kGuideQuickCopyReference);
  OnViewActivate();
}

Duplicator::~Duplicator() {
  // The reference marker goes with the tool (another tool was chosen or the view closes).
  HideFeedback();
  tip_.reset();
  FreeStrokeCoverage();
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
}

void Duplicator::OnViewActivate() {
  OpenTablet();
  if (PenWorksInBytes(gCurrentPicture)) AllocStrokeCoverage();
  // A reference belongs to the picture it was taken on.
  refX_ = -1;
  // This drops a fixed offset as well, so nothing of the copy carries over to the newly activated
  // view.
  state_ = 0;
}

void Duplicator::OnViewDeactivate() {
  HideFeedback();
  FreeStrokeCoverage();
  AbortStroke();
  tip_.reset();
}

void Duplicator::FlushPending() {
  EdBase::FlushPending();
  // OnViewActivate is not called here as TouchPen does: it would throw away the reference and the
  // offset in the middle of the work.
  if (PenWorksInBytes(gCurrentPicture)) AllocStrokeCoverage();
}

// Only the marker goes; the reference and a fixed offset stay for the next stroke.
void Duplicator::Cancel() { HideFeedback(); }

// Input counts as active between strokes too, from the first copying stroke until the reference is
// set anew or the view is activated again.
bool Duplicator::IsInputActive() { return (state_ & kOffsetFixed) || (flags & kToolInputActive); }

void Duplicator::OnModifierKeys(uint32_t bits) {
  SetViewCursor(!ToolEvents.eventCode && (bits & kToolModCtrl) ? 29 : 128);
}

void Duplicator::DrawFeedback(const EdRect*) {
  if (refX_ < 0) return;
  int32_t x, y;
  PictureToView(markX_, markY_, &x, &y);
  // Inverted twice, in white and in light grey one pixel off, the cross shows on any colour.
  SetViewDrawColor(0xFFFFFF, 1);
  DrawXorLine(x - 15, y, x + 15, y);
  DrawXorLine(x, y - 15, x, y + 15);
  SetViewDrawColor(0xAAAAAA, 1);
  DrawXorLine(x - 14, y + 1, x + 16, y + 1);
  DrawXorLine(x + 1, y - 14, x + 1, y + 16);
}

bool Duplicator::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  if (!p) return false;
  if (PenWorksInBytes(p) && !StrokeCoverage(0)) AllocStrokeCoverage();
  if (!CanPaintStroke()) return false;
  ClearStrokeCoverageInDirtyTiles();
  if ((ToolEvents.eventCode & 2) || (ToolEvents.modifiers & kToolModCtrl) || refX_ < 0) {
    HideFeedback();
    // The reference, the first point and the marker are kept in the document's points: the
    // offset between them is the same on every layer.
    PointInDocument(&refX_, &refY_);
    markX_ = refX_;
    markY_ = refY_;
    // Assigned, not or-ed: this clears kOffsetFixed, so the next painting press takes a new first
    // point.
    state_ = kSettingReference | kFirstSegment;
    ShowFeedback();
    return true;
  }
  // Only the first stroke after a reference sets the first point, so later strokes continue the
  // same copy. With the reference at (100, 80) and the first point at (300, 200) the offset is
  // (-200, -120).
  if (!(state_ & kOffsetFixed)) PointInDocument(&firstX_, &firstY_);
  auto tip = std::make_unique<DuplicatePen>(refX_ - firstX_, refY_ - firstY_);
  tip->SetSampleMerged((ToolEvents.modifiers & kToolModShift) != 0);
  if (!BuildStrokeTip(tip.get())) return false;
  tip_ = std::move(tip);
  if (QueryTabletCursor()) tip_->ApplyPressureOptions();
  // Set only once the tip exists: after a failed build the next press chooses the first point
  // again.
  state_ |= kOffsetFixed;
  BeginUndoStep(toolId);
  BeginStrokeAtPointer(&segment_);
  gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
  tip_->SetWriteMode('7');
  tip_->BeginStroke();
  if (!(p->drawColours[25] & (kPenGradation | kPenFade))) tip_->SetStrokeLength(0);
  state_ |= kFirstSegment;
  flags |= kToolStrokeRunning;
  HideTrackCursor();
  // Lays the first dab at once, so that a click without a move copies too; kFirstSegment, set
  // above, gets it past the test for movement.
  StrokeTo();
  return true;
}

void Duplicator::StrokeTo() {
  if (!(state_ & kOffsetFixed)) return;
  // The cross is drawn by inversion, so it must be erased at its old place before markX_ and
  // markY_ change.
  HideFeedback();
  PointInDocument(&markX_, &markY_);
  // The marker shows where pixels are taken from: with the reference at 100 and the first point at
  // 300, a pointer at 310 puts it at 110.
  markX_ += refX_ - firstX_;
  markY_ += refY_ - firstY_;
  const bool first = (state_ & kFirstSegment) != 0;
  const bool moved = ToolEvents.pictX != segment_.left || ToolEvents.pictY != segment_.top;
  if (tip_ && (ToolEvents.eventCode & 1) && !(state_ & kSettingReference) && (moved || first)) {
    segment_.right = ToolEvents.pictX;
    segment_.bottom = ToolEvents.pictY;
    const PenTipDescriptor& d = tip_->Descriptor();
    EdRect box = SegmentBox(segment_, (int32_t)d.tipWidth, (int32_t)d.tipHeight);
    // Unlike in TouchPen, the piece must also pass the test for the editable area before anything
    // is saved or painted.
    if (RectTouchesPicture(&box) && RectInEditableArea(&box)) {
      SaveAreaForUndo(1, &box);
      gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
      tip_->StrokeSegment(segment_);
      RedrawStrokeRect(box);
    }
    segment_.left = segment_.right;
    segment_.top = segment_.bottom;
    state_ &= ~kFirstSegment;
  }
  ShowFeedback();
}

void Duplicator::EndStroke() {
  if (state_ & kSettingReference) {
    // A reference press changed nothing: no undo step.
    state_ &= ~(kSettingReference | kFirstSegment);
    // The cursor is hidden while it changes back to 128, since a Ctrl press may have left the
    // reference cursor on.
    HideTrackCursor();
    SetViewCursor(128);
    ShowTrackCursor();
    return;
  }
  flags &= ~kToolStrokeRunning;
  state_ &= ~kFirstSegment;
  tip_.reset();
  ClearStrokeCoverageInDirtyTiles();
  if (TabletStroke()) DrainTabletQueue();
  PushPixelUndoStep();
  ShowTrackCursor();
  if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
  penFlags_ &= ~kPenDrawTabletStroke;
}

EdBase* MakeRetouchTool(int32_t id) {
  switch (id) {
    // The choice is read only here, which is why TouchPen::QueryToolChange lets the tool go when
    // it is chosen again.
    case kLightenTool: return new TouchPen(DarkenChoice.Get() ? kTouchDarken : kTouchLighten);
    case kBlurTool: return new TouchPen(kTouchBlur);
    case kSmudgeTool: return new TouchPen(kTouchSmudge);
    case kQuickCopyTool: return new Duplicator();
    default: return nullptr;
  }
}

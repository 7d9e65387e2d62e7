// The spray: bristle dots scattered around the stroke; with Ctrl held it keeps spraying on
// a standing pointer, every 100 ms.
#include <algorithm>
#include <cstring>

#include <windows.h>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/SprayPens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/core/base/DrawingColours.h"

namespace {

constexpr uint32_t kSprayPeriod = 100;

// The timer is given a plain function, so the tool is looked up at each tick. The cast makes a
// tick do nothing when some other tool is current.
void SprayTimerTick() {
  if (auto* spray = dynamic_cast<BrushPenIn*>(CurrentTool())) spray->SprayTick();
}

}  // namespace

BrushPenIn::BrushPenIn() {
  penFlags_ = kPenDrawUsesTablet | kPenDrawTabletCursorMessages | kPenDrawPaintsLayer | kPenDrawGrowsLayer;
  shiftLockEnabled_ = 1;
  UseOwnCursor(15);
  LeaveKeepUnderWriteMode();
  if (TheToolHost.pushKeyGuidance) {
    TheToolHost.pushKeyGuidance(3, kRepeatKeyHint, kAxisKeyHint, nullptr);
    // Remembers that the hints really were pushed, so that the destructor takes off only what this
    // tool put on.
    pushedHints_ = true;
  }
  OnViewActivate();
}

BrushPenIn::~BrushPenIn() {
  if (TheToolHost.stopToolTimer) TheToolHost.stopToolTimer();
  tip_.reset();
  FreeStrokeCoverage();
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
}

// The profile flags come before the random sizes, but they count only where the pen works in
// bytes; elsewhere such a picture falls through to the random or plain tip. Without a picture tip_
// stays empty, which BeginStroke, StrokeTo and SprayTick test for.
void BrushPenIn::MakeTip() {
  tip_.reset();
  const vdatadef* p = gCurrentPicture;
  if (!p) return;
  uint16_t sprayFlags;
  std::memcpy(&sprayFlags, p->drawColours + 30, 2);
  if (PenWorksInBytes(p) && (sprayFlags & (kSprayLinearProfile | kSprayQuadraticProfile)))
    tip_ = std::make_unique<AirBrushPen>();
  else if (sprayFlags & kSprayRandomSizes) tip_ = std::make_unique<RandomDotBrushPen>();
  else tip_ = std::make_unique<BrushPen>();
  tip_->BuildTip();
}

// BeginStroke calls this again when the tip or the coverage is missing, so it must be able to run
// more than once.
void BrushPenIn::OnViewActivate() {
  OpenTablet();
  if (!gCurrentPicture) return;
  if (PenWorksInBytes(gCurrentPicture)) AllocStrokeCoverage();
  MakeTip();
}

void BrushPenIn::OnViewDeactivate() {
  FreeStrokeCoverage();
  if (strokeInProgress_) {
    PaintLayerScope layer;
    EndStroke();
  }
  AbortStroke();
  // The tip goes last because EndStroke still calls FinishStroke on it, and may even build a new
  // one when the settings changed during the stroke.
  tip_.reset();
}

void BrushPenIn::FlushPending() {
  EdBase::FlushPending();
  OnViewActivate();
}

void BrushPenIn::OnPenSettingsChanged() {
  // A running stroke keeps its tip: SprayTo draws with it and EndStroke must finish it. The change
  // is only noted, and EndStroke builds the new tip.
  if (strokeActive_) settingsChanged_ = true;
  else MakeTip();
}

bool BrushPenIn::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  // Only the two flags together refuse the stroke; either one alone lets it start.
  if (!p || ((p->flags & kPictAlphaEdit) && (p->flags & kPictProtectTransparent))) return false;
  if (!tip_ || (PenWorksInBytes(p) && !StrokeCoverage(0))) OnViewActivate();
  if (!tip_ || !CanPaintStroke()) return false;
  BeginUndoStep(toolId);
  segment_.left = segment_.right = ToolEvents.pictX;
  segment_.top = segment_.bottom = ToolEvents.pictY;
  ToolEvents.anchorX = ToolEvents.pictX;
  ToolEvents.anchorY = ToolEvents.pictY;
  flags |= kToolFirstSegment | kToolStrokeRunning;
  const bool tablet = QueryTabletCursor();
  const bool erase = (ToolEvents.eventCode & 2) != 0 || EraserEndStroke();
  if (erase) tip_->Flags() |= kPenEraser;
  else tip_->Flags() &= ~kPenEraser;
  if (tablet) tip_->ApplyPressureOptions();
  // Coverage gathered while painting does not carry over into an erasing stroke, nor the other way
  // round.
  if (erase != erasing_ && StrokeCoverage(0)) ResetStrokeCoverage();
  erasing_ = erase;
  HideTrackCursor();
  OnMouseMove();
  // The timer runs in strokes without Ctrl too; SprayTick ignores its ticks until StrokeTo has
  // seen Ctrl held.
  if (TheToolHost.startToolTimer) TheToolHost.startToolTimer(SprayTimerTick, kSprayPeriod);
  return true;
}

void BrushPenIn::StrokeTo() {
  if (!ToolEvents.eventCode || !tip_) return;
  const bool first = (flags & kToolFirstSegment) != 0;
  if (!first && ToolEvents.pictX == segment_.left && ToolEvents.pictY == segment_.top) return;
  if (first) {
    tip_->SetWriteMode((uint8_t)WriteModeKey.Get());
    // The stroke starts from this packet's pressure, not the last stroke's.
    gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
    tip_->BeginStroke();
    strokeActive_ = true;
  }
  SprayTo(false);
  // Only the held state counts: another program's key presses must not start the spray.
  if (::GetAsyncKeyState(VK_CONTROL) & 0x8000) {
    // Leaving the flag set lets the next StrokeTo accept an unmoved pointer, and also makes it
    // start the tip again. Without Ctrl the flag falls after the first segment, and repeated
    // points are skipped.
    flags |= kToolFirstSegment;
    ctrlHeld_ = true;
  } else {
    flags &= ~kToolFirstSegment;
    ctrlHeld_ = false;
  }
}

void BrushPenIn::SprayTo(bool fromTimer) {
  segment_.right = ToolEvents.pictX;
  segment_.bottom = ToolEvents.pictY;
  const int32_t s = HeldSpraySize();
  // The margin is one spray size to the left and top and two to the right and bottom: a segment
  // from x 100 to 120 with size 10 gives 90 to 140.
  EdRect box = {std::min(segment_.left, segment_.right) - s, std::max(segment_.left, segment_.right) + 2 * s,
                std::min(segment_.top, segment_.bottom) - s, std::max(segment_.top, segment_.bottom) + 2 * s};
  if (!RectTouchesPicture(&box)) return;
  // A timer tick takes the spacing out of the tip for this one segment and gives it back below;
  // pointer moves leave it alone. The return above comes before the taking, so the two calls stay
  // paired.
  const int32_t spacing = fromTimer ? tip_->TakeSpacing() : 0;
  if (RectInEditableArea(&box)) {
    // The old pixels must be saved before the dots change them.
    SaveAreaForUndo(1, &box);
    gStrokePressure = {ToolEvents.pressure, ToolEvents.tangentialPressure};
    tip_->StrokeSegment(segment_);
    RedrawStrokeRect(box);
  }
  if (fromTimer) tip_->RestoreSpacingSquared(spacing);
  segment_.left = segment_.right;
  segment_.top = segment_.bottom;
}

void BrushPenIn::SprayTick() {
  if (!strokeActive_ || !ctrlHeld_ || !tip_) return;
  // A tick comes from the timer and not from a pointer event, so it opens the layer scope itself.
  PaintLayerScope layer;
  if (layer.Ready()) SprayTo(true);
}

void BrushPenIn::EndStroke() {
  ClearStrokeCoverageInDirtyTiles();
  if (TabletStroke()) DrainTabletQueue();
  penFlags_ &= ~kPenDrawTabletStroke;
  // The spray keeps its own gradation switch (bit 0 of the picture's spray flags).
  if (!erasing_ && gCurrentPicture && !(ColoursOf(*gCurrentPicture).sprayFlags & 0x0001)) AddBasicColourToLastUsed();
  ShowTrackCursor();
  if (TheToolHost.stopToolTimer) TheToolHost.stopToolTimer();
  if (tip_) tip_->FinishStroke();
  strokeActive_ = false;
  ctrlHeld_ = false;
  flags &= ~(kToolStrokeRunning | kToolFirstSegment);
  // The delayed rebuild has to follow FinishStroke, which belongs to the tip that drew the stroke.
  if (settingsChanged_) {
    settingsChanged_ = false;
    MakeTip();
  }
  PushPixelUndoStep();
  if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
}

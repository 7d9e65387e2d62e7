// The hand scroll (10, "スクロール") and the magnifier (33, "虫眼鏡"): temporary tools made
// over the current tool. Over a tool with pending input they keep it and give it back on
// Esc or when it is chosen again; over any other tool they are ordinary tools.
#include <algorithm>
#include <cstdlib>

#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/tools/TemporaryTools.h"

namespace {

const char kZoomOutHint[] = "縮小";
const char kEmptyHint[] = "";

// Esc while no input is active asks the view to give the kept tool back: the temporary
// tool is not deleted from inside its own key handler.
bool EscGivesBack(EdBase* tool) {
  // During a zoom drag, or with no kept tool, Esc is left to EdBase::OnKey.
  if ((tool->flags & kToolInputActive) || !tool->GetSuspendedTool()) return false;
  if (!(ToolEvents.modifiers & kToolKeyEvent) || ToolEvents.key != VK_ESCAPE) return false;
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(kRestoreSuspendedToolCommand);
  return true;
}

EdRect Visible() {
  // The bounds are inclusive, so this start value is an empty area, returned when neither the host
  // nor a picture supplies one.
  EdRect r = {0, -1, 0, -1};
  if (!TheToolHost.visiblePictRect || !TheToolHost.visiblePictRect(&r)) {
    if (const vdatadef* p = gCurrentPicture) r = EdRect{0, p->width - 1, 0, p->height - 1};
  }
  return r;
}

}  // namespace

// ---- hand scroll ----

PalmScroll::PalmScroll() : TemporaryTool(kPalmScrollSuspensionCursor) { SetViewCursor(22); }

PalmScroll::~PalmScroll() = default;

void PalmScroll::PushKeyHints() { hints_.Push(3, kEmptyHint, kEmptyHint); }

// False without a picture. Since the bounds are inclusive, a 60 by 40 picture needs right >= 59
// and bottom >= 39.
bool PalmScroll::WholePictureVisible() const {
  const vdatadef* p = gCurrentPicture;
  const EdRect v = Visible();
  return p && v.left <= 0 && v.top <= 0 && v.right >= p->width - 1 && v.bottom >= p->height - 1;
}

int32_t PalmScroll::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  // The release is tested before the press, and only a drag begun here consumes it; clearing
  // eventCode leaves no button event for code that reads ToolEvents afterwards.
  if ((code & 8) && dragging_) {
    dragging_ = false;
    ToolEvents.eventCode = 0;
    SetViewCursor(22);
    ShowTrackCursor();
    return 1;
  }
  if ((code & 1) && !dragging_) {
    if (WholePictureVisible()) return 0;  // nothing to scroll
    dragging_ = true;
    last_ = ScreenPoint();
    HideTrackCursor();
    SetViewCursor(16);
    return 1;
  }
  return 0;
}

POINT PalmScroll::ScreenPoint() const {
  POINT at{ToolEvents.viewX, ToolEvents.viewY};
  // Without a view window the point stays in view coordinates; the drag uses only differences of
  // two such points.
  if (gViewWindow) ::ClientToScreen(gViewWindow, &at);
  return at;
}

void PalmScroll::OnMouseMove() {
  if (!dragging_) {
    const int32_t cursor = WholePictureVisible() ? 60 : 22;
    // cursor_ holds the shape last chosen here, so hovering sets the cursor only when the choice
    // between 60 and 22 changes.
    if (cursor != cursor_) SetViewCursor(cursor);
    cursor_ = cursor;
    return;
  }
  const POINT now = ScreenPoint();
  // The scroll runs against the pointer: from x 100 to 110 it passes -10. last_ then moves on, so
  // each call carries only the newest step.
  if (TheToolHost.scrollActiveViewBy) TheToolHost.scrollActiveViewBy(last_.x - now.x, last_.y - now.y);
  last_ = now;
}

int32_t PalmScroll::OnKey() {
  if (EscGivesBack(this)) return 0;
  return EdBase::OnKey();
}

void PalmScroll::DrawFeedback(const EdRect* rect) {
  // The kept tool goes on drawing its own feedback while the hand is in charge.
  if (ToolSuspension* held = GetSuspendedTool()) held->tool->DrawFeedback(rect);
}

void PalmScroll::OnZoomChanged() {
  if (ToolSuspension* held = GetSuspendedTool()) held->tool->OnZoomChanged();
}

// ---- magnifier ----

RectZoom::RectZoom() : TemporaryTool(kRectZoomSuspensionCursor) {
  SetViewCursor(12);
  ShowGuide(kGuideZoomRectangle);
}

RectZoom::~RectZoom() = default;

void RectZoom::PushKeyHints() { hints_.Push(2, nullptr, kZoomOutHint); }

int32_t RectZoom::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  // The active flag is cleared only after OnButtonUp has run. A left release without a press seen
  // by this tool does nothing.
  if (code == kToolLeftUp) {
    if (!(flags & kToolInputActive)) return 0;
    OnButtonUp();
    flags &= ~kToolInputActive;
    return 1;
  }
  if (code & 1) {
    // A repeated press event during a drag must not move the anchor.
    if (!(flags & kToolInputActive)) {
      OnBeginInput();
      flags |= kToolInputActive;
    }
    return 0;
  }
  if (code == kToolRightUp) {
    // The flag must still be set during this call, because Cancel erases the frame only while
    // input is active.
    if (OnRightButton()) {
      flags &= ~kToolInputActive;
      return -1;
    }
    return 0;
  }
  if (code & 2) SetViewCursor(40);
  return 0;
}

void RectZoom::OnBeginInput() {
  if (!GetSuspendedTool()) BroadcastToDocumentWindows(0);
  // Shift is sampled once at the press: it decides between zooming out and drawing a frame, and
  // changing the key during the drag has no effect on that.
  shiftAtPress_ = (ToolEvents.modifiers & kToolModShift) != 0;
  rect_ = EdRect{ToolEvents.pictX, ToolEvents.pictX, ToolEvents.pictY, ToolEvents.pictY};
  feedbackOutline_ = RectOutline(rect_.left, rect_.top, rect_.right, rect_.bottom);
  flags &= ~kToolFeedbackDrawn;
}

void RectZoom::DrawFeedback(const EdRect* rect) {
  // Between drags the kept tool's feedback is shown; during a drag the zoom frame takes its place.
  if (!(flags & kToolInputActive)) {
    if (ToolSuspension* held = GetSuspendedTool()) held->tool->DrawFeedback(rect);
    return;
  }
  EdBase::DrawFeedback(rect);
}

void RectZoom::OnMouseMove() {
  if (!(flags & kToolInputActive) || shiftAtPress_) return;
  if (ToolEvents.pictX == rect_.right && ToolEvents.pictY == rect_.bottom) return;
  HideTrackCursor();
  // The old outline has to go before rect_ and feedbackOutline_ change, while its shape is still
  // known.
  HideFeedback();
  const EdRect v = Visible();
  // An empty visible area gives a width of 0; the minimum of 1 keeps the divisions below valid.
  const int32_t visibleW = std::max<int32_t>(1, v.right - v.left + 1);
  const int32_t visibleH = std::max<int32_t>(1, v.bottom - v.top + 1);
  // The axis with the smaller movement sets the frame's size and the other side is derived from
  // it. With a visible area of 200 by 100 and the anchor at (10, 10), a pointer at (30, 60) gives
  // dx 20 and dy 50, so right is 30 and bottom is 10 + 20 * 100 / 200 = 20. A pointer at (60, 30)
  // gives bottom 30 and right 10 + 20 * 200 / 100 = 50.
  const int32_t dx = std::abs(rect_.left - ToolEvents.pictX), dy = std::abs(rect_.top - ToolEvents.pictY);
  // The frame keeps the shape of the visible area.
  if (dx < dy) {
    rect_.right = ToolEvents.pictX;
    rect_.bottom = rect_.top + (ToolEvents.pictX - rect_.left) * visibleH / visibleW;
  } else {
    rect_.bottom = ToolEvents.pictY;
    rect_.right = rect_.left + (ToolEvents.pictY - rect_.top) * visibleW / visibleH;
  }
  feedbackOutline_ = RectOutline(rect_.left, rect_.top, rect_.right, rect_.bottom);
  ShowFeedback();
  ShowTrackCursor();
}

int32_t RectZoom::OnButtonUp() {
  HideTrackCursor();
  HideFeedback();
  ShowTrackCursor();
  if (!GetSuspendedTool()) BroadcastToDocumentWindows(1);
  // The end corner may lie left of or above the anchor, so the sides are sorted before the host
  // gets them.
  const EdRect r = {std::min(rect_.left, rect_.right), std::max(rect_.left, rect_.right),
                    std::min(rect_.top, rect_.bottom), std::max(rect_.top, rect_.bottom)};
  // A press with Shift sends the same -1 without a rectangle as the right button does; otherwise 0
  // goes with the frame.
  if (TheToolHost.zoomActivePaneToRect) TheToolHost.zoomActivePaneToRect(shiftAtPress_ ? -1 : 0, shiftAtPress_ ? nullptr : &r);
  return 0;
}

int32_t RectZoom::OnRightButton() {
  // The frame is erased in the old view before the zoom changes it.
  if (flags & kToolInputActive) Cancel();
  if (TheToolHost.zoomActivePaneToRect) TheToolHost.zoomActivePaneToRect(-1, nullptr);
  SetViewCursor(12);
  return 1;
}

// Only takes the frame off the screen: the active flag stays set, and OnButton clears it after a
// right release.
void RectZoom::Cancel() {
  if (!(flags & kToolInputActive)) return;
  HideTrackCursor();
  HideFeedback();
  ShowTrackCursor();
}

// Changes the cursor only; a drag in progress keeps the choice stored in shiftAtPress_.
void RectZoom::OnModifierKeys(uint32_t bits) { SetViewCursor((bits & kToolModShift) ? 40 : 12); }

int32_t RectZoom::OnKey() {
  // Once the restore command is posted, the key goes no further, so EdBase does not act on the
  // same Esc.
  if (EscGivesBack(this)) return 0;
  return EdBase::OnKey();
}

void RectZoom::OnZoomChanged() {
  // The kept tool must hear of the new zoom too, as its feedback is still drawn over the picture.
  if (ToolSuspension* held = GetSuspendedTool()) held->tool->OnZoomChanged();
}

// The tool is allocated with new; an id other than these two gives null.
EdBase* MakeTemporaryTool(int32_t id) {
  if (id == kPalmScrollTool) return new PalmScroll();
  if (id == kRectZoomTool) return new RectZoom();
  return nullptr;
}

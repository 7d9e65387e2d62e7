/*
 * Turns the button, mouse, key and tablet state in ToolEvents into strokes on gCurrentPicture; the
 * base class itself only does Ctrl scrolling, and its StrokeTo is empty. OnButton goes through
 * ButtonOnPlanes to begin or end a stroke, and OnMouseMove feeds the points between. Both work
 * inside a PaintLayerScope, which shifts the event points to the layer's origin and holds redraws
 * back until the outermost scope ends. The tablet context, the scope depth and the pending redraw
 * box are file-level state shared by all tools.
 */
#include "rtx/tools/PenDrawOp.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/PenHeadBase.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/Tablet.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"

const char kScrollKeyHint[] = "ｽｸﾛｰﾙ";
const char kRepeatKeyHint[] = "連続";
const char kAxisKeyHint[] = "水平垂直";

namespace {

constexpr int32_t kScrollCursor = 22;

// What the painting calls in a layer scope redrew, in document pixels, shown when the
// outermost scope ends.
EdRect gLayerRedraw = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
int32_t gLayerScopeDepth = 0;

// One context serves every PenDrawOp, so destroying any of them closes it for the others too; the
// next press opens it again.
std::unique_ptr<WTablet> gTablet;
// The tablet cursor the last check found (0: none yet).
int32_t gLastTabletCursor = 0;

// Point and anchor move together, so the distance between them stays the same. The view
// coordinates are left alone, which lets scrolling work the same inside a scope.
void MovePoints(int32_t dx, int32_t dy) {
  ToolEvents.pictX += dx;
  ToolEvents.pictY += dy;
  ToolEvents.anchorX += dx;
  ToolEvents.anchorY += dy;
}

}  // namespace

// The depth is counted even when no planes become active, because the destructor always counts it
// down. With an origin of (100, 50), the document point (130, 70) becomes (30, 20) while the scope
// lives.
PaintLayerScope::PaintLayerScope(bool on) {
  planes_.emplace(on ? gCurrentPicture : nullptr);
  ++gLayerScopeDepth;
  if (!planes_->Active()) return;
  dx_ = planes_->OriginX();
  dy_ = planes_->OriginY();
  MovePoints(-dx_, -dy_);
}

PaintLayerScope::~PaintLayerScope() {
  if (planes_->Active()) MovePoints(dx_, dy_);
  // The document's planes again before anything is drawn.
  planes_.reset();
  // In an empty box left (INT_MAX) is greater than right (INT_MIN), so nothing is drawn when no
  // painting call reported a rectangle.
  if (--gLayerScopeDepth > 0 || gLayerRedraw.left > gLayerRedraw.right) return;
  const EdRect r = gLayerRedraw;
  gLayerRedraw = EdRect{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  RedrawStrokeRect(r);
}

// Gives what must be added to a plane coordinate to get the document coordinate; both are 0 when
// no layer planes are active.
void PlaneToDocumentOffset(int32_t* dx, int32_t* dy) {
  const LayerPlaneScope* s = ActiveLayerPlaneScope();
  *dx = s && s->Active() ? s->OriginX() : 0;
  *dy = s && s->Active() ? s->OriginY() : 0;
}

PenDrawOp::PenDrawOp() {
  idleShortcutMask = 31;
  activeShortcutMask = 26;
  RefreshPictureCommands();
}

PenDrawOp::~PenDrawOp() { CloseTablet(); }

// Runs at every press but does its work once: an existing gTablet ends it at the first test, even
// if its context failed to open.
void PenDrawOp::OpenTablet() {
  if (gTablet || !(penFlags_ & kPenDrawUsesTablet) || !(PressureOptions.Get() & 0x80) || !gViewWindow ||
      !IsWintabLoaded())
    return;
  gTablet = std::make_unique<WTablet>(gViewWindow, (penFlags_ & kPenDrawTabletCursorMessages) != 0);
  SetPenTabletActive(gTablet->IsOpen());
  gLastTabletCursor = 0;
  firstTabletCheck_ = 1;
}

void PenDrawOp::CloseTablet() {
  gTablet.reset();
  SetPenTabletActive(false);
}

bool PenDrawOp::QueryTabletCursor() {
  // Cleared before any test, so that each early return leaves the stroke to be handled as a mouse
  // stroke.
  penFlags_ &= ~(kPenDrawTabletStroke | kPenDrawEraserEnd);
  if (!gTablet || !gTablet->IsOpen() || !(PressureOptions.Get() & 0x80)) return false;
  gTablet->ReadPressureRange();
  TabletSample sample{};
  if (!gTablet->FlushPackets(sample)) return false;
  penFlags_ |= kPenDrawTabletStroke;
  if (sample.kind != 1) penFlags_ |= kPenDrawEraserEnd;
  ToolEvents.pressure = sample.pressure;
  ToolEvents.tangentialPressure = sample.tangent;
  return true;
}

void PenDrawOp::OnTabletCursorChange() { CheckTabletCursor(); }

void PenDrawOp::CheckTabletCursor() {
  // Settings must not change in the middle of a stroke. The check is put off here and
  // ButtonOnPlanes makes up for it after the release.
  if (flags & kToolInputActive) {
    tabletCheckPending_ = 1;
    return;
  }
  tabletCheckPending_ = 0;
  if (!gTablet || !gTablet->IsOpen()) return;
  TabletSample sample{};
  gTablet->FlushPackets(sample);
  const int32_t cursor = gTablet->CurrentCursor();
  const bool first = firstTabletCheck_ != 0;
  firstTabletCheck_ = 0;
  if (cursor == 0 || cursor == gLastTabletCursor) return;
  const int32_t old = gLastTabletCursor;
  gLastTabletCursor = cursor;
  const int32_t tool = SwitchTabletCursorSettings(cursor, old, toolId, first);
  if (tool == 0) return;
  // A cursor tied to the current tool only needs its settings taken over; one tied to another tool
  // has the host switch by a posted command.
  if (tool == toolId) OnPenSettingsChanged();
  else if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(tool);
}

WTablet* CurrentTablet() { return gTablet.get(); }

void EnableTabletContext(int32_t flag) {
  if (!gTablet || !gTablet->IsOpen()) return;
  // Enabling first brings the context to the top of the overlap order; disabling leaves the order
  // as it is.
  if (flag) CallWintabOrdinal(gTablet.get(), 1, wintab::kOverlap);
  CallWintabOrdinal(gTablet.get(), flag, wintab::kEnable);
}

int32_t PenDrawOp::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  const bool grows = (penFlags_ & kPenDrawPaintsLayer) && (penFlags_ & kPenDrawGrowsLayer);
  const bool release = (code & 8) && (flags & kToolInputActive);
  // A press lets the layer grow for the stroke before its planes are taken up, and the
  // stroke's end cuts it back once they are given up again.
  if (grows && !release && (code & 3) && !strokeInProgress_ && !ctrlScrolling_)
    GrowCurrentLayerForStroke(gCurrentPicture);
  const int32_t result = ButtonOnPlanes();
  // Also reached when the press began no stroke, so growth made for a refused press is taken back.
  if (grows && !strokeInProgress_) FitCurrentLayerToContent(gCurrentPicture);
  return result;
}

int32_t PenDrawOp::ButtonOnPlanes() {
  PaintLayerScope layer((penFlags_ & kPenDrawPaintsLayer) != 0);
  if (!layer.Ready()) {
    ShowMessageId(kMsgOutOfMemory);
    return 0;
  }
  const int32_t code = ToolEvents.eventCode;
  if ((code & 8) && (flags & kToolInputActive)) {
    ToolEvents.eventCode = 0;
    EndStroke();
    // Must be cleared before CheckTabletCursor, which would otherwise only put itself off again.
    flags &= ~kToolInputActive;
    strokeInProgress_ = 0;
    if (tabletCheckPending_) CheckTabletCursor();
    return 1;
  }
  // A release whose press this tool never had (the click that activated the window, or a
  // press the tool came after) begins no stroke: begun, it would stay open, the next stroke
  // would become part of it, and one undo would take back both.
  if ((code & 3) && !(code & 8) && !strokeInProgress_) {
    OpenTablet();
    const uint32_t wasActive = flags & kToolInputActive;
    flags |= kToolInputActive;
    // Starts the countdown in ApplyShiftLock afresh for each stroke.
    shiftLockValue_ = -3;
    shiftAxis_ = 0;
    if (BeginStroke()) {
      strokeInProgress_ = 1;
      return 1;
    }
    // BeginStroke refused the press, so the input flag goes back to what it was.
    flags = (flags & ~kToolInputActive) | wasActive;
  }
  return 0;
}

void PenDrawOp::OnMouseMove() {
  PaintLayerScope layer((penFlags_ & kPenDrawPaintsLayer) != 0);
  if (!layer.Ready()) return;
  if (ctrlScrolling_ && (penFlags_ & kPenDrawCtrlScrolls)) {
    if (strokeInProgress_ && TheToolHost.scrollActiveViewBy) {
      // Scrolls by the step since the last move: from 200 to 190 gives 10. The start then follows
      // the pointer, so no distance is counted twice.
      TheToolHost.scrollActiveViewBy(scrollStartX_ - ToolEvents.viewX, scrollStartY_ - ToolEvents.viewY);
      scrollStartX_ = ToolEvents.viewX;
      scrollStartY_ = ToolEvents.viewY;
    }
    return;
  }
  if (ToolEvents.eventCode && shiftLockEnabled_) ApplyShiftLock();
  if (!(penFlags_ & kPenDrawTabletStroke) || !gTablet || !gTablet->IsOpen()) {
    StrokeTo();
    return;
  }
  // A tablet stroke: each queued packet with pressure lays the segment to the pointer with
  // its pressure in the event block.
  TabletSample sample{};
  // The limit keeps a full queue from holding up one move. If no packet has pressure, this move
  // draws nothing.
  for (int32_t i = 0; i < kTabletPacketsPerMove && gTablet->GetPacket(sample); ++i) {
    if (sample.pressure <= 0) continue;
    ToolEvents.pressure = sample.pressure;
    ToolEvents.tangentialPressure = sample.tangent;
    StrokeTo();
  }
}

// Holds a stroke to one axis while Shift is down. Once chosen, the axis lasts until the next
// press: letting Shift go frees the point, and pressing it again returns to the same line.
void PenDrawOp::ApplyShiftLock() {
  const bool shift = (ToolEvents.modifiers & kToolModShift) != 0;
  if (shiftAxis_ == 0) {
    if (!shift) return;
    gCurrentPoint.x = ToolEvents.pictX;
    gCurrentPoint.y = ToolEvents.pictY;
    ShiftLockPoint(0, ToolEvents.anchorX, ToolEvents.anchorY);
    ToolEvents.pictX = gCurrentPoint.x;
    ToolEvents.pictY = gCurrentPoint.y;
    // The first three shifted moves only count -3 up to 0, and the fourth fixes the axis. With the
    // anchor at (50, 80) and the adjusted point at (50, 95), axis 1 is taken and x stays 50.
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

void PenDrawOp::UseOwnCursor(int32_t code) {
  // Remembered so that OnModifierKeys can put it back when Ctrl is released.
  ownCursor_ = code;
  SetViewCursor(code);
}

void PenDrawOp::OnModifierKeys(uint32_t bits) {
  // While a stroke is running the mode stays as it is, whatever happens to Ctrl.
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
  // Escape leaves mask or alpha editing through a posted command; mask editing wins if both flags
  // are set.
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
  // Later moves take the plain mouse path until QueryTabletCursor sets the flag again.
  penFlags_ &= ~kPenDrawTabletStroke;
}

void DrainTabletQueue() {
  if (!gTablet) return;
  TabletSample sample{};
  for (int32_t i = 0; i < kTabletPacketsPerMove && gTablet->GetPacket(sample); ++i) {
  }
}

void PenDrawOp::StrokeTo() {}
void PenDrawOp::OnPenSettingsChanged() {}

// Drops the stroke without calling EndStroke. With the input flag cleared, the button release that
// follows does nothing in ButtonOnPlanes.
void PenDrawOp::AbortStroke() {
  if (!strokeInProgress_) return;
  ToolEvents.eventCode = 0;
  strokeInProgress_ = 0;
  flags &= ~kToolInputActive;
  if (penFlags_ & kPenDrawGrowsLayer) FitCurrentLayerToContent(gCurrentPicture);
}

void RedrawStrokeRect(const EdRect& rect) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return;
  const LayerPlaneScope* layer = ActiveLayerPlaneScope();
  if (layer && layer->Active()) {
    // On a layer: kept in document pixels until the scope ends and the document is back.
    EdRect r = {std::max(rect.left, 0), std::min(rect.right, p->width - 1), std::max(rect.top, 0),
                std::min(rect.bottom, p->height - 1)};
    // An empty rectangle must not reach the union below, which it would widen.
    if (r.left > r.right || r.top > r.bottom) return;
    r.left += layer->OriginX();
    r.right += layer->OriginX();
    r.top += layer->OriginY();
    r.bottom += layer->OriginY();
    gLayerRedraw.left = std::min(gLayerRedraw.left, r.left);
    gLayerRedraw.right = std::max(gLayerRedraw.right, r.right);
    gLayerRedraw.top = std::min(gLayerRedraw.top, r.top);
    gLayerRedraw.bottom = std::max(gLayerRedraw.bottom, r.bottom);
    return;
  }
  EdRect r = {std::max(rect.left, 0), std::min(rect.right, p->width - 1), std::max(rect.top, 0),
              std::min(rect.bottom, p->height - 1)};
  if (r.left > r.right || r.top > r.bottom) return;
  if (TheToolHost.repaintPictRect) TheToolHost.repaintPictRect(&r);
}

// Outside alpha editing the rectangle passes unchanged. Otherwise it is cut to the layer with
// inclusive edges: layerX 10 and layerWidth 5 allow 10 to 14. On false the rectangle is left
// inverted and must not be used.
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
  // Only 24-bit and 8-bit grey pictures need the coverage buffer; for them a null buffer means the
  // stroke can't be painted.
  if (!(p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)))) return true;
  return StrokeCoverage(0) != nullptr;
}

bool ProtectedTransparencyEdit(const vdatadef* p) {
  return (p->flags & kPictAlphaEdit) && (p->flags & kPictProtectTransparent);
}

// Changes only mode '2', whereas UseMaskWriteMode replaces whatever mode is set.
void LeaveKeepUnderWriteMode() {
  if (WriteModeKey.Get() != '2') return;
  WriteModeKey.Set('7');
  RunWriteModeCommand(CM_RTX_WRITE_NORMAL);
}

void UseMaskWriteMode() {
  if (WriteModeKey.Get() == '7') return;
  WriteModeKey.Set('7');
  RunWriteModeCommand(CM_RTX_WRITE_NORMAL);
}

// The ends of the segment may come in either order. For x from 10 to 4 and w = 5 the box runs from
// 4 - 2 = 2 to 10 + 3 = 13, the odd pixel going to the right.
EdRect SegmentBox(const EdRect& s, int32_t w, int32_t h) {
  return EdRect{std::min(s.left, s.right) - w / 2, std::max(s.left, s.right) + (w - w / 2),
                std::min(s.top, s.bottom) - h / 2, std::max(s.top, s.bottom) + (h - h / 2)};
}

void AddBasicColourToLastUsed() {
  vdatadef* p = gCurrentPicture;
  if (!p || !TheToolHost.addLastUsedColour) return;
  const DrawingColours& colours = ColoursOf(*p);
  // A 24-bit picture hands over the colour's low three bytes, any other depth its palette index.
  TheToolHost.addLastUsedColour(p->bits == 24 ? colours.lineBasic & 0xFFFFFF : colours.lineBasicIndex);
}

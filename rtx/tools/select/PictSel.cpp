// The selection tools: making a selection, moving and transforming it with the mouse and
// the keys, and its key hints.

#include "rtx/tools/select/SelectionPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <windows.h>

#include "platform/Scoped.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/ColourRange.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/SelectionEdges.h"
#include "rtx/tools/SelectionOutline.h"
#include "rtx/tools/SelectionShadow.h"
#include "rtx/tools/PolygonEditor.h"
#include "rtx/tools/AutoOutline.h"
#include "rtx/raster/Transparency.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/SelectionTransform.h"
#include "rtx/tools/StampTools.h"
#include "rtx/tools/ShapeTools.h"

using namespace selection_private;

int32_t ArrowKeyStep(bool shift, bool ctrl) { return shift && ctrl ? 50 : ctrl ? 10 : shift ? 5 : 1; }

namespace {

// What the held keys do to a selection there to be moved.
const char kCopyKeyHint[] = "ｺﾋﾟｰ";
const char kAddAreaKeyHint[] = "範囲追加";
const char kSpaceRemovesKeyHint[] = "ｽﾍﾟｰｽ:範囲削除";
const char kFixedAngleKeyHint[] = "一定角";
const char kMoveKeyHint[] = "移動";
const char kSimilarKeyHint[] = "相似形";

// The move hints' states: none; a selection (Ctrl copies, Shift adds, Space removes); a
// selection in the rotate mode (Shift moves instead of turning); the drags, whose Shift
// keeps the move level or upright, the turn at whole steps, the scale's proportions.
enum MoveHintState : int32_t {
  kNoMoveHints,
  kSelectionHints,
  kRotateModeHints,
  kMoveDragHints,
  kTurnDragHints,
  kScaleDragHints,
};

// The information window's modes of the move tool: moving (the middle and the distance),
// scaling (the percentage), turning (the angle), the distortions (the corner's offset).
constexpr uint32_t kMoveInfoMode = kInfoSize | kInfoPointer | kInfoDistance | kInfoOffset;
constexpr uint32_t kScaleInfoMode = kInfoSize | kInfoPointer | kInfoPercentPair | kInfoOffset;
constexpr uint32_t kTurnInfoMode = kInfoSize | kInfoPointer | kInfoAngle;
constexpr uint32_t kDistortInfoMode = kInfoSize | kInfoPointer | kInfoOffset;

}  // namespace

void PictSel::DropMoveHints() {
  moveHints_.PopAll();
  moveHintState_ = kNoMoveHints;
}

void PictSel::FollowMoveHints() {
  int32_t state = kNoMoveHints;
  const int32_t mode = SelectionTransformMode();
  if (drag_ == kMoving) state = kMoveDragHints;
  else if (drag_ == kTransforming) state = mode == kRotateMode ? kTurnDragHints : mode == kScaleMode ? kScaleDragHints : kMoveDragHints;
  else if (drag_ == kNoDrag && SelectionExists()) state = mode == kRotateMode ? kRotateModeHints : gSel.layerFloat ? kNoMoveHints : kSelectionHints;
  if (state == moveHintState_) return;
  DropMoveHints();
  moveHintState_ = state;
  switch (state) {
    case kSelectionHints: moveHints_.Push(7, kCopyKeyHint, kAddAreaKeyHint, kSpaceRemovesKeyHint); break;
    case kRotateModeHints: moveHints_.Push(3, kCopyKeyHint, kMoveKeyHint); break;
    case kMoveDragHints: moveHints_.Push(2, nullptr, kAxisKeyHint); break;
    case kTurnDragHints: moveHints_.Push(2, nullptr, kFixedAngleKeyHint); break;
    case kScaleDragHints: moveHints_.Push(2, nullptr, kSimilarKeyHint); break;
    default: break;
  }
}

void PictSel::ShowMoveInfo(double percent, int32_t angle) {
  const Quad q = SelectionQuad();
  const EdRect b = QuadBounds(q);
  InfoMeasurements& m = CurrentInfoMeasurements();
  double cx, cy;
  QuadCentre(q, &cx, &cy);
  if (m.mode == kMoveInfoMode) {
    m.dx = (int32_t)std::floor(cx), m.dy = (int32_t)std::floor(cy);
    m.distance = HypotInt(gSel.dx - startDx_, gSel.dy - startDy_);
  } else if (m.mode == kDistortInfoMode) {
    m.dx = ToolEvents.pictX - anchor_.x, m.dy = ToolEvents.pictY - anchor_.y;
  }
  m.percent = (int32_t)std::lround(percent);
  m.angle = angle;
  const int32_t w = std::min(b.right - b.left + 1, 0xFFFF), h = std::min(b.bottom - b.top + 1, 0xFFFF);
  m.size = w << 16 | h;
  InvalidateInfoValues();
}

PictSel::PictSel(int32_t id) {
  toolId = id;
  idleShortcutMask = 0x3F;
  activeShortcutMask = 0x1A;
  InstallSelectionHooks();
  if (SelectionExists()) StartOutline();
  const uint32_t guides[] = {kGuideBoxSelect, kGuideFreeSelect, kGuidePolygonSelect, kGuideSameColourSelect};
  if (id >= kRectSelectTool && id <= kSameColourSelectTool) ShowGuide(guides[id - kRectSelectTool]);
  if (id == kFreeSelectTool) hints_.Push(1, kSnugKeyHint);
  else if (id == kRectSelectTool || id == kPolygonSelectTool) hints_.Push(1, kSameStartKeyHint);
  FollowMoveHints();
}

POINT PictSel::ShiftLocked(POINT at) const {
  if (regionMode_ != kRegionNew || !(ToolEvents.modifiers & kToolModShift)) return at;
  if (toolId == kRectSelectTool) {
    const LONG side = std::max(std::abs(at.x - anchor_.x), std::abs(at.y - anchor_.y));
    return POINT{anchor_.x + (at.x < anchor_.x ? -side : side), anchor_.y + (at.y < anchor_.y ? -side : side)};
  }
  if (toolId == kPolygonSelectTool && !path_.empty()) {
    const POINT from = path_.back();
    return std::abs(at.x - from.x) < std::abs(at.y - from.y) ? POINT{from.x, at.y} : POINT{at.x, from.y};
  }
  return at;
}

PictSel::~PictSel() {
  DropCarried();
  if (!gSel.picture) return;
  if (keepSelection_ && (!gSel.lifted || keepLifted_)) StopOutline();
  else CommitSelection();
}

void PictSel::DrawRubberBand() {
  if (toolId == kFreeSelectTool || toolId == kPolygonSelectTool) {
    std::vector<ShapePoint> line;
    for (const POINT& p : path_) line.push_back(ShapePoint{(int16_t)p.x, (int16_t)p.y});
    if (toolId == kPolygonSelectTool && !path_.empty() && (path_.back().x != last_.x || path_.back().y != last_.y))
      line.push_back(ShapePoint{(int16_t)last_.x, (int16_t)last_.y});
    if (line.size() >= 2) DrawOutlinePolygon(PolylineOutline(line));
  } else {
    DrawOutlinePolygon(RectOutline(anchor_.x, anchor_.y, last_.x, last_.y));
  }
}

// The selection's offset for the pointer at `at` in a move drag. Shift keeps the move level
// or upright, along the longer way from the press.
POINT PictSel::MovedOffset(POINT at) const {
  int32_t dx = at.x - anchor_.x, dy = at.y - anchor_.y;
  if (ToolEvents.modifiers & kToolModShift) (std::abs(dx) >= std::abs(dy) ? dy : dx) = 0;
  return POINT{startDx_ + dx, startDy_ + dy};
}

int32_t PictSel::OnButton() {
  const int32_t rc = Button();
  // A press that began a drag or an outline is an input the other windows are told of.
  if (drag_ != kNoDrag) input_.Begin();
  FinishReturn();
  FollowMoveHints();
  return rc;
}

void PictSel::FinishReturn() {
  if (returnCommand_ <= 0 || SelectionExists()) return;
  const int32_t command = returnCommand_;
  returnCommand_ = -1;
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(command);
}

int32_t PictSel::Button() {
  const int32_t code = ToolEvents.eventCode;
  const POINT at = drag_ == kOutlining ? ShiftLocked(POINT{ToolEvents.pictX, ToolEvents.pictY})
                                       : POINT{ToolEvents.pictX, ToolEvents.pictY};
  if (toolId == kPolygonSelectTool && drag_ == kOutlining) {
    if (scrolling_) {
      // Ctrl held: a drag scrolls the view and adds no corner.
      if (code & 1) {
        scrollX_ = ToolEvents.viewX, scrollY_ = ToolEvents.viewY;
        scrollAnchored_ = true;
      } else if (code & 8) {
        scrollAnchored_ = false;
      }
      return 0;
    }
    if (code == kToolLeftDoubleClick) {
      FinishPolygon();
      return 1;
    }
    if (code == kToolRightDown) {
      // A right click takes the last corner back; with none left the polygon is given up.
      if (bandDrawn_) DrawRubberBand();
      bandDrawn_ = false;
      if (path_.size() > 1) {
        path_.pop_back();
        StoreLastClick(path_.back().x, path_.back().y);
        DrawRubberBand();
        bandDrawn_ = true;
        return 0;
      }
      EndInput();
      return -1;
    }
    // The first press held longer than a quick click: its release fixes the dragged side.
    const bool slowFirstRelease = code == kToolLeftUp && quickClickArmed_ && ::GetTickCount() - pressTick_ >= kQuickClickMs;
    if (code == kToolLeftUp) quickClickArmed_ = false;
    if (code == kToolLeftDown || slowFirstRelease) {
      quickClickArmed_ = false;
      if (bandDrawn_) DrawRubberBand();
      if (path_.back().x != at.x || path_.back().y != at.y) {
        // The polygon ends when the next point would pass its most points.
        if ((int32_t)path_.size() >= kPolygonPointLimit) {
          bandDrawn_ = false;
          FinishPolygon();
          return 1;
        }
        path_.push_back(at);
        StoreLastClick(at.x, at.y);
      }
      last_ = at;
      DrawRubberBand();
      bandDrawn_ = true;
      return 1;
    }
    return code == kToolLeftUp ? 1 : 0;
  }
  if (code == kToolLeftDown || code == kToolLeftDoubleClick) {
    if (!PictureUsable() || drag_ != kNoDrag) return 0;
    // The hints of the drag or the input this press begins take the selection's place.
    DropMoveHints();
    const bool shift = (ToolEvents.modifiers & kToolModShift) != 0;
    const bool space = (::GetKeyState(VK_SPACE) & 0x8000) != 0;
    regionMode_ = shift ? kRegionAdd : space ? kRegionSubtract : kRegionNew;
    flags |= kToolInputActive;
    anchor_ = last_ = at;
    if (SelectionTransformMode()) {
      // A handle of the transform modes reshapes the selection.
      const Quad q = SelectionQuad();
      ShapePoint corners[4];
      for (int i = 0; i < 4; ++i) corners[i] = ShapePoint{(int16_t)std::lround(q.x[i]), (int16_t)std::lround(q.y[i])};
      handle_ = HitTestPoint(4, corners, 0);
      if (handle_ >= 0) {
        drag_ = kTransforming;
        BeginTransformStep();
        startQuad_ = q;
        const int32_t mode = SelectionTransformMode();
        ResetInfoWindow(mode == kScaleMode ? kScaleInfoMode : mode == kRotateMode ? kTurnInfoMode : kDistortInfoMode);
        ShowMoveInfo(100, NormalizeAngle100(36000 - gSel.totalAngle));
        return 1;
      }
    }
    if (regionMode_ == kRegionNew && SelectionExists() && gSel.region.Contains(at.x, at.y) &&
        SelectionTransformMode() == kRotateMode) {
      // In the rotate mode a press inside the selection turns it, but within the ring about
      // its middle it moves it.
      const Quad q = SelectionQuad();
      double cx, cy;
      QuadCentre(q, &cx, &cy);
      if (std::hypot(at.x + 0.5 - cx, at.y + 0.5 - cy) > SelectionRingRadius()) {
        drag_ = kTransforming;
        handle_ = -1;
        BeginTransformStep();
        if (!gSel.lifted) Lift((ToolEvents.modifiers & kToolModCtrl) != 0);
        startQuad_ = q;
        dragAngle_ = 0;
        ResetInfoWindow(kTurnInfoMode);
        ShowMoveInfo(0, NormalizeAngle100(36000 - gSel.totalAngle));
        return 1;
      }
    }
    if (regionMode_ == kRegionNew && SelectionExists() && gSel.region.Contains(at.x, at.y)) {
      drag_ = kMoving;
      // With the grid's snapping on, the drag holds the selection by its nearer edges: they,
      // not the point grabbed, follow the pointer onto the grid.
      if (GridSnap.Get()) {
        const EdRect& r = gSel.region.rect;
        if (GridHorizontal.Get()) anchor_.x = at.x < (r.left + r.right) / 2 ? r.left : r.right;
        if (GridVertical.Get()) anchor_.y = at.y < (r.top + r.bottom) / 2 ? r.top : r.bottom;
        ToolEvents.anchorX = anchor_.x, ToolEvents.anchorY = anchor_.y;
      }
      copy_ = (ToolEvents.modifiers & kToolModCtrl) != 0;
      // Every Ctrl-drag leaves a copy: a selection that floats already is put down first.
      if (copy_ && gSel.lifted) StampFloatingCopy();
      BeginTransformStep();
      startDx_ = gSel.dx;
      startDy_ = gSel.dy;
      ResetInfoWindow(kMoveInfoMode);
      ShowMoveInfo();
      // The outline waits for the drop unless the move mode keeps it ("輪郭付き").
      if (!OutlineKeptInDrags()) StopOutline();
      // The drag may take the selection into another picture's view, but not a floating
      // layer or a part of the mask or transparency plane.
      const PlaneKind kind = TargetPlane(gSel.picture).kind;
      if (!gSel.layerFloat && (kind == kPlanePixels || kind == kPlaneLayer)) flags |= kToolEndsOnOtherView;
      return 1;
    }
    // A press outside a lifted selection puts it down first.
    if (SelectionLifted()) CommitSelection();
    // A rectangle or a polygon started with Ctrl starts where the last figure was clicked.
    POINT start = at;
    if (toolId == kRectSelectTool || toolId == kPolygonSelectTool) {
      int32_t sx = at.x, sy = at.y;
      ConnectToLastClick(&sx, &sy);
      start = POINT{sx, sy};
      anchor_ = last_ = start;
    }
    if (toolId == kSameColourSelectTool) {
      if (!SelectSameColourAt(at.x, at.y, regionMode_) && regionMode_ == kRegionNew) CommitSelection();
      flags &= ~kToolInputActive;
      return 1;
    }
    if (toolId == kPolygonSelectTool) {
      // The first click starts the polygon; later clicks add points, a double-click closes.
      if (drag_ == kNoDrag) {
        drag_ = kOutlining;
        // Ctrl scrolls; Shift keeps a new polygon's sides level or upright.
        hints_.Push(regionMode_ == kRegionNew ? 3 : 1, kScrollKeyHint, kAxisKeyHint);
        inputHints_ = true;
        ResetInfoWindow(kPolygonInfoMode);
        ShowOutlineInfo(start);
        path_.assign(1, start);
        last_ = start;
        bandDrawn_ = true;
        DrawRubberBand();
        quickClickArmed_ = true;
        pressTick_ = ::GetTickCount();
      }
      return 1;
    }
    drag_ = kOutlining;
    // Shift makes a new rectangle square.
    if (toolId == kRectSelectTool && regionMode_ == kRegionNew) {
      hints_.Push(2, nullptr, kSquareKeyHint);
      inputHints_ = true;
    }
    if (toolId == kRectSelectTool) {
      ToolEvents.anchorX = start.x, ToolEvents.anchorY = start.y;
      ResetInfoWindow(kInfoPointer | kInfoOffset);
    }
    path_.assign(1, start);
    pathSteps_ = 0;
    bandDrawn_ = true;
    DrawRubberBand();
    return 1;
  }
  if (code == kToolLeftUp && drag_ != kNoDrag) {
    if (drag_ == kMoving) {
      ShowWholeSelection();
      // The drop point, when the pointer went on from the last move (or the drag came from
      // another view).
      const POINT to = MovedOffset(at);
      if (SelectionExists() && (to.x != gSel.dx || to.y != gSel.dy)) MoveSelectionTo(to.x, to.y, copy_);
    }
    // A turn adds to the whole turn of the rotate mode.
    if (drag_ == kTransforming && SelectionTransformMode() == kRotateMode && gSel.stepTaken)
      gSel.totalAngle = NormalizeAngle100(gSel.totalAngle + dragAngle_);
    if (drag_ == kMoving && SelectionExists()) {
      // Dropped wholly off the picture it could be neither seen nor grabbed again: it goes
      // back to where the drag began.
      EdRect on = gSel.region.rect;
      const EdRect whole = PictureRect(gSel.picture);
      if (!RectIntersect(&whole, &on)) MoveSelectionTo(startDx_, startDy_, copy_);
    }
    if (drag_ == kOutlining) {
      if (bandDrawn_) DrawRubberBand();
      bandDrawn_ = false;
      last_ = at;
      if (toolId == kFreeSelectTool) {
        if (path_.back().x != at.x || path_.back().y != at.y) AddLassoPoint(at);
        // A path of three steps or fewer selects nothing. Ctrl at the release fits the new
        // area snugly to what differs from the background colour (not when subtracting).
        if (pathSteps_ > 3) {
          SelectionRegion region = PolygonRegion(path_);
          if ((ToolEvents.modifiers & kToolModCtrl) && regionMode_ != kRegionSubtract) LeaveOutBackground(&region);
          if (!SelectRegion(region, regionMode_) && regionMode_ == kRegionNew) CommitSelection();
        } else if (regionMode_ == kRegionNew) {
          CommitSelection();
        }
      } else if (anchor_.x == at.x && anchor_.y == at.y) {
        // A click outside the selection puts it down.
        if (regionMode_ == kRegionNew) CommitSelection();
      } else {
        SelectRegion(RectRegion(anchor_.x, anchor_.y, at.x, at.y), regionMode_);
      }
      EdRect band = {(int32_t)anchor_.x, (int32_t)anchor_.x, (int32_t)anchor_.y, (int32_t)anchor_.y};
      for (const POINT& q : path_) Grow(&band, EdRect{(int32_t)q.x, (int32_t)q.x, (int32_t)q.y, (int32_t)q.y});
      Grow(&band, EdRect{(int32_t)at.x, (int32_t)at.x, (int32_t)at.y, (int32_t)at.y});
      if (toolId == kFreeSelectTool) RepaintRegion(band);
    }
    EndInput();
    return 1;
  }
  return 0;
}

// A lasso stops growing at its step limit: the rest of the drag is left out until the
// release closes it.
bool PictSel::AddLassoPoint(POINT at) {
  const int64_t step = LassoStep(path_.back(), at);
  if (pathSteps_ + step > kLassoStepLimit) {
    pathSteps_ = kLassoStepLimit;  // full: nothing more joins it
    return false;
  }
  pathSteps_ += step;
  path_.push_back(at);
  return true;
}

void PictSel::FinishPolygon() {
  if (bandDrawn_) DrawRubberBand();
  bandDrawn_ = false;
  EdRect band = {0, -1, 0, -1};
  for (const POINT& q : path_) Grow(&band, EdRect{(int32_t)q.x, (int32_t)q.x, (int32_t)q.y, (int32_t)q.y});
  if (path_.size() >= 3) {
    SelectRegion(PolygonRegion(path_), regionMode_);
    RememberSelectionPolygon(path_);
  }
  else if (regionMode_ == kRegionNew) CommitSelection();
  RepaintRegion(band);
  EndInput();
}

void PictSel::OnModifierKeys(uint32_t bits) {
  if ((bits & kToolModCtrl) && !scrolling_ && toolId == kPolygonSelectTool && drag_ == kOutlining) {
    scrolling_ = true;
    scrollAnchored_ = false;
  } else if (!(bits & kToolModCtrl) && scrolling_) {
    scrolling_ = scrollAnchored_ = false;
  }
}

void PictSel::EndInput() {
  input_.End();
  if (drag_ == kMoving) {
    ShowWholeSelection();
    if (SelectionExists()) {
      StartOutline();
      RepaintRegion(gSel.region.rect);  // with the outline
    }
  }
  if (drag_ == kMoving || drag_ == kTransforming) EndTransformStep();
  flags &= ~kToolEndsOnOtherView;
  DropCarried();
  scrolling_ = scrollAnchored_ = false;
  if (inputHints_) hints_.Pop();
  inputHints_ = false;
  drag_ = kNoDrag;
  path_.clear();
  flags &= ~kToolInputActive;
}

void PictSel::OnMouseMove() {
  const POINT at = drag_ == kOutlining && toolId != kFreeSelectTool ? ShiftLocked(POINT{ToolEvents.pictX, ToolEvents.pictY})
                                                                    : POINT{ToolEvents.pictX, ToolEvents.pictY};
  if (toolId == kPolygonSelectTool && drag_ == kOutlining) {
    if (scrolling_) {
      if (scrollAnchored_ && (ToolEvents.eventCode & 1) && TheToolHost.scrollActiveViewBy) {
        TheToolHost.scrollActiveViewBy(scrollX_ - ToolEvents.viewX, scrollY_ - ToolEvents.viewY);
        scrollX_ = ToolEvents.viewX, scrollY_ = ToolEvents.viewY;
      }
      return;
    }
    if (at.x == last_.x && at.y == last_.y) return;
    if (bandDrawn_) DrawRubberBand();
    last_ = at;
    DrawRubberBand();
    bandDrawn_ = true;
    ShowOutlineInfo(at);
    return;
  }
  if (!(ToolEvents.eventCode & 1) || drag_ == kNoDrag) return;
  if (drag_ == kMoving) {
    const POINT to = MovedOffset(at);
    MoveSelectionTo(to.x, to.y, copy_, LimitedDragDisplay() ? &at : nullptr);
    ShowMoveInfo();
    return;
  }
  if (drag_ == kTransforming) {
    if (at.x == last_.x && at.y == last_.y) return;
    last_ = at;
    bool ok = false;
    // The grabbed corner follows the pointer's pixel on its own side: corners lie on
    // pixel edges (0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right).
    const double px = at.x + (handle_ >= 2 ? 1 : 0), py = at.y + (handle_ == 1 || handle_ == 2 ? 1 : 0);
    const bool shift = (ToolEvents.modifiers & kToolModShift) != 0;
    const Quad q = DragQuad(SelectionTransformMode(), startQuad_, handle_, px, py, anchor_.x, anchor_.y, shift, &ok,
                            gSel.totalAngle);
    if (SelectionTransformMode() == kRotateMode)
      dragAngle_ = RotateDragAngle(startQuad_, px, py, anchor_.x, anchor_.y, shift, gSel.totalAngle);
    if (ok && TransformSelectionToQuad(q)) {
      const EdRect from = QuadBounds(startQuad_), to = QuadBounds(q);
      const int32_t fromWidth = from.right - from.left + 1;
      ShowMoveInfo(fromWidth > 0 ? 100.0 * (to.right - to.left + 1) / fromWidth : 100,
                   NormalizeAngle100(36000 - gSel.totalAngle - dragAngle_));
    }
    return;
  }
  if (toolId == kFreeSelectTool) {
    if (path_.back().x == at.x && path_.back().y == at.y) return;
    if (pathSteps_ + LassoStep(path_.back(), at) > kLassoStepLimit) {
      pathSteps_ = kLassoStepLimit;
      return;
    }
    // The new piece of the line: the whole line drawn again erases it with the rest.
    DrawOutlinePolygon(PolylineOutline({ShapePoint{(int16_t)path_.back().x, (int16_t)path_.back().y},
                                        ShapePoint{(int16_t)at.x, (int16_t)at.y}}));
    AddLassoPoint(at);
    return;
  }
  if (bandDrawn_) DrawRubberBand();
  last_ = at;
  DrawRubberBand();
  bandDrawn_ = true;
  if (toolId == kRectSelectTool) UpdateInfoMeasurements();
}

// The polygon's last side as the lines tool shows it: its width and height counted in
// pixels, its length and direction, and the points it may still take.
void PictSel::ShowOutlineInfo(POINT at) {
  const POINT from = path_.empty() ? at : path_.back();
  ToolEvents.anchorX = from.x, ToolEvents.anchorY = from.y;
  UpdateInfoMeasurements();
  InfoMeasurements& m = CurrentInfoMeasurements();
  ++m.dx, ++m.dy;
  m.size = kPolygonPointLimit - (int32_t)path_.size();
}

int32_t PictSel::OnKey() {
  const int32_t rc = Key();
  FinishReturn();
  FollowMoveHints();
  return rc;
}

int32_t PictSel::Key() {
  if (ToolEvents.modifiers & kToolKeyEvent) {
    switch (ToolEvents.key) {
      case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: {
        if (!SelectionExists() || drag_ != kNoDrag) return 0;
        const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const int32_t step = ArrowKeyStep((::GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl);
        const int32_t k = ToolEvents.key;
        const int32_t dx = k == VK_LEFT ? -step : k == VK_RIGHT ? step : 0;
        const int32_t dy = k == VK_UP ? -step : k == VK_DOWN ? step : 0;
        BeginTransformStep();
        if (SelectionTransformMode() == kRotateMode) {
          // In the rotate mode the arrows turn the selection about its middle by the step
          // in whole degrees (Ctrl keeps the source where a first turn lifts it).
          if (!gSel.lifted) Lift(ctrl);
          const Quad q = SelectionQuad();
          double cx, cy;
          QuadCentre(q, &cx, &cy);
          if (TransformSelectionToQuad(RotateQuad(q, cx, cy, (dy ? dy : dx) * 100)))
            gSel.totalAngle = NormalizeAngle100(gSel.totalAngle + (dy ? dy : dx) * 100);
        } else {
          // A step that would take the selection wholly off the picture is not made; Ctrl
          // leaves the source where it was.
          EdRect moved = gSel.region.rect;
          OffsetRect(&moved, dx, dy);
          const EdRect whole = PictureRect(gCurrentPicture);
          if (RectsOverlap(&whole, &moved)) MoveSelectionTo(gSel.dx + dx, gSel.dy + dy, ctrl);
        }
        EndTransformStep();
        return 0;
      }
      case VK_RETURN:
        if (toolId == kPolygonSelectTool && drag_ == kOutlining) FinishPolygon();
        else CommitSelection();
        return 0;
      case VK_ESCAPE:
        Cancel();
        return 0;
      case VK_DELETE:
        CutSelection();
        return 0;
      default:
        break;
    }
  }
  return EdBase::OnKey();
}

int32_t PictSel::QueryToolChange(int32_t command) {
  if (command == toolId) return 0;
  // Another selection tool takes the selection over as it is; any other tool commits it.
  if (command >= kRectSelectTool && command <= kSameColourSelectTool) {
    if (SelectionLifted()) CommitSelection();
    keepSelection_ = true;
    return -1;
  }
  // The mask commands take the selection as it is into the mask.
  if (command == kMaskAddSelection || command == kMaskRemoveSelection || command == kMaskOutsideSelection) {
    if (drag_ != kNoDrag) EndInput();
    return -1;
  }
  // The stamp presses the selection's pixels and leaves the selection as it is, lifted or
  // not.
  if (command == kStampTool) {
    if (drag_ != kNoDrag) EndInput();
    keepSelection_ = keepLifted_ = true;
    return -1;
  }
  Commit();
  return -1;
}

void PictSel::DrawFeedback(const EdRect*) {
  // A move drag shows no outline or frame, unless the move mode keeps the outline.
  if (drag_ == kMoving && !OutlineKeptInDrags()) return;
  DrawSelectionOutline();
  DrawTransformHandles();
  if (drag_ == kOutlining && bandDrawn_) DrawRubberBand();
}

void PictSel::Commit() {
  if (drag_ != kNoDrag) EndInput();
  CommitSelection();
}

void PictSel::CancelAll() {
  Commit();
  FinishReturn();
}

bool PictSel::HoldsPendingInput() { return SelectionLifted() || EdBase::HoldsPendingInput(); }

void PictSel::FlushPending() {
  if (SelectionLifted()) CommitSelection();
  EdBase::FlushPending();
}

void PictSel::Cancel() {
  if (drag_ == kOutlining && bandDrawn_) DrawRubberBand();
  bandDrawn_ = false;
  EndInput();
  RevertSelection();
  FinishReturn();
  // The keys no longer act on a selection that went.
  FollowMoveHints();
}

void PictSel::OnViewDeactivate() {
  DropCarried();
  const bool carry = drag_ == kMoving && (flags & kToolEndsOnOtherView) && SelectionExists();
  std::vector<uint8_t> pixels, mask;
  Colorpctldef image = {};
  if (carry && SelectionImage(pixels, mask, &image) && CopyPicture(&carried_, &image)) {
    const vdatadef* p = gSel.picture;
    if (p->bits == 8 && !(p->flags & kPictGrey)) {
      const uint32_t n = p->colourCount ? std::min<uint32_t>(p->colourCount, 256) : 256;
      carriedPalette_.assign(p->palette, p->palette + n);
    }
    carriedAt_ = POINT{gSel.baseRect.left + startDx_, gSel.baseRect.top + startDy_};
    // The picture it leaves is as it was before the lift.
    ShowWholeSelection();
    RevertSelection();
    return;
  }
  carried_ = Colorpctldef{};
  if (drag_ != kNoDrag) EndInput();
  if (gSel.picture && gSel.picture == gCurrentPicture) CommitSelection();
  else ForgetSelection();
}

void PictSel::OnViewActivate() {
  if (!carried_.pixels) return;
  if (drag_ != kMoving || !PictureUsable()) {
    DropCarried();
    return;
  }
  // In this picture's depth and palette (the mask and transparency planes take grey levels
  // of any depth themselves).
  const PlaneKind kind = TargetPlane(gCurrentPicture).kind;
  Colorpctldef converted = {};
  const bool convert = kind == kPlanePixels || kind == kPlaneLayer;
  if (convert && !ConvertPictureForTarget(carried_, (uint32_t)carriedPalette_.size(),
                                          carriedPalette_.empty() ? nullptr : carriedPalette_.data(), &converted)) {
    EndInput();
    return;
  }
  const bool floated = FloatPictureAsSelection(convert ? converted : carried_, &carriedAt_);
  if (convert) FreeClipboardPicture(&converted);
  DropCarried();
  if (!floated) {
    EndInput();
    return;
  }
  // The drag goes on here from where it lay when it began.
  startDx_ = startDy_ = 0;
  copy_ = false;
  BeginTransformStep();
}

void PictSel::DropCarried() {
  if (carried_.pixels) FreePictureBits(&carried_);
  carried_ = Colorpctldef{};
  carriedPalette_.clear();
}

bool PictSel::WantsContextMenu() { return drag_ == kNoDrag; }

int32_t PictSel::GetContextMenuIndex() { return MenuMode() == 2 ? 2 : 3; }

/*
 * Drives the tool that drags, nudges and places layers, and that shifts the background's pixels or
 * the mask plane. A table of layer rectangles is built from the current picture; pointer moves and
 * modifier keys pick an entry from it and outline it by inversion. A press turns that entry into a
 * drag, each move updates the dragged rectangle, and the release records an undo step, shifts a
 * plane or copies the layer into another picture. Drags end through EndDrag, which resets the
 * shared drag state and rebuilds the table. Placement commands and arrow keys skip the drag and go
 * through MoveLayerTo.
 */
#include "rtx/document/masks/LayerMove.h"

#include <algorithm>
#include <vector>

#include <windows.h>

#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/LayerWindows.h"
#include "rtx/document/Layers.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/MaskList.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/SelectTools.h"

namespace {

const char kOtherLayerHint[] = "他のﾚｲﾔｰ";
const char kMaskHint[] = "ﾏｽｸ";
constexpr int32_t kIdleCursor = 60;
constexpr int32_t kDragCursor = 16;
constexpr int32_t kPlacementMenuIndex = 12;

// Edges are inclusive: x 10 with width 5 gives left 10 and right 14. An empty rectangle therefore
// has right below left, as in {0, -1, 0, -1}.
EdRect RectOf(int32_t x, int32_t y, int32_t w, int32_t h) { return EdRect{x, x + w - 1, y, y + h - 1}; }

EdRect PictureRect(const vdatadef* p) { return RectOf(0, 0, p->width, p->height); }

// The frame along the edge pixels of the rectangle, drawn by inversion on the view.
void XorFrame(const EdRect& r) { DrawOutlinePolygon(RectOutline(r.left, r.top, r.right, r.bottom)); }

bool HasMovableMask(const vdatadef* p) { return p && p->mask && p->maskRowBytes && p->bits != 1; }

// Pictures that take a dropped layer: full colour or grey, with a layer list.
bool TakesLayers(vdatadef* p) {
  return p && LayerListOf(p) && !(p->flags & kPictReadOnly) &&
         (p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)));
}

VDefMaskList* MasksOfActiveDocument() {
  VDefWind* window = GetActiveDocumentWindow();
  auto* document = window ? dynamic_cast<VDefEditData*>(window->GetDocument()) : nullptr;
  return document ? document->Masks() : nullptr;
}

}  // namespace

// Commands for a single edge or axis write one coordinate and leave the other alone, so the caller
// must put the present position into x and y first.
bool PlacementOrigin(int32_t command, int32_t W, int32_t H, int32_t w, int32_t h, int32_t* x, int32_t* y) {
  // Halves round toward minus infinity, for layers larger than the picture too.
  auto half = [](int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  switch (command) {
    case CM_RTX_PLACE_TOP_LEFT: *x = 0; *y = 0; break;
    case CM_RTX_PLACE_TOP_RIGHT: *x = W - w; *y = 0; break;
    case CM_RTX_PLACE_BOTTOM_LEFT: *x = 0; *y = H - h; break;
    case CM_RTX_PLACE_BOTTOM_RIGHT: *x = W - w; *y = H - h; break;
    case CM_RTX_PLACE_LEFT: *x = 0; break;
    case CM_RTX_PLACE_RIGHT: *x = W - w; break;
    case CM_RTX_PLACE_TOP: *y = 0; break;
    case CM_RTX_PLACE_BOTTOM: *y = H - h; break;
    // With W 100 and w 105 the difference is -5 and half gives -((5 + 1) / 2) = -3, where plain
    // integer division would give -2.
    case CM_RTX_PLACE_MIDDLE_ACROSS: *x = half(W - w); break;
    case CM_RTX_PLACE_MIDDLE_DOWN: *y = half(H - h); break;
    case CM_RTX_PLACE_CENTRE: *x = half(W - w); *y = half(H - h); break;
    default: return false;
  }
  return true;
}

LayerMove::LayerMove() {
  toolId = kLayerMoveTool;
  penFlags_ = 0;
  ownCursor_ = kIdleCursor;
  idleShortcutMask = 7;
  activeShortcutMask = 7;
  flags |= kToolInputActive | kToolKeepsFloatingLayer;
  contextMenuIndex = kPlacementMenuIndex;
  // Moving places pixels as they are: no write mode applies.
  savedWriteModes_ = GetWriteModeAvailability();
  SetWriteModeAvailability(0);
  SetViewCursor(kIdleCursor);
  if (TheToolHost.pushKeyGuidance) {
    const bool mono = gCurrentPicture && gCurrentPicture->bits == 1;
    TheToolHost.pushKeyGuidance(mono ? 1 : 3, kOtherLayerHint, mono ? nullptr : kMaskHint, nullptr);
    pushedHints_ = true;
  }
  // The table comes first because the choice of the fixed layer reads it. The call with no
  // modifier bits then sets the starting outline.
  RebuildTable();
  OnModifierKeys(0);
}

// A step is still held here only if a drag was cut short, since EndStroke and EndDrag set step_ to
// null once it is recorded or dropped. The write modes saved by the constructor come back
// whichever way the tool ends.
LayerMove::~LayerMove() {
  if (step_ && layer_ && layer_->list) layer_->list->DropStep(static_cast<LayerStackState*>(step_));
  SetWriteModeAvailability(savedWriteModes_);
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
}

// Entries follow the order of the layer list, so a table index is also a layer index, with the
// background at 0. The entries hold plain layer pointers and copied rectangles: after a layer has
// moved, the table is out of date until it is built again.
void LayerMove::RebuildTable() {
  table_.clear();
  vdatadef* p = gCurrentPicture;
  tablePicture_ = p;
  if (!p) return;
  VDefLayerList* list = LayerListOf(p);
  if (!list) {
    // Without a layer list the picture itself stands as entry 0 with a null layer, so a drag on it
    // moves pixels.
    table_.push_back(Entry{nullptr, true, PictureRect(p)});
    return;
  }
  for (int32_t i = 0; i < list->Count(); ++i) {
    VDefLayer* layer = list->At(i);
    const LayerRecord& r = layer->record;
    table_.push_back(Entry{layer, layer->IsVisible(),
                           layer->IsBackground() ? PictureRect(p) : RectOf(r.x, r.y, r.width, r.height)});
  }
}

// Later entries lie on top, so the search runs downward and the first hit wins. It stops before 0
// and returns 0 even for an empty table, so an index from here must be checked against the table
// size before use.
int32_t LayerMove::LayerIndexAt(int32_t x, int32_t y) const {
  for (int32_t i = (int32_t)table_.size() - 1; i >= 1; --i)
    if (table_[i].visible && PointInRect(x, y, &table_[i].rect)) return i;
  return 0;
}

// In mask mode the whole picture is outlined, since the plane covers all of it. An index outside
// the table gives an empty rectangle, which SetHighlight does not draw.
EdRect LayerMove::OutlineRect(int32_t index) const {
  if (maskMode_ && gCurrentPicture && index >= 0) return PictureRect(gCurrentPicture);
  if (index >= 0 && index < (int32_t)table_.size()) return table_[index].rect;
  return EdRect{0, -1, 0, -1};
}

// Drawing a frame a second time in the same place removes it, so outline_ must stay exactly the
// rectangle last drawn while outlineShown_ is true. Changing either without drawing leaves a stray
// frame on the view.
void LayerMove::SetHighlight(int32_t index) {
  const EdRect r = OutlineRect(index);
  // The rectangle is compared as well as the index, because a rebuilt table can give the same
  // layer a new place.
  if (index == highlight_ && outlineShown_ && r.left == outline_.left && r.right == outline_.right &&
      r.top == outline_.top && r.bottom == outline_.bottom)
    return;
  const bool hidden = HideTrackCursor();
  if (outlineShown_) XorFrame(outline_);
  outlineShown_ = false;
  highlight_ = index;
  outline_ = r;
  if (index >= 0 && r.right >= r.left) {
    XorFrame(outline_);
    outlineShown_ = true;
  }
  if (hidden) ShowTrackCursor();
}

// The flag is set again after the base class has handled the button, so the tool goes on taking
// input between strokes.
int32_t LayerMove::OnButton() {
  const int32_t answer = PenDrawOp::OnButton();
  flags |= kToolInputActive;
  return answer;
}

int32_t LayerMove::QueryToolChange(int32_t command) {
  int32_t x = 0, y = 0;
  // Placement commands are answered with 0 whether or not a layer could be placed; they act on the
  // outlined layer and do not replace the tool. Other commands may replace it, so the outline is
  // taken off the view before the base class decides.
  if (command >= kLayerPlacementFirst && command <= kLayerPlacementLast) {
    if (dragging_ || highlight_ <= 0 || highlight_ >= (int32_t)table_.size() || !gCurrentPicture) return 0;
    const Entry& e = table_[highlight_];
    // Starting from the present place lets one-axis placements keep the other coordinate. A layer
    // 40 wide at (30, 12) on a picture 100 wide goes to (60, 12) when placed at the right.
    x = e.rect.left;
    y = e.rect.top;
    PlacementOrigin(command, gCurrentPicture->width, gCurrentPicture->height, e.rect.right - e.rect.left + 1,
                    e.rect.bottom - e.rect.top + 1, &x, &y);
    MoveLayerTo(x, y);
    return 0;
  }
  SetHighlight(-1);
  return PenDrawOp::QueryToolChange(command);
}

void LayerMove::OnMouseMove() {
  if (dragging_) {
    PenDrawOp::OnMouseMove();
    return;
  }
  // The table belongs to one picture; when another has become current, its entries would point at
  // the wrong layers.
  if (gCurrentPicture != tablePicture_) RebuildTable();
  if (maskMode_) {
    SetHighlight(0);
    return;
  }
  // A fixed layer stays outlined wherever the pointer is. Only without one does the outline follow
  // the pointer.
  SetHighlight(fixed_ >= 0 && fixed_ < (int32_t)table_.size() ? fixed_ : LayerIndexAt(ToolEvents.pictX, ToolEvents.pictY));
}

// Decides what the next press will take: the mask plane, a fixed layer, or whatever lies under the
// pointer. Changes during a drag are ignored, so a drag keeps the target it began with.
void LayerMove::OnModifierKeys(uint32_t bits) {
  if (dragging_) return;
  if (gCurrentPicture != tablePicture_) RebuildTable();
  // Shift is tested before Ctrl, so with both held the mask wins. On a picture without a movable
  // mask, Shift counts for nothing.
  const bool mask = (bits & kToolModShift) && HasMovableMask(gCurrentPicture);
  // The old outline is removed while maskMode_ still has its old value, because the two modes
  // outline different rectangles.
  if (mask != maskMode_) SetHighlight(-1);
  maskMode_ = mask;
  if (mask) {
    fixed_ = 0;
  } else if (bits & kToolModCtrl) {
    // Ctrl takes the topmost layer under the pointer, whichever is current.
    fixed_ = LayerIndexAt(ToolEvents.pictX, ToolEvents.pictY);
  } else {
    // Otherwise the current layer is the one moved, when it is a visible layer of its own.
    fixed_ = -1;
    // The search starts at 1, so the background is not fixed this way. If the current layer is the
    // background or hidden, fixed_ stays -1 and the pointer chooses.
    VDefLayerList* list = LayerListOf(gCurrentPicture);
    VDefLayer* current = list ? list->Current() : nullptr;
    for (int32_t i = 1; i < (int32_t)table_.size(); ++i)
      if (table_[i].layer == current && table_[i].visible) fixed_ = i;
  }
  if (gViewDC) {
    OnMouseMove();
  } else if (fixed_ >= 0) {
    // No view to draw on: the outline follows at the next pointer move or paint.
    if (outlineShown_ && TheToolHost.invalidateView) TheToolHost.invalidateView();
    // Nothing has been drawn yet, so the flag must be false. The next SetHighlight then draws the
    // frame instead of taking it for unchanged.
    outlineShown_ = false;
    highlight_ = fixed_;
    outline_ = OutlineRect(fixed_);
  }
}

// Settles what is dragged and saves what StrokeTo and EndStroke need. Every refusal comes before
// dragging_ is set and before a layer step is begun, so a press that returns false leaves no drag
// to clean up.
bool LayerMove::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  if (!(ToolEvents.eventCode & 1) || !p || (p->flags & kPictReadOnly)) return false;
  if (p != tablePicture_) RebuildTable();
  // The layer under the press, unless one is fixed (or the mask plane is moved).
  const int32_t pressed = maskMode_ ? 0 : fixed_ >= 0 && fixed_ < (int32_t)table_.size() ? fixed_
                                                                                     : LayerIndexAt(ToolEvents.pictX, ToolEvents.pictY);
  if (pressed != highlight_) SetHighlight(pressed);
  if (highlight_ < 0 || highlight_ >= (int32_t)table_.size()) return false;
  layer_ = maskMode_ ? nullptr : table_[highlight_].layer;
  // The background does not move as a layer. A null layer_ sends the drag down the other path,
  // where a frame follows the pointer and the pixels shift on release.
  if (layer_ && layer_->IsBackground()) layer_ = nullptr;
  if (maskMode_ && !HasMovableMask(p)) return false;
  source_ = p;
  const EdRect start = layer_ ? table_[highlight_].rect : PictureRect(p);
  startX_ = start.left;
  startY_ = start.top;
  // Keeps the grabbed point under the pointer: a press at x 50 on a layer starting at 30 gives 20,
  // so a pointer at 65 puts the layer at 45.
  grabX_ = ToolEvents.pictX - startX_;
  grabY_ = ToolEvents.pictY - startY_;
  moved_ = start;
  ToolEvents.anchorX = ToolEvents.pictX;
  ToolEvents.anchorY = ToolEvents.pictY;
  // Begun before the first MoveTo, so that the step starts from the layer stack as it was at the
  // press. It is recorded only if the layer ends somewhere else.
  if (layer_) step_ = layer_->list->BeginStep();
  // Only the drag window shows the dragged layer, when the move settings ask for it (not
  // while the view shows the current layer alone: that layer is not composed by visibility).
  limited_ = layer_ && LimitedDragDisplay() && !(p->flags & kPictCurrentLayerOnly);
  limitedStarted_ = false;
  shownPart_ = EdRect{0, -1, 0, -1};
  dragging_ = true;
  leftSource_ = dropTarget_ = false;
  shiftLockEnabled_ = 1;
  // Only a layer can be dropped on another view, so background and mask drags do not get that
  // flag.
  flags |= kToolFirstSegment | (layer_ ? kToolEndsOnOtherView : 0);
  const bool hidden = HideTrackCursor();
  SetHighlight(-1);
  SetViewCursor(kDragCursor);
  if (TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(2, nullptr, kAxisKeyHint, nullptr);
  // The information window follows the drag: how far it went, and the distance.
  ResetInfoWindow(kInfoPointer | kInfoOffset | kInfoDistance);
  if (!layer_) {
    XorFrame(moved_);
    frameShown_ = true;
  }
  if (hidden) ShowTrackCursor();
  return true;
}

void LayerMove::StrokeTo() {
  // Once the pointer has gone to another document, the source picture is left alone; the drop
  // works out its own place.
  if (!dragging_ || leftSource_ || gCurrentPicture != source_) return;
  const vdatadef* p = source_;
  const int32_t w = moved_.right - moved_.left + 1, h = moved_.bottom - moved_.top + 1;
  const EdRect next = RectOf(ToolEvents.pictX - grabX_, ToolEvents.pictY - grabY_, w, h);
  flags &= ~kToolFirstSegment;
  const EdRect whole = PictureRect(p);
  // A place where nothing of it would touch the picture is refused: it stays at the last
  // place that did.
  if (!RectsOverlap(&next, &whole)) return;
  if (next.left == moved_.left && next.top == moved_.top) return;
  const bool hidden = HideTrackCursor();
  // Removed at the old place here and drawn at the new one below. The early returns above come
  // before this line, so a refused move leaves the frame standing.
  if (frameShown_) XorFrame(moved_);
  if (limited_) {
    EdRect window = {0, -1, 0, -1};
    // No drag window, or none that overlaps, becomes an empty rectangle, and the layer then shows
    // nowhere for this move.
    if (!DragWindowClipped(next, ToolEvents.pictX, ToolEvents.pictY, &window)) window = EdRect{0, -1, 0, -1};
    MoveLayerShownIn(next, window);
  }
  moved_ = next;
  if (limited_) {
    if (layer_ == layer_->list->Current()) {
      // The picture carries its own copy of the current layer's position, which must follow each
      // move of that layer.
      source_->layerX = next.left;
      source_->layerY = next.top;
    }
  } else if (layer_) {
    layer_->MoveTo(next.left, next.top);
    if (layer_ == layer_->list->Current()) {
      source_->layerX = next.left;
      source_->layerY = next.top;
    }
  } else {
    XorFrame(moved_);
  }
  UpdateInfoMeasurements();
  if (hidden) ShowTrackCursor();
}

void LayerMove::EndStroke() {
  PenDrawOp::EndStroke();
  if (!dragging_) return;
  // Only the net offset counts. A layer dragged away and back to its start gives 0 and 0, and
  // EndDrag then drops the step unrecorded.
  const int32_t dx = moved_.left - startX_, dy = moved_.top - startY_;
  if (leftSource_) {
    if (dropTarget_) DropIntoOtherPicture();
  } else if (layer_) {
    if (limited_ && limitedStarted_) {
      // The whole layer shows again where it was put down (the drag window lay in it).
      const LayerRect r = {moved_.left, moved_.top, moved_.right + 1, moved_.bottom + 1};
      // Layer rectangles exclude their right and bottom edges, hence the + 1 in each: an inclusive
      // 10 to 14 becomes 10 to 15.
      layer_->list->CompositeAndRefresh(&r);
    }
    if ((dx || dy) && step_) {
      layer_->list->RecordStep(kUndoLayersMoved, static_cast<LayerStackState*>(step_));
      // Cleared so that EndDrag does not drop a step that has just been recorded.
      step_ = nullptr;
      source_->flags |= kPictRefreshViews;
    }
  } else {
    const bool hidden = HideTrackCursor();
    // The frame must go before the pixels beneath it change, because inverting over changed pixels
    // would not restore them.
    if (frameShown_) XorFrame(moved_);
    frameShown_ = false;
    if (dx || dy) ShiftPlane(maskMode_, dx, dy);
    if (hidden) ShowTrackCursor();
  }
  EndDrag();
}

void LayerMove::MoveLayerShownIn(const EdRect& to, const EdRect& window) {
  VDefLayerList* list = layer_->list;
  auto layerRect = [](const EdRect& e) { return LayerRect{e.left, e.top, e.right + 1, e.bottom + 1}; };
  // Where the layer showed until now: all of it before the first move, then the window.
  const EdRect was = limitedStarted_ ? shownPart_ : moved_;
  limitedStarted_ = true;
  // Hidden while the old area is composed, so that area shows the picture without the layer. The
  // flag must be set again before the new window is composed, or the layer would stay hidden after
  // the drag.
  layer_->record.flags &= ~kLayerVisible;
  layer_->MoveTo(to.left, to.top);
  if (was.right >= was.left) {
    const LayerRect left = layerRect(was);
    list->CompositeAndRefresh(&left);
  }
  layer_->record.flags |= kLayerVisible;
  if (window.right >= window.left) {
    const LayerRect shown = layerRect(window);
    list->CompositeAndRefresh(&shown);
  }
  shownPart_ = window;
}

// Closes a drag whether it finished, was dropped elsewhere or was given up. A step still held is
// dropped first, while layer_ can still reach the list it came from.
void LayerMove::EndDrag() {
  if (step_ && layer_ && layer_->list) layer_->list->DropStep(static_cast<LayerStackState*>(step_));
  step_ = nullptr;
  limited_ = limitedStarted_ = false;
  shownPart_ = EdRect{0, -1, 0, -1};
  dragging_ = false;
  layer_ = nullptr;
  source_ = nullptr;
  frameShown_ = false;
  leftSource_ = dropTarget_ = false;
  shiftLockEnabled_ = 0;
  maskMode_ = false;
  flags &= ~(kToolEndsOnOtherView | kToolFirstSegment);
  if (TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
  SetViewCursor(kIdleCursor);
  RebuildTable();
  outlineShown_ = false;  // the moved picture was redrawn under it
  highlight_ = -1;
  // Must follow the reset of dragging_ and the rebuilt table: during a drag the call returns at
  // once, and it picks the fixed layer from the table.
  OnModifierKeys(0);
}

void LayerMove::MoveLayerTo(int32_t x, int32_t y) {
  if (highlight_ <= 0 || highlight_ >= (int32_t)table_.size()) return;
  VDefLayer* layer = table_[highlight_].layer;
  if (!layer || layer->IsBackground()) return;
  // A layer already in the requested place makes no undo step.
  if (x == layer->record.x && y == layer->record.y) return;
  const int32_t index = highlight_;
  const bool hidden = HideTrackCursor();
  SetHighlight(-1);
  // Opened before the move and recorded after it, so the step spans the change of position.
  LayerStepScope step(layer->list);
  layer->MoveTo(x, y);
  if (layer == layer->list->Current() && gCurrentPicture) {
    gCurrentPicture->layerX = x;
    gCurrentPicture->layerY = y;
  }
  step.Record(kUndoLayersMoved);
  if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
  RebuildTable();
  if (TheToolHost.invalidateView) TheToolHost.invalidateView();
  // The index is still good because a move does not reorder the layers, while the rectangle comes
  // fresh from the rebuilt table.
  SetHighlight(index);
  if (hidden) ShowTrackCursor();
}

// Describes the picture's own memory in a temporary header, so the block move works in place on
// the pixels or the mask. Nothing is copied out, and the header must not be freed.
void LayerMove::ShiftPlane(bool mask, int32_t dx, int32_t dy) {
  vdatadef* p = source_;
  if (!p) return;
  Colorpctldef plane{};
  plane.width = (uint32_t)p->width;
  plane.height = (uint32_t)p->height;
  if (mask) {
    if (!HasMovableMask(p)) return;
    plane.bits = (p->flags & kPictMask8) ? 8 : 1;
    plane.rowBytes = (int32_t)p->maskRowBytes;
    plane.planeSize = p->maskBytes;
    plane.pixels = p->mask;
  } else {
    if (!p->pixels) return;
    plane.bits = (uint16_t)p->bits;
    plane.rowBytes = (int32_t)p->rowBytes;
    plane.planeSize = p->pixelBytes;
    plane.pixels = p->pixels;
  }
  std::vector<uint8_t> work;
  try {
    work.resize(kBlockMoveWorkBytes);
  } catch (...) {
    // Leaves before an undo step is opened, so a failed allocation changes neither the plane nor
    // the undo chain.
    return;
  }
  const EdRect source = PictureRect(p);
  EdRect target = source;
  OffsetRect(&target, dx, dy);
  BeginUndoStep(toolId);
  // The area is saved before the block moves and the step is pushed after it; saved any later,
  // undo would hold the shifted plane.
  SaveAreaForUndo(mask ? 2 : 0, nullptr);
  // The background layer's vacated area takes the background colour; the mask's is clear.
  MovePictureBlock(plane, mask ? 0 : p->background, target, source, work.data(), (uint32_t)work.size());
  PushPixelUndoStep();
  if (mask) {
    p->flags |= kPictMaskShown | kPictMaskChanged;
    // The stored mask of the list must be brought up to date with the plane that was just shifted.
    if (VDefMaskList* masks = MasksOfActiveDocument())
      if (VDefMask* current = masks->Current()) current->StoreFromPicture();
  }
  p->flags |= kPictRefreshViews;
  if (VDefLayerList* list = LayerListOf(p)) list->CompositeAndRefresh(nullptr);
  InvalidatePictRect(nullptr);
}

void LayerMove::DropIntoOtherPicture() {
  vdatadef* target = gCurrentPicture;
  VDefLayer* layer = layer_;
  if (!layer || !TakesLayers(target) || target == source_) return;
  // A layer of the other kind (full colour into grey, or grey into full colour) takes the
  // target's kind; its transparency comes over as it is.
  const bool targetGrey = (target->flags & kPictGrey) != 0, layerGrey = (layer->picture.flags & CPF_GREY) != 0;
  const bool sameKind = (uint32_t)layer->picture.bits == target->bits && targetGrey == layerGrey;
  Colorpctldef copy{};
  if (!(sameKind ? CopyLayerImage(&copy, &layer->picture) : ConvertPictureForTarget(layer->picture, 0, nullptr, &copy))) {
    ShowMessageId(32761);  // "メモリが確保できません。"
    return;
  }
  const int32_t w = (int32_t)copy.width, h = (int32_t)copy.height;
  // The grab offset from the source is applied to the pointer in the target's coordinates, so the
  // copy lands as it was held.
  int32_t x = ToolEvents.pictX - grabX_, y = ToolEvents.pictY - grabY_;
  const EdRect placed = RectOf(x, y, w, h), whole = PictureRect(target);
  if (!RectsOverlap(&placed, &whole)) {
    // Dropped wholly outside: the layer comes in centred.
    x = (target->width - w) / 2;
    y = (target->height - h) / 2;
  }
  char name[kLayerNameLimit] = {};
  lstrcpynA(name, layer->record.name, (int)sizeof(name));
  if (!AddNewLayer(target, x, y, &copy, name, nullptr)) {
    // The copy is freed here only when no layer was made from it.
    FreeImagePlanes(&copy);
    return;
  }
  target->flags |= kPictRefreshViews;
  InvalidatePictRect(nullptr);
}

int32_t LayerMove::OnKey() {
  if ((ToolEvents.modifiers & kToolKeyEvent) && !dragging_) {
    int32_t dx = 0, dy = 0;
    switch (ToolEvents.key) {
      case VK_LEFT: dx = -1; break;
      case VK_RIGHT: dx = 1; break;
      case VK_UP: dy = -1; break;
      case VK_DOWN: dy = 1; break;
      default: break;
    }
    if (dx || dy) {
      if (highlight_ > 0 && highlight_ < (int32_t)table_.size()) {
        const int32_t step = ArrowKeyStep((::GetKeyState(VK_SHIFT) & 0x8000) != 0, (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
        const EdRect& r = table_[highlight_].rect;
        MoveLayerTo(r.left + dx * step, r.top + dy * step);
      }
      // Arrow keys are used up even when no layer is outlined. During a drag they go to the base
      // class instead.
      return 0;
    }
  }
  return PenDrawOp::OnKey();
}

bool LayerMove::WantsContextMenu() {
  return !dragging_ && highlight_ > 0 && highlight_ < (int32_t)table_.size() && table_[highlight_].layer &&
         !table_[highlight_].layer->IsBackground();
}

bool LayerMove::CanEndOnOtherView() { return dragging_ && layer_ != nullptr; }

// Draws again the frames that the flags say are visible. It must run on a freshly painted view;
// over frames still standing it would erase them.
void LayerMove::DrawFeedback(const EdRect*) {
  if (outlineShown_) XorFrame(outline_);
  if (frameShown_) XorFrame(moved_);
}

void LayerMove::FlushPending() {
  PenDrawOp::FlushPending();
  outlineShown_ = false;
  highlight_ = -1;
  RebuildTable();
  OnModifierKeys(0);
  if (TheToolHost.invalidateView) TheToolHost.invalidateView();
}

void LayerMove::OnViewDeactivate() {
  if (dragging_ && !leftSource_) {
    // The drag goes on over another document: the layer stays where it was here, and the
    // drop there makes a copy.
    if (layer_) {
      // Putting the layer back makes the step pointless, so it is dropped below. dragging_ and
      // layer_ stay set, because the drop still needs the layer.
      layer_->MoveTo(startX_, startY_);
      if (layer_ == layer_->list->Current()) {
        source_->layerX = startX_;
        source_->layerY = startY_;
      }
      if (step_) layer_->list->DropStep(static_cast<LayerStackState*>(step_));
      step_ = nullptr;
    }
    if (frameShown_) XorFrame(moved_);
    frameShown_ = false;
    leftSource_ = true;
  }
  if (outlineShown_) XorFrame(outline_);
  outlineShown_ = false;
  highlight_ = -1;
}

void LayerMove::OnViewActivate() {
  if (TheToolHost.pushKeyGuidance && pushedHints_) {
    const bool mono = gCurrentPicture && gCurrentPicture->bits == 1;
    // The earlier hints are taken back before new ones are given, since the new picture may be
    // 1-bit and have no mask hint.
    TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
    TheToolHost.pushKeyGuidance(mono ? 1 : 3, kOtherLayerHint, mono ? nullptr : kMaskHint, nullptr);
  }
  if (dragging_ && leftSource_) {
    // Arriving from another document: a picture that cannot take layers ends the drag.
    dropTarget_ = gCurrentPicture != source_ && TakesLayers(gCurrentPicture) && layer_;
    if (!dropTarget_) EndDrag();
    return;
  }
  RebuildTable();
}

void InstallLayerMoveTool() {
  RegisterToolMaker(kLayerMoveTool, [](int32_t) -> EdBase* { return new LayerMove(); });
}

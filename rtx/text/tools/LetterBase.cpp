/*
 * Keeps a text that is not yet part of the picture: its anchor, its frame, its composed preview
 * and the layer it may have been lifted from. A drag runs from StartDrag, which saves the starting
 * state, through DragOrTrackCursor, which derives each position from that state, to EndDrag, which
 * settles or reverts it. Changes that show on screen take TextArea first and pass it to
 * RepaintText afterwards, so the old and the new place are both painted. A re-edit ends either in
 * EndReEdit, which puts the layer back, or in CommitTextLayer, which replaces it.
 */
#include "rtx/text/tools/LetterBase.h"

#include <algorithm>
#include <cstdlib>

#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/LayerList.h"
#include "rtx/files/TextObject.h"
#include "rtx/raster/Geometry.h"
#include "rtx/text/tools/TextToolNotices.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeEditors.h"

namespace {

// The scale counts sixteenths, so a picture length times Zoom() / 16 is its length in view pixels.
// The fallback of 16 also keeps the divisions by it from dividing by zero.
int32_t Zoom() { return gViewScale > 0 ? gViewScale : 16; }

// Half a handle on every side, and the outline drawn one pixel beyond the frame.
EdRect WithHandleRoom(const EdRect& r) {
  // An empty frame stays empty: {0, -1, 0, -1} widened by 2 would become -2..1 and pass for a real
  // area.
  if (r.right < r.left) return r;
  // Half a handle in picture pixels is h / 2 * 16 / zoom. A handle of 6 at scale 32 gives 48 / 32
  // = 1, and 2 more cover the outline and rounding.
  const int32_t room = GetHandleSize() * 8 / Zoom() + 2;
  return EdRect{r.left - room, r.right + room, r.top - room, r.bottom + room};
}

// Bounds are inclusive, so rectangles that share a single row or column of pixels overlap.
bool Overlap(const EdRect& a, const EdRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

LetterBase::LetterBase(bool boxTool) : boxTool_(boxTool) {}

LetterBase::~LetterBase() {
  EndReEdit();
  FreePreview();
}

bool LetterBase::CanEndOnOtherView() { return reEditState_ == 0 && EdBase::CanEndOnOtherView(); }

// The picture is still the current one while its view is deactivated: the commit and the
// re-edit's end reach it, and its undo step is closed after.
void LetterBase::OnViewDeactivate() {
  if (drag_ != kNoDrag) EndDrag(GetTextLength());
  // Asked before CancelAll, so the notice depends on the text that was there when the view was
  // left.
  const bool had = GetTextLength() > 0;
  CancelAll();
  if (had) NotifyTextPresence(0);
}

int32_t LetterBase::QueryToolChange(int32_t command) {
  const int32_t answer = EdBase::QueryToolChange(command);
  // These commands keep a selection as it is; any other change with a nonzero answer commits it
  // first.
  const bool takesSelection =
      (command >= kRectSelectTool && command <= kSameColourSelectTool) || command == CM_RTX_REPEAT_FIGURE;
  if (answer != 0 && !takesSelection && SelectionExists()) CommitSelection();
  return answer;
}

POINT LetterBase::AnchorForNewText(int32_t x, int32_t y) {
  ConnectToLastClick(&x, &y);
  return POINT{x, y};
}

void LetterBase::FlushPending() {
  // The text's preview stands over the picture: its area is painted again, the preview over
  // what lies under it now (the layers were remade, the grid changed).
  if (previewValid_ && TheToolHost.repaintPictRect) {
    // The right and bottom are the last pixels covered: a preview 5 wide at x 10 spans 10..14.
    const EdRect area{previewAt_.x, previewAt_.x + int32_t(preview_.width) - 1, previewAt_.y,
                      previewAt_.y + int32_t(preview_.height) - 1};
    TheToolHost.repaintPictRect(&area);
  }
  if (SelectionLifted()) CommitSelection();
}

void LetterBase::FreePreview() {
  FreeComposedText(&preview_);
  previewValid_ = false;
}

// Tries the handles first, then a band around each edge, then the inside, so the smallest targets
// win where they overlap. A handle hit is returned as kTextHitHandle plus the corner number.
int32_t LetterBase::HitTest(int32_t x, int32_t y) const {
  const EdRect f = Frame();
  if (GetTextLength() == 0 || f.right < f.left) return kTextHitOutside;
  const int32_t zoom = Zoom();
  const int32_t h = GetHandleSize();
  const bool inside = x > f.left && x < f.right && y > f.top && y < f.bottom;
  // Under two handle sizes on the view, the handles would leave no room to grab the text, so a hit
  // on one counts as inside.
  const bool thin = (f.right - f.left) * zoom / 16 < 2 * h || (f.bottom - f.top) * zoom / 16 < 2 * h;
  // Corners run top left, bottom left, bottom right, top right; ResizedFrame and EndDrag rely on
  // this, taking 0 and 1 as left and 0 and 3 as top. The first is repeated so that edge i joins
  // corners i and i + 1.
  const ShapePoint corners[5] = {{int16_t(f.left), int16_t(f.top)},
                                 {int16_t(f.left), int16_t(f.bottom)},
                                 {int16_t(f.right), int16_t(f.bottom)},
                                 {int16_t(f.right), int16_t(f.top)},
                                 {int16_t(f.left), int16_t(f.top)}};
  const int32_t handle = HitTestPoint(4, corners, 0);
  if (handle >= 0) return thin ? kTextHitInside : kTextHitHandle + handle;
  // About five view pixels either side of an edge, at any zoom.
  const int32_t t = std::max(1, 80 / zoom);
  // Tests what is left between the two bands: a frame 12 wide at scale 16 leaves 12 - 10 = 2 view
  // pixels, so it is narrow.
  const bool narrow = (f.right - f.left - 2 * t) * zoom / 16 < 5;
  const bool low = (f.bottom - f.top - 2 * t) * zoom / 16 < 5;
  for (int i = 0; i < 4; ++i) {
    const ShapePoint& a = corners[i];
    const ShapePoint& b = corners[i + 1];
    if (x < std::min(a.x, b.x) - t || x > std::max(a.x, b.x) + t || y < std::min(a.y, b.y) - t ||
        y > std::max(a.y, b.y) + t)
      continue;
    // A frame too small for an edge to be told from its inside is all inside.
    if ((narrow && x > f.left && x < f.right) || (low && y > f.top && y < f.bottom)) return kTextHitInside;
    return kTextHitEdge;
  }
  return inside ? kTextHitInside : kTextHitOutside;
}

// The comparisons need the handle codes to be the highest hit values. A single character shows the
// move cursor on a handle because StartDrag moves it instead of resizing.
void LetterBase::ShowCursorFor(int32_t hit, int32_t characters) {
  const bool vertical = engine_.Vertical();
  int32_t cursor;
  if (hit == kTextHitOutside) cursor = kTextCursorOutside;
  else if (hit == kTextHitEdge) cursor = kTextCursorMove;
  else if (hit < kTextHitHandle) cursor = vertical ? kTextCursorInsideVertical : kTextCursorInsideHorizontal;
  else if (characters == 1) cursor = kTextCursorMove;
  else if (boxTool_) cursor = kTextCursorHandle;
  else cursor = vertical ? kTextCursorSizeVertical : kTextCursorSizeHorizontal;
  SetToolCursor(cursor);
}

EdRect LetterBase::TextArea() const {
  // During a resize the preview still has its old size, so the area spans the old frame, the new
  // one and the preview.
  EdRect area = drag_ == kResizing ? JoinTextRects(Frame(), resizeTo_) : Frame();
  if (previewValid_) {
    area = JoinTextRects(area, EdRect{previewAt_.x, previewAt_.x + int32_t(preview_.width) - 1, previewAt_.y,
                                      previewAt_.y + int32_t(preview_.height) - 1});
  }
  return WithHandleRoom(area);
}

// Callers must take `before` ahead of any change to the drag, anchor or preview, since TextArea
// reads all three.
void LetterBase::RepaintText(const EdRect& before) const {
  const EdRect area = JoinTextRects(WithHandleRoom(before), TextArea());
  if (TheToolHost.repaintPictRect && area.right >= area.left) TheToolHost.repaintPictRect(&area);
}

void LetterBase::DrawTextFrame() const {
  if (!(flags & kToolInputActive) || GetTextLength() == 0 || drag_ == kMoving) return;
  const EdRect f = drag_ == kResizing ? resizeTo_ : Frame();
  if (f.right < f.left) return;
  // The frame's right and bottom are inclusive, so one is added to put the outline outside the
  // last pixels.
  const int32_t corners[4][2] = {
      {f.left, f.top}, {f.left, f.bottom + 1}, {f.right + 1, f.bottom + 1}, {f.right + 1, f.top}};
  int32_t v[4][2];
  for (int i = 0; i < 4; ++i) PictureToView(corners[i][0], corners[i][1], &v[i][0], &v[i][1]);
  for (int i = 0; i < 4; ++i) DrawXorLine(v[i][0], v[i][1], v[(i + 1) % 4][0], v[(i + 1) % 4][1]);
  for (const auto& c : v) FillViewRect(c[0] - 2, c[1] - 2, c[0] + 2, c[1] + 2, 0, 1);
}

void LetterBase::StartDrag(int32_t hit, int32_t characters) {
  // Taken before drag_ changes, while the area still describes what is on the screen.
  const EdRect before = TextArea();
  const bool resize = hit >= kTextHitHandle && hit < kTextHitHandle + 4 && characters >= 2;
  drag_ = resize ? kResizing : kMoving;
  handle_ = resize ? hit - kTextHitHandle : -1;
  pressAt_ = POINT{ToolEvents.pictX, ToolEvents.pictY};
  // Each drag step is worked out from these saved values, not from the previous step, so clamping
  // never adds up and a revert is exact.
  savedAnchor_ = anchor_;
  savedPreviewAt_ = previewAt_;
  savedFrame_ = Frame();
  resizeTo_ = savedFrame_;
  // EndDrag pops this hint, so every started drag must end there.
  hints_.Push(2, nullptr, kAxisKeyHint);
  // The information window shows how far the drag went from the press.
  ToolEvents.anchorX = pressAt_.x;
  ToolEvents.anchorY = pressAt_.y;
  ResetInfoWindow(kTextDragInfo);
  SetToolCursor(kTextCursorDrag);
  RepaintText(before);
}

// Moves the dragged sides but keeps them at least one pixel from the opposite ones: with 10..50,
// pulling the left side by 60 stops at 49. A vertical text resizes in height and a horizontal one
// in width; the box tool adds the other direction.
EdRect LetterBase::ResizedFrame(int32_t dx, int32_t dy) const {
  EdRect f = savedFrame_;
  const EdRect& s = savedFrame_;
  const bool leftHandle = handle_ < 2, topHandle = handle_ == 0 || handle_ == 3;
  const auto sideX = [&] {
    if (leftHandle) f.left = std::min(s.left + dx, s.right - 1);
    else f.right = std::max(s.right + dx, s.left + 1);
  };
  const auto sideY = [&] {
    if (topHandle) f.top = std::min(s.top + dy, s.bottom - 1);
    else f.bottom = std::max(s.bottom + dy, s.top + 1);
  };
  if (engine_.Vertical()) {
    sideY();
    if (boxTool_) sideX();
    return f;
  }
  sideX();
  if (engine_.mode == kTextCentred) {
    // The other side mirrors around the anchor.
    if (leftHandle) f.right = std::max(2 * int32_t(savedAnchor_.x) - f.left, f.left + 1);
    else f.left = std::min(2 * int32_t(savedAnchor_.x) - f.right, f.right - 1);
  }
  if (boxTool_) sideY();
  return f;
}

// Takes an absolute anchor and shifts the preview by the same distance from its saved place, so
// the text need not be composed again and MoveTo(savedAnchor_) undoes the whole move.
void LetterBase::MoveTo(POINT to) {
  previewAt_ = POINT{savedPreviewAt_.x + to.x - savedAnchor_.x, savedPreviewAt_.y + to.y - savedAnchor_.y};
  anchor_ = to;
}

// Returns false when no drag is running and only the cursor was updated.
bool LetterBase::DragOrTrackCursor(int32_t characters) {
  if (drag_ == kNoDrag) {
    ShowCursorFor(HitTest(ToolEvents.pictX, ToolEvents.pictY), characters);
    return false;
  }
  int32_t dx = ToolEvents.pictX - pressAt_.x, dy = ToolEvents.pictY - pressAt_.y;
  // Shift keeps the longer axis; a tie stays horizontal.
  if (TextShiftHeld()) {
    if (std::abs(dx) >= std::abs(dy)) dy = 0;
    else dx = 0;
  }
  const EdRect before = TextArea();
  if (drag_ == kMoving) MoveTo(POINT{savedAnchor_.x + dx, savedAnchor_.y + dy});
  else resizeTo_ = ResizedFrame(dx, dy);
  UpdateInfoMeasurements();
  RepaintText(before);
  return true;
}

bool LetterBase::EndDrag(int32_t characters) {
  if (drag_ == kNoDrag) return false;
  const EdRect before = TextArea();
  const Drag was = drag_;
  // Cleared after `before` is taken and ahead of the later Frame and TextArea calls, which should
  // describe the settled text.
  drag_ = kNoDrag;
  hints_.Pop();
  vdatadef* p = gCurrentPicture;
  // The whole picture is the fallback when the host reports no visible part.
  EdRect visible = p ? EdRect{0, p->width - 1, 0, p->height - 1} : EdRect{0, -1, 0, -1};
  EdRect shown{0, -1, 0, -1};
  if (TheToolHost.visiblePictRect && TheToolHost.visiblePictRect(&shown) && shown.right >= shown.left) visible = shown;
  if (was == kMoving) {
    // A text dropped where none of it can be seen goes back.
    if (!Overlap(Frame(), visible)) MoveTo(savedAnchor_);
  } else if (!Overlap(resizeTo_, visible)) {
    // A frame pulled to where none of it can be seen goes back to its size and place.
    handle_ = -1;
    resizeTo_ = EdRect{0, -1, 0, -1};
    anchor_ = savedAnchor_;
  } else {
    const EdRect after = resizeTo_;
    // Read before handle_ is reset below.
    const bool leftHandle = handle_ < 2, topHandle = handle_ == 0 || handle_ == 3;
    // The anchor goes with the side the text is aligned on.
    if (engine_.Vertical()) {
      // Only the side the text hangs on carries the anchor; a centred text keeps it. A
      // left-aligned frame pulled from 10 to 4 moves the anchor by -6.
      if (topHandle && engine_.mode == kTextTopAligned) anchor_.y += after.top - savedFrame_.top;
      if (!topHandle && engine_.mode == kTextBottomAligned) anchor_.y += after.bottom - savedFrame_.bottom;
      if (boxTool_ && !leftHandle) anchor_.x += after.right - savedFrame_.right;
    } else {
      if (leftHandle && engine_.mode == kTextLeftAligned) anchor_.x += after.left - savedFrame_.left;
      if (!leftHandle && engine_.mode == kTextRightAligned) anchor_.x += after.right - savedFrame_.right;
      if (boxTool_ && topHandle) anchor_.y += after.top - savedFrame_.top;
    }
    handle_ = -1;
    resizeTo_ = EdRect{0, -1, 0, -1};
    // The preview was composed for the old size, so it goes before the text is fitted to the new
    // frame.
    FreePreview();
    FitToFrame(savedFrame_, after);
    RefreshTextSpacingControls();
  }
  ResetInfoWindow(kTextIdleInfo);
  MarkTextChanged();
  ShowCursorFor(HitTest(ToolEvents.pictX, ToolEvents.pictY), characters);
  RepaintText(before);
  return true;
}

void LetterBase::MarkReEdit(uint32_t layer) {
  reEditLayer_ = layer;
  // 2 is a re-edit still untouched, 1 one that was changed, 0 none.
  reEditState_ = 2;
  if (SetLayerLifted(gCurrentPicture, layer, true)) LayerLifted = 1;
}

void LetterBase::MarkTextChanged() {
  // Acts only on an untouched re-edit, so a new text stays at 0.
  if (reEditState_ == 2) reEditState_ = 1;
}

// Needs the layer's picture to be current still, as the layer is put back through gCurrentPicture.
// The fields are cleared before LayerPutBack so that a panel refresh meets the finished state.
void LetterBase::EndReEdit() {
  const bool lifted = reEditLayer_ != 0;
  if (lifted) {
    SetLayerLifted(gCurrentPicture, reEditLayer_, false);
    LayerLifted = 0;
  }
  reEditLayer_ = 0;
  reEditState_ = 0;
  if (lifted) LayerPutBack();
}

// A tool being replaced leaves the panel to the tool that follows.
void LetterBase::LayerPutBack() {
  if (CurrentTool() == this) RefreshTextPanel();
}

bool LetterBase::CanMakeTextLayer() const { return ::CanMakeTextLayer(gCurrentPicture, reEditState_ != 0); }

bool LetterBase::CommitTextLayer(TextCommitRequest& request, EdRect* repaint) {
  request.replaces = reEditLayer_;
  // A failed commit leaves the re-edit as it was, its layer still noted for another try or for
  // EndReEdit.
  if (!CommitTextCells(engine_, request, repaint)) return false;
  // The layer was replaced: nothing is lifted any more.
  const bool lifted = reEditLayer_ != 0;
  reEditLayer_ = 0;
  reEditState_ = 0;
  if (lifted) LayerPutBack();
  return true;
}

// Packs the nearest palette index above the RGB value: 0x0080FF nearest to entry 5 becomes
// 0x050080FF. Without a picture the top byte stays 0.
uint32_t StoredTextColour(uint32_t rgb) {
  rgb &= 0xFFFFFF;
  vdatadef* p = gCurrentPicture;
  if (!p) return rgb;
  const int32_t index = NearestColorIndex(PALLET_ENTRIES, p->palette, int32_t(rgb >> 16 & 0xFF), int32_t(rgb >> 8 & 0xFF),
                                          int32_t(rgb & 0xFF));
  return rgb | uint32_t(uint8_t(index)) << 24;
}

// Splits the packed values again into colour and index for the picture's drawing colours: the line
// colour comes from `basic`, the ground colour from the decoration colour stored in the text.
void TakeStoredTextColours(const void* text, uint32_t basic) {
  vdatadef* p = gCurrentPicture;
  if (!p || !text) return;
  DrawingColours& colours = ColoursOf(*p);
  const uint32_t b = StoredTextColour(basic);
  colours.lineBasic = b & 0xFFFFFF;
  colours.lineBasicIndex = uint8_t(b >> 24);
  const uint32_t g = StoredTextColour(uint32_t(TextObjectInt(text, kTextObjDecorationColor)));
  colours.lineGround = g & 0xFFFFFF;
  colours.lineGroundIndex = uint8_t(g >> 24);
}

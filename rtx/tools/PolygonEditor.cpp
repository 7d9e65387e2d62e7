#include "rtx/tools/PolygonEditor.h"

#include <algorithm>

#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeTools.h"

namespace {

// The polygon selection tool takes over from the editor. The editor stands in the tool's
// place, so the command must not count as the tool chosen again.
void HandBackToPolygonTool() {
  ToolEvents.toolId = 0;
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(kPolygonSelectTool);
}

constexpr UINT kAskSelectPolygon = 6145;  // "選択を確定します。"
const char kJoinStraightKeyHint[] = "直線で結ぶ";
const char kDeletePointKeyHint[] = "点の削除";

struct RememberedPolygon {
  const vdatadef* picture = nullptr;
  std::vector<ShapePoint> points;
} gLastPolygon;

int16_t Clamp16(LONG v) { return (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

void RememberSelectionPolygon(const std::vector<POINT>& points) {
  if (points.size() < 3 || !gCurrentPicture) return;
  gLastPolygon.picture = gCurrentPicture;
  gLastPolygon.points.clear();
  for (const POINT& q : points) gLastPolygon.points.push_back(ShapePoint{Clamp16(q.x), Clamp16(q.y)});
}

std::vector<ShapePoint> LastSelectionPolygon() {
  if (!gCurrentPicture || gLastPolygon.picture != gCurrentPicture) return {};
  return gLastPolygon.points;
}

void ForgetSelectionPolygon() { gLastPolygon = RememberedPolygon{}; }

void ForgetSelectionPolygonOf(const vdatadef* picture) {
  if (gLastPolygon.picture == picture) ForgetSelectionPolygon();
}

PolyEditSelect::PolyEditSelect(const std::vector<ShapePoint>& polygon) : editor_(polygon) {
  toolId = kPolygonSelectTool;
  idleShortcutMask = 0x3F & ~0x18;
  activeShortcutMask = 0x1A & ~0x18;
  ShowGuide(kGuidePolygonSelect);
  if (!editor_.Loaded()) return;
  outline_ = CurrentAutoOutline();
  if (outline_) editor_.SetAnchors(outline_->Anchors());
  // A traced outline's anchors move alone: Space moves nothing there.
  if (outline_) hints_.Push(3, kJoinStraightKeyHint, kAxisKeyHint);
  else hints_.Push(7, kDeletePointKeyHint, kAxisKeyHint, kSpaceMovesKeyHint);
  flags |= kToolInputActive | kToolPendingInput;
  editor_.Show();
}

PolyEditSelect::~PolyEditSelect() {
  editor_.Hide();
  // The traced outline lives as long as its editor (a newer trace is not this one's).
  if (outline_ && CurrentAutoOutline() == outline_) EndAutoOutline();
}

void PolyEditSelect::FinishAnchorDrag(bool straight) {
  const int32_t grabbed = editor_.Grabbed();
  const std::vector<int32_t> anchors = editor_.Anchors();
  std::vector<ShapePoint> polygon = editor_.Points();
  const auto at = std::find(anchors.begin(), anchors.end(), grabbed);
  // Only the outline this editor was opened on is traced again.
  QuorAutoSelect* outline = CurrentAutoOutline() == outline_ ? outline_ : nullptr;
  if (outline) outline->SetAnchors(anchors);
  if (outline && at != anchors.end() && outline->MoveAnchor(&polygon, (size_t)(at - anchors.begin()), straight)) {
    editor_.ReplacePolygon(polygon, outline->Anchors());
    return;
  }
  editor_.ReplacePolygon(editor_.DragBackup(), anchors);
}

bool PolyEditSelect::AskAndSelect() {
  if (!AskId(0x1001, kAskSelectPolygon)) return false;
  editor_.Hide();
  flags &= ~(kToolInputActive | kToolPendingInput);
  std::vector<POINT> points;
  const std::vector<ShapePoint>& q = editor_.Points();
  for (size_t i = 0; i + 1 < q.size(); ++i) points.push_back(POINT{q[i].x, q[i].y});
  RememberSelectionPolygon(points);
  SelectRegion(PolygonRegion(points), kRegionNew);
  HandBackToPolygonTool();
  return true;
}

int32_t PolyEditSelect::OnButton() {
  if (!editor_.Loaded()) return 0;
  const int32_t code = ToolEvents.eventCode;
  const bool space = (::GetKeyState(VK_SPACE) & 0x8000) != 0;
  if (code & 8) {
    if (editor_.Automatic()) {
      if (editor_.AnchorMoved()) {
        FinishAnchorDrag((ToolEvents.modifiers & kToolModCtrl) != 0);
        return 0;
      }
      // A click: the outline stays; the first vertex under the pointer becomes an anchor
      // (a side takes a new one).
      editor_.OnRelease();
      if (!space) editor_.InsertPointUnderPointer();
      return 0;
    }
    const bool dragged = editor_.Dragging();
    if (dragged) editor_.OnRelease();
    if (!space) {
      if ((ToolEvents.modifiers & kToolModCtrl) && editor_.DeletePointUnderPointer()) return 0;
      if (!dragged) editor_.InsertPointUnderPointer();
    }
    return 0;
  }
  if (code & 1) {
    if (editor_.OnPress(ToolEvents.modifiers & ~kToolModCtrl, space) == -1) {
      if (AskAndSelect()) return 1;
      editor_.Show();
    }
    return 0;
  }
  if (code & 2) editor_.OnRightButton();
  return 0;
}

void PolyEditSelect::OnMouseMove() {
  if (editor_.Loaded()) editor_.OnMouseMove();
}

int32_t PolyEditSelect::OnKey() {
  const bool keyEvent = (ToolEvents.modifiers & kToolKeyEvent) != 0;
  if (keyEvent && ToolEvents.key == VK_ESCAPE) {
    Cancel();
    HandBackToPolygonTool();
    return 0;
  }
  if (!keyEvent && ToolEvents.key == '.') {
    editor_.DeletePointUnderPointer();
    return 0;
  }
  if (!keyEvent && (ToolEvents.key == 'a' || ToolEvents.key == 'A')) {
    editor_.InsertPointUnderPointer();
    return 0;
  }
  return EdBase::OnKey();
}

int32_t PolyEditSelect::QueryToolChange(int32_t) {
  Cancel();
  return -1;
}

void PolyEditSelect::DrawFeedback(const EdRect*) { editor_.Redraw(); }
void PolyEditSelect::HideFeedback() { editor_.Hide(); }
void PolyEditSelect::ShowFeedback() {
  if (flags & kToolInputActive) editor_.Show();
}

void PolyEditSelect::Cancel() {
  editor_.Hide();
  flags &= ~(kToolInputActive | kToolPendingInput);
}

void PolyEditSelect::CancelAll() { Cancel(); }

bool PolyEditSelect::WantsContextMenu() { return false; }

bool EditLastSelectionPolygon() {
  const std::vector<ShapePoint> polygon = LastSelectionPolygon();
  if (polygon.size() < 3 || !SelectionPossible()) return false;
  // The editor works on the last figure: the polygon becomes it, as a polygon of the lines
  // tool.
  StoreLastShape(kLineTool, (int32_t)polygon.size(), polygon.data());
  return OpenSelectionPolygonEditor(false);
}

bool OpenSelectionPolygonEditor(bool automatic) {
  if (LastShapeToolId() != kLineTool) return false;
  const std::vector<ShapePoint> polygon = LastShapePoints();
  if (polygon.size() < 3 || !SelectionPossible()) return false;
  if (!automatic) EndAutoOutline();
  // The tool in force goes first, so that its key hints and guidance end before the
  // editor's begin.
  DestroyCurrentTool();
  ToolEvents.toolId = kPolygonSelectTool;
  ToolEvents.selectionMode = (uint8_t)(kPolygonSelectTool - kRectSelectTool);
  auto* tool = new PolyEditSelect(polygon);
  if (!tool->Loaded()) {
    delete tool;
    return false;
  }
  SetCurrentTool(tool);
  return true;
}

/*
 * Turns a figure drawn with Vector into a crop or a rotation of the whole picture, carried out by
 * TheToolHost. Each tool works in two steps: Commit copies the points out of the shared last shape
 * and sets ready_, then the next OnButton clears ready_ and acts if the event is a release. Enter
 * acts at once while the figure's editor is open. The geometry is kept in two free functions,
 * TrimRect and StraightenAngle, that use no tool state.
 */
#include "rtx/tools/CropTools.h"

#include <algorithm>

#include <windows.h>

#include "rtx/core/base/Angles.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"

namespace {

// Pictures that are another document's plane in a window of their own, or that may not
// change, take no trimming.
// A picture of one bit a pixel has no layers to crop: the tool takes no input there.
bool PictureTakesFigure(const vdatadef* p) {
  return p && p->pixels && p->bits != 1 && !(p->flags & (kPictReadOnly | kPictLinked));
}

}  // namespace

// The corners may come in any order, and the result's right and bottom are the last pixels inside.
// In a picture 640 wide, x from 700 to -20 becomes 0 to 639, while a rectangle starting at 640 is
// refused. On false, out is left untouched.
bool TrimRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height, EdRect* out) {
  EdRect r{std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
  if (r.right < 0 || r.bottom < 0 || r.left >= width || r.top >= height) return false;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width - 1);
  r.bottom = std::min(r.bottom, height - 1);
  *out = r;
  return true;
}

Trimming::Trimming() : Vector(kTrimmingTool, false, kRectangleTool) {
  editRequest_ = true;
  clampEditor_ = true;
}

int32_t Trimming::OnButton() {
  if (ready_) {
    // The press that accepted the rectangle prepared it; its release crops.
    ready_ = false;
    if (ToolEvents.eventCode & 8) Crop();
    return 0;
  }
  if (!PictureTakesFigure(gCurrentPicture)) return 0;
  return Vector::OnButton();
}

int32_t Trimming::OnKey() {
  const bool keyEvent = (ToolEvents.modifiers & kToolKeyEvent) != 0;
  if (keyEvent && ToolEvents.key == VK_RETURN && editor_) {
    CancelAll();
    ready_ = false;
    Crop();
    return 0;
  }
  return Vector::OnKey();
}

void Trimming::Commit() {
  // A rectangle already accepted is not replaced, and a last shape left by another tool is not
  // taken.
  if (ready_ || !gCurrentPicture || LastShapeToolId() != toolId) return;
  const std::vector<ShapePoint> points = LastShapePoints();
  ClearLastShape();
  if (points.size() < 3) return;
  // Points 0 and 2 are opposite corners. If the rectangle misses the picture, ready_ stays false
  // and the next press is handled as an ordinary one.
  ready_ = TrimRect(points[0].x, points[0].y, points[2].x, points[2].y, gCurrentPicture->width,
                    gCurrentPicture->height, &rect_);
}

void Trimming::Crop() {
  if (rect_.right < rect_.left || !TheToolHost.cropPicture) return;
  const EdRect r = rect_;
  // A right edge left of the left edge marks an empty rectangle. Emptying it here makes a second
  // Crop without a new Commit stop at the test above.
  rect_ = EdRect{0, -1, 0, -1};
  const bool hidden = HideTrackCursor();
  TheToolHost.cropPicture(&r);
  if (hidden) ShowTrackCursor();
}

// Angles are hundredths of a degree. A flat line at 17000 gives -1000; a steep one at 28000 is
// first turned round to 10000 and then measured from the upright, giving 1000. A line at exactly
// 45 degrees counts as flat.
int32_t StraightenAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t a = LineAngle100(x1, y1, x2, y2);
  if (a == 0) return 0;
  // A line pointing left is the same line pointing right.
  if (a > 13500 && a < 31500) a -= 18000;
  if (std::abs(x1 - x2) < std::abs(y1 - y2)) a -= 9000;
  return a;
}

RefLine::RefLine(int32_t returnId) : Vector(kStraightenTool, false, kLineTool), returnId_(returnId) {
  editRequest_ = true;
  ShowGuide(kGuideStraightenLine);
}

int32_t RefLine::OnButton() {
  if (ready_) {
    ready_ = false;
    if (ToolEvents.eventCode & 8) Straighten();
    return 0;
  }
  if (!gCurrentPicture || (gCurrentPicture->flags & kPictLinked)) return 0;
  return Vector::OnButton();
}

int32_t RefLine::OnKey() {
  const bool keyEvent = (ToolEvents.modifiers & kToolKeyEvent) != 0;
  if (keyEvent && ToolEvents.key == VK_RETURN && editor_) {
    CancelAll();
    ready_ = false;
    Straighten();
    return 0;
  }
  return Vector::OnKey();
}

void RefLine::Commit() {
  if (ready_ || LastShapeToolId() != toolId) return;
  const std::vector<ShapePoint> points = LastShapePoints();
  ClearLastShape();
  if (points.size() < 2) return;
  from_ = points[0];
  to_ = points[1];
  ready_ = true;
}

void RefLine::Straighten() {
  const int32_t angle = StraightenAngle(from_.x, from_.y, to_.x, to_.y);
  if (angle != 0 && TheToolHost.rotatePicture) TheToolHost.rotatePicture(angle);
  // Runs for an angle of 0 as well, so the earlier tool comes back even when nothing had to be
  // turned.
  Cancel();
}

void RefLine::Cancel() {
  Vector::Cancel();
  // The tool that was in force comes back once.
  if (returnId_ && returnId_ != toolId && TheToolHost.postViewCommand) TheToolHost.postViewCommand(returnId_);
  returnId_ = 0;
}

// Every id other than kTrimmingTool gives the straightening tool. The caller owns the new object.
EdBase* MakeCropTool(int32_t id) {
  if (id == kTrimmingTool) return new Trimming();
  return new RefLine(ToolReturnId());
}

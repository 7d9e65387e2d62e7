/*
 * Reads numbered point lists from an INI file and lets a drag place one of them in the picture as
 * a pen-drawn polygon. A press fixes the anchor (ax_, ay_), each move sets the opposite corner
 * (x_, y_) and the release strokes the result. Outline() turns these corners and the drawing
 * setting into points, for the preview as well as for the final drawing. The preview is erased by
 * drawing it a second time, so the corner may change only while shown_ is false or right after an
 * Invert().
 */
#include "rtx/tools/PresetShapes.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/tools/ShapeEditors.h"

namespace {

constexpr int32_t kMaxShapes = 1000;
constexpr int32_t kLinesToolId = 65;

// Holds a value at the limits of a ShapePoint coordinate instead of letting it wrap: 40000 becomes
// 32767, not -25536.
int16_t Clamp16Bit(int64_t v) { return (int16_t)std::clamp<int64_t>(v, -32768, 32767); }

// The setting at 167 of the drawing block: bits 0-7 the drawing (0 outline, 1 both, 2
// fill), bits 16-30 the shape, bit 31 from the centre.
uint32_t PresetSetting() {
  uint32_t v;
  std::memcpy(&v, DrawSettings + 167, 4);
  return v;
}

}  // namespace

PresetShape ParsePresetShape(const char* value) {
  PresetShape shape;
  if (!value) return shape;
  char* end = nullptr;
  const long count = std::strtol(value, &end, 10);
  // A missing number, anything but a space right after it, or a count below 1 gives an empty
  // shape, which ends the loading in LoadPresetShapes.
  if (end == value || *end != ' ' || count <= 0) return shape;
  const char* at = end + 1;
  for (long i = 0; i < count && *at; ++i) {
    int x = 0, y = 0, used = 0;
    // %n is not counted in sscanf's result, so 2 means both coordinates were read; used is then
    // the length of the pair, 3 for "0,0" and 10 for "4000,-4000".
    if (std::sscanf(at, "%d,%d%n", &x, &y, &used) != 2) break;
    shape.x.push_back(x);
    shape.y.push_back(y);
    at += used;
    if (i + 1 < count) {
      if (*at != ' ') break;
      ++at;
    }
  }
  return shape;
}

std::vector<PresetShape> LoadPresetShapes(std::string path) {
  std::vector<PresetShape> shapes;
  for (int32_t k = 1; k <= kMaxShapes; ++k) {
    char key[16], name[25] = "", points[4096] = "";
    std::snprintf(key, sizeof key, "NAME%d", k);
    // The first gap or bad entry ends the list, so entry k always sits at index k - 1, the number
    // Outline() takes from the setting.
    if (ReadFrameIni(path, "DEFFRMAME", key, name, sizeof name) <= 0 || !name[0]) break;
    std::snprintf(key, sizeof key, "POINT%d", k);
    if (ReadFrameIni(path, "DEFFRMAME", key, points, sizeof points) <= 0) break;
    PresetShape shape = ParsePresetShape(points);
    if (shape.x.empty()) break;
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

std::vector<ShapePoint> ScalePresetShape(const PresetShape& shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<ShapePoint> out;
  // Both are signed. From x1 = 10 to x2 = 49, w is 40 and a point at 2000 lands on 10 + 40 * 2000
  // / 4000 = 30; a drag to the left makes w negative and mirrors the shape.
  const int64_t w = (int64_t)x2 - x1 + 1, h = (int64_t)y2 - y1 + 1;
  if (w == 0 || h == 0) return out;
  for (size_t i = 0; i < shape.x.size(); ++i)
    out.push_back(ShapePoint{Clamp16Bit(x1 + w * shape.x[i] / 4000), Clamp16Bit(y1 + h * -(int64_t)shape.y[i] / 4000)});
  return out;
}

SpPolyGet::SpPolyGet() {
  toolId = kPresetShapeTool;
  shapes_ = LoadPresetShapes();
  hints_.Push(1, kSameStartKeyHint);
  // The filling pointer when the shapes are drawn as fills.
  const int32_t cursor = ShapeMode.Get() == 2 ? 6 : 134;
  SetViewCursor(cursor);
  SetToolCursor(cursor);
}

std::vector<ShapePoint> SpPolyGet::Outline() const {
  const uint32_t setting = PresetSetting();
  const size_t index = (setting >> 16) & 0x7FFF;
  if (index >= shapes_.size()) return {};
  int32_t x1 = ax_, y1 = ay_;
  // The anchor becomes the middle: anchor 100 and pointer 130 give a box from 70 to 130.
  if (setting & 0x80000000u) x1 = 2 * ax_ - x_, y1 = 2 * ay_ - y_;
  return ScalePresetShape(shapes_[index], x1, y1, x_, y_);
}

void SpPolyGet::Invert() {
  const std::vector<ShapePoint> outline = Outline();
  if (outline.size() >= 2) DrawOutlinePolygon(PolylineOutline(outline, true));
}

int32_t SpPolyGet::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  if (code & 8) {
    if (!active_) return 0;
    // The box must have a width and a height; otherwise the drag goes on.
    if (ToolEvents.pictX == ax_ || ToolEvents.pictY == ay_) return 0;
    // The preview must go while the corners are still those it was drawn with.
    if (shown_) Invert();
    shown_ = false;
    active_ = false;
    flags &= ~kToolInputActive;
    hints_.Pop();
    const std::vector<ShapePoint> points = Outline();
    if (points.empty()) return 0;
    // Stored in picture points, before the anti-aliasing factor enlarges the copy that is stroked.
    StoreLastShape(kLinesToolId, (int32_t)points.size(), points.data());
    const uint32_t mode = PresetSetting() & 0xFF;
    const int32_t n = (int32_t)points.size();
    const int32_t factor = PrepareShapeAntiAlias();
    int32_t drawing = factor != 1 ? kStrokeAntiAliased : 0;
    if (mode != 0 && n >= 3) drawing |= kStrokeFill;
    // A triangle cannot cross itself; from four points on the sides may.
    if (n > 3) drawing |= kStrokeSelfCrossing;
    if (mode != 2) drawing |= kStrokeOutline;
    std::vector<ShapePoint> scaled = points;
    for (ShapePoint& q : scaled) q = ShapePoint{Clamp16Bit((int64_t)q.x * factor), Clamp16Bit((int64_t)q.y * factor)};
    const bool hidden = HideTrackCursor();
    SetShapeCommandId(kPresetShapeTool);
    StrokePolylineWithPen(drawing, n, scaled.data());
    if (hidden) ShowTrackCursor();
    return 1;
  }
  if (code & 1) {
    if (active_ || !gCurrentPicture) return 0;
    active_ = true;
    flags |= kToolInputActive;
    hints_.Push(2, nullptr, kSquareKeyHint);
    ax_ = ToolEvents.pictX, ay_ = ToolEvents.pictY;
    ConnectToLastClick(&ax_, &ay_);
    x_ = ax_, y_ = ay_;
    ToolEvents.anchorX = ax_, ToolEvents.anchorY = ay_;
    ResetInfoWindow(kInfoPointer | kInfoOffset);
    return 0;
  }
  if ((code & 2) && active_) {
    Cancel();
    return -1;
  }
  return 0;
}

void SpPolyGet::OnMouseMove() {
  if (!active_) return;
  int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (ToolEvents.modifiers & kToolModShift) {
    // A square box: the larger side both ways.
    const int32_t d = std::max(std::abs(x - ax_), std::abs(y - ay_));
    // From (10, 10) a pointer at (40, 20) gives d = 30 and the corner (40, 40); each axis keeps
    // the pointer's side.
    x = ax_ + (x < ax_ ? -d : d);
    y = ay_ + (y < ay_ ? -d : d);
  }
  if (x == x_ && y == y_) return;
  if (shown_) Invert();
  x_ = x, y_ = y;
  Invert();
  shown_ = true;
  UpdateInfoMeasurements();
}

void SpPolyGet::DrawFeedback(const EdRect*) {
  if (shown_) Invert();
}

int32_t SpPolyGet::QueryToolChange(int32_t) {
  Cancel();
  return -1;
}

void SpPolyGet::Cancel() {
  if (shown_) Invert();
  // Popped only during a drag, to match the push made at the press; the hint pushed by the
  // constructor stays.
  if (active_) hints_.Pop();
  shown_ = false;
  active_ = false;
  flags &= ~kToolInputActive;
}

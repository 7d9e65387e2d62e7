#include "rtx/tools/ShapeTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "platform/Scoped.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/AutoStore.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/ColourRange.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenDrawOp.h"

namespace {

bool gRepeatFigure = false;

// The bits of a region plane (rows of stride bytes) inside bounds, as a 1-bit image of the
// bounds' size whose bits live in store.
Colorpctldef TrimRegion(const unsigned char* region, int32_t stride, const EdRect& bounds,
                        std::vector<unsigned char>* store) {
  Colorpctldef mask = {};
  mask.bits = 1;
  mask.width = (uint32_t)(bounds.right - bounds.left + 1);
  mask.height = (uint32_t)(bounds.bottom - bounds.top + 1);
  mask.rowBytes = (int32_t)((mask.width + 31) / 32 * 4);
  mask.planeSize = (uint32_t)mask.rowBytes * mask.height;
  store->assign(mask.planeSize, 0);
  const int32_t firstByte = bounds.left / 8;
  const int32_t n = std::min(mask.rowBytes, stride - firstByte);
  for (int32_t r = 0; r < (int32_t)mask.height; ++r)
    ShiftBitRowLeft(bounds.left % 8, n, region + (size_t)(bounds.top + r) * stride + firstByte,
                    store->data() + (size_t)r * mask.rowBytes);
  mask.pixels = store->data();
  return mask;
}

// Closes the gaps of the bucket's region plane (w x h, rows of stride bytes) narrower than
// 2 r + 1 around the seed; the bounds shrink to what is left. False when nothing is left.
bool CloseRegionGaps(unsigned char* region, int32_t stride, int32_t w, int32_t h, int32_t seedX, int32_t seedY,
                     int32_t radius, EdRect* bounds) {
  Colorpctldef image = {};
  image.bits = 1;
  image.width = (uint32_t)w;
  image.height = (uint32_t)h;
  image.rowBytes = image.maskRowBytes = stride;
  image.pixels = region;
  std::vector<unsigned char> closed(region, region + (size_t)stride * h);
  image.mask = closed.data();
  PaintExpandMask(seedX, seedY, &image, radius);
  std::memcpy(region, closed.data(), closed.size());
  Colorpctldef plane = image;
  plane.pixels = region;
  return FindContentBounds(plane, 0, bounds);
}

// "はみ出し": the bucket's region grows by r pixels on every side (a square neighbourhood:
// square corners) within the picture (w x h, rows of stride bytes); the bounds grow with it.
void PaintGrowRegion(unsigned char* region, int32_t stride, int32_t w, int32_t h, int32_t r, EdRect* bounds) {
  if (r <= 0) return;
  const EdRect grown{std::max(bounds->left - r, 0), std::min(bounds->right + r, w - 1), std::max(bounds->top - r, 0),
                     std::min(bounds->bottom + r, h - 1)};
  const int32_t gw = grown.right - grown.left + 1, gh = grown.bottom - grown.top + 1;
  // Each row's run of 2 r + 1 pixels, then each column's: a set pixel within r both ways.
  std::vector<uint8_t> across((size_t)gw * gh, 0), both((size_t)gw * gh, 0);
  for (int32_t y = 0; y < gh; ++y) {
    const unsigned char* row = region + (size_t)(grown.top + y) * stride;
    int32_t last = -1 - r;  // the last set pixel seen, in grown coordinates
    for (int32_t x = 0; x < gw + r; ++x) {
      if (x < gw && GetBit(row, grown.left + x)) last = x;
      const int32_t at = x - r;
      if (at >= 0 && last >= at - r) across[(size_t)y * gw + at] = 1;
    }
  }
  for (int32_t x = 0; x < gw; ++x) {
    int32_t last = -1 - r;
    for (int32_t y = 0; y < gh + r; ++y) {
      if (y < gh && across[(size_t)y * gw + x]) last = y;
      const int32_t at = y - r;
      if (at >= 0 && last >= at - r) both[(size_t)at * gw + x] = 1;
    }
  }
  for (int32_t y = 0; y < gh; ++y) {
    unsigned char* row = region + (size_t)(grown.top + y) * stride;
    for (int32_t x = 0; x < gw; ++x) PutBit(row, grown.left + x, both[(size_t)y * gw + x]);
  }
  *bounds = grown;
}

int16_t ToShort(int32_t v) { return (int16_t)std::clamp(v, -32768, 32767); }

PolylineEd::Kind EditorKind(int32_t toolId) {
  switch (toolId) {
    case kRectangleTool: return PolylineEd::kBoxEdit;
    case kEllipseTool: return PolylineEd::kEllipseEdit;
    case kBezierTool: return PolylineEd::kBezierEdit;
    default: return PolylineEd::kLinesEdit;
  }
}

// The two corners of a rectangle dragged from (x0, y0) to (x, y): Shift makes a square, the
// centre setting starts the drag at the middle.
void RectangleCorners(int32_t x0, int32_t y0, int32_t x, int32_t y, uint32_t modifiers, int32_t out[4]) {
  if (modifiers & kToolModShift) {
    const int32_t side = std::max(std::abs(x - x0), std::abs(y - y0));
    x = x0 + (x < x0 ? -side : side);
    y = y0 + (y < y0 ? -side : side);
  }
  if (RectFromCentre.Get()) {
    x0 = 2 * x0 - x;
    y0 = 2 * y0 - y;
  }
  out[0] = x0, out[1] = y0, out[2] = x, out[3] = y;
}

// The picture shows its mask, or its transparency plane (it is edited as a picture).
bool ShowsMask(const vdatadef& p) { return (p.flags & kPictMaskEdit) && p.mask && p.maskRowBytes; }
bool ShowsAlpha(const vdatadef& p) { return (p.flags & kPictAlphaEdit) && p.alpha && p.alphaRowBytes; }
bool ShowsPlane(const vdatadef& p) { return ShowsMask(p) || ShowsAlpha(p); }

// Anti-aliased figures are drawn with their points multiplied by the factor.
std::vector<ShapePoint> Scaled(std::vector<ShapePoint> points, int32_t factor) {
  if (factor != 1)
    for (ShapePoint& q : points) q = ShapePoint{ToShort(q.x * factor), ToShort(q.y * factor)};
  return points;
}

}  // namespace

namespace {
// The tools' pointers: a fill, an outline, the trimming's frame, a turn, an angle, and the
// point editor's.
constexpr int32_t kFillCursor = 6, kOutlineCursor = 134, kFrameCursor = 7, kTurnCursor = 3, kAngleCursor = 18;
constexpr int32_t kTrimmingToolId = 35, kStraightenToolId = 86;
// The hand while a polyline's input scrolls (held and dragging).
constexpr int32_t kFigureScrollCursor = 22, kScrollDragCursor = 16;

// The view's pointer, also when another tool set it since this one was last set.
void ShowToolPointer(int32_t code) {
  SetViewCursor(code);
  SetToolCursor(code);
}
}  // namespace

void RequestFigureRepeat() { gRepeatFigure = true; }

Vector::Vector(int32_t id, bool repeat, int32_t shape) : shape_(shape ? shape : id) {
  toolId = id;
  if (shape_ == kBezierTool) maxPoints_ = 4;
  else if (id == kLineTool) maxPoints_ = (LineKind.Get() >= 1 && LineKind.Get() <= 3) ? 1000 : 2;
  hints_.Push(1, kSameStartKeyHint);
  RefreshPictureCommands();
  LeaveKeepUnderWriteMode();
  ShowToolPointer(InputCursor());
  if (repeat && LastShapeToolId() == id) OpenEditor();
}


int32_t Vector::InputCursor() const {
  if (toolId == kStraightenToolId) return kFillCursor;
  if (toolId == kTrimmingToolId) return kFrameCursor;
  if (shape_ == kRectangleTool) return ShapeMode.Get() == 2 ? kFillCursor : kOutlineCursor;
  if (shape_ == kEllipseTool) return EllipseDrawMode.Get() == 2 ? kFillCursor : kOutlineCursor;
  // Connected lines filled without an outline.
  return maxPoints_ > 2 && LineKind.Get() == 3 ? kFillCursor : kOutlineCursor;
}

// While the input runs: Ctrl scrolls and Shift keeps lines level or upright, Shift makes a
// rectangle square and an ellipse round, and Ctrl turns a half or quarter ellipse over.
void Vector::PushInputHints() {
  if (inputHints_) return;
  if (shape_ == kRectangleTool) hints_.Push(2, nullptr, kSquareKeyHint);
  else if (shape_ == kEllipseTool) hints_.Push(EllipsePortion.Get() != 0 ? 3 : 2, kOppositeKeyHint, kCircleKeyHint);
  else hints_.Push(3, kScrollKeyHint, kAxisKeyHint);
  inputHints_ = true;
}

void Vector::StartInfo() {
  if (shape_ == kRectangleTool || shape_ == kEllipseTool) {
    ResetInfoWindow(kInfoPointer | kInfoOffset);
    return;
  }
  ResetInfoWindow(kInfoPointer | kInfoOffset | kInfoDistance | kInfoAngle | kInfoSizeNumber);
  CurrentInfoMeasurements().size = maxPoints_;
  InvalidateInfoValues();
}

void Vector::ShowInfo() {
  InfoMeasurements& m = CurrentInfoMeasurements();
  if (shape_ == kEllipseTool) {
    const EllipseOutline e =
        stage_ > 0 ? staged_
                   : EllipseFromDrag(x1_, y1_, x2_, y2_, EllipsePortion.Get(), EllipseFromCentre.Get() != 0,
                                     (modifiers_ & kToolModCtrl) != 0, (modifiers_ & kToolModShift) != 0);
    m.dx = e.radiusX;
    m.dy = e.radiusY;
    // The angle being set, counted the other way round, in hundredths of a degree.
    const int32_t a = stage_ == 1 ? e.rotation : stage_ == 2 ? e.start : e.end;
    m.angle = NormalizeAngle16(5760 - a) * 100 / 16;
    InvalidateInfoValues();
    return;
  }
  if (shape_ == kRectangleTool) {
    ToolEvents.anchorX = x1_, ToolEvents.anchorY = y1_;
    UpdateInfoMeasurements();
    return;
  }
  ToolEvents.anchorX = path_.back().x, ToolEvents.anchorY = path_.back().y;
  UpdateInfoMeasurements();
  ++m.dx, ++m.dy;
  m.size = maxPoints_ - (int32_t)path_.size();
}

void Vector::PopInputHints() {
  if (!inputHints_) return;
  hints_.Pop();
  inputHints_ = false;
}

std::vector<ShapePoint> Vector::BandPoints() const {
  std::vector<ShapePoint> band;
  if (shape_ == kRectangleTool) {
    int32_t c[4];
    RectangleCorners(x1_, y1_, x2_, y2_, modifiers_, c);
    band = {{ToShort(c[0]), ToShort(c[1])}, {ToShort(c[2]), ToShort(c[1])}, {ToShort(c[2]), ToShort(c[3])},
            {ToShort(c[0]), ToShort(c[3])}, {ToShort(c[0]), ToShort(c[1])}};
  } else {
    band = path_;
    band.push_back(ShapePoint{ToShort(x2_), ToShort(y2_)});
  }
  return band;
}

OutlineRecord Vector::BandOutline() const {
  if (shape_ != kEllipseTool) return PolylineOutline(BandPoints());
  if (stage_ > 0) return EllipseOutlineRecord(staged_);
  return EllipseOutlineRecord(EllipseFromDrag(x1_, y1_, x2_, y2_, EllipsePortion.Get(), EllipseFromCentre.Get() != 0,
                                              (modifiers_ & kToolModCtrl) != 0, (modifiers_ & kToolModShift) != 0));
}

// The band is kept as the feedback outline, so that hiding it inverts what was shown.
void Vector::DrawBand() {
  feedbackOutline_ = BandOutline();
  DrawOutlinePolygon(feedbackOutline_);
}

void Vector::HideBand() {
  if (!bandShown_) return;
  DrawOutlinePolygon(feedbackOutline_);
  bandShown_ = false;
}

void Vector::EndInput() {
  input_.End();
  HideBand();
  PopInputHints();
  if (stage_ > 0) ShowToolPointer(InputCursor());
  active_ = false;
  stage_ = 0;
  path_.clear();
  flags &= ~kToolInputActive;
}

void Vector::OpenEditor() {
  editor_ = std::make_unique<PolylineEd>(EditorKind(shape_), toolId, clampEditor_);
  if (!editor_->Loaded()) {
    editor_.reset();
    return;
  }
  flags |= kToolInputActive | kToolPendingInput;
  // Ctrl turns the figure, Shift keeps a drag level or upright, Space moves it all; a
  // rectangle does not turn.
  if (EditorKind(shape_) == PolylineEd::kBoxEdit) hints_.Push(2, nullptr, kAxisKeyHint);
  else hints_.Push(7, kTurnKeyHint, kAxisKeyHint, kSpaceMovesKeyHint);
  editorHints_ = true;
  ShowToolPointer(kPointEditorCursor);
  editor_->Show();
}

void Vector::DropEditor() {
  if (editor_) editor_->Hide();
  editor_.reset();
  if (editorHints_) {
    hints_.Pop();
    ShowToolPointer(InputCursor());
  }
  editorHints_ = false;
  flags &= ~(kToolInputActive | kToolPendingInput);
}

void Vector::Accept() {
  if (!editor_) return;
  DropEditor();
  Commit();
}

// The input's figure becomes the last figure; it is drawn at once or opened for editing.
void Vector::FinishInput() {
  const std::vector<ShapePoint> band = BandPoints();
  uint32_t modifiers = modifiers_;
  EndInput();
  if (shape_ == kEllipseTool) {
    const EllipseOutline e = EllipseFromDrag(x1_, y1_, x2_, y2_, EllipsePortion.Get(), EllipseFromCentre.Get() != 0,
                                             (modifiers & kToolModCtrl) != 0, (modifiers & kToolModShift) != 0);
    // A drag under 3 pixels either way makes no figure.
    if (e.radiusX < 3 || e.radiusY < 3) return;
    // A turn asked for, or a free arc, takes further clicks.
    const bool turn = EllipseTilted.Get() != 0, freeArc = EllipsePortion.Get() == 4;
    if (turn || freeArc) {
      staged_ = e;
      stage_ = turn ? 1 : 2;
      active_ = true;
      input_.Begin();
      flags |= kToolInputActive;
      ResetInfoWindow(kInfoPointer | kInfoOffset | kInfoAngle);
      ShowInfo();
      ShowToolPointer(stage_ == 1 ? kTurnCursor : kAngleCursor);
      DrawBand();
      bandShown_ = true;
      return;
    }
    StoreLastEllipse(toolId, e);
  } else if (shape_ == kRectangleTool) {
    if (band[0].x == band[2].x || band[0].y == band[2].y) return;
    const ShapePoint corners[4] = {band[0], band[1], band[2], band[3]};
    StoreLastShape(toolId, 4, corners);
  } else {
    std::vector<ShapePoint> points;
    for (const ShapePoint& q : band)
      if (points.empty() || points.back().x != q.x || points.back().y != q.y) points.push_back(q);
    if (points.size() < 2) return;
    if (shape_ == kBezierTool) points.resize(4, points.back());
    StoreLastShape(toolId, (int32_t)points.size(), points.data());
  }
  FinishFigure();
}

void Vector::FinishFigure() {
  if (NoEditAfterDrawing.Get() && !editRequest_) Commit();
  else OpenEditor();
}

void Vector::SetStagedAngle(int32_t x, int32_t y) {
  const int32_t a = PointAngle16(LongPoint{staged_.centreX, staged_.centreY}, LongPoint{x, y});
  int32_t start = staged_.start, end = staged_.end;
  if (stage_ == 1) {
    staged_.rotation = (int16_t)a;
    return;
  }
  if (stage_ == 2) {
    // The whole rim from the start until the end is clicked.
    start = NormalizeAngle16(a - staged_.rotation);
    end = start + 5760;
  } else {
    end = a - staged_.rotation;
    // Ctrl takes the other part of the rim.
    if (ToolEvents.modifiers & kToolModCtrl) std::swap(start, end);
    NormalizeArcRange(&start, &end);
  }
  staged_.start = (int16_t)start;
  staged_.end = (int16_t)end;
}

int32_t Vector::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  const int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (editor_) {
    if (code & 8) {
      editor_->OnRelease();
      return 0;
    }
    if (code & 1) {
      const bool space = (::GetKeyState(VK_SPACE) & 0x8000) != 0;
      if (editor_->OnPress(ToolEvents.modifiers, space) == -1) {
        // A press away from the figure accepts it.
        Accept();
        return 1;
      }
      return 0;
    }
    if ((code & 2) && editor_->OnRightButton()) {
      DropEditor();
      return -1;
    }
    return 0;
  }
  if (!gCurrentPicture) return 0;
  if (stage_ > 0) {
    if (code & 2) {
      // A right click steps back a stage; from the first it throws the ellipse away.
      HideBand();
      if (stage_ == 3) {
        staged_.end = (int16_t)(staged_.start + 5760);
        stage_ = 2;
      } else if (stage_ == 2 && EllipseTilted.Get()) {
        staged_.start = 0, staged_.end = 5760;
        stage_ = 1;
      } else {
        EndInput();
        return -1;
      }
      ShowToolPointer(stage_ == 1 ? kTurnCursor : kAngleCursor);
      DrawBand();
      bandShown_ = true;
      return 0;
    }
    if (!(code & 8)) return 0;
    HideBand();
    SetStagedAngle(x, y);
    stage_ = stage_ == 1 && EllipsePortion.Get() == 4 ? 2 : stage_ == 2 ? 3 : 4;
    if (stage_ < 4) {
      ShowToolPointer(kAngleCursor);
      DrawBand();
      bandShown_ = true;
      return 0;
    }
    const EllipseOutline e = staged_;
    EndInput();
    StoreLastEllipse(toolId, e);
    FinishFigure();
    return 1;
  }
  const bool polyline = maxPoints_ > 2;
  if (scrolling_) {
    // Ctrl held: a drag scrolls the view and adds no point.
    if (code & 1) {
      scrollX_ = ToolEvents.viewX, scrollY_ = ToolEvents.viewY;
      scrollAnchored_ = true;
      HideTrackCursor();
      SetViewCursor(kScrollDragCursor);
    } else if (code & 8) {
      SetViewCursor(kFigureScrollCursor);
      scrollAnchored_ = false;
    }
    return 0;
  }
  if (code == kToolLeftDoubleClick) {
    // A double-click ends connected lines; a curve takes its four points by clicks.
    if (shape_ == kLineTool && polyline && active_ && path_.size() >= 2) {
      x2_ = path_.back().x, y2_ = path_.back().y;
      path_.pop_back();
      FinishInput();
      return 1;
    }
    if (shape_ == kBezierTool) return 0;
  }
  if (code & 8) {
    if (!active_) return 0;
    HideBand();
    x2_ = x, y2_ = y;
    modifiers_ = (modifiers_ & ~(kToolModShift | kToolModCtrl)) | (ToolEvents.modifiers & (kToolModShift | kToolModCtrl));
    if (polyline && quickClickArmed_) {
      // A quick click starts the input at the press; a longer press fixes the dragged side.
      quickClickArmed_ = false;
      if (::GetTickCount() - pressTick_ < kQuickClickMs) {
        DrawBand();
        bandShown_ = true;
        return 0;
      }
    }
    if (!polyline) {
      if (x1_ == x2_ && y1_ == y2_) {
        // A click without a drag draws nothing.
        EndInput();
        return 0;
      }
      // A line's end is where the next one may start (Ctrl).
      if (shape_ != kRectangleTool && shape_ != kEllipseTool) StoreLastClick(x2_, y2_);
      FinishInput();
      return 1;
    }
    // Connected lines and curves: a release away from the last point fixes a point.
    if (path_.back().x != x || path_.back().y != y) {
      path_.push_back(ShapePoint{ToShort(x), ToShort(y)});
      StoreLastClick(x, y);
      if ((int32_t)path_.size() >= maxPoints_) {
        path_.pop_back();
        FinishInput();
        return 1;
      }
    }
    DrawBand();
    bandShown_ = true;
    return 0;
  }
  if (code & 1) {
    if (!active_) {
      int32_t sx = x, sy = y;
      ConnectToLastClick(&sx, &sy);
      active_ = true;
      input_.Begin();
      flags |= kToolInputActive;
      x1_ = x2_ = sx;
      y1_ = y2_ = sy;
      modifiers_ = ToolEvents.modifiers;
      PushInputHints();
      path_.assign(1, ShapePoint{ToShort(sx), ToShort(sy)});
      ToolEvents.anchorX = sx, ToolEvents.anchorY = sy;
      StartInfo();
      quickClickArmed_ = polyline;
      pressTick_ = ::GetTickCount();
      DrawBand();
      bandShown_ = true;
      return 0;
    }
    if (polyline && (path_.back().x != x || path_.back().y != y)) {
      HideBand();
      path_.push_back(ShapePoint{ToShort(x), ToShort(y)});
      StoreLastClick(x, y);
      x2_ = x, y2_ = y;
      if ((int32_t)path_.size() >= maxPoints_) {
        x2_ = path_.back().x, y2_ = path_.back().y;
        path_.pop_back();
        FinishInput();
        return 1;
      }
      DrawBand();
      bandShown_ = true;
    }
    return 0;
  }
  if (code & 2) {
    if (!active_) return 0;
    // A right click takes the last point back; with none left it cancels the input.
    HideBand();
    if (polyline && path_.size() > 1) {
      path_.pop_back();
      DrawBand();
      bandShown_ = true;
      return 0;
    }
    EndInput();
    return -1;
  }
  return 0;
}

void Vector::OnMouseMove() {
  if (editor_) {
    editor_->OnMouseMove();
    return;
  }
  if (!active_) return;
  if (scrolling_) {
    if (scrollAnchored_ && (ToolEvents.eventCode & 1) && TheToolHost.scrollActiveViewBy) {
      TheToolHost.scrollActiveViewBy(scrollX_ - ToolEvents.viewX, scrollY_ - ToolEvents.viewY);
      scrollX_ = ToolEvents.viewX, scrollY_ = ToolEvents.viewY;
    }
    return;
  }
  if (stage_ > 0) {
    HideBand();
    SetStagedAngle(ToolEvents.pictX, ToolEvents.pictY);
    DrawBand();
    bandShown_ = true;
    ShowInfo();
    return;
  }
  const bool polyline = maxPoints_ > 2;
  if (!polyline && !(ToolEvents.eventCode & 1)) return;
  int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (shape_ == kLineTool && (ToolEvents.modifiers & kToolModShift)) {
    // Shift keeps a line horizontal or vertical.
    const ShapePoint from = path_.back();
    if (std::abs(x - from.x) < std::abs(y - from.y)) x = from.x;
    else y = from.y;
  }
  if (x == x2_ && y == y2_ && bandShown_) return;
  HideBand();
  x2_ = x, y2_ = y;
  modifiers_ = (modifiers_ & ~(kToolModShift | kToolModCtrl)) | (ToolEvents.modifiers & (kToolModShift | kToolModCtrl));
  DrawBand();
  bandShown_ = true;
  ShowInfo();
}

void Vector::OnModifierKeys(uint32_t bits) {
  const bool lines = shape_ != kRectangleTool && shape_ != kEllipseTool;
  if ((bits & kToolModCtrl) && !scrolling_ && active_ && lines && !editor_) {
    HideTrackCursor();
    SetViewCursor(kFigureScrollCursor);
    scrolling_ = true;
    scrollAnchored_ = false;
  } else if (!(bits & kToolModCtrl) && scrolling_) {
    ShowToolPointer(InputCursor());
    ShowTrackCursor();
    scrolling_ = scrollAnchored_ = false;
  }
}

int32_t Vector::OnKey() {
  const bool keyEvent = (ToolEvents.modifiers & kToolKeyEvent) != 0;
  if (!keyEvent && ToolEvents.key == '.') {
    Cancel();
    return 0;
  }
  if (keyEvent && ToolEvents.key == VK_RETURN && (editor_ || active_)) {
    CancelAll();
    return 0;
  }
  return EdBase::OnKey();
}

int32_t Vector::QueryToolChange(int32_t) {
  // Another tool, or this one again, draws the figure being edited.
  if (editor_) Accept();
  else EndInput();
  return -1;
}

void Vector::DrawFeedback(const EdRect*) {
  if (editor_) editor_->Redraw();
  else if (bandShown_) DrawOutlinePolygon(feedbackOutline_);
}

void Vector::HideFeedback() {
  if (editor_) editor_->Hide();
  else HideBand();
}

void Vector::ShowFeedback() {
  if (editor_) {
    editor_->Show();
  } else if (active_ && !bandShown_) {
    DrawBand();
    bandShown_ = true;
  }
}

void Vector::Cancel() {
  DropEditor();
  EndInput();
}

void Vector::CancelAll() {
  if (editor_) {
    Accept();
    return;
  }
  // Enter ends connected lines and draws them at once.
  if (active_ && maxPoints_ > 4 && path_.size() >= 2) {
    x2_ = path_.back().x, y2_ = path_.back().y;
    path_.pop_back();
    const uint8_t keep = NoEditAfterDrawing.Get();
    NoEditAfterDrawing.Set(1);
    FinishInput();
    NoEditAfterDrawing.Set(keep);
    return;
  }
  Cancel();
}

void Vector::Commit() {
  if (!gCurrentPicture || LastShapeToolId() != toolId) return;
  const bool hidden = HideTrackCursor();
  SetShapeCommandId(toolId);
  // On a layer with planes of its own the figure is drawn into that layer's planes, grown to
  // take in the picture as a stroke's are, at the layer's own points.
  GrowCurrentLayerForStroke(gCurrentPicture);
  {
    PaintLayerScope layer;
    if (layer.Ready()) DrawCommitted();
  }
  FitCurrentLayerToContent(gCurrentPicture);
  if (hidden) ShowTrackCursor();
}

void Vector::DrawCommitted() {
  int32_t dx = 0, dy = 0;
  PlaneToDocumentOffset(&dx, &dy);
  std::vector<ShapePoint> points = LastShapePoints();
  for (ShapePoint& q : points) q.x = ToShort(q.x - dx), q.y = ToShort(q.y - dy);
  if (toolId == kRectangleTool) {
    EdRect r;
    if (points.size() >= 3 && RectFromPoints(&r, points[0].x, points[0].y, points[2].x, points[2].y)) {
      ShapeRecord record;
      BuildRoundedRectShape(&r, RectCorners.Get() * 8, &record);
      RenderShape(&record);
    }
  } else if (toolId == kEllipseTool) {
    EllipseOutline e;
    if (LastEllipse(toolId, &e) && e.radiusX != 0 && e.radiusY != 0) {
      e.centreX = ToShort(e.centreX - dx);
      e.centreY = ToShort(e.centreY - dy);
      const int32_t factor = PrepareShapeAntiAlias();
      const uint8_t mode = EllipseDrawMode.Get();
      int32_t flags = factor != 1 ? kStrokeAntiAliased : 0;
      if (mode < 2) flags |= kStrokeOutline;
      if (mode >= 1) flags |= kStrokeFill;
      // A partial ellipse with a fill closes through its centre: a pie.
      // Points about a pen's width apart (the tip's width, in the figure's own units).
      const Colorpctldef* tip = gPenTipPicture;
      const int32_t pen = tip && tip->pixels ? (int32_t)tip->width : 1;
      const std::vector<ShapePoint> rim = EllipseRim(e, factor, mode != 0, pen * pen);
      StrokePolylineWithPen(flags, (int32_t)rim.size(), rim.data());
    }
  } else if (toolId == kBezierTool) {
    if (points.size() == 4) {
      const int32_t factor = PrepareShapeAntiAlias();
      std::vector<ShapePoint> curve = BezierCurvePoints(Scaled(points, factor));
      StrokePolylineWithPen(kStrokeOutline | (factor != 1 ? kStrokeAntiAliased : 0), (int32_t)curve.size(), curve.data());
    }
  } else if (points.size() >= 2) {
    const int32_t kind = LineKind.Get();
    const int32_t n = (int32_t)points.size();
    const int32_t factor = PrepareShapeAntiAlias();
    int32_t flags = factor != 1 ? kStrokeAntiAliased : 0;
    if ((kind == 2 || kind == 3) && n > 2) flags |= kStrokeFill;
    if (n > 3) flags |= kStrokeSelfCrossing;
    // A polygon of two points cannot be filled: it is drawn as its outline.
    if (kind != 3 || maxPoints_ == 2 || n <= 2) flags |= kStrokeOutline;
    const std::vector<ShapePoint> scaled = Scaled(points, factor);
    if (kind == 4) StampTipAlongPolyline(flags, n, scaled.data());
    else StrokePolylineWithPen(flags, n, scaled.data());
  }
}

Paint::Paint() {
  toolId = kPaintBucketTool;
  penFlags_ = kPenDrawCtrlScrolls | kPenDrawPaintsLayer;
  UseOwnCursor(10);
  hints_.Push(1, kScrollKeyHint);
  contextMenuIndex = kPaintBucketMenu;
  if (TheToolHost.setPasteMenuForTile) TheToolHost.setPasteMenuForTile(true);
  LeaveKeepUnderWriteMode();
}

Paint::~Paint() {
  FreePictureBits(&tile_);
  if (TheToolHost.setPasteMenuForTile) TheToolHost.setPasteMenuForTile(false);
}

void Paint::UseTile(const Colorpctldef& image) {
  FreePictureBits(&tile_);
  tile_ = image;
  // The engine reads a one-bit mask on pictures it does not blend: an 8-bit one goes.
  const vdatadef* p = gCurrentPicture;
  if (p && p->bits != 24 && !(p->flags & kPictGrey) && (tile_.flags & CPF_MASK8)) {
    FreeBlock(tile_.mask);
    tile_.mask = nullptr;
    tile_.maskRowBytes = 0;
    tile_.flags &= ~(CPF_MASK | CPF_MASK8);
  }
  UseFloatAsPattern();
}

bool Paint::CallPartAsTile() {
  if (!gCurrentPicture || !gCurrentPicture->pixels) return false;
  // The chooser hands the part over in the picture's depth and palette.
  Colorpctldef part = {};
  if (!SelectLibraryPart(::GetActiveWindow(), &part, kPartsChoose | kPartsKindPattern2, nullptr, nullptr, nullptr, 0)) {
    FreePictureBits(&part);
    return false;
  }
  UseTile(part);
  return true;
}

void Paint::UseFloatAsPattern() {
  if (tile_.pixels && TheToolHost.refreshPaintColorTool) TheToolHost.refreshPaintColorTool();
}

// A new pen or colour is meant to be painted with: the tile goes and the fills take the
// paint colour again.
void Paint::OnPenSettingsChanged() { FreePictureBits(&tile_); }

namespace {

// The record the bucket fills while a mask or transparency plane is edited: the plane as a
// picture of its own (one byte a pixel as grey levels, or one bit), with no mask of its own,
// whose paint index bytes are the levels the plane tools draw with. Null when no plane is
// edited.
bool EditedPlaneAsPicture(const vdatadef& p, vdatadef* out) {
  const bool maskEdit = (p.flags & kPictMaskEdit) && p.mask;
  const bool alphaEdit = !maskEdit && (p.flags & kPictAlphaEdit) && p.alpha;
  if (!maskEdit && !alphaEdit) return false;
  *out = p;
  const bool bytes = alphaEdit || (p.flags & kPictMask8);
  out->bits = bytes ? 8 : 1;
  out->pixels = maskEdit ? p.mask : p.alpha;
  out->rowBytes = maskEdit ? p.maskRowBytes : p.alphaRowBytes;
  out->pixelBytes = out->rowBytes * (uint32_t)p.height;
  out->mask = out->alpha = out->composite = nullptr;
  out->maskRowBytes = out->maskBytes = out->alphaRowBytes = 0;
  out->layerPixels = out->layerAlpha = nullptr;
  out->flags = kPictBorrowedPlanes | (bytes ? kPictGrey : 0);
  const uint8_t basic = PlaneBasicLevel.Get(), ground = PlaneGroundLevel.Get();
  DrawingColours& colours = ColoursOf(*out);
  colours.fillBasicIndex = bytes ? basic : (basic ? 1 : 0);
  colours.fillGroundIndex = bytes ? ground : (ground ? 1 : 0);
  return true;
}

}  // namespace

bool Paint::BeginStroke() {
  if (PenDrawOp::BeginStroke()) return true;
  vdatadef* p = gCurrentPicture;
  if (!(ToolEvents.eventCode & 1) || !p || !p->pixels) return false;
  if ((p->flags & kPictAlphaEdit) && (p->flags & kPictProtectTransparent)) return false;
  // The pixel actually clicked, not the grid-snapped one, on the planes filled: on a layer
  // (its transparency too) the layer's own, so the fill keeps within the layer.
  int32_t dx = 0, dy = 0;
  PlaneToDocumentOffset(&dx, &dy);
  const int32_t x = ToolEvents.rawPictX - dx, y = ToolEvents.rawPictY - dy;
  if (x < 0 || y < 0 || x >= p->width || y >= p->height) return false;
  const bool planeEditing = (p->flags & (kPictMaskEdit | kPictAlphaEdit)) != 0;
  vdatadef plane;
  const bool onPlane = EditedPlaneAsPicture(*p, &plane);
  if (planeEditing && !onPlane) return false;
  // A press on a transparent pixel of a layer fills the transparent area: refused while
  // that area is protected, else the area becomes opaque before it is painted.
  const bool opaqueFirst = !planeEditing && !(p->flags & kPictBorrowedPlanes) && p->alpha && !IsAlphaPixelSet(x, y);
  if (opaqueFirst && (p->flags & kPictProtectTransparent)) return false;
  EdRect bounds{};
  bool filled = false, tiled = false;
  {
    // The search and the fill run on the edited plane as on a picture.
    auto_store<vdatadef*> target(&gCurrentPicture, onPlane ? &plane : p);
    auto_store<unsigned char*> targetPlane(&gCurrentPlane, gCurrentPicture->pixels);
    vdatadef* f = gCurrentPicture;
    SetRegionLimits(0, 0, f->width - 1, f->height - 1);
    const auto freeBlock = [](unsigned char* b) { FreeBlock(b); };
    // "指定色まで塗る": every colour up to the picture's border colour, else the clicked one.
    const uint32_t search = FillToBorder.Get() ? kRegionOtherThanBoundary : kRegionColourRange;
    std::unique_ptr<unsigned char, decltype(freeBlock)> region(
        BuildSameColourRegion(x, y, kRegionPictureMode | search), freeBlock);
    const int32_t stride = RegionRowBytes();
    SetRegionLimits(0, 0, -1, -1);
    if (!region.get()) return false;
    bounds = RegionBounds;
    // "すき間ﾁｪｯｸ": necks of the region narrower than the chosen width (its entries 3 to 9
    // are the widths 2 r + 1 of radius r, the setting's index) are closed before the fill.
    const int32_t gap = FillGapCheck.Get() <= 4 ? FillGapCheck.Get() : 0;
    if (gap > 0 && !CloseRegionGaps(region.get(), stride, f->width, f->height, x, y, gap, &bounds)) return false;
    if (EdgeSmoothing.Get() & 0x08)
      PaintGrowRegion(region.get(), stride, f->width, f->height, EdgeSmoothing.Get() & 0x07, &bounds);
    // The region trimmed to its bounds: a gradation runs over the area filled.
    std::vector<unsigned char> trimmed;
    const Colorpctldef mask = TrimRegion(region.get(), stride, bounds, &trimmed);
    HideTrackCursor();
    {
      // The undo step keeps the plane the picture's mode edits.
      auto_store<vdatadef*> document(&gCurrentPicture, p);
      BeginUndoStep(toolId);
      SaveAreaForUndo(p->alpha ? 1 : 0, &bounds);
      if (opaqueFirst) MarkRegionInAlpha(&mask, &bounds);
    }
    // An edited plane takes its levels; the tile is a picture's.
    tiled = tile_.pixels != nullptr && !onPlane;
    GradationDef gradation;
    const uint32_t kind = tiled ? kFillTiled : CurrentFillKind(*f, &gradation);
    FullCPCTL fill(kind, &mask, bounds, GradationAngle.Get());
    if (tiled) fill.SetSourceImage(tile_);
    else if (kind != kFillColour) SetCurrentGradation(&fill, gradation, GradationAngle.Get());
    // The fill tool's own opacity (its panel's transparency), full while it is off.
    const uint8_t opacity = FillToolOpacity.Get();
    fill.SetOpacityPercent((opacity & 0x80) ? 100 : std::min(opacity & 0x7F, 100));
    if (fill.IsReady()) {
      fill.FillMaskedRows();
      filled = true;
    }
  }
  if (filled) {
    p->flags |= (p->flags & kPictMaskEdit) ? kPictMaskChanged | kPictChangedSinceBackup | kPictRefreshViews
                                           : kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
    // A plain paint colour (not a gradation) joins the last-used colours.
    const DrawingColours& colours = ColoursOf(*p);
    if (!tiled && !(colours.fillGradation & 1) && TheToolHost.addLastUsedColour)
      TheToolHost.addLastUsedColour(p->bits == 24 ? colours.fillBasic : colours.fillBasicIndex);
    PushPixelUndoStep();
    RedrawStrokeRect(bounds);
  } else {
    RevertPendingChange();
  }
  ShowTrackCursor();
  return true;
}

uint32_t PickValue(int32_t x, int32_t y) {
  const vdatadef* p = gCurrentPicture;
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  if (ShowsMask(*p)) {
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return (p->flags & kPictMask8) ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255u;
  }
  if (ShowsAlpha(*p)) return p->alpha[(size_t)y * p->alphaRowBytes + x];
  if (!p->pixels) return 0;
  const unsigned char* q = p->pixels + (size_t)y * p->rowBytes;
  if (p->bits == 24) return (uint32_t)q[3 * x + 2] << 16 | (uint32_t)q[3 * x + 1] << 8 | q[3 * x];
  if (p->bits == 8) return q[x];
  return (q[x >> 3] >> (7 - (x & 7))) & 1u;
}

ColorPickup::ColorPickup(int32_t returnId) : returnId_(returnId) {
  toolId = kColourPickerTool;
  penFlags_ = kPenDrawCtrlScrolls;
  UseOwnCursor(13);
  activeShortcutMask = 7;
  flags |= kToolInputActive;
  // Shift keeps the picker for the next pick.
  hints_.Push(3, kScrollKeyHint, kRepeatKeyHint);
  ResetInfoWindow(kInfoPointer | kInfoColour);
}

void ColorPickup::OnMouseMove() {
  if (ctrlScrolling_) {
    PenDrawOp::OnMouseMove();
    return;
  }
  const vdatadef* p = gCurrentPicture;
  const int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (!p || !p->pixels || x < 0 || y < 0 || x >= p->width || y >= p->height) return;
  // Planes show as grey, palette indices as their colours.
  const uint32_t v = PickValue(x, y);
  const PalletDef& e = p->palette[v & 0xFF];
  CurrentInfoMeasurements().distance = (int32_t)(ShowsPlane(*p) ? v * 0x010101u
                                                 : p->bits == 24 ? v
                                                 : (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue);
  InvalidateInfoValues();
}

bool ColorPickup::BeginStroke() {
  if (PenDrawOp::BeginStroke()) return true;
  vdatadef* p = gCurrentPicture;
  const int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (!(ToolEvents.eventCode & 1) || !p || !p->pixels || x < 0 || y < 0 || x >= p->width || y >= p->height)
    return false;
  stay_ = (ToolEvents.modifiers & kToolModShift) != 0;
  uint32_t picked = PickValue(x, y);
  if (ShowsPlane(*p)) {
    // A shown mask or transparency plane gives its level: the level the tools draw there.
    PlaneBasicLevel.Set((uint8_t)picked);
    picked *= 0x010101u;
  } else if (p->bits == 24) {
    std::memcpy(p->drawColours + 0, &picked, 4);
    std::memcpy(p->drawColours + 8, &picked, 4);
    p->drawColours[20] = p->drawColours[22] = FindPaletteIndex(picked);
  } else if (p->bits == 8) {
    const PalletDef& e = p->palette[picked & 0xFF];
    const uint32_t v = (uint32_t)e.blue | (uint32_t)e.green << 8 | (uint32_t)e.red << 16;
    std::memcpy(p->drawColours + 0, &v, 4);
    std::memcpy(p->drawColours + 8, &v, 4);
    p->drawColours[20] = p->drawColours[22] = (uint8_t)picked;
  } else {
    p->drawColours[20] = p->drawColours[22] = (uint8_t)picked;
  }
  if (TheToolHost.addLastUsedColour) TheToolHost.addLastUsedColour(picked);
  picked_ = true;
  return true;
}

void ColorPickup::EndStroke() {
  PenDrawOp::EndStroke();
  if (!picked_) return;
  picked_ = false;
  NotifyToolPenChanged();
  // Back to the tool that was in force, unless Shift keeps the picker.
  if (!stay_ && returnId_ && returnId_ != toolId && TheToolHost.postViewCommand) TheToolHost.postViewCommand(returnId_);
}

EdBase* MakeShapeTool(int32_t id) {
  if (id == kColourPickerTool) return new ColorPickup(ToolReturnId());
  if (id == kPaintBucketTool) return new Paint();
  const bool repeat = gRepeatFigure;
  gRepeatFigure = false;
  return new Vector(id, repeat);
}

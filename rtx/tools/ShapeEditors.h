// The figures of the shape tools after their input: the one stored copy of the last figure
// (which command 73 opens again), the ellipse's outline record and its geometry, and the
// point editors that show a figure with square handles on its points so that the user can
// drag one point, move the whole figure (Space, or a press on a segment) or turn it (Ctrl)
// until the figure is accepted (a press away from it) or thrown away (a right click).
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/core/base/EdRect.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/OutlineRecord.h"
#include "rtx/tools/EdBase.h"

// ---- the last figure ----

// Replaces the stored figure and lets the selection go (a lifted one is put down where it
// floats, as one undo step); command 73 becomes available.
void StoreLastShape(int32_t toolId, int32_t count, const ShapePoint* points);
void ClearLastShape();
bool LastShapeExists();
int32_t LastShapeToolId();
std::vector<ShapePoint> LastShapePoints();

// A figure's first point: with Ctrl held at the press it is the last click's, so that the
// new figure starts where the last one was clicked; either way it is the last click now.
void ConnectToLastClick(int32_t* x, int32_t* y);
// A point fixed by a click (a polyline's corner, a dragged handle) is the last click.
void StoreLastClick(int32_t x, int32_t y);

// ---- ellipses ----

// An ellipse, arc or pie: angles in sixteenths of a degree growing toward +y, end after
// start (at most start + 5760). Stored as a figure of count 8 whose first 16 bytes are
// this record.
struct EllipseOutline {
  int16_t kind;  // 0x0101 while a figure is shown
  int16_t centreX, centreY;
  int16_t radiusX, radiusY;
  int16_t start, end;
  int16_t rotation;
};
static_assert(sizeof(EllipseOutline) == 16, "eight 16-bit words");

// The ellipse (its radii held to the largest) as an arc outline record.
OutlineRecord EllipseOutlineRecord(const EllipseOutline& e, uint16_t style = kOutlineSolid);

void StoreLastEllipse(int32_t toolId, const EllipseOutline& ellipse);
// The stored ellipse of the tool; false when the stored figure is not one.
bool LastEllipse(int32_t toolId, EllipseOutline* out);

// 0 down-right of the anchor, 1 down-left, 3 up-right, 2 up-left.
int32_t DragQuadrant(int32_t x0, int32_t y0, int32_t x, int32_t y);
// The ellipse of a drag from (x0, y0) to (x, y): kind 0 whole, 1 half split vertically, 2
// half split horizontally, 3 quarter, 4 free arc; fromCentre: the drag starts at the
// centre; ctrl: the opposite half or quarter; shift: a circle with the larger radius.
EllipseOutline EllipseFromDrag(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t kind, bool fromCentre,
                               bool ctrl, bool shift);
// Radii of ellipses are held to this.
constexpr int32_t kMaxEllipseRadius = 2000;
// Points a rim may have.
constexpr int32_t kRimPointCapacity = 65535;
// The rim of the ellipse between its angles, scaled by factor, its points at least
// sqrt(minSquaredSpacing) apart (more when the rim would not fit kRimPointCapacity points
// otherwise: it is thinned, never cut short); with pie the centre closes it.
std::vector<ShapePoint> EllipseRim(const EllipseOutline& e, int32_t factor, bool pie, int32_t minSquaredSpacing = 1);
// The four corners of the turned bounding box and a closing copy of the first.
void EllipseBoxCorners(const EllipseOutline& e, ShapePoint corners[5]);

// The cubic Bezier curve of four control points, one point about every pixel, from the
// first control point to exactly the last.
std::vector<ShapePoint> BezierCurvePoints(const std::vector<ShapePoint>& controls);

// ---- the point editors ----

// Whether a point lies within the hit tolerance of a segment: 3 picture pixels at 100 % and
// above, 48 / zoom below (about three screen pixels); zoom in sixteenths.
bool PointNearSegment(ShapePoint p, ShapePoint q, int32_t x, int32_t y, int32_t zoom);

// The point editors' pointer while no drag runs and nothing is under it.
constexpr int32_t kPointEditorCursor = 60;

class PolylineEd {
 public:
  // kPolygonEdit: a closed polygon (the editor keeps a closing copy of point 0, which moves
  // with it), kept as the last figure of the lines tool after every change; a press on a side
  // starts no drag unless Space is held, and Ctrl does not turn it.
  enum Kind { kLinesEdit, kBoxEdit, kEllipseEdit, kBezierEdit, kPolygonEdit };
  // Loads the stored figure of the tool. A figure lying wholly outside the picture is moved
  // to the top-left of the part the view shows.
  PolylineEd(Kind kind, int32_t toolId, bool clamp = false);
  // A polygon of at least three points to edit (kPolygonEdit).
  explicit PolylineEd(const std::vector<ShapePoint>& polygon);
  bool Loaded() const { return !points_.empty(); }

  // A left press: -1 when nothing of the figure was hit (the edit is accepted), else 0.
  int32_t OnPress(uint32_t modifiers, bool space);
  void OnRelease();
  // A right press: true when the edit is cancelled (no drag ran).
  bool OnRightButton();
  void OnMouseMove();
  bool Dragging() const { return mode_ != kNone; }

  // The feedback: the figure inverted over the picture and the handles.
  void Show();
  void Hide();
  void Redraw();  // after the view repainted the picture under it
  bool Shown() const { return shown_; }

  const std::vector<ShapePoint>& Points() const { return points_; }
  // A polygon's vertex under the pointer goes (while at least five points, the closing copy
  // counted, are left before); a press on a side puts a vertex there at the pointer. Each
  // answers whether the polygon changed.
  bool DeletePointUnderPointer();
  bool InsertPointUnderPointer();
  const EllipseOutline& Ellipse() const { return ellipse_; }

  // A polygon's automatic mode (an outline traced from the picture): only the anchors, its
  // ascending point indices, carry handles and can be dragged; a press on another vertex or
  // a side starts no drag, Space moves nothing, and while an anchor is dragged the outline
  // between its neighbouring anchors shows as two straight sides. A vertex that is no
  // anchor becomes one, a side takes a new vertex as an anchor (InsertPointUnderPointer).
  void SetAnchors(const std::vector<int32_t>& anchors);
  bool Automatic() const { return automatic_; }
  const std::vector<int32_t>& Anchors() const { return anchors_; }
  // The anchor under the pointer; -1 when none.
  int32_t AnchorUnderPointer() const;
  // The point being dragged; -1 without a drag.
  int32_t Grabbed() const { return mode_ == kNone ? -1 : current_; }
  // Whether the anchor being dragged has left its place.
  bool AnchorMoved() const { return mode_ == kPoint && previousAnchor_ >= 0; }
  // The polygon as the drag found it.
  const std::vector<ShapePoint>& DragBackup() const { return backup_; }
  // A new (closed) polygon and its anchors; a drag running ends.
  void ReplacePolygon(const std::vector<ShapePoint>& closed, const std::vector<int32_t>& anchors);

 private:
  // The polygon as shown: in automatic mode during a drag, the stretch between the dragged
  // anchor's neighbours replaced by the dragged point.
  std::vector<ShapePoint> ShownPolygon() const;
  enum Mode { kNone, kPoint, kMoveAll, kRotate };
  void Draw();
  void Store();
  void ComputeCentre();
  bool FitIntoPicture();
  void Rebuild();  // box middles or ellipse corners from the kind's own state
  void DragPoint(int32_t dx, int32_t dy);
  void MoveAll(int32_t dx, int32_t dy);
  void Rotate(int32_t x, int32_t y);
  void SetBoxCorners(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  EdRect Bounds() const;
  int32_t HandleCount() const;
  int32_t SegmentUnderPointer() const;
  // The information window: the pointer while no drag runs (and a clamped rectangle's size);
  // during a drag also the offset from the press, or the angle of a turn.
  void ShowInfo(bool newMode);

  Kind kind_;
  int32_t toolId_;
  bool clamp_;
  bool rotationAllowed_ = true;
  int32_t segments_ = 0;
  std::vector<ShapePoint> points_;  // with a closing copy for closed figures
  std::vector<ShapePoint> backup_;
  int32_t current_ = -1;
  Mode mode_ = kNone;
  POINT anchor_ = {}, press_ = {};
  int32_t centreX_ = 0, centreY_ = 0;
  bool shown_ = false;
  InputBroadcast input_;
  EdRect drawnBounds_ = {0, -1, 0, -1};
  // The ellipse: its record, and the centre, radii and rotation at a drag's start.
  EllipseOutline ellipse_ = {};
  EllipseOutline savedEllipse_ = {};
  int32_t offsetX_ = 0, offsetY_ = 0;
  // The rectangle: its corners 0 and 4.
  int32_t boxX0_ = 0, boxY0_ = 0, boxX1_ = 0, boxY1_ = 0;
  // Automatic mode: the anchors, and the neighbours of the one dragged (-1 before its
  // first step).
  bool automatic_ = false;
  std::vector<int32_t> anchors_;
  int32_t previousAnchor_ = -1, nextAnchor_ = -1;
};

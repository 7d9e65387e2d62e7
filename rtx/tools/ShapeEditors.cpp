/*
 * Keeps the last drawn figure and lets the user reshape it on the view. StoreLastShape holds a
 * single figure for all tools; a PolylineEd loads it if its tool matches and writes it back after
 * an edit. A press chooses a drag mode and takes a backup, moves alter the figure between Hide and
 * Show, and the release stores it, while a right click restores the backup. For boxes and ellipses
 * the points are derived from edges or radii by Rebuild; polygons and curves are edited as points
 * directly.
 */
#include "rtx/tools/ShapeEditors.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Scoped.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Arcs.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/SelectTools.h"

namespace {

// The pointer while the whole figure is moved.
constexpr int32_t kMoveAllCursor = 16;

constexpr uint32_t kRepeatShapeAvailable = 0x02;
constexpr int32_t kPolygonFigureTool = 65;  // a polygon is a figure of the lines tool

struct StoredShape {
  bool exists = false;
  int32_t toolId = 0;
  std::vector<ShapePoint> points;
};
// One record serves every tool, so storing a figure displaces that of any other tool. toolId lets
// a reader recognise its own.
StoredShape gLastShape;

// Saturates instead of wrapping: 40000 becomes 32767, not a negative coordinate.
int16_t Clamp16(int64_t v) { return (int16_t)std::clamp<int64_t>(v, -32768, 32767); }
// The radii an ellipse may have: the rim of the largest, multiplied by the highest
// anti-alias factor, still fits the point collector once thinned.
int16_t ClampRadius(int64_t v) { return (int16_t)std::min<int64_t>(v, kMaxEllipseRadius); }
// The middle rounded up for coordinates from 0: 3 and 6 give 5.
int32_t Half(int32_t a, int32_t b) { return (a + b + 1) / 2; }

void SetRepeatAvailable(bool on) {
  // Changes this one bit and leaves the other edit state flags as they are.
  SetEditStateFlags(on ? (GetEditStateFlags() | kRepeatShapeAvailable) : (GetEditStateFlags() & ~kRepeatShapeAvailable));
}

}  // namespace

// ---- the last figure ----

void StoreLastShape(int32_t toolId, int32_t count, const ShapePoint* points) {
  // This releases the old points, so the points passed in must not lie inside gLastShape. It also
  // means that a call with no points still forgets the previous figure.
  ClearLastShape();
  // The new figure takes the selection's place: a lifted selection already stands in the
  // picture here, so it is put down as it floats rather than thrown away.
  CommitSelection();
  if (count <= 0 || !points) return;
  gLastShape.exists = true;
  gLastShape.toolId = toolId;
  gLastShape.points.assign(points, points + count);
  SetRepeatAvailable(true);
}

void ClearLastShape() {
  gLastShape = StoredShape{};
  SetRepeatAvailable(false);
}

bool LastShapeExists() { return gLastShape.exists; }
int32_t LastShapeToolId() { return gLastShape.exists ? gLastShape.toolId : 0; }
// Returns a copy, which stays valid when the next figure is stored.
std::vector<ShapePoint> LastShapePoints() { return gLastShape.points; }

void StoreLastEllipse(int32_t toolId, const EllipseOutline& ellipse) {
  // Count 8: the record fills the first four points; the rest of the area is unused.
  ShapePoint area[8] = {};
  // The ellipse travels as raw bytes and LastEllipse reads them back the same way, so both depend
  // on the same layout of EllipseOutline.
  std::memcpy(area, &ellipse, sizeof ellipse);
  StoreLastShape(toolId, 8, area);
}

bool LastEllipse(int32_t toolId, EllipseOutline* out) {
  // The count of 8 tells an ellipse from the other figures of a tool. Past this line *out is
  // filled even if the kind test then returns false.
  if (!gLastShape.exists || gLastShape.toolId != toolId || gLastShape.points.size() != 8) return false;
  std::memcpy(out, gLastShape.points.data(), sizeof *out);
  return (out->kind >> 8) == 1;
}

// ---- ellipses ----

int32_t DragQuadrant(int32_t x0, int32_t y0, int32_t x, int32_t y) {
  // Numbers the drag's direction with y growing downward: 0 right and down, 1 left and down, 2
  // left and up, 3 right and up. Equal coordinates count as left and as up, so a click without
  // movement gives 2.
  if (y0 < y) return x > x0 ? 0 : 1;
  return x > x0 ? 3 : 2;
}

// Angles are in sixteenths of a degree, 5760 for the full circle, growing toward +y. (cx, cy)
// becomes the centre and (px, py) the point whose distances from it are the radii. Kinds 1 and 2
// give half ellipses, 3 a quarter and the rest a whole one.
EllipseOutline EllipseFromDrag(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t kind, bool fromCentre,
                               bool ctrl, bool shift) {
  const int32_t q = DragQuadrant(x0, y0, x, y);
  int32_t start = 0, span = 5760;
  int32_t cx = x0, cy = y0, px = x, py = y;
  switch (kind) {
    case 1:
      // A half ellipse on the side dragged to, with the press point's x on its straight side. From
      // (10, 20) to (30, 60) the centre is (10, 40), both radii are 20 and the arc runs from 4320
      // to 7200.
      start = (q == 0 || q == 3) ? 4320 : 1440;
      if (ctrl) {
        start += 2880;
        // Ctrl takes the opposite half and exchanges the two x values, so the figure still fills
        // the dragged box.
        cx = x;
        px = x0;
      }
      if (!fromCentre) cy = Half(y0, y);
      span = 2880;
      break;
    case 2:
      // The same for a half below or above: a downward drag takes the arc from 0 to 2880.
      start = q < 2 ? 0 : 2880;
      if (ctrl) {
        start += 2880;
        cy = y;
        py = y0;
      }
      if (!fromCentre) cx = Half(x0, x);
      span = 2880;
      break;
    case 3:
      if (fromCentre) {
        // Each quadrant is 1440 wide and q counts in the direction of the angles, so the quarter
        // opens toward the pointer.
        start = q * 1440 + (ctrl ? 2880 : 0);
        if (ctrl) {
          cx = x, cy = y;
          px = x0, py = y0;
        }
      } else {
        // Here the centre sits on a corner of the dragged box that is neither the press point nor
        // the pointer. Without Ctrl the quarter is an upper one: dragging right and down puts the
        // centre at (x0, y) and the arc from 4320 to 5760.
        start = ((q == 0 || q == 2) ? 4320 : 2880) + (ctrl ? 2880 : 0);
        if ((q < 2 && !ctrl) || (q >= 2 && ctrl)) {
          cx = x0, cy = y;
          px = x, py = y0;
        } else {
          cx = x, cy = y0;
          px = x0, py = y;
        }
      }
      span = 1440;
      break;
    default:
      if (!fromCentre) {
        cx = Half(x0, x);
        cy = Half(y0, y);
      }
      break;
  }
  int32_t rx = std::abs(px - cx), ry = std::abs(py - cy);
  // Shift makes a circle of the larger radius. The centre stays, so the figure can reach beyond
  // the dragged box.
  if (shift) rx = ry = std::max(rx, ry);
  // Ctrl can push the start past a full turn: 4320 + 2880 becomes 1440. The end may still lie
  // beyond 5760.
  start %= 5760;
  EllipseOutline e;
  // LastEllipse accepts a stored record by the high byte of this value.
  e.kind = 0x0101;
  e.centreX = Clamp16(cx);
  e.centreY = Clamp16(cy);
  e.radiusX = ClampRadius(rx);
  e.radiusY = ClampRadius(ry);
  e.start = (int16_t)start;
  e.end = (int16_t)(start + span);
  e.rotation = 0;
  return e;
}

// An end at or before the start goes once round, as the rim does.
OutlineRecord EllipseOutlineRecord(const EllipseOutline& e, uint16_t style) {
  return ArcOutline(e.centreX, e.centreY, std::min<int32_t>(e.radiusX, kMaxEllipseRadius),
                    std::min<int32_t>(e.radiusY, kMaxEllipseRadius), e.start, e.end <= e.start ? e.end + 5760 : e.end,
                    e.rotation, style);
}

std::vector<ShapePoint> EllipseRim(const EllipseOutline& e, int32_t factor, bool pie, int32_t minSquaredSpacing) {
  int32_t start = e.start, end = e.end;
  if (end <= start) end += 5760;
  const bool whole = end - start >= 5760;
  // Centre and radii are multiplied by the same factor, so the rim comes out in the enlarged
  // coordinates throughout.
  const LongPoint centre = {e.centreX * factor, e.centreY * factor};
  const int32_t rx = std::min<int32_t>(e.radiusX, kMaxEllipseRadius) * factor;
  const int32_t ry = std::min<int32_t>(e.radiusY, kMaxEllipseRadius) * factor;
  // A rim the collector cannot hold at this spacing would stop short and be closed by a
  // chord: it is gathered again more thinly until the whole of it fits.
  int32_t spacing = std::max(minSquaredSpacing, 1);
  std::vector<ShapePoint> rim;
  for (;;) {
    rim = CollectArcPoints(rx, ry, start, end, e.rotation, centre, spacing, kRimPointCapacity);
    // A full collector is taken as a rim cut short. The spacing doubles on each round and is
    // capped at 65535, which guarantees that the loop ends.
    if ((int32_t)rim.size() < kRimPointCapacity || spacing >= 65535) break;
    spacing = std::min(spacing * 2, 65535);
  }
  // A whole ellipse must end on its first point; an open arc is left open.
  if (whole && rim.size() > 1 && (rim.back().x != rim.front().x || rim.back().y != rim.front().y))
    rim.push_back(rim.front());
  // The centre as last point turns the arc into a wedge once the outline is closed.
  if (pie && !whole && !rim.empty()) rim.push_back(ShapePoint{Clamp16(centre.x), Clamp16(centre.y)});
  return rim;
}

// The corners of the box round the ellipse, turned with it. The fifth repeats the first, so the
// four sides can be walked as pairs i and i + 1.
void EllipseBoxCorners(const EllipseOutline& e, ShapePoint corners[5]) {
  const int32_t cx = e.centreX, cy = e.centreY, rx = e.radiusX, ry = e.radiusY;
  const int32_t xs[4] = {cx - rx, cx + rx, cx + rx, cx - rx};
  const int32_t ys[4] = {cy - ry, cy - ry, cy + ry, cy + ry};
  for (int i = 0; i < 4; ++i) {
    int32_t x = xs[i], y = ys[i];
    // Converts sixteenths of a degree to hundredths: 1440 becomes 9000, a quarter turn.
    if (e.rotation != 0) RotatePoint(&x, &y, cx, cy, e.rotation * 100 / 16);
    corners[i] = ShapePoint{Clamp16(x), Clamp16(y)};
  }
  corners[4] = corners[0];
}

void ConnectToLastClick(int32_t* x, int32_t* y) {
  // ApplyLastPointConnect works on the global pointer position. The caller's point is lent to it
  // for the call and the real pointer put back afterwards.
  const LongPoint pointer = gCurrentPoint;
  gCurrentPoint = LongPoint{*x, *y};
  ApplyLastPointConnect(ToolEvents.modifiers, true);
  *x = gCurrentPoint.x, *y = gCurrentPoint.y;
  gCurrentPoint = pointer;
}

void StoreLastClick(int32_t x, int32_t y) { gLastClickPoint = ShapePoint{Clamp16(x), Clamp16(y)}; }

// ---- the point editors ----

bool PointNearSegment(ShapePoint p, ShapePoint q, int32_t x, int32_t y, int32_t zoom) {
  // The reach in picture pixels grows as the view shrinks: 3 from a zoom of 16 up, 6 at 8 and 12
  // at 4.
  const int32_t t = zoom > 15 ? 3 : 48 / std::max(zoom, 1);
  if (x < std::min(p.x, q.x) - t || x > std::max(p.x, q.x) + t || y < std::min(p.y, q.y) - t ||
      y > std::max(p.y, q.y) + t)
    return false;
  // For a level or upright segment the box test above is already exact.
  if (p.x == q.x || p.y == q.y) return true;
  // The distance to the line is cross / length. For (0, 0) to (3, 4) and the point (3, 0) that is
  // 12 / 5 = 2, a hit at a reach of 3. 64 bits hold the products of 16-bit coordinates.
  const int64_t a = (int64_t)p.y - q.y, b = (int64_t)q.x - p.x;
  const int64_t cross = std::llabs(a * x + b * y + (int64_t)p.x * q.y - (int64_t)q.x * p.y);
  const int64_t length = ISqrt((int32_t)std::min<int64_t>(a * a + b * b, INT32_MAX));
  return cross / std::max<int64_t>(length, 1) < t;
}

PolylineEd::PolylineEd(Kind kind, int32_t toolId, bool clamp) : kind_(kind), toolId_(toolId), clamp_(clamp) {
  const std::vector<ShapePoint> stored = LastShapePoints();
  // A figure of another tool is left alone and the editor stays without points.
  if (LastShapeToolId() != toolId || stored.empty()) return;
  switch (kind_) {
    case kEllipseEdit: {
      if (!LastEllipse(toolId, &ellipse_)) return;
      ellipse_.kind = 0x0101;
      // Rebuild writes five corners straight into this array, so it must have its size first.
      points_.resize(5);
      Rebuild();
      segments_ = 4;
      if (FitIntoPicture()) {
        const EdRect b = Bounds();
        ellipse_.centreX = Clamp16(((int64_t)b.left + b.right) / 2);
        ellipse_.centreY = Clamp16(((int64_t)b.top + b.bottom) / 2);
        Rebuild();
      }
      break;
    }
    case kBoxEdit:
      if (stored.size() < 3) return;
      // Eight handles and a closing copy. The record holds the four corners in order, so 0 and 2
      // are opposite ones.
      points_.resize(9);
      SetBoxCorners(stored[0].x, stored[0].y, stored[2].x, stored[2].y);
      segments_ = 8;
      rotationAllowed_ = false;
      // FitIntoPicture moves the points but not the box edges, which are therefore taken again
      // from the opposite corners 0 and 4.
      if (FitIntoPicture()) SetBoxCorners(points_[0].x, points_[0].y, points_[4].x, points_[4].y);
      break;
    default:
      points_ = stored;
      // A curve needs exactly four control points: a shorter record is filled up with its last
      // point, a longer one cut.
      if (kind_ == kBezierEdit) points_.resize(4, stored.back());
      segments_ = (int32_t)points_.size() - 1;
      FitIntoPicture();
      break;
  }
  ComputeCentre();
  ShowInfo(true);
}

EdRect PolylineEd::Bounds() const {
  // Without points the inclusive bounds are empty, each far edge one below the near one.
  EdRect b = {0, -1, 0, -1};
  if (!points_.empty()) BoundsOfPoints((int32_t)points_.size(), points_.data(), &b);
  return b;
}

void PolylineEd::ComputeCentre() {
  if (kind_ == kEllipseEdit) {
    centreX_ = ellipse_.centreX;
    centreY_ = ellipse_.centreY;
    return;
  }
  const EdRect b = Bounds();
  centreX_ = (b.left + b.right) / 2;
  centreY_ = (b.top + b.bottom) / 2;
}

bool PolylineEd::FitIntoPicture() {
  const vdatadef* p = gCurrentPicture;
  if (!p || points_.empty()) return false;
  const EdRect b = Bounds();
  // Only a figure wholly outside the picture is moved; one that still shows a single pixel column
  // stays where it is.
  if (b.right >= 0 && b.bottom >= 0 && b.left < p->width && b.top < p->height) return false;
  EdRect visible = {0, p->width - 1, 0, p->height - 1};
  if (TheToolHost.visiblePictRect) TheToolHost.visiblePictRect(&visible);
  // Brings the top-left of the figure's bounds to the top-left of the visible part, or of the
  // picture if the host supplies no visible area.
  const int32_t dx = visible.left - b.left, dy = visible.top - b.top;
  for (ShapePoint& q : points_) q = ShapePoint{Clamp16(q.x + dx), Clamp16(q.y + dy)};
  ellipse_.centreX = Clamp16(ellipse_.centreX + dx);
  ellipse_.centreY = Clamp16(ellipse_.centreY + dy);
  ComputeCentre();
  return true;
}

void PolylineEd::SetBoxCorners(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The corners are kept unsorted, so a drag may carry one edge across the other.
  boxX0_ = x0, boxY0_ = y0, boxX1_ = x1, boxY1_ = y1;
  Rebuild();
}

void PolylineEd::Rebuild() {
  if (kind_ == kEllipseEdit) {
    EllipseBoxCorners(ellipse_, points_.data());
  } else if (kind_ == kBoxEdit) {
    // The points run from corner 0 down the left side and round the box: even numbers are corners,
    // odd ones the middles of sides, and 8 repeats 0. DragPoint and Store rely on this numbering.
    const int32_t xm = (boxX0_ + boxX1_) / 2, ym = (boxY0_ + boxY1_) / 2;
    const int32_t xy[9][2] = {{boxX0_, boxY0_}, {boxX0_, ym}, {boxX0_, boxY1_}, {xm, boxY1_}, {boxX1_, boxY1_},
                              {boxX1_, ym},     {boxX1_, boxY0_}, {xm, boxY0_}, {boxX0_, boxY0_}};
    for (int i = 0; i < 9; ++i) points_[i] = ShapePoint{Clamp16(xy[i][0]), Clamp16(xy[i][1])};
  }
}

PolylineEd::PolylineEd(const std::vector<ShapePoint>& polygon) : kind_(kPolygonEdit), toolId_(kPolygonFigureTool), clamp_(false) {
  points_ = polygon;
  if (points_.size() >= 2 && (points_.back().x != points_.front().x || points_.back().y != points_.front().y))
    points_.push_back(points_.front());
  // Three vertices and the closing copy are the least a polygon can have; anything smaller leaves
  // the editor empty.
  if (points_.size() < 4) {
    points_.clear();
    return;
  }
  rotationAllowed_ = false;
  segments_ = (int32_t)points_.size() - 1;
  ComputeCentre();
  ShowInfo(true);
}

void PolylineEd::ShowInfo(bool newMode) {
  const uint32_t size = clamp_ ? kInfoSize : 0;
  if (newMode) {
    // A drag: the drag's kind (1 a point, 2 the whole figure, 3 a turn) with the pointer, or
    // the angle for a turn.
    const uint32_t drag = mode_ == kPoint ? 1 : mode_ == kMoveAll ? 2 : mode_ == kRotate ? 3 : 0;
    ResetInfoWindow(size | (mode_ == kNone ? kInfoPointer : drag + (mode_ == kRotate ? kInfoAngle : kInfoPointer)));
  }
  InfoMeasurements& m = CurrentInfoMeasurements();
  if (mode_ == kPoint || mode_ == kMoveAll) {
    ToolEvents.anchorX = press_.x, ToolEvents.anchorY = press_.y;
    UpdateInfoMeasurements();
  }
  if (mode_ == kRotate) {
    // The angle is shown against the direction of the stored rotation: a rotation of 1440 reads
    // 27000 hundredths.
    const int32_t turned = kind_ == kEllipseEdit
                               ? NormalizeAngle16(5760 - ellipse_.rotation) * 100 / 16
                               : NormalizeAngle100(36000 - NormalizeAngle100(LineAngle100(centreX_, centreY_, anchor_.x, anchor_.y) -
                                                                           LineAngle100(centreX_, centreY_, press_.x, press_.y)));
    m.angle = turned;
  }
  if (clamp_ && points_.size() > 4) {
    // Both bounds are inclusive, hence the added 1. Width and height share one value, the width in
    // the upper 16 bits.
    const int32_t w = std::abs(points_[4].x - points_[0].x) + 1, h = std::abs(points_[4].y - points_[0].y) + 1;
    m.size = (int32_t)((uint32_t)w << 16 | (uint32_t)h);
  }
  InvalidateInfoValues();
}

int32_t PolylineEd::HandleCount() const {
  // The closing copy is no handle of its own, since it is the same vertex as the first point.
  return (int32_t)points_.size() - (kind_ == kBoxEdit || kind_ == kEllipseEdit || kind_ == kPolygonEdit ? 1 : 0);
}

int32_t PolylineEd::SegmentUnderPointer() const {
  for (int32_t i = 0; i < segments_; ++i)
    if (PointNearSegment(points_[i], points_[i + 1], ToolEvents.rawPictX, ToolEvents.rawPictY, gViewScale)) return i;
  return -1;
}

bool PolylineEd::DeletePointUnderPointer() {
  // Five points are four vertices and the closing copy, so at least a triangle remains.
  if (kind_ != kPolygonEdit || points_.size() < 5) return false;
  const int32_t hit = HitTestPoint(HandleCount(), points_.data(), 0);
  if (hit < 0) return false;
  // Show draws only while the figure is hidden, so a change to the points is framed by Hide and
  // Show.
  Hide();
  points_.erase(points_.begin() + hit);
  // Without its first point the polygon closes on the next one.
  if (hit == 0) points_.back() = points_.front();
  if (automatic_) {
    // The anchors keep to their points; point 0 stays one.
    std::vector<int32_t> kept{0};
    for (int32_t a : anchors_)
      if (a != hit && a - (a > hit) > 0) kept.push_back(a - (a > hit));
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    anchors_ = kept;
  }
  segments_ = (int32_t)points_.size() - 1;
  current_ = -1;
  ComputeCentre();
  Store();
  Show();
  return true;
}

bool PolylineEd::InsertPointUnderPointer() {
  if (kind_ != kPolygonEdit) return false;
  const int32_t handle = HitTestPoint(HandleCount(), points_.data(), 0);
  if (handle >= 0) {
    // In automatic mode a vertex that is no anchor becomes one.
    if (!automatic_ || std::binary_search(anchors_.begin(), anchors_.end(), handle)) return false;
    Hide();
    // Inserted at its sorted place, because every lookup in anchors_ is a binary search.
    anchors_.insert(std::upper_bound(anchors_.begin(), anchors_.end(), handle), handle);
    current_ = -1;
    Show();
    return true;
  }
  const int32_t segment = SegmentUnderPointer();
  if (segment < 0) return false;
  Hide();
  points_.insert(points_.begin() + segment + 1, ShapePoint{Clamp16(ToolEvents.pictX), Clamp16(ToolEvents.pictY)});
  segments_ = (int32_t)points_.size() - 1;
  current_ = segment + 1;
  if (automatic_) {
    // Anchors behind the new vertex move up before it joins them: a point on segment 2 turns 0, 2,
    // 5 into 0, 2, 6 and then 0, 2, 3, 6.
    for (int32_t& a : anchors_) a += a > segment;
    anchors_.insert(std::upper_bound(anchors_.begin(), anchors_.end(), current_), current_);
  }
  ComputeCentre();
  Store();
  Show();
  return true;
}

void PolylineEd::Store() {
  switch (kind_) {
    case kPolygonEdit:
      // The record follows the editor, closing copy included.
      StoreLastShape(toolId_, (int32_t)points_.size(), points_.data());
      break;
    case kEllipseEdit:
      StoreLastEllipse(toolId_, ellipse_);
      break;
    case kBoxEdit: {
      // Only the corners are stored; the constructor derives the side handles again.
      const ShapePoint corners[4] = {points_[0], points_[2], points_[4], points_[6]};
      StoreLastShape(toolId_, 4, corners);
      break;
    }
    default:
      StoreLastShape(toolId_, (int32_t)points_.size(), points_.data());
      break;
  }
}

void PolylineEd::SetAnchors(const std::vector<int32_t>& anchors) {
  automatic_ = kind_ == kPolygonEdit;
  // The list must be in ascending order, as the searches expect.
  anchors_ = anchors;
}

int32_t PolylineEd::AnchorUnderPointer() const {
  const int32_t count = HandleCount();
  // Several vertices can lie under the pointer, so the search goes on past a plain one until it
  // finds an anchor.
  for (int32_t i = HitTestPoint(count, points_.data(), 0); i >= 0; i = HitTestPoint(count, points_.data(), i + 1))
    if (std::binary_search(anchors_.begin(), anchors_.end(), i)) return i;
  return -1;
}

void PolylineEd::ReplacePolygon(const std::vector<ShapePoint>& closed, const std::vector<int32_t>& anchors) {
  if (closed.size() < 4) return;
  Hide();
  points_ = closed;
  // Forces the closing copy to match, whatever the caller passed as last point.
  points_.back() = points_.front();
  anchors_ = anchors;
  segments_ = (int32_t)points_.size() - 1;
  mode_ = kNone;
  current_ = previousAnchor_ = nextAnchor_ = -1;
  ComputeCentre();
  Store();
  Show();
}

// Returns -1 when the press missed the figure and ended the edit, otherwise 0, also for presses
// that start no drag.
int32_t PolylineEd::OnPress(uint32_t modifiers, bool space) {
  if (!Loaded() || mode_ != kNone) return 0;
  if (automatic_) {
    if (HitTestPoint(HandleCount(), points_.data(), 0) < 0 && SegmentUnderPointer() < 0) {
      Hide();
      return -1;
    }
    // Only an anchor is dragged, and the outline is never moved as a whole.
    current_ = space ? -1 : AnchorUnderPointer();
    if (current_ < 0) return 0;
    mode_ = kPoint;
    previousAnchor_ = nextAnchor_ = -1;
    anchor_ = press_ = POINT{ToolEvents.pictX, ToolEvents.pictY};
    backup_ = points_;
    Hide();
    Show();
    return 0;
  }
  mode_ = kPoint;
  // Space wins over Ctrl. Below, grabbing a side moves the whole figure in either mode.
  if (space) mode_ = kMoveAll;
  else if ((modifiers & kToolModCtrl) && rotationAllowed_) mode_ = kRotate;
  current_ = HitTestPoint(HandleCount(), points_.data(), 0);
  if (current_ < 0) {
    current_ = SegmentUnderPointer();
    // A polygon's side takes a new vertex at the release instead, unless Space moves it.
    if (current_ >= 0 && kind_ == kPolygonEdit && !space) {
      mode_ = kNone;
      current_ = -1;
      return 0;
    }
    if (current_ >= 0) mode_ = kMoveAll;
  }
  if (current_ < 0) {
    // Nothing hit: the edit is accepted.
    mode_ = kNone;
    Hide();
    return -1;
  }
  anchor_ = press_ = POINT{ToolEvents.pictX, ToolEvents.pictY};
  // A right click restores these copies. Rotate and the ellipse drag also compute from them, so
  // rounding does not build up over the moves.
  backup_ = points_;
  savedEllipse_ = ellipse_;
  offsetX_ = offsetY_ = 0;
  ComputeCentre();
  ShowInfo(true);
  // The whole figure moving takes the hand.
  if (mode_ == kMoveAll) SetToolCursor(kMoveAllCursor);
  Hide();
  Show();
  return 0;
}

void PolylineEd::OnMouseMove() {
  if (mode_ == kNone) {
    // The pointer shows what a press would do.
    const int32_t handles = HandleCount();
    // The high bit of GetKeyState is set while the key is down.
    const bool space = (::GetKeyState(VK_SPACE) & 0x8000) != 0;
    int32_t cursor = 9;
    if (automatic_) {
      if (AnchorUnderPointer() >= 0) cursor = 18;
      else if (HitTestPoint(handles, points_.data(), 0) >= 0 || SegmentUnderPointer() >= 0) cursor = 49;
    } else if (HitTestPoint(handles, points_.data(), 0) >= 0) {
      cursor = space ? 5 : ((ToolEvents.modifiers & kToolModCtrl) && rotationAllowed_) ? 3 : 18;
    } else {
      for (int32_t i = 0; i < segments_; ++i)
        if (PointNearSegment(points_[i], points_[i + 1], ToolEvents.rawPictX, ToolEvents.rawPictY, gViewScale))
          cursor = 5;
    }
    SetToolCursor(cursor);
    return;
  }
  int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  // Shift keeps the drag horizontal or vertical from the press point.
  if (ToolEvents.modifiers & kToolModShift) {
    // The smaller movement is dropped: pressed at (10, 10) with the pointer at (14, 30), x goes
    // back to 10.
    if (std::abs(x - press_.x) < std::abs(y - press_.y)) x = press_.x;
    else y = press_.y;
  }
  if (x == anchor_.x && y == anchor_.y) return;
  // Old position minus new, so the functions below subtract these values to follow the pointer.
  const int32_t dx = anchor_.x - x, dy = anchor_.y - y;
  const bool hidden = HideTrackCursor();
  Hide();
  if (mode_ == kMoveAll) MoveAll(dx, dy);
  else if (mode_ == kRotate) Rotate(x, y);
  else DragPoint(dx, dy);
  anchor_ = POINT{x, y};
  Show();
  ShowInfo(false);
  // Shown again only if it was hidden here.
  if (hidden) ShowTrackCursor();
}

void PolylineEd::OnRelease() {
  if (mode_ == kNone) return;
  if (mode_ == kMoveAll) SetToolCursor(kPointEditorCursor);
  // The drag state is cleared before the redraw, so no handle is highlighted and the full polygon
  // appears.
  mode_ = kNone;
  current_ = previousAnchor_ = nextAnchor_ = -1;
  Store();
  Hide();
  Show();
  ShowInfo(true);
}

bool PolylineEd::OnRightButton() {
  if (mode_ == kNone) {
    // True means no drag was running and the figure is now hidden; false means a drag was undone
    // and the editor goes on.
    Hide();
    return true;
  }
  // A right click during a drag takes the figure back to where the drag began (a turn
  // included) and ends the drag.
  Hide();
  points_ = backup_;
  ellipse_ = savedEllipse_;
  if (kind_ == kBoxEdit) {
    // The box edges have no backup of their own and are read back from the restored corners.
    // Otherwise the next Rebuild would bring the abandoned shape back.
    boxX0_ = points_[0].x, boxY0_ = points_[0].y, boxX1_ = points_[4].x, boxY1_ = points_[4].y;
  }
  mode_ = kNone;
  current_ = previousAnchor_ = nextAnchor_ = -1;
  Show();
  return false;
}

void PolylineEd::DragPoint(int32_t dx, int32_t dy) {
  if (current_ < 0) return;
  const vdatadef* p = gCurrentPicture;
  if (clamp_ && p) {
    // A corner of a clamped rectangle never follows the pointer out of the picture.
    const int32_t x = std::clamp<int32_t>(anchor_.x - dx, 0, p->width - 1);
    const int32_t y = std::clamp<int32_t>(anchor_.y - dy, 0, p->height - 1);
    dx = anchor_.x - x;
    dy = anchor_.y - y;
    if (dx == 0 && dy == 0) return;
  }
  switch (kind_) {
    case kBoxEdit: {
      const int32_t mx = -dx, my = -dy;
      // A corner moves two edges, a side's middle one.
      switch (current_) {
        case 0: boxX0_ += mx, boxY0_ += my; break;
        case 4: boxX1_ += mx, boxY1_ += my; break;
        case 2: boxX0_ += mx, boxY1_ += my; break;
        case 6: boxX1_ += mx, boxY0_ += my; break;
        case 1: boxX0_ += mx; break;
        case 5: boxX1_ += mx; break;
        case 3: boxY1_ += my; break;
        case 7: boxY0_ += my; break;
        default: break;
      }
      Rebuild();
      break;
    }
    case kEllipseEdit: {
      // Sums the movement since the press, which is then applied to the saved corner.
      offsetX_ -= dx;
      offsetY_ -= dy;
      ShapePoint corners[5];
      EllipseBoxCorners(savedEllipse_, corners);
      const int32_t i = current_ % 4, o = (i + 2) % 4;
      const int32_t mx = corners[i].x + offsetX_, my = corners[i].y + offsetY_;
      const bool fromCentre = EllipseFromCentre.Get() != 0;
      int32_t cx = savedEllipse_.centreX, cy = savedEllipse_.centreY;
      if (!fromCentre) {
        // The opposite corner stays fixed. With centre (50, 50) and radii 20 and 10, dragging
        // corner (70, 60) to (80, 60) gives centre (55, 50) and radii 25 and 10.
        cx = (mx + corners[o].x) / 2;
        cy = (my + corners[o].y) / 2;
      }
      // The moved corner measured in the ellipse's own axes.
      int32_t ux = mx, uy = my;
      if (savedEllipse_.rotation != 0) RotatePoint(&ux, &uy, cx, cy, -savedEllipse_.rotation * 100 / 16);
      ellipse_.centreX = Clamp16(cx);
      ellipse_.centreY = Clamp16(cy);
      ellipse_.radiusX = ClampRadius(std::abs(ux - cx));
      ellipse_.radiusY = ClampRadius(std::abs(uy - cy));
      Rebuild();
      break;
    }
    default:
      // Looked up once per drag, at its first movement; press and release reset both to -1.
      if (automatic_ && previousAnchor_ < 0) {
        // The dragged anchor's neighbours, round the polygon: the last anchor comes before
        // the first, and the closing copy after the last.
        const auto at = std::lower_bound(anchors_.begin(), anchors_.end(), current_);
        if (at != anchors_.end() && *at == current_) {
          // With anchors 0, 3, 7 and ten points, dragging 0 gives the neighbours 7 and 3, and
          // dragging 7 gives 3 and the closing copy 9.
          previousAnchor_ = at == anchors_.begin() ? anchors_.back() : *(at - 1);
          nextAnchor_ = at + 1 == anchors_.end() ? (int32_t)points_.size() - 1 : *(at + 1);
        }
      }
      points_[current_] = ShapePoint{Clamp16(points_[current_].x - dx), Clamp16(points_[current_].y - dy)};
      // A closed polygon's first point and its closing copy are one vertex.
      if (kind_ == kPolygonEdit && current_ == 0) points_.back() = points_.front();
      break;
  }
  if (current_ < (int32_t)points_.size()) gLastClickPoint = points_[current_];
}

void PolylineEd::MoveAll(int32_t dx, int32_t dy) {
  const vdatadef* p = gCurrentPicture;
  if (clamp_ && p) {
    EdRect b = Bounds();
    OffsetRect(&b, -dx, -dy);
    const EdRect whole = {0, p->width - 1, 0, p->height - 1};
    // A clamped box may stick out of the picture, but a step that would take it out completely is
    // skipped.
    if (!RectsOverlap(&whole, &b)) return;
  }
  for (ShapePoint& q : points_) q = ShapePoint{Clamp16(q.x - dx), Clamp16(q.y - dy)};
  ellipse_.centreX = Clamp16(ellipse_.centreX - dx);
  ellipse_.centreY = Clamp16(ellipse_.centreY - dy);
  // The edges must move with the points, or the next Rebuild would put the box back.
  boxX0_ -= dx, boxX1_ -= dx, boxY0_ -= dy, boxY1_ -= dy;
}

void PolylineEd::Rotate(int32_t x, int32_t y) {
  // The turn since the press, measured about the centre from the press point to the pointer.
  const int32_t angle =
      NormalizeAngle100(LineAngle100(centreX_, centreY_, x, y) - LineAngle100(centreX_, centreY_, press_.x, press_.y));
  if (kind_ == kEllipseEdit) {
    // Hundredths become sixteenths: 9000 adds 1440. The remainder keeps the value within 16 bits.
    ellipse_.rotation = (int16_t)((savedEllipse_.rotation + angle * 16 / 100) % 5760);
    Rebuild();
    return;
  }
  for (size_t i = 0; i < points_.size(); ++i) {
    int32_t px = backup_[i].x, py = backup_[i].y;
    RotatePoint(&px, &py, centreX_, centreY_, angle);
    points_[i] = ShapePoint{Clamp16(px), Clamp16(py)};
  }
}

// ---- feedback ----

namespace {

// Picture point to the view position of its pixel's middle.
POINT ViewOf(int32_t x, int32_t y) {
  int32_t vx, vy;
  PictureToView(x, y, &vx, &vy);
  // Half a picture pixel in view units: 5 at a scale of 160.
  return POINT{vx + gViewScale / 32, vy + gViewScale / 32};
}

void InvertPolyline(const std::vector<ShapePoint>& points) {
  if (points.size() >= 2) DrawOutlinePolygon(PolylineOutline(points));
}

void GreenLine(ShapePoint a, ShapePoint b) {
  const ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, RGB(0, 255, 0)));
  // Declared after the pen and so destroyed before it: the old pen is selected again before this
  // one is deleted.
  const ScopedSelectObject keep(gViewDC, pen.Get());
  const POINT va = ViewOf(a.x, a.y), vb = ViewOf(b.x, b.y);
  ::MoveToEx(gViewDC, va.x, va.y, nullptr);
  ::LineTo(gViewDC, vb.x, vb.y);
}

}  // namespace

std::vector<ShapePoint> BezierCurvePoints(const std::vector<ShapePoint>& c) {
  std::vector<ShapePoint> out;
  if (c.size() < 4) return out;
  int32_t length = 0;
  // The curve is never longer than the lines through its control points, so their length as step
  // count gives steps of about a pixel or less on average.
  for (int i = 0; i < 3; ++i) length += HypotInt(c[i + 1].x - c[i].x, c[i + 1].y - c[i].y);
  const int32_t n = std::clamp(length, 4, 8000);
  for (int32_t i = 0; i <= n; ++i) {
    const double t = (double)i / n, u = 1 - t;
    const double x = u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x;
    const double y = u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y;
    const ShapePoint q = {Clamp16(std::lround(x)), Clamp16(std::lround(y))};
    // Neighbouring steps often round to the same pixel; repeats are dropped.
    if (out.empty() || out.back().x != q.x || out.back().y != q.y) out.push_back(q);
  }
  return out;
}

void PolylineEd::Draw() {
  if (!gViewDC || points_.empty()) return;
  switch (kind_) {
    case kBoxEdit: {
      EdRect r;
      // Where the corners give no rectangle, the line between them is drawn instead.
      if (RectFromPoints(&r, boxX0_, boxY0_, boxX1_, boxY1_)) {
        // The shape record is itself an outline record (a list of arcs and lines).
        ShapeRecord record;
        BuildRoundedRectShape(&r, clamp_ ? 0 : RectCorners.Get() * 8, &record);
        DrawOutlinePolygon(reinterpret_cast<const int16_t*>(&record));
      } else {
        InvertPolyline({points_[0], points_[4]});
      }
      break;
    }
    case kEllipseEdit:
      for (int i = 0; i < 4; ++i) GreenLine(points_[i], points_[i + 1]);
      DrawOutlinePolygon(EllipseOutlineRecord(ellipse_));
      break;
    case kBezierEdit:
      InvertPolyline(BezierCurvePoints(points_));
      GreenLine(points_[0], points_[1]);
      GreenLine(points_[2], points_[3]);
      break;
    default:
      InvertPolyline(ShownPolygon());
      break;
  }
  const int32_t handles = HandleCount();
  for (int32_t i = 0; i < handles; ++i)
    if (!automatic_ || std::binary_search(anchors_.begin(), anchors_.end(), i))
      DrawHandle(i == current_ && mode_ != kNone ? 4 : 0, points_[i].x, points_[i].y);
  // Hide repaints by these bounds, since the points may have changed by then.
  drawnBounds_ = Bounds();
}

std::vector<ShapePoint> PolylineEd::ShownPolygon() const {
  // While an anchor is dragged, the points between it and its two neighbours are left out, so
  // straight lines join them. points_ itself keeps them.
  if (!automatic_ || mode_ != kPoint || previousAnchor_ < 0 || current_ < 0) return points_;
  std::vector<ShapePoint> shown;
  const int32_t last = (int32_t)points_.size() - 1;
  if (current_ == 0) {
    shown.push_back(points_[0]);
    // Dragging anchor 0 keeps the stretch from the next anchor to the previous one. With anchors
    // 0, 3, 7 the points shown are 0, 3 to 7 and 0.
    for (int32_t i = nextAnchor_; i <= previousAnchor_ && i < last; ++i) shown.push_back(points_[(size_t)i]);
    shown.push_back(points_[0]);
  } else {
    // Dragging anchor 3 of the same list shows points 0, 3 and then 7 to the end.
    for (int32_t i = 0; i <= previousAnchor_; ++i) shown.push_back(points_[(size_t)i]);
    shown.push_back(points_[(size_t)current_]);
    for (int32_t i = nextAnchor_; i <= last; ++i) shown.push_back(points_[(size_t)i]);
  }
  return shown;
}

void PolylineEd::Show() {
  if (shown_ || !Loaded()) return;
  // The editing is an input from its first showing until the editor goes.
  input_.Begin();
  shown_ = true;
  Draw();
}

void PolylineEd::Hide() {
  if (!shown_) return;
  // Cleared before the repaint, so a Redraw during it does not draw the figure again.
  shown_ = false;
  // The picture is drawn again under the figure and its handles.
  const int32_t margin = (GetHandleSize() * 16 + gViewScale - 1) / std::max(gViewScale, 1) + 2;
  const EdRect& b = drawnBounds_;
  RepaintPictArea(b.left - margin, b.top - margin, b.right + margin, b.bottom + margin);
}

void PolylineEd::Redraw() {
  if (shown_) Draw();
}

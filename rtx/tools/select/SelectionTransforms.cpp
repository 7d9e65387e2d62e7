// The transforms of a selection: its handles' modes, the quads they drag, the numeric
// dialog, and taking a move or transform back.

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

int32_t SelectionTransformMode() { return SelectionExists() ? gSel.mode : 0; }

int32_t SelectionTotalAngle() { return SelectionExists() ? gSel.totalAngle : 0; }

int32_t SelectionRingRadius() { return SelectionExists() && gSel.mode == kRotateMode ? gSel.ringRadius : 0; }

bool SetSelectionTransformMode(int32_t command) {
  if (!SelectionExists() || !PictureUsable()) return false;
  gSel.mode = command;
  gSel.totalAngle = 0;
  const EdRect& r = gSel.region.rect;
  gSel.ringRadius = command == kRotateMode ? std::min(std::min(r.right - r.left + 1, r.bottom - r.top + 1) / 8, 30) : 0;
  RepaintRegion(WithHandles(gSel.region.rect));
  return true;
}

Quad SelectionQuad() {
  if (!gSel.transformed) return QuadOfRect(gSel.region.rect);
  Quad q = gSel.quad;
  for (int i = 0; i < 4; ++i) q.x[i] += gSel.dx - gSel.quadDx, q.y[i] += gSel.dy - gSel.quadDy;
  return q;
}

bool TransformSelectionToQuad(const Quad& quad) {
  if (!SelectionExists() || !PictureUsable()) return false;
  if (!gSel.lifted && !Lift(false)) return false;
  NoteTransformStep();
  if (!gSel.transformed) {
    // The untransformed pixels: every later transform maps them anew.
    FloatPixels source;
    source.width = gSel.baseRect.right - gSel.baseRect.left + 1;
    source.height = gSel.baseRect.bottom - gSel.baseRect.top + 1;
    const Plane t = TargetPlane(gSel.picture);
    source.bpp = t.Bpp();
    source.bits = t.bits;
    // The mask and transparency planes, and grey pictures, hold levels.
    source.grey = t.bits == 8 && t.blends;
    source.pixels = gSel.floating;
    source.mask = gSel.region.mask;
    gSel.source = std::move(source);
  }
  FloatPixels out;
  EdRect bounds;
  const vdatadef* p = gSel.picture;
  const bool indexed = gSel.source.bits == 8 && !gSel.source.grey;
  const int32_t colours = p->colourCount ? std::min<int32_t>((int32_t)p->colourCount, 256) : 256;
  if (!MapIntoQuad(gSel.source, quad, &out, &bounds, indexed ? p->palette : nullptr, indexed ? colours : 0)) return false;
  const EdRect old = gSel.region.rect;
  gSel.transformed = true;
  gSel.quad = quad;
  gSel.quadDx = gSel.dx;
  gSel.quadDy = gSel.dy;
  gSel.floating = std::move(out.pixels);
  gSel.region.mask = std::move(out.mask);
  gSel.region.rect = bounds;
  gSel.baseRect = bounds;
  OffsetRect(&gSel.baseRect, -gSel.dx, -gSel.dy);
  EdRect area = old;
  Grow(&area, bounds);
  Render(area);
  Grow(&gSel.touched, area);
  RepaintRegion(WithHandles(area));
  return true;
}

bool ApplyNumericTransform(int answer, int32_t width, int32_t height, int32_t angleDelta) {
  if (!SelectionExists()) return false;
  Quad q = SelectionQuad();
  const EdRect b = QuadBounds(q);
  const int32_t w0 = b.right - b.left + 1, h0 = b.bottom - b.top + 1;
  double cx, cy;
  QuadCentre(q, &cx, &cy);
  bool sized = false;
  if (answer == 1 && (width != 25600 || height != 25600)) {
    const int64_t w = (int64_t)w0 * width / 25600, h = (int64_t)h0 * height / 25600;
    if (w < 1 || h < 1 || w > 9999 || h > 9999) return false;
    q = ScaleQuad(q, cx, cy, width / 25600.0, height / 25600.0);
    sized = true;
  } else if ((answer == 2 || answer == 3) && (width != w0 || height != h0)) {
    if (width < 1 || height < 1 || width > 9999 || height > 9999) return false;
    q = ScaleQuad(q, b.left, b.top, (double)width / w0, (double)height / h0);
    // Fitting the picture puts the selection at its origin.
    if (answer == 2)
      for (int i = 0; i < 4; ++i) q.x[i] -= b.left, q.y[i] -= b.top;
    sized = true;
  }
  if (angleDelta != 0) {
    QuadCentre(q, &cx, &cy);
    q = RotateQuad(q, cx, cy, angleDelta);
  }
  if (!sized && angleDelta == 0) return false;
  // A result wholly off the picture comes to the picture's top-left corner.
  const EdRect nb = QuadBounds(q);
  const EdRect whole = PictureRect(gSel.picture);
  if (!RectsOverlap(&whole, &nb))
    for (int i = 0; i < 4; ++i) q.x[i] -= nb.left, q.y[i] -= nb.top;
  return TransformSelectionToQuad(q);
}

bool RunNumericTransform() {
  if (!SelectionExists() || !PictureUsable() || !TheToolHost.numericTransformDialog) return false;
  const EdRect b = QuadBounds(SelectionQuad());
  int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1, angle = 0;
  const int answer = TheToolHost.numericTransformDialog(&w, &h, &angle);
  if (answer == 0) return false;
  BeginTransformStep();
  const bool done = ApplyNumericTransform(answer, w, h, -angle);
  EndTransformStep();
  return done;
}

int32_t MoveToolHasSteps() {
  if (!SelectionLifted() || !dynamic_cast<PictSel*>(CurrentTool())) return 0;
  return (gSel.status & 1 ? 1 : 0) | (gSel.status & 4 ? 2 : 0);
}

namespace {

// The place before the last step and the place now change places: the step taken back,
// and it can be done again.
void TakeBackTransform() {
  EdRect area = gSel.region.rect;
  Grow(&area, gSel.saved.region.rect);
  ExchangePlace(gSel.saved);
  Render(area);
  Grow(&gSel.touched, area);
  RepaintRegion(gSel.mode ? WithHandles(area) : area);
  gSel.status = 4;
}

// The step taken back is done again, and can be taken back again.
void RedoTransform() {
  TakeBackTransform();
  gSel.status = 1;
}

// The floating pixels are accepted as they lie now (a filter changed them): they are what
// the next transform maps, and the handles give way to moving. A step to take back or to do
// again stays one: its place, too, keeps the pixels it shows as its own.
void AcceptTransform() {
  if (!gSel.lifted) return;
  const EdRect was = gSel.mode ? WithHandles(gSel.region.rect) : gSel.region.rect;
  gSel.mode = 0;
  gSel.ringRadius = 0;
  gSel.transformed = false;
  gSel.source = FloatPixels{};
  gSel.saved.transformed = false;
  gSel.saved.source = FloatPixels{};
  RepaintRegion(was);
  if (auto* tool = dynamic_cast<PictSel*>(CurrentTool())) tool->FollowMoveHints();
}

}  // namespace

bool ForwardCommandToMoveTool(MoveToolStep step) {
  const int32_t steps = MoveToolHasSteps();
  switch (step) {
    case MoveToolStep::kAsk:
      return steps != 0;
    case MoveToolStep::kAccept:
      if (!SelectionLifted() || !dynamic_cast<PictSel*>(CurrentTool())) return false;
      AcceptTransform();
      return true;
    case MoveToolStep::kTakeBack:
    case MoveToolStep::kDoAgain:
      if (!(steps & static_cast<int32_t>(step))) return false;
      if (step == MoveToolStep::kDoAgain) {
        RedoTransform();
        gSel.backAtLift = false;
      } else {
        // A filter that lifted the selection for itself taken back: the selection holds
        // again only what it took at the lift, and can still be filtered again by redo.
        gSel.backAtLift = gSel.saved.liftedForChange && gSel.cutOnMove;
        TakeBackTransform();
      }
      return true;
  }
  return false;
}

int32_t RotateDragAngle(const Quad& start, double px, double py, double pressX, double pressY, bool shift,
                        int32_t totalAngle) {
  double cx, cy;
  QuadCentre(start, &cx, &cy);
  int32_t angle = NormalizeAngle100(LineAngle100((int32_t)cx, (int32_t)cy, (int32_t)px, (int32_t)py) -
                                    LineAngle100((int32_t)cx, (int32_t)cy, (int32_t)pressX, (int32_t)pressY));
  // Shift: the whole turn since the rotate mode began ends on a multiple of the fixed
  // angle (sixteenths of a degree in the settings).
  const int32_t step = FixedRotationAngle.Get() * 100 / 16;
  if (shift && step > 0) {
    const int32_t total = totalAngle + angle;
    angle = (total + step / 2) / step * step - totalAngle;
  }
  return angle;
}

Quad DragQuad(int32_t mode, const Quad& start, int32_t corner, double px, double py, double pressX, double pressY,
              bool shift, bool* ok, int32_t totalAngle) {
  *ok = true;
  Quad q = start;
  const int32_t opposite = (corner + 2) % 4;
  switch (mode) {
    case kScaleMode: {
      // The opposite corner stays; the grabbed one follows the pointer. Shift, or a quad
      // that is no longer an upright rectangle, keeps the proportions by the smaller factor.
      const double ax = start.x[opposite], ay = start.y[opposite];
      const double sx = start.x[corner] - ax, sy = start.y[corner] - ay;
      double fx = std::fabs(sx) < 1e-9 ? 0 : std::fabs((px - ax) / sx);
      double fy = std::fabs(sy) < 1e-9 ? 0 : std::fabs((py - ay) / sy);
      const bool upright = start.x[0] == start.x[1] && start.x[2] == start.x[3] && start.y[0] == start.y[3] &&
                           start.y[1] == start.y[2];
      if (shift || !upright) fx = fy = std::min(fx, fy);
      // A factor of 0 or beyond 10,000 % is refused, as is a side under one pixel.
      const EdRect b = QuadBounds(start);
      const double w = (b.right - b.left + 1) * fx, h = (b.bottom - b.top + 1) * fy;
      if (fx <= 0 || fy <= 0 || fx > 100 || fy > 100 || w < 1 || h < 1) {
        *ok = false;
        return start;
      }
      return ScaleQuad(start, ax, ay, fx, fy);
    }
    case kRotateMode: {
      double cx, cy;
      QuadCentre(start, &cx, &cy);
      return RotateQuad(start, cx, cy, RotateDragAngle(start, px, py, pressX, pressY, shift, totalAngle));
    }
    case kSlideMode:
    case kTrapezoidMode: {
      // The grabbed corner moves along one side; sliding moves the side's other corner the
      // same way, a trapezoid the opposite way.
      const double dx = px - start.x[corner], dy = py - start.y[corner];
      const bool across = std::fabs(dx) >= std::fabs(dy);
      // Corners 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
      const int32_t partner = across ? 3 - corner : (corner ^ 1);
      const double sign = mode == kSlideMode ? 1 : -1;
      if (across) {
        q.x[corner] += dx;
        q.x[partner] += sign * dx;
      } else {
        q.y[corner] += dy;
        q.y[partner] += sign * dy;
      }
      break;
    }
    default:
      q.x[corner] = px;
      q.y[corner] = py;
      break;
  }
  *ok = QuadIsConvex(q);
  return *ok ? q : start;
}

void DrawTransformHandles() {
  if (!gViewDC || !SelectionExists() || !gSel.mode) return;
  const Quad q = SelectionQuad();
  ShapePoint corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = ShapePoint{(int16_t)std::lround(q.x[i]), (int16_t)std::lround(q.y[i])};
  DrawOutlinePolygon(PolylineOutline({corners[0], corners[1], corners[2], corners[3]}, true));
  // The rotate mode's ring, dotted, about the middle.
  if (const int32_t ring = SelectionRingRadius()) {
    double cx, cy;
    QuadCentre(q, &cx, &cy);
    DrawOutlinePolygon(ArcOutline((int32_t)std::lround(cx), (int32_t)std::lround(cy), ring, ring, 0, 5760, 0,
                                  kOutlineDotted));
  }
  DrawPointHandles(0, 4, corners);
}

void ForgetSelection() {
  StopOutline();
  FitLayerAfterLift();
  if (gSel.layerFloat) LayerLifted = 0;
  gSel = PictHold{};
  PublishEditState();
  SetPickedSelection(false);
}

void ForgetSelectionsOf(const vdatadef* picture) {
  if (!picture) return;
  if (gSel.picture == picture) ForgetSelection();
  ForgetSelectionPolygonOf(picture);
}

void DrawSelectionOutline() {
  if (!SelectionExists() || !gViewDC) return;
  RebuildFloatOutline();
  gSel.outline->SetPosition(gSel.region.rect.left, gSel.region.rect.top);
  gSel.outline->Draw();
}

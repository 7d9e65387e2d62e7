// The two-point shape tools: lines (65), rectangles (70) and ellipses (71). A drag shows the
// figure as an inverted outline; the release draws it with the current pen as one undo step.
// The paint bucket (72) fills the area of similar colour around a click in the paint colour;
// the colour picker (64) takes the colour under the pointer as the drawing colour.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/raster/Geometry.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PenDrawOp.h"

enum : int32_t {
  kLineTool = 65,
  kRectangleTool = 70,
  kEllipseTool = 71,
  kPaintBucketTool = 72,
  kColourPickerTool = 64,
};

// The outline points of the figure of a tool between two corners: two for a line, five
// (closed) for a rectangle, a closed ring for an ellipse inscribed in the rectangle.
std::vector<ShapePoint> TwoPointFigure(int32_t toolId, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

class TwoPointShape : public EdBase {
 public:
  explicit TwoPointShape(int32_t id);
  int32_t OnButton() override;
  void OnMouseMove() override;
  void DrawFeedback(const EdRect* rect) override;
  void Cancel() override;

 private:
  void DrawOutline();
  bool dragging_ = false;
  bool drawn_ = false;
  int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// One press is one fill and one undo step; a press where no region is found changes
// nothing and keeps no undo step. Ctrl-drags scroll.
class PaintBucket : public PenDrawOp {
 public:
  PaintBucket();
  bool BeginStroke() override;
};

// A press inside the picture takes its colour as the drawing and the paint colour (a
// palette picture: the index); the release goes back to the tool in force before, unless
// Shift was held at the press.
class ColorPickup : public PenDrawOp {
 public:
  explicit ColorPickup(int32_t returnId);
  bool BeginStroke() override;
  void EndStroke() override;
  bool IsInputActive() override { return true; }

 private:
  int32_t returnId_;
  bool picked_ = false;
  bool stay_ = false;
};

EdBase* MakeShapeTool(int32_t id);

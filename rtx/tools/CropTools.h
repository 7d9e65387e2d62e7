// Trimming and straightening: two figure tools whose figure is never drawn. Trimming (35,
// key T) crops the picture to a dragged rectangle; straightening (86) turns the picture so
// that a drawn line becomes level or upright. Both always open the figure's editor first,
// so that it can be adjusted before it is used.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/tools/ShapeTools.h"

enum : int32_t {
  kTrimmingTool = 35,
  kStraightenTool = 86,
};

// The crop rectangle of a rectangle with corners (x0, y0) and (x1, y1) in a picture of
// width x height, cut to the picture; false when it lies wholly outside.
bool TrimRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height, EdRect* out);

// The rectangle stays in its editor (kept inside the picture) until a press away from it,
// or Enter, crops every layer to it as one undo step; another tool or '.' throws it away.
class Trimming : public Vector {
 public:
  Trimming();
  int32_t OnButton() override;
  int32_t OnKey() override;
  // Prepares the crop rectangle from the figure (the crop follows at the release).
  void Commit() override;

 private:
  void Crop();
  bool ready_ = false;
  EdRect rect_ = {0, -1, 0, -1};
};

// The turn (hundredths of a degree, as the line's direction is measured) that brings the
// line from (x1, y1) to (x2, y2) level, or upright when it is steeper than 45 degrees; 0
// when it already is.
int32_t StraightenAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The line is drawn, adjusted in its editor, and a press away from it (or Enter) turns
// the picture; then the tool that was in force comes back.
class RefLine : public Vector {
 public:
  explicit RefLine(int32_t returnId);
  int32_t OnButton() override;
  int32_t OnKey() override;
  void Commit() override;
  void Cancel() override;

 private:
  void Straighten();
  int32_t returnId_;
  bool ready_ = false;
  ShapePoint from_ = {}, to_ = {};
};

EdBase* MakeCropTool(int32_t id);

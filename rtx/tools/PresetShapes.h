// The preset shapes (triangles, stars and the like) of RTXFRAME.INI and the tool (87) that
// draws one into a dragged box. A shape's points are in 1/4000 of the box: x from 0 (the
// first corner) to 4000 (the second), y from 0 to -4000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtx/raster/Geometry.h"
#include "rtx/tools/EdBase.h"

enum : int32_t { kPresetShapeTool = 87 };

struct PresetShape {
  std::vector<int32_t> x, y;
};

// The point list of a "POINT" value: the count, a space, then the points "%d,%d" separated
// by single spaces. The list ends at the first point that does not scan (the points before
// it are kept) and never holds more points than the value spells out, whatever the count
// claims.
PresetShape ParsePresetShape(const char* value);
// Section "DEFFRMAME" of the file (RTXFRAME.INI when path is empty): entries 1, 2, ...
// while "NAME%d" is not empty and "POINT%d" holds points.
std::vector<PresetShape> LoadPresetShapes(std::string path = std::string());
// The shape in the box from (x1, y1) to (x2, y2): point i is (x1 + w x_i / 4000, y1 + h
// (-y_i) / 4000) with w = x2 - x1 + 1, h = y2 - y1 + 1, computed in 64 bits and held to the
// 16-bit range; empty for a box of no width or height.
std::vector<ShapePoint> ScalePresetShape(const PresetShape& shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The preset-shape tool: a drag spans the box (Shift: a square, the centre setting: from
// the middle); the release draws the chosen shape (bits 16-30 of the setting at 167) with
// outline and fill as its low byte says, one undo step, stored as the last figure.
class SpPolyGet : public EdBase {
 public:
  SpPolyGet();
  int32_t OnButton() override;
  void OnMouseMove() override;
  void DrawFeedback(const EdRect* rect) override;
  int32_t QueryToolChange(int32_t command) override;
  void Cancel() override;

 private:
  std::vector<ShapePoint> Outline() const;
  void Invert();
  std::vector<PresetShape> shapes_;
  // Ctrl's hint while the tool lives, Shift's while a box is dragged.
  KeyHintPushes hints_;
  bool active_ = false, shown_ = false;
  int32_t ax_ = 0, ay_ = 0, x_ = 0, y_ = 0;
};

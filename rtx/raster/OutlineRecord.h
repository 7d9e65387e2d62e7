// Outline records: the one small format in which the tools describe the outlines they show
// on the view (their feedback) and the polygons they fill. A record is a run of 16-bit
// values. The first is the kind: the low byte the drawing style (solid, or dotted: every
// other picture pixel), the high byte the shape:
//   polyline  count, then count points (x, y) in picture coordinates; a closed shape
//             repeats its first point at the end;
//   arc       centre x, centre y, radius x, radius y, start and end angle (sixteenths of a
//             degree; 0 to 5760 is a whole ellipse) and the rotation, as DrawArc takes them;
//   list      count, then count offsets (in 16-bit units from the start of the list) of
//             the records it holds, drawn in order.
// The rounded-rectangle shape record (Geometry.h) is such a list.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/raster/Geometry.h"

enum : uint16_t {
  kOutlineSolid = 0x01,
  kOutlineDotted = 0x82,
  kOutlinePolyline = 0x000,
  kOutlineArc = 0x100,
  kOutlineList = 0x200,
};

using OutlineRecord = std::vector<int16_t>;

// A polyline of the points; closed repeats the first point at the end.
OutlineRecord PolylineOutline(const std::vector<ShapePoint>& points, bool closed = false,
                              uint16_t style = kOutlineSolid);
// The closed rectangle through two opposite corners (picture pixels, inclusive).
OutlineRecord RectOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t style = kOutlineSolid);
OutlineRecord ArcOutline(int32_t centreX, int32_t centreY, int32_t radiusX, int32_t radiusY, int32_t start,
                         int32_t end, int32_t rotation, uint16_t style = kOutlineSolid);
// The records one after the other in a list.
OutlineRecord ListOutline(const std::vector<OutlineRecord>& parts, uint16_t style = kOutlineSolid);

// Draws the record on the current view by inversion, so that drawing it again erases it:
// at 100 % and below a solid line is a thin line between the pixels' view positions; above
// 100 % every picture pixel of a line becomes a cell of the zoom; a dotted record inverts
// every other picture pixel at every zoom. Nothing without a view dc or a record.
void DrawOutlinePolygon(const int16_t* record);
inline void DrawOutlinePolygon(const OutlineRecord& record) {
  if (!record.empty()) DrawOutlinePolygon(record.data());
}
// The record with the drawing routines DrawOutlinePolygon set up (lists recursively).
void DrawOutlineRecord(const int16_t* record);

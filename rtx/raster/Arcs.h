// Elliptic arcs traced pixel by pixel: the one arc routine of the raster engine (the corner
// arcs of rounded rectangles) and of the figure tools (ellipses, halves, quarters, free arcs
// and pies, their rubber band and their drawing).
//
// Angles are in sixteenths of a degree (5760 a full turn), measured from the ellipse's own
// x axis toward +y (picture y grows down) as directions seen from the centre; the rotation
// turns the axes the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/core/base/Angles.h"
#include "rtx/raster/Geometry.h"

using ArcPlotRoutine = void (*)(int32_t x, int32_t y, void* context);

// Where DrawArc puts the arc's pixels. With a capacity the pixels are gathered as points:
// the first always, each further one only while the collector is not full and when its
// squared distance to the last stored point is at least `spacing`; the walk stops when the
// collector is full and `count` says how many were stored. With capacity 0 each pixel goes
// to `plot`.
struct PointCollector {
  uint16_t capacity = 0;
  uint16_t spacing = 1;  // minimum squared distance between stored points
  uint16_t count = 0;
  ShapePoint* points = nullptr;
  ArcPlotRoutine plot = nullptr;
  void* context = nullptr;
};

// Traces the arc of the ellipse with half axes rx, ry (before the rotation) around centre
// from start to end (an end before the start wraps round once; at most a full turn) as a
// 4-connected line of pixels, from the start's pixel to the end's (each found by a walk out
// from the centre along its direction, stopping on the rim or just inside it). A full turn
// goes round once and closes on its start pixel. Radii below 1 draw nothing. Answers the number of
// pixels handed on.
int32_t DrawArc(int32_t rx, int32_t ry, int32_t start, int32_t end, int32_t rotation, LongPoint centre,
                PointCollector* collector);

// The arc's pixels as points (at most capacity, spaced as PointCollector says).
std::vector<ShapePoint> CollectArcPoints(int32_t rx, int32_t ry, int32_t start, int32_t end, int32_t rotation,
                                         LongPoint centre, int32_t minSquaredSpacing, int32_t capacity);

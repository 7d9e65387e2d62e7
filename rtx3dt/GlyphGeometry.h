// The 2-D half of the 3-D text renderer's glyph work, free of OpenGL: a glyph's native
// outline becomes closed contours of cubic segments with outers clockwise and holes
// counter-clockwise, specks dropped; the contours become flattened face outlines with
// the outlines grown outwards for the edge band and the sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glf {

struct Point {
  float x;
  float y;
};
inline bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// A contour: the start point, then three points (control, control, end) a cubic segment;
// the last end point equals the start point.
using Contour = std::vector<Point>;

// One character cell is the outline font's 256 units times this scale.
constexpr float kOutlineScale = 0.01f;
constexpr float kCellSize = 2.56f;
// The Bezier constant of a quarter circle: the control outline lies k x width out.
constexpr float kQuarterCircle = 0.5522847498f;
// Contours narrower and lower than this are specks.
constexpr float kSpeck = 0.0256f;

// Parses a GGO_NATIVE outline (polygon records of type 24 with line, quadratic and
// cubic curve records) into contours in scene units; a record that runs past the buffer
// ends the parse. false when nothing could be read.
bool ParseNativeOutline(const uint8_t* data, size_t size, std::vector<Contour>* out);

// Signed area of a contour's control polygon (positive counter-clockwise, y up).
double SignedArea(const Contour& contour);
// Drops specks, then turns each contour so that contours inside an even number of others
// run clockwise (the font's outer orientation) and the others counter-clockwise.
void NormaliseContours(std::vector<Contour>* contours);

// Steps a segment is flattened into: 1 for a straight segment (its controls on the
// chord), 8 for a curve.
int SegmentSteps(const Point* segment);
// Steps of an edge band profile: 1 for the flat kind 2, else 8.
inline int ProfileSteps(int edgeKind) { return edgeKind == 2 ? 1 : 8; }

// The lock-step outlines of one contour: point i of each belongs together.
struct OffsetContour {
  std::vector<Point> face;     // the flattened glyph contour
  std::vector<Point> grown;    // moved outwards by the edge width
  std::vector<Point> control;  // moved outwards by kQuarterCircle x the edge width
};
// Flattens a contour and grows it by width. A corner whose angle is below about 66
// degrees gets a bevel (the face point twice, with both grown points); others a mitre.
OffsetContour OffsetOutline(const Contour& contour, float width);

struct Box {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool valid = false;
  void Add(Point p);
};

}  // namespace glf

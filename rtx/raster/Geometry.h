// The raster engine's geometry: shape records (polygons and rounded rectangles) and their
// outlines as points, point-list operations the tools share, picture areas, whole-image
// fills, turns and mirrors, the descriptions that let an image or a mask plane be worked
// on as a picture, 1-bit outlines of a plane, and the small adjustments made when another
// picture becomes current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"

// 16-bit points in picture coordinates (x, y pairs).
struct ShapePoint {
  int16_t x;
  int16_t y;
};
static_assert(sizeof(ShapePoint) == 4, "two 16-bit values");

// A plain polygon record: kind 1 and its points.
struct RectPolygon {
  int16_t kind;
  int16_t count;
  ShapePoint points[5];
};
static_assert(sizeof(RectPolygon) == 24, "kind, count and five points");

// The stored shape record of a rectangle with rounded corners (or a plain rectangle
// polygon), 16-bit words throughout.
#pragma pack(push, 1)
struct ShapeArcPart {
  int16_t kind;  // 0x101
  int16_t centreX, centreY, radiusX, radiusY;
  int16_t startAngle, endAngle;  // 1/16 degree
  int16_t zero;
};
struct ShapeLinePart {
  int16_t kind;  // 1
  int16_t count; // 2
  int16_t x1, y1, x2, y2;
};
struct ShapeCorner {
  ShapeArcPart arc;
  ShapeLinePart line;
};
struct ShapeRecord {
  int16_t kind;   // 0x201 rounded, 1 plain polygon
  int16_t parts;  // 8
  int16_t offsets[8];
  int16_t zero;
  ShapeCorner corners[4];
  uint8_t rest[246 - 22 - 4 * 28];
};
#pragma pack(pop)
static_assert(sizeof(ShapeArcPart) == 16 && sizeof(ShapeLinePart) == 12 && sizeof(ShapeCorner) == 28,
              "shape parts");
static_assert(sizeof(ShapeRecord) == 246, "the rounded-rectangle shape record is 246 bytes");
static_assert(offsetof(ShapeRecord, corners) == 22, "corner blocks start at byte 22");

// The point buffer a shape's outline is flattened into: 20,480 bytes.
constexpr int32_t kShapePointCapacity = 20480 / 4;

void MakeRectPolygon(RectPolygon* polygon, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Normalises the rectangle; returns the corner size used (0: a plain rectangle polygon).
int32_t BuildRoundedRectShape(const EdRect* rect, int32_t cornerSize, ShapeRecord* record);
// The closed outline of a shape record in points scaled by factor, at most capacity points
// (the outline is cut there, still closed); returns the count, 0 for an unknown kind.
int32_t ShapeOutlinePoints(const ShapeRecord* record, int32_t factor, ShapePoint* points,
                           int32_t capacity);

void BoundsOfPoints(int32_t count, const ShapePoint* points, EdRect* bounds);
// Bit 0 equal x, bit 1 equal y.
int32_t ComparePoints(ShapePoint a, ShapePoint b);
int32_t RemoveRepeatedPoints(int32_t count, ShapePoint* points);
int32_t SimplifyPolyline(int32_t count, ShapePoint* points, ShapePoint* out);

bool RectTouchesPicture(const EdRect* rect);
bool PointInPicture(int32_t x, int32_t y);
// The point lies on the inner side of all four edges of the quadrilateral.
bool PointInsideQuad(const ShapePoint* quad, int32_t x, int32_t y);

void FillImage(Colorpctldef* image, uint32_t value);
// A new image turned a quarter (AllocPicMem planes); null when memory is short.
Colorpctldef* RotateImage90(const Colorpctldef* image, bool counterClockwise);
int32_t MirrorImageRows(Colorpctldef* image);
int32_t FlipImageRows(Colorpctldef* image);
void DescribePictAsImage(Colorpctldef* image, const vdatadef* picture);
void DescribeImageAsPict(vdatadef* picture, const Colorpctldef* image);
void DescribeMaskAsImage(Colorpctldef* out, const Colorpctldef* image);
bool MaskHasAnyPixel(const Colorpctldef* image);
void ScaleMaskOpacity(Colorpctldef* image, int32_t percent);

// One destination row of a 1-bit outline: kind 0 the outer outline (unset pixels next to
// set ones), 1 the inner outline (set pixels next to unset ones).
void OutlineRow(const unsigned char* above, const unsigned char* row, const unsigned char* below,
                unsigned char* out, int32_t widthBits, int32_t kind);
void ProcessMaskRowsWithNeighbours(int32_t widthBits, int32_t rows, const unsigned char* plane,
                                   unsigned char* out, int32_t kind);
void ProcessMaskRowsWithWindow(int32_t widthBits, int32_t rows, const unsigned char* plane,
                               unsigned char* out);

// 16 for pictures of up to 4 bits, 128 for deeper ones.
int32_t SetFadeStepCount();
vdatadef* LimitFillModesToDepth(vdatadef* picture);
void SetupPictureFillColours(vdatadef* picture);
bool IsGroundColourLight();

// ---- shapes and lines drawn into the current picture ----

// Shape record flags of StrokePolylineWithPen and StampTipAlongPolyline.
enum : int32_t {
  kStrokeOutline = 0x1,
  kStrokeFill = 0x2,
  kStrokeAntiAliased = 0x4,  // the points are sub-sampled by the factor
  kStrokeSelfCrossing = 0x8,
};

// The sub-sampling factor (1, 3 or 5) and its weight divisor (1, 16 or 81).
int32_t ShapeAntiAliasDivisor();
// 1 for pictures that are neither 24-bit nor grey; else 3, or 5 at the higher quality;
// stored as the factor.
int32_t GetShapeAntiAliasLevel();
// The factor to draw a shape with: 1 unless shape anti-aliasing is on, the drawing colour
// is not a gradation and the pen allows it (a 1-bit or single-pixel tip, a solid brush).
int32_t PrepareShapeAntiAlias();
// The undo operation id the shape drawing opens its steps with (the current command).
void SetShapeCommandId(int32_t id);

void RenderShape(const ShapeRecord* record);
void StrokePolylineWithPen(int32_t flags, int32_t count, const ShapePoint* points);
void StampTipAlongPolyline(int32_t flags, int32_t count, const ShapePoint* points);
// The two strokes of an arrow head at points[0]: {points[0], end 1, points[0], end 2}, each
// of the length, at plus and minus half the arrow-head angle around the first segment.
void ArrowHeadSegments(const ShapePoint* points, ShapePoint* out, int32_t length);
// Strokes the points (sub-sampled by the factor) into a 1-bit work plane over the bounds and
// puts the resolved coverage into the picture; false when the work plane cannot be had.
bool StrokeAntiAliased(const EdRect* bounds, int32_t count, const ShapePoint* points);
// Resolves a sub-sampled 1-bit work plane into the current picture at (x, y) in the work
// record's key colour (color1) at the opacity.
void ApplyPenToAllAreas(const Colorpctldef* work, int32_t x, int32_t y, int32_t opacityPercent);

// The last click point, -1 when none.
extern ShapePoint gLastClickPoint;
// With Ctrl (modifier bit 8) or the view's connect flag: with Ctrl and a stored last click
// the current point becomes it; the current point is then stored as the last click; 1.
// Otherwise 0 and nothing changes.
int32_t ApplyLastPointConnect(uint32_t modifiers, bool connectFlag);

// ---- edit handles on the view ----

int32_t GetHandleSize();
// Picture point to the view position of its handle's top-left corner.
void HandleOrigin(int32_t* x, int32_t* y);
// flags bit 0: repaint the picture under the handle; else draw it (white inside, red with
// bit 2).
void DrawHandle(int32_t flags, int32_t x, int32_t y);
void DrawPointHandles(int32_t flags, int32_t count, const ShapePoint* points);
// Inverts the inside of the point's handle: twice restores the view.
void DrawPointHandleAt(int32_t x, int32_t y);
// The first point from start on whose hit square holds the view pointer position, or -1.
int32_t HitTestPoint(int32_t count, const ShapePoint* points, int32_t start);
// Sets the view cursor unless the mode is current; the mode when it was, else the previous.
int32_t SetToolCursor(int32_t mode);
// Redraws the picture rectangle on the view now (nothing when right or bottom is negative).
void RepaintPictArea(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The picture's edit plane as an image: the current layer's own planes unless the
// picture's planes are borrowed.
void DescribeEditPlaneAsImage(Colorpctldef* image, const vdatadef* picture);
// Fills the current picture (and its current layer) with the background colour; without
// keepMask the mask plane is cleared too.
void ClearPictureToBackground(bool keepMask);

// Font face names of text objects: one program-wide list.
struct FaceNameEntry {
  FaceNameEntry* next;
  uint8_t flags;
  char name[32];
};
FaceNameEntry* FindOrAddFaceName(const char* name, uint8_t flags);
// The distinct entries among the runs' faces in first-use order, null-terminated (the caller
// frees the array with FreeBlock); null when there is none.
FaceNameEntry** CollectUsedFaceEntries(int32_t runCount, FaceNameEntry* const* runFaces);

// The raster engine's geometry: shape records (polygons and rounded rectangles) and their
// outlines as points, point-list operations the tools share, picture areas, whole-image
// fills, turns and mirrors, the descriptions that let an image or a mask plane be worked
// on as a picture, 1-bit outlines of a plane, and the small adjustments made when another
// picture becomes current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/document/PictureRecord.h"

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
int32_t FadeStepCount();
vdatadef* LimitFillModesToDepth(vdatadef* picture);
void SetupPictureFillColours(vdatadef* picture);
bool IsGroundColourLight();

// Selection masks: floating images made from parts of the current picture (a rectangle,
// the inside of a polygon, the region of the colour under the pointer, everything outside
// a selection), with a mask restricted by the picture's selection mask and the current
// layer's transparency, trimmed to the part that holds content.
//
// A floating image's mask value 0 leaves a pixel out, 255 takes it in fully (the inverse
// of a picture's selection mask, where 255 protects).
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/document/Geometry.h"
#include "rtx/document/PictureRecord.h"

struct FloatImageRecord {
  Colorpctldef image;
  EdRect placement;  // inclusive, picture coordinates
};

constexpr unsigned kMsgNoWorkMemory = 10201;  // "作業メモリが確保できません。"

// Bit 0 of byte 696 of the program settings while the background layer is visible.
bool IsAllLayersSelection();
// The picture's pixels of the placement (clipped; on a layer cut to its opaque part).
bool CopyPictureRectToFloat(FloatImageRecord* f, const EdRect* placement, bool allLayers);
bool FloatSelectionWithMask(FloatImageRecord* f);
bool FloatPolygonArea(FloatImageRecord* f, int32_t count, const ShapePoint* points, bool trim);
// The region of the colour range under the pointer at (x, y).
bool SelectSameColourAtPointer(FloatImageRecord* f, int32_t x, int32_t y);
bool InvertFloatSelection(FloatImageRecord* f);
bool BuildFloatMask(FloatImageRecord* f, const EdRect* placement, bool freeOnEmpty);
bool TrimFloatToContent(FloatImageRecord* f, int32_t mode);
// mode 0 pixels other than the value, 1 those within the mask's content, 2 the mask alone;
// cuts the image in place and returns the bounds cut to.
bool TrimImageToContent(Colorpctldef* image, EdRect* bounds, uint32_t background, int32_t mode);
bool FindContentBounds(const Colorpctldef* image, EdRect* bounds, uint32_t value);
// Frees a floating image's planes.
void FreeFloatImage(FloatImageRecord* f);

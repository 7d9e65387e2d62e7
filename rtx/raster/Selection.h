// What the selection tools take from the picture: whether a selection samples the visible
// layers, the same-colour region under the pointer, the document mask merged into a lifted
// image's mask; and a floating image of a rectangle of the current picture, with a mask
// restricted by the picture's selection mask and the current layer's transparency, trimmed
// to the part that holds content.
//
// A floating image's mask value 0 leaves a pixel out, 255 takes it in fully (the inverse
// of a picture's selection mask, where 255 protects).
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"

struct FloatImageRecord {
  Colorpctldef image;
  EdRect placement;  // inclusive, picture coordinates
};


// Bit 0 of byte 696 of the program settings while the background layer is visible.
bool IsAllLayersSelection();
// The picture's pixels of the placement (clipped; on a layer cut to its opaque part).
bool CopyPictureRectToFloat(FloatImageRecord* f, const EdRect* placement, bool allLayers);
bool FloatSelectionWithMask(FloatImageRecord* f);
// The region of the colour range at (x, y) over the whole picture, with the same-colour
// settings' notches ("なめらかにする") and holes ("内側をとる") filled: a picture-sized 1-bit plane
// (rows of PlaneRowBytes(width, 1) bytes) with the bounds of what it holds in bounds; null
// when nothing is found or memory is short. The caller frees it with FreeBlock.
unsigned char* SameColourRegionPlane(int32_t x, int32_t y, EdRect* bounds);
bool BuildFloatMask(FloatImageRecord* f, const EdRect* placement, bool freeOnEmpty);
// mode 0 pixels other than the value, 1 those within the mask's content, 2 the mask alone;
// cuts the image in place and returns the bounds cut to.
bool TrimImageToContent(Colorpctldef* image, EdRect* bounds, uint32_t background, int32_t mode);
// Where the document mask and the image's mask (the image placed at (atX, atY)) both hold
// something, the image's mask takes the inverted document mask (8- or 1-bit masks).
void MergeMaskInverted(const vdatadef* p, Colorpctldef* image, int32_t atX, int32_t atY);
// Frees a floating image's planes.
void FreeFloatImage(FloatImageRecord* f);

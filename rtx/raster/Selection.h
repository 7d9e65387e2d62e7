// What the selection tools take from the picture: whether a selection samples the visible
// layers, the same-colour region under the pointer, and the document mask merged into a
// lifted image's mask. A lifted image's mask value 0 leaves a pixel out, 255 takes it in
// fully (the inverse of a picture's selection mask, where 255 protects).
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"

// Bit 0 of byte 696 of the program settings while the background layer is visible.
bool IsAllLayersSelection();
// The region of the colour range at (x, y) over the whole picture, with the same-colour
// settings' notches ("なめらかにする") and holes ("内側をとる") filled: a picture-sized 1-bit plane
// (rows of PlaneRowBytes(width, 1) bytes) with the bounds of what it holds in bounds; null
// when nothing is found or memory is short. The caller frees it with FreeBlock.
unsigned char* SameColourRegionPlane(int32_t x, int32_t y, EdRect* bounds);
// Where the document mask and the image's mask (the image placed at (atX, atY)) both hold
// something, the image's mask takes the inverted document mask (8- or 1-bit masks).
void MergeMaskInverted(const vdatadef* p, Colorpctldef* image, int32_t atX, int32_t atY);

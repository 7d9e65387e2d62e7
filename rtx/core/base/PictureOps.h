// Operations on RTXCOM3 picture records (Colorpctldef) that the retouch program keeps for
// itself: allocating and freeing the planes, thumbnails, copies, crops, quarter turns and
// trimming to the opaque area.
//
// Planes allocated here come from AllocZeroed and are freed with FreeBlock; planes from
// RTXCOM3's AllocPicMem are freed the same way (the library allocates through the
// program's allocator). Every allocating operation reports a memory shortage by its result
// and leaves the record it was given usable.
#pragma once

#include <cstdint>

#include "rtx/core/base/Angles.h"
#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

// (done, total): (0, total) before the first row, then (row, total) after each row.
using PictureProgress = void (*)(int32_t done, int32_t total);

// Strides and plane size from width, height and depth; the pixel plane and, with flag
// 0x1000, a mask plane (8 bits with 0x200, else 1). Null with both pointers cleared when
// either allocation fails.
Colorpctldef* AllocPictureBits(Colorpctldef* record);
// Frees both planes (each when present) and clears the pointers; harmless twice.
void FreePictureBits(Colorpctldef* record);
// Reduces the picture to width x height in new planes (mask too); null with the record
// unchanged when memory is short.
Colorpctldef* ThumbnailPictureBits(Colorpctldef* record, int32_t width, int32_t height);
// The destination gets the source's header and its own copy of the planes; false (the
// destination owning no planes) when memory is short.
bool CopyPicture(Colorpctldef* destination, const Colorpctldef* source);
// Copies the source rectangle (pixels, and the mask when the source has one) to the top-left
// corner of a destination the caller allocated with the source's depth and at least the
// rectangle's size.
bool CopyPictureRect(Colorpctldef* destination, const Colorpctldef* source, const EdRect* rect);
// A quarter turn: 9000 clockwise on the screen, 18000, 27000 counter-clockwise. For 9000 and
// 27000 the destination must have the source's height as width and width as height, else
// nothing is written and the result is false.
bool RotatePicture90(PictureProgress progress, Colorpctldef* destination,
                     const Colorpctldef* source, int32_t angle100);
// The bounds of the source's rectangle placed at (rect->left, rect->top) after rotating its
// corners about (0, 0) by the angle (1/100 degree); corners, when given, receive the four
// rotated corners (left, top), (left, bottom), (right, bottom), (right, top).
void RotatedRectBounds(int32_t angle100, const Colorpctldef* source, EdRect* rect,
                       LongPoint* corners);
// With an 8-bit mask whose non-zero area is smaller than the picture: the picture becomes
// that area and the placement moves with it. False when nothing changed.
bool TrimPictureToOpaque(EdRect* placement, Colorpctldef* record, uint32_t background);

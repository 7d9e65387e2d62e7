// The content of a plane: where the pixels that differ from a background lie, and the block
// move that places them elsewhere on the same plane (the canvas size, the selection's trim).
#pragma once
#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

// The bounds {left, right, top, bottom} of every pixel of plane inside area (the whole plane
// when none) that differs from background (a palette index, a bit, a mask value, or
// 0x00RRGGBB at 24 bits; stored blue, green, red). False, bounds untouched, when there is
// none. 1, 4, 8 and 24 bits a pixel.
bool FindContentBounds(const Colorpctldef& plane, uint32_t background, EdRect* bounds,
                       const EdRect* area = nullptr);

// Moves the source block of plane to target (same size as the source; may hang over any
// edge), filling what it leaves with background. Only the rows and columns that land inside
// the plane are written. 1, 8 and 24 bits a pixel. work: at least 2 source rows of bytes.
void MovePictureBlock(const Colorpctldef& plane, uint32_t background, EdRect target, EdRect source,
                      uint8_t* work, uint32_t workBytes);
constexpr uint32_t kBlockMoveWorkBytes = 102400;

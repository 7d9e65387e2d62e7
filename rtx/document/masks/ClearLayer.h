// Clearing the current layer, or the picture, to the background colour (the eraser chosen
// again while it is the current tool), as one undo step.
#pragma once

#include <cstdint>

#include "rtx/core/base/PictureRecord.h"

// After "削除します。よろしいですか？" (unless confirmations are off): nothing in the mask or
// transparency editing modes. The layer's planes as they were (or the picture's area) are
// kept for undo first; without memory for that nothing is cleared and "メモリが確保できま
// せん。" is shown. True when cleared.
bool ClearPictureOrLayer();
// What choosing the current tool again does: the eraser (75) clears and hands back to the
// tool used before it. True when the id has such an action.
bool OnToolChosenAgain(int32_t id);

// How the layer's planes are copied for undo (tests make it fail; null: the real copy).
using LayerPlaneCopier = bool (*)(Colorpctldef* destination, const Colorpctldef* source);
void SetLayerPlaneCopierForClear(LayerPlaneCopier copier);

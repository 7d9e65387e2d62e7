// A stroke on a layer smaller than the picture may go past the layer's edge: the layer's
// planes grow to take in the picture at the press, and once the stroke has ended the layer
// is cut to its old rectangle joined with the bounds of what the stroke left visible. The
// list installs both with the painting tools (LayerPlanes.h).
#pragma once

#include "rtx/core/base/PictureRecord.h"

// At a stroke's press, for the current picture: true when its current layer grew.
bool GrowLayerForStroke(vdatadef* picture);
// After the stroke: the layer cut to its content as one undo step (see LayerPlanes.h).
void FitLayerAfterStroke(vdatadef* picture);

// The current layer takes image (whose planes it then owns; image is cleared) at (x, y) in
// place of its planes, as one undo step that brings the old planes and place back. False,
// image left as it was, without a current layer of its own.
bool ReplaceCurrentLayerImage(vdatadef* picture, Colorpctldef* image, int32_t x, int32_t y);

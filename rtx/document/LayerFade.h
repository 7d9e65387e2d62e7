// The undo fader on a layer other than the background: the layer's last step (a filter, a
// stroke on its own planes, a stroke that grew it) is faded in the layer's pixel plane, and
// the fade is a layer step of its own.
#pragma once

#include <cstdint>
#include <vector>

class TWindow;
class VDefLayerList;
struct Colorpctldef;
struct PalletDef;
struct vdatadef;

// The picture's active selection as the fade's weights for a plane of the target's size whose
// top-left pixel lies at (left, top) of the picture: the mask's own value (255 where it
// protects, so the fade leaves the pixel), 255 off the picture. The target takes them as its
// 8-bit mask. False, the target unchanged, without an active selection.
bool TakeSelectionAsFadeWeights(const vdatadef* picture, int32_t left, int32_t top, Colorpctldef* target,
                                std::vector<uint8_t>* weights);

// The current layer is not the background and its last step can be faded: the step changed
// its planes and kept them at the size they have now.
bool CurrentLayerStepFadable(VDefLayerList* list);
// Runs the fader's dialog on the current layer; the document shows the layers composited
// again whenever its preview changes the pixels. False when there was nothing to fade.
bool FadeCurrentLayerStep(VDefLayerList* list, const PalletDef* palette, TWindow* parent);

// The undo fader on a layer other than the background: the layer's last step (a filter, a
// stroke on its own planes, a stroke that grew it) is faded in the layer's pixel plane, and
// the fade is a layer step of its own.
#pragma once

class TWindow;
class VDefLayerList;
struct PalletDef;

// The current layer is not the background and its last step can be faded: the step changed
// its planes and kept them at the size they have now.
bool CurrentLayerStepFadable(VDefLayerList* list);
// Runs the fader's dialog on the current layer; the document shows the layers composited
// again whenever its preview changes the pixels. False when there was nothing to fade.
bool FadeCurrentLayerStep(VDefLayerList* list, const PalletDef* palette, TWindow* parent);

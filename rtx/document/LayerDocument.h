// The Layer menu, the size commands and undo on the active image document: what the
// program's command routing calls. Each works on the picture of the active document
// window, which it makes the current picture first.
#pragma once

#include <cstdint>
#include <vector>

class TWindow;
class VDefData;
class VDefEditData;
class VDefLayerList;

// The image document of the active document window, or null.
VDefData* ActiveImageDocument();
// The editable documents whose picture the list layers.
std::vector<VDefEditData*> OwnersOf(const VDefLayerList* list);
// Whether the Layer menu command may run on the active document.
bool LayerMenuCommandAllowed(int32_t command);
// Its check mark: 208 while the current layer's transparent area is protected, 212 while
// only the current layer is shown; 0 otherwise.
bool LayerMenuCommandChecked(int32_t command);
// Runs it; a failure shows the message it carries (or 32763).
void RunLayerMenuCommand(int32_t command);
// Edit > Undo (redo false) and Redo on the active document.
void RunUndoCommand(bool redo);
bool UndoCommandAllowed(bool redo);
// The image size and canvas size dialogs on the active document.
void RunImageSizeCommand(TWindow* parent);
void RunCanvasSizeCommand(TWindow* parent);
// Whether the canvas size dialog may run on the active document: a picture that may change.
bool CanvasSizeCommandAllowed();
// The undo fader on the last pixel step of the active picture (24-bit and grey only).
bool UndoFaderAllowed();
void RunUndoFaderCommand(TWindow* parent);
// Sets what the layer lists and the size dialogs call to show their changes.
void InstallLayerDocumentHooks();

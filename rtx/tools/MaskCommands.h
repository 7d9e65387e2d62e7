// The Mask menu's stored-mask commands that work through a dialog: 179 (an image file read
// as a new stored mask), 180 (choose the mask to use from the list) and 182 (delete and
// rename masks). Each first ends the current tool's operation and, when the undo chain
// holds a mask step, clears the chain with message 10252. Window thread only.
#pragma once

class TWindow;
class VDefEditData;

enum : unsigned {
  kCmMaskLoad = 179,
  kCmMaskChoose = 180,
  kCmMaskEdit = 182,
};

// Runs 179, 180 or 182 for the document when the command is enabled; false for another
// command or a disabled one.
bool RunMaskListCommand(VDefEditData* document, unsigned command, TWindow* parent);

// The undo chain cannot take back a step across a change of the current mask: when it
// holds a mask step it is cleared, with message 10252.
void DropMaskUndo();

// The image open dialog titled "ﾏｽｸ挿入"; the chosen file becomes a new current stored mask
// under a progress "マスクの読み込み中..."; a failure shows its message.
void LoadMaskFromFile(VDefEditData* document, TWindow* parent);
void ChooseMaskFromList(VDefEditData* document, TWindow* parent);
void EditMaskList(VDefEditData* document, TWindow* parent);

// How 179 asks for a file (tests replace it; null restores the image open dialog): 1 with
// path (MAX_PATH) set.
using MaskFileChooser = int (*)(TWindow* parent, char* path, const char* title);
void SetMaskFileChooser(MaskFileChooser chooser);

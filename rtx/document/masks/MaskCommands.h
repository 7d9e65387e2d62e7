// The Mask menu's commands. Those that work through a dialog: 179 (an image file read as a
// new stored mask), 180 (choose the mask to use from the list) and 182 (delete and rename
// masks); each first ends the current tool's operation and, when the undo chain holds a
// mask step, clears the chain with message 10252. Then the toggles and mask edits the view
// routes to the mask handler (168-176, 181). Window thread only.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/RtxIds.h"

class TWindow;
class VDefEditData;
struct vdatadef;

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

// ---- the mask toggles and the mask edits the view routes here ---------------------------

// The mask-command handler of the views (installed at the program's start): runs a mask
// command on the active window's picture.
void HandleMaskCommand(int32_t command);
void InstallMaskCommands();
// Runs 168, 169, 174, 175 or 176 for the document's picture when enabled; the commands that
// work on a floating selection (170, 171, 181) do nothing while no selection tool holds one.
// False for a command it does not run.
bool RunMaskEditCommand(VDefEditData* document, unsigned command);

// The picture's mask overlay on or off (null: the current picture); the views show it at
// their next paint.
void ToggleMaskOverlay(vdatadef* picture = nullptr);
// The drawing mask on or off for the current picture; with flush the current tool first
// finishes what it draws.
void ToggleDrawingMask(bool flush);
// True when the picture has a mask plane, else gives it one as a new empty stored mask
// (false when that fails).
bool EnsureMaskPlane(VDefEditData* document);
// The tool used while the mask is edited directly: the hand, zoom and eraser stay, the
// painting tools are chosen again, any other tool gives way to the brush.
void ChooseMaskEditTool();

// A floating selection's rectangle (inclusive, picture coordinates) and its mask (null, or
// maskBits 1 or 8 with maskRowBytes a row, covering the rectangle from its top left).
struct FloatMaskSource {
  EdRect rect;
  const unsigned char* mask;
  int32_t maskBits;
  int32_t maskRowBytes;
};
// Merges the selection into the current picture's mask plane as one undo step: 170 adds,
// 171 removes, 181 sets everything and removes the selection. False when the rectangle
// misses the picture or there is no mask plane.
bool MergeSelectionIntoMask(int32_t command, const FloatMaskSource& source);
// Every pixel of the current picture of the colour (0x00RRGGBB for 24 bits, the level for
// grey, else the index) enters the mask (172) or leaves it (173). rangeSetting: the low 12
// bits a colour tolerance, the top 2 bits the range kind; a tolerance on 24-bit and grey
// pictures matches by colour range, else by equal value.
void MaskFromColour(int32_t command, uint32_t colour, uint16_t rangeSetting);

// The palette commands of the Tools menu on the current picture: single palette colours
// changed ("色変更", 241), the palette saved, loaded
// or deleted by name ("ファイル選択", 243), the free palette entries given colours ("色を
// 追加する", 246) and the picture's background colour ("画像の背景色", 245). Each change
// is one undo step of its command's id.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/core/base/PictureRecord.h"

// Whether the command may run on the current picture (documentWindow: an image document
// window is active, editable, and no layer is lifted).
bool PaletteMenuCommandEnabled(UINT id, bool documentWindow);
// Runs the command (the caller has ended the current tool's operation). The colour palette
// window is hidden meanwhile and shown again afterwards.
void PaletteCommand(UINT id, HWND parent);

void RunPaletteSetDialog(HWND parent);
// "色変更" (241): single palette colours, with preview and revert.
void RunPaletteColourDialog(HWND parent);
// The preview box's state when the colour dialog last closed.
extern bool gPaletteEditPreview;
// The palette's own change as an undo step of the command id: the corner 0..10 (or the
// whole plane) and the palette.
void BeginPaletteUndoStep(int32_t id, bool wholePlane);
void FillFreePaletteEntriesCommand();
void ChangeBackgroundColour(HWND parent);

// The black entries at the palette's end get the standard colours, spread over them from
// the first multiple of 16 among them; the lowest free entry stays black. Answers how many
// entries were free.
int FillFreePaletteEntries(vdatadef& picture);
// For every old palette entry the nearest entry of the picture's (new) palette.
void RemapPixelsToPalette(uint8_t table[256], const PalletDef* oldPalette, const vdatadef& picture);
// The black entries at the end of the palette (its colour count), counted backwards.
int TrailingBlackEntries(const vdatadef& picture);

// The floating tool windows while modal dialogs are open, and the program's shared fonts.
#pragma once
#include <windows.h>

// The tool windows register themselves (at most 11) so that modal dialogs can disable them.
bool RegisterToolWindow(HWND window);
void UnregisterToolWindow(HWND window);
// Shows every registered tool window without activating it, or hides them all (while the
// main frame is minimised).
void ShowToolWindows(bool show);
// The registered tool windows in slot order, empty slots skipped; returns how many.
int RegisteredToolWindows(HWND* out, int capacity);

// The tool palette (the palettes' first slot) while its window exists, else null: the
// document windows keep clear of it when it is docked at the client's left edge.
void SetCommandPaletteWindow(HWND window);
HWND CommandPaletteWindow();

// opening (false) or closing (true) of a modal dialog: the first opening disables every
// registered tool window and the last closing enables them again.
void SetToolWindowsModalState(bool closing);
int ModalDialogDepth();

// "ＭＳ Ｐゴシック" of 15 pixels (dialogs) and 12 pixels (plain windows), made on first use
// and deleted at the end of the program.
HFONT DialogFont();
HFONT SmallWindowFont();

// Grows the lists of up to 20 combo boxes of a dialog to show all their items.
void FitDialogComboLists(HWND dialog);

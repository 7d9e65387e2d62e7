// The floating tool windows while modal dialogs are open, and the program's shared fonts.
#pragma once
#include <windows.h>

// The tool windows register themselves (at most 11) so that modal dialogs can disable them.
bool RegisterToolWindow(HWND window);
void UnregisterToolWindow(HWND window);
// Shows every registered tool window without activating it, or hides them all (while the
// main frame is minimised).
void ShowToolWindows(bool show);
// The palettes are shown anew (hidden and shown again at once, which puts them on top of
// the display's own stacking under Wine, see ShowToolWindows) inside such a guard: that
// does not count as the palette coming to its place.
class ShowingToolWindowsAnew {
 public:
  ShowingToolWindowsAnew() { ++depth_; }
  ~ShowingToolWindowsAnew() { --depth_; }
  ShowingToolWindowsAnew(const ShowingToolWindowsAnew&) = delete;
  ShowingToolWindowsAnew& operator=(const ShowingToolWindowsAnew&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static int depth_;
};
// A registered tool window was shown, moved or sized (WM_WINDOWPOSCHANGED): the time it
// came to its place. Not while it is shown anew.
void NoteToolWindowPlaced(HWND window, const WINDOWPOS& change);
// A mouse button message of the message loop that the system gave to the frame at a place
// where one of its palettes lies on top now and already lay when the button was pressed
// (the palette hidden for a moment to be shown anew, or under the frame in the window order
// for a moment) goes to the palette, as the user clicked on it: to its window under the
// point, with the palette's activation answer, in client or non-client form as the point
// hits it. Whether it was turned round; a press the palette eats becomes WM_NULL.
bool RouteClickToToolWindowOnTop(MSG& msg);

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

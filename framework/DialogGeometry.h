// The arithmetic behind the dialogs' designed pixel size, their combo-box lists and the
// album program's placement, kept apart from the windows so that it can be checked with
// plain numbers.
#pragma once
#include <windows.h>

// A template control's rectangle (relative to the dialog's client origin, right and bottom
// as the platform gives them) rescaled for the system's dialog base units bx and by so that
// the control keeps the pixel size it was designed with. The result's width and height are
// counted as right - left + 1 and bottom - top + 1; a control less than 5 pixels wide or
// high comes out exactly 2 pixels wide or high.
RECT ScaleTemplateRect(const RECT& r, int bx, int by);

// The dialog's window size after its client area was rescaled the same way.
SIZE ScaleDialogSize(int width, int height, const RECT& client, int bx, int by);

// Grows the drop-down lists of up to maxCount combo boxes of a dialog to show every item:
// height + 1 + 18 per item, at most areaHeight; width + 1.
void GrowComboLists(HWND dialog, int maxCount, int areaHeight);
int GrownComboHeight(int windowHeight, int items, int areaHeight);

// The album program's usable area: the screen less the task bar on whichever side it lies.
RECT AlbumUsableArea(const RECT& screen, const RECT* taskBar);

// The album program's placement: cursor code 0x20000000 (or centre when cursor is null),
// centre code 0x40000000, anything else clamped into the area without tolerance.
void PlaceAlbumWindow(int& x, int& y, int width, int height, const RECT& area,
                      const POINT* cursor);

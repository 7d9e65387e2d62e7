// What the setup pages do with their list boxes and drop-down lists: items that carry a
// number, chosen by that number, and a frame file's shown name.
#pragma once
#include <windows.h>

#include <string>

namespace prnlists {
// Adds an item with its data (combo: a drop-down list, else a list box).
void AddString(HWND list, bool combo, const std::string& text, LPARAM data);
// Selects the item that carries the data; answers its position or -1.
int SelectByData(HWND list, bool combo, LPARAM data);
// The data of the selected item, -1 without one.
LPARAM SelectedData(HWND list, bool combo);
// A path's file name without folder and extension.
std::string FileTitle(const std::string& path);
// A direction list of a position correction: the negative and the positive direction,
// the one of the value's sign chosen.
void FillDirections(HWND combo, const char* negative, const char* positive, int value);
// The correction a direction list and a size make: negative for the first direction.
int SignedValue(HWND combo, int size);
}  // namespace prnlists

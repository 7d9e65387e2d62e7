// The colour an image window fills around its picture: black, or grey in the grey
// scheme, and dark grey for a window that is not the active one. The framework's pane
// paints the same fill in the one-shot mode so the picture sits on one plain ground.
#pragma once
#include <windows.h>

COLORREF PictureSurroundColour(bool activeWindow);

// The one-shot colours of a window's children (retouch build): edit fields and lists keep
// the platform's colours, so that what the user types stays readable; every other child
// draws white text on a transparent ground over the brush. The dialogs and the retouch
// program's floating palettes answer WM_CTLCOLOR... with it.
#pragma once
#include <windows.h>

// Null: the default colours (also without a brush).
HBRUSH OneShotChildColours(HDC dc, UINT ctlType, HBRUSH brush);

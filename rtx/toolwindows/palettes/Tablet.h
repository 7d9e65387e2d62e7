// The pen tablet: the tablet library ("wintab32") is loaded at run time and its functions
// are bound by ordinal. Without the library the pens draw without pressure.
#pragma once

// Loads the library once; true when it is loaded.
bool LoadWintab();
// True when the library was loaded (loaded at the first question when nobody asked before).
bool IsWintabLoaded();

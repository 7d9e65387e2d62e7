// The View menu's palette commands and the palettes' place in the program's life: which
// palettes open with a menu mode, what the tools and the status bar are told.
#pragma once
#include <windows.h>

class TWindow;

// 10031 park (F2), 10033 information window, 10039 layer palette, 10040 default places.
bool IsPaletteCommand(UINT id);
bool IsPaletteCommandEnabled(UINT id);
int PaletteCommandCheck(UINT id);  // 1 checked, 0 not, -1 none
void RunPaletteCommand(UINT id, HWND frame);

// After the menu mode is set (and when a one-shot run ends): the tool palette rebuilt for
// the mode, the layer palette in the full menu when it was open, the information window
// when it was open. A one-shot run shows the dark menu palette only.
void ShowPalettesForMenuMode(int menuMode);
// The tools reach the tool palette and the status bar's key hints through these.
void InstallPaletteHooks(void (*statusTexts)(const char*, const char*, const char*));

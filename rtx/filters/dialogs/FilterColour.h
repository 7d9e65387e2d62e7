// The colour chooser the filters open (their colour buttons, a plug-in's request for a
// colour). The program installs its own chooser; until then the platform's dialog serves.
#pragma once

#include <windows.h>

#include <cstdint>

// Answers the chosen colour as 0xRRGGBB, or -1 when cancelled; the chooser opens beside the
// anchor (a colour button) when there is one.
using FilterColourChooser = int64_t (*)(HWND owner, uint32_t rgb, const char* title, int helpId, HWND anchor);
// null puts the platform's dialog back.
void SetFilterColourChooser(FilterColourChooser chooser);
int64_t ChooseFilterColour(HWND owner, uint32_t rgb, const char* title, int helpId, HWND anchor);

// The colour chooser the filters open (their colour buttons, a plug-in's request for a
// colour). The program installs its own chooser; until then the platform's dialog serves.
// Likewise the gradation chooser of the dialogs' gradation buttons, which has no stand-in.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/raster/FillEngine.h"

// Answers the chosen colour as 0xRRGGBB, or -1 when cancelled; the chooser opens beside the
// anchor (a colour button) when there is one.
using FilterColourChooser = int64_t (*)(HWND owner, uint32_t rgb, const char* title, int helpId, HWND anchor);
// null puts the platform's dialog back.
void SetFilterColourChooser(FilterColourChooser chooser);
int64_t ChooseFilterColour(HWND owner, uint32_t rgb, const char* title, int helpId, HWND anchor);

// True with the chosen gradation in gradation; false (gradation untouched) when cancelled
// or while the program has installed no chooser.
using FilterGradationChooser = bool (*)(HWND owner, GradationDef& gradation);
void SetFilterGradationChooser(FilterGradationChooser chooser);
bool ChooseFilterGradation(HWND owner, GradationDef& gradation);

// The host side of the filter plug-in interface: fills the filter record for the target,
// calls the plug-in's entry with its selectors in order, hands out and takes back the
// image rectangles the plug-in asks for (advanceState), and answers its callbacks
// (abort test, progress, buffers, handles, pixel display, resampling, colour services).
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/plugins/PSFilterManager.h"
#include "rtx/raster/PixelEngines.h"

// Runs the plug-in on the target (backup: its unfiltered pixels, same layout); true when
// every selector succeeded. A plug-in's own Cancel (a non-zero parameters or prepare
// result) is a failure: nothing was filtered.
bool RunPluginProc(PSFilterProc* proc, Colorpctldef* target, const uint8_t* backup, HWND parent,
                   FilterProgress progress);

// The colour chooser the colour services open ("ﾌﾟﾗｸﾞｲﾝ ｶﾗｰ選択"): false when cancelled.
// colour is 0x00BBGGRR both ways. Null restores the platform's colour dialog.
using PluginColorPicker = bool (*)(COLORREF* colour, const char* title, int context);
void SetPluginColorPicker(PluginColorPicker picker);

// The filter class of the plug-ins (filters 58 and up).
class PhotoshopPlugin : public FilterClass {
 public:
  PhotoshopPlugin(int32_t pluginIndex, Colorpctldef* target, PalletDef* palette, void* backup)
      : FilterClass(target, palette, backup), pluginIndex(pluginIndex) {}
  int32_t RunDialog(HWND parent) override {
    parentWindow = parent;
    return 1;
  }
  int32_t Apply(FilterProgress progress) override;
  bool HandlesMask() const;

  int32_t pluginIndex;
  HWND parentWindow = nullptr;
};

// Makes the plug-ins the filters 58 and up (list and maker).
void InstallPluginHost();

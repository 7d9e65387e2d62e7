// The tone curve: four 256-entry tables (red, green, blue, luminance). A 24-bit pixel goes
// through its channel tables, then through YCbCr where the luminance table maps Y, and
// back; an 8-bit grey pixel through the luminance table. The tables are drawn in the
// dialog's curve editor and kept by name in the presets file. Also run by the command
// line's letter T.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterToneCurve = 3240;

// The component and the tables the last confirmed dialog left, for the program's run
// (tables null until then).
extern int32_t LastToneComponent;
extern uint8_t* LastToneTables;

void IdentityToneTables(uint8_t* tables);
// The per-pixel mapping of the whole picture (24-bit or 8-bit; others untouched) from
// source into destination of the same geometry; 1 done, 0 stopped.
int32_t ApplyToneTables(const uint8_t* tables, const Colorpctldef* source, Colorpctldef* destination,
                        FilterProgress progress);

class ToneCurve : public FilterClass {
 public:
  ToneCurve(Colorpctldef* target, PalletDef* palette, void* backup);
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  int32_t component;
  uint8_t tables[1024];
};

// Colour variations: around the current state of the picture, candidates one step greener,
// yellower, more cyan, redder, bluer, more magenta, brighter and darker; each click on a
// candidate adds its step to a per-channel offset table indexed by the pixel's level, and
// the filter adds the offsets to every pixel. The steps' size and the part of the tone
// range they act on are kept for the program's run. Also run by the command line's V.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterColorVariation = 4270;

// Tone ranges: 0 whole picture, 1 bright parts, 2 middle parts, 3 dark parts.
// Kinds: 0 blue, 1 green, 2 red, 3 all channels.
using VariationTable = int32_t[3][256];  // rows blue, green, red

extern int32_t VariationAmount;  // 1 .. 127, 32 at start
extern int32_t VariationRange;   // 0 at start

void AddVariationStep(int32_t range, int32_t kind, int32_t amount, bool grey, VariationTable& table);
// From the source pixels (the destination's geometry) into destination; 1 done, 0 stopped.
int32_t ApplyVariationTable(const VariationTable& table, const uint8_t* source, Colorpctldef* destination,
                            FilterProgress progress);

class RDialog;
// Where candidate i of the variations dialog's colour (control 0) or brightness (1) cells
// lies in its control's client area; empty for another dialog.
RECT VariationCellRect(RDialog* dialog, int control, int i);

class ColorVariation : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // One step of the kind, plus (direction 1) or minus (0) the amount, at the filter's range.
  void AddStep(int32_t kind, int32_t direction);

  int32_t amount = 32;
  int32_t range = 0;
  VariationTable table{};
};

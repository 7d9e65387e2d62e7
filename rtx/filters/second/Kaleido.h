// The kaleidoscope: a region marked on the picture is made into a tile by one of nine
// tilings, the tile may be flipped and reduced, and the picture is covered with copies of
// it, blended with the unchanged picture by a transparency; or the tile goes to the
// clipboard and the picture stays. 24-bit pictures of at least 40 x 40.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/second/KaleidoTilings.h"

constexpr int32_t kFilterKaleido = 4410;

class Kaleido : public FilterClass {
 public:
  Kaleido(Colorpctldef* target, PalletDef* palette, void* backup);
  ~Kaleido() override = default;
  int32_t RunDialog(HWND parent) override;
  // 1 covered; 0 stopped, failed, or the tile went to the clipboard.
  int32_t Apply(FilterProgress progress) override;

  // Covers destination with the tile, its top-left pixel at the origin, blended by the
  // transparency with source (the destination's layout). 1, or 0 when stopped.
  int32_t TilePicture(FilterProgress progress, const uint8_t* source, Colorpctldef* destination, int32_t originX,
                      int32_t originY, const Colorpctldef* tile) const;
  bool CopyTileToClipboard(const Colorpctldef* tile) const;

  uint8_t restored = 0;
  uint8_t copyToClipboard = 0;
  int32_t transparency = 0;  // 0 .. 100 percent
  int32_t overlap = 0;       // 0 .. 50 percent
  int32_t reduction = 100;   // 10 .. 100 percent
  int32_t kind = 0;          // 0 .. 8
  int32_t flips = 0;         // bit 0 left-right, bit 1 top-bottom
  KSPoint regionPoints[5]{};
  KSPoint trimmingPoints[5]{};
};

// The settings kept for the run from the last OK (nothing before the first) and the size
// of the picture they were made on; the test resets them.
void ForgetKaleidoSettings();

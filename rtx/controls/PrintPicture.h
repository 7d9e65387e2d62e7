// Sends a picture to a printer's device context: in one piece while its pixel data stay
// below 2 MiB, else in bands of single source rows, each scaled in a buffer no larger than
// the drawn part of one band, so the driver never receives a large bitmap at once.
#pragma once
#include <windows.h>

#include "rtx/controls/PrintLayout.h"
#include "rtxcom3/rtxcom3.h"

constexpr uint32_t kWholePictureLimit = 0x200000;
inline bool UsesRowBands(uint32_t imageBytes) { return imageBytes >= kWholePictureLimit; }

// Draws the picture (1, 8 or 24 bits, rows top down) into destination, limited to clip.
// False when a drawing call fails, memory is short or the depth is not one of those.
bool StretchPictureToDC(HDC dc, const Colorpctldef& picture, const PalletDef* palette,
                        const PrintRect& destination, const PrintRect& clip, bool rowBands);

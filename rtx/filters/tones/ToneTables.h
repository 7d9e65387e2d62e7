// The lookup engine of the tone filters (gamma, levels): four 256-entry tables, red,
// green, blue and luminance. A grey picture goes through the luminance table only; a
// 24-bit pixel goes through its channel tables, then its luminance (YCbCr) through the
// luminance table and back to RGB, clamped.
#pragma once

#include <cstdint>

#include "rtx/raster/PixelEngines.h"
#include "rtxcom3/rtxcom3.h"

using ToneTable = uint8_t[256];

// Maps the picture's rows from source (sourceRowBytes apart, the same width and bits) into
// the picture's own pixels; source may be the picture's own plane. The rows are shared out
// by RunRowBands (its progress and stop); 0 when stopped, 1 done.
int32_t MapToneTables(const ToneTable* tables, const Colorpctldef* picture, const uint8_t* source,
                      int32_t sourceRowBytes, FilterProgress progress);

// The preview of a tone filter in the extended dialog: the visible region stepped by the
// zoom into the preview, then mapped in place.
void PreviewToneTables(const ToneTable* tables, const Colorpctldef* source, const FilterRect* visible,
                       Colorpctldef* preview, int32_t zoom);

// Sets a table to the identity.
void IdentityToneTable(ToneTable table);

#include "rtx/filters/tones/ToneTables.h"

#include "rtx/core/base/ColorModels.h"

int32_t MapToneTables(const ToneTable* tables, const Colorpctldef* picture, const uint8_t* source,
                      int32_t sourceRowBytes, FilterProgress progress) {
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  if (ReportFilterProgress(progress, 0, height)) return 0;
  const uint8_t* lum = tables[3];
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = source + (size_t)y * sourceRowBytes;
    uint8_t* d = picture->pixels + (size_t)y * picture->rowBytes;
    if (picture->bits == 24) {
      for (int32_t x = 0; x < width; ++x, s += 3, d += 3) {
        int32_t t[3] = {tables[0][s[2]], tables[1][s[1]], tables[2][s[0]]};
        RgbToYCbCr(t);
        t[0] = lum[t[0] < 0 ? 0 : t[0] > 255 ? 255 : t[0]];
        YCbCrToRgb(t);
        d[0] = (uint8_t)t[2];
        d[1] = (uint8_t)t[1];
        d[2] = (uint8_t)t[0];
      }
    } else if (picture->bits == 8) {
      for (int32_t x = 0; x < width; ++x) d[x] = lum[s[x]];
    }
    if (ReportFilterProgress(progress, y, height)) return 0;
  }
  return 1;
}

void PreviewToneTables(const ToneTable* tables, const Colorpctldef* source, const FilterRect* visible,
                       Colorpctldef* preview, int32_t zoom) {
  CopyPreviewRect(source, visible, preview, zoom);
  MapToneTables(tables, preview, preview->pixels, preview->rowBytes, nullptr);
}

void IdentityToneTable(ToneTable table) {
  for (int i = 0; i < 256; ++i) table[i] = (uint8_t)i;
}

/*
 * Converts colours between RGB and HSV, HLS, YCbCr or inverted RGB in integer arithmetic, and
 * builds standard palettes on top of the HSV conversion. The in-place converters that mix channels
 * copy the triple to locals first, because the results overwrite the inputs. The two function
 * pointers are shared state switched as a pair, so a colour goes out and back through the same
 * model. Divisions truncate, so a round trip can come back a step off.
 */
#include "rtx/core/base/ColorModels.h"

#include "rtx/core/base/PictureRecord.h"

ColorTripleConverter gColorModelToRgb = HsvToRgb;
ColorTripleConverter gRgbToColorModel = RgbToHsv;

void SelectColorModelConverters(int32_t colourModel) {
  if (colourModel == 0) {
    gColorModelToRgb = HsvToRgb;
    gRgbToColorModel = RgbToHsv;
  } else if (colourModel == 1) {
    gColorModelToRgb = InvertRgbTriple;
    gRgbToColorModel = InvertRgbTriple;
  }
}

// Its own inverse, since 255 - (255 - v) = v; that is why one function can serve both directions.
void InvertRgbTriple(int32_t* t) {
  for (int i = 0; i < 3; ++i) t[i] = 255 - t[i];
}

void HsvToRgb(int32_t* t) {
  const int32_t h = t[0], s = t[1], v = t[2];
  if (s == 0) {
    t[0] = t[1] = t[2] = v;
    return;
  }
  const int32_t p = v * (255 - s) / 255;
  // The rising channel of a sector; q below is the falling one and p the floor. For {30, 255,
  // 255}: 255 * 30 / 60 = 127, so tt = 255 * (255 - 127) / 255 = 128.
  const int32_t tt = v * (255 - s * (60 - h % 60) / 60) / 255;
  const int32_t q = v * (255 - s * (h % 60) / 60) / 255;
  // Hue 360 counts as 0. Other hues past the turn reach the default case and give black, for
  // example 400 / 60 = 6.
  const int32_t sector = h == 360 ? 0 : h / 60;
  int32_t r, g, b;
  switch (sector) {
    case 0: r = v, g = tt, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = tt; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = tt, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: r = g = b = 0;
  }
  t[0] = r;
  t[1] = g;
  t[2] = b;
}

namespace {

int32_t Max3(int32_t a, int32_t b, int32_t c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
int32_t Min3(int32_t a, int32_t b, int32_t c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

// Red tested first, then green; brought into 0 .. 359 by one step.
int32_t Hue(int32_t r, int32_t g, int32_t b, int32_t max, int32_t d) {
  // The caller must pass d > 0. Only the red case can go negative: {255, 0, 128} gives -128 * 60 /
  // 255 = -30, brought to 330.
  int32_t h;
  if (r == max)
    h = (g - b) * 60 / d;
  else if (g == max)
    h = (b - r) * 60 / d + 120;
  else
    h = (r - g) * 60 / d + 240;
  if (h < 0) h += 360;
  else if (h >= 360) h -= 360;
  return h;
}

int32_t HlsChannel(int32_t x, int32_t m1, int32_t m2) {
  // One step is enough because callers pass a hue within the turn, moved by at most 120. The
  // channel then climbs from m1 to m2 over 60 degrees, stays until 180, falls until 240 and rests
  // at m1.
  if (x < 0) x += 360;
  else if (x >= 360) x -= 360;
  if (x < 60) return m1 + x * (m2 - m1) / 60;
  if (x < 180) return m2;
  if (x < 240) return m1 + (240 - x) * (m2 - m1) / 60;
  return m1;
}

constexpr int32_t kTurn = 1474560, k60 = 245760, k120 = 491520, k180 = 737280, k240 = 983040;

int32_t HlsChannelFixed(int32_t x, int32_t m1, int32_t m2) {
  if (x < 0) x += kTurn;
  else if (x > kTurn - 1) x -= kTurn;
  if (x < k60) return m1 + static_cast<int32_t>(static_cast<int64_t>(x) * (m2 - m1) / k60);
  if (x < k180) return m2;
  if (x < k240) return m1 + static_cast<int32_t>(static_cast<int64_t>(k240 - x) * (m2 - m1) / k60);
  return m1;
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

void RgbToHsv(int32_t* t) {
  const int32_t r = t[0], g = t[1], b = t[2];
  const int32_t max = Max3(r, g, b), min = Min3(r, g, b), d = max - min;
  const int32_t s = max == 0 ? 0 : d * 255 / max;
  // s is 0 only for greys, because any d >= 1 gives d * 255 / max >= 1 for 0-255 input; so Hue
  // never divides by zero.
  if (s != 0) t[0] = Hue(r, g, b, max, d);
  t[1] = s;
  t[2] = max;
}

void RgbToHls(int32_t* t) {
  const int32_t r = t[0], g = t[1], b = t[2];
  const int32_t max = Max3(r, g, b), min = Min3(r, g, b);
  const int32_t l = (max + min) / 2;
  if (max == min) {
    t[0] = 0;
    t[1] = 0;
    t[2] = l;
    return;
  }
  const int32_t d = max - min;
  // Neither divisor can be 0 here: black and white have max == min and have already returned.
  t[1] = max + min >= 256 ? d * 255 / (510 - max - min) : d * 255 / (max + min);
  t[0] = Hue(r, g, b, max, d);
  t[2] = l;
}

void HlsToRgb(int32_t* t) {
  const int32_t h = t[0], s = t[1], l = t[2];
  if (s == 0) {
    t[0] = t[1] = t[2] = l;
    return;
  }
  // m2 is the highest channel and m1 the lowest, placed evenly about l. For l = 127, s = 255: m2 =
  // 127 + 127 = 254 and m1 = 0, so pure red returns as 254.
  const int32_t m2 = l > 127 ? s + l - s * l / 255 : l + s * l / 255;
  const int32_t m1 = 2 * l - m2;
  t[0] = HlsChannel(h + 120, m1, m2);
  t[1] = HlsChannel(h, m1, m2);
  t[2] = HlsChannel(h - 120, m1, m2);
}

void RgbToHlsFixed(int32_t r, int32_t g, int32_t b, int32_t* hue, int32_t* lightness,
                   int32_t* saturation) {
  const int32_t max = Max3(r, g, b), min = Min3(r, g, b);
  // max + min runs to 510, which maps to 4096; {255, 255, 0} gives 255 * 4096 / 510 = 2048.
  const int32_t l = (max + min) * 4096 / 510;
  *lightness = l;
  if (max == min) {
    *hue = 0;
    *saturation = 0;
    return;
  }
  const int32_t d = max - min;
  *saturation = l > 2048 ? d * 4096 / (510 - max - min) : d * 4096 / (max + min);
  int32_t h;
  if (r == max)
    h = (g - b) * k60 / d;
  else if (g == max)
    h = (b - r) * k60 / d + k120;
  else
    h = (r - g) * k60 / d + k240;
  if (h < 0) h += kTurn;
  *hue = h;
}

void HlsToRgbFixed(int32_t hue, int32_t lightness, int32_t saturation, int32_t* r, int32_t* g,
                   int32_t* b) {
  const int32_t l = lightness, s = saturation;
  if (s == 0) {
    *r = *g = *b = (l * 255 + 2048) >> 12;
    return;
  }
  // Products of two 1/4096 values are shifted back by 12; the 2048 added in the channel results
  // rounds to the nearest byte.
  const int32_t m2 = l > 2048 ? l + s - ((l * s) >> 12) : (l * (s + 4096)) >> 12;
  const int32_t m1 = 2 * l - m2;
  *r = (HlsChannelFixed(hue + k120, m1, m2) * 255 + 2048) >> 12;
  *g = (HlsChannelFixed(hue, m1, m2) * 255 + 2048) >> 12;
  *b = (HlsChannelFixed(hue - k120, m1, m2) * 255 + 2048) >> 12;
}

// Cb and Cr are signed around 0, with no 128 offset. Division truncates towards zero: pure red
// gives Cb = (-43860 + 512) / 1024 = -42.
void RgbToYCbCr(int32_t* t) {
  const int32_t r = t[0], g = t[1], b = t[2];
  t[0] = (306 * r + 601 * g + 116 * b + 512) / 1024;
  t[1] = (512 * b - 172 * r - 338 * g + 512) / 1024;
  t[2] = (512 * r - 429 * g - 82 * b + 512) / 1024;
}

void YCbCrToRgb(int32_t* t) {
  const int32_t y = t[0], cb = t[1], cr = t[2];
  t[0] = Clamp255((1024 * y + 1435 * cr + 512) / 1024);
  t[1] = Clamp255((1024 * y - 353 * cb - 731 * cr + 512) / 1024);
  t[2] = Clamp255((1024 * y + 1814 * cb - cr + 512) / 1024);
}

void MakeStandardPalette(vdatadef* picture) {
  PalletDef* pal = picture->palette;
  if (picture->bits == 1) {
    pal[0] = PalletDef{0, 0, 0, 0};
    pal[1] = PalletDef{1, 255, 255, 255};
    return;
  }
  // A 24-bit picture gets all 256 entries whatever its colourCount says.
  const uint32_t count = picture->bits == 24 ? 256 : picture->colourCount;
  for (int i = 0; i < 16; ++i) {
    const uint8_t a = i < 8 ? 128 : 255;
    // Bits 0, 1 and 2 of the index switch red, green and blue, at 128 for entries 0-7 and 255 for
    // 8-15.
    pal[i] = PalletDef{static_cast<uint8_t>(i), static_cast<uint8_t>(i & 1 ? a : 0),
                       static_cast<uint8_t>(i & 2 ? a : 0), static_cast<uint8_t>(i & 4 ? a : 0)};
  }
  // The loop leaves entry 8 black, a duplicate of entry 0, so it is replaced by a light grey.
  pal[8] = PalletDef{8, 192, 192, 192};
  if (count <= 16) return;
  static const int32_t kSaturations[4] = {64, 128, 192, 255};
  static const int32_t kValues[4] = {150, 185, 220, 255};
  for (int hue = 0; hue < 12; ++hue)
    for (int s = 0; s < 4; ++s)
      for (int v = 0; v < 4; ++v) {
        int32_t t[3] = {hue * 30, kSaturations[s], kValues[v]};
        HsvToRgb(t);
        // Runs from 16 to 16 + 176 + 12 + 3 = 207 without gaps, so any count above 16 writes 208
        // entries.
        const int i = 16 + 16 * hue + 4 * s + v;
        pal[i] = PalletDef{static_cast<uint8_t>(i), static_cast<uint8_t>(t[0]),
                           static_cast<uint8_t>(t[1]), static_cast<uint8_t>(t[2])};
      }
  if (count <= 128) return;
  for (int k = 0; k < 48; ++k) {
    // Greys from 0 to 5 * 47 = 235; white is already entry 15.
    const uint8_t level = static_cast<uint8_t>(5 * k);
    pal[208 + k] = PalletDef{static_cast<uint8_t>(208 + k), level, level, level};
  }
}

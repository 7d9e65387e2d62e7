/*
 * Does a ruler's integer arithmetic. Zoom counts in sixteenths, so 16 is actual size; with a known
 * resolution, centimetres and inches are held in thousandths, otherwise values stay in dots. The
 * distance from SmallestTickDistance feeds ChooseRulerSteps, whose major step then decides the
 * decimals of RulerLabel.
 */
#include "framework/RulerScale.h"

#include <cstdio>

namespace {

long long CeilDiv(long long a, long long b) { return (a + b - 1) / b; }

}  // namespace

int SmallestTickDistance(int zoom, int unit, int resolution) {
  if (zoom <= 0) return 0;
  // This is 128 / zoom rounded up, the dots that fill 8 pane units. Zoom 16 gives 8; at 96 dots
  // per inch that is 212 thousandths of a centimetre.
  long long d = (zoom + 127) / zoom;
  if (resolution > 0) {
    if (unit == kRulerCentimetres) d = CeilDiv(d * 2540, resolution);
    if (unit == kRulerInches) d = CeilDiv(d * 1000, resolution);
  }
  return (int)d;
}

RulerSteps ChooseRulerSteps(int d) {
  long long scale = 1;
  long long s = d < 1 ? 1 : d;
  while (s >= 100) {
    s /= 10;
    scale *= 10;
  }
  long long step;
  if (s <= 1) step = 1;
  else if (s == 2) step = 2;
  else if (s <= 5) step = 5;
  else if (s <= 10) step = 10;
  else if (s <= 20) step = 20;
  else if (s <= 25) step = 25;
  else if (s <= 50) step = 50;
  else step = 100;
  RulerSteps out;
  out.minor = (int)(step * scale);
  // Makes majors round: 212 gives s = 21, step 25, minor 250, and four of them make 1000.
  out.perMajor = (step == 5 || step == 25 || step == 50) ? 4 : 5;
  return out;
}

long long PaneToRulerValue(long long a, int zoom, int unit, int resolution) {
  if (zoom <= 0) return 0;
  long long dots = a * 16 / zoom;
  if (resolution <= 0) return dots;
  if (unit == kRulerCentimetres) return dots * 2540 / resolution;
  if (unit == kRulerInches) return dots * 1000 / resolution;
  return dots;
}

long long RulerValueToPane(long long v, int zoom, int unit, int resolution) {
  if (unit == kRulerCentimetres && resolution > 0) return v * resolution * zoom / 2540 / 16;
  if (unit == kRulerInches && resolution > 0) return v * resolution * zoom / 1000 / 16;
  return v * zoom / 16;
}

std::string RulerLabel(long long value, int unit, int major) {
  char buf[48];
  if (unit == kRulerDots) {
    std::snprintf(buf, sizeof buf, "%lld", value);
    return buf;
  }
  const char* sign = value < 0 ? "-" : "";
  const long long mag = value < 0 ? -value : value;
  if (major % 1000 == 0) {
    std::snprintf(buf, sizeof buf, "%s%lld", sign, mag / 1000);
    return buf;
  }
  int zeros = 0;
  // Trailing zeros of the major step are decimals no label needs: with 500, the value 1500 becomes
  // "1.5".
  for (int m = major; m > 0 && m % 10 == 0 && zeros < 3; m /= 10) ++zeros;
  char frac[8];
  std::snprintf(frac, sizeof frac, "%03d", (int)(mag % 1000));
  frac[3 - zeros] = 0;
  std::snprintf(buf, sizeof buf, "%s%lld.%s", sign, mag / 1000, frac);
  return buf;
}

const char* RulerUnitName(int unit) {
  static const char* const kNames[] = {"ﾄﾞｯﾄ", "cm", "ｲﾝﾁ"};
  // The cast turns a negative unit into a large number, so it also falls back to dots.
  return kNames[(unsigned)unit < 3 ? unit : 0];
}

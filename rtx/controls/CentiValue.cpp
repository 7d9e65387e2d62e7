/*
 * Turns hundredths into text with two decimals and back, without keeping any state.
 */
#include "rtx/controls/CentiValue.h"

#include <climits>
#include <cmath>
#include <cstdio>

std::string FormatCentiValue(int32_t value) {
  // Widened first, because the lowest 32-bit value has no positive counterpart.
  const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
  char text[32];
  // The sign is written apart: -5 / 100 is 0 and would lose it.
  std::snprintf(text, sizeof text, value < 0 ? "-%lld.%.2lld" : "%lld.%.2lld",
                (long long)(magnitude / 100), (long long)(magnitude % 100));
  return text;
}

int32_t ParseCentiValue(const char* text) {
  double number = 0;
  if (!text || std::sscanf(text, "%lf", &number) != 1 || !std::isfinite(number)) return 0;
  const double scaled = std::round(number * 100.0);  // halves away from zero
  // Limited before the cast, which is undefined for a double out of range.
  if (scaled >= double(INT32_MAX)) return INT32_MAX;
  if (scaled <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(scaled);
}

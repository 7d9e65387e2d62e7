/*
 * Shortens text to a byte limit or a pixel width, converts between scaled integers and decimal
 * text, and evens out line breaks. Both shorteners find their cut with the sjis helpers, so it
 * falls between characters. The tenths and hundredths functions share one formatter and one parser
 * and differ only in the scale and digit count they pass in.
 */
#include "albumbase/PhxText.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "albumbase/PhxSjis.h"

std::string TruncateWithEllipsis(const char* text, size_t limit) {
  size_t n = std::strlen(text);
  if (n <= limit) return text;
  // Guards the unsigned subtraction: limit 50 keeps 47 bytes, a limit below 3 keeps none.
  size_t keep = limit >= 3 ? limit - 3 : 0;
  keep = sjis::CharStart(text, keep);  // a character that would be cut is left out
  return std::string(text, keep) + "...";
}

std::string FitTextWithEllipsis(const char* text, HDC dc, int width) {
  SIZE size;
  int len = (int)std::strlen(text);
  if (GetTextExtentPoint32A(dc, text, len, &size) && size.cx <= width) return text;
  std::string best;
  // Adds one character per round; best holds the last candidate that fitted when a wider one or a
  // failed measurement ends the loop.
  for (const char* p = sjis::Next(text); p > text; p = sjis::Next(p)) {
    std::string candidate = std::string(text, p - text) + "...";
    if (!GetTextExtentPoint32A(dc, candidate.c_str(), (int)candidate.size(), &size) ||
        size.cx > width)
      break;
    best = candidate;
    if (!*p) break;
  }
  return best.empty() ? "..." : best;
}

namespace {

std::string FormatScaled(int value, int scale, int digits) {
  // Widened first, because negating INT_MIN would overflow int.
  long long v = value;
  bool negative = v < 0;
  unsigned long long magnitude = negative ? -v : v;
  unsigned long long whole = magnitude / scale, fraction = magnitude % scale;
  char buf[48];
  // The sign is printed apart because a whole part of 0 would lose it: -5 tenths gives "-0.5".
  // Zero padding makes 105 hundredths "1.05".
  if (fraction == 0)
    std::snprintf(buf, sizeof buf, "%s%llu", negative ? "-" : "", whole);
  else
    std::snprintf(buf, sizeof buf, "%s%llu.%0*llu", negative ? "-" : "", whole, digits, fraction);
  return buf;
}

// Exact decimal reading (no binary rounding): "2.3" gives 23 tenths, not 22.
int ParseScaled(const char* text, int digits) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The cap stops a long run of digits before it can overflow; the clamp at the end then applies.
  long long whole = 0;
  while (*p >= '0' && *p <= '9' && whole < 100000000000LL) whole = whole * 10 + (*p++ - '0');
  long long fraction = 0;
  bool restNonZero = false;
  int taken = 0;
  if (*p == '.') {
    ++p;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (taken < digits) {
        fraction = fraction * 10 + (*p - '0');
        ++taken;
      } else if (*p != '0') {
        restNonZero = true;
      }
    }
  }
  for (; taken < digits; ++taken) fraction *= 10;
  long long scale = digits == 1 ? 10 : 100;
  long long v = whole * scale + fraction;
  // For "-2.56" in tenths the digits give 25 and a rest, so the result is -25 - 1 = -26.
  if (negative) v = -v - (restNonZero ? 1 : 0);  // rounded down
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return (int)v;
}

}  // namespace

std::string FormatTenths(int value) { return FormatScaled(value, 10, 1); }
std::string FormatHundredths(int value) { return FormatScaled(value, 100, 2); }
int ParseTenths(const char* text) { return ParseScaled(text, 1); }
int ParseHundredths(const char* text) { return ParseScaled(text, 2); }

// The write position never overtakes the read position, so the text can be rewritten in place.
void NormalizeLineBreaks(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in) {
    if (in[0] == '\r' && in[1] == '\n') continue;  // the LF that follows stays
    *out++ = *in == '\r' ? '\n' : *in;
  }
  *out = 0;
}

int GetEditInt(HWND control) {
  char buf[32] = {};
  GetWindowTextA(control, buf, sizeof buf);
  return (int)std::strtol(buf, nullptr, 10);
}

/*
 * Makes the texts of the document information: lengths, grouped numbers, colour kinds and values,
 * and names wrapped by bytes. The functions share no state, and each returns new strings.
 */
#include "rtx/controls/DocInfoText.h"

#include <cstdio>

#include "platform/Sjis.h"

std::string CentimetresText(int32_t pixels, int32_t dpi) {
  char text[32];
  // A resolution of 0 or less gives 0.00 instead of a division by zero.
  std::snprintf(text, sizeof text, "%.2f", dpi > 0 ? pixels * 2.54 / dpi : 0.0);
  return text;
}

std::string InchesText(int32_t pixels, int32_t dpi) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", dpi > 0 ? double(pixels) / dpi : 0.0);
  return text;
}

std::string GroupedDigits(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one with six
    // left and one with three left.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string ColourKindText(uint32_t bits, uint32_t colourCount, bool grey) {
  if (bits == 24) return "ﾌﾙｶﾗｰ";
  if (bits == 1) return "ﾓﾉｸﾛ";
  if (colourCount == 16) return "16色";
  if (grey) return "ｸﾞﾚｰ";
  return "256色";
}

std::string ColourValueText(uint32_t rgb) {
  char text[40];
  std::snprintf(text, sizeof text, "R %3d, G %3d, B %3d", int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF),
                int(rgb & 0xFF));
  return text;
}

std::vector<std::string> WrapLines(const char* text, int32_t lineBytes, int32_t maxLines) {
  std::vector<std::string> lines;
  // A double-byte character needs two bytes; with a limit of 1 it would never fit and the loop
  // would not advance.
  if (lineBytes < 2) lineBytes = 2;
  const char* p = text;
  // A negative maxLines means no limit.
  while (*p && (maxLines < 0 || int32_t(lines.size()) < maxLines)) {
    int32_t n = 0;
    while (p[n]) {
      // A lead byte at the very end counts as one, so the scan can't step over the terminator.
      const int32_t c = sjis::IsLeadByte(static_cast<unsigned char>(p[n])) && p[n + 1] ? 2 : 1;
      if (n + c > lineBytes) break;
      n += c;
    }
    lines.emplace_back(p, size_t(n));
    p += n;
  }
  return lines;
}

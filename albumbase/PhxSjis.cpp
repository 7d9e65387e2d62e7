/*
 * Finds character starts, compares and changes case in Shift-JIS text. Each scan moves by whole
 * characters, so a trail byte is not treated as a letter.
 */
#include "albumbase/PhxSjis.h"

namespace sjis {

// In "a表b" offset 2 is the trail byte of 表, and the result is 1. An offset past the end gives the
// length.
size_t CharStart(const char* text, size_t at) {
  const char* p = text;
  while (*p) {
    const char* n = Next(p);
    if ((size_t)(n - text) > at) break;
    p = n;
  }
  return (size_t)(p - text);
}

namespace {
inline unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
}

int CompareNoCase(const char* a, const char* b) {
  const unsigned char* x = (const unsigned char*)a;
  const unsigned char* y = (const unsigned char*)b;
  for (;;) {
    // A lead byte right before the terminator counts as a single byte, so the scan cannot step
    // over the end.
    bool leadX = IsLeadByte(*x) && x[1];
    bool leadY = IsLeadByte(*y) && y[1];
    unsigned cx = leadX ? (unsigned)x[0] << 8 | x[1] : Fold(*x);
    unsigned cy = leadY ? (unsigned)y[0] << 8 | y[1] : Fold(*y);
    // Compare as byte sequences: a lead byte orders before its pair the same way.
    unsigned fx = leadX ? x[0] : cx, fy = leadY ? y[0] : cy;
    if (fx != fy) return fx < fy ? -1 : 1;
    if (cx != cy) return cx < cy ? -1 : 1;
    // Both characters are equal here, so one test finds the end of both texts.
    if (!*x) return 0;
    x += leadX ? 2 : 1;
    y += leadY ? 2 : 1;
  }
}

void ToUpper(char* text) {
  for (char* p = text; *p; p = const_cast<char*>(Next(p)))
    if (*p >= 'a' && *p <= 'z') *p -= 32;
}

// Stepping by characters matters here: ア is 0x83 0x41, and its trail byte equals 'A'.
void ToLower(char* text) {
  for (char* p = text; *p; p = const_cast<char*>(Next(p)))
    if (*p >= 'A' && *p <= 'Z') *p += 32;
}

}  // namespace sjis

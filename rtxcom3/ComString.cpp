// Shift-JIS aware text helpers of the library: the order of parts names, a copy that never
// splits a double-byte character, the decimal text the file head packs its time from, and
// a look-up of one path.
#include <windows.h>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtxcom3/ComInternal.h"

namespace {

using sjis::IsLeadByte;

// The character at *p as one value (lead * 256 + trail for a double-byte character),
// moving p past it. A lead byte right before the end counts as a single byte.
unsigned NextChar(const unsigned char*& p) {
  const unsigned char c = *p++;
  if (IsLeadByte(c) && *p != 0) return (unsigned(c) << 8) | *p++;
  return c;
}

char gDecimal[7];

}  // namespace

extern "C" int stringcmp(const char* a, const char* b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  for (;;) {
    if (*pa == 0 || *pb == 0) return (*pa != 0 && *pb == 0) ? 1 : 0;
    const unsigned ca = NextChar(pa);
    const unsigned cb = NextChar(pb);
    if (ca != cb) return cb < ca ? 1 : 0;
  }
}

extern "C" char* rstrncpy(char* dst, const char* src, int n) {
  int copied = 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  while (copied < n && s[copied] != 0) {
    if (IsLeadByte(s[copied])) {
      if (copied + 2 > n || s[copied + 1] == 0) break;
      dst[copied] = (char)s[copied];
      dst[copied + 1] = (char)s[copied + 1];
      copied += 2;
    } else {
      dst[copied] = (char)s[copied];
      ++copied;
    }
  }
  dst[copied] = 0;
  return dst;
}

extern "C" char* cnvDecimalString(int value) {
  for (int i = 0; i < 6; ++i) gDecimal[i] = ' ';
  gDecimal[6] = 0;
  const bool negative = value < 0;
  uint32_t magnitude = negative ? 0u - (uint32_t)value : (uint32_t)value;
  int pos = 5;
  do {
    gDecimal[pos--] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && pos >= 0);
  if (negative && pos >= 0) gDecimal[pos] = '-';
  return gDecimal;
}

extern "C" int find_file(const char* path) {
  if (!path) return -1;
  WIN32_FIND_DATAA found;
  if (!ScopedFindHandle(FindFirstFileA(path, &found))) return -1;
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
}

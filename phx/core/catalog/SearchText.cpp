/*
 * Measures the converted length first, then fills the string; each failing path leaves the output
 * empty.
 */
#include "phx/core/catalog/SearchText.h"

#include <windows.h>

#include <cstring>

bool SjisToSearchText(const char* text, int32_t length, std::wstring* out) {
  out->clear();
  if (!text) return false;
  if (length < 0) length = int32_t(std::strlen(text));
  // MultiByteToWideChar returns 0 for a zero length, which would pass for a failure below.
  if (length == 0) return true;
  const int n = MultiByteToWideChar(932, MB_PRECOMPOSED, text, length, nullptr, 0);
  if (n <= 0) return false;
  out->resize(size_t(n));
  if (MultiByteToWideChar(932, MB_PRECOMPOSED, text, length, &(*out)[0], n) != n) {
    out->clear();
    return false;
  }
  return true;
}

/*
 * Measures, copies and shortens code page 932 text and turns typed file names into full stored
 * ones. The walks advance by CharByteCount or NextChar, so a cut falls between characters and not
 * inside a two-byte one. Buffer limits are compared strictly, which keeps one byte for the
 * terminating NUL.
 */
#include "rtx/core/base/TextRoutines.h"

#include <cstring>

#include "platform/Scoped.h"
#include "platform/Sjis.h"

int32_t StrLen(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

int32_t CharByteCount(const char* p) {
  return sjis::IsLeadByte(static_cast<unsigned char>(*p)) ? 2 : 1;
}

bool CopyChar(char* destination, const char* source) {
  destination[0] = source[0];
  if (CharByteCount(source) == 2) {
    destination[1] = source[1];
    return true;
  }
  return false;
}

const char* NextChar(const char* p) { return sjis::Next(p); }

namespace {

constexpr char kEllipsis[] = "...";

int TextWidth(HDC dc, const char* text, int length) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text, length, &size);
  return size.cx;
}

}  // namespace

// Each character is tried with "..." after it; the first one that makes the text too wide
// is replaced by the "...".
void FitTextWithEllipsis(HDC dc, const char* text, char* destination, int32_t size,
                         int32_t width) {
  if (size <= 0) return;
  const int32_t length = StrLen(text);
  if (TextWidth(dc, text, length) <= width) {
    // With size 8 and two-byte characters the loop stops at n = 6: a fourth character would make 8
    // and leave no byte for the NUL.
    int32_t n = 0;
    while (text[n] && n + CharByteCount(text + n) < size) n += CharByteCount(text + n);
    std::memcpy(destination, text, n);
    destination[n] = 0;
    return;
  }
  const int32_t ellipsis = static_cast<int32_t>(sizeof kEllipsis) - 1;
  int32_t kept = 0;  // bytes of the part that fitted
  for (const char* p = text; *p; p = NextChar(p)) {
    const int32_t step = static_cast<int32_t>(NextChar(p) - p);
    if (kept + step + ellipsis >= size) break;
    std::memcpy(destination + kept, p, step);
    std::memcpy(destination + kept + step, kEllipsis, ellipsis);
    // The trial text in destination is not terminated; its length is passed along, and the final
    // copy after the loop overwrites the dots and adds the NUL.
    if (TextWidth(dc, destination, kept + step + ellipsis) > width) break;
    kept += step;
  }
  if (kept + ellipsis >= size) {  // not even "..." fits the buffer
    destination[0] = 0;
    return;
  }
  std::memcpy(destination + kept, kEllipsis, sizeof kEllipsis);
}

bool ResolveFileName(const char* name, char* destination) {
  char* filePart = nullptr;
  const DWORD n = GetFullPathNameA(name, MAX_PATH, destination, &filePart);
  if (n == 0 || n >= MAX_PATH) return false;
  WIN32_FIND_DATAA found;
  ScopedFindHandle search(FindFirstFileA(destination, &found));
  // filePart is null when the path ends in a backslash, as there is then no name part to replace.
  if (search && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && filePart) {
    const size_t folder = static_cast<size_t>(filePart - destination);
    // The stored name can be longer than the typed one, for example when a short 8.3 name was
    // given.
    if (folder + std::strlen(found.cFileName) < MAX_PATH)
      std::strcpy(filePart, found.cFileName);
  }
  return true;
}

void RemoveTrailingBackslash(char* path) {
  if (sjis::EndsWith(path, '\\')) path[std::strlen(path) - 1] = 0;
}

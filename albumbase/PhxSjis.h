// Shift-JIS (code page 932) text handling of the album program: the lead-byte rule and the
// character step (IsLeadByte, Next, LastChar) are the suite's one rule from platform/Sjis.h;
// this adds the album's comparisons and case folding on top. Case folding touches
// single-byte A-Z only.
#pragma once
#include <cstddef>

#include "platform/Sjis.h"

namespace sjis {

// The start of the character that holds byte offset `at`, stepping from the beginning.
size_t CharStart(const char* text, size_t at);
// Exact ordering with single-byte letters folded to upper case (double-byte bytes as is).
int CompareNoCase(const char* a, const char* b);
inline bool EqualsNoCase(const char* a, const char* b) { return CompareNoCase(a, b) == 0; }
// Upper-cases (lower-cases) single-byte letters in place, leaving double-byte characters.
void ToUpper(char* text);
void ToLower(char* text);

}  // namespace sjis

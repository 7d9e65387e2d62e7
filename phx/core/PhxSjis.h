// Shift-JIS (code page 932) character stepping for the album program's texts and paths.
// A double-byte character is a lead byte and a trail byte; the trail byte may equal '\'
// (表 95 5C, ソ 83 5C, 能 94 5C), so every scan steps over whole characters and only a
// single-byte '\' is a separator. Case folding touches single-byte A-Z only.
#pragma once
#include <cstddef>

namespace sjis {

constexpr unsigned kCodePage = 932;

bool IsLeadByte(unsigned char c);
// The next character after p (never past the terminator).
const char* Next(const char* p);
// The start of the last character of text, or none for an empty text.
const char* LastChar(const char* text);
// The start of the character that holds byte offset `at`, stepping from the beginning.
size_t CharStart(const char* text, size_t at);
// Exact ordering with single-byte letters folded to upper case (double-byte bytes as is).
int CompareNoCase(const char* a, const char* b);
inline bool EqualsNoCase(const char* a, const char* b) { return CompareNoCase(a, b) == 0; }
// Upper-cases (lower-cases) single-byte letters in place, leaving double-byte characters.
void ToUpper(char* text);
void ToLower(char* text);

}  // namespace sjis

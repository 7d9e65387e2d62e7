// Small text functions of the album program: shortening with "...", numbers in tenths and
// hundredths, line breaks. Shortening never cuts a double-byte character.
#pragma once
#include <windows.h>

#include <string>

// The text when it has at most limit bytes, else its first limit-3 bytes (a double-byte
// character that would be cut is left out) and "...".
std::string TruncateWithEllipsis(const char* text, size_t limit);
// The longest beginning that with "..." fits width pixels in dc's font, and "..."; the
// whole text when it fits; "..." alone when not even one character does.
std::string FitTextWithEllipsis(const char* text, HDC dc, int width);

// value / 10 (/ 100) as a whole number, or with one (two) digits after the point when
// there is a remainder; negative values keep their fraction (-150 -> "-1.50").
std::string FormatTenths(int value);
std::string FormatHundredths(int value);
// The decimal number in text times 10 (100), rounded down.
int ParseTenths(const char* text);
int ParseHundredths(const char* text);

// CR LF -> LF, then every remaining CR -> LF, in place.
void NormalizeLineBreaks(char* text);
// A control's text (at most 31 characters) as a decimal number with optional sign; 0 when none.
int GetEditInt(HWND control);

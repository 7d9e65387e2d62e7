// The album's texts are Shift-JIS (code page 932); the fuzzy text search works on UTF-16.
// The text conditions convert each text here before they hand it to the search library,
// which never sees Shift-JIS.
#pragma once
#include <cstdint>
#include <string>

// Converts length bytes of Shift-JIS text (length < 0: up to the terminator, which is not
// converted) into precomposed UTF-16. False when the text cannot be converted; out is then
// empty.
bool SjisToSearchText(const char* text, int32_t length, std::wstring* out);

// The texts of the document information dialog, apart from its window: sizes in
// centimetres and inches, the data size with digit groups, the colour kind, and the
// wrapping of long double-byte names into lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string CentimetresText(int32_t pixels, int32_t dpi);  // "%.2f"
std::string InchesText(int32_t pixels, int32_t dpi);       // "%.2f"
std::string GroupedDigits(uint64_t value);                 // 1234567 -> "1,234,567"
std::string ColourKindText(uint32_t bits, uint32_t colourCount, bool grey);
std::string ColourValueText(uint32_t rgb);                 // "R %3d, G %3d, B %3d"
// Lines of at most lineBytes bytes; a double-byte character is never split. Only the lines
// whose bottom stays inside maxLines are kept (maxLines < 0: all).
std::vector<std::string> WrapLines(const char* text, int32_t lineBytes, int32_t maxLines = -1);

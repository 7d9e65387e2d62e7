// Values kept in hundredths (150 means 1.50) and their texts.
#pragma once
#include <cstdint>
#include <string>

// "1.50" for 150, "-0.05" for -5.
std::string FormatCentiValue(int32_t value);
// The number at the start of the text times 100, to the nearest with halves away from
// zero; 0 for an empty text or one that does not start with a number.
int32_t ParseCentiValue(const char* text);

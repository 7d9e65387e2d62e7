/*
 * Checks full-width and half-width text, a length of 2 that stops after one double-byte character,
 * empty text and null; each output starts as "old", so leftover content would show.
 */
#include "phx/core/catalog/SearchText.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchText, ConvertsShiftJisToUtf16) {
  struct Case {
    const char* sjis;  // narrow literals are compiled to code page 932
    int32_t length;
    const wchar_t* text;
  } cases[] = {
      {"表ソ能.jpg", -1, L"表ソ能.jpg"},
      {"ｶﾒﾗ　かめら", -1, L"ｶﾒﾗ　かめら"},
      {"國邊", 2, L"國"},
      {"", -1, L""},
  };
  for (const Case& c : cases) {
    std::wstring out = L"old";
    EXPECT_TRUE(SjisToSearchText(c.sjis, c.length, &out));
    EXPECT_EQ(out, std::wstring(c.text));
  }
  std::wstring out = L"old";
  EXPECT_FALSE(SjisToSearchText(nullptr, -1, &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace

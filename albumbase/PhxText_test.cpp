/*
 * Checks the text functions against fixed examples: tenths and hundredths in both directions, both
 * ways of shortening, line breaks and reading a number from an edit control. The width test takes
 * its limits from measurements on the screen's device context, so it does not depend on a
 * particular font size. The last test needs a real window, which it creates and destroys itself.
 */
#include "albumbase/PhxText.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PhxText, TenthsAndHundredths) {
  struct Case { int value; const char* tenths; const char* hundredths; };
  // 105 checks the zero kept in "1.05", and -5 the sign kept when the whole part is 0.
  const Case cases[] = {
      {25, "2.5", "0.25"},   {30, "3", "0.30"},     {105, "10.5", "1.05"},
      {-150, "-15", "-1.50"}, {-5, "-0.5", "-0.05"}, {0, "0", "0"},
      {-100, "-10", "-1"},   {100, "10", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTenths(c.value), c.tenths) << c.value;
    EXPECT_EQ(FormatHundredths(c.value), c.hundredths) << c.value;
  }
}

TEST(PhxText, ParsingRoundsDown) {
  EXPECT_EQ(ParseTenths("2.56"), 25);
  EXPECT_EQ(ParseTenths("2.3"), 23);
  EXPECT_EQ(ParseHundredths("1.05"), 105);
  EXPECT_EQ(ParseHundredths("-1.5"), -150);
  EXPECT_EQ(ParseTenths("-2.56"), -26);
  EXPECT_EQ(ParseTenths("abc"), 0);
  EXPECT_EQ(ParseTenths("7"), 70);
}

TEST(PhxText, TruncateNeverCutsADoubleByteCharacter) {
  std::string ascii(60, 'a');
  std::string t = TruncateWithEllipsis(ascii.c_str(), 50);
  EXPECT_EQ(t, std::string(47, 'a') + "...");
  // Byte 46 starts 表: it is left out whole.
  std::string mixed = std::string(46, 'a') + "表" + std::string(12, 'b');
  // 50 - 3 = 47 falls on the second byte of 表, so the cut moves back to 46.
  t = TruncateWithEllipsis(mixed.c_str(), 50);
  EXPECT_EQ(t, std::string(46, 'a') + "...");
  EXPECT_EQ(TruncateWithEllipsis("short", 50), "short");
}

TEST(PhxText, FitTextWithEllipsisByWidth) {
  HDC dc = GetDC(nullptr);
  SIZE full, dots;
  const char* text = "表ソ能ABCDEFG";
  // In Shift-JIS the second byte of each of the first three characters is 0x5C, the code of a
  // backslash.
  GetTextExtentPoint32A(dc, text, (int)std::strlen(text), &full);
  GetTextExtentPoint32A(dc, "...", 3, &dots);
  EXPECT_EQ(FitTextWithEllipsis(text, dc, full.cx), text);
  std::string fitted = FitTextWithEllipsis(text, dc, full.cx - 1);
  ASSERT_GE(fitted.size(), 3u);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  SIZE s;
  GetTextExtentPoint32A(dc, fitted.c_str(), (int)fitted.size(), &s);
  EXPECT_LE(s.cx, full.cx - 1);
  // Room for the dots alone: the first character together with them is already too wide.
  EXPECT_EQ(FitTextWithEllipsis(text, dc, dots.cx), "...");
  ReleaseDC(nullptr, dc);
}

TEST(PhxText, LineBreaksAndEditNumbers) {
  char text[] = "a\r\nb\rc\n\r\n";
  NormalizeLineBreaks(text);
  EXPECT_STREQ(text, "a\nb\nc\n\n");
  HWND edit = CreateWindowA("EDIT", "-42", 0, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetEditInt(edit), -42);
  SetWindowTextA(edit, "x");
  EXPECT_EQ(GetEditInt(edit), 0);
  DestroyWindow(edit);
}

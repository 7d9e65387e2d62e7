/*
 * These tests pin down the text helpers at their edges, mostly with Shift-JIS characters. Several
 * strings use characters whose second byte is 0x5C, the code of a backslash, which bytewise
 * handling would take for a path separator. The comparison answers only 1 (a sorts after b) or 0,
 * so equal and smaller look alike.
 */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/rtxcom3.h"

namespace {

struct CompareCase {
  const char* a;
  const char* b;
  int result;
};

TEST(Stringcmp, OrdersByCharacterValue) {
  const CompareCase cases[] = {
      {"abc", "ab", 1},
      {"ab", "abc", 0},
      {"ab", "ab", 0},
      {"b", "a", 1},
      {"a", "b", 0},
      {"", "", 0},
      {"a", "", 1},
      // A double-byte character (0x82A0) sorts after every single byte.
      {"\x82\xA0", "z", 1},
      {"z", "\x82\xA0", 0},
      {"表", "ソ", 1},  // 0x955C against 0x835C
      {"ソ", "表", 0},
      {"ソa", "ソb", 0},
      {"ソb", "ソa", 1},
      {"\xFF", "\x80", 1},  // unsigned bytes
  };
  for (const CompareCase& c : cases)
    EXPECT_EQ(c.result, stringcmp(c.a, c.b)) << c.a << " / " << c.b;
}

TEST(Rstrncpy, NeverSplitsADoubleByteCharacter) {
  char out[16];
  memset(out, 'x', sizeof out);
  // The limit counts bytes without the terminator. The text is 5 bytes long: limit 3 takes "a表",
  // limit 4 stops there too because ソ would need byte 5.
  rstrncpy(out, "a表ソ", 3);
  EXPECT_EQ(std::string("a表"), out);
  rstrncpy(out, "a表ソ", 4);
  EXPECT_EQ(std::string("a表"), out);
  rstrncpy(out, "a表ソ", 5);
  EXPECT_EQ(std::string("a表ソ"), out);
  rstrncpy(out, "abc", 2);
  EXPECT_EQ(std::string("ab"), out);
  rstrncpy(out, "\x95", 4);  // a lead byte before the end is not copied
  EXPECT_EQ(std::string(""), out);
  EXPECT_EQ(out, rstrncpy(out, "", 4));
}

TEST(CnvDecimalString, RightAlignedInSixCharacters) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{-42, "   -42"}, {0, "     0"}, {1234567, "234567"}, {126, "   126"},
               {999999, "999999"}, {-99999, "-99999"}, {-123456, "123456"},
               {-2147483647 - 1, "483648"}};
  // Six places are kept: 1234567 loses its top digit, and -123456 has no place left for its sign.
  for (const auto& c : cases) EXPECT_STREQ(c.text, cnvDecimalString(c.value)) << c.value;
}

TEST(FindFile, TellsFoldersFromFiles) {
  suitetest::TempFolder tmp("表ソ");
  const std::string file = tmp.File("ソ.txt");
  ASSERT_TRUE(suitetest::WriteAll(file, "x", 1));
  EXPECT_EQ(0, find_file(tmp.Path().c_str()));
  EXPECT_EQ(1, find_file(file.c_str()));
  EXPECT_EQ(-1, find_file(tmp.File("none").c_str()));
  // The pattern goes to FindFirstFileA, so a wildcard reports on its first match.
  EXPECT_EQ(1, find_file(tmp.File("*.txt").c_str()));
}

}  // namespace

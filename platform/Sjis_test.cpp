// The one lead-byte rule and the name split on it, with the characters whose trail byte
// is '\' (表 95 5C, ソ 83 5C, 能 94 5C).
#include "platform/Sjis.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

// Compares the rule with the platform's own answer for sjis::kCodePage over all 256 byte values,
// so a wrong bound at either end of a lead range fails and prints the byte.
TEST(Sjis, LeadBytesAreThoseOfCodePage932) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(sjis::IsLeadByte(static_cast<unsigned char>(c)),
              IsDBCSLeadByteEx(sjis::kCodePage, static_cast<BYTE>(c)) != 0)
        << c;
  // Compiles only while IsLeadByte can be evaluated at compile time.
  static_assert(sjis::IsLeadByte(0x95) && !sjis::IsLeadByte(0x5C) && !sjis::IsLeadByte(0xA0));
}

TEST(Sjis, TrailBytesRunFrom40ToFC) {
  // The range is one unbroken run, so 0x7F passes although Shift-JIS assigns no character to it as
  // a trail byte.
  for (int c = 0; c < 256; ++c) EXPECT_EQ(sjis::IsTrailByte(static_cast<unsigned char>(c)), c >= 0x40 && c <= 0xFC) << c;
  static_assert(sjis::IsTrailByte(0x7F) && sjis::IsTrailByte(0x5C) && !sjis::IsTrailByte(0xFD) && !sjis::IsTrailByte(0x3F));
  // These bytes border the lead ranges 81 to 9F and E0 to FC; DF is a half-width katakana, a whole
  // character in one byte.
  static_assert(!sjis::IsLeadByte(0x80) && !sjis::IsLeadByte(0xDF) && !sjis::IsLeadByte(0xFD));
}

TEST(Sjis, StepsOverWholeCharacters) {
  const char* text = "表a";
  // The offsets below hold only if the compiler stored the literal in code page 932. As UTF-8 the
  // character would be E8 A1 A8, and the test stops here.
  ASSERT_EQ(static_cast<unsigned char>(text[1]), 0x5C);
  EXPECT_EQ(sjis::Next(text), text + 2);
  EXPECT_EQ(sjis::Next(text + 2), text + 3);
  EXPECT_EQ(sjis::Next(text + 3), text + 3);  // never past the end
  const char cut[] = {'\x95', 0};             // a lead byte right before the end
  // A lead byte without its trail byte counts as one byte; a step of two would jump over the
  // terminator.
  EXPECT_EQ(sjis::Next(cut), cut + 1);
}

TEST(Sjis, LastCharacterStartsAtItsLeadByte) {
  // The bytes are 61 83 5C, so the last character starts at index 1, although the final byte alone
  // looks like a '\'.
  const std::string s = "aソ";
  EXPECT_EQ(sjis::LastChar(s.c_str()), s.c_str() + 1);
  EXPECT_EQ(sjis::LastChar(""), nullptr);
  EXPECT_EQ(sjis::LastChar(nullptr), nullptr);
}

TEST(Sjis, FileNamePartAndEndingSeparator) {
  struct Case {
    const char* path;
    const char* name;
    bool endsWithSeparator;
  };
  // A drive colon splits off the name as well. "能\\" is 94 5C 5C, where the second 5C alone is a
  // separator, so the name is empty.
  const Case cases[] = {
      {"C:\\表\\ソ能.txt", "ソ能.txt", false},
      {"C:\\表", "表", false},
      {"C:\\表\\", "", true},
      {"表", "表", false},
      {"C:表", "表", false},
      {"a/b", "b", false},
      {"\\\\srv\\share\\能", "能", false},
      {"能\\", "", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    // Compares the text, since the result and the expected literal are different pointers.
    EXPECT_STREQ(sjis::FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(sjis::EndsWithSeparator(c.path), c.endsWithSeparator) << c.path;
  }
}

TEST(Sjis, LastSeparatorIsNeverATrailByte) {
  const std::string path = "C:\\写真\\表ソ";
  // The two kanji of the folder fill bytes 3 to 6, which puts the separator at 7. A plain byte
  // search from the end would stop at 11, the trail byte of ソ.
  EXPECT_EQ(sjis::LastSeparator(path.c_str()), path.c_str() + 7);
  EXPECT_EQ(sjis::LastSeparator("表ソ能"), nullptr);
  EXPECT_EQ(sjis::LastSeparator(""), nullptr);
}

TEST(Sjis, WholeCharsLengthNeverEndsInsideACharacter) {
  struct Case {
    const char* text;
    size_t limit;
    size_t length;
  };
  // With limit 3, "ab表c" would be cut between 95 and 5C, so the length falls back to 2; limit 4
  // takes the whole character. A lone lead byte at the end of the text counts as one byte.
  const Case cases[] = {
      {"ab表c", 10, 5}, {"ab表c", 4, 4}, {"ab表c", 3, 2}, {"ab表c", 0, 0},
      {"表表", 3, 2},   {"\x95", 5, 1},  {"a\x95", 2, 2}, {"", 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sjis::WholeCharsLength(c.text, std::strlen(c.text), c.limit), c.length) << c.text << " " << c.limit;
}

TEST(Sjis, FindsOnlySingleByteCharacters) {
  struct Case {
    const char* text;
    size_t first;  // of the single-byte '\'
    size_t last;
    bool endsWithIt;
  };
  // In "ソ\\能" the bytes are 83 5C 5C 94 5C, and just index 2 is a real '\'.
  const Case cases[] = {
      {"C:\\写真\\表紙.jpg", 2, 7, false},
      {"表紙.jpg", sjis::kNone, sjis::kNone, false},
      {"表", sjis::kNone, sjis::kNone, false},
      {"ソ\\能", 2, 2, false},
      {"C:\\表\\", 2, 5, true},
      {"\\", 0, 0, true},
      {"", sjis::kNone, sjis::kNone, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sjis::IndexOf(c.text, '\\'), c.first) << c.text;
    EXPECT_EQ(sjis::LastIndexOf(c.text, '\\'), c.last) << c.text;
    EXPECT_EQ(sjis::Find(c.text, '\\') != nullptr, c.first != sjis::kNone) << c.text;
    // The pointer forms have to agree with the index forms: nullptr for kNone, otherwise the text
    // plus the index.
    EXPECT_EQ(sjis::FindLast(c.text, '\\'), c.last == sjis::kNone ? nullptr : c.text + c.last) << c.text;
    EXPECT_EQ(sjis::EndsWith(c.text, '\\'), c.endsWithIt) << c.text;
    EXPECT_EQ(sjis::LastIndexOfAny(c.text, "\\"), c.last) << c.text;
  }
  // The separator furthest right wins, whatever its place in the set: '\' at 7, then '/' at 4,
  // then ':' at 1 as the later ones are taken out.
  EXPECT_EQ(sjis::LastIndexOfAny("C:表/ソ\\能", "\\/:"), 7u);
  EXPECT_EQ(sjis::LastIndexOfAny("C:表/ソ能", "\\/:"), 4u);
  EXPECT_EQ(sjis::LastIndexOfAny("C:表ソ能", "\\/:"), 1u);
  EXPECT_EQ(sjis::LastIndexOfAny("表ソ能", "\\/:"), sjis::kNone);
  // Lets the indices be compared with the results of std::string searches.
  static_assert(sjis::kNone == std::string::npos);
}

// The suite's one folder, file name, extension and join, on names whose trail byte is '\'
// (表紙, ソ, 能), drive roots and shared folders.
TEST(Sjis, PathNamesOfTheWholeSuite) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
  };
  // The folder keeps its closing separator or drive colon, so folder plus name gives the path
  // again without a loss.
  const Case cases[] = {
      {"C:\\写真\\表紙.jpg", "C:\\写真\\", "表紙.jpg", ".jpg"},
      {"C:\\表\\ソ能", "C:\\表\\", "ソ能", ""},
      {"C:\\表.d\\能", "C:\\表.d\\", "能", ""},  // a dot of the folder is no extension
      {"表紙.JPG", "", "表紙.JPG", ".JPG"},
      {"ソ", "", "ソ", ""},
      {"能\\", "能\\", "", ""},
      {"a.b.c", "", "a.b.c", ".c"},
      {"C:", "C:", "", ""},
      {"C:\\", "C:\\", "", ""},
      {"C:表.bmp", "C:", "表.bmp", ".bmp"},
      {"\\\\srv\\share", "\\\\srv\\", "share", ""},
      {"\\\\srv\\share\\", "\\\\srv\\share\\", "", ""},
      {"\\\\srv\\表\\ソ.tif", "\\\\srv\\表\\", "ソ.tif", ".tif"},
      {"c:/写真/能.png", "c:/写真/", "能.png", ".png"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sjis::FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(sjis::FolderOf(std::string(c.path)), c.folder) << c.path;
    EXPECT_EQ(sjis::FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(sjis::FileNameOf(std::string(c.path)), c.name) << c.path;
    EXPECT_EQ(sjis::ExtensionOf(c.path), c.extension) << c.path;
    EXPECT_EQ(sjis::ExtensionOf(std::string(c.path)), c.extension) << c.path;
    // ExtensionDot points at the dot inside the path, or is nullptr without an extension, which
    // the next check turns into empty text.
    const char* dot = sjis::ExtensionDot(c.path);
    EXPECT_EQ(dot ? std::string(dot) : std::string(), c.extension) << c.path;
    // The folder and the name join back into the path.
    if (sjis::EndsWithSeparator(c.folder) && *c.name) EXPECT_EQ(sjis::JoinPath(c.folder, c.name), c.path) << c.path;
  }
  EXPECT_EQ(sjis::FolderOf(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(sjis::FileNameOf(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(sjis::ExtensionDot(nullptr), nullptr);

  struct Join {
    const char* folder;
    const char* name;
    const char* path;
  };
  // An empty folder adds no separator, but an empty name still does: "ソ" becomes "ソ\\". A folder
  // ending in '/' keeps it and gets no second one.
  const Join joins[] = {
      {"C:\\表", "ソ.jpg", "C:\\表\\ソ.jpg"},      // 表 ends in 5C and still gets its '\'
      {"C:\\能\\", "表紙.jpg", "C:\\能\\表紙.jpg"},
      {"C:\\", "能", "C:\\能"},
      {"C:/写真/", "ソ", "C:/写真/ソ"},
      {"\\\\srv\\share", "表", "\\\\srv\\share\\表"},
      {"", "表紙.jpg", "表紙.jpg"},
      {"ソ", "", "ソ\\"},
  };
  for (const Join& j : joins) {
    EXPECT_EQ(sjis::JoinPath(j.folder, j.name), j.path) << j.folder << " + " << j.name;
    EXPECT_EQ(sjis::JoinPath(std::string(j.folder), std::string(j.name)), j.path) << j.folder << " + " << j.name;
  }
  // A null part is treated like an empty one on either side.
  EXPECT_EQ(sjis::JoinPath(nullptr, "表"), "表");
  EXPECT_EQ(sjis::JoinPath("C:\\能", nullptr), "C:\\能\\");
}

/*
 * Checks the path functions on texts whose double-byte characters end in the byte of '\', beside
 * plain paths and drive roots. The functions that edit in place run through Apply, or on a local
 * buffer where several edits follow one another. No files are touched, as the functions work on
 * text alone.
 */
#include "albumbase/PhxPath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Gives the function a writable buffer of the full kPathSize it expects and returns the result as
// a string, which compares by content.
std::string Apply(void (*f)(char*), const char* in) {
  char buf[kPathSize];
  std::strcpy(buf, in);
  f(buf);
  return buf;
}
}  // namespace

TEST(PhxPath, TrailingBackslashNeverSplitsADoubleByteCharacter) {
  struct Case { const char* in; const char* added; const char* removed; };
  // Each row holds the input, then the result of adding and of removing a '\'. Text that already
  // has the wanted form must come back unchanged.
  const Case cases[] = {
      {"C:\\写真\\表", "C:\\写真\\表\\", "C:\\写真\\表"},   // 表 ends in 0x5C
      {"C:\\ソ", "C:\\ソ\\", "C:\\ソ"},
      {"D:\\能", "D:\\能\\", "D:\\能"},
      {"C:\\表\\", "C:\\表\\", "C:\\表"},
      {"", "", ""},
      {"C:", "C:\\", "C:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(AddBackslash, c.in), c.added) << c.in;
    EXPECT_EQ(Apply(RemoveBackslash, c.in), c.removed) << c.in;
  }
  EXPECT_EQ(Apply(AddBackslashEvenEmpty, ""), "\\");
  EXPECT_EQ(Apply(AddBackslashEvenEmpty, "表"), "表\\");
}

TEST(PhxPath, NormalizeFolderPathAndDriveRoots) {
  EXPECT_EQ(Apply(NormalizeFolderPath, "c:"), "c:\\");
  EXPECT_EQ(Apply(NormalizeFolderPath, "c:\\"), "c:\\");
  EXPECT_EQ(Apply(NormalizeFolderPath, "C:\\写真\\"), "C:\\写真");
  EXPECT_EQ(Apply(NormalizeFolderPath, "C:\\表"), "C:\\表");
  EXPECT_TRUE(IsDriveRoot("z:"));
  EXPECT_TRUE(IsDriveRoot("Z:\\"));
  // Only one '\' may follow the colon, and the drive must be a letter, as the next check shows.
  EXPECT_FALSE(IsDriveRoot("Z:\\\\"));
  EXPECT_FALSE(IsDriveRoot("1:"));
  EXPECT_FALSE(IsDriveRoot("C:\\a"));
}

TEST(PhxPath, LastCharAndCountChar) {
  EXPECT_EQ(LastChar("ab"), 'b');
  EXPECT_EQ(LastChar("a表"), 0x5C);  // the trail byte of the last character
  EXPECT_EQ(LastChar(""), 0);
  // The text holds five bytes of value 0x5C, but two are the trail bytes of 表 and ソ, which leaves
  // three separators.
  EXPECT_EQ(CountChar("C:\\表\\ソ\\x", '\\'), 3);
  EXPECT_FALSE(EndsWithBackslash("表"));
  EXPECT_TRUE(EndsWithBackslash("表\\"));
}

TEST(PhxPath, SplittingAndJoiningOnDoubleByteNames) {
  PathParts p = SplitPath("C:\\写真\\表\\ソ能.JPG");
  EXPECT_EQ(p.drive, "C:");
  EXPECT_EQ(p.folder, "\\写真\\表\\");
  EXPECT_EQ(p.name, "ソ能");
  EXPECT_EQ(p.ext, ".JPG");
  EXPECT_EQ(GetFolderOf("C:\\表\\ソ.jpg"), "C:\\表\\");
  EXPECT_EQ(GetFileNameOf("C:\\表\\ソ.jpg"), "ソ.jpg");
  EXPECT_EQ(GetFileNameOf("表"), "表");  // no separator inside 表
  // The drive and folder of the second path are dropped; only "ソ.bmp" is taken over.
  EXPECT_EQ(JoinPath("C:\\表", "X:\\other\\ソ.bmp"), "C:\\表\\ソ.bmp");
  EXPECT_EQ(JoinPath("C:\\表\\", "能.gif"), "C:\\表\\能.gif");
  EXPECT_EQ(JoinWithBackslash("\\\\srv\\share", "\\dir"), "\\\\srv\\share\\dir");
  EXPECT_EQ(JoinWithBackslash("C:\\a", "表"), "C:\\a\\表");
  EXPECT_EQ(GetLastComponent("C:\\写真\\表\\"), "表");
  EXPECT_EQ(GetLastComponent("C:\\"), "C:\\");
  EXPECT_EQ(GetLastComponent("c:"), "c:");
}

TEST(PhxPath, Extensions) {
  // The calls below build on one another: the buffer goes from .JPG to .bmp, .QAN and .qan.
  char buf[kPathSize] = "C:\\表\\ソ.JPG";
  EXPECT_TRUE(HasExtension(buf, "jpg"));
  EXPECT_TRUE(HasExtension(buf, ".Jpg"));
  EXPECT_FALSE(HasExtension(buf, "jpeg"));
  EXPECT_TRUE(ReplaceExtension(buf, "bmp"));
  EXPECT_STREQ(buf, "C:\\表\\ソ.bmp");
  EXPECT_TRUE(ReplaceExtension(buf, ".QAN"));
  EXPECT_STREQ(buf, "C:\\表\\ソ.QAN");
  LowerCaseExtension(buf);
  EXPECT_STREQ(buf, "C:\\表\\ソ.qan");
  // The dot belongs to the folder "A.B", not to the name, so the extension is appended and the
  // folder stays whole.
  char dotted[kPathSize] = "C:\\A.B\\NAME";
  EXPECT_TRUE(ReplaceExtension(dotted, "X"));
  EXPECT_STREQ(dotted, "C:\\A.B\\NAME.X");
}

// The conversion's names, sizes and file identity, as the run and the other outputs use
// them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "albumpicture/ImageRecord.h"
#include "albumpicture/testing/ImagingTestSupport.h"
#include "phx/output/OutputShared.h"
#include "phx/output/ConvertDialogs.h"
#include "phx/output/ConvertRun.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A leading dot becomes an underscore, trailing dots are dropped, and a forbidden character turns
// into one underscore each, so the five after "b" in the fourth case give five. The double-byte
// cases need these literals compiled as code page 932, or their second bytes would not look like
// forbidden characters.
TEST(ConvertNames, SanitizeFileNameKeepsWholeCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {".abc...", "_abc"},
      {"x?y", "x_y"},
      {"a.b:c", "a.b_c"},
      {"<a|b>\"*/\\", "_a_b_____"},
      {"表示", "表示"},             // second byte 0x5C
      {"ポ", "ポ"},                 // second byte 0x7C
      {"a\x81", "a_"},              // a lead byte without its second byte
      {"\x01tab\x1F", "_tab_"},
      {"写真.", "写真"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    SanitizeFileName(text);
    EXPECT_EQ(c.out, text) << c.in;
  }
}

// A plain name can be appended to a folder path and still name a file in that folder. Separators,
// a drive colon, "." and ".." would lead elsewhere, and the empty name and wildcards name no file.
TEST(ConvertNames, APlainFileNameStaysInItsFolder) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"photo.jpg", true}, {"表示.jpg", true},  {"PHOTO001(2).jpg", true}, {"..\\x.jpg", false},
      {"a\\b.jpg", false}, {"a/b.jpg", false},  {"C:x.jpg", false},        {"\\x.jpg", false},
      {".", false},        {"..", false},       {"", false},               {"a?.jpg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.plain, IsPlainFileName(c.name)) << c.name;
}

TEST(ConvertNames, PathPiecesWalkWholeCharacters) {
  EXPECT_EQ(3u, FindLastChar("a\\b\\c", '\\'));
  // A character that is not found gives the text's length: 4 for two double-byte characters, 2 for
  // "ab".
  EXPECT_EQ(4u, FindLastChar("表示", '\\')) << "a second byte 0x5C is no separator";
  EXPECT_EQ(2u, FindLastChar("ab", '.'));
  // The last character's second byte is 0x5C, so a check of the last byte alone would take the
  // path as already ended.
  std::string path = "C:\\表";
  AddTrailingBackslash(path);
  EXPECT_EQ("C:\\表\\", path);
  path = "C:\\表示";  // ends in the byte 0x5C
  AddTrailingBackslash(path);
  EXPECT_EQ("C:\\表示\\", path);
  // A second call must add nothing to a path that already ends in a separator.
  AddTrailingBackslash(path);
  EXPECT_EQ("C:\\表示\\", path);

  ConversionSettings s;
  s.outputFolder = "C:\\out\\";
  s.targetExtension = ".png";
  EXPECT_EQ("C:\\out\\photo.png", ConversionTargetPath(s, "D:\\p\\photo.JPG", false));
  EXPECT_EQ("C:\\out\\a.b_c.png", ConversionTargetPath(s, "D:\\p\\a.b_c", true)) << "a part keeps its dots";
}

// The tighter side sets the scale: 3000 x 4000 is bound by its height, and 3000 * 480 / 4000 gives
// 360. A smaller picture is not enlarged, and a side that would round to 0 stays at 1.
TEST(ConvertSizes, PicturesShrinkIntoTheLimit) {
  struct Case {
    int w, h, outW, outH;
  } cases[] = {
      {4000, 3000, 640, 480}, {3000, 4000, 360, 480}, {100, 100, 100, 100}, {10000, 1, 640, 1}, {1, 10000, 1, 480},
  };
  for (const Case& c : cases) {
    int32_t w = c.w, h = c.h;
    FitSizeInto(w, h, 640, 480);
    EXPECT_EQ(c.outW, w) << c.w << "x" << c.h;
    EXPECT_EQ(c.outH, h) << c.w << "x" << c.h;
  }
  ConversionSettings s;
  s.maxWidth = 64;
  s.maxHeight = 48;
  ImageRecord picture = imagingtest::MakeImage(300, 400, 24);
  FitImageToMaxSize(s, picture);
  EXPECT_EQ(300, picture.width) << "the limit is off";
  // Now the limit counts: the height binds, and 300 * 48 / 400 gives 36.
  s.sizeLimit = true;
  FitImageToMaxSize(s, picture);
  EXPECT_EQ(36, picture.width);
  EXPECT_EQ(48, picture.height);
  ASSERT_NE(nullptr, picture.pixels);
  FreeImage(picture);
}

// The source is deleted only when it is another file than the one written: a short name
// or another spelling of the folder reach the same file.
TEST(ConvertSizes, TheSameFileIsKnownUnderAnyName) {
  suitetest::TempFolder folder("同一");
  const std::string sub = folder.File("a long folder name");
  ASSERT_TRUE(::CreateDirectoryA(sub.c_str(), nullptr));
  const std::string file = sub + "\\photograph.jpg";
  ASSERT_TRUE(suitetest::WriteAll(file, "x", 1));
  ASSERT_TRUE(suitetest::WriteAll(sub + "\\other.jpg", "y", 1));
  // Where the volume keeps no short names, the call returns the long path and the check still
  // holds.
  char shortName[MAX_PATH] = {};
  ASSERT_GT(::GetShortPathNameA(file.c_str(), shortName, sizeof shortName), 0u);
  EXPECT_TRUE(IsSameExistingFile(file.c_str(), shortName));
  EXPECT_TRUE(IsSameExistingFile(file.c_str(), (sub + "\\.\\PHOTOGRAPH.JPG").c_str()));
  EXPECT_TRUE(IsSameExistingFile(file.c_str(), (folder.Path() + "\\a long folder name\\..\\a long folder name\\photograph.jpg").c_str()));
  EXPECT_FALSE(IsSameExistingFile(file.c_str(), (sub + "\\other.jpg").c_str()));
  // A path with no file behind it is not the same file, even in the same folder.
  EXPECT_FALSE(IsSameExistingFile(file.c_str(), (sub + "\\missing.jpg").c_str()));
}

// Key 1 sorts by name and key 2 by result, and adding 0x80 turns the order round, so 0x81 is names
// descending. Key 0 and a missing row compare as equal.
TEST(ConvertResults, RowsCompareByTheSortKey) {
  ConvertResultDialog::Row a{"a.jpg", "変換しました"}, b{"b.jpg", "上書きを中止しました"};
  const LPARAM pa = LPARAM(&a), pb = LPARAM(&b);
  EXPECT_EQ(-1, ConvertResultDialog::CompareRows(pa, pb, 1));
  EXPECT_EQ(1, ConvertResultDialog::CompareRows(pa, pb, 0x81));
  // The expected sign is computed, since the order of the two Japanese texts depends on their
  // bytes.
  EXPECT_EQ(std::string(a.result) < std::string(b.result) ? -1 : 1, ConvertResultDialog::CompareRows(pa, pb, 2));
  EXPECT_EQ(0, ConvertResultDialog::CompareRows(pa, pb, 0));
  EXPECT_EQ(0, ConvertResultDialog::CompareRows(pa, 0, 1)) << "a row without data";
}

}  // namespace

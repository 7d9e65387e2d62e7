#include "mosaro/app/MosaroRules.h"

#include <gtest/gtest.h>

#include "mosaro/app/MosaroProfile.h"
#include "platform/testing/SuiteTest.h"

namespace mosaro {
namespace {

TEST(MosaroRules, RotationSuffixSplitsPathAndCode) {
  struct Case {
    const char* parameter;
    const char* path;
    int code;
  } cases[] = {
      {"D:\\a\\b.jpg/90", "D:\\a\\b.jpg", 3},
      {"D:\\a\\b.jpg/180", "D:\\a\\b.jpg", 2},
      {"D:\\a\\b.jpg/270", "D:\\a\\b.jpg", 1},
      {"D:\\a\\b.jpg/45", "D:\\a\\b.jpg", 0},
      {"D:\\a\\b.jpg/900", "D:\\a\\b.jpg", 3},
      {"D:\\a\\b.jpg", "D:\\a\\b.jpg", 0},
      // A path written with "/" keeps its folders: only the last "/" may start a suffix.
      {"C:/photos/a.jpg", "C:/photos", 0},
      {"C:/photos/a.jpg/90", "C:/photos/a.jpg", 3},
      // A trail byte equal to "\" belongs to its double-byte character.
      {"D:\\\x95\x5c\\c.jpg/180", "D:\\\x95\x5c\\c.jpg", 2},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(ParseRotationSuffix(c.parameter, path), c.code) << c.parameter;
    EXPECT_EQ(path, c.path) << c.parameter;
  }
}

TEST(MosaroRules, AspectAndRegisteredSize) {
  EXPECT_TRUE(SameAspect(4, 3, 300, 400));
  EXPECT_FALSE(SameAspect(4, 3, 400, 301));
  SIZE s = RegisteredPhotoSize(SIZE{3000, 2000}, SIZE{1000, 1500});
  EXPECT_EQ(s.cx, 2000);
  EXPECT_EQ(s.cy, 3000);
  s = RegisteredPhotoSize(SIZE{3000, 2000}, SIZE{1000, 1000});
  EXPECT_EQ(s.cx, 1000);
  EXPECT_EQ(s.cy, 1000);
  s = RegisteredPhotoSize(SIZE{2048, 1536}, SIZE{1536, 2048});
  EXPECT_EQ(s.cx, 1536);
  EXPECT_EQ(s.cy, 2048);
}

TEST(MosaroRules, ProfileBesideTheProgram) {
  EXPECT_EQ(ProfilePathFor("D:\\Tools\\Comp\\Mosaro.exe"), "D:\\Tools\\Comp\\DOC\\Mosaro.ini");
  EXPECT_EQ(ProfilePathFor("/opt/comp/Mosaro.EXE"), "/opt/comp/DOC/Mosaro.ini");
  EXPECT_EQ(ProfilePathFor("Mosaro.exe"), "");
  // A profile as stored: the extension read in lower case, "-" an empty history slot.
  suitetest::TempFolder folder("mosaroini");
  MosaroProfile profile(folder.File("Mosaro.EXE"));
  EXPECT_EQ(profile.Path(), folder.File("DOC\\Mosaro.ini"));
  EXPECT_EQ(profile.SaveExt(), "jpg");
  EXPECT_EQ(profile.SavePath(), folder.Path());
  ASSERT_TRUE(profile.WriteString("SaveExt", "JPG"));
  EXPECT_EQ(profile.SaveExt(), "jpg");
  profile.WriteString("PathHistory1", "c:\\a\\");
  profile.WriteString("PathHistory2", "-");
  profile.WriteString("PathHistory3", "C:\\B\\");
  EXPECT_EQ(profile.ReadHistory(), (std::vector<std::string>{"c:\\a\\", "c:\\b\\"}));
  MosaroProfile none("Mosaro.exe");
  EXPECT_EQ(none.SaveExt(), "jpg");
  EXPECT_FALSE(none.WriteInt("SplitterCurW", 3));
}

TEST(MosaroRules, MessageKindsAndAutomaticAnswers) {
  struct Case {
    const char* text;
    UINT type;
    int kind;
    int answer;  // the answer left in the out-parameter (starts at 1)
  } cases[] = {
      {"合成処理は完了しました。", MB_OK, 1, 1},
      {"@@", MB_YESNO, 1, 1},
      {"@@@ 最初の原画を基準の位置に配置しました。", MB_YESNO, 0, 1},
      {"@@H 合成できていない元写真があります。", MB_OK, 2, 1},
      {"@@Y %s", MB_YESNO, 0, IDYES},
      {"@@Y %s", MB_OKCANCEL, 0, IDOK},
      {"@@Y %s", MB_ABORTRETRYIGNORE, 0, IDABORT},
      {"@@Y %s", MB_RETRYCANCEL, 0, IDRETRY},
      {"@@N %s", MB_YESNOCANCEL, 0, IDNO},
      {"@@N %s", MB_OKCANCEL, 0, IDCANCEL},
      {"@@N %s", MB_ABORTRETRYIGNORE, 0, 0},
      {"@@Q %s", MB_YESNO, 0, IDOK},
  };
  for (const Case& c : cases) {
    int answer = 1;
    EXPECT_EQ(ParseMessagePrefix(c.text, c.type, &answer), c.kind) << c.text;
    EXPECT_EQ(answer, c.answer) << c.text << " " << c.type;
  }
  EXPECT_EQ(FormatMessageText("%s\nという名前のファイルが見つかりません。", "a.jpg", ""),
            "a.jpg\nという名前のファイルが見つかりません。");
}

TEST(MosaroRules, BackupNameNeverEqualsTheTarget) {
  struct Case {
    const char* target;
    const char* backup;
  } cases[] = {
      {"c:\\out\\pano.jpg", "c:\\out\\pano.$pg"},
      {"c:\\out\\pano", "c:\\out\\pano.$"},
      {"c:\\out\\pano.b", "c:\\out\\pano.$"},
      // An extension that starts with "$" would name the target itself.
      {"c:\\out\\pano.$pg", "c:\\out\\pano.$$pg"},
      {"c:\\out\\pano.$", "c:\\out\\pano.$$"},
      // A double-byte first character is replaced whole.
      {"c:\\out\\pano.\x83\x41x", "c:\\out\\pano.$x"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupNameFor(c.target), c.backup) << c.target;
}

TEST(MosaroRules, FolderHistoryMostRecentFirstWithoutDuplicates) {
  std::vector<std::string> h;
  MosaroProfile::AddToHistory(h, "C:\\B\\x.jpg");
  MosaroProfile::AddToHistory(h, "c:\\a\\y.jpg");
  MosaroProfile::AddToHistory(h, "C:\\b\\z.jpg");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0], "c:\\b\\");
  EXPECT_EQ(h[1], "c:\\a\\");
}

}  // namespace
}  // namespace mosaro

/*
 * Runs the shell services against real temporary folders and the real shell. The folder names end
 * in characters such as 表, whose second Shift-JIS byte equals a backslash, so byte-wise path
 * handling would show up as a wrong path. The program path and the file type namers are
 * program-wide, so the tests that set them reset them at the end.
 */
#include "phx/core/base/PhxShell.h"

#include <gtest/gtest.h>

#include "albumbase/PhxEnvironment.h"
#include "platform/testing/SuiteTest.h"

namespace {
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
class ComScope {
 public:
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
};
}  // namespace

TEST(PhxShell, FileTypeInfoTakesTheFirstFreeNameAndDeletesIt) {
  suitetest::TempFolder dir("表");
  SetProgramFilePath(dir.File("PHX.EXE").c_str());  // no user folder in the registry
  // Name 00 is taken beforehand, so the object must move on to 01 and later delete only its own
  // file.
  suitetest::WriteAll(dir.File("PHXREF00.JPG"), "", 0);
  {
    FileTypeInfo info("JPG");
    EXPECT_EQ(info.Path(), dir.File("PHXREF01.JPG"));
    EXPECT_TRUE(Exists(info.Path()));
    // -1 is allowed because a type may have no icon.
    EXPECT_GE(info.IconIndex(), -1);
  }
  EXPECT_FALSE(Exists(dir.File("PHXREF01.JPG")));
  EXPECT_TRUE(Exists(dir.File("PHXREF00.JPG")));
  SetProgramFilePath(nullptr);
}

TEST(PhxShell, FileTypeNamesFromTheirSources) {
  EXPECT_EQ(GetFileTypeName("C:\\a.zzz"), "（不明）");
  SetFileTypeNamers(
      [](const char* path, std::string& name) {
        // Declining the .jpg path is what lets the second namer answer for it.
        if (std::string(path).find(".DLB") == std::string::npos) return false;
        name = "パーツライブラリ";
        return true;
      },
      [](const char*, std::string& name) {
        name = "JPEG";
        return true;
      });
  EXPECT_EQ(GetFileTypeName("C:\\parts.DLB"), "パーツライブラリ");
  EXPECT_EQ(GetFileTypeName("C:\\表.jpg"), "JPEG");
  SetFileTypeNamers(nullptr, nullptr);
}

TEST(PhxShell, ShellPathsAndItemIdLists) {
  ComScope com;
  suitetest::TempFolder dir("ソ");
  suitetest::WriteAll(dir.File("能.jpg"), "x", 1);
  LPITEMIDLIST list = PathToPidl(dir.File("能.jpg").c_str());
  ASSERT_NE(list, nullptr);
  CoTaskMemFree(list);
  EXPECT_EQ(PathToPidl("Q:\\no\\such\\place"), nullptr);
  std::string out;
  ASSERT_TRUE(GetShellPath("能.jpg", dir.Path().c_str(), out));
  EXPECT_EQ(out, dir.File("能.jpg"));
  // 300 characters exceed the 260-byte limit even before the folder is added.
  std::string tooLong(300, 'a');
  EXPECT_FALSE(GetShellPath(tooLong.c_str(), dir.Path().c_str(), out));
  EXPECT_TRUE(IsFolderAccessible(dir.Path().c_str(), nullptr));
}

TEST(PhxShell, ExecutableForAFileAndTheImageList) {
  suitetest::TempFolder dir;
  std::string exe = dir.File("tool.exe");
  std::string self = suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe";
  ASSERT_TRUE(CopyFileA(self.c_str(), exe.c_str(), FALSE));
  std::string found;
  ASSERT_TRUE(FindExecutableFor(exe.c_str(), found));
  // Only the file name is compared, since the folder part may come back in another spelling.
  EXPECT_NE(found.find("tool.exe"), std::string::npos);
  suitetest::WriteAll(dir.File("x.unknownext"), "x", 1);
  EXPECT_FALSE(FindExecutableFor(dir.File("x.unknownext").c_str(), found));
  EXPECT_NE(GetSystemSmallImageList(), nullptr);
}

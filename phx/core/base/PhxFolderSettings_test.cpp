/*
 * Checks the built file names against a program path set for the test, first with the default
 * settings, then with a custom catalog folder and an empty index folder.
 */
#include "phx/core/base/PhxFolderSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "albumbase/PhxEnvironment.h"

namespace {
class ProgramAt {
 public:
  explicit ProgramAt(const std::string& path) { SetProgramFilePath(path.c_str()); }
  ~ProgramAt() {
    SetProgramFilePath(nullptr);
    ResetGeneralSettingsB();
  }
};
}  // namespace

TEST(PhxFolderSettings, OwnFileNames) {
  ProgramAt program("C:\\APP\\PHX.EXE");
  EXPECT_EQ(MakeCatalogPath(), "C:\\APP\\DOC\\PHX.QAK");
  EXPECT_EQ(MakeAlbumItemFilePath(0x1A2B3), "C:\\APP\\DOC\\PHX1A2B3.QAN");
  EXPECT_EQ(MakeAlbumItemFilePath(0x12), "C:\\APP\\DOC\\PHX00012.QAN");
  GeneralSettingsB& s = GetGeneralSettingsB();
  s.catalogInDoc = 0;
  // In Shift-JIS the second byte of 表 has the same value as '\', so this folder shows that a real
  // separator is still added after it.
  std::strcpy(s.catalogFolder, "D:\\写真\\表");
  s.indexInDoc = 0;
  s.indexFolder[0] = 0;
  EXPECT_EQ(MakeCatalogPath(), "D:\\写真\\表\\PHX.QAK");
  EXPECT_EQ(GetIconFolder(), "\\");
  EXPECT_EQ(MakeAlbumItemFilePath(0x1F), "\\PHX0001F.QAN");
  GeneralSettingsB other = s;
  other.indexInDoc = 1;
  EXPECT_EQ(MakeItemFilePath(other, 0x1F), "C:\\APP\\DOC\\PHX0001F.QAN");
}

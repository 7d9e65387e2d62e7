// The three movie plug-ins as the album program finds them: by their file names in the
// folder of its own module, beside the "*.XTD" plug-ins, and read through its host.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::string Movie(const char* name) { return suitetest::SourcePath(std::string("plugins/common/testing/movies/") + name); }

XTDListSetup ModuleFolderSetup() {
  XTDListSetup setup;
  setup.moduleFolder = suitetest::ProgramFolder();
  return setup;
}

// QuickTime's library on the search path for the life of the object.
class QuickTimeOnPath {
 public:
  QuickTimeOnPath() {
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    path_ = path;
    CopyFileA((suitetest::ProgramFolder() + "\\PHXMOVIE.DLL").c_str(), folder_.File("QuickTime.qts").c_str(), FALSE);
    SetEnvironmentVariableA("PATH", (folder_.Path() + ";" + path_).c_str());
  }
  ~QuickTimeOnPath() { SetEnvironmentVariableA("PATH", path_.c_str()); }

 private:
  suitetest::TempFolder folder_{"qt"};
  std::string path_;
};

TEST(MovieXtdHost, NamedLibrariesOfTheModuleFolder) {
  XTDList list(ModuleFolderSetup());
  XTDProc* avi = list.FindForFile("x.avi", XTND_CMD_READ);
  ASSERT_NE(nullptr, avi);
  EXPECT_STREQ("AVI", avi->Info().formatName);
  XTDProc* video = list.FindForFile("x.mpg", XTND_CMD_READ);
  ASSERT_NE(nullptr, video);
  EXPECT_STREQ("VID", video->Info().formatName);
  EXPECT_NE(0u, video->Instance());  // PhxVideo keeps its instance from command 0
  // Without QuickTime the movie plug-in offers nothing.
  EXPECT_EQ(nullptr, list.FindByName("MOV"));

  ImageRecord record;
  ClearImage(record);
  ReadImageFile(list, Movie("raw24.avi").c_str(), nullptr, record, 0, nullptr, nullptr);
  EXPECT_EQ(64, record.width);
  EXPECT_EQ(48, record.height);
  FreeImage(record);
  // The program folder alone (the "*.XTD" search) does not reach them.
  XTDListSetup programOnly;
  programOnly.programFolder = suitetest::ProgramFolder();
  XTDList plain(programOnly);
  EXPECT_EQ(nullptr, plain.FindByName("AVI"));
}

TEST(MovieXtdHost, QuickTimeMoviesWhenQuickTimeIsInstalled) {
  QuickTimeOnPath quickTime;
  XTDList list(ModuleFolderSetup());
  XTDProc* mov = list.FindForFile("x.mov", XTND_CMD_READ);
  ASSERT_NE(nullptr, mov);
  EXPECT_STREQ("MOV", mov->Info().formatName);
  ImageRecord record;
  ClearImage(record);
  ReadImageFile(list, Movie("raw24.mov").c_str(), nullptr, record, 0, nullptr, nullptr);
  EXPECT_EQ(64, record.width);
  EXPECT_EQ(48, record.height);
  FreeImage(record);
}

}  // namespace

// The CD-R binding as the CD-R commands use it: the writer key chosen at start-up (with the
// old settings file taken over once), the staging folders in the program's "TMP" folder,
// and a folder's entries handed to the writing program with the messages of its results.
// The writing programs' answers come from fakes in the library's function table; the real
// library is loaded once from the program folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/dialogs/CdrFakeTable.h"
#include "phx/output/CdrWriting.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::vector<std::string> gBoxes;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text ? text : "");
  return IDOK;
}

std::string Text(UINT id) {
  char text[512] = {};
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

HWND gMain = nullptr;
HWND MainWindow() { return gMain; }

// A program folder of the test's own ("DOC" and "TMP" below it), fakes in the table.
class CdrWritingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFilePath((folder.Path() + "\\PHX.EXE").c_str());
    ::CreateDirectoryA(folder.File("DOC").c_str(), nullptr);
    std::memset(CdWriterKey(), 0, kCdWriterKeySize);
    gBoxes.clear();
    SetMessageBoxFunction(RecordBox);
    gMain = ::CreateWindowA("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    link.title = "PHX";
    link.mainWindow = &MainWindow;
    SetAppLink(&link);
    InstallAlbumMessages();
  }
  void TearDown() override {
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    ::DestroyWindow(gMain);
    gMain = nullptr;
    SetMessageBoxFunction(nullptr);
    cdrfake::Uninstall();
    std::memset(CdWriterKey(), 0, kCdWriterKeySize);
    SetProgramFilePath(nullptr);
  }
  std::string Ini() const { return folder.File("DOC\\PHXCDR.INI"); }
  suitetest::TempFolder folder{"cdrw"};
  PhxAppLink link;
};

TEST_F(CdrWritingTest, TheWriterKeyChosenAtStartUp) {
  struct Case {
    const char* name;
    std::vector<cdrfake::Tool> tools;
    const char* stored;
    const char* iniKey;   // none: no old settings file
    const char* iniUsed;  // "CDRToolKeyUsed"
    const char* expected;
    bool iniLeft;
  } cases[] = {
      {"no tool: the stored key stays", {}, "wincdr", "bsgold", "0", "wincdr", true},
      {"one tool replaces the stored key, the old file unread", {{"wincdr", "WinCDR"}}, "bsgold", "wincdr", "0", "wincdr", true},
      {"two tools: the old file's key wins once", {{"bsgold", "GOLD"}, {"wincdr", "WinCDR"}}, "bsgold", "wincdr", "0",
       "wincdr", false},
      {"an old file already taken over is left", {{"bsgold", "GOLD"}, {"wincdr", "WinCDR"}}, "wincdr", "bsgold", "1",
       "wincdr", true},
      {"an old file naming no tool is left", {{"bsgold", "GOLD"}, {"wincdr", "WinCDR"}}, "wincdr", "other", "0", "wincdr",
       true},
      {"the stored key matches ignoring case", {{"bsgold", "GOLD"}, {"wincdr", "WinCDR"}}, "WINCDR", nullptr, nullptr,
       "WINCDR", false},
      {"an unknown stored key gives the first tool", {{"bsgold", "GOLD"}, {"wincdr", "WinCDR"}}, "gone", nullptr, nullptr,
       "bsgold", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::DeleteFileA(Ini().c_str());
    if (c.iniKey) {
      ::WritePrivateProfileStringA("Writing", "CDRToolKey", c.iniKey, Ini().c_str());
      ::WritePrivateProfileStringA("Writing", "CDRToolKeyUsed", c.iniUsed, Ini().c_str());
      ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, Ini().c_str());
    }
    cdrfake::Install(c.tools);
    SetCdWriterKey(c.stored);
    ChooseDefaultCdWriter();
    EXPECT_EQ(c.expected, CurrentCdWriterKey());
    EXPECT_EQ(c.iniLeft, Exists(Ini()));
    EXPECT_EQ(0, CdWriterKey()[kCdWriterKeySize - 1]) << "zero-filled behind the key";
  }
}

TEST_F(CdrWritingTest, StagingFoldersTakeTheNextFreeNumber) {
  ::CreateDirectoryA(folder.File("TMP").c_str(), nullptr);
  ::CreateDirectoryA(folder.File("TMP\\CDR00000").c_str(), nullptr);
  ::CreateDirectoryA(folder.File("TMP\\CDR00001").c_str(), nullptr);
  const std::string made = MakeCdStagingFolder();
  EXPECT_EQ(folder.File("TMP\\CDR00002"), made);
  EXPECT_TRUE(Exists(made));
  // Without a "TMP" folder it is made first.
  suitetest::TempFolder other("cdrw2");
  SetProgramFilePath((other.Path() + "\\PHX.EXE").c_str());
  EXPECT_EQ(other.File("TMP\\CDR00000"), MakeCdStagingFolder());
}

TEST_F(CdrWritingTest, WritingResultsAreToldOnceAndTheMainWindowComesBack) {
  ::CreateDirectoryA(folder.File("TMP").c_str(), nullptr);
  const std::string staging = MakeCdStagingFolder();
  ASSERT_FALSE(staging.empty());
  suitetest::WriteAll(staging + "\\a.jpg", "a", 1);
  ::CreateDirectoryA((staging + "\\Trip").c_str(), nullptr);
  struct Case {
    int result;
    UINT message;  // 0: silent
  } cases[] = {{0, 0}, {1, 0}, {2, 12002}, {3, 12003}, {4, 12004}, {5, 12830}, {6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    cdrfake::Install({{"bsgold", "GOLD"}});
    SetCdWriterKey("bsgold");
    cdrfake::Current().createResult = c.result;
    gBoxes.clear();
    WriteFolderToCD(staging);
    ASSERT_EQ(1, cdrfake::Current().createCalls);
    EXPECT_EQ("bsgold", cdrfake::Current().createdKey);
    std::vector<std::string> paths = cdrfake::Current().createdPaths;
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((std::vector<std::string>{staging + "\\Trip", staging + "\\a.jpg"}), paths);
    EXPECT_FALSE(cdrfake::Current().mainWindowShownDuringCreate) << "hidden while the writer runs";
    EXPECT_FALSE(cdrfake::Current().mainWindowEnabledDuringCreate) << "disabled while the writer runs";
    EXPECT_TRUE(::IsWindowVisible(gMain));
    EXPECT_TRUE(::IsWindowEnabled(gMain));
    if (c.message) {
      ASSERT_EQ(1u, gBoxes.size());
      EXPECT_EQ(Text(c.message), gBoxes[0]);
      EXPECT_FALSE(gBoxes[0].empty());
    } else {
      EXPECT_TRUE(gBoxes.empty());
    }
  }
  // Without the library a write attempted anyway reports the failed writer.
  cdrfake::Uninstall();
  gBoxes.clear();
  EXPECT_FALSE(IsCdWritingAvailable());
  WriteFolderToCD(staging);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ(Text(12830), gBoxes[0]);
  // An empty folder hands nothing over.
  cdrfake::Install({{"bsgold", "GOLD"}});
  const std::string empty = MakeCdStagingFolder();
  WriteFolderToCD(empty);
  EXPECT_EQ(0, cdrfake::Current().createCalls);
}

// The real library from the program folder, whatever the current folder; a decoy of its
// name in the current folder is not the one loaded.
TEST_F(CdrWritingTest, TheLibraryComesFromTheProgramFolder) {
  const std::string programFolder = suitetest::ProgramFolder();
  SetProgramFilePath((programFolder + "\\PHX.EXE").c_str());
  suitetest::WriteAll(folder.File("PHXCDR.DLL"), "MZ", 2);
  char before[MAX_PATH] = {};
  ::GetCurrentDirectoryA(sizeof before, before);
  ::SetCurrentDirectoryA(folder.Path().c_str());
  {
    PhxCDRModule module;
    ASSERT_NE(nullptr, IsCdrLibraryLoaded());
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(IsCdrLibraryLoaded(), path, sizeof path);
    EXPECT_EQ(0, ::lstrcmpiA((programFolder + "\\PHXCDR.DLL").c_str(), path)) << path;
    EXPECT_NE(nullptr, GetCdrFunctionTable().createDataCD);
    EXPECT_NE(nullptr, GetCdrFunctionTable().libInit);
  }
  ::SetCurrentDirectoryA(before);
  EXPECT_EQ(nullptr, IsCdrLibraryLoaded());
  EXPECT_EQ(nullptr, GetCdrFunctionTable().numToolKeys);
  // Unbound wrappers answer as if nothing were installed.
  char buffer[MAX_PATH];
  EXPECT_EQ(0, CdrNumToolKeys());
  EXPECT_EQ(nullptr, CdrEnumToolKey(0, buffer));
  EXPECT_EQ(-1, CdrFindToolKey("bsgold"));
  EXPECT_EQ(nullptr, CdrGetToolName("bsgold", buffer));
  EXPECT_EQ(0, CdrCheckFileName("bsgold", "a.jpg"));
  EXPECT_EQ(5, CdrCreateDataCD("bsgold", 0, nullptr));
}

}  // namespace

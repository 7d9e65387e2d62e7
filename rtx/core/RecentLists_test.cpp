// The recent lists in RTX.INI and the File menu, and the kept old version of a saved file.
#include "rtx/core/RecentLists.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"

namespace {

// Points the program folder at a temporary folder for each test. TearDown undoes the global state,
// so settings changed by one test do not reach the next.
class RecentListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetProgramFolderFromPath(dir_.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
  }
  void TearDown() override {
    FreeProgramFolder();
    ResetSettingsToFactory();
  }
  std::string Ini(const char* section, const char* key) {
    char text[300] = {};
    GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, ProgramIniPath().c_str());
    return text;
  }
  suitetest::TempFolder dir_{"recent"};
};

TEST_F(RecentListTest, NewestFirstTenthDropsTheOldestNoDuplicates) {
  RecentFolderList list;
  // Ten additions to nine slots: f1 drops out, f10 stands first and f2 last.
  for (int i = 1; i <= 10; ++i) list.Add(("C:\\f" + std::to_string(i)).c_str());
  EXPECT_EQ(9, list.Count());
  EXPECT_STREQ("C:\\f10", list.Get(0));
  EXPECT_STREQ("C:\\f2", list.Get(8));
  // f5 stands at index 5 by now. Adding it in another letter case must move that entry to the
  // front, not add a second one.
  list.Add("c:\\F5");
  EXPECT_EQ(9, list.Count());
  EXPECT_STREQ("C:\\f5", list.Get(0));  // the stored text moves, not the new spelling
  EXPECT_STREQ("C:\\f10", list.Get(1));
  int found = 0;
  for (int i = 0; i < 9; ++i) found += _stricmp(list.Get(i), "C:\\f5") == 0;
  EXPECT_EQ(1, found);
  // One past the last slot has to answer null.
  EXPECT_EQ(nullptr, list.Get(9));
}

TEST_F(RecentListTest, GapsInTheIniFileCloseUp) {
  WritePrivateProfileStringA("Recent File List", "File3", "C:\\表\\a.qrp", ProgramIniPath().c_str());
  WritePrivateProfileStringA("Recent File List", "File5", "C:\\b.jpg", ProgramIniPath().c_str());
  {
    // The inner block matters: the destructor writes the list back, so the keys can be checked
    // only after it.
    RecentFileList list;
    EXPECT_EQ(2, list.Count());
    EXPECT_STREQ("C:\\表\\a.qrp", list.Get(0));
    EXPECT_STREQ("C:\\b.jpg", list.Get(1));
  }
  EXPECT_EQ("C:\\表\\a.qrp", Ini("Recent File List", "File1"));
  EXPECT_EQ("C:\\b.jpg", Ini("Recent File List", "File2"));
  // File3 and File5 held values before, so the save must have deleted them and not just skipped
  // them.
  for (const char* key : {"File3", "File4", "File5", "File9"}) EXPECT_EQ("<none>", Ini("Recent File List", key));
}

TEST(RecentMenu, ItemTextsDoubleAmpersands) {
  EXPECT_EQ("&1 a&&b.jpg", MenuItemText("a&b.jpg", 1));
  EXPECT_EQ("&3 ", MenuItemText(nullptr, 3));
  // In Shift-JIS both characters end in the byte 5C, a backslash, so the text comes out right only
  // if they are copied whole.
  EXPECT_EQ("&2 表&&ソ", MenuItemText("表&ソ", 2));
}

// Separate from the variable of the same name in RecentLists.cpp, since both are in unnamed
// namespaces.
HWND gMenuWindow = nullptr;
HWND MenuWindowOf(void*) { return gMenuWindow; }

TEST_F(RecentListTest, FileMenuShowsTheConfiguredNumberAfterExit) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 10020, "New");
  // Exit is at position 1, so the recent files are expected from position 2. The "stale" item
  // behind it must disappear in the rebuild.
  AppendMenuA(file, MF_STRING, kExitCommandId, "Exit");
  AppendMenuA(file, MF_STRING, 999, "stale");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "File");
  gMenuWindow = CreateWindowA("STATIC", "menu", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, bar, nullptr, nullptr);
  ASSERT_NE(nullptr, gMenuWindow);
  SetRecentListMenuWindow(MenuWindowOf);
  // Higher than the number of files added, so the list's length sets the number of items.
  // ShowRecentFiles is not set here and has to be on by default.
  RecentFilesShown.Set(4);
  {
    RecentFileList list;
    list.Clear();
    // Any non-null address will do as the owner, because MenuWindowOf ignores it.
    int owner = 0;
    list.SetOwner(&owner);
    list.Add("C:\\x\\one.jpg");
    list.Add("C:\\y\\tw&o.qrp");
    // New, Exit, two files and the closing separator.
    ASSERT_EQ(5, GetMenuItemCount(file));
    EXPECT_EQ(kRecentFileMenuFirstId, GetMenuItemID(file, 2));
    EXPECT_EQ(kRecentFileMenuFirstId + 1, GetMenuItemID(file, 3));
    char text[100] = {};
    GetMenuStringA(file, 2, text, sizeof text, MF_BYPOSITION);
    // The file added last comes first, with its folder left out and its '&' doubled.
    EXPECT_STREQ("&1 tw&&o.qrp", text);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(file, 4, TRUE, &info);
    EXPECT_TRUE(info.fType & MFT_SEPARATOR);
    GetMenuItemInfoA(file, 2, TRUE, &info);
    EXPECT_TRUE(info.fType & MFT_MENUBARBREAK);
    list.Clear();
    // Clearing takes out the separator as well, leaving New and Exit.
    EXPECT_EQ(2, GetMenuItemCount(file));
  }
  // The function pointer is global and would otherwise stay set for later tests. The list is
  // already gone here, so nothing asks for the window any more.
  SetRecentListMenuWindow(nullptr);
  DestroyWindow(gMenuWindow);
}

// Covers the case-sensitive ".TXT" rule, a dot in a folder name that must not count as an
// extension, a lone dot, and a double-byte first character that gives way to a single '$'.
TEST(KeptVersions, KeptNames) {
  struct {
    const char* path;
    const char* kept;
  } cases[] = {
      {"C:\\a\\photo.TXT", "C:\\a\\photo.BAK"}, {"C:\\a\\photo.txt", "C:\\a\\photo.$xt"},
      {"C:\\a\\picture.qrp", "C:\\a\\picture.$rp"}, {"C:\\a.b\\photo", "C:\\a.b\\photo.$"},
      {"C:\\a\\photo.", "C:\\a\\photo.$"}, {"C:\\表\\写真.ソx", "C:\\表\\写真.$x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kept, KeptVersionPath(c.path)) << c.path;
}

class KeptVersionTest : public RecentListTest {};

TEST_F(KeptVersionTest, MovedAsideAndBackAfterAFailedSave) {
  const std::string file = dir_.File("picture.qrp");
  ASSERT_TRUE(suitetest::WriteAll(file, "old", 3));
  OldVersionRecord record;
  // Relies on KeepOldVersions being on by default, as the test does not set it.
  KeepOldVersion(record, file.c_str());
  EXPECT_EQ(dir_.File("picture.$rp"), record.keptPath);
  // The original name must be free after the move, ready for the new file.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
  RestoreOldVersion(record);
  // The size shows that the old contents came back and not an empty file.
  EXPECT_EQ(3u, suitetest::ReadAll(file).size());
}

// A name without extension must not be moved onto itself (which deletes it).
TEST_F(KeptVersionTest, ANameWithoutExtensionKeepsItsFile) {
  const std::string file = dir_.File("photo");
  ASSERT_TRUE(suitetest::WriteAll(file, "old", 3));
  OldVersionRecord record;
  KeepOldVersion(record, file.c_str());
  EXPECT_EQ(dir_.File("photo.$"), record.keptPath);
  EXPECT_EQ(3u, suitetest::ReadAll(record.keptPath).size());
  RestoreOldVersion(record);
  EXPECT_EQ(3u, suitetest::ReadAll(file).size());
}

TEST_F(KeptVersionTest, OffOrMissingDoesNothingAndAFailedMoveThrows) {
  const std::string file = dir_.File("a.jpg");
  ASSERT_TRUE(suitetest::WriteAll(file, "x", 1));
  // One record serves all three cases, which works because each of them must leave it empty.
  OldVersionRecord record;
  KeepOldVersions.Set(0);
  KeepOldVersion(record, file.c_str());
  EXPECT_TRUE(record.keptPath.empty());
  KeepOldVersions.Set(1);
  // Keeping is on again here, so it is the missing file alone that makes the call do nothing.
  KeepOldVersion(record, dir_.File("none.jpg").c_str());
  EXPECT_TRUE(record.keptPath.empty());
  // The kept name is taken by a folder: the move fails and the file stays.
  ASSERT_TRUE(CreateDirectoryA(dir_.File("a.$pg").c_str(), nullptr));
  // MoveFileExA cannot replace a folder with a file, which forces the failure without touching
  // access rights.
  EXPECT_THROW(KeepOldVersion(record, file.c_str()), TXOwl);
  EXPECT_TRUE(record.filePath.empty());
  EXPECT_EQ(1u, suitetest::ReadAll(file).size());
}

}  // namespace

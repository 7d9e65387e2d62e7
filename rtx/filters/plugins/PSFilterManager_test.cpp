// The plug-in scan over the test plug-ins the build made: enabled folders only, sorted by
// category and name with duplicates kept, the new form before the old, resources that do
// not fit skipped, the plug-in submenus, and a scan stopped while its loader works.
#include "rtx/filters/plugins/PSFilterManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/plugins/testing/ScanTestPlugins.h"

namespace {

// Gives each test factory settings and a temporary program folder. The plug-in list is shared by
// the whole process, so what one test scans must be cleared before the next.
class PluginScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    InstallPluginFilters();
  }
  void TearDown() override {
    // Stops the loader and unloads the libraries before the folder setting and the other settings
    // are reset.
    StopPluginScan();
    SetFilterPluginFolder(1, "");
    ResetSettingsToFactory();
  }
  suitetest::TempFolder dir{"pluginscan"};
};

TEST_F(PluginScan, EnabledFolderGivesSortedFiltersOfTheNewFormFirst) {
  plugintest::Scan("a");
  PSFilterManager* m = ThePSFilterManager();
  std::vector<std::string> seen;
  for (int i = 0; i < m->Count(); ++i) seen.push_back(std::string(m->GetCategory(i)) + "/" + m->GetName(i));
  // The two 'Services' entries show that equal names are not merged. The Japanese category sorts
  // after the Latin one.
  const std::vector<std::string> expected = {
      "Test A/Bad planes", "Test A/Both",     "Test A/Cancel",   "Test A/Mask", "Test A/Old",
      "Test A/Outside",    "Test A/Services", "Test A/Services", "テスト B/反転"};
  EXPECT_EQ(expected, seen) << "PiPL before PiMI ('Both old' not read), both 'Services' kept, the "
                               "resources that do not fit skipped";
  // Plug-ins follow the 58 built-in filters, so nine of them make 67.
  EXPECT_EQ(58 + 9, FilterCount());
  FilterEntry entry{};
  // Index 8 is the last of the nine and the only one in the second category.
  ASSERT_TRUE(GetFilterEntry(58 + 8, &entry));
  EXPECT_STREQ("反転", entry.name);
  EXPECT_EQ(4, entry.group);
  EXPECT_EQ(kFilterKindGrey | kFilterKindRgb, entry.kinds);
  EXPECT_TRUE(m->MaskAware(8));
  EXPECT_FALSE(m->MaskAware(0));
  // Command 12098 leads back to list index 8 and so to filter 66, the reverse of the numbering the
  // menu uses.
  EXPECT_EQ(8 + 58, FilterIndexOfCommand(12090 + 8));

  HMENU bar = ::CreateMenu();
  HMENU item = ::CreatePopupMenu();
  ::AppendMenuA(bar, MF_POPUP | MF_STRING, (UINT_PTR)item, "互換フィルタ(&5)");
  ASSERT_TRUE(BuildPluginMenu(bar, 0));
  char text[64] = {};
  ::GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
  // The item's text must survive the exchange of its popup.
  EXPECT_STREQ("互換フィルタ(&5)", text);
  HMENU popup = ::GetSubMenu(bar, 0);
  ASSERT_EQ(2, ::GetMenuItemCount(popup));
  ::GetMenuStringA(popup, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("テスト B", text);
  // Commands are numbered through all the submenus: the first category holds indices 0 to 7, so
  // the second starts at 8.
  EXPECT_EQ(12090u + 8, ::GetMenuItemID(::GetSubMenu(popup, 1), 0));
  EXPECT_EQ(8, ::GetMenuItemCount(::GetSubMenu(popup, 0)));
  ClearPluginMenu(bar, 0);
  // Clearing empties the popup but leaves it attached to the item.
  EXPECT_EQ(0, ::GetMenuItemCount(::GetSubMenu(bar, 0)));
  ::DestroyMenu(bar);
}

TEST_F(PluginScan, MenuTextIsCutBetweenCharacters) {
  plugintest::Scan("long");
  ASSERT_EQ(1, ThePSFilterManager()->Count());
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP | MF_STRING, (UINT_PTR)CreatePopupMenu(), "互換フィルタ(&5)");
  ASSERT_TRUE(BuildPluginMenu(bar, 0));
  char text[64] = {};
  GetMenuStringA(GetSubMenu(GetSubMenu(bar, 0), 0), 0, text, sizeof text, MF_BYPOSITION);
  std::string expected = "x";
  // One byte for the 'x' and two for each of the 19 characters make 39; a twentieth would end at
  // byte 41.
  for (int i = 0; i < 19; ++i) expected += "テ";
  EXPECT_EQ(expected, text) << "39 bytes: the character that would straddle byte 40 is left out";
  DestroyMenu(bar);
}

TEST_F(PluginScan, DisabledFolderGivesNoPlugins) {
  plugintest::Scan("a", false);
  EXPECT_EQ(0, ThePSFilterManager()->Count());
  EXPECT_EQ(58, FilterCount());
  HMENU bar = ::CreateMenu();
  ::AppendMenuA(bar, MF_POPUP | MF_STRING, (UINT_PTR)::CreatePopupMenu(), "互換フィルタ(&5)");
  // With no plug-ins the function returns before it touches the item.
  EXPECT_FALSE(BuildPluginMenu(bar, 0));
  ::DestroyMenu(bar);
}

TEST_F(PluginScan, StopMidLoadWaitsForTheFileAndUnloadsWhatWasLoaded) {
  SetFilterPluginFolder(1, plugintest::TestPluginFolder("slow").c_str());
  // Bit 0 enables the first folder, the one set as number 1 above.
  PluginFolderEnable.Set(1);
  RestartPluginScan();
  // The first step calls StartFolder, the second calls Poll, whose wait of 10 ms is far shorter
  // than one load.
  ASSERT_TRUE(ScanPluginFoldersStep()) << "the loader starts";
  ASSERT_TRUE(ScanPluginFoldersStep()) << "and is still at work (each file takes 300 ms)";
  EXPECT_EQ(0, ThePSFilterManager()->Count()) << "nothing while scanning";
  ::Sleep(100);
  const DWORD start = ::GetTickCount();
  // Restarting stops the old scan first, so this call lasts as long as the file in progress still
  // needs.
  RestartPluginScan();
  EXPECT_LT(::GetTickCount() - start, 1000u) << "the loader stops after the file it is loading";
  for (const char* name : {"SLOW1.8BF", "SLOW2.8BF", "SLOW3.8BF"})
    EXPECT_EQ(nullptr, ::GetModuleHandleA(name)) << name << " unloaded";
  // The loader lock is free: a library loads as ever.
  HMODULE again = ::LoadLibraryA("comdlg32.dll");
  EXPECT_NE(nullptr, again);
  if (again) ::FreeLibrary(again);
  // The restarted scan runs to its end.
  while (ScanPluginFoldersStep()) ::Sleep(5);
  // The stopped scan must leave nothing behind: the count is three, not three plus leftovers.
  EXPECT_EQ(3, ThePSFilterManager()->Count());
}

}  // namespace

namespace {

// ".psd" opened by the stand-in program of host/.
struct PsdAssociation {
  PsdAssociation() {
    const std::string command = "\"" + plugintest::TestPluginFolder("host") + "\\PSHOST.EXE\" \"%1\"";
    // 14 is the length of "RtxTestPsdFile" without its final zero.
    RegSetValueA(HKEY_CLASSES_ROOT, ".psd", REG_SZ, "RtxTestPsdFile", 14);
    RegSetValueA(HKEY_CLASSES_ROOT, "RtxTestPsdFile\\shell\\open\\command", REG_SZ,
                 command.c_str(), (DWORD)command.size());
  }
  ~PsdAssociation() {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "RtxTestPsdFile");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".psd");
  }
};

TEST_F(PluginScan, SupportLibraryOfTheRegisteredProgramIsLoadedOnceAndNoUserFileTouched) {
  PsdAssociation association;
  const std::string tmp = TempFolderPath();
  CreateDirectoryA(tmp.c_str(), nullptr);
  // a user's picture under the first name the lookup would try
  const std::string users = tmp + "_dummy0_.psd";
  HANDLE f = CreateFileA(users.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, "user picture", 12, &written, nullptr);
  CloseHandle(f);

  // A manager of its own starts with state 0, whatever the shared one has already tried.
  PSFilterManager manager;
  manager.LoadRegisteredHostSupport();
  EXPECT_EQ(2, manager.SupportState());
  ASSERT_NE(nullptr, manager.SupportLibrary());
  EXPECT_NE(nullptr, GetProcAddress(manager.SupportLibrary(), "StandInSupport"));
  const HMODULE first = manager.SupportLibrary();
  manager.LoadRegisteredHostSupport();
  EXPECT_EQ(first, manager.SupportLibrary()) << "once per manager";

  char text[32] = {};
  f = CreateFileA(users.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  ReadFile(f, text, sizeof text - 1, &written, nullptr);
  CloseHandle(f);
  EXPECT_STREQ("user picture", text) << "the user's file is left as it was";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tmp + "_dummy1_.psd").c_str())) << "the lookup file is gone";
  DeleteFileA(users.c_str());
}

// Relies on no program being registered for ".psd" on the machine, which leaves the manager in
// state 1 with no library.
TEST_F(PluginScan, NoRegisteredProgramIsAFailureRememberedAndTheScanGoesOn) {
  PSFilterManager manager;
  manager.LoadRegisteredHostSupport();
  EXPECT_EQ(1, manager.SupportState());
  EXPECT_EQ(nullptr, manager.SupportLibrary());
}

}  // namespace

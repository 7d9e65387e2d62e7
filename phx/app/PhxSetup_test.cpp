// The set-up run over a catalog in a scratch folder: which entries of the set-up file
// become albums, their names, groups and the active album.
#include "phx/app/PhxSetup.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxPath.h"
#include "phx/imaging/PhxParts.h"

namespace {

using catalogtest::CatalogPlace;

void Put(const std::string& ini, const char* section, const char* key, const std::string& value) {
  WritePrivateProfileStringA(section, key, value.c_str(), ini.c_str());
}

class SetupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ini = place.File("PHXSETUP.INI");
    a = place.Folder("旅行");
    b = place.Folder("b");
  }
  CatalogPlace place{"setup"};
  std::string ini, a, b;
};

TEST_F(SetupRun, RegistersTheListedFoldersUpToTheFirstGap) {
  Put(ini, "Folders", "Path0", a + "\\");
  Put(ini, "Folders", "Path2", b);
  PhxData catalog(place.Folders());
  const std::vector<PhxCategory*> made = RegisterSetupEntries(catalog, ini.c_str(), false);
  ASSERT_EQ(1u, made.size());
  EXPECT_STREQ("旅行", made[0]->Name()) << "named after the folder's last component";
  EXPECT_TRUE(made[0]->IsAtPath(a.c_str()));
  EXPECT_EQ(catalog.GetDefaultGroup(*made[0])->Id(), made[0]->GetGroupId());
  EXPECT_EQ(made[0], catalog.ActiveAlbum());
  EXPECT_EQ(1, made[0]->Record().showState);
}

TEST_F(SetupRun, NamesGroupsAndAFolderRegisteredTwice) {
  Put(ini, "Folders", "Path0", a);
  Put(ini, "Folders", "Name0", "見本");
  Put(ini, "Folders", "Group0", "見本集\\2024");
  Put(ini, "Folders", "Path1", b);
  Put(ini, "Folders", "Name1", "見本");
  Put(ini, "Folders", "Group1", "見本集\\2024");
  PhxData catalog(place.Folders());
  std::vector<PhxCategory*> made = RegisterSetupEntries(catalog, ini.c_str(), false);
  ASSERT_EQ(2u, made.size());
  EXPECT_STREQ("見本", made[0]->Name());
  EXPECT_STREQ("見本(2)", made[1]->Name());
  PhxGroup* group = made[0]->GetGroup();
  ASSERT_NE(nullptr, group);
  EXPECT_STREQ("2024", group->Name());
  ASSERT_NE(nullptr, group->ParentGroup());
  EXPECT_STREQ("見本集", group->ParentGroup()->Name());
  EXPECT_EQ(group, made[1]->GetGroup());

  // Without "mi" registered folders are skipped; with it they are registered again.
  EXPECT_TRUE(RegisterSetupEntries(catalog, ini.c_str(), false).empty());
  made = RegisterSetupEntries(catalog, ini.c_str(), true);
  ASSERT_EQ(2u, made.size());
  EXPECT_STREQ("見本(3)", made[0]->Name());
  EXPECT_STREQ("見本(4)", made[1]->Name());
}

// A parts library already registered is skipped like a folder unless "mi" is given.
TEST_F(SetupRun, APartsLibraryRegisteredBeforeIsSkippedWithoutMi) {
  const std::string parts = place.File("見本.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(parts.c_str(), "見本"));
  Put(ini, "Parts", "Path0", parts);
  PhxData catalog(place.Folders());
  ASSERT_EQ(1u, RegisterSetupEntries(catalog, ini.c_str(), false).size());
  EXPECT_TRUE(RegisterSetupEntries(catalog, ini.c_str(), false).empty()) << "registered once only";
  EXPECT_EQ(1u, RegisterSetupEntries(catalog, ini.c_str(), true).size()) << "with mi: again";
}

TEST_F(SetupRun, NoFileOrNoEntriesRegistersNothing) {
  PhxData catalog(place.Folders());
  EXPECT_TRUE(RegisterSetupEntries(catalog, place.File("missing.ini").c_str(), false).empty());
  Put(ini, "General", "IconFilesFolder", a);
  EXPECT_TRUE(RegisterSetupEntries(catalog, ini.c_str(), false).empty());
  EXPECT_EQ(nullptr, catalog.ActiveAlbum());
}

TEST_F(SetupRun, IniEntriesAsTheFileGivesThem) {
  Put(ini, "General", "IconFilesFolder", place.File("icons"));
  Put(ini, "Folders", "Path0", "C:\\");
  Put(ini, "Folders", "Path1", a);
  Put(ini, "Folders", "IconFile1", "X:\\elsewhere\\PRE.QAN");
  Put(ini, "Folders", "Path2", b);
  Put(ini, "Parts", "Path0", place.File("clip.DLB"));
  PhxSetupIni setup(ini.c_str());
  EXPECT_EQ(3, setup.FolderCount());
  EXPECT_EQ(1, setup.PartsCount());
  std::string path, name, index;
  ASSERT_TRUE(setup.GetFolder(0, path, name, index));
  EXPECT_EQ("C:\\", name) << "a drive root is named by itself";
  EXPECT_EQ("", index);
  ASSERT_TRUE(setup.GetFolder(1, path, name, index));
  EXPECT_EQ(place.File("icons") + "\\PRE.QAN", index) << "name and extension joined to the icon folder";
  ASSERT_TRUE(setup.GetFolder(2, path, name, index));
  EXPECT_EQ("", index) << "no pre-made file after one that named one";
  ASSERT_TRUE(setup.GetParts(0, path, name, index));
  EXPECT_EQ("clip - ", name);
  EXPECT_FALSE(setup.GetFolder(3, path, name, index));
}

TEST_F(SetupRun, UniqueNameCutsLongNamesOnCharacterBoundaries) {
  PhxData catalog(place.Folders());
  // 127 double-byte characters and one single byte: 255 bytes.
  std::string longName;
  for (int i = 0; i < 127; ++i) longName += "表";
  longName += "x";
  ASSERT_EQ(255u, longName.size());
  PhxCategory* first = catalog.NewFolderAlbum(longName.c_str(), a.c_str(), nullptr);
  PhxCategory* second = catalog.NewFolderAlbum(longName.c_str(), b.c_str(), nullptr);
  second->SetGroupId(first->GetGroupId());
  MakeAlbumNameUnique(second);
  const std::string got = second->Name();
  ASSERT_EQ(std::string("(2)"), got.substr(got.size() - 3));
  EXPECT_LE(got.size(), 255u);
  std::string expected;
  for (int i = 0; i < 126; ++i) expected += "表";
  EXPECT_EQ(expected + "(2)", got) << "the cut falls before a whole character";
  MakeAlbumNameUnique(first);
  EXPECT_EQ(longName, first->Name()) << "a unique name stays";
}

// "mi" writes the pre-made index file where the set-up file names it; a later run without
// "mi" takes that file over as the album's own instead of reading the folder.
TEST_F(SetupRun, PreMadeIndexFilesAreWrittenWithMiAndTakenOverWithout) {
  const std::string icons = place.Folder("icons");
  Put(ini, "General", "IconFilesFolder", icons);
  Put(ini, "Folders", "Path0", a);
  Put(ini, "Folders", "IconFile0", "SAMPLE1.QAN");
  const std::string premade = icons + "\\SAMPLE1.QAN";
  {
    CatalogFolders folders = place.Folders();
    folders.keepFileAtExit = true;  // the run with "mi"
    PhxData catalog(folders);
    ASSERT_EQ(1u, RegisterSetupEntries(catalog, ini.c_str(), true).size());
  }
  const std::vector<unsigned char> written = suitetest::ReadAll(premade);
  ASSERT_GT(written.size(), 128u) << "the pre-made index file was written";
  CatalogPlace other{"setup2"};
  PhxData catalog(other.Folders());
  const std::vector<PhxCategory*> made = RegisterSetupEntries(catalog, ini.c_str(), false);
  ASSERT_EQ(1u, made.size());
  EXPECT_TRUE(written == suitetest::ReadAll(made[0]->GetItemFilePath())) << "taken over as it is";
}


// What the set-up run's progress window was told, seen from the messages its text and its
// bar received.
struct IndicatorRecord {
  std::vector<std::string> texts;
  std::vector<int> positions;
  std::vector<HWND> dialogs;
};
IndicatorRecord* gRecord = nullptr;

bool InDialog(HWND control) {
  char cls[16] = {};
  HWND parent = GetParent(control);
  return parent && GetClassNameA(parent, cls, sizeof cls) && std::string(cls) == "#32770";
}

LRESULT CALLBACK RecordIndicator(int code, WPARAM wp, LPARAM lp) {
  const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lp);
  if (code == HC_ACTION && gRecord && InDialog(m->hwnd)) {
    const int id = GetDlgCtrlID(m->hwnd);
    if (m->message == WM_SETTEXT && id == 101 && m->lParam) {
      gRecord->texts.push_back(reinterpret_cast<const char*>(m->lParam));
      gRecord->dialogs.push_back(GetParent(m->hwnd));
    }
    // The bar starts at 0 when the window is made; the run moves it on from there.
    if (m->message == PBM_SETPOS && id == 102 && m->wParam != 0)
      gRecord->positions.push_back(static_cast<int>(m->wParam));
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// A set-up run shows each entry's title in its progress window and moves the bar after each
// entry; the program's own data folder, not yet an album, counts as one step more. The
// window is gone when the run ends.
TEST_F(SetupRun, ShowsEachEntryInTheProgressWindow) {
  Put(ini, "Folders", "Path0", a);
  Put(ini, "Folders", "Path1", b);
  PhxData catalog(place.Folders());
  ASSERT_EQ(nullptr, catalog.FindAlbumByPath(WithoutBackslash(GetDocFolder()).c_str()));
  IndicatorRecord record;
  gRecord = &record;
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, RecordIndicator, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  const size_t made = RegisterSetupEntries(catalog, ini.c_str(), false).size();
  UnhookWindowsHookEx(hook);
  gRecord = nullptr;
  EXPECT_EQ(2u, made);
  EXPECT_EQ((std::vector<std::string>{" 登録中：旅行 ", " 登録中：b "}), record.texts);
  EXPECT_EQ((std::vector<int>{33, 67}), record.positions) << "two of three steps";
  ASSERT_FALSE(record.dialogs.empty());
  EXPECT_FALSE(IsWindow(record.dialogs.front())) << "the window closes with the run";
}

}  // namespace

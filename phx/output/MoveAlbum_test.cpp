// Moving albums to another folder: the photos go (copied, then deleted), the album points at
// the new folder and the references to its photos follow; a clash answered with a new name
// moves the photo and its entry under that name; a clash answered No leaves the
// photo behind in a new album "...（元の場所）" that keeps its memo; when nothing could be
// copied the album stays where it was; the free space is counted in 64 bits; a group's
// albums move in path order into numbered sub-folders, and Cancel ends the whole move.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/core/base/PhxFolderSettings.h"
#include "albumbase/testing/DriveQueriesFake.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/output/MoveAlbum.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/testing/SuiteTest.h"

namespace {

uint32_t Green(int, int) { return 0x00C000; }

struct MoveScript {
  std::vector<int> answers;          // clash answers in order; none left: Cancel
  std::vector<std::string> asked;    // the existing files asked about
  std::vector<std::string> boxes;    // message box texts
  std::vector<std::string> titles;   // the shown lists' captions
  std::vector<std::string> rows;     // "name : message" of the shown lists
  std::string newName;                // the answer to 名前の変更, none: No
  std::vector<std::string> newNames;  // answers to 名前の変更 in order, before newName
  uint64_t freeBytes = ~uint64_t(0);
} gScript;

int ScriptedClash(PhxItemInfo*, const char*, const char* existing, bool& all) {
  gScript.asked.push_back(std::strrchr(existing, '\\') + 1);
  if (gScript.answers.empty()) return IDCANCEL;
  int answer = gScript.answers.front();
  gScript.answers.erase(gScript.answers.begin());
  if (answer == 14402) {
    all = true;
    answer = IDYES;
  }
  return answer;
}
int ScriptedNewName(std::string& path) {
  std::string name = gScript.newName;
  if (!gScript.newNames.empty()) {
    name = gScript.newNames.front();
    gScript.newNames.erase(gScript.newNames.begin());
  }
  if (name.empty()) return IDNO;
  path = path.substr(0, path.rfind('\\') + 1) + name;
  return IDYES;
}
void RecordList(PhxErrorLog& list) {
  gScript.titles.push_back(list.Caption());
  for (PhxErrorInfo* e = list.First(); e; e = PhxErrorLog::Next(e)) gScript.rows.push_back(e->Name() + " : " + e->Message());
}
bool ScriptedFree(const char*, uint64_t& bytes) {
  bytes = gScript.freeBytes;
  return true;
}
const MoveAlbumHooks kScripted{&ScriptedClash, &ScriptedNewName, &RecordList, &ScriptedFree};

int AnswerYes(HWND, const char* text, const char*, UINT) {
  gScript.boxes.push_back(text);
  return IDYES;
}

constexpr int kRenameAnswer = 14406;  // the question's 名前の変更(&R)... button

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class MoveAlbumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    link.title = "試験";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&AnswerYes);
    SetMoveAlbumHooks(&kScripted);
    gScript = {};
  }
  void TearDown() override {
    SetMoveAlbumHooks(nullptr);
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  // A folder album of n photos in the folder, the first with a memo.
  PhxCategory* Album(const char* folder, int n, const char* name = "写真") {
    const std::string path = place.place.Folder(folder);
    for (int i = 0; i < n; ++i) catalogtest::WriteBmp24(path + "\\" + std::to_string(i) + ".bmp", 8 + i, 6, Green);
    PhxCategory* album = place.catalog.NewFolderAlbum(name, path.c_str(), nullptr);
    album->LoadItems();
    if (PhxItemInfo* first = album->FindEntryByName("0.bmp")) first->SetMemo("残す思い出");
    album->SetChanged(true);
    album->SaveItems();
    album->DeleteAllItems();
    return album;
  }
  std::vector<std::string> Names(PhxCategory* album) {
    album->LoadItems();
    std::vector<std::string> names;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      names.push_back(e->Record().name);
    album->DeleteAllItems();
    std::sort(names.begin(), names.end());
    return names;
  }
  PhxCategory* AlbumNamed(const std::string& name) {
    for (PhxCategory* a = place.catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      if (name == a->Name()) return a;
    return nullptr;
  }

  windowstest::AlbumPlace place;
  PhxAppLink link;
};

TEST_F(MoveAlbumTest, AWholeMoveTakesThePhotosTheReferencesAndTheOldFolder) {
  PhxCategory* album = Album("旧", 3);
  const std::string old = album->PathText();
  PhxCategory* picks = place.catalog.NewReferenceAlbum();
  picks->AddPicture((old + "\\1.bmp").c_str());
  picks->SaveItems();
  picks->DeleteAllItems();
  const std::string target = place.place.File("新しい場所");
  // The tree hears of the album's new place: its node's text, then its place among its
  // siblings.
  struct Tree : AlbumTreeView {
    std::vector<std::string> told;
    void UpdateAlbum(PhxCategory& a) override { told.push_back(std::string("text ") + a.PathText()); }
    void SortAlbumNode(PhxCategory& a) override { told.push_back(std::string("sort ") + a.PathText()); }
  } tree;

  PhxCategoryOutput move(album, nullptr, &tree);
  move.SetDestinationPath(target);
  move.Perform();
  ASSERT_EQ(1u, gScript.boxes.size());
  EXPECT_EQ("分類 '写真' の場所を移動します。元に戻すことはできません。\nよろしいですか？", gScript.boxes[0]);
  EXPECT_EQ(target, album->PathText());
  EXPECT_EQ((std::vector<std::string>{"text " + target, "sort " + target}), tree.told);
  for (const char* n : {"0.bmp", "1.bmp", "2.bmp"}) EXPECT_TRUE(Exists(target + "\\" + n)) << n;
  EXPECT_FALSE(Exists(old)) << "the emptied old folder is removed";
  EXPECT_EQ((std::vector<std::string>{"0.bmp", "1.bmp", "2.bmp"}), Names(album));
  album->LoadItems();
  EXPECT_EQ("残す思い出", album->FindEntryByName("0.bmp")->Memo());
  album->DeleteAllItems();
  picks->LoadItems();
  ASSERT_EQ(1, picks->Items().Count());
  EXPECT_EQ(target + "\\1.bmp", picks->Items().First()->GetFullPath()) << "the reference follows the photo";
  picks->DeleteAllItems();
  EXPECT_TRUE(gScript.titles.empty());
}

// One photo kept by a clash answered No: the album holds the moved ones, a new album the
// one left behind with its memo; the old folder stays.
TEST_F(MoveAlbumTest, WhatStaysBehindGetsAnAlbumOfItsOwn) {
  PhxCategory* album = Album("旧", 3);
  const std::string old = album->PathText();
  const std::string target = place.place.Folder("先");
  // The clash is a folder of the photo's name, so that it never becomes an entry itself.
  ::CreateDirectoryA((target + "\\0.bmp").c_str(), nullptr);
  suitetest::WriteAll(target + "\\0.bmp\\mine.txt", "mine", 4);
  gScript.answers = {IDNO};
  PhxCategoryOutput move(album, nullptr, nullptr);
  move.SetDestinationPath(target);
  move.Perform();
  EXPECT_EQ((std::vector<std::string>{"0.bmp"}), gScript.asked);
  EXPECT_TRUE(Exists(target + "\\0.bmp\\mine.txt")) << "what was there stays";
  EXPECT_EQ((std::vector<std::string>{"1.bmp", "2.bmp"}), Names(album));
  PhxCategory* kept = AlbumNamed("写真（元の場所）");
  ASSERT_NE(nullptr, kept);
  EXPECT_EQ(old, kept->PathText());
  EXPECT_EQ((std::vector<std::string>{"0.bmp"}), Names(kept));
  kept->LoadItems();
  EXPECT_EQ("残す思い出", kept->Items().First()->Memo());
  kept->DeleteAllItems();
  ASSERT_EQ(1u, gScript.titles.size());
  EXPECT_EQ("以下のファイルが '写真（元の場所）' に残りました。", gScript.titles[0]);
  EXPECT_EQ((std::vector<std::string>{"0.bmp : 移動が行われませんでした。"}), gScript.rows);
}

// A clash answered 名前の変更: the photo and its memo go under the new name, and the photo
// that stood at the old name comes in bare.
TEST_F(MoveAlbumTest, AClashAnsweredWithANewNameTakesTheEntryAlong) {
  PhxCategory* album = Album("旧", 2);
  const std::string target = place.place.Folder("先");
  catalogtest::WriteBmp24(target + "\\0.bmp", 20, 4, Green);
  gScript.answers = {kRenameAnswer};
  gScript.newName = "表紙0.bmp";
  PhxCategoryOutput move(album, nullptr, nullptr);
  move.SetDestinationPath(target);
  move.Perform();
  EXPECT_EQ((std::vector<std::string>{"0.bmp"}), gScript.asked);
  EXPECT_TRUE(Exists(target + "\\表紙0.bmp"));
  EXPECT_EQ((std::vector<std::string>{"0.bmp", "1.bmp", "表紙0.bmp"}), Names(album));
  album->LoadItems();
  EXPECT_EQ("残す思い出", album->FindEntryByName("表紙0.bmp")->Memo());
  EXPECT_EQ("", album->FindEntryByName("0.bmp")->Memo()) << "the photo that was there has no memo of the moved one";
  EXPECT_EQ(20, album->FindEntryByName("0.bmp")->Record().width);
  album->DeleteAllItems();
  EXPECT_TRUE(gScript.titles.empty());
}

// A clash answered with the name of another photo of the album, which will follow into the
// target: the name is refused as registered and asked again, so that no two entries share a
// name and the other photo keeps its own.
TEST_F(MoveAlbumTest, ANewNameThatAnotherPhotoOfTheAlbumHasIsAskedAgain) {
  PhxCategory* album = Album("旧", 2);
  const std::string target = place.place.Folder("先");
  catalogtest::WriteBmp24(target + "\\0.bmp", 20, 4, Green);
  gScript.answers = {kRenameAnswer};
  gScript.newNames = {"1.BMP", "表紙0.bmp"};
  PhxCategoryOutput move(album, nullptr, nullptr);
  move.SetDestinationPath(target);
  move.Perform();
  EXPECT_EQ((std::vector<std::string>{"0.bmp"}), gScript.asked) << "the other photo moves without a clash";
  EXPECT_TRUE(gScript.newNames.empty()) << "the name was asked again";
  EXPECT_EQ(1, std::count(gScript.boxes.begin(), gScript.boxes.end(), std::string("このファイルは登録済みです。")));
  EXPECT_EQ((std::vector<std::string>{"0.bmp", "1.bmp", "表紙0.bmp"}), Names(album));
  album->LoadItems();
  EXPECT_EQ("残す思い出", album->FindEntryByName("表紙0.bmp")->Memo());
  EXPECT_EQ("", album->FindEntryByName("1.bmp")->Memo());
  EXPECT_EQ(9, album->FindEntryByName("1.bmp")->Record().width) << "1.bmp is still the album's own second photo";
  album->DeleteAllItems();
}

// Nothing copied (a folder stands at every target name, which no copy can replace): the
// album goes back where it was.
TEST_F(MoveAlbumTest, WhenNothingCouldBeCopiedTheAlbumStays) {
  PhxCategory* album = Album("旧", 2);
  const std::string old = album->PathText();
  const std::string target = place.place.Folder("先");
  for (const char* n : {"0.bmp", "1.bmp"}) ::CreateDirectoryA((target + "\\" + n).c_str(), nullptr);
  gScript.answers = {14402};
  PhxCategoryOutput move(album, nullptr, nullptr);
  move.SetDestinationPath(target);
  move.Perform();
  EXPECT_EQ((std::vector<std::string>{"0.bmp"}), gScript.asked) << "all overwritten after the first answer";
  EXPECT_EQ(old, album->PathText());
  EXPECT_EQ((std::vector<std::string>{"0.bmp", "1.bmp"}), Names(album));
  ASSERT_EQ(1u, gScript.titles.size());
  EXPECT_EQ("すべてのファイルが移動できなかったため、元の場所に戻りました。", gScript.titles[0]);
  EXPECT_EQ(nullptr, AlbumNamed("写真（元の場所）"));
}

// The space needed is each photo's size in started kilobytes; the free space is compared
// in 64 bits, so a volume with more than 4 GiB free is not taken for one with almost none.
TEST_F(MoveAlbumTest, FreeSpaceIsCountedInKilobytesAndSixtyFourBits) {
  EXPECT_EQ(0u, KilobytesNeeded(0));
  EXPECT_EQ(1u, KilobytesNeeded(1));
  EXPECT_EQ(1u, KilobytesNeeded(1024));
  EXPECT_EQ(2u, KilobytesNeeded(1025));
  PhxCategory* album = Album("旧", 3);
  uint64_t needed = 0;
  for (int i = 0; i < 3; ++i) {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    ::GetFileAttributesExA((album->PathText() + "\\" + std::to_string(i) + ".bmp").c_str(), GetFileExInfoStandard, &d);
    needed += KilobytesNeeded(d.nFileSizeLow);
  }
  struct Case {
    uint64_t free;
    bool moves;
  } const cases[] = {
      {(needed - 1) * 1024 + 1023, false},
      {(uint64_t(1) << 32) + (needed - 1) * 1024, true},  // wraps to too little in 32 bits
      {needed * 1024, true},
  };
  std::string from = album->PathText();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    gScript.boxes.clear();
    gScript.freeBytes = c.free;
    const std::string target = place.place.File("先" + std::to_string(n++));
    PhxCategoryOutput move(album, nullptr, nullptr);
    move.SetDestinationPath(target);
    move.Perform();
    EXPECT_EQ(c.moves, album->PathText() == target);
    if (!c.moves) {
      ASSERT_EQ(2u, gScript.boxes.size());
      EXPECT_EQ("ディスクの空き領域が足りません。", gScript.boxes[1]);
      EXPECT_TRUE(Exists(from + "\\0.bmp"));
    } else {
      from = target;
    }
  }
}

// A group: the albums in the order of their folders into numbered sub-folders of the
// destination; the second album's clash is cancelled, which ends the whole move with the
// moved part reported.
TEST_F(MoveAlbumTest, AGroupMovesInPathOrderAndCancelEndsTheMove) {
  PhxGroup* trip = place.catalog.GetOrAddGroup(place.catalog.Root(), "旅行");
  place.place.Folder("B");
  place.place.Folder("A");
  place.place.Folder("C");
  PhxCategory* b = Album("B\\photos", 2, "B");
  PhxCategory* a = Album("A\\photos", 2, "A");
  PhxCategory* c = Album("C\\photos", 2, "C");
  for (PhxCategory* album : {a, b, c}) album->SetGroupId(trip->Id());
  const std::string target = place.place.File("new");
  // A folder in the place of the second album's second photo.
  ::CreateDirectoryA(target.c_str(), nullptr);
  ::CreateDirectoryA((target + "\\photos(2)").c_str(), nullptr);
  ::CreateDirectoryA((target + "\\photos(2)\\1.bmp").c_str(), nullptr);

  PhxCategoryOutput move(nullptr, trip, nullptr);
  EXPECT_EQ(kPlaceAsItIs, move.EffectivePlacement());
  move.SetDestinationPath(target);
  move.Perform();
  ASSERT_FALSE(gScript.boxes.empty());
  EXPECT_EQ("グループ '旅行' 内のすべての分類の場所を移動します。元に戻すことはできません。\nよろしいですか？", gScript.boxes[0]);
  EXPECT_EQ(target + "\\photos", a->PathText()) << "A's folder comes first";
  EXPECT_EQ(target + "\\photos(2)", b->PathText());
  EXPECT_EQ((std::vector<std::string>{"0.bmp"}), Names(b)) << "moved before the cancel";
  EXPECT_EQ(place.place.File("C\\photos"), c->PathText()) << "the cancel ends the whole move";
  EXPECT_EQ((std::vector<std::string>{"1.bmp : 移動が行われませんでした。"}), gScript.rows);
  EXPECT_NE(nullptr, AlbumNamed("B（元の場所）"));
}

// The dialog names the album as the tree does (by its folder while the tree shows paths),
// and its first index-file choice names the own index-file folder the preferences set, cut
// with "..." where it does not fit, instead of ｼｽﾃﾑﾌｫﾙﾀﾞ; the flag, not the name, decides.
TEST_F(MoveAlbumTest, TheDialogNamesTheAlbumAsTheTreeDoesAndTheOwnIndexFolder) {
  PhxCategory* album = Album("旧", 1);
  struct Tree : AlbumTreeView {
    bool paths = false;
    bool ShowsAlbumPaths(const PhxCategory&) const override { return paths; }
  } tree;
  const std::string deep = "C:\\" + std::string(120, 'd') + "\\索引";
  struct Case {
    bool paths;
    int32_t indexInDoc;
    std::string folder, caption, option;
  } const cases[] = {
      {false, 1, "", "分類の移動 - 写真", "ｼｽﾃﾑﾌｫﾙﾀﾞ"},
      {false, 1, "C:\\索引\\", "分類の移動 - 写真", "ｼｽﾃﾑﾌｫﾙﾀﾞ"},
      {true, 0, "C:\\索引\\", "分類の移動 - " + album->PathText(), "C:\\索引"},
      {false, 0, "C:\\", "分類の移動 - 写真", "C:\\"},
      {false, 0, deep, "分類の移動 - 写真", "C:\\ddd"},
  };
  const GeneralSettingsB kept = GetGeneralSettingsB();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    GeneralSettingsB& b = GetGeneralSettingsB();
    b.indexInDoc = c.indexInDoc;
    std::memset(b.indexFolder, 0, sizeof b.indexFolder);
    std::strncpy(b.indexFolder, c.folder.c_str(), sizeof b.indexFolder - 1);
    tree.paths = c.paths;
    PhxCategoryOutput move(album, nullptr, &tree);
    std::string caption, option;
    EXPECT_TRUE(ctltest::WhileModal([&] { move.RunSetupDialog(nullptr); }, [&](HWND d) {
      caption = ctltest::WindowText(d);
      option = ctltest::WindowText(::GetDlgItem(d, kMovePlaceIndexFolder));
      ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_EQ(c.caption, caption);
    if (c.folder == deep) {
      // Cut at its end to fit beside the button, on a whole character.
      ASSERT_GT(option.size(), 7u);
      EXPECT_EQ(0u, option.find(c.option)) << option;
      EXPECT_EQ(option.size() - 3, option.rfind("...")) << option;
      EXPECT_LT(option.size(), deep.size());
    } else {
      EXPECT_EQ(c.option, option);
    }
  }
  GetGeneralSettingsB() = kept;
}

// Network places force the index files into the program's folder and lock the choice.
TEST_F(MoveAlbumTest, NetworkPlacesKeepIndexFilesInTheProgramsFolder) {
  PhxCategory* album = Album("旧", 1);
  FakeDrives drives;
  drives.drives['Z'].type = DRIVE_REMOTE;
  const char local = album->PathText()[0];
  drives.drives[char(std::toupper(local))].type = DRIVE_FIXED;
  struct Case {
    const char* destination;
    int32_t chosen;
    int32_t effective;
    bool selectable;
  } const cases[] = {
      {"", kPlacePhotoFolder, kPlacePhotoFolder, true},
      {"Z:\\photos", kPlacePhotoFolder, kPlaceIndexFolder, false},
      {"\\\\server\\share\\photos", kPlacePhotoFolder, kPlaceIndexFolder, false},
      {"C:\\photos", kPlacePhotoFolder, kPlacePhotoFolder, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    PhxCategoryOutput move(album, nullptr, nullptr);
    move.SetDestinationPath(c.destination);
    move.SetPlacement(c.chosen);
    EXPECT_EQ(c.effective, move.EffectivePlacement());
    EXPECT_EQ(c.selectable, move.PlacementSelectable());
  }
}

// In a group move each album goes into a folder named after its own: the last part of its
// folder, or for an album at a drive root the volume label recorded with it, else the drive
// letter alone.
TEST_F(MoveAlbumTest, AnAlbumAtADriveRootIsNamedByItsLabelOrItsLetter) {
  FakeDrives drives;
  drives.drives['Q'].type = DRIVE_CDROM;
  drives.drives['Q'].label = "旅行の写真";
  drives.drives['Q'].serial = 0x1234;
  drives.drives['R'].type = DRIVE_REMOVABLE;
  drives.drives['R'].serial = 0x5678;
  struct Case {
    const char* folder;  // null: an album of a folder of the test's own
    const char* name;
  } const cases[] = {{"Q:\\", "旅行の写真"}, {"R:\\", "R"}, {nullptr, "写真表"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhxCategory* album = c.folder ? place.catalog.NewFolderAlbum("根", c.folder, nullptr) : Album("写真表", 1);
    ASSERT_NE(nullptr, album);
    EXPECT_EQ(c.name, PhxCategoryOutput::TargetFolderOf(*album)) << album->PathText();
  }
}

}  // namespace

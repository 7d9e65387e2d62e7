// Names inside a CD-R staging folder: an album's sub-folder or a parts library's copy whose
// name is taken gets the next number, "(2)" after a folder name and before a file's
// extension; a path that would reach 260 bytes is refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <cstring>
#include <string>

#include "albumbase/PhxFileSystem.h"
#include "phx/dialogs/CdrFakeTable.h"
#include "phx/output/CdrWriting.h"
#include "phx/output/CdrStaging.h"
#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/TransferDialogs.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Each expected name depends on what the lines before it created: the folders and files pile up in
// one temporary folder, so the order of the steps matters.
TEST(CdrStagingNames, TakenNamesGetTheNextNumber) {
  suitetest::TempFolder staging("cdrnames");
  const std::string photos = staging.File("Photos");
  EXPECT_EQ(photos, MakeUniqueFolderPath(photos)) << "a free name stays";
  ::CreateDirectoryA(photos.c_str(), nullptr);
  // Once "Photos" exists as a folder the search moves to "(2)", and when that is created too, to
  // "(3)". The helper only returns a name and creates nothing, so the test makes each folder
  // itself.
  EXPECT_EQ(staging.File("Photos(2)"), MakeUniqueFolderPath(photos));
  ::CreateDirectoryA(staging.File("Photos(2)").c_str(), nullptr);
  EXPECT_EQ(staging.File("Photos(3)"), MakeUniqueFolderPath(photos));
  // A file of the folder's name does not take it, nor a folder a file's.
  suitetest::WriteAll(staging.File("Trip"), "x", 1);
  EXPECT_EQ(staging.File("Trip"), MakeUniqueFolderPath(staging.File("Trip")));
  const std::string library = staging.File("Flowers.DLB");
  EXPECT_EQ(library, MakeUniqueFilePath(library));
  suitetest::WriteAll(library, "x", 1);
  EXPECT_EQ(staging.File("Flowers(2).DLB"), MakeUniqueFilePath(library));
  EXPECT_EQ(staging.File("Photos"), MakeUniqueFilePath(staging.File("Photos")));
  // Too long for a path.
  const std::string longName = staging.File(std::string(259 - staging.Path().size(), 'n'));
  // The staging path, one separator and 259 minus the staging path's length make exactly 260
  // bytes, the first refused length. The name is free, so only the length can cause the empty
  // result.
  EXPECT_EQ("", MakeUniqueFolderPath(longName));
}

}  // namespace

// ---- the marked photos of an album window -------------------------------------------------



namespace {

// Colour callbacks for the test bitmaps that ignore the position. The two plain colours give both
// 0.bmp files different bytes, so a comparison shows which of them was staged.
uint32_t Red(int, int) { return 0xFF0000; }
uint32_t Blue(int, int) { return 0x0000FF; }

// Scripted answers: overwrite answers in order (14402 stands for "すべて上書き"), new names.
struct Script {
  // Answers are taken from the front, one per question; when none is left, ScriptedOverwrite
  // cancels.
  std::vector<int> overwrite;
  std::vector<std::string> names;
  // The clashing names without their folder, in the order of the questions.
  std::vector<std::string> asked;
  std::vector<int> remaining;
} script;

// The path in existing must contain a backslash, because the name is taken from behind the last
// one. An unplanned question gets a cancel, so the run ends with nothing staged and the test fails
// instead of waiting for a user.
int ScriptedOverwrite(PhxItemInfo&, const char* existing, bool& all, int remaining) {
  script.asked.push_back(std::strrchr(existing, '\\') + 1);
  script.remaining.push_back(remaining);
  if (script.overwrite.empty()) return IDCANCEL;
  int answer = script.overwrite.front();
  script.overwrite.erase(script.overwrite.begin());
  // The dialog's button id is not one of the answers the staging code expects, so it is turned
  // into the flag plus a plain yes (6).
  if (answer == IDC_OVERWRITE_ALL) {
    all = true;
    answer = IDYES;
  }
  return answer;
}
// Replaces only what follows the last backslash, so the new name stays in the staging folder:
// "...\0.bmp" with "0b.bmp" becomes "...\0b.bmp". Without a scripted name the path is left alone
// and the answer is no, like a closed name dialog.
int ScriptedName(std::string& path) {
  if (script.names.empty()) return IDNO;
  path = path.substr(0, path.rfind('\\') + 1) + script.names.front();
  script.names.erase(script.names.begin());
  return IDYES;
}
const CdrStagingQuestions kScripted{&ScriptedOverwrite, &ScriptedName};

std::vector<std::string> gCdrBoxes;
// Takes the place of the message box, so that no modal box stops the test, and keeps the text for
// the checks.
int RecordCdrBox(HWND, const char* text, const char*, UINT) {
  gCdrBoxes.push_back(text);
  return IDOK;
}

// A reference album holding 0.bmp and 1.bmp of a red folder, then 0.bmp and 2.bmp of a blue
// one: the second 0.bmp clashes in the staging folder.
class CdrSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    link.title = "試験";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&RecordCdrBox);
    SetCdrStagingQuestions(&kScripted);
    // The staging folders are made in "TMP" beside this program path, which keeps them inside the
    // test's own folder.
    SetProgramFilePath(place.place.File("PHX.EXE").c_str());
    cdrfake::Install({{"bsgold", "GOLD"}});
    SetCdWriterKey("bsgold");
    // The script and the recorded boxes are globals, so what an earlier test left must be cleared
    // here.
    script = {};
    gCdrBoxes.clear();
    red = place.place.Folder("赤");
    blue = place.place.Folder("青");
    for (const char* n : {"0.bmp", "1.bmp"}) catalogtest::WriteBmp24(red + "\\" + n, 6, 4, Red);
    for (const char* n : {"0.bmp", "2.bmp"}) catalogtest::WriteBmp24(blue + "\\" + n, 6, 4, Blue);
    reference = place.catalog.NewReferenceAlbum();
    ASSERT_NE(nullptr, reference);
    // The order decides the clash: the red 0.bmp is staged first and the blue one, third of four,
    // finds its name taken.
    for (const std::string& path : {red + "\\0.bmp", red + "\\1.bmp", blue + "\\0.bmp", blue + "\\2.bmp"}) {
      PhxItemInfo* e = reference->AddPicture(path.c_str());
      ASSERT_NE(nullptr, e) << path;
    }
    // Saving has to come before the entries are dropped, as RefillFromAlbum must still find all
    // four for the pane.
    reference->SaveItems();
    reference->DeleteAllItems();
    pane = std::make_unique<PhxPane>(nullptr, &place.catalog, reference);
    pane->RefillFromAlbum();
    ASSERT_EQ(4, pane->Count());
  }
  // The link is a member of the fixture, so the pointer to it must be withdrawn before the fixture
  // is destroyed; the other hooks go back to their defaults for the next test.
  void TearDown() override {
    SetCdrStagingQuestions(nullptr);
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    SetProgramFilePath(nullptr);
    cdrfake::Uninstall();
  }
  std::string Staged(const std::string& folder, const char* name) { return folder + "\\" + name; }
  bool SameBytes(const std::string& a, const std::string& b) { return catalogtest::Bytes(a) == catalogtest::Bytes(b); }

  windowstest::AlbumPlace place;
  PhxAppLink link;
  std::string red, blue;
  PhxCategory* reference = nullptr;
  // Declared after place, so it is destroyed first: the pane was given a pointer to place's
  // catalog.
  std::unique_ptr<PhxPane> pane;
};

TEST_F(CdrSelection, AClashAsksAndEachAnswerIsKept) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    std::vector<std::string> names;
    std::vector<std::string> staged;  // files in the folder; empty: nothing staged
    const char* zeroFrom;             // which folder's 0.bmp is staged
  } cases[] = {
      {"overwrite", {IDYES}, {}, {"0.bmp", "1.bmp", "2.bmp"}, "blue"},
      {"skip", {IDNO}, {}, {"0.bmp", "1.bmp", "2.bmp"}, "red"},
      {"rename", {IDC_OVERWRITE_RENAME}, {"0b.bmp"}, {"0.bmp", "0b.bmp", "1.bmp", "2.bmp"}, "red"},
      {"rename refused, then skip", {IDC_OVERWRITE_RENAME, IDNO}, {}, {"0.bmp", "1.bmp", "2.bmp"}, "red"},
      {"cancel", {IDCANCEL}, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = {};
    script.overwrite = c.answers;
    script.names = c.names;
    const std::string folder = StageSelectionForCD(*pane);
    // One question per scripted answer, each about 0.bmp. In the "rename refused" case the name
    // dialog answers no and the overwrite question comes again for the same file, which makes two.
    EXPECT_EQ(std::vector<std::string>(c.answers.size(), "0.bmp"), script.asked);
    // The count includes the entry being asked about: with the red 0.bmp and 1.bmp done, the blue
    // 0.bmp and 2.bmp remain.
    EXPECT_EQ(2, script.remaining.empty() ? 0 : script.remaining[0]) << "two entries left: the dialog with すべて上書き";
    if (c.staged.empty()) {
      // Cancelling also discards the two photos copied before the question.
      EXPECT_EQ("", folder);
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(place.place.File("TMP\\CDR00000").c_str()))
          << "the staging folder is deleted";
      continue;
    }
    // Every case that stages something gets number 00000 again, because the case before it left no
    // staging folder behind.
    ASSERT_EQ(place.place.File("TMP\\CDR00000"), folder);
    std::vector<std::string> files;
    for (const std::string& p : ListFolderEntries(folder)) files.push_back(p.substr(folder.size() + 1));
    // The file system's listing order is not fixed, so the names are sorted before comparing.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(c.staged, files);
    EXPECT_TRUE(SameBytes(Staged(folder, "0.bmp"), (std::string(c.zeroFrom) == "red" ? red : blue) + "\\0.bmp"));
    DeleteFolderTree(folder.c_str());
  }
}

// The command: the writer gets the staged entries with the chosen key, the staging folder
// goes; without a writer 12829 and nothing staged.
TEST_F(CdrSelection, TheCommandWritesAndDeletesItsStagingFolder) {
  script.overwrite = {IDC_OVERWRITE_ALL};
  WriteSelectionToCdCommand(*pane);
  ASSERT_EQ(1, cdrfake::Current().createCalls);
  EXPECT_EQ("bsgold", cdrfake::Current().createdKey);
  // Four entries give three paths, since the blue 0.bmp replaced the red one.
  EXPECT_EQ(3u, cdrfake::Current().createdPaths.size());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(place.place.File("TMP\\CDR00000").c_str()));
  EXPECT_TRUE(gCdrBoxes.empty());

  // Installing again also starts a new call count, so the 0 below covers the second command alone.
  cdrfake::Install({});
  WriteSelectionToCdCommand(*pane);
  EXPECT_EQ(0, cdrfake::Current().createCalls);
  ASSERT_EQ(1u, gCdrBoxes.size());
  EXPECT_NE(std::string::npos, gCdrBoxes[0].find("CD-Rライティングソフトが見つかりません。"));
}

}  // namespace

namespace {

// A group's albums in the order of their folders, each a sub-folder of the staging folder
// ("Photos", then "Photos(2)"); an album without photos is told (12851) and left out; a
// reference album is passed over silently; a group of reference albums only stages nothing.
TEST_F(CdrSelection, AGroupStagesItsAlbumsInPathOrder) {
  PhxGroup* trip = place.catalog.GetOrAddGroup(place.catalog.Root(), "旅行");
  PhxGroup* child = place.catalog.GetOrAddGroup(trip, "子");
  ASSERT_TRUE(trip && child);
  // Makes a folder album in the given group, with one red photo, or with none when file is null.
  auto album = [&](const char* folder, const char* file, PhxGroup* group) {
    const std::string path = place.place.Folder(folder);
    if (file) catalogtest::WriteBmp24(path + "\\" + file, 6, 4, Red);
    PhxCategory* a = place.catalog.NewFolderAlbum("Photos", path.c_str(), nullptr);
    a->SetGroupId(group->Id());
    a->SetChanged(true);
    a->SaveItems();
    return a;
  };
  place.place.Folder("B");
  place.place.Folder("A");
  place.place.Folder("C");
  // The album under B is made first and sits in the parent group, the one under A second and in
  // the child group. Only sorting by path puts A first, so neither creation order nor group depth
  // can pass by chance.
  album("B\\Photos", "b.bmp", trip);
  album("A\\Photos", "a.bmp", child);
  album("C\\Empty", nullptr, trip);
  reference->SetGroupId(trip->Id());
  // Collecting does not filter: the empty album and the reference album are counted here and
  // dropped only while staging.
  EXPECT_EQ(4u, CollectGroupAlbums(*trip).size()) << "the child group's album and the reference album too";
  const std::string folder = StageGroupForCD(*trip);
  ASSERT_EQ(place.place.File("TMP\\CDR00000"), folder) << (gCdrBoxes.empty() ? "" : gCdrBoxes[0]);
  std::vector<std::string> staged;
  for (const std::string& p : ListFolderEntries(folder)) staged.push_back(p.substr(folder.size() + 1));
  std::sort(staged.begin(), staged.end());
  EXPECT_EQ((std::vector<std::string>{"Photos", "Photos(2)"}), staged);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((folder + "\\Photos\\a.bmp").c_str())) << "A's folder first";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((folder + "\\Photos(2)\\b.bmp").c_str()));
  ASSERT_EQ(1u, gCdrBoxes.size()) << "only the empty album is told";
  EXPECT_EQ("CD-Rに保存するファイルがありません。", gCdrBoxes[0]);
  DeleteFolderTree(folder.c_str());

  // Reference albums only: nothing staged, nothing said.
  gCdrBoxes.clear();
  PhxGroup* picks = place.catalog.GetOrAddGroup(place.catalog.Root(), "選抜");
  reference->SetGroupId(picks->Id());
  EXPECT_EQ("", StageGroupForCD(*picks));
  EXPECT_TRUE(gCdrBoxes.empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(place.place.File("TMP\\CDR00000").c_str()));
}

}  // namespace

namespace {

// A parts album goes onto the disc as a copy of its library file; a library without parts
// is told (12852) and nothing is staged.
TEST_F(CdrSelection, APartsAlbumIsStagedAsItsLibraryFile) {
  const std::string folder = place.place.Folder("部品");
  const std::string library = folder + "\\花.DLB";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花の部品"));
  ImageRecord picture{};
  catalogtest::MakePicture24(picture, 12, 8, Red);
  AddPictureToPartsFile(library.c_str(), "赤", picture);
  // The library file has its own copy of the picture by now, so the test frees the record it made.
  FreeImage(picture);
  PhxCategory* parts = place.catalog.NewPartsAlbum(library.c_str(), nullptr);
  ASSERT_NE(nullptr, parts);
  const std::string staged = StageAlbumForCD(*parts);
  ASSERT_EQ(place.place.File("TMP\\CDR00000"), staged) << (gCdrBoxes.empty() ? "" : gCdrBoxes[0]);
  // The library is copied byte for byte under its own file name, directly into the staging folder.
  EXPECT_TRUE(SameBytes(library, staged + "\\花.DLB"));
  EXPECT_TRUE(gCdrBoxes.empty());
  DeleteFolderTree(staged.c_str());

  const std::string empty = folder + "\\空.DLB";
  ASSERT_TRUE(CreatePartsLibraryFile(empty.c_str(), "空"));
  PhxCategory* none = place.catalog.NewPartsAlbum(empty.c_str(), nullptr);
  ASSERT_NE(nullptr, none);
  // The library file exists and could be copied; it is the lack of parts that stops the staging.
  EXPECT_EQ("", StageAlbumForCD(*none));
  ASSERT_EQ(1u, gCdrBoxes.size());
  EXPECT_EQ("CD-Rに保存する部品画像がありません。", gCdrBoxes[0]);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(place.place.File("TMP\\CDR00000").c_str()));
}

}  // namespace

namespace {

// A name the writing program refuses (7: too long) is listed with 12812 in the list shown at
// the end; the other photos are staged.
TEST_F(CdrSelection, ANameTheWriterRefusesIsListedAndTheOthersStaged) {
  cdrfake::Current().refusedName = "1.bmp";
  // The two 0.bmp files still clash in this run, and without an answer the script would cancel
  // everything.
  script.overwrite = {IDC_OVERWRITE_ALL};
  std::string folder;
  std::vector<std::string> rows;
  // StageSelectionForCD does not return while its list is open, so the second function reads the
  // rows from the open dialog. It posts OK rather than sending it, so that it can finish before
  // the dialog handles the button.
  const bool shown = ctltest::WhileModal([&] { folder = StageSelectionForCD(*pane); },
                                         [&](HWND dialog) {
                                           HWND list = ::FindWindowExA(dialog, nullptr, "SysListView32", nullptr);
                                           const int n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
                                           for (int r = 0; r < n; ++r) {
                                             std::string row;
                                             // Joins the two columns, file name and reason, into
                                             // one string per row.
                                             for (int c = 0; c < 2; ++c) {
                                               char buf[300] = {};
                                               LVITEMA item{};
                                               item.iSubItem = c;
                                               item.pszText = buf;
                                               item.cchTextMax = sizeof buf;
                                               ::SendMessageA(list, LVM_GETITEMTEXTA, r, LPARAM(&item));
                                               row += (c ? " : " : "") + std::string(buf);
                                             }
                                             rows.push_back(row);
                                           }
                                           ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                                         });
  cdrfake::Current().refusedName.clear();
  // If the list never appeared, rows would be empty for the wrong reason, so this is checked
  // first.
  ASSERT_TRUE(shown);
  EXPECT_EQ((std::vector<std::string>{"1.bmp : ファイル名が長すぎます。"}), rows);
  ASSERT_EQ(place.place.File("TMP\\CDR00000"), folder);
  std::vector<std::string> files;
  for (const std::string& p : ListFolderEntries(folder)) files.push_back(p.substr(folder.size() + 1));
  std::sort(files.begin(), files.end());
  // 1.bmp was refused and the two 0.bmp files became one, which leaves two of four entries.
  EXPECT_EQ((std::vector<std::string>{"0.bmp", "2.bmp"}), files);
  DeleteFolderTree(folder.c_str());
}

}  // namespace

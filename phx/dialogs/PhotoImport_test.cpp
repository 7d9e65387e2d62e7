// Photo import from a memory-card folder: the numbered names, what is copied and how, the
// destination's creation and its failures, and the same-folder test by long and short name.
#include "phx/dialogs/PhotoImport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "platform/classlib/TApplication.h"
#include "platform/testing/SuiteTest.h"

namespace {

// The pixels carry no meaning, since the tests look at names, attributes and places; one grey is
// enough for a bitmap that a converter reads.
uint32_t Grey(int, int) { return 0x808080u; }

// Gives a test a source folder "CARD" and a destination "ALBUM" side by side, both empty, and a
// target that records what the copying reports: the names in added, the refreshes in reloads.
class ImportTest : public ::testing::Test {
 protected:
  ImportTest() : formats(catalogtest::ProgramFormats()), card(dir.File("CARD")), album(dir.File("ALBUM")) {
    ctltest::App();
    CreateDirectoryA(card.c_str(), nullptr);
    CreateDirectoryA(album.c_str(), nullptr);
    // Just the file name is kept, so expectations need not know the path of the temporary folder.
    target.addPicture = [this](const char* path) { added.push_back(GetFileNameOf(path)); };
    target.reload = [this] { ++reloads; };
  }
  void Picture(const std::string& path) { catalogtest::WriteBmp24(path, 4, 3, Grey); }
  std::vector<std::string> Added() const { return added; }

  // Has to stay above card and album: members are built in declaration order, and the initializers
  // of those two call dir.File().
  suitetest::TempFolder dir{"取込"};
  std::unique_ptr<XTDList> formats;
  std::string card, album;
  ImportTarget target;
  std::vector<std::string> added;
  int reloads = 0;
};

// NextPhotoPath makes no file, so after the first call number is still 1 and the same name would
// be free again. The next search therefore starts at 1 and climbs over the two files written in
// between.
TEST(PhotoNames, NumbersRiseOverExistingNamesAndLoseTheirZerosFrom1000) {
  suitetest::TempFolder dir("名前");
  int number = 1;
  // A folder given with a trailing '\' must not lead to a doubled one in the path.
  EXPECT_EQ(NextPhotoPath(dir.Path() + "\\", number, "JPG"), dir.Path() + "\\PHOTO001.JPG");
  suitetest::WriteAll(dir.File("PHOTO001.JPEG"), "x", 1);
  // Written in lower case on purpose: Windows compares file names without case, so this file takes
  // number 2 from "PHOTO002.jpeg" and the search ends at 3.
  suitetest::WriteAll(dir.File("photo002.jpeg"), "x", 1);
  EXPECT_EQ(NextPhotoPath(dir.Path(), number, "jpeg"), dir.Path() + "\\PHOTO003.jpeg");
  EXPECT_EQ(number, 3);
  // The border of the padding: 999 still fills three digits, while 1000 needs four and stands
  // without a leading zero.
  number = 999;
  EXPECT_EQ(NextPhotoPath(dir.Path(), number, "JPG"), dir.Path() + "\\PHOTO999.JPG");
  number = 1000;
  EXPECT_EQ(NextPhotoPath(dir.Path(), number, "JPG"), dir.Path() + "\\PHOTO1000.JPG");
}

// The source holds four bitmaps on its top level, a text file and a subfolder with a bitmap of its
// own. With the hidden bitmap left out, three copies are due.
TEST_F(ImportTest, CopiesReadablePlainFilesUnderNewNamesWithTheirOwnExtensions) {
  Picture(card + "\\IMG_0001.BMP");
  Picture(card + "\\IMG_0002.bmp");
  Picture(card + "\\隠し.bmp");
  SetFileAttributesA((card + "\\隠し.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
  Picture(card + "\\読専.bmp");
  SetFileAttributesA((card + "\\読専.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
  suitetest::WriteAll(card + "\\MEMO.TXT", "memo", 4);
  CreateDirectoryA((card + "\\SUB").c_str(), nullptr);
  Picture(card + "\\SUB\\IMG_0003.BMP");
  // Takes number 1 in the destination, so the first copy has to become PHOTO002. The content is no
  // picture, because the name alone counts.
  suitetest::WriteAll(album + "\\PHOTO001.BMP", "x", 1);

  ASSERT_TRUE(CopyPicturesToFolder(card.c_str(), album.c_str(), *formats, target, 0));
  // Sorting makes the order of the reports irrelevant, but not the order of copying: number 2 is
  // expected with ".BMP" in capitals, so IMG_0001.BMP has to be the first file copied.
  std::vector<std::string> names = Added();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PHOTO002.BMP", "PHOTO003.bmp", "PHOTO004.bmp"}));
  // One refresh per copy, not one at the end.
  EXPECT_EQ(reloads, 3);
  for (const std::string& name : names) {
    // One of the three comes from the read-only source 読専.bmp, so this loop shows that the mark
    // was taken off the copy.
    const DWORD attributes = GetFileAttributesA((album + "\\" + name).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY) << name;
  }
  // A fourth bitmap, from the hidden file or from SUB, would have landed under this number.
  EXPECT_EQ(GetFileAttributesA((album + "\\PHOTO005.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  // Windows refuses to delete a read-only file, so the mark has to go before the temporary folder
  // can be removed.
  SetFileAttributesA((card + "\\読専.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ImportTest, AFolderWithoutReadablePicturesCopiesNothing) {
  suitetest::WriteAll(card + "\\MEMO.TXT", "memo", 4);
  EXPECT_FALSE(CopyPicturesToFolder(card.c_str(), album.c_str(), *formats, target, 0));
  EXPECT_TRUE(added.empty());
}

// One missing level is made, two are refused: "奥" cannot be made because its parent "無い" does not
// exist either. The drive case relies on the machine having no drive Q.
TEST_F(ImportTest, TheDestinationIsMadeOneLevelDeepOrRefused) {
  const std::string fresh = dir.File("新しい");
  PrepareImportDestination((fresh + "\\").c_str());
  EXPECT_TRUE(GetFileAttributesA(fresh.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  PrepareImportDestination(fresh.c_str());  // already there
  const struct { std::string path; unsigned id; } refusals[] = {
      {dir.File("無い\\奥"), IDS_FOLDER_NOT_MADE}, {"Q:\\", IDS_NO_SUCH_FOLDER}};
  for (const auto& r : refusals) {
    // The exception's type does not matter here, only its message number, which tells a missing
    // drive from a folder that could not be made.
    try {
      PrepareImportDestination(r.path.c_str());
      ADD_FAILURE() << r.path;
    } catch (const std::exception& e) {
      EXPECT_EQ(ExceptionMessageId(e), r.id) << r.path;
    }
  }
}

TEST_F(ImportTest, SameFolderByLongOrShortNameAndNormalizedPaths) {
  const std::string longName = dir.File("LongFolderName1234");
  CreateDirectoryA(longName.c_str(), nullptr);
  char shortName[MAX_PATH] = {};
  // Windows gives a short name for an existing path only, hence the folder is made first. On a
  // volume without short names the long one comes back, and the comparison below still holds.
  ASSERT_TRUE(GetShortPathNameA(longName.c_str(), shortName, sizeof shortName));
  EXPECT_TRUE(IsSameFolderPath(longName.c_str(), (longName + "\\").c_str()));
  EXPECT_TRUE(IsSameFolderPath(longName.c_str(), shortName));
  EXPECT_FALSE(IsSameFolderPath(longName.c_str(), card.c_str()));
  // Neither folder exists, so neither has a short name. Two failed lookups must not count as two
  // equal names.
  EXPECT_FALSE(IsSameFolderPath(dir.File("無い").c_str(), dir.File("無い2").c_str()));
  // Without its '\', "C:" would mean the current folder of that drive instead of its root.
  EXPECT_EQ(NormalizedFolder("C:\\"), "C:\\");
  EXPECT_EQ(NormalizedFolder("C:\\写真\\"), "C:\\写真");
}

}  // namespace

namespace {

// The next answer of the folder picker, good for one call. PickFolder empties it, so a picker that
// opens again after a refusal gets a Cancel; a lasting answer would be refused over and over.
std::string gPicked;
bool PickFolder(char* folder) {
  if (gPicked.empty()) return false;
  std::strcpy(folder, gPicked.c_str());
  gPicked.clear();
  return true;
}
// Answers for the new-folder question, taken from the front, one per call; an empty list answers
// Cancel. Two entries let a test follow a refused folder with an accepted one.
std::vector<std::string> gNewFolders;
bool AskFolder(char* path, char* location) {
  if (gNewFolders.empty()) return false;
  std::strcpy(path, gNewFolders.front().c_str());
  std::strcpy(location, "C:\\場所");
  gNewFolders.erase(gNewFolders.begin());
  return true;
}

// Adds a catalog and a record whose destination is already the album folder while its source is
// empty, so a freshly opened dialog lacks just the source.
class ImportDialogTest : public ImportTest {
 protected:
  ImportDialogTest() : catalog(place.Folders(), formats.get()) {
    // The pickers are static and hold for every dialog of the process, so the destructor has to
    // set them back for later tests.
    PhotoImportDialog::SetPickersForTesting(PickFolder, AskFolder);
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.destination, album.c_str());
  }
  // The window is destroyed first, while the dialog object and the catalog it points to still
  // exist; then the object goes.
  ~ImportDialogTest() override {
    if (dialog && dialog->GetHandle()) dialog->Destroy(IDCANCEL);
    dialog.reset();
    PhotoImportDialog::SetPickersForTesting(nullptr, nullptr);
  }
  // Create opens the dialog without a modal loop, so the test can go on sending messages. Changes
  // to record must be made before this call, for the constructor receives it here.
  PhotoImportDialog* Open() {
    dialog = std::make_unique<PhotoImportDialog>(nullptr, &catalog, record);
    dialog->Create();
    return dialog.get();
  }
  bool OkEnabled() { return ::IsWindowEnabled(::GetDlgItem(dialog->GetHandle(), IDOK)) != 0; }
  // The high word of wParam is 0, which equals BN_CLICKED, so the dialog sees the same code as for
  // a pressed button.
  void Command(int id) { ::SendMessageA(dialog->GetHandle(), WM_COMMAND, id, 0); }
  // Walks the tree control by messages, past GroupTreeView, so the result can serve as an
  // independent check of FindNode.
  HTREEITEM Node(bool root) {
    HWND tree = ::GetDlgItem(dialog->GetHandle(), IDC_PI_TREE);
    HTREEITEM first = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    return root ? first : (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)first);
  }
  // Selecting the caret item makes the tree control send the selection notifications that a user's
  // click would cause, and so the dialog's own handling runs.
  void Choose(HTREEITEM node) {
    ::SendDlgItemMessageA(dialog->GetHandle(), IDC_PI_TREE, TVM_SELECTITEM, TVGN_CARET, (LPARAM)node);
  }
  std::string Text(int id) { return ctltest::WindowText(::GetDlgItem(dialog->GetHandle(), id)); }

  catalogtest::CatalogPlace place;
  PhxData catalog;
  PhotoImportRecord record{};
  std::unique_ptr<PhotoImportDialog> dialog;
};

// One dialog goes through all the states in turn, and later steps build on earlier ones: no
// source, a refused source, a good one, a group, an album, a new folder, and OK.
TEST_F(ImportDialogTest, SourceAndDestinationChoicesDecideOk) {
  PhxCategory* registered = catalog.NewFolderAlbum("アルバム", album.c_str(), nullptr);
  Open();
  // The group tree of folder albums under "ﾌｫﾙﾀﾞ", the destination's album selected, and
  // the dialog's picture in both icon places.
  EXPECT_EQ(dialog->Tree()->SelectedId(), registered->Id());
  EXPECT_EQ(dialog->Tree()->FindNode(static_cast<int32_t>(kRootGroupId)), Node(true));
  EXPECT_NE(dialog->Tree()->FindNode(static_cast<int32_t>(registered->GetGroupId())), nullptr);
  for (int id : {IDC_PI_SOURCE_ICON, IDC_PI_DESTINATION_ICON})
    EXPECT_NE(::SendDlgItemMessageA(dialog->GetHandle(), id, STM_GETICON, 0, 0), 0) << id;
  EXPECT_EQ(ctltest::WindowText(dialog->GetHandle()), "メモリカードからの取り込み");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog->GetHandle(), IDC_PI_DEVICE)) &&
               ::GetWindowLongA(::GetDlgItem(dialog->GetHandle(), IDC_PI_DEVICE), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(Text(IDC_PI_DESTINATION), album);
  EXPECT_FALSE(OkEnabled()) << "no source yet";
  // Collects the texts up to the end of the test, so the later count of 2 includes the refusal of
  // the first browse.
  ctltest::BoxRecorder boxes;
  gPicked = album + "\\";  // the destination itself: refused, and the picker opens again
  Command(IDC_PI_BROWSE);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "取り込む場所とコピーする場所が同じです。別の場所を選んでください。");
  EXPECT_FALSE(OkEnabled());
  // Picked with a trailing '\', yet shown without it below: a path that is no drive root loses it.
  gPicked = card + "\\";
  Command(IDC_PI_BROWSE);
  EXPECT_TRUE(OkEnabled());
  EXPECT_EQ(Text(IDC_PI_SOURCE), card);
  Choose(Node(true));  // the group: no destination
  // The source is set by now, so the missing destination alone disables OK.
  EXPECT_FALSE(OkEnabled());
  EXPECT_EQ(Text(IDC_PI_DESTINATION), "");
  Choose(dialog->Tree()->FindNode(registered->Id()));  // the album
  EXPECT_TRUE(OkEnabled());
  EXPECT_EQ(Text(IDC_PI_ALBUM_NAME), "アルバム");
  EXPECT_EQ(Text(IDC_PI_DESTINATION), album);
  // One command uses up both answers: the first names the source folder and is refused, which
  // brings the question again, and the second is taken.
  gNewFolders = {card, dir.File("新規")};
  Command(IDC_PI_NEW_FOLDER);
  EXPECT_EQ(dialog->Tree()->SelectedId(), -1) << "a new folder clears the tree's choice";
  EXPECT_EQ(boxes.texts.size(), 2u) << "the source folder cannot receive the copies";
  EXPECT_EQ(std::string(dialog->Record().destination), dir.File("新規"));
  // The location comes from AskFolder's second buffer; it is remembered apart from the chosen
  // path.
  EXPECT_EQ(std::string(GetRememberedPaths().Get(0)), "C:\\場所");
  Command(IDOK);
  EXPECT_FALSE(dialog->GetHandle() && ::IsWindowVisible(dialog->GetHandle()));
  // The fixture's unique_ptr owns the dialog, so the application must not keep the closed window
  // among those it is going to delete.
  ctltest::App().Uncondemn(dialog.get());
}

// An album name wider than its static is shortened with "..." to the static's width.
TEST_F(ImportDialogTest, LongAlbumNamesAreShortenedToTheirPlace) {
  // Twenty capital W's, among the widest letters, on both sides of the Japanese text make the name
  // overflow its static.
  const std::string name = std::string(20, 'W') + "写真アルバムの長い名前" + std::string(20, 'W');
  catalog.NewFolderAlbum(name.c_str(), album.c_str(), nullptr);
  Open();
  HWND label = ::GetDlgItem(dialog->GetHandle(), IDC_PI_ALBUM_NAME);
  const std::string shown = Text(IDC_PI_ALBUM_NAME);
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // What stands before the dots must be the unchanged beginning of the name: with 15 bytes shown,
  // the first 12 are compared.
  EXPECT_EQ(name.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
  RECT r;
  ::GetClientRect(label, &r);
  HDC dc = ::GetDC(label);
  // A fresh device context measures in the system font. The label's own font has to be selected to
  // get the width really drawn, and the old one goes back before the release.
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(label, WM_GETFONT, 0, 0));
  SIZE size{};
  ::GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  EXPECT_LE(size.cx, r.right - r.left);
}

// Runs the import without a dialog: the host's functions stand in for the program and note what
// they are asked to do.
TEST_F(ImportDialogTest, ANewDestinationIsMadeRegisteredFilledAndOpenedForRenaming) {
  Picture(card + "\\IMG_0001.BMP");
  Picture(card + "\\IMG_0002.BMP");
  const std::string fresh = dir.File("新アルバム");
  PhotoImportHost host;
  host.catalog = &catalog;
  host.formats = formats.get();
  // Plays the user: it fills in the choices and answers OK. The same two paths are expected in the
  // preferences block afterwards.
  host.runDialog = [&](PhotoImportRecord& r) {
    std::strcpy(r.source, card.c_str());
    std::strcpy(r.destination, fresh.c_str());
    return true;
  };
  // No album is shown for the folder, which sends the import on to registerAlbum and, for a new
  // album, to startRename.
  host.openAlbum = [](const char*) -> PhxCategory* { return nullptr; };
  PhxCategory* made = nullptr;
  host.registerAlbum = [&](const char* folder) {
    made = catalog.NewFolderAlbum("新アルバム", folder, nullptr);
    return made;
  };
  int reloadCount = 0;
  host.reload = [&](PhxCategory*) { ++reloadCount; };
  PhxCategory* renamed = nullptr;
  host.startRename = [&](PhxCategory* a) { renamed = a; };
  ASSERT_TRUE(RunPhotoImport(0, host));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(renamed, made);
  EXPECT_EQ(reloadCount, 2);
  EXPECT_NE(GetFileAttributesA((fresh + "\\PHOTO001.BMP").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((fresh + "\\PHOTO002.BMP").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_STREQ(GetPhotoImportRecord().source, card.c_str());
  EXPECT_STREQ(GetPhotoImportRecord().destination, fresh.c_str());

  // A destination that cannot be made is refused with 12012 and nothing is registered.
  ctltest::BoxRecorder boxes;
  // Cleared so that a null pointer after the second run proves that nothing was registered again.
  made = nullptr;
  host.runDialog = [&](PhotoImportRecord& r) {
    std::strcpy(r.source, card.c_str());
    std::strcpy(r.destination, dir.File("無い\\奥").c_str());
    return true;
  };
  EXPECT_FALSE(RunPhotoImport(0, host));
  EXPECT_EQ(made, nullptr);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "新しいフォルダを作成できませんでした。");
}

// The program's data folders and what lies in them are no destination: never offered by the
// dialog, refused when typed as a new folder or chosen in the tree, and refused by the import
// before anything is made or registered.
TEST_F(ImportDialogTest, TheProgramsDataFoldersAreNeverADestination) {
  std::string program = GetProgramFolder();
  // The cases below append bare folder names, so exactly one '\' has to stand between them and the
  // program folder.
  if (!EndsWithBackslash(program.c_str())) program += "\\";
  // "DOCS" shows that a common beginning is not enough: the whole folder name has to match. Case
  // and a trailing '\' do not matter, any depth below a data folder counts, and the program folder
  // itself does not.
  const struct {
    std::string path;
    bool data;
  } cases[] = {
      {program + "DOC", true},          {program + "doc\\", true},        {program + "DOC\\写真", true},
      {program + "BUHIN", true},        {program + "TMP\\a\\b", true},     {program + "PRINT\\PHOTO", true},
      {program + "FRAME", true},        {program + "template", true},      {program + "DOCS", false},
      {program + "写真", false},         {program, false},                  {album, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.data, IsProgramDataFolder(c.path.c_str())) << c.path;

  std::string doc = GetDocFolder();
  // The folder comes with a trailing '\', which is cut so that names can be appended and the path
  // compared as a plain folder.
  doc.pop_back();
  // The fixture has put the album's path here; strcpy alone would leave the end of a longer old
  // path behind the new terminator.
  std::memset(record.destination, 0, sizeof record.destination);
  std::strcpy(record.destination, doc.c_str());
  ::CreateDirectoryA(doc.c_str(), nullptr);
  // Registers an album in the data folder, so the tree has a node whose choice must be turned
  // down.
  PhxCategory* inDoc = catalog.NewFolderAlbum("DOC", doc.c_str(), nullptr);
  ASSERT_NE(nullptr, inDoc);
  Open();
  EXPECT_EQ(Text(IDC_PI_DESTINATION), "") << "the DOC folder is not offered";
  gPicked = card + "\\";
  Command(IDC_PI_BROWSE);
  EXPECT_FALSE(OkEnabled()) << "no destination yet";
  Choose(dialog->Tree()->FindNode(inDoc->Id()));
  EXPECT_EQ(Text(IDC_PI_DESTINATION), "");
  EXPECT_FALSE(OkEnabled());
  ctltest::BoxRecorder boxes;
  // The first answer lies inside DOC and is refused with one message; the second is accepted
  // within the same command.
  gNewFolders = {doc + "\\旅行", dir.File("旅行")};
  Command(IDC_PI_NEW_FOLDER);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "プログラムのデータ用のフォルダには取り込めません。別の保存場所を選んでください。");
  EXPECT_EQ(std::string(dialog->Record().destination), dir.File("旅行"));
  EXPECT_TRUE(OkEnabled());
}

// A card's root holds folders but no picture of its own: the import says that nothing was
// found and neither makes nor registers the destination; a destination in the program's
// DOC folder is refused the same way.
TEST_F(ImportDialogTest, AnImportThatFindsNothingOrAimsAtDocSaysSoAndMakesNothing) {
  ::CreateDirectoryA((card + "\\DCIM").c_str(), nullptr);
  Picture(card + "\\DCIM\\IMG_0001.BMP");
  std::string doc = GetDocFolder();
  doc.pop_back();
  const std::string fresh = dir.File("新アルバム");
  // Captured by reference below, so one host serves both cases and the loop just changes this
  // string.
  std::string destination;
  PhotoImportHost host;
  host.catalog = &catalog;
  host.formats = formats.get();
  host.runDialog = [&](PhotoImportRecord& r) {
    // The record may arrive with an earlier path in it, and the block is cleared so that no tail
    // of it remains.
    std::memset(r.destination, 0, sizeof r.destination);
    std::strcpy(r.source, card.c_str());
    std::strcpy(r.destination, destination.c_str());
    return true;
  };
  host.openAlbum = [](const char*) -> PhxCategory* { return nullptr; };
  int registered = 0;
  host.registerAlbum = [&](const char*) -> PhxCategory* {
    ++registered;
    return nullptr;
  };
  const struct {
    std::string destination;
    const char* told;
  } cases[] = {
      {fresh, "該当するファイルがありません。"},
      {doc, "プログラムのデータ用のフォルダには取り込めません。別の保存場所を選んでください。"},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so the count of one message starts from none.
    ctltest::BoxRecorder boxes;
    destination = c.destination;
    EXPECT_FALSE(RunPhotoImport(0, host)) << c.destination;
    ASSERT_EQ(boxes.texts.size(), 1u) << c.destination;
    EXPECT_EQ(boxes.texts[0], c.told);
  }
  EXPECT_EQ(0, registered);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(fresh.c_str())) << "the destination was not made";
}

}  // namespace

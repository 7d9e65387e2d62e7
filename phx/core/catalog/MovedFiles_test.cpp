// A picture or an album folder that moved, looked for by the user (the locate chooser
// stands in for the platform's dialogs): the place chosen is taken unless a shown twin
// holds it; a twin hidden by an edit that can still be undone is finished first; the other
// pictures missing from a folder found again follow it; and an album whose index file cannot
// follow it stays where it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

// What the user picks when asked; empty: the dialog is cancelled.
std::string gChosen;
int gAsked = 0;
bool Choose(bool, std::string& path) {
  ++gAsked;
  if (gChosen.empty()) return false;
  path = gChosen;
  return true;
}

// The question whether to look for the picture is answered Yes.
int AnswerYes(HWND, const char*, const char*, UINT style) { return (style & MB_YESNO) ? IDYES : IDOK; }

// A kept edit that only tells when it is finished.
class KeptEdit : public PhxCommand {
 public:
  explicit KeptEdit(bool* finished) : finished_(finished) { SetApplied(); }
  ~KeptEdit() override { *finished_ = true; }
  void Undo() override {}
  void Redo() override {}

 private:
  bool* finished_;
};

class MovedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    gChosen.clear();
    gAsked = 0;
    SetLocateChooser(&Choose);
    link.title = "PHX";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&AnswerYes);
    ClearCatalogReport();
  }
  void TearDown() override {
    SetLocateChooser(nullptr);
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  PhxAppLink link;
  std::string Picture(const std::string& folder, const char* name) {
    const std::string path = folder + "\\" + name;
    catalogtest::WriteBmp24(path, 16, 16, [](int x, int) { return x < 8 ? 0xFF0000u : 0x00FF00u; });
    return path;
  }
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
};

}  // namespace

TEST_F(MovedFiles, AnEntryTakesTheFileTheUserFindsUnlessAShownTwinHasIt) {
  enum Choice { kMovedFile, kShownTwin, kHiddenTwin, kCancelled };
  const struct Case {
    const char* name;
    Choice choice;
    bool found;
    unsigned message;
  } cases[] = {
      {"the moved file", kMovedFile, true, 0},
      {"a shown twin's file", kShownTwin, false, kMsgFileRegistered},
      {"a twin hidden by a kept edit", kHiddenTwin, true, 0},
      {"cancelled", kCancelled, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string home = place.Folder(std::string("home_") + c.name);
    const std::string away = place.Folder(std::string("away_") + c.name);
    const std::string gone = Picture(home, "p.bmp");
    const std::string twinFile = Picture(home, "q.bmp");
    PhxData catalog(place.Folders(), formats.get());
    PhxCategory* refs = catalog.NewReferenceAlbum();
    PhxItemInfo* entry = new PhxItemInfo(refs, gone.c_str());
    PhxItemInfo* twin = new PhxItemInfo(refs, twinFile.c_str());
    const std::string moved = away + "\\p2.bmp";
    ASSERT_TRUE(MoveFileA(gone.c_str(), moved.c_str()));
    bool finished = false;
    if (c.choice == kHiddenTwin) {
      twin->SetShown(false);
      catalog.SetLastCommand(new KeptEdit(&finished));
    }
    gChosen = c.choice == kMovedFile ? moved : c.choice == kCancelled ? "" : twinFile;
    const uint32_t flagsBefore = entry->Record().flags;
    EXPECT_EQ(c.found, entry->FindMovedFile());
    EXPECT_EQ(1, gAsked);
    EXPECT_EQ(c.message, LastCatalogReportId()) << LastCatalogReport();
    if (c.found) {
      EXPECT_EQ(gChosen, entry->FullPath());
      EXPECT_STREQ(c.choice == kMovedFile ? "p2.bmp" : "q.bmp", entry->Record().name);
      EXPECT_TRUE(entry->Record().flags & kItemForceRefresh) << "its thumbnail is made again";
      EXPECT_TRUE(refs->IsChanged());
    } else {
      EXPECT_EQ(gone, entry->FullPath()) << "the entry keeps its place";
      EXPECT_EQ(flagsBefore, entry->Record().flags);
    }
    EXPECT_EQ(c.choice == kHiddenTwin, finished) << "the edit that hid the twin is finished first";
    if (!finished) catalog.SetLastCommand(nullptr);
  }
}

// A folder renamed on disk behind the program's back: its pictures, referred to by a
// reference album, are missing all at once. The user is asked for the first one and finds it
// in the renamed folder; the album's other pictures that were in the old folder and have a
// file of their name in the new one follow without a question. One gone for good stays,
// as do one whose file is still in its own folder and one whose new place a twin already has.
TEST_F(MovedFiles, TheOtherPicturesOfAFolderFoundAgainFollowWithoutAsking) {
  const std::string home = place.Folder("旅行");
  const std::string elsewhere = place.Folder("別");
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) Picture(home, name);
  const std::string stays = Picture(elsewhere, "e.bmp");
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* refs = catalog.NewReferenceAlbum();
  PhxItemInfo* first = new PhxItemInfo(refs, (home + "\\a.bmp").c_str());
  PhxItemInfo* second = new PhxItemInfo(refs, (home + "\\b.bmp").c_str());
  PhxItemInfo* goneForGood = new PhxItemInfo(refs, (home + "\\c.bmp").c_str());
  PhxItemInfo* twinned = new PhxItemInfo(refs, (home + "\\d.bmp").c_str());
  PhxItemInfo* other = new PhxItemInfo(refs, stays.c_str());
  const std::string renamed = home + "2";
  ASSERT_TRUE(MoveFileA(home.c_str(), renamed.c_str()));
  ASSERT_TRUE(DeleteFileA((renamed + "\\c.bmp").c_str()));
  // The album holds the renamed folder's d.bmp already.
  new PhxItemInfo(refs, (renamed + "\\d.bmp").c_str());

  gChosen = renamed + "\\a.bmp";
  EXPECT_TRUE(first->CheckReachable(true));
  EXPECT_EQ(1, gAsked);
  EXPECT_EQ(gChosen, first->FullPath());
  EXPECT_EQ(renamed + "\\b.bmp", second->FullPath());
  EXPECT_TRUE(second->CheckReachable(true));
  EXPECT_EQ(1, gAsked) << "b.bmp is found without a question";
  EXPECT_EQ(home + "\\c.bmp", goneForGood->FullPath());
  EXPECT_EQ(home + "\\d.bmp", twinned->FullPath()) << "no second entry of one file";
  EXPECT_EQ(stays, other->FullPath());
  EXPECT_TRUE(refs->IsChanged());
  gChosen.clear();
  EXPECT_FALSE(goneForGood->CheckReachable(true));
  EXPECT_EQ(2, gAsked) << "the picture gone for good is asked for on its own";
}

TEST_F(MovedFiles, AnAlbumTakesTheFolderTheUserFindsUnlessAShownAlbumHasIt) {
  enum Choice { kMovedFolder, kShownAlbum, kHiddenAlbum, kCancelled };
  const struct Case {
    const char* name;
    Choice choice;
    bool found;
    unsigned message;
  } cases[] = {
      {"the moved folder", kMovedFolder, true, 0},
      {"a shown album's folder", kShownAlbum, false, kMsgFolderRegistered},
      {"an album removed by a kept edit", kHiddenAlbum, true, 0},
      {"cancelled", kCancelled, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string home = place.Folder(std::string("f_") + c.name);
    Picture(home, "a.bmp");
    const std::string other = place.Folder(std::string("g_") + c.name);
    Picture(other, "b.bmp");
    PhxData catalog(place.Folders(), formats.get());
    PhxCategory* album = catalog.NewFolderAlbum("f", home.c_str(), nullptr);
    PhxCategory* holder = catalog.NewFolderAlbum("g", other.c_str(), nullptr);
    ASSERT_NE(nullptr, album);
    ASSERT_NE(nullptr, holder);
    const int32_t holderId = holder->Id();
    const std::string moved = home + "_moved";
    ASSERT_TRUE(MoveFileA(home.c_str(), moved.c_str()));
    if (c.choice == kHiddenAlbum) ASSERT_TRUE(KeepCommand(catalog, new CategoryRemove(nullptr, holder)));
    gChosen = c.choice == kMovedFolder ? moved : c.choice == kCancelled ? "" : other;
    EXPECT_EQ(c.found, album->Relocate());
    EXPECT_EQ(1, gAsked);
    EXPECT_EQ(c.message, LastCatalogReportId()) << LastCatalogReport();
    const std::string at = album->Location().Path();
    if (c.found)
      EXPECT_EQ(0, lstrcmpiA(gChosen.c_str(), at.substr(0, gChosen.size()).c_str())) << at;
    else
      EXPECT_EQ(0, lstrcmpiA(home.c_str(), at.substr(0, home.size()).c_str())) << at;
    EXPECT_EQ(c.choice == kHiddenAlbum, catalog.FindAlbum(holderId) == nullptr)
        << "the album the kept removal hid is removed for good before its folder is taken";
  }
}

// The index file in the album's folder goes with it; when it cannot be copied there the
// move is refused (12827) and the album, with its index file, stays where it was.
TEST_F(MovedFiles, AMoveWhoseIndexFileCannotFollowLeavesTheAlbumWhereItWas) {
  const std::string home = place.Folder("home");
  Picture(home, "a.bmp");
  const std::string target = place.Folder("target");
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = catalog.NewFolderAlbum("home", home.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  album->Record().flags |= kAlbumIndexInFolder;
  album->SetChanged();
  ASSERT_TRUE(album->SaveItems());
  const std::string index = album->GetItemFilePath();
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(index.c_str())) << index;
  // A folder of the index file's name in the target: the copy cannot be made.
  const std::string blocked = ItemFilePathInFolder((target + "\\").c_str());
  ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr)) << blocked;
  EXPECT_FALSE(album->MoveLocation(target.c_str()));
  EXPECT_EQ(static_cast<unsigned>(kMsgIndexFileNotMoved), LastCatalogReportId());
  EXPECT_EQ(0, lstrcmpiA(home.c_str(), album->Location().Path().substr(0, home.size()).c_str()));
  EXPECT_EQ(index, album->GetItemFilePath());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(index.c_str())) << "the index file stays";
  RemoveDirectoryA(blocked.c_str());
  // Once the copy can be made, the album and its index file move.
  EXPECT_TRUE(album->MoveLocation(target.c_str()));
  EXPECT_EQ(0, lstrcmpiA(target.c_str(), album->Location().Path().substr(0, target.size()).c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(index.c_str())) << "the old index file goes";
}

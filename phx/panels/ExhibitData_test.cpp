#include "phx/panels/ExhibitData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "albumbase/PhxMessages.h"
#include "phx/panels/ExhibitTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

using PhxExhibit::ExhibitData;

namespace {

class ExhibitModelTest : public ::testing::Test, public exhibittest::Albums {};

}  // namespace

TEST_F(ExhibitModelTest, RingIsSortedByGroupPathAndNameWithoutCase) {
  PhxGroup* a = top->GetOrAddChild("a");
  PhxGroup* bUpper = top->GetOrAddChild("B");
  PhxCategory* zeta = Album("zeta", 1, a);
  PhxCategory* beta = Album("Beta", 1, a);
  PhxCategory* alpha = Album("alpha", 1, bUpper);
  PhxCategory* onTop = Album("Zz", 1, top);
  PhxCategory* hidden = Album("hidden", 1, a);
  a->SetEnabled(true);
  hidden->SetGroupId(catalog.Root()->GetOrAddChild("Other")->Id());
  ExhibitData d;
  d.SetGroup(top);
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(d.At(0), beta);
  EXPECT_EQ(d.At(1), zeta);
  EXPECT_EQ(d.At(2), alpha);
  EXPECT_EQ(d.At(3), onTop);
  // Read as a ring.
  EXPECT_EQ(d.At(4), beta);
  EXPECT_EQ(d.At(-1), onTop);
  EXPECT_EQ(d.Next(onTop), beta);
  EXPECT_EQ(d.Prev(beta), onTop);
  EXPECT_EQ(d.Next(hidden), nullptr);
  EXPECT_EQ(d.IndexOf(nullptr), -1);
  EXPECT_EQ(d.Group(), top);
  EXPECT_FALSE(d.WholeCatalog());
}

// Layouts from a photo: album sizes, grid, start; the expected grid and the all-shown flag.
TEST_F(ExhibitModelTest, LayoutCases) {
  struct Case {
    std::vector<int> sizes;  // albums a, b, c ... in ring order
    int columns, rows;
    int startAlbum, startIndex;
    const char* grid;
    bool allShown;
  } cases[] = {
      {{3, 2}, 2, 2, 0, 0, "a0 a1 a2 b0", false},
      {{3, 2}, 2, 2, 0, 4, "a1 a2 b0 b1", false},       // start index modulo the count
      {{2, 1}, 2, 3, 0, 0, "a0 a1 b0 - - -", true},     // fewer photos than cells
      {{3, 3}, 3, 2, 0, 0, "a0 a1 a2 b0 b1 b2", false}, // an exact fill is not "all shown"
      {{0, 2, 0}, 3, 1, 0, 0, "b0 b1 -", true},         // albums without photos are skipped
      {{2, 2}, 2, 2, 1, 1, "b1 a0 a1 b0", false},       // the ring wraps round
      {{0, 0}, 2, 1, 0, 0, "- -", true},                // no photo anywhere
  };
  const char* albumNames[] = {"a", "b", "c"};
  int caseNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(caseNo++);
    PhxGroup* g = top->GetOrAddChild(("case" + std::to_string(caseNo)).c_str());
    std::vector<PhxCategory*> albums;
    for (size_t i = 0; i < c.sizes.size(); ++i) albums.push_back(Album(albumNames[i], c.sizes[i], g));
    ExhibitData d;
    d.SetGroup(g);
    d.Resize(c.columns, c.rows, albums[static_cast<size_t>(c.startAlbum)], c.startIndex);
    EXPECT_EQ(Grid(d), c.grid);
    EXPECT_EQ(d.AllShown(), c.allShown);
    if (std::string(c.grid).front() == '-') {
      EXPECT_EQ(d.StartAlbum(), nullptr);
      d.SetLoop(false);
      EXPECT_EQ(d.ScrollForward(1), 0);
      EXPECT_EQ(d.ScrollBack(1), 0);
    }
  }
}

TEST_F(ExhibitModelTest, ScrollingWithTheLoopOffStopsAtTheEnds) {
  PhxCategory* a = Album("a", 3, top);
  Album("b", 3, top);
  ExhibitData d;
  d.SetGroup(top);
  d.SetLoop(false);
  ASSERT_TRUE(d.Resize(3, 2, a, 0));
  EXPECT_FALSE(d.CanScrollBack());
  EXPECT_EQ(d.ScrollBack(3), 0);
  // An exact fill brings in empty cells until the last row is empty.
  EXPECT_TRUE(d.CanScrollForward());
  EXPECT_EQ(d.ScrollForward(3), 3);
  EXPECT_EQ(Grid(d), "b0 b1 b2 - - -");
  EXPECT_FALSE(d.CanScrollForward());
  EXPECT_EQ(d.ScrollForward(3), 0);
  // Back again, stopping at the start album's first photo.
  EXPECT_EQ(d.ScrollBack(3), 3);
  EXPECT_EQ(Grid(d), "a0 a1 a2 b0 b1 b2");
  // Switching the loop on fills the empty cells from the start of the sequence.
  d.ScrollForward(3);
  bool changed = false;
  d.SetLoop(true, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Grid(d), "b0 b1 b2 a0 a1 a2");
  d.SetLoop(true, &changed);
  EXPECT_FALSE(changed);
}

TEST_F(ExhibitModelTest, ScrollingBackStopsAtTheStartAlbumOfTheLayoutNotTheRingsFirst) {
  Album("a", 2, top);
  PhxCategory* b = Album("b", 2, top);
  Album("c", 2, top);
  ExhibitData d;
  d.SetGroup(top);
  ASSERT_TRUE(d.Resize(2, 1, b, 0));
  d.SetLoop(false);
  EXPECT_EQ(d.StartAlbum(), b);
  EXPECT_FALSE(d.CanScrollBack());
  EXPECT_EQ(d.ScrollForward(2), 2);
  EXPECT_EQ(Grid(d), "c0 c1");
  EXPECT_EQ(d.ScrollForward(2), 2);
  EXPECT_EQ(Grid(d), "a0 a1");
  EXPECT_EQ(d.ScrollBack(1), 1);
  EXPECT_EQ(Grid(d), "c1 a0");
  EXPECT_EQ(d.ScrollBack(2), 2);
  EXPECT_EQ(d.ScrollBack(2), 1);  // stops as b0 reaches cell 0
  EXPECT_EQ(Grid(d), "b0 b1");
  d.SetLoop(true);
  EXPECT_EQ(d.ScrollBack(2), 2);
  EXPECT_EQ(Grid(d), "a0 a1");
}

TEST_F(ExhibitModelTest, LoopSwitchingAndRotationOfAFullyShownRing) {
  PhxCategory* a = Album("a", 2, top);
  ExhibitData d;
  d.SetGroup(top);
  ASSERT_TRUE(d.Resize(3, 1, a, 0));
  ASSERT_TRUE(d.AllShown());
  EXPECT_EQ(d.ScrollForward(1), 1);  // photos and gaps rotate together
  EXPECT_EQ(Grid(d), "a1 - a0");
  EXPECT_EQ(d.ScrollBack(2), 2);
  EXPECT_EQ(Grid(d), "- a0 a1");
  bool changed = false;
  d.SetLoop(false, &changed);  // laid out again from the start album
  EXPECT_TRUE(changed);
  EXPECT_EQ(Grid(d), "a0 a1 -");
  EXPECT_EQ(d.ScrollForward(1), 0);
  EXPECT_EQ(d.ScrollBack(1), 0);
}

TEST_F(ExhibitModelTest, LoopOffBringsTheStartPhotoToTheFirstCell) {
  PhxCategory* a = Album("a", 3, top);
  Album("b", 3, top);
  ExhibitData d;
  d.SetGroup(top);
  ASSERT_TRUE(d.Resize(3, 1, a, 0));
  d.ScrollForward(3);
  d.ScrollForward(1);
  ASSERT_EQ(Grid(d), "b1 b2 a0");
  bool changed = false;
  d.SetLoop(false, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Grid(d), "a0 a1 a2");
}

TEST_F(ExhibitModelTest, CellsSelectionAndRelayoutKeepTheCurrentPhotoInTheFirstRow) {
  PhxCategory* a = Album("a", 5, top);
  PhxCategory* b = Album("b", 5, top);
  ExhibitData d;
  d.SetGroup(top);
  ASSERT_TRUE(d.Resize(2, 2, a, 0));
  EXPECT_FALSE(d.SelectCell(4));
  EXPECT_FALSE(d.SelectCell(-1));
  EXPECT_EQ(d.CurrentCellIndex(), -1);
  d.ScrollForward(4);
  ASSERT_EQ(Grid(d), "a4 b0 b1 b2");
  ASSERT_TRUE(d.SelectCell(3));
  EXPECT_TRUE(d.IsCurrentCell(3));
  EXPECT_FALSE(d.IsCurrentCell(2));
  EXPECT_EQ(d.CurrentCellIndex(), 3);
  EXPECT_EQ(d.FindCell(b, 2, 0), d.FindCell(b, 2, 3));
  EXPECT_EQ(d.FindCell(b, 2, 4), nullptr);
  EXPECT_EQ(d.CellEntry(3), PhxExhibit::AlbumEntryAt(b, 2));
  EXPECT_EQ(d.CellEntry(9), nullptr);
  EXPECT_EQ(d.CellIndex(9), -1);
  d.SetGroup(top);  // the album set is collected again
  EXPECT_EQ(Grid(d), "b2 b3 b4 a0");
  EXPECT_EQ(d.StartAlbum(), b);
  // An album that left the ring clears the current cell.
  b->SetGroupId(catalog.Root()->GetOrAddChild("Else")->Id());
  d.SetGroup(top);
  EXPECT_EQ(d.CurrentCellIndex(), -1);
  EXPECT_EQ(Grid(d), "a0 a1 a2 a3");
}

namespace {
struct WindowedAlbum {
  PhxCategory* album;
};
bool ShownByWindow(PhxCategory* album, void* context) { return album == static_cast<WindowedAlbum*>(context)->album; }
}  // namespace

// The cache keeps the four most recently used albums loaded, plus those on the screen, and
// leaves albums that an album window shows alone.
TEST_F(ExhibitModelTest, CacheKeepsFourAlbumsPlusThoseOnScreenAndNeverTouchesWindowedOnes) {
  std::vector<PhxCategory*> albums;
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h"}) albums.push_back(Album(n, 1, top));
  PhxCategory* windowed = albums[7];
  windowed->LoadItems();  // its window keeps it loaded
  WindowedAlbum query{windowed};
  {
    ExhibitData d;
    d.SetWindowQuery(ShownByWindow, &query);
    d.SetGroup(top);
    ASSERT_TRUE(d.Resize(1, 1, albums[0], 0));  // "a" stays on screen
    for (int i = 1; i < 8; ++i) d.Cache().Open(albums[static_cast<size_t>(i)]);
    std::string loaded;
    for (PhxCategory* al : albums)
      if (al->Items().Count()) loaded += names[al];
    // An on-screen album goes back in as the most recent one, so it and the three albums
    // opened last stay loaded (with the windowed one, which the cache never held).
    EXPECT_EQ(loaded, "aefgh");
    EXPECT_EQ(d.Cache().Count(), 4);
    EXPECT_FALSE(d.Cache().Holds(windowed));
  }
  // Ending the view unloads what it loaded, never the windowed album.
  for (PhxCategory* al : albums) EXPECT_EQ(al->Items().Count(), al == windowed ? 1 : 0) << names[al];
}

// An album changed while the view had it loaded (thumbnails remade while painting) writes
// its index file before its entries are released, so the change is not lost.
TEST_F(ExhibitModelTest, UnloadingAChangedAlbumWritesItsIndexFileFirst) {
  std::vector<PhxCategory*> albums;
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) albums.push_back(Album(n, 1, top));
  PhxCategory* a = albums[0];
  {
    ExhibitData d;
    d.SetGroup(top);
    d.Cache().Open(a);
    ASSERT_EQ(a->Items().Count(), 1);
    a->Items().Append(new PhxItemInfo(a, picture.c_str()));
    a->SetChanged();
    for (int i = 1; i < 6; ++i) d.Cache().Open(albums[static_cast<size_t>(i)]);
    EXPECT_FALSE(d.Cache().Holds(a));
    EXPECT_EQ(a->Items().Count(), 0);
    EXPECT_FALSE(a->IsChanged());
    // The same at the end of the view.
    PhxCategory* f = albums[5];
    f->Items().Append(new PhxItemInfo(f, picture.c_str()));
    f->SetChanged();
  }
  for (PhxCategory* al : {albums[0], albums[5]}) {
    EXPECT_EQ(al->Items().Count(), 0);
    al->LoadItems();
    EXPECT_EQ(al->Items().Count(), 2) << names[al];
  }
}

namespace {
std::vector<std::string> gBoxes;
int CaptureBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return IDOK;
}
HWND NoMainWindow() { return nullptr; }
}  // namespace

// An empty group tells the user why the grid stays empty: no album, or no album with photos.
TEST_F(ExhibitModelTest, GroupCheckNamesAMissingAlbumOrAMissingPhoto) {
  PhxAppLink link;
  link.title = "デジカメアルバム";
  link.mainWindow = NoMainWindow;
  SetAppLink(&link);
  InstallAlbumMessages();
  SetMessageBoxFunction(CaptureBox);
  gBoxes.clear();
  PhxGroup* none = top->GetOrAddChild("none");
  PhxGroup* empty = top->GetOrAddChild("empty");
  PhxGroup* refs = top->GetOrAddChild("refs");
  PhxGroup* full = top->GetOrAddChild("full");
  Album("e", 0, empty);
  Album("r", 2, refs);
  PhxCategory* f = Album("f", 2, full);
  EXPECT_FALSE(PhxExhibit::CheckGroupHasPhotos(none, false, nullptr));
  EXPECT_FALSE(PhxExhibit::CheckGroupHasPhotos(empty, false, nullptr));
  EXPECT_FALSE(PhxExhibit::CheckGroupHasPhotos(refs, true, nullptr));  // reference albums skipped
  EXPECT_TRUE(PhxExhibit::CheckGroupHasPhotos(refs, false, nullptr));
  EXPECT_TRUE(PhxExhibit::CheckGroupHasPhotos(full, false, nullptr));
  EXPECT_EQ(f->Items().Count(), 0);  // loaded for the count and released again
  SetMessageBoxFunction(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  ASSERT_EQ(gBoxes.size(), 3u);
  EXPECT_EQ(gBoxes[0], "指定されたグループには分類がありません。");
  EXPECT_EQ(gBoxes[1], "指定されたグループには画像を持つ分類がありません。");
  EXPECT_EQ(gBoxes[2], "指定されたグループには画像を持つ分類がありません。");
}

TEST_F(ExhibitModelTest, TitleGuidanceAndRememberedSettings) {
  PhxGroup* trip = catalog.Root()->GetOrAddChild("2001")->GetOrAddChild("Trip");
  PhxCategory* album = Album("Trip", 2, catalog.Root()->GetOrAddChild("2001"));
  album->LoadItems();
  std::strcpy(PhxExhibit::AlbumEntryAt(album, 1)->Record().name, "P001.JPG");
  EXPECT_EQ(PhxExhibit::ExhibitTitleText(album, 1), "2001\\Trip\\P001.JPG");
  EXPECT_EQ(PhxExhibit::ExhibitTitleText(album, 5), "2001\\Trip");
  EXPECT_EQ(PhxExhibit::ExhibitTitleText(album, -1), "");
  EXPECT_EQ(PhxExhibit::ExhibitTitleText(nullptr, 0), "");
  (void)trip;

  ExhibitData d;
  d.SetGroup(catalog.Root()->GetOrAddChild("2001"));
  ASSERT_TRUE(d.Resize(2, 1, album, 0));
  EXPECT_EQ(PhxExhibit::GuidanceTextId(d), 11541u);
  ASSERT_TRUE(d.SelectCell(1));
  EXPECT_EQ(PhxExhibit::GuidanceTextId(d), 11542u);

  PhxExhibit::ExhibitSettings remembered;
  d.SetSpeed(2);
  d.SetScrollState(1);
  d.SetLoop(false);
  d.SetNamesFlag(false);
  remembered.TakeFrom(d);
  ExhibitData next;
  remembered.ApplyTo(next);
  EXPECT_EQ(next.Speed(), 2);
  EXPECT_EQ(next.ScrollState(), 2);  // every view starts scrolling down
  EXPECT_FALSE(next.Loop());
  EXPECT_FALSE(next.Names());
  const PhxExhibit::ExhibitSettings initial;
  EXPECT_EQ(initial.speed, 5);
  EXPECT_EQ(initial.loop, 1);
  EXPECT_EQ(initial.names, 1);
}

// The whole catalog: the first tree's shown albums without reference albums and without
// the groups of the second tree.
TEST_F(ExhibitModelTest, WholeCatalogLeavesOutReferenceAlbumsAndTheSecondTree) {
  const std::string folder = place.Folder("photos");
  PhxCategory* inTop = catalog.NewFolderAlbum("B-folder", folder.c_str(), nullptr);
  inTop->SetGroupId(top->Id());
  PhxCategory* inSub = catalog.NewFolderAlbum("a-folder", folder.c_str(), nullptr);
  inSub->SetGroupId(top->GetOrAddChild("sub")->Id());
  Album("ref", 1, top);
  PhxGroup* second = top->GetOrAddChild("second");
  second->Record().flags |= kGroupAlbumTree;
  PhxCategory* inSecond = catalog.NewFolderAlbum("c-folder", folder.c_str(), nullptr);
  inSecond->SetGroupId(second->Id());
  ExhibitData d;
  d.SetWholeCatalog(catalog);
  EXPECT_TRUE(d.WholeCatalog());
  EXPECT_EQ(d.Group(), catalog.Root());
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.At(0), inTop);  // "Top\B-folder" before "Top\sub\a-folder"
  EXPECT_EQ(d.At(1), inSub);
}

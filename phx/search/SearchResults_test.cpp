// The results album and the entry loading of a search over a scratch catalog: a folder
// album of BMP files, reference albums kept in their index files as the program keeps
// albums no window shows, and a window layer that records what it was asked.
#include "phx/search/SearchResults.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

class RecordingView : public SearchView {
 public:
  bool HasAlbumWindow(PhxCategory& album) override { return windows.count(&album) != 0; }
  void ReloadAlbumPane(PhxCategory& album) override { calls.push_back("reload:" + std::string(album.Name())); }
  void SelectAlbumInTree(PhxCategory* album) override {
    calls.push_back("select:" + std::string(album ? album->Name() : ""));
  }
  void OpenActiveAlbum() override { calls.push_back("open"); }
  void ShowNewAlbum(PhxCategory& album) override { calls.push_back("new:" + std::string(album.Name())); }
  void ForgetAlbum(PhxCategory& album) override { calls.push_back("forget:" + std::string(album.Name())); }

  std::set<PhxCategory*> windows;
  std::vector<std::string> calls;
};

PhxItemInfo* Next(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

class SearchResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSearchView(&view);
    for (int i = 0; i < 3; ++i)
      catalogtest::WriteBmp24(File(i), 4, 3, [i](int x, int) { return uint32_t(0x202020 * (i + 1) + x); });
    photos = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    ASSERT_EQ(photos->Items().Count(), 3);
  }
  void TearDown() override { SetSearchView(nullptr); }

  std::string File(int i) const { return folder + "\\" + std::to_string(i) + ".bmp"; }
  PhxItemInfo* Photo(int i) {
    for (PhxItemInfo* e = photos->Items().First(); e; e = Next(e))
      if (std::to_string(i) + ".bmp" == e->Record().name) return e;
    return nullptr;
  }
  // A reference album of the given photos with a memo, written and dropped from memory.
  PhxCategory* Reference(const char* name, const std::vector<int>& files, const char* memo) {
    PhxCategory* album = catalog.NewReferenceAlbum();
    album->SetName(name);
    for (int i : files) album->AddPictureWithInfo(File(i).c_str(), memo, PhxKeyword(), 0);
    album->SaveItems();
    album->DeleteAllItems();
    return album;
  }
  // What the album's index file holds: "path|memo" per entry.
  static std::vector<std::string> Stored(PhxCategory* album) {
    std::vector<std::string> out;
    album->ReadIndexFile(album->GetItemFilePath());
    for (PhxItemInfo* e = album->Items().First(); e; e = Next(e)) out.push_back(e->FullPath() + "|" + e->Memo());
    album->DeleteAllItems();
    album->SetChanged(false);
    return out;
  }
  static std::vector<std::string> InMemory(PhxCategory* album) {
    std::vector<std::string> out;
    for (PhxItemInfo* e = album->Items().First(); e; e = Next(e)) out.push_back(e->FullPath() + "|" + e->Memo());
    return out;
  }

  RecordingView view;
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  std::string folder = place.Folder("写真");
  PhxCategory* photos = nullptr;
};

}  // namespace

// Only a reference album bearing exactly the name is the results album: a folder album
// named so is passed over, and a new reference album is made in the album tree's root.
TEST_F(SearchResultsTest, OnlyAReferenceAlbumOfThatNameIsTheResultsAlbum) {
  photos->SetName("検索結果");
  PhxCategory* alike = Reference("検索結果 ", {0}, "");
  EXPECT_FALSE(IsSearchResultsAlbum(photos));
  EXPECT_FALSE(IsSearchResultsAlbum(alike));
  EXPECT_FALSE(IsSearchResultsAlbum(nullptr));
  EXPECT_EQ(FindResultsAlbum(catalog), nullptr);

  catalog.Info().albumTreeGroup = 0x200123;  // a group remembered from elsewhere
  PhxCategory* results = GetResultsAlbum(catalog);
  ASSERT_NE(results, nullptr);
  EXPECT_NE(results, photos);
  EXPECT_TRUE(IsSearchResultsAlbum(results));
  EXPECT_EQ(results->Kind(), kReferenceAlbum);
  EXPECT_STREQ(results->Name(), "検索結果");
  EXPECT_EQ(results->GetGroupId(), kAlbumTreeRootId);
  EXPECT_EQ(catalog.Info().albumTreeGroup, kAlbumTreeRootId);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"new:検索結果", "open", "select:検索結果", "open"}));

  // Found again by its name; filling it leaves the folder album that bears the name alone.
  view.calls.clear();
  EXPECT_EQ(FindResultsAlbum(catalog), results);
  view.windows.insert(results);
  EXPECT_EQ(GetResultsAlbum(catalog), results);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"select:検索結果", "open", "reload:検索結果"}));
  FoundItems found;
  AppendFound(found, Photo(1));
  PruneResultsAlbum(*results, found);
  ASSERT_TRUE(FillResultsAlbum(*results, found));
  EXPECT_EQ(InMemory(results), (std::vector<std::string>{File(1) + "|"}));
  EXPECT_EQ(photos->Items().Count(), 3);
  EXPECT_STREQ(photos->Name(), "検索結果");
}

// Pruning keeps the results album's own found entries and drops the rest; filling copies
// the other found entries once per file, memo and keywords with them.
TEST_F(SearchResultsTest, PruneAndFillKeepOneCopyPerFile) {
  PhxCategory* results = Reference("検索結果", {0, 1}, "前");
  PhxCategory* other = Reference("他", {2}, "他のメモ");
  EnsureItems loaded(catalog);
  loaded.Add(results);
  loaded.Add(other);
  PhxItemInfo* kept = Next(results->Items().First());  // 1.bmp
  FoundItems found;
  AppendFound(found, Photo(2));
  AppendFound(found, kept);
  AppendFound(found, other->Items().First());  // 2.bmp again, through another album
  AppendFound(found, Photo(1));                // the kept entry's file
  PruneResultsAlbum(*results, found);
  EXPECT_EQ(results->Items().First(), kept);
  EXPECT_EQ(results->Items().Count(), 1);
  ASSERT_TRUE(FillResultsAlbum(*results, found));
  std::vector<std::string> got = InMemory(results);
  std::sort(got.begin(), got.end());
  // Which of the two 2.bmp entries is copied follows the identity order.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], File(1) + "|前");
  EXPECT_TRUE(got[1] == File(2) + "|" || got[1] == File(2) + "|他のメモ") << got[1];
  EXPECT_TRUE(results->IsChanged());
}

// The identity sort orders any arrangement, duplicates included; the binary search finds
// every element and nothing else.
TEST(PhxItemInfoSorterTest, SortsByIdentityAndFinds) {
  std::mt19937 random(7);
  for (int n : {0, 1, 2, 3, 4, 5, 7, 16, 17, 100, 1000, 5000}) {
    for (int round = 0; round < 3; ++round) {
      FoundItems items;
      std::vector<uintptr_t> keys;
      for (int i = 0; i < n; ++i) {
        // round 1: already ascending; round 2: many equal keys.
        const uintptr_t k = round == 1 ? 0x1000 + 16 * i : round == 2 ? 0x1000 + 16 * (random() % 5)
                                                                       : 0x1000 + 16 * (random() % 100000);
        keys.push_back(k);
        AppendFound(items, reinterpret_cast<PhxItemInfo*>(k));
      }
      ASSERT_EQ(items.Count(), n);
      PhxItemInfoSorter(items).Sort();
      std::sort(keys.begin(), keys.end());
      for (int i = 0; i < n; ++i) ASSERT_EQ(reinterpret_cast<uintptr_t>(items[i]), keys[i]) << n << " " << round;
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(reinterpret_cast<uintptr_t>(items[FindInSortedItems(items, items[i])]), keys[i]);
      EXPECT_EQ(FindInSortedItems(items, reinterpret_cast<PhxItemInfo*>(0x1008)), -1);
      EXPECT_EQ(FindInSortedItems(items, reinterpret_cast<PhxItemInfo*>(0x0FF0)), -1);
    }
  }
}

// Albums shown in a window are neither read nor dropped; an album is read once however
// often it is added; one whose window opened during the search keeps its entries.
TEST_F(SearchResultsTest, EnsureItemsLoadsOnlyAlbumsWithoutWindows) {
  PhxCategory* shown = Reference("窓あり", {0}, "");
  PhxCategory* closed = Reference("窓なし", {1}, "");
  PhxCategory* opened = Reference("途中で開く", {2}, "");
  view.windows.insert(shown);
  {
    EnsureItems loaded(catalog);
    loaded.Add(shown);
    EXPECT_EQ(shown->Items().Count(), 0);
    loaded.Add(closed);
    ASSERT_EQ(closed->Items().Count(), 1);
    closed->Items().First()->SetMarked(true);  // reading again would lose the mark
    loaded.Add(closed);
    ASSERT_EQ(closed->Items().Count(), 1);
    EXPECT_TRUE(closed->Items().First()->IsMarked());
    loaded.Add(opened);
    view.windows.insert(opened);
    shown->LoadItems();
  }
  EXPECT_EQ(shown->Items().Count(), 1);
  EXPECT_EQ(closed->Items().Count(), 0);
  EXPECT_EQ(opened->Items().Count(), 1);
}

// An album the search changed is written before its entries go; when it cannot be
// written, its entries stay in memory, and a later search takes them rather than the file.
TEST_F(SearchResultsTest, EnsureItemsWritesWhatTheSearchChanged) {
  PhxCategory* results = Reference("検索結果", {0, 1}, "");
  {
    EnsureItems loaded(catalog);
    loaded.Add(results);
    FoundItems found;
    AppendFound(found, Photo(2));
    PruneResultsAlbum(*results, found);
    ASSERT_TRUE(FillResultsAlbum(*results, found));
  }
  EXPECT_EQ(results->Items().Count(), 0);
  EXPECT_FALSE(results->IsChanged());
  EXPECT_EQ(Stored(results), (std::vector<std::string>{File(2) + "|"}));

  const std::string index = results->GetItemFilePath();
  HANDLE hold = CreateFileA(index.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  {
    EnsureItems loaded(catalog);
    loaded.Add(results);  // the file cannot be read either: nothing in memory
    results->AddPictureWithInfo(File(0).c_str(), "新", PhxKeyword(), 0);
  }
  EXPECT_TRUE(results->IsChanged());
  EXPECT_EQ(InMemory(results), (std::vector<std::string>{File(0) + "|新"}));
  {
    EnsureItems loaded(catalog);
    loaded.Add(results);
    EXPECT_EQ(InMemory(results), (std::vector<std::string>{File(0) + "|新"}));
  }
  CloseHandle(hold);
  {
    EnsureItems loaded(catalog);
    loaded.Add(results);
  }
  EXPECT_EQ(results->Items().Count(), 0);
  EXPECT_EQ(Stored(results), (std::vector<std::string>{File(0) + "|新"}));
}

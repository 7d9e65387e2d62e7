// The photo search over a scratch catalog: folder albums in the root group and in a user
// group, a reference album in the album tree, and the results album made, pruned and
// filled; find-next in a pane and album-name search over real tree controls.
#include "phx/search/SearchRun.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "phx/controls/PhxErrorLog.h"
#include "phx/core/base/CancelKeyWatch.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/FindConditions.h"

namespace {

std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
int RecordBox(HWND, const char* text, const char*, UINT) {
  Boxes().push_back(text);
  return IDOK;
}
// The error list shown, as one box of its messages.
void RecordLog(PhxErrorLog& log) {
  std::string text = "list:";
  for (PhxErrorInfo* e = log.First(); e; e = PhxErrorLog::Next(e)) text += e->Message() + ";";
  Boxes().push_back(text);
}

class RunView : public SearchView {
 public:
  bool HasAlbumWindow(PhxCategory& album) override {
    if (escapeAfterLoads >= 0 && loads++ == escapeAfterLoads) SetCancelKeyPressed(true);
    return windows.count(&album) != 0;
  }
  void SelectAlbumInTree(PhxCategory* album) override { selected.push_back(album ? album->Name() : "-"); }
  void SelectGroupInTree(PhxGroup& group) override { selected.push_back(std::string("group:") + group.Name()); }
  PhxCategory* CurrentAlbum() override { return current; }
  HWND FocusedTree() override { return focused; }
  HWND AlbumTree() override { return albumTree; }
  HWND FolderTree() override { return folderTree; }

  std::set<PhxCategory*> windows;
  std::vector<std::string> selected;
  PhxCategory* current = nullptr;
  HWND focused = nullptr, albumTree = nullptr, folderTree = nullptr;
  int escapeAfterLoads = -1;
  int loads = 0;
};

PhxItemInfo* Next(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    link.title = "t";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(RecordBox);
    SetSearchLogShower(RecordLog);
    Boxes().clear();
    SetSearchView(&view);
    SetSearchSettingsDefaults(&GetSearchSettings());
    GetFindConditions().Clear();
    // Root: 旅行 (海1, 山2); user group 家族 (海3, 川4) with sub-group 子 (海5).
    travel = Album("旅行", {"海1", "山2"}, nullptr);
    family = catalog.GetOrAddGroup(catalog.Root(), "家族");
    child = catalog.GetOrAddGroup(family, "子");
    home = Album("家", {"海3", "川4"}, family);
    kids = Album("子供", {"海5"}, child);
    ASSERT_NE(family, nullptr);
    ASSERT_NE(child, nullptr);
    // A reference album in the album tree holding 海1 again.
    picks = catalog.NewReferenceAlbum();
    picks->SetName("選抜");
    picks->AddPictureWithInfo(File("旅行", "海1").c_str(), "", PhxKeyword(), 0);
    picks->SaveItems();
    picks->DeleteAllItems();
    travel->DeleteAllItems(), home->DeleteAllItems(), kids->DeleteAllItems();
  }
  void TearDown() override {
    GetFindConditions().Clear();
    DestroySearchGlobals();
    SetSearchView(nullptr);
    SetMessageBoxFunction(nullptr);
    SetSearchLogShower(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    for (HWND w : windows) DestroyWindow(w);
  }

  std::string File(const std::string& folder, const std::string& name) {
    return place.Folder(folder) + "\\" + name + ".bmp";
  }
  PhxCategory* Album(const char* name, const std::vector<std::string>& files, PhxGroup* group) {
      for (const std::string& f : files) catalogtest::WriteBmp24(File(name, f), 2, 2, [](int, int) { return 0x406080u; });
    PhxCategory* a = catalog.NewFolderAlbum(name, place.Folder(name).c_str(), nullptr);
    if (group) a->SetGroupId(group->Id());
    a->SetChanged(true);
    a->SaveItems();
    return a;
  }
  void Find(const char* word) {
    GetFindConditions().Clear();
    ASSERT_TRUE(GetFindConditions().EnsureLog());
    GetFindConditions().Add(new FindNameCondition(0, GetFindConditions().Log(), 0, word));
  }
  void Scope(int32_t id, bool subgroups, bool all) {
    GetSearchSettings().scopeId = id;
    GetSearchSettings().includeSubgroups = subgroups;
    GetSearchSettings().allAlbums = all;
  }
  // The names of the results album's entries, sorted, as its index file holds them.
  std::vector<std::string> Results() {
    PhxCategory* r = FindResultsAlbum(catalog);
    if (!r) return {"(none)"};
    const bool inMemory = r->Items().Count() > 0;
    if (!inMemory) r->LoadItems();
    std::vector<std::string> out;
    for (PhxItemInfo* e = r->Items().First(); e; e = Next(e)) out.push_back(e->Record().name);
    if (!inMemory) r->DeleteAllItems();
    std::sort(out.begin(), out.end());
    return out;
  }
  HWND Tree() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    HWND w = CreateWindowExA(0, WC_TREEVIEWA, "", WS_POPUP | TVS_HASBUTTONS, 0, 0, 200, 300, nullptr, nullptr,
                             nullptr, nullptr);
    windows.push_back(w);
    return w;
  }
  static HTREEITEM Node(HWND tree, HTREEITEM parent, uint32_t id) {
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_PARAM | TVIF_TEXT;
    ins.item.pszText = const_cast<char*>("n");
    ins.item.lParam = static_cast<LPARAM>(id);
    return TreeView_InsertItem(tree, &ins);
  }

  PhxAppLink link;
  RunView view;
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  PhxCategory *travel = nullptr, *home = nullptr, *kids = nullptr, *picks = nullptr;
  PhxGroup *family = nullptr, *child = nullptr;
  std::vector<HWND> windows;
};

using Names = std::vector<std::string>;

}  // namespace

// Each scope: an album alone; a group with or without its sub-groups; the whole catalog
// with sub-groups but without the album tree; the root alone.
TEST_F(SearchRunTest, ScopesSearchTheirAlbums) {
  struct Case {
    int32_t scope;
    bool subgroups, all;
    Names found;
  };
  const std::vector<Case> cases = {
      {home->Id(), false, false, {"海3.bmp"}},
      {static_cast<int32_t>(family->Id()), false, false, {"海3.bmp"}},
      {static_cast<int32_t>(family->Id()), true, false, {"海3.bmp", "海5.bmp"}},
      {static_cast<int32_t>(kRootGroupId), true, true, {"海1.bmp", "海3.bmp", "海5.bmp"}},
      {static_cast<int32_t>(kRootGroupId), false, true, {"海1.bmp"}},
      // The root chosen as itself: its sub-groups always, the album tree among them.
      {static_cast<int32_t>(kRootGroupId), false, false, {"海1.bmp", "海1.bmp", "海3.bmp", "海5.bmp"}},
  };
  Find("海");
  for (size_t i = 0; i < cases.size(); ++i) {
    Scope(cases[i].scope, cases[i].subgroups, cases[i].all);
    Boxes().clear();
    EXPECT_TRUE(RunEntrySearch(catalog, GetFindConditions())) << i;
    Names got = Results();
    // One copy per file: 海1 found twice (its folder album and 選抜) is copied once.
    Names want = cases[i].found;
    want.erase(std::unique(want.begin(), want.end()), want.end());
    EXPECT_EQ(got, want) << i;
    EXPECT_TRUE(Boxes().empty()) << i;
  }
  // Made once, as a reference album of the album tree's root; entries of albums without
  // windows are back in their files only.
  PhxCategory* results = FindResultsAlbum(catalog);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->GetGroupId(), kAlbumTreeRootId);
  EXPECT_EQ(results->Items().Count(), 0);
  EXPECT_EQ(travel->Items().Count(), 0);
  EXPECT_EQ(home->Items().Count(), 0);
}

// The results album as the scope keeps its own matches without copying them again; no
// match leaves it empty with the message; a scope naming nothing makes no results album.
TEST_F(SearchRunTest, ResultsAlbumAsScopeAndEmptyResults) {
  Scope(-5, false, false);
  Find("海");
  EXPECT_FALSE(RunEntrySearch(catalog, GetFindConditions()));
  EXPECT_EQ(FindResultsAlbum(catalog), nullptr);
  Scope(0x0FFFF, false, false);  // an album id nobody has
  EXPECT_FALSE(RunEntrySearch(catalog, GetFindConditions()));
  EXPECT_EQ(FindResultsAlbum(catalog), nullptr);

  Scope(static_cast<int32_t>(family->Id()), true, false);
  ASSERT_TRUE(RunEntrySearch(catalog, GetFindConditions()));
  PhxCategory* results = FindResultsAlbum(catalog);
  ASSERT_NE(results, nullptr);
  view.windows.insert(results);  // its window holds its entries from now on
  results->LoadItems();
  ASSERT_EQ(results->Items().Count(), 2);
  PhxItemInfo* sea5 = std::string(results->Items().First()->Record().name) == "海5.bmp"
                          ? results->Items().First()
                          : Next(results->Items().First());
  Find("5");
  Scope(results->Id(), false, false);
  ASSERT_TRUE(RunEntrySearch(catalog, GetFindConditions()));
  ASSERT_EQ(results->Items().Count(), 1);
  EXPECT_STREQ(results->Items().First()->Record().name, "海5.bmp");
  EXPECT_EQ(results->Items().First(), sea5);  // kept, not copied again

  Find("湖");
  EXPECT_TRUE(RunEntrySearch(catalog, GetFindConditions()));
  EXPECT_EQ(results->Items().Count(), 0);
  EXPECT_EQ(Boxes(), (Names{"該当する画像は見つかりませんでした。"}));
}

// Escape during a group search keeps the earlier results and brings back the album shown
// before; Escape while the last album is searched lets the run complete.
TEST_F(SearchRunTest, EscapeKeepsEarlierResults) {
  Find("海");
  Scope(static_cast<int32_t>(family->Id()), true, false);
  ASSERT_TRUE(RunEntrySearch(catalog, GetFindConditions()));
  ASSERT_EQ(Results(), (Names{"海3.bmp", "海5.bmp"}));

  Find("川");
  view.current = travel;
  view.selected.clear();
  view.loads = 0;
  view.escapeAfterLoads = 1;  // results album loaded, then the first album of the walk
  EXPECT_FALSE(RunEntrySearch(catalog, GetFindConditions()));
  EXPECT_EQ(Results(), (Names{"海3.bmp", "海5.bmp"}));
  EXPECT_EQ(Boxes(), (Names{"検索を中止しました。"}));
  EXPECT_EQ(view.selected.back(), "旅行");
  EXPECT_FALSE(IsCancelKeyWatched());

  // Pressed while the last album is walked: asked only before each album.
  Boxes().clear();
  view.loads = 0;
  view.escapeAfterLoads = 2;  // results album, 家, then while 子供 is walked
  EXPECT_TRUE(RunEntrySearch(catalog, GetFindConditions()));
  EXPECT_EQ(Results(), (Names{"川4.bmp"}));
  EXPECT_TRUE(Boxes().empty());
}

// A syntax error shows only the error list: nothing is searched or changed.
TEST_F(SearchRunTest, InvalidExpressionSearchesNothing) {
  Find("海");
  Scope(static_cast<int32_t>(family->Id()), true, false);
  ASSERT_TRUE(RunEntrySearch(catalog, GetFindConditions()));
  Find("海\\(");
  Boxes().clear();
  EXPECT_FALSE(RunEntrySearch(catalog, GetFindConditions()));
  EXPECT_EQ(Results(), (Names{"海3.bmp", "海5.bmp"}));
  EXPECT_EQ(Boxes(), (Names{"list:検索式が不正です。;"}));
}

// F3 in a pane: wraps both ways, never answers the focused photo, -1 without focus.
TEST_F(SearchRunTest, FindNextInPane) {
  travel->LoadItems();
  std::vector<PhxItemInfo*> shown;
  for (PhxItemInfo* e = travel->Items().First(); e; e = Next(e)) shown.push_back(e);
  ASSERT_EQ(shown.size(), 2u);  // 海1, 山2 in some order
  const int sea = std::string(shown[0]->Record().name) == "海1.bmp" ? 0 : 1;
  shown.insert(shown.begin() + 1, nullptr);  // a gap in the shown list
  auto at = [&](int32_t i) { return shown[static_cast<size_t>(i)]; };
  const int32_t n = 3;
  const int32_t seaAt = sea == 0 ? 0 : 2, mountainAt = 2 - seaAt;
  Find("海");
  EXPECT_EQ(FindNextInView(mountainAt, n, at, true), seaAt);
  EXPECT_EQ(FindNextInView(mountainAt, n, at, false), seaAt);
  EXPECT_EQ(FindNextInView(seaAt, n, at, true), -1);  // the only match is focused
  EXPECT_EQ(FindNextInView(-1, n, at, true), -1);
  EXPECT_EQ(FindNextInView(1, 0, at, true), -1);
  GetFindConditions().Clear();
  EXPECT_EQ(FindNextInView(mountainAt, n, at, true), -1);  // no conditions, no match
}

// Album-name search over the two trees: after the selection, then the other tree, then the
// first tree from its start (which reaches the selected node again).
TEST_F(SearchRunTest, TreeSearchPasses) {
  HWND folders = Tree(), albums = Tree();
  ASSERT_TRUE(folders && albums);
  HTREEITEM root = Node(folders, TVI_ROOT, kRootGroupId);
  HTREEITEM travelNode = Node(folders, root, static_cast<uint32_t>(travel->Id()));
  HTREEITEM familyNode = Node(folders, root, family->Id());
  Node(folders, familyNode, static_cast<uint32_t>(home->Id()));
  HTREEITEM childNode = Node(folders, familyNode, child->Id());
  Node(folders, childNode, static_cast<uint32_t>(kids->Id()));
  HTREEITEM albumRoot = Node(albums, TVI_ROOT, kAlbumTreeRootId);
  Node(albums, albumRoot, static_cast<uint32_t>(picks->Id()));
  TreeView_Expand(folders, root, TVE_EXPAND);
  TreeView_Expand(folders, familyNode, TVE_EXPAND);
  TreeView_Expand(folders, childNode, TVE_EXPAND);
  TreeView_Expand(albums, albumRoot, TVE_EXPAND);
  view.folderTree = folders, view.albumTree = albums, view.focused = folders;

  FindConditions& c = GetFindConditions();
  auto run = [&](const char* word, bool forward) {
    Find(word);
    view.selected.clear();
    EXPECT_TRUE(c.PrepareAll());
    const bool r = TreeSearch(catalog, c, forward);
    c.ReleaseAll();
    return r ? view.selected.back() : std::string("(none)");
  };
  TreeView_SelectItem(folders, travelNode);
  EXPECT_EQ(run("子", true), "group:子");
  EXPECT_EQ(run("子", false), "子供");         // backwards: the album tree, then the end
  EXPECT_EQ(run("選", true), "選抜");           // pass 2: the other tree
  EXPECT_EQ(run("旅", true), "旅行");           // pass 3: the selected node again
  EXPECT_EQ(run("ない", true), "(none)");
  // The root group's node is never tested; the album tree's root is.
  const std::string albumRootName = catalog.AlbumTreeRoot()->Name();
  EXPECT_EQ(run(albumRootName.c_str(), true), "group:" + albumRootName);
  // Without focus the tree follows the current album's kind.
  view.focused = nullptr;
  view.current = picks;
  TreeView_SelectItem(albums, TreeView_GetChild(albums, albumRoot));
  EXPECT_EQ(run("家", false), "家");
}

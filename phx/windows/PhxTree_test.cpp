// The album tree pane in the test's own process: a frame with the pane as its child, a
// catalog of groups and albums on faked drives, driven through the trees' own messages.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "albumbase/testing/DriveQueriesFake.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/windows/GroupTreeIndex.h"
#include "phx/windows/PhxTree.h"
#include "phx/controls/BarDrawing.h"
#include "phx/controls/BarGadgets.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/WindowsTestSupport.h"
#include "phx/windows/TreePaneSettings.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

using windowstest::Children;
using windowstest::Node;

std::vector<std::string> Texts(HWND tree, HTREEITEM parent) {
  std::vector<std::string> out;
  for (const Node& n : Children(tree, parent)) out.push_back(n.text);
  return out;
}

HTREEITEM Find(HWND tree, HTREEITEM parent, int32_t id) {
  for (const Node& n : Children(tree, parent)) {
    if (n.id == id) return n.item;
    if (HTREEITEM below = Find(tree, n.item, id)) return below;
  }
  return nullptr;
}

// The image the control shows: it asks the pane (TVN_GETDISPINFO) for callback images.
int ImageOf(HWND tree, HTREEITEM item) {
  TVITEMA it{};
  it.mask = TVIF_IMAGE | TVIF_HANDLE;
  it.hItem = item;
  SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&it);
  return it.iImage;
}

int OverlayOf(HWND tree, HTREEITEM item) {
  return (TreeView_GetItemState(tree, item, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) >> 8;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The messages of `ms` milliseconds, timers among them.
void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

std::vector<std::string> gBoxes;
HWND gMainWindow = nullptr;
int RecordBox(HWND, const char* text, const char*, UINT style) {
  gBoxes.push_back(text);
  return (style & MB_YESNO) ? IDYES : IDOK;
}

class TreePane : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTreePaneSettings(&settings, TreePaneGeometry{&position, &width, &height});
    SetGroupTreeIndexPath(place.File("PHXTREE.INI"));
    SetStartAlbumTest([] { return true; });
    link.title = "PHX";
    SetAppLink(&link);
    InstallAlbumMessages();
    gBoxes.clear();
    SetMessageBoxFunction(RecordBox);
    drives.drives['Q'] = {DRIVE_CDROM, true, 0, "写真CD", 0x1234};
    drives.drives['N'] = {DRIVE_REMOTE, true, 0, "", 7, "\\\\srv\\share"};
    drives.drives['R'] = {DRIVE_REMOVABLE, true, 0, "FD", 9};
    drives.drives['M'] = {DRIVE_RAMDISK, true, 0, "", 3};
    drives.drives['C'] = {DRIVE_FIXED, true, 0, "", 1};
    frame = new TFrameWindow(nullptr, "枠", nullptr);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    ASSERT_TRUE(frame->Create());
    ShowWindow(frame->HWindow, SW_SHOWNA);
  }
  void TearDown() override {
    delete frame;
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    SetStartAlbumTest(nullptr);
    SetGroupTreeIndexPath("");
    SetTreePaneSettings(nullptr, TreePaneGeometry{});
  }

  PhxCategory* FolderAlbumAt(const char* name, const char* path, PhxGroup* group) {
    return catalog.NewAlbumAt(name, PathInfo(path, true), group);
  }
  // The catalog of the list-mode move tests, the pane made and its folder tree listing the
  // root.
  template <class Listed>
  void ListTheRoot(Listed& out) {
    out.root = catalog.Root();
    out.trip = catalog.GetOrAddGroup(out.root, "旅行");
    out.spring = catalog.GetOrAddGroup(out.root, "春");
    FolderAlbumAt("b", "C:\\b", out.trip);
    out.a = FolderAlbumAt("a", "C:\\a", out.root);
    MakePane();
    SendMessageA(pane->HWindow, WM_COMMAND, 10330, 0);  // list mode
    out.tree = pane->FolderTree();
    ASSERT_EQ(out.tree->ViewMode(), PhxTree::kList);
    ASSERT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"春", "旅行", "a"}));
  }

  void MakePane(int w = 200, int h = 400) {
    pane = new PhxTreeWin(frame, &catalog, nullptr);
    pane->Attr.W = w;
    pane->Attr.H = h;
    pane->windowAlbum = [this](int place) { return place == 0 ? first : place == 1 ? second : nullptr; };
    pane->openActiveAlbum = [this] { ++opened; };
    ASSERT_TRUE(pane->Create());
    folders = pane->FolderTree()->HWindow;
    albums = pane->AlbumTree()->HWindow;
  }

  TApplication app{"試験"};
  FakeDrives drives;
  catalogtest::CatalogPlace place;
  PhxData catalog{place.Folders()};
  TreePaneSettings settings{};
  int16_t position = 0;
  int32_t width = 0, height = 0;
  PhxAppLink link;
  TFrameWindow* frame = nullptr;
  PhxTreeWin* pane = nullptr;
  HWND folders = nullptr, albums = nullptr;
  PhxCategory* first = nullptr;
  PhxCategory* second = nullptr;
  int opened = 0;
};

}  // namespace

// ---- geometry ---------------------------------------------------------------------------

TEST(TreeGeometry, FourPositionsAsTheTableGives) {
  struct Case {
    int position, p, w, h, lead;
    bool captions;
    RECT tree0, tree1;
    int share0, share1;
  } cases[] = {
      // Stacked at the left: lead area d = p * H / 100, 6 more pixels above the lead tree.
      {0, 50, 200, 400, 0, false, {0, 31, 197, 200}, {0, 228, 197, 399}, 0, 0},
      // At the right the trees start 3 pixels in.
      {1, 50, 200, 400, 0, false, {3, 31, 200, 200}, {3, 228, 200, 399}, 0, 0},
      // The album tree leads: it takes the top place.
      {0, 50, 200, 400, 1, false, {0, 228, 197, 399}, {0, 31, 197, 200}, 0, 0},
      // The lead tree alone: the other keeps 30 pixels (its button row); share state 1.
      {0, 100, 200, 400, 0, false, {0, 31, 197, 370}, {0, 398, 197, 399}, 0, 1},
      // A lead share under 30 pixels becomes 30.
      {0, 0, 200, 400, 0, false, {0, 31, 197, 30}, {0, 58, 197, 399}, 0, 0},
      // Side by side at the top: widths d and W - d - 3, offset 29.
      {2, 50, 400, 200, 0, false, {0, 29, 200, 197}, {203, 29, 400, 197}, 0, 0},
      // At the bottom 3 more pixels for the edge.
      {3, 50, 400, 200, 0, false, {0, 32, 200, 200}, {203, 32, 400, 200}, 0, 0},
      // The lead tree alone side by side: the other keeps 2 pixels.
      {2, 100, 400, 200, 0, false, {0, 29, 395, 197}, {398, 29, 400, 197}, 0, 0},
      // Captions: 49 side by side, 41 (+6 for the lead) stacked.
      {2, 50, 400, 200, 0, true, {0, 49, 200, 197}, {203, 49, 400, 197}, 0, 0},
      {0, 50, 200, 400, 0, true, {0, 47, 197, 200}, {0, 244, 197, 399}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " p " << c.p << " lead " << c.lead);
    const bool captions[2] = {c.captions, c.captions};
    const TreePaneLayout g = ComputeTreeGeometry(c.position, c.p, c.w, c.h, c.lead, captions);
    for (int t = 0; t < 2; ++t) {
      const RECT& want = t == 0 ? c.tree0 : c.tree1;
      EXPECT_EQ(g.tree[t].left, want.left) << t;
      EXPECT_EQ(g.tree[t].top, want.top) << t;
      EXPECT_EQ(g.tree[t].right, want.right) << t;
      EXPECT_EQ(g.tree[t].bottom, want.bottom) << t;
    }
    EXPECT_EQ(g.shareState[0], c.share0);
    EXPECT_EQ(g.shareState[1], c.share1);
  }
}

TEST(TreeGeometry, PopupsPerNode) {
  struct Case {
    bool folderTree, listMode;
    uint32_t listed;
    bool hasItem, album;
    int albumKind, menuKind, popup;
    bool removeIcon;
  } cases[] = {
      {true, false, 0x100000, false, false, -1, -1, 0, false},
      {false, false, 0x100005, false, false, -1, -1, 4, false},
      {true, true, 0x100000, false, false, -1, -1, 0, false},
      {true, true, 0x200001, false, false, -1, -1, 7, false},
      {false, true, 0x200001, false, false, -1, -1, 8, false},
      {false, true, 0x100005, false, false, -1, -1, 4, false},
      {true, false, 0, true, true, 0, 0, 1, false},
      {false, false, 0, true, true, 1, 1, 2, false},
      {true, false, 0, true, true, 2, 2, 2, true},
      {true, false, 0, true, false, -1, 0, 3, false},
      {false, false, 0, true, false, -1, 1, 4, false},
      {true, false, 0, true, false, -1, 2, 5, false},
      {true, false, 0, true, false, -1, -2, 0, false},
      {true, false, 0, true, false, -1, -1, 7, false},
      {false, false, 0, true, false, -1, -1, 8, false},
  };
  for (const Case& c : cases) {
    bool removeIcon = !c.removeIcon;
    EXPECT_EQ(TreePopupFor(c.folderTree, c.listMode, c.listed, c.hasItem, c.album, c.albumKind, c.menuKind, &removeIcon),
              c.popup);
    EXPECT_EQ(removeIcon, c.removeIcon);
  }
}

// ---- filling and order ------------------------------------------------------------------

TEST_F(TreePane, HierarchyFillsGroupsBeforeAlbumsByName) {
  PhxGroup* root = catalog.Root();
  PhxGroup* zoo = catalog.GetOrAddGroup(root, "動物");
  PhxGroup* art = catalog.GetOrAddGroup(root, "Art");
  FolderAlbumAt("b", "C:\\b", root);
  FolderAlbumAt("a", "C:\\a", root);
  FolderAlbumAt("in zoo", "C:\\z", zoo);
  catalog.NewReferenceAlbum();
  MakePane();
  auto top = Children(folders, nullptr);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].text, "ﾌｫﾙﾀﾞ");
  EXPECT_EQ(top[0].id, 0x100000);
  EXPECT_EQ(ImageOf(folders, top[0].item), 26);
  std::vector<std::string> below;
  for (const Node& n : Children(folders, top[0].item)) {
    EXPECT_NE(n.id, 0x100005);
    if (IsUserGroupId(n.id) || n.id < 0x100000) below.push_back(n.text);
  }
  EXPECT_EQ(below, (std::vector<std::string>{"Art", "動物", "a", "b"}));
  EXPECT_EQ(Texts(folders, Find(folders, nullptr, (int32_t)zoo->Id())), (std::vector<std::string>{"in zoo"}));
  (void)art;
  auto albumTop = Children(albums, nullptr);
  ASSERT_EQ(albumTop.size(), 1u);
  EXPECT_EQ(albumTop[0].text, "ｱﾙﾊﾞﾑ");
  EXPECT_EQ(ImageOf(albums, albumTop[0].item), 6);
  EXPECT_EQ(Children(albums, albumTop[0].item).size(), 1u);
  // The root never collapses, not by the key that collapses the selected item either.
  TreeView_SelectItem(folders, top[0].item);
  SendMessageA(folders, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageA(folders, WM_KEYDOWN, VK_SUBTRACT, 0);
  EXPECT_TRUE(TreeView_GetItemState(folders, top[0].item, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(TreePane, CatalogOrderNumbersTwoFourSixAndNameOrderLeavesThem) {
  PhxGroup* root = catalog.Root();
  PhxCategory* x = FolderAlbumAt("x", "C:\\x", root);
  PhxCategory* y = FolderAlbumAt("y", "C:\\y", root);
  PhxCategory* z = FolderAlbumAt("z", "C:\\z", root);
  PhxGroup* g = catalog.GetOrAddGroup(root, "g");
  x->Record().orderKey = 7;
  y->Record().orderKey = 0;  // 0 goes last
  z->Record().orderKey = 3;
  g->Record().orderKey = 5;
  MakePane();
  // Name order: groups first, values untouched.
  EXPECT_EQ(x->Record().orderKey, 7);
  EXPECT_EQ(y->Record().orderKey, 0);
  HTREEITEM rootItem = Children(folders, nullptr)[0].item;
  SendMessageA(pane->HWindow, WM_COMMAND, 10344, 0);
  EXPECT_FALSE(pane->FolderTree()->SortByName());
  EXPECT_EQ(settings.catalogOrder[0], 1);
  rootItem = Children(folders, nullptr)[0].item;
  std::vector<std::string> order;
  for (const Node& n : Children(folders, rootItem))
    if (n.id < 0x100000 || IsUserGroupId(n.id)) order.push_back(n.text);
  EXPECT_EQ(order, (std::vector<std::string>{"z", "g", "x", "y"}));
  // The displayed order renumbered 2, 4, 6 ... over every child (the fixed groups too).
  std::vector<int32_t> keys;
  for (const Node& n : Children(folders, rootItem)) {
    if (n.id < 0x100000) keys.push_back(catalog.FindAlbum(n.id)->Record().orderKey);
    else keys.push_back(catalog.FindGroup(n.id)->Record().orderKey);
  }
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], static_cast<int32_t>(2 * (i + 1))) << i;
  // Back to name order: nothing renumbered.
  x->Record().orderKey = 99;
  SendMessageA(pane->HWindow, WM_COMMAND, 10344, 0);
  EXPECT_TRUE(pane->FolderTree()->SortByName());
  EXPECT_EQ(x->Record().orderKey, 99);
}

TEST_F(TreePane, ListModeWalksIntoAndOutOfGroups) {
  PhxGroup* root = catalog.Root();
  PhxGroup* g = catalog.GetOrAddGroup(root, "旅行");
  PhxGroup* inner = catalog.GetOrAddGroup(g, "京都");
  FolderAlbumAt("寺", "C:\\t", inner);
  MakePane();
  SendMessageA(pane->HWindow, WM_COMMAND, 10330, 0);  // view button: list mode
  PhxTree* tree = pane->FolderTree();
  EXPECT_EQ(tree->ViewMode(), PhxTree::kList);
  EXPECT_EQ(settings.viewMode[0], 2);
  EXPECT_EQ(tree->IconSize(), 2);  // list mode's unset size is large
  EXPECT_EQ(TreeView_GetImageList(folders, TVSIL_NORMAL), pane->ImageListFor(2));
  EXPECT_EQ(pane->ViewButtonState(false), 0);
  EXPECT_EQ(tree->CurrentGroupId(), 0x100000u);
  EXPECT_FALSE(pane->GadgetEnabled(10332));  // one level up at the root
  tree->LeaveGroup();                         // nothing at the root
  EXPECT_EQ(tree->CurrentGroupId(), 0x100000u);
  HTREEITEM gi = Find(folders, nullptr, (int32_t)g->Id());
  ASSERT_TRUE(gi);
  TreeView_SelectItem(folders, gi);
  SendMessageA(folders, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(tree->CurrentGroupId(), g->Id());
  EXPECT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"京都"}));
  TreeView_SelectItem(folders, Children(folders, nullptr)[0].item);
  SendMessageA(folders, WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_EQ(tree->CurrentGroupId(), inner->Id());
  EXPECT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"寺"}));
  EXPECT_EQ(pane->CaptionText(false), "ﾌｫﾙﾀﾞ  旅行  京都");
  EXPECT_TRUE(pane->Geometry().captionShown[0]);
  // The caption shows the path from the root; one level up selects the group left.
  SendMessageA(pane->HWindow, WM_COMMAND, 10332, 0);
  EXPECT_EQ(tree->CurrentGroupId(), g->Id());
  EXPECT_EQ(tree->NodeId(tree->Selected()), (int32_t)inner->Id());
  // Back to hierarchy mode: the tree shows the whole subtree with the item selected.
  SendMessageA(pane->HWindow, WM_COMMAND, 10330, 0);
  EXPECT_EQ(tree->ViewMode(), PhxTree::kHierarchy);
  EXPECT_FALSE(pane->Geometry().captionShown[0]);
  EXPECT_EQ(Children(folders, nullptr)[0].text, "ﾌｫﾙﾀﾞ");
  EXPECT_EQ(tree->NodeId(tree->Selected()), (int32_t)inner->Id());
}

// In list mode an album or group moved into a listed group shows that group's children with
// the moved node selected among them in the tree's order.
// The root listed with the groups 旅行 (holding the album b) and 春, and the album a.
struct ListedRoot {
  PhxGroup *root, *trip, *spring;
  PhxCategory* a;
  PhxTree* tree;
};

TEST_F(TreePane, ListModeMovesShowTheTargetGroupWithTheNodeSelected) {
  ListedRoot listed;
  ASSERT_NO_FATAL_FAILURE(ListTheRoot(listed));
  auto [root, trip, spring, a, tree] = listed;

  CategoryMove move(pane, a, trip, a->Record().orderKey);
  EXPECT_EQ(tree->CurrentGroupId(), trip->Id());
  EXPECT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(tree->NodeId(tree->Selected()), (int32_t)a->Id());
  EXPECT_EQ(a->GetGroup(), trip);

  SendMessageA(pane->HWindow, WM_COMMAND, 10332, 0);  // one level up: the root again
  ASSERT_EQ(tree->CurrentGroupId(), root->Id());
  ASSERT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"春", "旅行"}));
  GroupMove groupMove(pane, spring, trip, spring->Record().orderKey);
  EXPECT_EQ(tree->CurrentGroupId(), trip->Id());
  EXPECT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"春", "a", "b"}));
  EXPECT_EQ(tree->NodeId(tree->Selected()), (int32_t)spring->Id());
}

// Undoing a move in list mode takes the node back to a group that has no item in the list
// shown (the listed group itself, or one further up): the list shows that group again with
// the node selected, and no longer shows the node where it was.
TEST_F(TreePane, ListModeUndoneMovesShowTheGroupTheNodeWentBackTo) {
  ListedRoot listed;
  ASSERT_NO_FATAL_FAILURE(ListTheRoot(listed));
  auto [root, trip, spring, a, tree] = listed;

  CategoryMove move(pane, a, trip, a->Record().orderKey);
  ASSERT_EQ(tree->CurrentGroupId(), trip->Id());
  ASSERT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"a", "b"}));
  move.Undo();
  EXPECT_EQ(a->GetGroup(), root);
  EXPECT_EQ(tree->CurrentGroupId(), root->Id());
  EXPECT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"春", "旅行", "a"}));
  EXPECT_EQ(tree->NodeId(tree->Selected()), (int32_t)a->Id());
  // The redo while the root is listed goes into a group listed there.
  move.Redo();
  EXPECT_EQ(tree->CurrentGroupId(), trip->Id());
  EXPECT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"a", "b"}));

  // Back into the listed group itself: the list keeps the group and gains the node.
  GroupMove groupMove(pane, spring, trip, spring->Record().orderKey);
  ASSERT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"春", "a", "b"}));
  SendMessageA(pane->HWindow, WM_COMMAND, 10332, 0);  // one level up: the root again
  ASSERT_EQ(tree->CurrentGroupId(), root->Id());
  ASSERT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"旅行"}));
  groupMove.Undo();
  EXPECT_EQ(spring->ParentGroup(), root);
  EXPECT_EQ(tree->CurrentGroupId(), root->Id());
  EXPECT_EQ(Texts(folders, nullptr), (std::vector<std::string>{"春", "旅行"}));
  EXPECT_EQ(tree->NodeId(tree->Selected()), (int32_t)spring->Id());
}

// ---- images and overlays ----------------------------------------------------------------

TEST_F(TreePane, ImagesAndOverlaysByKindStateAndMedium) {
  PhxGroup* root = catalog.Root();
  PhxGroup* user = catalog.GetOrAddGroup(root, "user");
  struct Case {
    const char* path;
    int overlay;
  } media[] = {{"Q:\\cd", 1}, {"N:\\net", 2}, {"\\\\srv\\share\\x", 2}, {"R:\\fd", 3}, {"M:\\ram", 3}, {"C:\\disk", 0}};
  std::vector<PhxCategory*> made;
  for (const Case& c : media) made.push_back(FolderAlbumAt(c.path, c.path, root));
  PhxCategory* inFolder = FolderAlbumAt("index", "C:\\index", root);
  inFolder->Record().flags |= kAlbumIndexInFolder;
  PhxCategory* parts = FolderAlbumAt("parts", "Q:\\parts", root);
  parts->Record().kind = kPartsAlbum;
  parts->Record().subKind = 1;
  PhxCategory* own = FolderAlbumAt("own", "C:\\own", root);
  own->Record().iconNumber = 37;
  user->Record().iconNumber = 41;
  PhxCategory* ref = catalog.NewReferenceAlbum();
  MakePane();
  for (size_t i = 0; i < made.size(); ++i) {
    HTREEITEM item = Find(folders, nullptr, made[i]->Id());
    ASSERT_TRUE(item);
    EXPECT_EQ(OverlayOf(folders, item), media[i].overlay) << media[i].path;
    EXPECT_EQ(ImageOf(folders, item), 3) << media[i].path;
  }
  EXPECT_EQ(OverlayOf(folders, Find(folders, nullptr, inFolder->Id())), 4);
  HTREEITEM partsItem = Find(folders, nullptr, parts->Id());
  EXPECT_EQ(OverlayOf(folders, partsItem), 1);
  EXPECT_EQ(ImageOf(folders, partsItem), 15);
  EXPECT_EQ(OverlayOf(albums, Find(albums, nullptr, ref->Id())), 0);
  EXPECT_EQ(ImageOf(albums, Find(albums, nullptr, ref->Id())), 7);
  // Selected albums and expanded groups show the second picture, own icons too.
  HTREEITEM ownItem = Find(folders, nullptr, own->Id());
  EXPECT_EQ(ImageOf(folders, ownItem), 37);
  TreeView_SelectItem(folders, ownItem);
  EXPECT_EQ(ImageOf(folders, ownItem), 38);
  TreeView_SelectItem(folders, made[0] ? Find(folders, nullptr, made[0]->Id()) : nullptr);
  EXPECT_EQ(ImageOf(folders, Find(folders, nullptr, made[0]->Id())), 4);
  HTREEITEM userItem = Find(folders, nullptr, (int32_t)user->Id());
  EXPECT_EQ(ImageOf(folders, userItem), 41);
  FolderAlbumAt("child", "C:\\child", user);
  pane->Fill();
  userItem = Find(folders, nullptr, (int32_t)user->Id());
  TreeView_Expand(folders, userItem, TVE_EXPAND);
  EXPECT_EQ(ImageOf(folders, userItem), 42);
  EXPECT_TRUE(user->IsExpanded());  // kept in the catalog through TVN_ITEMEXPANDED
  // Fixed groups by their table.
  struct Fixed {
    uint32_t id;
    int image;
  } fixed[] = {{0x100001, 1}, {0x100002, 9}, {0x100003, 13}, {0x100004, 17}};
  for (const Fixed& f : fixed) {
    HTREEITEM item = Find(folders, nullptr, (int32_t)f.id);
    if (!item) continue;  // fixed groups without albums may be hidden by the catalog
    EXPECT_EQ(ImageOf(folders, item), f.image) << std::hex << f.id;
  }
  EXPECT_EQ(pane->FolderTree()->NodeImage(nullptr, 0), 26);
}

// ---- label editing ----------------------------------------------------------------------

TEST_F(TreePane, LabelEditRenamesAndAsksAgainForAnEmptyName) {
  PhxCategory* a = FolderAlbumAt("古い名前", "C:\\old", catalog.Root());
  MakePane();
  HTREEITEM item = Find(folders, nullptr, a->Id());
  TreeView_SelectItem(folders, item);
  SetFocus(folders);
  SendMessageA(pane->HWindow, WM_COMMAND, 14001, 0);
  HWND edit = TreeView_GetEditControl(folders);
  ASSERT_TRUE(edit);
  EXPECT_TRUE(pane->LabelEditing());
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 255);
  SetWindowTextA(edit, "");
  TreeView_EndEditLabelNow(folders, FALSE);
  EXPECT_FALSE(pane->LabelEditing());
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "名前を入力してください。");
  EXPECT_STREQ(a->Name(), "古い名前");
  Pump();  // the posted 14001 opens the edit again
  edit = TreeView_GetEditControl(folders);
  ASSERT_TRUE(edit);
  SetWindowTextA(edit, "新しい名前");
  TreeView_EndEditLabelNow(folders, FALSE);
  EXPECT_STREQ(a->Name(), "新しい名前");
  EXPECT_EQ(Children(folders, nullptr).size(), 1u);
  EXPECT_EQ(TTreeNode(folders, Find(folders, nullptr, a->Id())).GetText(), "新しい名前");
  ASSERT_TRUE(catalog.CanUndo());
  catalog.Undo();
  EXPECT_EQ(TTreeNode(folders, Find(folders, nullptr, a->Id())).GetText(), "古い名前");
}

TEST_F(TreePane, LabelEditRefusedOnFixedGroupsAndWithPaths) {
  PhxCategory* a = FolderAlbumAt("名前", "C:\\p", catalog.Root());
  PhxCategory* r = catalog.NewReferenceAlbum();
  MakePane();
  HTREEITEM root = Children(folders, nullptr)[0].item;
  pane->FolderTree()->EditLabel(root);
  EXPECT_EQ(TreeView_GetEditControl(folders), nullptr);
  EXPECT_FALSE(pane->LabelEditing());
  SendMessageA(pane->HWindow, WM_COMMAND, 10340, 0);  // path display
  EXPECT_TRUE(pane->FolderTree()->ShowPaths());
  EXPECT_EQ(settings.showPaths, 1);
  HTREEITEM item = Find(folders, nullptr, a->Id());
  EXPECT_EQ(TTreeNode(folders, item).GetText(), "C:\\p");
  pane->FolderTree()->EditLabel(item);
  EXPECT_EQ(TreeView_GetEditControl(folders), nullptr);
  // The album tree's albums can still be renamed.
  HTREEITEM ri = Find(albums, nullptr, r->Id());
  pane->AlbumTree()->EditLabel(ri);
  EXPECT_NE(TreeView_GetEditControl(albums), nullptr);
  TreeView_EndEditLabelNow(albums, TRUE);
  EXPECT_FALSE(pane->LabelEditing());
}

// The control's own label edit, which it begins after a click on the selected item, comes
// only after a second click in the focused tree; the program's own (F2) always.
TEST_F(TreePane, TheControlsOwnLabelEditWaitsForASecondClick) {
  PhxCategory* a = FolderAlbumAt("名前", "C:\\p", catalog.Root());
  MakePane();
  HTREEITEM item = Find(folders, nullptr, a->Id());
  TreeView_SelectItem(folders, item);
  EXPECT_EQ(TreeView_EditLabel(folders, item), nullptr) << "no click came first";
  EXPECT_FALSE(pane->LabelEditing());
  SetFocus(folders);
  SendMessageA(pane->HWindow, WM_COMMAND, 14001, 0);  // F2 and the menu's 名前の変更
  EXPECT_NE(TreeView_GetEditControl(folders), nullptr);
  TreeView_EndEditLabelNow(folders, TRUE);
  EXPECT_FALSE(pane->LabelEditing());
}

TEST_F(TreePane, PathDisplayShowsTheVolumeLabelOfLocalMediaOnly) {
  PhxCategory* cd = FolderAlbumAt("cd", "Q:\\写真", catalog.Root());
  PhxCategory* unc = FolderAlbumAt("unc", "\\\\srv\\share\\x", catalog.Root());
  MakePane();
  pane->FolderTree()->SetShowPaths(true);
  EXPECT_EQ(pane->FolderTree()->NodeText(cd), "（写真CD）Q:\\写真");
  EXPECT_EQ(pane->FolderTree()->NodeText(unc), "\\\\srv\\share\\x");
}

// ---- buttons and settings -----------------------------------------------------------------

TEST_F(TreePane, ShareButtonTwiceRestoresTheEvenSplit) {
  MakePane(200, 400);
  EXPECT_EQ(settings.split, 51);
  SendMessageA(pane->HWindow, WM_COMMAND, 10333, 0);
  EXPECT_EQ(settings.split, 101);
  EXPECT_EQ(settings.leadTree, 1);
  // The album tree leads alone; the folder tree keeps its 30-pixel sliver at the bottom.
  RECT r;
  GetWindowRect(folders, &r);
  MapWindowPoints(nullptr, pane->HWindow, (POINT*)&r, 2);
  EXPECT_EQ(r.top, 398);
  EXPECT_EQ(pane->Geometry().shareState[0], 1);
  SendMessageA(pane->HWindow, WM_COMMAND, 10333, 0);
  EXPECT_EQ(settings.split, 51);
  SendMessageA(pane->HWindow, WM_COMMAND, 10028, 0);
  EXPECT_EQ(settings.split, 101);
  EXPECT_EQ(settings.leadTree, 0);
  SendMessageA(pane->HWindow, WM_COMMAND, 10029, 0);
  EXPECT_EQ(settings.split, 51);
}

// Ctrl+Tab in a tree moves the focus to the other tree while both are shown side by side or
// one above the other; with one tree taking the whole pane (split 1 or 101) it stays.
TEST_F(TreePane, CtrlTabSwitchesTreesOnlyWhileBothAreShown) {
  FolderAlbumAt("a", "C:\\a", catalog.Root());
  catalog.NewReferenceAlbum();
  MakePane(200, 400);
  BYTE keys[256] = {};
  auto press = [&](HWND tree, bool ctrl) {
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(keys);
    SendMessageA(tree, WM_KEYDOWN, VK_TAB, 1);
    SendMessageA(tree, WM_KEYUP, VK_TAB, 0xC0000001);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
  };
  const struct Case {
    int split;
    bool switches;
  } cases[] = {{51, true}, {101, false}, {1, false}, {30, true}};
  for (const Case& c : cases) {
    settings.split = c.split;
    SetFocus(folders);
    ASSERT_EQ(GetFocus(), folders);
    press(folders, true);
    EXPECT_EQ(GetFocus(), c.switches ? albums : folders) << c.split;
    if (!c.switches) continue;
    press(albums, true);
    EXPECT_EQ(GetFocus(), folders) << "and back, " << c.split;
    press(folders, false);
    EXPECT_EQ(GetFocus(), folders) << "plain Tab with no album window leaves the focus, " << c.split;
  }
  settings.split = 51;
}

// Five buttons above each tree: the wide one first, the others after a 5-pixel gap, the
// album tree's row in the folder tree's columns; pictures and tips follow the trees' modes
// and shares; a click runs the button's command; a button past the pane's edge shrinks away.
TEST_F(TreePane, ButtonRowsAboveEachTree) {
  MakePane(200, 400);
  ASSERT_EQ(pane->GadgetCount(), 10u);
  const TreePaneLayout& g = pane->Geometry();
  auto bounds = [&](int command) { return pane->GadgetWithId(command)->GetBounds(); };
  TSize wideSize, smallSize;
  pane->GadgetWithId(10032)->GetDesiredSize(wideSize);
  pane->GadgetWithId(10330)->GetDesiredSize(smallSize);
  const int ww = wideSize.cx, sw = smallSize.cx, sh = smallSize.cy;
  EXPECT_EQ(bounds(10032), TRect(0, 7, ww, 7 + wideSize.cy));  // the folder tree leads: area + 10, 3 higher
  EXPECT_EQ(bounds(10330), TRect(ww + 5, 10, ww + 5 + sw, 10 + sh));
  EXPECT_EQ(bounds(10333).left, ww + 5 + 3 * sw);
  EXPECT_EQ(bounds(10031).top, g.areaStart[1] + 4 - 3);
  EXPECT_EQ(bounds(10335), TRect(ww + 5, g.areaStart[1] + 4, ww + 5 + sw, g.areaStart[1] + 4 + sh));
  EXPECT_LE(bounds(10330).bottom, g.tree[0].top);

  auto picture = [&](int command) {
    return dynamic_cast<PhxStateButtonGadget*>(pane->GadgetWithId(command))->GetPictureState();
  };
  EXPECT_EQ(picture(10330), 1);  // hierarchy shown: the button offers the list
  EXPECT_STREQ(pane->GadgetTip(10330), "リスト表示に切り替え");
  EXPECT_STREQ(pane->GadgetTip(10032), "フォルダ登録");
  EXPECT_STREQ(pane->GadgetTip(10333), "一覧サイズを縮小する");
  EXPECT_EQ(pane->GadgetTip(10028), nullptr);

  // A click on the view button, once the enablers have run, switches the folder tree.
  pane->IdleAction(0);
  const TRect view = bounds(10330);
  const LPARAM at = MAKELPARAM(view.left + 5, view.top + 5);
  SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(pane->HWindow, WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_EQ(pane->FolderTree()->ViewMode(), PhxTree::kList);
  EXPECT_EQ(picture(10330), 0);
  EXPECT_STREQ(pane->GadgetTip(10330), "ツリー表示に切り替え");

  SendMessageA(pane->HWindow, WM_COMMAND, 10333, 0);  // the album tree alone
  EXPECT_EQ(picture(10333), 1);
  EXPECT_STREQ(pane->GadgetTip(10333), "一覧サイズを拡大する");
  // The folder tree keeps a 30-pixel sliver at the bottom with its row of buttons.
  EXPECT_EQ(bounds(10330).top, pane->Geometry().areaStart[0] + 4);
  EXPECT_GT(bounds(10330).Height(), 0);

  // The pointing hand over the wide buttons.
  const TRect wide = bounds(10031);
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, 0, MAKELPARAM(wide.left + 5, wide.top + 5));
  EXPECT_EQ(GetCursor(), LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4)));

  pane->Destroy();
  delete pane;
  // A pane just wide enough for the wide button and one more.
  MakePane(ww + 5 + sw + 3, 400);
  EXPECT_EQ(bounds(10330).Width(), sw);
  EXPECT_EQ(bounds(10332).Width(), 0);
  EXPECT_EQ(bounds(10337).Width(), 0);
}

// The pane's own background between its buttons wears the window design's bar picture,
// tiled in line with the main window as the bars are; without a design, the button face.
TEST_F(TreePane, TheBackgroundTilesTheDesignsBarPictureInLineWithTheMainWindow) {
  auto gapColour = [&](int dx, int dy) {
    // The five pixels between the wide button and the first small one, in the first row.
    const TRect wide = pane->GadgetWithId(10032)->GetBounds();
    RedrawWindow(pane->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(pane->HWindow);
    const COLORREF c = GetPixel(dc, wide.right + dx, wide.top + dy);
    ReleaseDC(pane->HWindow, dc);
    return c;
  };
  gMainWindow = frame->HWindow;
  link.mainWindow = [] { return gMainWindow; };
  MakePane(200, 400);
  SetWindowPos(pane->HWindow, nullptr, 3, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_EQ(pane->GadgetWithId(10330)->GetBounds().left, pane->GadgetWithId(10032)->GetBounds().right + 5);
  {
    windowstest::TestDesign scope(10);
    ASSERT_TRUE(scope.selected) << scope.design.ModulePath(10);
    const POINT offset = MainWindowOffset(pane->HWindow);
    const TRect wide = pane->GadgetWithId(10032)->GetBounds();
    for (POINT d : {POINT{1, 2}, POINT{3, 9}, POINT{2, 14}}) {
      const COLORREF want = windowstest::TilePixel(scope.design.BarPicture(), wide.right + d.x + offset.x,
                                                   wide.top + d.y + offset.y);
      EXPECT_EQ(gapColour(d.x, d.y), want) << d.x << "," << d.y;
    }
  }
  EXPECT_EQ(gapColour(2, 2), GetSysColor(COLOR_BTNFACE));
  link.mainWindow = nullptr;
}

// Side by side, both rows run along the top from their trees' areas, and the share buttons
// offer to close their list.
TEST_F(TreePane, ButtonRowsSideBySide) {
  position = 3;
  MakePane(400, 200);
  const TreePaneLayout& g = pane->Geometry();
  EXPECT_EQ(pane->GadgetWithId(10032)->GetBounds().TopLeft(), TPoint(0, 9));
  TSize wideSize;
  pane->GadgetWithId(10032)->GetDesiredSize(wideSize);
  EXPECT_EQ(pane->GadgetWithId(10330)->GetBounds().left, wideSize.cx);
  EXPECT_EQ(pane->GadgetWithId(10031)->GetBounds().TopLeft(), TPoint(g.areaStart[1], 9));
  EXPECT_STREQ(pane->GadgetTip(10338), "一覧を閉じる");
}

TEST_F(TreePane, SettingsComeBackInANewPane) {
  FolderAlbumAt("a", "C:\\a", catalog.Root());
  MakePane();
  SendMessageA(pane->HWindow, WM_COMMAND, 10335, 0);  // album tree: list mode
  SendMessageA(pane->HWindow, WM_COMMAND, 10347, 0);  // album tree: small icons
  SendMessageA(pane->HWindow, WM_COMMAND, 10344, 0);  // folder tree: catalog order
  SendMessageA(pane->HWindow, WM_COMMAND, 10342, 0);  // folder tree: large icons
  SendMessageA(pane->HWindow, WM_COMMAND, 10345, 0);  // album tree: caption off
  SendMessageA(pane->HWindow, WM_COMMAND, 10333, 0);
  const TreePaneSettings kept = settings;
  EXPECT_EQ(kept.viewMode[1], 2);
  EXPECT_EQ(kept.listIconSize[1], 1);
  EXPECT_EQ(kept.treeIconSize[0], 2);
  EXPECT_EQ(kept.catalogOrder[0], 1);
  EXPECT_EQ(kept.captionHidden[1], 1);
  pane->Destroy();
  delete pane;
  MakePane();
  EXPECT_EQ(pane->AlbumTree()->ViewMode(), PhxTree::kList);
  EXPECT_EQ(pane->AlbumTree()->IconSize(), 1);
  EXPECT_FALSE(pane->AlbumTree()->ShowCaption());
  EXPECT_EQ(pane->FolderTree()->IconSize(), 2);
  EXPECT_FALSE(pane->FolderTree()->SortByName());
  EXPECT_EQ(settings.split, 101);
  EXPECT_EQ(std::memcmp(&kept, &settings, sizeof kept), 0);
}

TEST_F(TreePane, DraggingTheBarSideBySideKeeps39Pixels) {
  position = 2;
  MakePane(400, 200);
  const TreePaneLayout& g = pane->Geometry();
  EXPECT_EQ(g.areaSize[0], 200);
  // Press on the bar and drag it to the far left: the split stops at 39 pixels.
  SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(201, 100));
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 100));
  SendMessageA(pane->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(5, 100));
  EXPECT_EQ(settings.split, 39 * 100 / 400 + 1);
  EXPECT_EQ(pane->Geometry().areaSize[0], 9 * 400 / 100);
  // The split cursors: left-right over the bar of side-by-side trees, up-down over the
  // pane's lower edge, the arrow elsewhere.
  const HMODULE program = GetModuleHandleA(nullptr);
  const int bar = pane->Geometry().areaSize[0] + 1;
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, 0, MAKELPARAM(bar, 100));
  EXPECT_EQ(GetCursor(), LoadCursorA(program, MAKEINTRESOURCEA(6)));
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, 0, MAKELPARAM(100, 198));
  EXPECT_EQ(GetCursor(), LoadCursorA(program, MAKEINTRESOURCEA(5)));
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, 0, MAKELPARAM(100, 10));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  // A drag cancelled by WM_CANCELMODE changes nothing.
  const int32_t split = settings.split;
  SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pane->Geometry().areaSize[0] + 1, 100));
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 100));
  SendMessageA(pane->HWindow, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(settings.split, split);
  EXPECT_NE(GetCapture(), pane->HWindow);
}

// ---- node maintenance ---------------------------------------------------------------------

TEST_F(TreePane, RemovingTheFirstWindowsAlbumActivatesTheSeconds) {
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", catalog.Root());
  PhxCategory* b = FolderAlbumAt("b", "C:\\b", catalog.Root());
  MakePane();
  catalog.SetActiveAlbum(a);
  first = a;
  second = b;
  pane->RemoveAlbumNode(a);
  EXPECT_EQ(Find(folders, nullptr, a->Id()), nullptr);
  EXPECT_EQ(catalog.ActiveAlbum(), b);
  EXPECT_EQ(opened, 1);
  // Nothing open and nothing selected: no active album.
  first = second = nullptr;
  TreeView_SelectItem(folders, nullptr);
  pane->RemoveAlbumNode(b);
  EXPECT_EQ(catalog.ActiveAlbum(), nullptr);
  EXPECT_EQ(opened, 1);
}

TEST_F(TreePane, RemovingTheOnlyChildCollapsesItsGroup) {
  PhxGroup* g = catalog.GetOrAddGroup(catalog.Root(), "g");
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", g);
  g->SetExpanded(true);
  MakePane();
  HTREEITEM gi = Find(folders, nullptr, (int32_t)g->Id());
  ASSERT_TRUE(TreeView_GetItemState(folders, gi, TVIS_EXPANDED) & TVIS_EXPANDED);
  pane->RemoveAlbumNode(a);
  EXPECT_FALSE(TreeView_GetItemState(folders, gi, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(Children(folders, gi).size(), 0u);
}

// An album window that opens or closes has the album's node show the album as it stands
// then: here it came to keep its item file in its photo folder while the tree was not told,
// and went back.
TEST_F(TreePane, AnAlbumWindowOpeningAndClosingRefreshesItsNode) {
  PhxCategory* album = FolderAlbumAt("cd", "Q:\\cd", catalog.Root());
  MakePane();
  HTREEITEM item = Find(folders, nullptr, album->Id());
  ASSERT_TRUE(item);
  EXPECT_EQ(OverlayOf(folders, item), 1);
  auto* space = new TWindow(frame, "");
  album->Record().flags |= kAlbumIndexInFolder;
  auto* window = new PhxWind(&catalog, album, space);
  EXPECT_EQ(OverlayOf(folders, item), 4) << "opened";
  album->Record().flags &= ~kAlbumIndexInFolder;
  delete window;
  EXPECT_EQ(OverlayOf(folders, item), 1) << "closed";
  window = new PhxWind(&catalog, album, space);
  album->Record().flags |= kAlbumIndexInFolder;
  delete window;
  EXPECT_EQ(OverlayOf(folders, item), 4) << "closed again";
}

TEST_F(TreePane, MovedGroupKeepsExpandedStatesAndOverlays) {
  PhxGroup* root = catalog.Root();
  PhxGroup* target = catalog.GetOrAddGroup(root, "target");
  PhxGroup* moving = catalog.GetOrAddGroup(root, "moving");
  PhxGroup* inner = catalog.GetOrAddGroup(moving, "inner");
  PhxGroup* closed = catalog.GetOrAddGroup(moving, "closed");
  PhxCategory* cd = FolderAlbumAt("cd", "Q:\\cd", inner);
  FolderAlbumAt("x", "C:\\x", closed);
  FolderAlbumAt("t", "C:\\t", target);
  moving->SetExpanded(true);
  inner->SetExpanded(true);
  MakePane();
  TreeView_SelectItem(folders, Find(folders, nullptr, cd->Id()));
  catalog.SetLastCommand(new GroupMove(pane, moving, target, moving->Record().orderKey - 1));
  ASSERT_EQ(moving->ParentGroup(), target);
  HTREEITEM ti = Find(folders, nullptr, (int32_t)target->Id());
  HTREEITEM mi = Find(folders, nullptr, (int32_t)moving->Id());
  ASSERT_TRUE(mi);
  EXPECT_EQ(TreeView_GetParent(folders, mi), ti);
  EXPECT_TRUE(TreeView_GetItemState(folders, mi, TVIS_EXPANDED) & TVIS_EXPANDED);
  HTREEITEM ii = Find(folders, mi, (int32_t)inner->Id());
  HTREEITEM ci = Find(folders, mi, (int32_t)closed->Id());
  ASSERT_TRUE(ii && ci);
  EXPECT_TRUE(TreeView_GetItemState(folders, ii, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_FALSE(TreeView_GetItemState(folders, ci, TVIS_EXPANDED) & TVIS_EXPANDED);
  HTREEITEM cdi = Find(folders, ii, cd->Id());
  ASSERT_TRUE(cdi);
  EXPECT_EQ(OverlayOf(folders, cdi), 1);
  EXPECT_EQ(TreeView_GetSelection(folders), cdi);  // the caret moved with its item
  // Under the target in name order: "moving" before the album "t".
  EXPECT_EQ(Texts(folders, ti), (std::vector<std::string>{"moving", "t"}));
}

TEST_F(TreePane, NewAlbumNodeGoesToTheIndexFileAndStartsRenaming) {
  PhxGroup* g = catalog.GetOrAddGroup(catalog.Root(), "旅");
  MakePane();
  PhxCategory* a = FolderAlbumAt("新しい", "C:\\new", g);
  // The group the user selected last takes the new album.
  TreeView_SelectItem(folders, Find(folders, nullptr, (int32_t)g->Id()));
  EXPECT_EQ(catalog.Info().folderTreeGroup, g->Id());
  a->SetGroupId(0);
  pane->AddAlbumNode(a, 0);
  EXPECT_EQ(a->GetGroupId(), g->Id());
  HTREEITEM item = Find(folders, nullptr, a->Id());
  ASSERT_TRUE(item);
  EXPECT_EQ(TreeView_GetSelection(folders), item);
  EXPECT_EQ(catalog.ActiveAlbum(), a);
  char name[MAX_PATH] = {};
  GetPrivateProfileStringA("旅", "Name_1", "", name, sizeof name, GroupTreeIndexPath().c_str());
  EXPECT_STREQ(name, "新しい");
  Pump();  // the posted 14001 opens the label edit at once
  EXPECT_TRUE(TreeView_GetEditControl(folders));
  TreeView_EndEditLabelNow(folders, TRUE);
}

TEST_F(TreePane, StartAlbumIsSelectedOnlyWithoutAPathArgument) {
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", catalog.Root());
  a->SetMonitoring(true);
  MakePane();
  EXPECT_EQ(catalog.ActiveAlbum(), a);
  EXPECT_EQ(pane->FolderTree()->NodeId(pane->FolderTree()->Selected()), a->Id());
  EXPECT_EQ(pane->FolderTree()->CurrentItemId(), a->Id());
  pane->Destroy();
  delete pane;
  catalog.SetActiveAlbum(nullptr);
  a->SetMonitoring(true);
  SetStartAlbumTest([] { return false; });
  MakePane();
  EXPECT_EQ(catalog.ActiveAlbum(), nullptr);
  EXPECT_FALSE(a->IsMonitored());
  EXPECT_EQ(pane->FolderTree()->CurrentItemId(), -1);
}

TEST_F(TreePane, SelectingAnAlbumMakesItActiveAndTheOtherTreeLetsGo) {
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", catalog.Root());
  PhxCategory* r = catalog.NewReferenceAlbum();
  MakePane();
  TreeView_SelectItem(folders, Find(folders, nullptr, a->Id()));
  EXPECT_EQ(catalog.ActiveAlbum(), a);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(pane->FolderTree()->CurrentItemId(), a->Id());
  TreeView_SelectItem(albums, Find(albums, nullptr, r->Id()));
  EXPECT_EQ(catalog.ActiveAlbum(), r);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(pane->FolderTree()->CurrentItemId(), -1);
  EXPECT_EQ(pane->AlbumTree()->CurrentItemId(), r->Id());
}

// A tree that gets the focus with no album of its own shown shows its selection at the next
// tick of its focus timer, but not while an operation holds the program's input and lets
// messages through (the HTML album's progress, a search): showing an album there can close
// the window the operation is working in. The tick after the operation does it.
TEST_F(TreePane, TheFocusTimerShowsTheSelectionOnlyOnceNoOperationHoldsTheInput) {
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", catalog.Root());
  PhxCategory* r = catalog.NewReferenceAlbum();
  MakePane();
  TreeView_SelectItem(folders, Find(folders, nullptr, a->Id()));
  SetFocus(albums);
  TreeView_SelectItem(albums, Find(albums, nullptr, r->Id()));
  PumpFor(300);
  ASSERT_EQ(opened, 2);
  ASSERT_EQ(pane->FolderTree()->CurrentItemId(), -1);
  {
    PhxInputLock operation;
    SetFocus(folders);
    ASSERT_EQ(GetFocus(), folders);
    PumpFor(400);
    EXPECT_EQ(opened, 2) << "the folder tree showed its album while an operation held the input";
    EXPECT_EQ(catalog.ActiveAlbum(), r);
    EXPECT_EQ(pane->FolderTree()->CurrentItemId(), -1);
  }
  PumpFor(400);
  EXPECT_EQ(opened, 3) << "the tick after the operation shows the folder tree's album";
  EXPECT_EQ(catalog.ActiveAlbum(), a);
  EXPECT_EQ(pane->FolderTree()->CurrentItemId(), a->Id());
}

// ---- commands and their enablers ----------------------------------------------------------

namespace {

struct RecordingEnabler : TCommandEnabler {
  explicit RecordingEnabler(UINT id) : TCommandEnabler(id) {}
  void Enable(bool on) override {
    TCommandEnabler::Enable(on);
    enabled = on;
  }
  void SetText(const char* t) override { text = t; }
  void SetCheck(int c) override { check = c; }
  bool enabled = false;
  int check = -1;
  std::string text;
};

RecordingEnabler Ask(PhxTreeWin* pane, UINT id) {
  RecordingEnabler ce(id);
  pane->EvCommandEnable(ce);
  return ce;
}

}  // namespace

TEST_F(TreePane, EnablersFollowTheFocusedSelection) {
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", catalog.Root());
  PhxGroup* g = catalog.GetOrAddGroup(catalog.Root(), "g");
  PhxCategory* parts = FolderAlbumAt("p", "C:\\p", catalog.Root());
  parts->Record().kind = kPartsAlbum;
  MakePane();
  PhxCategory* shown = nullptr;
  pane->showCategoryInfo = [&](PhxCategory* album) { shown = album; };
  SetFocus(folders);
  struct Case {
    int32_t select;
    bool rename, renameGroup, remove, icon, info;
  } cases[] = {
      {a->Id(), true, false, true, true, true},
      {(int32_t)g->Id(), true, true, true, true, false},      // a group has no information
      {0x100000, false, false, false, false, false},          // a fixed group
      {parts->Id(), true, false, true, false, true},          // parts albums keep their icon
  };
  for (const Case& c : cases) {
    TreeView_SelectItem(folders, Find(folders, nullptr, c.select));
    EXPECT_EQ(Ask(pane, 14001).enabled, c.rename) << c.select;
    EXPECT_EQ(Ask(pane, 14005).enabled, c.renameGroup) << c.select;
    EXPECT_EQ(Ask(pane, 24325).enabled, c.remove) << c.select;
    EXPECT_EQ(Ask(pane, 14006).enabled, c.icon) << c.select;
    EXPECT_EQ(Ask(pane, 14002).enabled, c.info) << c.select;
    EXPECT_FALSE(Ask(pane, 14010).enabled);
    EXPECT_EQ(Ask(pane, 14006).check, TCommandEnabler::Unchecked);
  }
  TreeView_SelectItem(folders, Find(folders, nullptr, a->Id()));
  SendMessageA(pane->HWindow, WM_COMMAND, 14002, 0);
  EXPECT_EQ(a, shown) << "情報 shows the selected album's information";
  pane->showCategoryInfo = nullptr;
  EXPECT_FALSE(Ask(pane, 14002).enabled) << "greyed while no dialog is connected";
  // Options: checks by state, the caption switch only in list mode.
  EXPECT_EQ(Ask(pane, 10344).check, TCommandEnabler::Checked);  // name order
  EXPECT_EQ(Ask(pane, 10343).check, TCommandEnabler::Checked);  // small icons
  EXPECT_EQ(Ask(pane, 10342).check, TCommandEnabler::Unchecked);
  EXPECT_FALSE(Ask(pane, 10341).enabled);
  SendMessageA(pane->HWindow, WM_COMMAND, 10330, 0);
  EXPECT_TRUE(Ask(pane, 10341).enabled);
  EXPECT_EQ(Ask(pane, 10341).check, TCommandEnabler::Checked);
  EXPECT_FALSE(Ask(pane, 10349).enabled);  // moving dragged groups comes with drag and drop
}

// The main menu's delete entry names what Del removes in the focused tree, from the
// program's strings, and keeps its state: greyed while a name is edited.
TEST_F(TreePane, TheMainMenusDeleteEntryNamesTheSelectionAndKeepsItsState) {
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", catalog.Root());
  PhxGroup* g = catalog.GetOrAddGroup(catalog.Root(), "g");
  HMENU bar = CreateMenu();
  HMENU edit = CreatePopupMenu();
  AppendMenuA(edit, MF_STRING, 24325, "削除(&D)\tDel");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "編集(&E)");
  ASSERT_TRUE(SetMenu(frame->HWindow, bar));
  gMainWindow = frame->HWindow;
  link.mainWindow = [] { return gMainWindow; };
  MakePane();
  SetFocus(folders);
  auto entry = [&] {
    SendMessageA(frame->HWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 0);
    char text[64] = {};
    GetMenuStringA(edit, 24325, text, sizeof text, MF_BYCOMMAND);
    const bool greyed = (GetMenuState(edit, 24325, MF_BYCOMMAND) & MF_GRAYED) != 0;
    return std::string(text) + (greyed ? " (greyed)" : "");
  };
  TreeView_SelectItem(folders, Find(folders, nullptr, a->Id()));
  pane->FolderTree()->EditLabel(Find(folders, nullptr, a->Id()));
  ASSERT_TRUE(pane->LabelEditing());
  EXPECT_EQ("分類抹消(&D)\tDel (greyed)", entry()) << "Del does nothing while the name is edited";
  TreeView_EndEditLabelNow(folders, TRUE);
  ASSERT_FALSE(pane->LabelEditing());
  SetFocus(folders);
  EXPECT_EQ("分類抹消(&D)\tDel", entry());
  TreeView_SelectItem(folders, Find(folders, nullptr, (int32_t)g->Id()));
  EXPECT_EQ("グループ抹消(&D)\tDel", entry());
  link.mainWindow = nullptr;
  SetMenu(frame->HWindow, nullptr);
  DestroyMenu(bar);
}

TEST_F(TreePane, DeleteAsksThenHidesTheAlbumAndUndoBringsItBack) {
  PhxCategory* a = FolderAlbumAt("消す", "C:\\a", catalog.Root());
  PhxCategory* b = FolderAlbumAt("残す", "C:\\b", catalog.Root());
  MakePane();
  SetFocus(folders);
  TreeView_SelectItem(folders, Find(folders, nullptr, a->Id()));
  SendMessageA(pane->HWindow, WM_COMMAND, 24325, 0);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "一覧表示 '消す' を抹消します。よろしいですか？");
  EXPECT_EQ(Find(folders, nullptr, a->Id()), nullptr);
  EXPECT_NE(Find(folders, nullptr, b->Id()), nullptr);
  ASSERT_TRUE(catalog.CanUndo());
  catalog.Undo();
  EXPECT_NE(Find(folders, nullptr, a->Id()), nullptr);
  EXPECT_EQ(TreeView_GetParent(folders, Find(folders, nullptr, a->Id())), Children(folders, nullptr)[0].item);
}

TEST_F(TreePane, DeletingAGroupAsksWithItsNameAndTakesItsSubtree) {
  PhxGroup* g = catalog.GetOrAddGroup(catalog.Root(), "旅行");
  FolderAlbumAt("a", "C:\\a", g);
  MakePane();
  SetFocus(folders);
  TreeView_SelectItem(folders, Find(folders, nullptr, (int32_t)g->Id()));
  SendMessageA(pane->HWindow, WM_COMMAND, 24325, 0);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "グループ '旅行' とグループ内のすべての分類を抹消します。よろしいですか？");
  EXPECT_EQ(Find(folders, nullptr, (int32_t)g->Id()), nullptr);
  catalog.Undo();
  EXPECT_NE(Find(folders, nullptr, (int32_t)g->Id()), nullptr);
}

TEST_F(TreePane, DeepCaptionIsCutOnAWholeCharacter) {
  PhxGroup* g = catalog.Root();
  for (int i = 0; i < 4; ++i) g = catalog.GetOrAddGroup(g, "あいうえおかきくけこさしすせそ");  // 30 bytes each
  settings.viewMode[0] = 2;
  MakePane();
  pane->FolderTree()->EnterGroup((int32_t)g->Id());
  const std::string caption = pane->CaptionText(false);
  EXPECT_LE(caption.size(), 99u);
  ASSERT_GE(caption.size(), 3u);
  EXPECT_EQ(caption.substr(caption.size() - 3), "...");
  EXPECT_EQ(caption.substr(0, 11), "ﾌｫﾙﾀﾞ  あい");
  // No half character before the ellipsis: the text before it is whole double-byte pairs
  // after the single-byte head.
  const std::string body = caption.substr(5, caption.size() - 8);
  size_t i = 0;
  while (i < body.size()) i += IsDBCSLeadByteEx(932, (BYTE)body[i]) ? 2 : 1;
  EXPECT_EQ(i, body.size());
}

// ---- context menu -------------------------------------------------------------------------

namespace {

std::vector<UINT> gMenuIds;

// While the popup's own loop runs: read the shown menu's commands, then close it.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (HWND menuWindow = FindWindowA("#32768", nullptr)) {
    HMENU menu = (HMENU)SendMessageA(menuWindow, MN_GETHMENU, 0, 0);
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) gMenuIds.push_back(GetMenuItemID(menu, i));
  }
  EndMenu();
}

std::vector<UINT> ContextMenuOf(HWND tree, HTREEITEM item) {
  gMenuIds.clear();
  RECT r{};
  POINT p{5, 5};
  if (item) {
    TreeView_GetItemRect(tree, item, &r, TRUE);
    p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  } else {
    GetClientRect(tree, &r);
    p = POINT{r.right - 3, r.bottom - 3};
  }
  ClientToScreen(tree, &p);
  SetFocus(tree);
  SetTimer(nullptr, 0, 100, ReadOpenMenu);
  SendMessageA(tree, WM_CONTEXTMENU, (WPARAM)tree, MAKELPARAM(p.x, p.y));
  return gMenuIds;
}

}  // namespace

TEST_F(TreePane, ContextMenuPerNode) {
  PhxCategory* a = FolderAlbumAt("a", "C:\\a", catalog.Root());
  PhxCategory* parts = FolderAlbumAt("p", "C:\\p", catalog.Root());
  parts->Record().kind = kPartsAlbum;
  PhxGroup* g = catalog.GetOrAddGroup(catalog.Root(), "g");
  PhxCategory* r = catalog.NewReferenceAlbum();
  MakePane();
  const std::vector<UINT> folderAlbum = ContextMenuOf(folders, Find(folders, nullptr, a->Id()));
  ASSERT_FALSE(folderAlbum.empty());
  EXPECT_EQ(folderAlbum.front(), 14003u);
  EXPECT_EQ(pane->FolderTree()->NodeId(pane->FolderTree()->Selected()), a->Id()) << "the item under the mouse is selected";
  const std::vector<UINT> partsAlbum = ContextMenuOf(folders, Find(folders, nullptr, parts->Id()));
  EXPECT_EQ(partsAlbum, (std::vector<UINT>{24325, 14001, 0, 14002})) << "popup 2 without the icon command";
  const std::vector<UINT> reference = ContextMenuOf(albums, Find(albums, nullptr, r->Id()));
  EXPECT_EQ(reference, (std::vector<UINT>{24325, 14001, 0, 14002, 14006}));
  const std::vector<UINT> group = ContextMenuOf(folders, Find(folders, nullptr, (int32_t)g->Id()));
  ASSERT_FALSE(group.empty());
  EXPECT_EQ(group.front(), 10003u);
  EXPECT_NE(std::find(group.begin(), group.end(), 14005u), group.end());
  const std::vector<UINT> root = ContextMenuOf(albums, Children(albums, nullptr)[0].item);
  EXPECT_EQ(root, (std::vector<UINT>{10003, 10031}));
}

// ---- refused renames and moves ----------------------------------------------------------

// A group name the catalog refuses, typed into the tree's label edit: the control's
// end-of-edit notification is told, the group, its node and the kept command stay.
TEST_F(TreePane, RefusedGroupNameIsToldAndChangesNothing) {
  struct Case {
    const char* typed;
    const char* told;
  } cases[] = {
      {"旅行", "すでに同名のグループが存在しているため、名前変更できません。"},
      {"夏\\冬", "グループ名の文字に '\\' は使えません。"},
  };
  PhxGroup* kept = catalog.GetOrAddGroup(catalog.Root(), "旅行");
  PhxGroup* g = catalog.GetOrAddGroup(catalog.Root(), "家族");
  PhxCategory* a = FolderAlbumAt("古い", "C:\\a", catalog.Root());
  MakePane();
  pane->RenameAlbum(a, "新しい");  // a kept command the refusals must leave alone
  ASSERT_TRUE(catalog.CanUndo());
  for (const Case& c : cases) {
    gBoxes.clear();
    HTREEITEM item = Find(folders, nullptr, (int32_t)g->Id());
    TreeView_SelectItem(folders, item);
    SetFocus(folders);
    SendMessageA(pane->HWindow, WM_COMMAND, 14005, 0);
    HWND edit = TreeView_GetEditControl(folders);
    ASSERT_TRUE(edit) << c.typed;
    SetWindowTextA(edit, c.typed);
    TreeView_EndEditLabelNow(folders, FALSE);
    EXPECT_FALSE(app.HasSuspendedThrow()) << c.typed;  // nothing left for the message loop
    EXPECT_EQ(gBoxes, std::vector<std::string>{c.told}) << c.typed;
    EXPECT_STREQ(g->Name(), "家族") << c.typed;
    EXPECT_EQ(TTreeNode(folders, Find(folders, nullptr, (int32_t)g->Id())).GetText(), "家族") << c.typed;
    EXPECT_STREQ(kept->Name(), "旅行") << c.typed;
    EXPECT_TRUE(catalog.CanUndo()) << c.typed;
    EXPECT_FALSE(pane->LabelEditing()) << c.typed;
  }
  catalog.Undo();
  EXPECT_STREQ(a->Name(), "古い");
}

// Moves the catalog refuses, dropped as the tree's drop handler hands them on: told once,
// the group keeps its parent, node and order key, and the kept command stays.
TEST_F(TreePane, RefusedGroupMoveIsToldAndChangesNothing) {
  PhxGroup* root = catalog.Root();
  PhxGroup* deep = root;
  for (int level = 1; level < PhxGroup::kMaxDepth; ++level) deep = deep->GetOrAddChild("g");
  PhxGroup* twin = catalog.GetOrAddGroup(root, "t");
  catalog.GetOrAddGroup(twin, "m");
  PhxGroup* moving = catalog.GetOrAddGroup(root, "m");
  catalog.GetOrAddGroup(moving, "child");  // two levels: too deep under level 511
  PhxCategory* a = FolderAlbumAt("古い", "C:\\a", root);
  MakePane();
  pane->RenameAlbum(a, "新しい");
  struct Case {
    PhxGroup* target;
    const char* told;
  } cases[] = {
      {deep, "これ以上深い階層へはグループを移動できません。"},
      {twin, "すでに同名のグループが存在しているため、移動できません。"},
  };
  for (const Case& c : cases) {
    gBoxes.clear();
    const int32_t key = moving->Record().orderKey;
    HTREEITEM before = Find(folders, nullptr, (int32_t)moving->Id());
    HTREEITEM parentBefore = TreeView_GetParent(folders, before);
    pane->MoveNodeTo((int32_t)moving->Id(), c.target, 0);
    EXPECT_FALSE(app.HasSuspendedThrow()) << c.told;
    EXPECT_EQ(gBoxes, std::vector<std::string>{c.told});
    EXPECT_EQ(moving->ParentGroup(), root) << c.told;
    EXPECT_EQ(moving->Record().orderKey, key) << c.told;
    HTREEITEM after = Find(folders, nullptr, (int32_t)moving->Id());
    ASSERT_TRUE(after) << c.told;
    EXPECT_EQ(TreeView_GetParent(folders, after), parentBefore) << c.told;
    EXPECT_TRUE(catalog.CanUndo()) << c.told;
  }
  catalog.Undo();
  EXPECT_STREQ(a->Name(), "古い");
}

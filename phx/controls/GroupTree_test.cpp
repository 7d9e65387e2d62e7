// The group tree view and the group tree combo in the test's own process, over a catalog of
// groups and albums on faked drives: the view's filling as a table of options, its order,
// icons and selection; the combo's face, its drop-down opened, placed, driven by keys and
// closed, and the record it keeps.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/GroupTreeView.h"
#include "albumbase/testing/DriveQueriesFake.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

std::string ItemText(HWND tree, HTREEITEM item, int* image = nullptr, int* selected = nullptr, int* overlay = nullptr) {
  char buf[260] = {};
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  it.stateMask = TVIS_OVERLAYMASK;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  if (image) *image = it.iImage;
  if (selected) *selected = it.iSelectedImage;
  if (overlay) *overlay = static_cast<int>((it.state & TVIS_OVERLAYMASK) >> 8);
  return buf;
}

// The tree as lines "depth-dots name image/selected[+overlay]", depth first.
void Outline(HWND tree, HTREEITEM first, int depth, std::string& out) {
  for (HTREEITEM i = first; i; i = TreeView_GetNextSibling(tree, i)) {
    int image = 0, selected = 0, overlay = 0;
    const std::string text = ItemText(tree, i, &image, &selected, &overlay);
    out += std::string(static_cast<size_t>(depth), '.') + text + " " + std::to_string(image) + "/" +
           std::to_string(selected);
    if (overlay) out += "+" + std::to_string(overlay);
    out += "\n";
    Outline(tree, TreeView_GetChild(tree, i), depth + 1, out);
  }
}

std::string Outline(HWND tree) {
  std::string out;
  Outline(tree, TreeView_GetRoot(tree), 0, out);
  return out;
}

void Pump() { ctltest::Pump(0); }

// Closing calls of the combo's record.
std::vector<int> gClosed;
void RecordClose(GroupTreeCombo*, bool cancelled) { gClosed.push_back(cancelled ? 1 : 0); }

class GroupTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    gClosed.clear();
    drives.drives['Q'] = {DRIVE_CDROM, true, 0, "写真CD", 0x1234};
    drives.drives['N'] = {DRIVE_REMOTE, true, 0, "", 7, "\\\\srv\\share"};
    drives.drives['R'] = {DRIVE_REMOVABLE, true, 0, "FD", 9};
    drives.drives['C'] = {DRIVE_FIXED, true, 0, "", 1};
    // Root: user groups "旅行" (albums "b海" on a CD, "a山" on a network drive), "空" (no
    // album), "親" (only its child "子" holds an album "子の写真" on removable media), "隠"
    // (its one album hidden); a parts album and a folder album kept in its own folder at
    // the root; reference albums "参照" in the reference group and "下の参照" in its user
    // group "参照群".
    travel = catalog.GetOrAddGroup(catalog.Root(), "旅行");
    empty = catalog.GetOrAddGroup(catalog.Root(), "空");
    parent = catalog.GetOrAddGroup(catalog.Root(), "親");
    child = catalog.GetOrAddGroup(parent, "子");
    hidden = catalog.GetOrAddGroup(catalog.Root(), "隠");
    sea = Folder("b海", "Q:\\umi", travel);
    mountain = Folder("a山", "N:\\yama", travel);
    kid = Folder("子の写真", "R:\\ko", child);
    Folder("見えない", "C:\\mienai", hidden)->SetShownFlag(false);
    own = Folder("自前", "C:\\jimae", catalog.Root());
    own->Record().flags |= kAlbumIndexInFolder;
    parts = catalog.NewAlbumAt("部品", PathInfo("C:\\buhin.lib", true), catalog.Root());
    parts->Record().kind = kPartsAlbum;
    parts->Record().subKind = 1;
    refGroup = catalog.GetOrAddGroup(catalog.FindGroup(kAlbumTreeRootId), "参照群");
    ref = catalog.NewReferenceAlbum();
    ref->SetName("参照");
    ref->SetGroupId(kAlbumTreeRootId);
    ref2 = catalog.NewReferenceAlbum();
    ref2->SetName("下の参照");
    ref2->SetGroupId(refGroup->Id());
    frame = new TFrameWindow(nullptr, "枠", nullptr);
    frame->Attr.X = 100;
    frame->Attr.Y = 100;
    frame->Attr.W = 400;
    frame->Attr.H = 300;
    ASSERT_TRUE(frame->Create());
    // Shown without activation: asking the display for the focus makes it send focus
    // events later, at moments the tests do not choose.
    ShowWindow(frame->GetHandle(), SW_SHOWNA);
  }
  void TearDown() override { delete frame; }

  PhxCategory* Folder(const char* name, const char* path, PhxGroup* group) {
    return catalog.NewAlbumAt(name, PathInfo(path, true), group);
  }

  GroupTreeView* MakeView(uint32_t kinds, bool showEmpty, bool twoTree, const char* rootText = "すべて") {
    auto* view = new GroupTreeView(frame, 300, 0, 0, 300, 260, 0x56001637, &catalog, kinds, showEmpty, twoTree);
    view->SetRootText(rootText);
    return view;
  }

  FakeDrives drives;
  catalogtest::CatalogPlace place;
  PhxData catalog{place.Folders()};
  PhxGroup *travel = nullptr, *empty = nullptr, *parent = nullptr, *child = nullptr, *hidden = nullptr,
           *refGroup = nullptr;
  PhxCategory *sea = nullptr, *mountain = nullptr, *kid = nullptr, *own = nullptr, *parts = nullptr, *ref = nullptr,
              *ref2 = nullptr;
  TFrameWindow* frame = nullptr;
};

}  // namespace

// ---- the view --------------------------------------------------------------------------

// The outline for each set of options: kinds mask, empty groups shown, two-tree layout.
TEST_F(GroupTree, ViewFillsAsTheOptionsSay) {
  struct Case {
    uint32_t kinds;
    bool showEmpty, twoTree;
    const char* outline;
  } cases[] = {
      // Groups only: the root shows 25/26; no album, no reference group. User groups come
      // in the user's collation (here the code page's order: 隠 空 親 旅行).
      {0, true, false,
       "すべて 25/26\n.隠 21/22\n.空 21/22\n.親 21/22\n..子 21/22\n.旅行 21/22\n"},
      // Groups only, empty ones hidden: "空" and "隠" (only a hidden album) go, "親" stays.
      {0, false, false, "すべて 25/26\n.親 21/22\n..子 21/22\n.旅行 21/22\n"},
      // Folder albums: leaves after groups, by name, overlays by drive (CD 1, network 2,
      // removable 3, own index file 4).
      {kTreeFolderAlbums, false, false,
       "すべて 25/26\n.親 21/22\n..子 21/22\n...子の写真 3/4+3\n.旅行 21/22\n..a山 3/4+2\n..b海 3/4+1\n.自前 3/4+4\n"},
      // Every kind: the reference group (fixed, so before the user groups) with its group.
      {7, false, false,
       "すべて 0/0\n.ｱﾙﾊﾞﾑ 5/6\n..参照群 21/22\n...下の参照 7/8\n..参照 7/8\n.親 21/22\n..子 21/22\n"
       "...子の写真 3/4+3\n.旅行 21/22\n..a山 3/4+2\n..b海 3/4+1\n.自前 3/4+4\n.部品 15/16\n"},
      // Two trees: "ﾌｫﾙﾀﾞ" then "ｱﾙﾊﾞﾑ" in that order under the root.
      {7, false, true,
       "すべて 0/0\n.ﾌｫﾙﾀﾞ 25/26\n..親 21/22\n...子 21/22\n....子の写真 3/4+3\n..旅行 21/22\n...a山 3/4+2\n"
       "...b海 3/4+1\n..自前 3/4+4\n..部品 15/16\n.ｱﾙﾊﾞﾑ 5/6\n..参照群 21/22\n...下の参照 7/8\n..参照 7/8\n"},
      // Two trees without reference albums: no group of that branch, and "ｱﾙﾊﾞﾑ" goes when
      // empty groups are hidden.
      {kTreeFolderAlbums, false, true,
       "すべて 25/26\n.ﾌｫﾙﾀﾞ 25/26\n..親 21/22\n...子 21/22\n....子の写真 3/4+3\n..旅行 21/22\n...a山 3/4+2\n"
       "...b海 3/4+1\n..自前 3/4+4\n"},
      {0, true, true, "すべて 25/26\n.ﾌｫﾙﾀﾞ 25/26\n..隠 21/22\n..空 21/22\n..親 21/22\n...子 21/22\n..旅行 21/22\n.ｱﾙﾊﾞﾑ 5/6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kinds " << c.kinds << " empty " << c.showEmpty << " two " << c.twoTree);
    GroupTreeView* view = MakeView(c.kinds, c.showEmpty, c.twoTree);
    ASSERT_TRUE(view->Create());
    EXPECT_EQ(Outline(view->GetHandle()), c.outline);
    view->Destroy();
    delete view;
  }
}

// Albums with an icon of their own show it and the next one; groups show theirs twice. A
// disabled group takes its albums and sub-groups with it.
TEST_F(GroupTree, OwnIconsAndDisabledGroups) {
  sea->Record().iconNumber = 30;
  travel->Record().iconNumber = 40;
  parent->SetEnabled(false);
  GroupTreeView* view = MakeView(kTreeFolderAlbums, true, false);
  ASSERT_TRUE(view->Create());
  EXPECT_EQ(Outline(view->GetHandle()),
            "すべて 25/26\n.隠 21/22\n.空 21/22\n.旅行 40/40\n..a山 3/4+2\n..b海 30/31+1\n.自前 3/4+4\n");
  delete view;
}

// The comparator as a table of id pairs: fixed groups by id whatever their names, user
// groups and albums by name, groups before albums, missing names equal.
TEST_F(GroupTree, ComparatorOrder) {
  GroupTreeView::MyComparator order(&catalog);
  const int32_t folders = static_cast<int32_t>(kFolderGroupId), root = static_cast<int32_t>(kRootGroupId);
  struct Case {
    int32_t a, b;
    int sign;
  } cases[] = {
      {sea->Id(), sea->Id(), 0},
      {root, sea->Id(), -1},
      {sea->Id(), static_cast<int32_t>(travel->Id()), 1},
      {static_cast<int32_t>(kAlbumTreeRootId), static_cast<int32_t>(travel->Id()), -1},
      {kAllFoldersNodeId, static_cast<int32_t>(travel->Id()), -1},
      {root, folders, -1},
      {folders, root, 1},
      {static_cast<int32_t>(parent->Id()), static_cast<int32_t>(travel->Id()), lstrcmpA("親", "旅行") < 0 ? -1 : 1},
      {mountain->Id(), sea->Id(), -1},
      {static_cast<int32_t>(0x2FFFF0), static_cast<int32_t>(travel->Id()), 0},
      {0xFFFF0, sea->Id(), 0},
  };
  for (const Case& c : cases) {
    const int r = order.Compare(c.a, c.b, 0);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << std::hex << c.a << " " << c.b;
  }
}

// Selection by id before and after the window exists; an unknown id clears it; the
// answers in groups, albums and the "ﾌｫﾙﾀﾞ" node; a long root text is cut; removing the
// album nodes keeps every group.
TEST_F(GroupTree, SelectionAndQuestions) {
  GroupTreeView* view = MakeView(7, true, true, std::string(300, 'x').c_str());
  view->SelectGroup(mountain->Id());
  ASSERT_TRUE(view->Create());
  HWND tree = view->GetHandle();
  EXPECT_EQ(ItemText(tree, TreeView_GetRoot(tree)), std::string(255, 'x'));
  EXPECT_EQ(view->SelectedId(), mountain->Id());
  EXPECT_EQ(view->GetSelectedAlbum(), mountain);
  EXPECT_EQ(view->GetSelectedGroup(), nullptr);
  EXPECT_TRUE(TreeView_GetItemState(tree, view->FindNode(static_cast<int32_t>(travel->Id())), TVIS_EXPANDED) &
              TVIS_EXPANDED);

  view->SelectGroup(static_cast<int32_t>(child->Id()));
  EXPECT_EQ(view->GetSelectedGroup(), child);
  EXPECT_EQ(view->GetSelectedAlbum(), nullptr);
  EXPECT_FALSE(view->IsAllSelected());
  view->SelectAll();
  EXPECT_TRUE(view->IsAllSelected());
  EXPECT_EQ(view->GetSelectedGroup(), nullptr);
  view->SelectGroup(0x2FFFF0);
  EXPECT_EQ(view->SelectedId(), -1);
  EXPECT_EQ(SelectedGroupOfTree(*view), -1);
  view->SetRootText("根");
  EXPECT_EQ(ItemText(tree, TreeView_GetRoot(tree)), "根");

  view->RemoveAlbumNodes();
  EXPECT_EQ(Outline(tree),
            "根 0/0\n.ﾌｫﾙﾀﾞ 25/26\n..隠 21/22\n..空 21/22\n..親 21/22\n...子 21/22\n..旅行 21/22\n"
            ".ｱﾙﾊﾞﾑ 5/6\n..参照群 21/22\n");
  delete view;
}

// ---- the combo -------------------------------------------------------------------------

namespace {

struct ComboRig {
  GroupComboSetup setup{};
  GroupTreeCombo* combo = nullptr;
  HWND popup = nullptr, tree = nullptr;
  UINT closeMessage = RegisterWindowMessageA("PhxGroupCombo_Message");
};

}  // namespace

class GroupCombo : public GroupTree {
 protected:
  void Make(int32_t selected, uint8_t selectAll, bool twoTree, int y = 20) {
    rig.setup.rootText = "すべての分類";
    rig.setup.selectedId = selected;
    rig.setup.selectAll = selectAll;
    rig.setup.kinds = 7;
    rig.setup.showEmpty = 1;
    rig.setup.closed = RecordClose;
    rig.setup.twoTree = twoTree ? 1 : 0;
    rig.combo = new GroupTreeCombo(frame, 200, "", 10, y, 180, 22, &catalog, &rig.setup);
    ASSERT_TRUE(rig.combo->Create());
    ASSERT_NE(rig.combo->Popup(), nullptr);
    rig.popup = rig.combo->Popup()->GetHandle();
    rig.tree = rig.combo->Popup()->Tree()->GetHandle();
    ASSERT_NE(rig.popup, nullptr);
    ASSERT_NE(rig.tree, nullptr);
  }
  void Key(HWND to, UINT key) {
    SendMessageA(to, WM_KEYDOWN, key, 1);
    ctltest::Pump(50);
  }
  void Choose(int32_t id) {
    TreeView_SelectItem(rig.tree, rig.combo->Popup()->Tree()->FindNode(id));
  }
  ComboRig rig;
};

// The face follows the record: "ﾌｫﾙﾀﾞ", the root text, a group's or an album's name, none.
TEST_F(GroupCombo, FaceTextsAndRecordQuestions) {
  Make(static_cast<int32_t>(kRootGroupId), 0, true);
  EXPECT_FALSE(IsWindowVisible(rig.popup));
  struct Case {
    int32_t id;
    uint8_t all;
    const char* face;
    bool root, album;
  } cases[] = {
      {static_cast<int32_t>(kRootGroupId), 1, "ﾌｫﾙﾀﾞ", false, false},
      {static_cast<int32_t>(kRootGroupId), 0, "すべての分類", true, false},
      {static_cast<int32_t>(travel->Id()), 0, "旅行", false, false},
      {sea->Id(), 0, "b海", false, true},
      {-1, 0, "", false, false},
      {0x2FFFF0, 0, "", false, false},
  };
  for (const Case& c : cases) {
    rig.setup.selectedId = c.id;
    rig.setup.selectAll = c.all;
    EXPECT_EQ(rig.combo->SelectionText(), c.face) << c.id;
    EXPECT_EQ(IsRootGroupOfTree(rig.setup), c.root) << c.id;
    EXPECT_EQ(IsFolderGroupId(rig.setup), c.album) << c.id;
  }
  char cls[64] = {};
  GetClassNameA(rig.combo->GetHandle(), cls, sizeof cls);
  EXPECT_STREQ(cls, "PhxGroupTreeCombo");
  EXPECT_EQ(SendMessageA(rig.combo->GetHandle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

// Opened by the down key: the record's node is selected; every selection change is written
// at once; Esc puts back the choice of the opening (cancelled), Enter keeps the last.
TEST_F(GroupCombo, EscRestoresEnterKeeps) {
  Make(static_cast<int32_t>(travel->Id()), 0, true);
  SendMessageA(rig.combo->GetHandle(), WM_KEYDOWN, VK_DOWN, 1);
  ctltest::Pump(50);
  ASSERT_TRUE(IsWindowVisible(rig.popup));
  EXPECT_EQ(GetFocus(), rig.tree);
  EXPECT_EQ(rig.combo->Popup()->Tree()->SelectedId(), static_cast<int32_t>(travel->Id()));
  Choose(sea->Id());
  EXPECT_EQ(rig.setup.selectedId, sea->Id());
  EXPECT_EQ(rig.combo->SelectionText(), "b海");
  Choose(kAllFoldersNodeId);
  EXPECT_EQ(rig.setup.selectedId, static_cast<int32_t>(kRootGroupId));
  EXPECT_EQ(rig.setup.selectAll, 1);
  Key(rig.tree, VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(rig.popup));
  EXPECT_EQ(rig.setup.selectedId, static_cast<int32_t>(travel->Id()));
  EXPECT_EQ(rig.setup.selectAll, 0);
  EXPECT_EQ(GetFocus(), rig.combo->GetHandle());
  // One close, cancelled, although hiding moved the focus out of the tree as well.
  EXPECT_EQ(gClosed, std::vector<int>({1}));

  Key(rig.combo->GetHandle(), VK_DOWN);
  ASSERT_TRUE(IsWindowVisible(rig.popup));
  Choose(static_cast<int32_t>(kRootGroupId));
  EXPECT_EQ(rig.setup.selectAll, 0);
  EXPECT_TRUE(IsRootGroupOfTree(rig.setup));
  Key(rig.tree, VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(rig.popup));
  EXPECT_EQ(rig.setup.selectedId, static_cast<int32_t>(kRootGroupId));
  EXPECT_EQ(gClosed, std::vector<int>({1, 0}));

  // The focus leaving the tree for another window closes and keeps.
  Key(rig.combo->GetHandle(), VK_DOWN);
  Choose(kid->Id());
  SetFocus(frame->GetHandle());
  Pump();
  EXPECT_FALSE(IsWindowVisible(rig.popup));
  EXPECT_EQ(rig.setup.selectedId, kid->Id());
  EXPECT_EQ(gClosed, std::vector<int>({1, 0, 0}));
  // Other keys on the combo open nothing.
  Key(rig.combo->GetHandle(), VK_UP);
  Key(rig.combo->GetHandle(), VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(rig.popup));
}

// A select-all record opens on the "ﾌｫﾙﾀﾞ" node in the two-tree layout.
TEST_F(GroupCombo, SelectAllOpensOnTheFolderNode) {
  Make(static_cast<int32_t>(kRootGroupId), 1, true);
  Key(rig.combo->GetHandle(), VK_DOWN);
  EXPECT_TRUE(rig.combo->Popup()->Tree()->IsAllSelected());
  EXPECT_EQ(rig.setup.selectAll, 1);
  Key(rig.tree, VK_RETURN);
}

// Placement: under the combo while more than the height remains below in the work area,
// else above it (equal room opens upward); the height is twelve item heights and two
// borders.
TEST_F(GroupCombo, OpensBelowOrAbove) {
  const RECT combo{50, 500, 230, 522};
  struct Case {
    LONG workBottom;
    int height;
    LONG top;
  } cases[] = {{1000, 270, 522}, {792, 270, 230}, {793, 270, 522}, {600, 194, 306}, {717, 194, 522}};
  for (const Case& c : cases) {
    const RECT work{0, 0, 1280, c.workBottom};
    const RECT at = GroupDropdownList::PlaceFor(combo, work, c.height);
    EXPECT_EQ(at.top, c.top) << c.workBottom;
    EXPECT_EQ(at.bottom - at.top, c.height);
    EXPECT_EQ(at.left, 50);
    EXPECT_EQ(at.right, 230);
  }

  Make(static_cast<int32_t>(travel->Id()), 0, false);
  const int border = GetSystemMetrics(SM_CXBORDER);
  // The control keeps an odd height only with TVS_NONEVENHEIGHT: every height is tried.
  SetWindowLongA(rig.tree, GWL_STYLE, GetWindowLongA(rig.tree, GWL_STYLE) | TVS_NONEVENHEIGHT);
  int itemHeight = 0;
  for (int asked = 12; asked <= 24 && itemHeight != 16; ++asked) {
    TreeView_SetItemHeight(rig.tree, asked);
    RECT item{};
    ASSERT_TRUE(TreeView_GetItemRect(rig.tree, TreeView_GetRoot(rig.tree), &item, FALSE));
    itemHeight = item.bottom - item.top;
    EXPECT_EQ(rig.combo->Popup()->DropHeight(), 12 * itemHeight + 2 * border);
  }
  ASSERT_EQ(itemHeight, 16);
  EXPECT_EQ(rig.combo->Popup()->DropHeight(), 192 + 2 * border);
  Key(rig.combo->GetHandle(), VK_DOWN);
  RECT c, p;
  GetWindowRect(rig.combo->GetHandle(), &c);
  GetWindowRect(rig.popup, &p);
  EXPECT_EQ(p.top, c.bottom);
  EXPECT_EQ(p.left, c.left);
  EXPECT_EQ(p.right - p.left, c.right - c.left);
  EXPECT_EQ(p.bottom - p.top, 192 + 2 * GetSystemMetrics(SM_CXBORDER));
  Key(rig.tree, VK_RETURN);
}

// The face as drawn: the sunken edge, the text field in the window colour (the face colour
// while disabled) and the arrow in black (grey while disabled).
TEST_F(GroupCombo, FaceIsPaintedAsItsStateSays) {
  Make(-1, 0, false);
  HWND h = rig.combo->GetHandle();
  RECT c;
  GetClientRect(h, &c);
  // The button is a square as high as the inner rectangle at its right end.
  const int side = c.bottom - 1 - 4;
  const int cx = (c.right - 3 - side + c.right - 3) / 2, cy = (2 + 2 + side) / 2;
  struct Case {
    bool enabled;
    int field, arrow;
  } cases[] = {{true, COLOR_WINDOW, -1}, {false, COLOR_3DFACE, COLOR_GRAYTEXT}};
  for (const Case& k : cases) {
    EnableWindow(h, k.enabled);
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    HDC dc = GetDC(h);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_3DSHADOW)) << k.enabled;
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_3DDKSHADOW)) << k.enabled;
    EXPECT_EQ(GetPixel(dc, c.right - 1, c.bottom - 1), GetSysColor(COLOR_3DHILIGHT)) << k.enabled;
    EXPECT_EQ(GetPixel(dc, 6, c.bottom / 2), GetSysColor(k.field)) << k.enabled;
    EXPECT_EQ(GetPixel(dc, cx, cy - 2), k.arrow < 0 ? RGB(0, 0, 0) : GetSysColor(k.arrow)) << k.enabled;
    ReleaseDC(h, dc);
  }
}

// A click inside the border opens the popup and draws the button pressed for 500 ms; a
// click on the 2-pixel border does nothing.
TEST_F(GroupCombo, ClickPressesTheButtonForHalfASecond) {
  Make(static_cast<int32_t>(travel->Id()), 0, false);
  HWND h = rig.combo->GetHandle();
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_FALSE(IsWindowVisible(rig.popup));
  EXPECT_FALSE(rig.combo->ButtonPressed());
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(170, 10));
  EXPECT_TRUE(IsWindowVisible(rig.popup));
  EXPECT_TRUE(rig.combo->ButtonPressed());
  const DWORD start = GetTickCount();
  // Pressed all the while the popup stays open ...
  ctltest::Pump(300);
  EXPECT_TRUE(rig.combo->ButtonPressed());
  // ... and released by the timer afterwards.
  EXPECT_TRUE(ctltest::PumpUntil([&] { return !rig.combo->ButtonPressed(); }, 2000));
  EXPECT_GE(GetTickCount() - start, 450u);
  Key(rig.tree, VK_RETURN);
}

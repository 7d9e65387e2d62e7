// The tree icon dialog per kind, run modally and driven through its list's messages, and
// the pane's icon command that stores the choice.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/TreeIconDialog.h"
#include "phx/windows/TreePaneSettings.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// A snapshot of the open dialog, kept so that the checks can run after the dialog has closed.
struct Shown {
  std::vector<std::string> names;
  int selected = -1;
  bool firstIcon = false, secondIcon = false;
};

Shown Read(HWND dialog) {
  Shown s;
  HWND lv = GetDlgItem(dialog, IDC_TREE_ICON_LIST);
  const int n = ListView_GetItemCount(lv);
  for (int i = 0; i < n; ++i) {
    char text[64] = {};
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = text;
    // Limits what the control writes to the 64-byte buffer, terminator included.
    item.cchTextMax = sizeof text;
    SendMessageA(lv, LVM_GETITEMTEXTA, i, (LPARAM)&item);
    s.names.push_back(text);
  }
  // Stays -1 when no row is selected, which is also the expected value in the cases that start
  // without a selection.
  s.selected = ListView_GetNextItem(lv, -1, LVNI_SELECTED);
  s.firstIcon = SendDlgItemMessageA(dialog, IDC_TREE_ICON_FIRST, STM_GETICON, 0, 0) != 0;
  s.secondIcon = SendDlgItemMessageA(dialog, IDC_TREE_ICON_SECOND, STM_GETICON, 0, 0) != 0;
  return s;
}

// The list sends its change notification before this call returns, so a Read straight afterwards
// already sees the new preview.
void Select(HWND dialog, int index) {
  ListView_SetItemState(GetDlgItem(dialog, IDC_TREE_ICON_LIST), index, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
}

}  // namespace

TEST(TreeIconDialog, ListsTheKindsIconsAndReturnsTheChoice) {
  TApplication app{"試験"};
  struct Case {
    int32_t kind, current;
    std::vector<std::string> names;
    int selected;       // the list index shown selected at the start
    int pick;           // index chosen before OK, -1: none (clears the selection)
    bool cancel;
    int32_t result;
  } cases[] = {
      {kIconsForGroup, 0, {"イエロー", "スカイブルー", "シルバー", "パープル", "ピンク", "鞄", "鍋"}, -1, 5, false, 41},
      {kIconsForGroup, 43, {"イエロー", "スカイブルー", "シルバー", "パープル", "ピンク", "鞄", "鍋"}, 6, -2, false, 43},
      {kIconsForFolderAlbum, 3, {"パープル", "オレンジ", "イエロー", "桜", "手帳", "球"}, 1, 3, false, 37},
      // An icon of another kind's list: nothing selected; OK without a selection takes the first.
      {kIconsForFolderAlbum, 7, {"パープル", "オレンジ", "イエロー", "桜", "手帳", "球"}, -1, -2, false, 1},
      {kIconsForReferenceAlbum, 31, {"ブルー", "グリーン", "スカイブルー", "桜", "手帳", "球"}, 1, 0, true, 0},
      {kIconsForReferenceAlbum, 0, {"ブルー", "グリーン", "スカイブルー", "桜", "手帳", "球"}, -1, 2, false, 33},
      {3, 0, {}, -1, -2, false, -1},  // no icons for another kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " current " << c.current);
    // No case expects -99, so a result that was never assigned fails the comparison.
    int32_t result = -99;
    Shown start, picked;
    // Run blocks in its modal loop, so the dialog has to be read and operated from the second
    // callback while the first is still running.
    const bool showed = ctltest::WhileModal(
        [&] { result = CustomizeTreeIconDialog::Run(nullptr, c.kind, c.current); },
        [&](HWND h) {
          start = Read(h);
          // A negative pick leaves the starting selection alone: the second case goes in with 43,
          // finds row 6 selected and gets 43 back from OK.
          if (c.pick >= 0) Select(h, c.pick);
          picked = Read(h);
          SendMessageA(GetDlgItem(h, c.cancel ? IDCANCEL : IDOK), BM_CLICK, 0, 0);
        });
    // Stops here if no dialog appeared, since both snapshots would be empty and the checks below
    // would say nothing useful.
    ASSERT_TRUE(showed);
    EXPECT_EQ(start.names, c.names);
    EXPECT_EQ(start.selected, c.selected);
    // The preview follows the selection, the one made while filling too.
    EXPECT_EQ(start.firstIcon, c.selected >= 0);
    EXPECT_EQ(start.secondIcon, c.selected >= 0);
    // Holds for the cancelled case too: the preview changes with the pick, before any button is
    // pressed.
    if (c.pick >= 0) EXPECT_TRUE(picked.firstIcon && picked.secondIcon);
    // The cancelled case picked row 0 (icon 7) and still gets 0. The kind without icons gets -1,
    // because OK falls back to a first row that does not exist.
    EXPECT_EQ(result, c.cancel ? 0 : c.result);
  }
}

TEST(TreeIconDialog, IndexesBothWays) {
  TApplication app{"試験"};
  // Never executed: the conversions need just the kind and the tables, not a window or a filled
  // list.
  CustomizeTreeIconDialog d(nullptr, 0);
  d.SetKind(kIconsForGroup);
  EXPECT_EQ(d.IconOfIndex(0), 9);
  EXPECT_EQ(d.IconOfIndex(6), 43);
  // The group table has seven rows, so 6 is the last valid index and 7 the first one outside.
  EXPECT_EQ(d.IconOfIndex(7), -1);
  EXPECT_EQ(d.IconOfIndex(-1), -1);
  EXPECT_EQ(d.IndexOfIcon(27), 4);
  // Icon 1 exists, but in the folder album table, so the lookup for a group must not find it.
  EXPECT_EQ(d.IndexOfIcon(1), -1);
  // The same object answers from another table once its kind changes; nothing is cached from the
  // group lookups.
  d.SetKind(kIconsForReferenceAlbum);
  EXPECT_EQ(d.IconOfIndex(5), 45);
  EXPECT_EQ(d.IconOfIndex(6), -1);
  EXPECT_EQ(CustomizeTreeIconDialog::IconCount(kIconsForGroup), 7);
  EXPECT_EQ(CustomizeTreeIconDialog::IconCount(kIconsForFolderAlbum), 6);
  EXPECT_EQ(CustomizeTreeIconDialog::IconCount(0), 0);
}

// The pane's icon command: by the focused tree's selection, stored in the catalog's record;
// never for fixed groups or parts albums.
TEST(TreeIconDialog, PaneCommandStoresTheIconOfTheSelection) {
  TApplication app{"試験"};
  catalogtest::CatalogPlace place;
  PhxData catalog{place.Folders()};
  TreePaneSettings settings{};
  int16_t position = 0;
  int32_t width = 0, height = 0;
  // The pane works on these locals through pointers, so they have to outlive it.
  SetTreePaneSettings(&settings, TreePaneGeometry{&position, &width, &height});
  PhxGroup* group = catalog.GetOrAddGroup(catalog.Root(), "g");
  PhxCategory* ref = catalog.NewReferenceAlbum();
  TFrameWindow* frame = new TFrameWindow(nullptr, "枠", nullptr);
  ASSERT_TRUE(frame->Create());
  ShowWindow(frame->HWindow, SW_SHOWNA);
  PhxTreeWin* pane = new PhxTreeWin(frame, &catalog, nullptr);
  // This test has no album window to show, so the handler does nothing.
  pane->openActiveAlbum = [] {};
  ASSERT_TRUE(pane->Create());
  // Walks the tree depth first with its own stack: each popped item starts a chain of siblings,
  // and the first child of every sibling passed is pushed for later. An empty tree pushes a null
  // root, the inner loop ends at once and the result is null.
  auto findItem = [](HWND tree, int32_t id) {
    std::vector<HTREEITEM> stack{TreeView_GetRoot(tree)};
    while (!stack.empty()) {
      HTREEITEM i = stack.back();
      stack.pop_back();
      for (; i; i = TreeView_GetNextSibling(tree, i)) {
        TVITEMA it{};
        it.mask = TVIF_PARAM;
        it.hItem = i;
        TreeView_GetItem(tree, &it);
        if ((int32_t)it.lParam == id) return i;
        if (HTREEITEM c = TreeView_GetChild(tree, i)) stack.push_back(c);
      }
    }
    return (HTREEITEM) nullptr;
  };
  // icon points into the catalog's own record, so reading it after the command shows what was
  // really stored. It is null where no dialog should open, and pick is then unused.
  struct Case {
    HWND tree;
    int32_t id;
    int pick;
    int32_t* icon;
    bool opens;
  } cases[] = {
      {pane->FolderTree()->HWindow, (int32_t)group->Id(), 1, &group->Record().iconNumber, true},
      {pane->AlbumTree()->HWindow, ref->Id(), 3, &ref->Record().iconNumber, true},
      {pane->FolderTree()->HWindow, 0x100000, 0, nullptr, false},
  };
  // Row 1 of the group table is 13 and row 3 of the reference album table is 37; the last value is
  // not compared.
  const int32_t expected[] = {13, 37, 0};
  for (size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    // The command goes by the focused tree, so focus is set before the item is selected and the
    // command sent.
    SetFocus(c.tree);
    TreeView_SelectItem(c.tree, findItem(c.tree, c.id));
    EXPECT_EQ(pane->GadgetEnabled(14006), c.opens) << i;
    // The command does not return until the dialog closes, so it is sent from inside WhileModal.
    // For the last case no dialog may appear, and showed must be false.
    const bool showed = ctltest::WhileModal([&] { SendMessageA(pane->HWindow, WM_COMMAND, 14006, 0); },
                                            [&](HWND h) {
                                              Select(h, c.pick);
                                              SendMessageA(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
                                            });
    EXPECT_EQ(showed, c.opens) << i;
    if (c.icon) EXPECT_EQ(*c.icon, expected[i]) << i;
  }
  // The album tree now draws the chosen icon for the reference album (selected: + 1).
  TVITEMA it{};
  it.mask = TVIF_IMAGE;
  it.hItem = findItem(pane->AlbumTree()->HWindow, ref->Id());
  SendMessageA(pane->AlbumTree()->HWindow, TVM_GETITEMA, 0, (LPARAM)&it);
  // The last case changed the selection in the folder tree, so the reference album is still
  // selected in its own tree: 37 + 1 = 38.
  EXPECT_EQ(it.iImage, 38);
  // The frame goes first, while the catalog and settings its pane refers to still exist.
  delete frame;
  // Null arguments put the module back on its own defaults, so it keeps no pointers to this test's
  // locals.
  SetTreePaneSettings(nullptr, TreePaneGeometry{});
}

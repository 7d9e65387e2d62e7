// Drags onto the album trees, through each tree's OLE drop target with the program's own
// data objects: node drops as a table of effects, node drags started from the tree (the
// platform's drag loop replaced by one that drives the drop target), the popup of a group
// dropped on a group, and photos dropped on album nodes.
#include "phx/windows/TreeDropHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxErrorLog.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/GroupTreeIndex.h"
#include "phx/windows/PaneDropHandler.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/TreePaneSettings.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

uint32_t Grey(int, int) { return 0x808080; }

// Searches depth first and returns the first node with the id, or null when no node below `parent`
// has it.
HTREEITEM FindItem(HWND tree, HTREEITEM parent, int32_t id) {
  for (const windowstest::Node& n : windowstest::Children(tree, parent)) {
    if (n.id == id) return n.item;
    if (HTREEITEM below = FindItem(tree, n.item, id)) return below;
  }
  return nullptr;
}

// The drag loop the node drags run in: the test's steps, given the data object.
std::function<void(IDataObject*)> dragSteps;
// Runs the test's steps in place of the platform's loop, before the call returns. The source is
// told of a drop with no effect, so tests take the effect from the drop target's own Drop call.
HRESULT ScriptedDrag(IDataObject* data, IDropSource*, DWORD, DWORD* effect) {
  if (dragSteps) dragSteps(data);
  *effect = DROPEFFECT_NONE;
  return DRAGDROP_S_DROP;
}

int popups = 0;
// Counts the popup without choosing anything, which leaves the move pending until a test sends the
// command itself.
void CountPopup(HWND) { ++popups; }

std::vector<std::string> listedNames;
// Gathers the names from the transfer's error list; an empty listedNames after a drop means no
// error was reported.
void TakeNames(PhxErrorLog& log) {
  for (PhxErrorInfo* e = log.First(); e; e = PhxErrorLog::Next(e)) listedNames.push_back(e->Name());
}

// Builds a small catalog with files on disk and a real tree pane in a frame, with the program's
// hooks replaced by the functions above. Tests drag through DragOnto, or call the drop target
// directly for photos.
class TreeDrops : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    SetTreePaneSettings(&settings, TreePaneGeometry{&position, &width, &height});
    SetGroupTreeIndexPath(place.place.File("PHXTREE.INI"));
    SetStartAlbumTest([] { return true; });
    link.title = "PHX";
    SetAppLink(&link);
    // Set before the pane is created further down, so that its trees can get their handlers from
    // this maker.
    SetTreeDragDropMaker(&MakeTreeDropHandler);
    SetDoDragDropFunction(&ScriptedDrag);
    TreeDropHandler::SetMovePopup(&CountPopup);
    SetTransferErrorSink(&TakeNames);
    popups = 0;
    listedNames.clear();
    dragSteps = nullptr;

    // The folder tree becomes root > travel > kyoto and root > work, with `first` in travel and
    // `second` and `third` in work. The album tree gets one group. The node tests count on this
    // layout.
    PhxGroup* root = place.catalog.Root();
    travel = place.catalog.GetOrAddGroup(root, "旅行");
    kyoto = place.catalog.GetOrAddGroup(travel, "京都");
    work = place.catalog.GetOrAddGroup(root, "仕事");
    albumGroup = place.catalog.GetOrAddGroup(place.catalog.AlbumTreeRoot(), "選集");
    const std::string a = place.place.Folder("甲"), b = place.place.Folder("乙");
    // Just the first album's folder gets pictures; the second starts empty, so a file found there
    // later came from the drop.
    for (const char* n : {"0.bmp", "1.bmp"}) catalogtest::WriteBmp24(a + "\\" + n, 5, 3, Grey);
    first = place.catalog.NewFolderAlbum("甲", a.c_str(), nullptr);
    second = place.catalog.NewFolderAlbum("乙", b.c_str(), nullptr);
    reference = place.catalog.NewReferenceAlbum();
    ASSERT_TRUE(first && second && reference);
    third = place.catalog.NewFolderAlbum("丙", place.place.Folder("丙").c_str(), nullptr);
    ASSERT_TRUE(third);
    first->SetGroupId(travel->Id());
    second->SetGroupId(work->Id());
    third->SetGroupId(work->Id());
    secondFolder = b;

    frame = new TFrameWindow(nullptr, "枠", nullptr);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    ASSERT_TRUE(frame->Create());
    ::ShowWindow(frame->HWindow, SW_SHOWNA);
    pane = new PhxTreeWin(frame, &place.catalog, nullptr);
    pane->Attr.W = 300;
    pane->Attr.H = 460;
    ASSERT_TRUE(pane->Create());
    // PointOf needs visible rows, since a node under a collapsed parent has no rectangle.
    for (HWND t : {pane->FolderTree()->HWindow, pane->AlbumTree()->HWindow}) ExpandAll(t, TVI_ROOT);
  }
  void TearDown() override {
    // The window goes first, while the settings, link and hooks it may use are still in place;
    // after that the pointers into this fixture are withdrawn before its members are destroyed.
    delete frame;
    SetTransferErrorSink(nullptr);
    TreeDropHandler::SetMovePopup(nullptr);
    SetDoDragDropFunction(nullptr);
    SetTreeDragDropMaker(nullptr);
    SetAppLink(nullptr);
    SetStartAlbumTest(nullptr);
    SetGroupTreeIndexPath("");
    SetTreePaneSettings(nullptr, TreePaneGeometry{});
  }

  static void ExpandAll(HWND tree, HTREEITEM parent) {
    for (const windowstest::Node& n : windowstest::Children(tree, parent)) {
      // Expanding comes before listing the node's children, so nodes filled in by the expansion
      // are met too.
      TreeView_Expand(tree, n.item, TVE_EXPAND);
      ExpandAll(tree, n.item);
    }
  }
  PhxTree* Folders() { return pane->FolderTree(); }
  HTREEITEM Item(uint32_t id, PhxTree* tree = nullptr) {
    tree = tree ? tree : Folders();
    // The root's id is answered from the tree itself; other ids are searched for, giving null when
    // the tree does not show them.
    if (id == tree->RootGroupId()) return tree->RootItem();
    return FindItem(tree->HWindow, TVI_ROOT, static_cast<int32_t>(id));
  }
  // The screen point in the middle of a node's row.
  POINTL PointOf(HTREEITEM item, PhxTree* tree = nullptr) {
    tree = tree ? tree : Folders();
    RECT r{};
    // TRUE asks for the rectangle of the text alone, so the middle falls on the label. It is then
    // turned into screen coordinates, as OLE would pass them.
    TreeView_GetItemRect(tree->HWindow, item, &r, TRUE);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tree->HWindow, &p);
    return POINTL{p.x, p.y};
  }
  TreeDropHandler* Handler(PhxTree* tree = nullptr) {
    // The cast holds because SetUp installed MakeTreeDropHandler as the maker.
    return static_cast<TreeDropHandler*>((tree ? tree : Folders())->DragDrop());
  }
  void CatalogOrder() {
    ::SendMessageA(pane->HWindow, WM_COMMAND, 10344, 0);
    // A failed ASSERT leaves this helper but not the calling test.
    ASSERT_FALSE(Folders()->SortByName());
  }
  // Starts the node's drag from the tree and drops it on the target node.
  DWORD DragOnto(uint32_t dragged, HTREEITEM target) {
    // 0xFF is no effect the handler returns for a node, so a result of 0xFF shows that the drop
    // never ran.
    DWORD dropped = 0xFF;
    dragSteps = [&](IDataObject* data) {
      IDropTarget* t = Folders()->DropTarget();
      DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
      EXPECT_EQ(t->DragEnter(data, MK_LBUTTON, PointOf(target), &effect), S_OK);
      // DragEnter has overwritten the effect with its answer, so the allowed effects are set again
      // for Drop.
      effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
      EXPECT_EQ(t->Drop(data, 0, PointOf(target), &effect), S_OK);
      dropped = effect;
    };
    Folders()->BeginDragNode(Item(dragged));
    // The steps hold references to this call's variables and must not outlive it.
    dragSteps = nullptr;
    return dropped;
  }

  windowstest::AlbumPlace place;
  TreePaneSettings settings{};
  int16_t position = 0;
  int32_t width = 0, height = 0;
  PhxAppLink link;
  TFrameWindow* frame = nullptr;
  PhxTreeWin* pane = nullptr;
  PhxGroup *travel = nullptr, *kyoto = nullptr, *work = nullptr, *albumGroup = nullptr;
  PhxCategory *first = nullptr, *second = nullptr, *third = nullptr, *reference = nullptr;
  std::string secondFolder;
};

TEST_F(TreeDrops, NodeEffectsByKindsTreesAndOrder) {
  const DWORD none = DROPEFFECT_NONE, move = DROPEFFECT_MOVE;
  struct Case {
    const char* what;
    bool catalogOrder;
    // Indexes into ids[] below, not catalog ids: 0 travel, 1 kyoto, 2 the root, 3 work, 4 first, 5
    // second, 6 reference.
    uint32_t dragged, target;
    DWORD effect;
  } cases[] = {
      {"group onto itself", false, 0, 0, none},
      {"group onto its child", false, 0, 1, none},
      {"group onto its parent", false, 0, 2, none},
      {"group onto a sibling group", false, 0, 3, move},
      {"child onto the root", false, 1, 2, move},
      {"album onto its own group", false, 4, 0, none},
      {"album onto another group", false, 4, 3, move},
      {"reference album onto a folder-tree group", false, 6, 3, none},
      {"album onto an album, name order", false, 4, 5, none},
      {"album onto an album, catalog order", true, 4, 5, move},
      {"group onto an album of another group, catalog order", true, 0, 5, move},
      {"group onto an album inside itself, catalog order", true, 0, 4, none},
  };
  const uint32_t ids[] = {travel->Id(), kyoto->Id(), Folders()->RootGroupId(), work->Id(),
                          static_cast<uint32_t>(first->Id()), static_cast<uint32_t>(second->Id()),
                          static_cast<uint32_t>(reference->Id())};
  for (const Case& c : cases) {
    // The order is switched once and not switched back, so the name-order cases must stay ahead of
    // the catalog-order ones.
    if (c.catalogOrder && Folders()->SortByName()) CatalogOrder();
    HTREEITEM target = Item(ids[c.target]);
    ASSERT_TRUE(target) << c.what;
    // Two traced cases: travel onto `second` looks at work, a user group of the same tree and not
    // below travel, so it is a move. Travel onto `first` finds travel itself as the album's group,
    // skips that check and ends with none.
    EXPECT_EQ(Handler()->NodeDropEffect(target, static_cast<int32_t>(ids[c.dragged])), c.effect) << c.what;
  }
  // A folder-tree group onto the album tree's group: another tree.
  PhxTree* albums = pane->AlbumTree();
  EXPECT_EQ(Handler(albums)->NodeDropEffect(Item(albumGroup->Id(), albums), static_cast<int32_t>(travel->Id())), none);
  EXPECT_EQ(Handler(albums)->NodeDropEffect(Item(albumGroup->Id(), albums), first->Id()), none);
  // The reference album is the one of the three that fits: its kind matches the group's album-tree
  // flag, and it is not in that group yet.
  EXPECT_EQ(Handler(albums)->NodeDropEffect(Item(albumGroup->Id(), albums), reference->Id()), move);
}

TEST_F(TreeDrops, DraggedAlbumChangesGroupUndoably) {
  EXPECT_FALSE(TreeDragActive());
  EXPECT_EQ(DragOnto(static_cast<uint32_t>(first->Id()), Item(work->Id())), static_cast<DWORD>(DROPEFFECT_MOVE));
  EXPECT_FALSE(TreeDragActive());
  EXPECT_EQ(first->GetGroup(), work);
  // The node must have moved in the tree as well as the album in the catalog.
  EXPECT_TRUE(FindItem(Folders()->HWindow, Item(work->Id()), first->Id()));
  place.catalog.LastCommand()->Undo();
  EXPECT_EQ(first->GetGroup(), travel);
  // Onto its own group nothing happens.
  EXPECT_EQ(DragOnto(static_cast<uint32_t>(first->Id()), Item(travel->Id())), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(first->GetGroup(), travel);
}

TEST_F(TreeDrops, CatalogOrderPutsAnAlbumAfterItsTarget) {
  // In name order a drop of an album on an album would be refused.
  CatalogOrder();
  ASSERT_EQ(DragOnto(static_cast<uint32_t>(first->Id()), Item(second->Id())), static_cast<DWORD>(DROPEFFECT_MOVE));
  EXPECT_EQ(first->GetGroup(), work);
  std::vector<int32_t> order;
  for (const windowstest::Node& n : windowstest::Children(Folders()->HWindow, Item(work->Id()))) order.push_back(n.id);
  // `first` takes the key after that of `second`, yet has to land ahead of `third`, which was in
  // the group before it.
  const std::vector<int32_t> want{second->Id(), first->Id(), third->Id()};
  EXPECT_EQ(order, want);
}

TEST_F(TreeDrops, GroupOnGroupAsksThenMovesIntoOrAfterOrNothing) {
  CatalogOrder();
  ASSERT_EQ(DragOnto(work->Id(), Item(kyoto->Id())), static_cast<DWORD>(DROPEFFECT_MOVE));
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(pane->MovingId(), static_cast<int32_t>(work->Id()));
  EXPECT_EQ(pane->MoveTargetId(), static_cast<int32_t>(kyoto->Id()));
  // The drop reported a move, but the parent stays until a menu command arrives.
  EXPECT_EQ(work->ParentGroup(), place.catalog.Root());
  // Cancel: nothing moves and the popup's commands go disabled again.
  ::SendMessageA(pane->HWindow, WM_COMMAND, 10351, 0);
  EXPECT_EQ(work->ParentGroup(), place.catalog.Root());
  // 0 stands for no pending move here.
  EXPECT_EQ(pane->MovingId(), 0);
  EXPECT_FALSE(pane->OptionEnabled(10349));
  // Into the group.
  DragOnto(work->Id(), Item(kyoto->Id()));
  EXPECT_TRUE(pane->OptionEnabled(10349));
  ::SendMessageA(pane->HWindow, WM_COMMAND, 10349, 0);
  EXPECT_EQ(work->ParentGroup(), kyoto);
  // After a group: beside it, under its parent.
  DragOnto(work->Id(), Item(travel->Id()));
  ::SendMessageA(pane->HWindow, WM_COMMAND, 10350, 0);
  EXPECT_EQ(work->ParentGroup(), place.catalog.Root());
  // One popup for each of the three drops, whatever command followed.
  EXPECT_EQ(popups, 3);
}

TEST_F(TreeDrops, PhotosOnAnAlbumNode) {
  PhxPane sourcePane(nullptr, &place.catalog, first);
  first->FindEntryByName("1.bmp")->SetMarked(true);
  // PhotoEffect looks for a marked picture among the pane's entries, so the pane has to be filled
  // before the drag.
  sourcePane.RefillFromAlbum();
  HGLOBAL block = MakeSelectedPicturesBlock(&sourcePane);
  auto* data = new PhxOleDataObject(FormatListEntries(kFormatsWithFiles), block);
  // The test's own reference, given back by the Release after the drop.
  data->AddRef();
  IDropTarget* target = Folders()->DropTarget();
  TreeDropHandler* handler = Handler();
  // 11 and 50 are OLE's default scroll inset and delay (DD_DEFSCROLLINSET, DD_DEFSCROLLDELAY).
  EXPECT_EQ(handler->ScrollInset(), 11);
  EXPECT_EQ(handler->ScrollDelay(), 50u);
  struct Step {
    const char* what;
    HTREEITEM over;
    DWORD keys, effect;
    const char* hint;
  } steps[] = {
      {"own album", Item(first->Id()), 0, DROPEFFECT_NONE, nullptr},
      {"a group", Item(work->Id()), 0, DROPEFFECT_NONE, nullptr},
      {"another folder album on the volume", Item(second->Id()), 0, DROPEFFECT_MOVE, " CTRL : ｺﾋﾟｰ "},
      {"the same with Ctrl", Item(second->Id()), MK_CONTROL, DROPEFFECT_COPY, " CTRL : ｺﾋﾟｰ "},
  };
  DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
  ASSERT_EQ(target->DragEnter(data, 0, PointOf(steps[0].over), &effect), S_OK);
  EXPECT_EQ(handler->SourcePane(), &sourcePane);
  // One DragEnter serves all steps, which shows that source_ lasts from one DragOver to the next.
  for (const Step& s : steps) {
    effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    ASSERT_EQ(target->DragOver(s.keys, PointOf(s.over), &effect), S_OK);
    // Edge scrolling may add its own bit to the effect, depending on where the row lies, so it is
    // masked out.
    EXPECT_EQ(effect & ~DROPEFFECT_SCROLL, s.effect) << s.what;
    EXPECT_STREQ(handler->Hint() ? handler->Hint() : "-", s.hint ? s.hint : "-") << s.what;
  }
  effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
  ASSERT_EQ(target->Drop(data, MK_CONTROL, PointOf(Item(second->Id())), &effect), S_OK);
  EXPECT_EQ(effect & ~DROPEFFECT_SCROLL, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_TRUE(listedNames.empty());
  EXPECT_NE(::GetFileAttributesA((secondFolder + "\\1.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  // The copy is checked twice: as a file in the folder and, after loading, as an entry of the
  // album.
  second->LoadItems();
  EXPECT_NE(second->FindEntryByName("1.bmp"), nullptr);
  EXPECT_EQ(handler->SourcePane(), nullptr);
  data->Release();

  // A block naming a pane that is not ours: no effect.
  HGLOBAL forged = MakeSelectedPicturesBlock(&sourcePane);
  // The address belongs to no live pane.
  static_cast<SelectedPicturesBlock*>(::GlobalLock(forged))->pane = reinterpret_cast<PhxPane*>(uintptr_t{0x5678});
  ::GlobalUnlock(forged);
  auto* foreign = new PhxOleDataObject(FormatListEntries(kFormatsWithFiles), forged);
  foreign->AddRef();
  effect = DROPEFFECT_MOVE;
  EXPECT_EQ(target->DragEnter(foreign, 0, PointOf(Item(second->Id())), &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  // The refused DragEnter left source_ null, so Drop fails at its first check and never reaches
  // the block.
  EXPECT_EQ(target->Drop(foreign, 0, PointOf(Item(second->Id())), &effect), E_FAIL);
  foreign->Release();
}

}  // namespace

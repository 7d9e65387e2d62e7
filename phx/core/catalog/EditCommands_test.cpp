// Undoable edits: every command undone and redone, hidden items skipped by the walks over
// what the user sees, and removed items deleted only when the command is dropped.
#include "phx/core/catalog/PhxCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

// An album window's pane: the album's shown entries, in its own order.
class FakePane : public EntryPane {
 public:
  explicit FakePane(PhxCategory* album) : album_(album) { Reload(); }
  PhxCategory* Album() const override { return album_; }
  int Count() const override { return static_cast<int>(order_.size()); }
  PhxItemInfo* At(int i) const override { return order_[static_cast<size_t>(i)]; }
  void SetAt(int i, PhxItemInfo* e) override { order_[static_cast<size_t>(i)] = e; }
  void Reload() override {
    if (failReload) throw std::runtime_error("window gone");
    std::set<PhxItemInfo*> shown;
    for (PhxItemInfo* e = album_->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (e->IsShown()) shown.insert(e);
    std::vector<PhxItemInfo*> next;
    for (PhxItemInfo* e : order_)
      if (shown.erase(e)) next.push_back(e);
    for (PhxItemInfo* e = album_->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (shown.count(e)) next.push_back(e);
    order_ = next;
  }
  void Mark(std::initializer_list<const char*> names) {
    for (PhxItemInfo* e : order_) e->SetMarked(false);
    for (const char* n : names) album_->FindEntryByName(n)->SetMarked(true);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (PhxItemInfo* e : order_) v.push_back(e->Record().name);
    return v;
  }
  bool failReload = false;

 private:
  PhxCategory* album_;
  std::vector<PhxItemInfo*> order_;
};

std::vector<std::string> AlbumNames(PhxCategory* album, bool shownOnly = false) {
  std::vector<std::string> v;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (!shownOnly || e->IsShown()) v.push_back(e->Record().name);
  return v;
}

using Names = std::vector<std::string>;

// What the tree pane was asked to do.
struct FakeTree : AlbumTreeView {
  void ShowAlbum(PhxCategory&) override { log.push_back("show album"); }
  void CloseAlbumWindow(PhxCategory&) override { log.push_back("close window"); }
  void OpenActiveAlbumWindow() override { log.push_back("open window"); }
  void RemoveGroupFromIndex(PhxGroup& g) override { log.push_back(std::string("-") + g.Name()); }
  void AddGroupToIndex(PhxGroup& g) override { log.push_back(std::string("+") + g.Name()); }
  std::vector<std::string> log;
};

bool VisitAll(PhxData*, PhxCategory*, void*) { return true; }
bool StopAtAny(PhxGroup*, PhxCategory*, void*) { return false; }
bool CollectShown(PhxCategory*, PhxItemInfo* e, void* context) {
  static_cast<Names*>(context)->push_back(e->Record().name);
  return true;
}
int ByName(const PhxItemInfo* a, const PhxItemInfo* b) { return std::strcmp(a->Record().name, b->Record().name); }

class EditCommands : public ::testing::Test {
 protected:
  EditCommands() : formats(catalogtest::ProgramFormats()) {
    folder = place.Folder("編集");
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
      catalogtest::WriteBmp24(folder + "\\" + n, 16, 16, [](int x, int) { return x * 0x010101u; });
    ClearCatalogReport();
  }
  // A folder album of a, b, c, d in that order.
  PhxCategory* FolderAlbum(PhxData& catalog) {
    PhxCategory* album = catalog.NewFolderAlbum("編集", folder.c_str(), nullptr);
    PhxItemInfo* order[] = {album->FindEntryByName("a.bmp"), album->FindEntryByName("b.bmp"),
                            album->FindEntryByName("c.bmp"), album->FindEntryByName("d.bmp")};
    album->ApplyOrder(order, 4);
    return album;
  }
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  std::string folder;
};

}  // namespace

TEST_F(EditCommands, MovePositionAndSortReachTheAlbumOnlyWhenDropped) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = FolderAlbum(catalog);
  FakePane pane(album);
  pane.Mark({"c.bmp", "d.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoMovePos(&pane, 0)));
  EXPECT_EQ(pane.Names(), (Names{"c.bmp", "d.bmp", "a.bmp", "b.bmp"}));
  EXPECT_EQ(AlbumNames(album), (Names{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
  for (int i = 0; i < 2; ++i) {
    catalog.Undo();
    EXPECT_EQ(pane.Names(), (Names{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
    EXPECT_FALSE(catalog.CanUndo());
    EXPECT_TRUE(catalog.CanRedo());
    catalog.Redo();
    EXPECT_EQ(pane.Names(), (Names{"c.bmp", "d.bmp", "a.bmp", "b.bmp"}));
  }
  // A position past the unmarked entries appends in selection order.
  pane.Mark({"c.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoMovePos(&pane, 9)));
  EXPECT_EQ(AlbumNames(album), (Names{"c.bmp", "d.bmp", "a.bmp", "b.bmp"}));  // the first one dropped
  EXPECT_EQ(pane.Names(), (Names{"d.bmp", "a.bmp", "b.bmp", "c.bmp"}));
  // Nothing moved: no command.
  pane.Mark({"c.bmp"});
  EXPECT_FALSE(KeepCommand(catalog, new ItemInfoMovePos(&pane, 9)));
  ASSERT_NE(catalog.LastCommand(), nullptr);

  // Sorting (the album sorts downwards) is undone, and a new edit then keeps the order.
  album->SetSortDirection(1);
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoSort(&pane, ByName)));
  EXPECT_EQ(pane.Names(), (Names{"d.bmp", "c.bmp", "b.bmp", "a.bmp"}));
  catalog.Undo();
  EXPECT_EQ(pane.Names(), (Names{"d.bmp", "a.bmp", "b.bmp", "c.bmp"}));
  catalog.SetLastCommand(nullptr);
  EXPECT_EQ(AlbumNames(album), (Names{"d.bmp", "a.bmp", "b.bmp", "c.bmp"}));
  album->SetSortDirection(0);
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoSort(&pane, ByName)));
  catalog.SetLastCommand(nullptr);
  EXPECT_EQ(AlbumNames(album), (Names{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
}

TEST_F(EditCommands, RemovedEntriesAreHiddenFromEveryWalkUntilDropped) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = FolderAlbum(catalog);
  FakePane pane(album);
  pane.Mark({"b.bmp", "d.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoRemove(&pane)));
  EXPECT_EQ(pane.Names(), (Names{"a.bmp", "c.bmp"}));
  EXPECT_EQ(album->Items().Count(), 4);
  Names walked;
  album->FindItemIf(CollectShown, nullptr, &walked);
  EXPECT_EQ(walked, (Names{"a.bmp", "c.bmp"}));
  catalog.Undo();
  EXPECT_EQ(pane.Names(), (Names{"a.bmp", "c.bmp", "b.bmp", "d.bmp"}));
  catalog.Redo();
  EXPECT_EQ(pane.Names(), (Names{"a.bmp", "c.bmp"}));
  album->SetChanged(false);
  catalog.SetLastCommand(nullptr);
  EXPECT_EQ(AlbumNames(album), (Names{"a.bmp", "c.bmp"}));
  EXPECT_TRUE(album->IsChanged());
  // Undone and dropped: nothing is deleted.
  pane.Mark({"a.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoRemove(&pane)));
  catalog.Undo();
  catalog.SetLastCommand(nullptr);
  EXPECT_EQ(AlbumNames(album, true), (Names{"a.bmp", "c.bmp"}));
  // No marked entry: no command.
  pane.Mark({});
  EXPECT_FALSE(KeepCommand(catalog, new ItemInfoRemove(&pane)));
}

// A rescan never deletes an entry that a kept removal holds: the removal is finished
// first, so the entry is deleted once.
TEST_F(EditCommands, RescanFinishesAKeptRemovalBeforeDeletingEntries) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = FolderAlbum(catalog);
  FakePane pane(album);
  pane.Mark({"a.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoRemove(&pane)));
  DeleteFileA((folder + "\\a.bmp").c_str());
  EXPECT_TRUE(album->Rescan(nullptr, nullptr, nullptr));
  EXPECT_EQ(catalog.LastCommand(), nullptr);
  EXPECT_EQ(AlbumNames(album), (Names{"b.bmp", "c.bmp", "d.bmp"}));
  ASSERT_TRUE(album->SaveItems());
  album->LoadItems();
  EXPECT_EQ(AlbumNames(album), (Names{"b.bmp", "c.bmp", "d.bmp"}));
}

TEST_F(EditCommands, CopiesAndMovesIntoAReferenceAlbum) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = FolderAlbum(catalog);
  PhxCategory* reference = catalog.NewReferenceAlbum();
  FakePane source(album), target(reference);

  source.Mark({"a.bmp", "b.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoCopy(&source, &target)));
  EXPECT_EQ(target.Names(), (Names{"a.bmp", "b.bmp"}));
  // A picture the target already shows fails alone and is listed.
  source.Mark({"a.bmp"});
  AlbumErrorList errors;
  EXPECT_FALSE(KeepCommand(catalog, new ItemInfoCopy(&source, &target, &errors)));
  EXPECT_EQ(errors.Title(), "以下の画像がｺﾋﾟｰできませんでした。");
  EXPECT_EQ(errors.ColumnHeading(), "画像名");
  EXPECT_EQ(errors.Items(), (Names{"a.bmp"}));
  EXPECT_NE(errors.Lines()[0].find(LoadMessageText(kMsgFileRegistered)), std::string::npos);
  // Undone, the copies are hidden; a new copy of a is allowed, and dropping the undone
  // command deletes its copies.
  catalog.Undo();
  EXPECT_TRUE(target.Names().empty());
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoCopy(&source, &target)));
  EXPECT_EQ(AlbumNames(reference), (Names{"a.bmp"}));
  EXPECT_EQ(target.Names(), (Names{"a.bmp"}));

  // A move hides the sources and shows the copies; undo and redo exchange them.
  source.Mark({"c.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoMove(&source, &target)));
  EXPECT_EQ(source.Names(), (Names{"a.bmp", "b.bmp", "d.bmp"}));
  EXPECT_EQ(target.Names(), (Names{"a.bmp", "c.bmp"}));
  catalog.Undo();
  EXPECT_EQ(source.Names(), (Names{"a.bmp", "b.bmp", "d.bmp", "c.bmp"}));
  EXPECT_EQ(target.Names(), (Names{"a.bmp"}));
  catalog.Redo();
  EXPECT_EQ(target.Names(), (Names{"a.bmp", "c.bmp"}));
  catalog.SetLastCommand(nullptr);
  EXPECT_EQ(AlbumNames(album), (Names{"a.bmp", "b.bmp", "d.bmp"}));
  EXPECT_EQ(AlbumNames(reference), (Names{"a.bmp", "c.bmp"}));
}

// An undo whose window fails to reload part-way still exchanges both sides whole: no
// picture is shown in both albums, none in neither.
TEST_F(EditCommands, UndoFailingPartWayLeavesBothAlbumsConsistent) {
  PhxData catalog(place.Folders(), formats.get());
  PhxCategory* album = FolderAlbum(catalog);
  PhxCategory* reference = catalog.NewReferenceAlbum();
  FakePane source(album), target(reference);
  source.Mark({"b.bmp", "c.bmp"});
  ASSERT_TRUE(KeepCommand(catalog, new ItemInfoMove(&source, &target)));
  source.failReload = true;
  catalog.Undo();
  EXPECT_TRUE(catalog.CanRedo());
  EXPECT_EQ(AlbumNames(album, true), (Names{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
  EXPECT_TRUE(AlbumNames(reference, true).empty());
  source.failReload = false;
  target.failReload = true;
  catalog.Redo();
  EXPECT_TRUE(catalog.CanUndo());
  EXPECT_EQ(AlbumNames(album, true), (Names{"a.bmp", "d.bmp"}));
  EXPECT_EQ(AlbumNames(reference, true), (Names{"b.bmp", "c.bmp"}));
  target.failReload = false;
  catalog.SetLastCommand(nullptr);
  EXPECT_EQ(AlbumNames(album), (Names{"a.bmp", "d.bmp"}));
}

TEST_F(EditCommands, AlbumRenameRemoveAndMove) {
  FakeTree tree;
  std::string indexFile;
  {
    PhxData catalog(place.Folders(), formats.get());
    PhxCategory* album = FolderAlbum(catalog);
    PhxCategory* other = catalog.NewReferenceAlbum();
    // Renaming: to the present name makes nothing and keeps the kept command.
    ASSERT_TRUE(KeepCommand(catalog, new CategoryRename(&tree, album, "新しい名前")));
    PhxCommand* kept = catalog.LastCommand();
    EXPECT_FALSE(KeepCommand(catalog, new CategoryRename(&tree, album, "新しい名前")));
    EXPECT_EQ(catalog.LastCommand(), kept);
    catalog.Undo();
    EXPECT_STREQ(album->Name(), "編集");
    catalog.Redo();
    EXPECT_STREQ(album->Name(), "新しい名前");

    // Moving between user groups and back.
    PhxGroup* one = catalog.GetOrAddGroup(catalog.Root(), "一");
    PhxGroup* two = catalog.GetOrAddGroup(catalog.Root(), "二");
    album->SetGroupId(one->Id());
    ASSERT_TRUE(KeepCommand(catalog, new CategoryMove(&tree, album, two, 3)));
    EXPECT_EQ(album->GetGroup(), two);
    catalog.Undo();
    EXPECT_EQ(album->GetGroup(), one);
    EXPECT_EQ(album->Record().orderKey, 3);
    catalog.Redo();
    EXPECT_EQ(album->GetGroup(), two);

    // Removing hides the album from the catalog's walks until the command is dropped.
    ASSERT_TRUE(album->SaveItems() || !album->IsChanged());
    album->SetChanged(true);
    ASSERT_TRUE(album->SaveItems());
    indexFile = album->GetItemFilePath();
    tree.log.clear();
    ASSERT_TRUE(KeepCommand(catalog, new CategoryRemove(&tree, album)));
    EXPECT_EQ(tree.log, (Names{"close window"}));
    EXPECT_EQ(catalog.FindAlbumIf(VisitAll, nullptr), nullptr);
    EXPECT_EQ(two->CountAlbums(false), 0);
    EXPECT_EQ(two->FindAlbumIf(StopAtAny, nullptr), nullptr);
    catalog.Undo();
    EXPECT_EQ(tree.log, (Names{"close window", "show album", "open window"}));
    EXPECT_EQ(two->CountAlbums(false), 1);
    catalog.Redo();
    EXPECT_EQ(two->CountAlbums(false), 0);
    // Removing another album later deletes nothing of the first.
    EXPECT_NE(catalog.FindAlbum(other->Id()), nullptr);
    // Quitting with the removal kept deletes the album and its index file.
  }
  EXPECT_EQ(GetFileAttributesA(indexFile.c_str()), INVALID_FILE_ATTRIBUTES);
  PhxData again(place.Folders(), formats.get());
  EXPECT_EQ(again.Albums().Count(), 1);
}

TEST_F(EditCommands, GroupRenameRemoveAndMove) {
  FakeTree tree;
  PhxData catalog(place.Folders(), formats.get());
  PhxGroup* one = catalog.GetOrAddGroup(catalog.Root(), "一");
  PhxGroup* two = catalog.GetOrAddGroup(catalog.Root(), "二");
  PhxCategory* album = FolderAlbum(catalog);
  album->SetGroupId(one->Id());

  // Fixed groups are neither renamed nor removed.
  EXPECT_FALSE(KeepCommand(catalog, new GroupRename(&tree, catalog.Root(), "x")));
  EXPECT_FALSE(KeepCommand(catalog, new GroupRemove(&tree, catalog.Root())));

  ASSERT_TRUE(KeepCommand(catalog, new GroupRename(&tree, one, "壱")));
  EXPECT_STREQ(one->Name(), "壱");
  EXPECT_EQ(tree.log, (Names{"-一", "+壱"}));
  catalog.Undo();
  EXPECT_STREQ(one->Name(), "一");
  catalog.Redo();
  EXPECT_STREQ(one->Name(), "壱");
  // Renaming back fails while a sibling holds the old name: the command keeps its state.
  PhxGroup* taken = catalog.GetOrAddGroup(catalog.Root(), "一");
  catalog.Undo();
  EXPECT_STREQ(one->Name(), "壱");
  EXPECT_TRUE(catalog.CanUndo());
  EXPECT_EQ(LastCatalogReportId(), static_cast<unsigned>(kMsgGroupNameTaken));
  catalog.RemoveGroup(taken);
  catalog.Undo();
  EXPECT_STREQ(one->Name(), "一");

  ASSERT_TRUE(KeepCommand(catalog, new GroupMove(&tree, two, one, 5)));
  EXPECT_EQ(two->ParentGroup(), one);
  catalog.Undo();
  EXPECT_EQ(two->ParentGroup(), catalog.Root());
  catalog.Redo();
  EXPECT_EQ(two->ParentGroup(), one);

  // Removing hides the group with its albums from the walks.
  ASSERT_TRUE(KeepCommand(catalog, new GroupRemove(&tree, one)));
  EXPECT_EQ(catalog.Root()->CountAlbums(true), 0);
  EXPECT_EQ(catalog.Root()->FindAlbumIfDeep(StopAtAny, true, nullptr), nullptr);
  EXPECT_FALSE(album->IsShown());
  catalog.Undo();
  EXPECT_EQ(catalog.Root()->CountAlbums(true), 1);
  catalog.Redo();
  const uint32_t id = one->Id();
  const int32_t albumId = album->Id();
  catalog.SetLastCommand(nullptr);
  EXPECT_EQ(catalog.FindGroup(id), nullptr);
  EXPECT_EQ(catalog.FindAlbum(albumId), nullptr);
}

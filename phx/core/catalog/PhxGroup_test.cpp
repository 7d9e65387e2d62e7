/*
 * Checks how catalog groups get ids and names, nest, move, and find their albums. The tests build
 * small trees, mostly through GetOrAddChild, under the folder root or the album-tree root, and the
 * tree owns what they make. IdOf turns a refused call into the id it threw, with 0 for a call that
 * went through. The last test also saves its catalog and opens a second one on the same folders to
 * compare what was read back.
 */
#include "phx/core/catalog/PhxGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "albumbase/PhxException.h"

using catalogtest::IdOf;

namespace {

class GroupTest : public ::testing::Test {
 protected:
  // Declared before the catalog because members are initialized in this order and the catalog is
  // built from the place's folders; destruction runs in reverse, so the catalog goes first.
  catalogtest::CatalogPlace place;
  PhxData catalog{place.Folders()};
};

}  // namespace

TEST_F(GroupTest, FixedRootsAndUserIds) {
  PhxGroup* root = catalog.Root();
  EXPECT_EQ(root->Id(), 0x100000u);
  EXPECT_STREQ(root->Name(), "ﾌｫﾙﾀﾞ");
  EXPECT_EQ(catalog.AlbumTreeRoot()->Id(), 0x100005u);
  EXPECT_EQ(catalog.AlbumTreeRoot()->ParentGroup(), root);
  EXPECT_EQ(catalog.AlbumTreeRoot()->Record().flags & kGroupAlbumTree, kGroupAlbumTree);
  // NewKey reserves nothing: the same id is still free for the group made next.
  EXPECT_EQ(catalog.GroupHash().NewKey(), 0x200000);
  PhxGroup* a = root->GetOrAddChild("A");
  PhxGroup* b = root->GetOrAddChild("B");
  EXPECT_EQ(a->Id(), 0x200000u);
  EXPECT_EQ(b->Id(), 0x200001u);
  EXPECT_EQ(root->GetOrAddChild("A"), a);
  // Deleting A leaves a gap below B's 0x200001, and the next key fills that gap instead of going
  // on to 0x200002.
  delete a;
  EXPECT_EQ(catalog.GroupHash().NewKey(), 0x200000);
  EXPECT_EQ(catalog.FindGroup(0x200001), b);
  EXPECT_EQ(catalog.FindGroup(0x200000), nullptr);
}

TEST_F(GroupTest, DefaultNamesTakeTheFirstFreeNumber) {
  PhxGroup* root = catalog.Root();
  root->GetOrAddChild("ｸﾞﾙｰﾌﾟ1");
  root->GetOrAddChild("ｸﾞﾙｰﾌﾟ3");
  PhxGroup* g = new PhxGroup(&catalog, root, static_cast<const char*>(nullptr));
  EXPECT_STREQ(g->Name(), "ｸﾞﾙｰﾌﾟ2");
}

TEST_F(GroupTest, PathsIdsAndInheritedTreeFlag) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("A");
  PhxGroup* b = a->GetOrAddChild("表");
  // The first element is the count, not an id; the root itself is left out, so a direct child
  // gives 1 and its own id.
  EXPECT_EQ(a->GetIdPath(), (std::vector<uint32_t>{1, a->Id()}));
  EXPECT_EQ(b->GetIdPath(), (std::vector<uint32_t>{2, a->Id(), b->Id()}));
  EXPECT_EQ(b->GetPathText(), "A\\表\\");
  EXPECT_EQ(catalog.Root()->GetPathText(), "");
  EXPECT_EQ(b->Record().flags & kGroupAlbumTree, 0u);
  PhxGroup* r = catalog.AlbumTreeRoot()->GetOrAddChild("R");
  EXPECT_EQ(r->Record().flags & kGroupAlbumTree, kGroupAlbumTree);
}

TEST_F(GroupTest, RenameRules) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("A");
  catalog.Root()->GetOrAddChild("B");
  EXPECT_EQ(IdOf([&] { a->Rename("x\\y"); }), 12824u);
  EXPECT_EQ(IdOf([&] { a->Rename("B"); }), 12823u);
  // A group's own name is no clash, so the sibling check has to leave out the group being renamed.
  EXPECT_EQ(IdOf([&] { a->Rename("A"); }), 0u);
  EXPECT_EQ(IdOf([&] { a->Rename("表ソ能"); }), 0u);  // trail bytes 0x5C are no separators
  EXPECT_STREQ(a->Name(), "表ソ能");
  a->Rename("");
  EXPECT_STREQ(a->Name(), "表ソ能");
}

// Names are kept to 255 bytes: a longer one names the group that holds its first 255.
TEST_F(GroupTest, LongNamesFindTheGroupTheyWereStoredAs) {
  PhxGroup* root = catalog.Root();
  // The first 表 would take bytes 255 and 256, so it is dropped whole and 254 bytes are stored.
  const std::string longName = std::string(254, 'a') + "表表表";  // cut inside no character
  PhxGroup* g = root->GetOrAddChild(longName.c_str());
  EXPECT_EQ(std::string(g->Name()), std::string(254, 'a'));
  EXPECT_EQ(root->GetOrAddChild(longName.c_str()), g);
  EXPECT_EQ(catalog.GetOrAddGroupPath(longName.c_str()), g);
  PhxGroup* other = root->GetOrAddChild("other");
  // The single-byte b ends exactly at byte 255, so it is kept and the name differs from g's.
  EXPECT_EQ(IdOf([&] { other->Rename((std::string(254, 'a') + "b").c_str()); }), 0u);
  EXPECT_STREQ(other->Name(), (std::string(254, 'a') + "b").c_str());
  // The clash shows only once the new name is cut as it would be stored, to the 254 letters g
  // already has.
  EXPECT_EQ(IdOf([&] { other->Rename(longName.c_str()); }), 12823u);
  EXPECT_EQ(IdOf([&] { g->Rename(longName.c_str()); }), 0u);  // its own name
}

TEST_F(GroupTest, NameListSplitsOnSingleByteBackslashes) {
  PhxGroup::NameList names("\\A\\\\表ソ\\B\\");
  std::vector<std::string> got;
  while (const char* n = names.Next()) got.push_back(n);
  EXPECT_EQ(got, (std::vector<std::string>{"A", "表ソ", "B"}));
  PhxGroup::NameList none(nullptr);
  EXPECT_EQ(none.Next(), nullptr);
}

TEST_F(GroupTest, ExpandedStateOfFixedGroupsGoesToTheMask) {
  // The mask is reached without a catalog, so a new fixture does not reset it; it is cleared here
  // first.
  FixedGroupExpandedMask() = 0;
  catalog.AlbumTreeRoot()->SetExpanded(true);
  EXPECT_EQ(FixedGroupExpandedMask(), 0x02u);
  catalog.AlbumTreeRoot()->SetExpanded(false);
  EXPECT_EQ(FixedGroupExpandedMask(), 0u);
}

TEST_F(GroupTest, AlbumsOfAGroupAreFoundByWalkingTheCatalog) {
  PhxGroup* a = catalog.Root()->GetOrAddChild("A");
  PhxGroup* b = a->GetOrAddChild("B");
  const std::string folder = place.Folder("f");
  PhxCategory* inA = catalog.NewFolderAlbum("inA", folder.c_str(), nullptr);
  inA->SetGroupId(a->Id());
  PhxCategory* inB = catalog.NewFolderAlbum("inB", folder.c_str(), nullptr);
  inB->SetGroupId(b->Id());
  PhxCategory* refInB = catalog.NewReferenceAlbum();
  refInB->SetGroupId(b->Id());
  EXPECT_EQ(a->CountAlbums(false), 1);
  EXPECT_EQ(a->CountAlbums(true), 3);
  // The reference album does not count here, since A lies in the folder tree: inA and inB make 2
  // of the 3.
  EXPECT_EQ(a->CountAlbumsOfKind(true), 2);
  // Predicates work in reverse: true walks on, false stops at the match. The lambda captures
  // nothing so that it converts to a plain function pointer, and the wanted name travels through
  // the context.
  auto named = [](PhxGroup*, PhxCategory* album, void* name) {
    return std::string(album->Name()) != static_cast<const char*>(name);
  };
  char wanted[] = "inB";
  EXPECT_EQ(a->FindAlbumIf(named, wanted), nullptr);
  EXPECT_EQ(a->FindAlbumIfDeep(named, true, wanted), inB);
  auto notB = [](PhxGroup* g, void*) { return std::string(g->Name()) != "B"; };
  EXPECT_EQ(catalog.Root()->FindGroupIf(notB, false, nullptr), nullptr);
  EXPECT_EQ(catalog.Root()->FindGroupIf(notB, true, nullptr), b);
  // A disabled group hides its albums and those below it.
  EXPECT_TRUE(inB->IsShown());
  // Only A's own flag changes; B and its album are hidden because the check follows the parents.
  a->SetEnabled(false);
  EXPECT_FALSE(b->IsEnabledChain());
  EXPECT_FALSE(inB->IsShown());
  a->SetEnabled(true);
  EXPECT_EQ(catalog.GetDefaultGroup(*refInB), catalog.AlbumTreeRoot());
}

// Groups nest no deeper than a catalog file can hold: making or moving one deeper is
// refused, and the deepest tree that can be made is read back whole.
TEST_F(GroupTest, GroupsNestNoDeeperThanTheCatalogFileHolds) {
  struct Tree {
    const char* what;
    PhxGroup* root;
  } trees[] = {{"folder tree", catalog.Root()}, {"album tree", catalog.AlbumTreeRoot()}};
  std::vector<uint32_t> deepest;
  for (const Tree& t : trees) {
    PhxGroup* g = t.root;
    // Each g has a different parent, so every step makes a new group, and the loop ends on level
    // 512.
    for (int level = 1; level <= PhxGroup::kMaxDepth; ++level) g = g->GetOrAddChild("g");
    EXPECT_EQ(g->Depth(), PhxGroup::kMaxDepth) << t.what;
    const int32_t freeKey = catalog.GroupHash().NewKey();
    EXPECT_EQ(IdOf([&] { g->GetOrAddChild("too deep"); }), 12864u) << t.what;
    EXPECT_EQ(IdOf([&] { new PhxGroup(&catalog, g, nullptr); }), 12864u) << t.what;
    EXPECT_EQ(g->ChildCount(), 0) << t.what;
    EXPECT_EQ(catalog.GroupHash().NewKey(), freeKey) << t.what;  // the id taken is given back
    deepest.push_back(g->Id());
    // Moving: a group with one child fits under level 510, not under level 511.
    PhxGroup* moved = t.root->GetOrAddChild("moved");
    moved->GetOrAddChild("child");
    PhxGroup* level511 = g->ParentGroup();
    PhxGroup* level510 = level511->ParentGroup();
    // The moved subtree has two levels: 511 + 2 = 513 is over the limit of 512, while 510 + 2 just
    // reaches it.
    EXPECT_EQ(IdOf([&] { moved->MoveTo(level511); }), 12865u) << t.what;
    EXPECT_EQ(moved->ParentGroup(), t.root) << t.what;
    EXPECT_EQ(IdOf([&] { moved->MoveTo(level510); }), 0u) << t.what;
    EXPECT_EQ(moved->ParentGroup(), level510) << t.what;
    EXPECT_EQ(moved->ChildGroup(0)->Depth(), PhxGroup::kMaxDepth) << t.what;
    // Never into its own subtree.
    EXPECT_EQ(IdOf([&] { moved->MoveTo(moved->ChildGroup(0)); }), 32767u) << t.what;
  }
  catalog.SaveCatalog();
  PhxData back(place.Folders());
  EXPECT_FALSE(back.ReadFailed());
  // Groups are looked up by id because the pointers above belong to the first catalog, while ids
  // are kept in the file.
  for (uint32_t id : deepest) {
    ASSERT_NE(back.FindGroup(id), nullptr);
    EXPECT_EQ(back.FindGroup(id)->Depth(), PhxGroup::kMaxDepth);
  }
}

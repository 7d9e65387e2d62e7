/*
 * Checks the group tree of a catalog: ids, names, paths, the tree flag and the expanded state. The
 * fixture builds a fresh catalog for each test, so user ids start again at 0x200000. Tests reach
 * groups through the catalog's fixed roots and add children by name, then compare ids, paths or
 * the message id of a refused rename.
 */
#include "phx/core/PhxGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/core/CatalogTestSupport.h"
#include "phx/core/PhxException.h"

using catalogtest::IdOf;

namespace {

class GroupTest : public ::testing::Test {
 protected:
  // Must stay before catalog: members are built in this order, and catalog takes its folders from
  // place.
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
  EXPECT_EQ(catalog.GroupHash().NewKey(), 0x200000);
  PhxGroup* a = root->GetOrAddChild("A");
  PhxGroup* b = root->GetOrAddChild("B");
  EXPECT_EQ(a->Id(), 0x200000u);
  EXPECT_EQ(b->Id(), 0x200001u);
  EXPECT_EQ(root->GetOrAddChild("A"), a);
  delete a;
  // Deleting A frees 0x200000, and the next key is that gap rather than 0x200002; B keeps
  // 0x200001.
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
  // The first number is the count of ids that follow, 1 for A and 2 for its child; the root itself
  // is left out.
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
  // A sibling already has this name, which gives 12823; the group's own current name, tried next,
  // is no clash and gives 0.
  EXPECT_EQ(IdOf([&] { a->Rename("B"); }), 12823u);
  EXPECT_EQ(IdOf([&] { a->Rename("A"); }), 0u);
  EXPECT_EQ(IdOf([&] { a->Rename("表ソ能"); }), 0u);  // trail bytes 0x5C are no separators
  EXPECT_STREQ(a->Name(), "表ソ能");
  a->Rename("");
  EXPECT_STREQ(a->Name(), "表ソ能");
}

TEST_F(GroupTest, NameListSplitsOnSingleByteBackslashes) {
  // Leading, doubled and trailing separators give no empty names, and the 0x5C trail bytes of 表
  // and ソ do not split.
  PhxGroup::NameList names("\\A\\\\表ソ\\B\\");
  std::vector<std::string> got;
  while (const char* n = names.Next()) got.push_back(n);
  EXPECT_EQ(got, (std::vector<std::string>{"A", "表ソ", "B"}));
  PhxGroup::NameList none(nullptr);
  EXPECT_EQ(none.Next(), nullptr);
}

TEST_F(GroupTest, ExpandedStateOfFixedGroupsGoesToTheMask) {
  // The mask is reached without the catalog, so a fresh fixture does not reset it.
  FixedGroupExpandedMask() = 0;
  catalog.AlbumTreeRoot()->SetExpanded(true);
  EXPECT_EQ(FixedGroupExpandedMask(), 0x02u);
  catalog.AlbumTreeRoot()->SetExpanded(false);
  EXPECT_EQ(FixedGroupExpandedMask(), 0u);
}

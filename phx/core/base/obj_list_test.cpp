/*
 * Checks the owning list through items that log their destruction, and tree_node through small
 * parent and child trees. List items are made with new, because the list deletes whatever it still
 * holds when it ends. The log is shared, so tests that read it clear it first.
 */
#include "phx/core/base/obj_list.h"
#include "phx/core/base/tree_node.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> gDestroyed;

struct Item : obj_list_item {
  Item(obj_list_base* list, int v) : obj_list_item(list), value(v) {}
  ~Item() override {
    // The list is still valid while its items are destroyed.
    if (Owner()) {
      // The base destructor unlinks only after this body has run, so the count still includes this
      // item.
      EXPECT_GT(Owner()->Count(), 0);
    }
    gDestroyed.push_back(value);
  }
  int value;
};

}  // namespace

TEST(ObjList, ItemsAppendThemselvesAndAtWalksFromTheCursor) {
  obj_list<Item> list;
  for (int i = 0; i < 5; ++i) new Item(&list, i);
  ASSERT_EQ(list.Count(), 5);
  // Going 2, 4, 3, 0 makes the cursor skip ahead, then walk back over the previous links.
  for (int i : {0, 1, 2, 4, 3, 0}) EXPECT_EQ(list.At(i)->value, i);
  EXPECT_EQ(list.At(5), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
}

TEST(ObjList, AtOnEmptyListGivesNone) {
  obj_list<Item> list;
  EXPECT_EQ(list.At(0), nullptr);
}

TEST(ObjList, DestroyingTheListDeletesFrontToBack) {
  gDestroyed.clear();
  {
    obj_list<Item> list;
    for (int i = 0; i < 4; ++i) new Item(&list, i);
  }
  EXPECT_EQ(gDestroyed, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ObjList, TakeThenStepWalkMayDeleteEachItem) {
  gDestroyed.clear();
  obj_list<Item> list;
  for (int i = 0; i < 4; ++i) new Item(&list, i);
  obj_list_cursor cur = list.Begin();
  while (obj_list_item* taken = cur.current) {
    // Step before the delete: unlinking clears the item's next link. cur is a separate copy, so
    // the list resetting its own cursor does not disturb it.
    cur.StepNext();
    delete taken;
  }
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(gDestroyed, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ObjList, UnlinkAndPrependKeepIndexesRight) {
  obj_list<Item> list;
  Item* items[4];
  for (int i = 0; i < 4; ++i) items[i] = new Item(&list, i);
  EXPECT_EQ(list.At(2)->value, 2);  // cursor now on item 2
  list.Unlink(items[2]);
  EXPECT_EQ(items[2]->Next(), nullptr);
  EXPECT_EQ(items[2]->Owner(), nullptr);
  EXPECT_EQ(list.Count(), 3);
  // Unlink sent the cursor back to the front, so index 2 is counted afresh over 0, 1, 3.
  EXPECT_EQ(list.At(2)->value, 3);
  // Works only because Unlink cleared the owner: Link ignores an item that has one. The order
  // becomes 2, 0, 1, 3.
  list.Prepend(items[2]);
  EXPECT_EQ(list.At(0)->value, 2);
  EXPECT_EQ(list.At(3)->value, 3);
  EXPECT_EQ(list.Last()->value, 3);
}

namespace {
struct Node : tree_node {
  explicit Node(tree_node* parent) : tree_node(parent) {}
};
}  // namespace

TEST(TreeNode, ChildrenInOrderAndReparenting) {
  Node root(nullptr), other(nullptr);
  Node a(&root), b(&root), c(&root);
  ASSERT_EQ(root.ChildCount(), 3);
  EXPECT_EQ(root.Child(2), &c);
  EXPECT_EQ(root.Child(0), &a);
  EXPECT_EQ(root.Child(3), nullptr);
  EXPECT_EQ(root.Child(-1), nullptr);
  b.SetParent(&other);
  EXPECT_EQ(root.ChildCount(), 2);
  // With b gone, c moves from index 2 to 1.
  EXPECT_EQ(root.Child(1), &c);
  EXPECT_EQ(a.NextSibling(), &c);
  EXPECT_EQ(other.Child(0), &b);
  b.SetParent(&other);  // same parent: nothing
  EXPECT_EQ(other.ChildCount(), 1);
  EXPECT_EQ(other.Child(1), nullptr);
}

TEST(TreeNode, DestroyLeavesTheParentAndKeepsChildren) {
  Node root(nullptr);
  Node* mid = new Node(&root);
  // A stack object, so deleting mid must not delete it.
  Node leaf(mid);
  delete mid;  // the class built on tree_node decides about children; the base leaves them
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_EQ(root.Child(0), nullptr);
  leaf.SetParent(nullptr);
}

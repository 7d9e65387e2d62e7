#include "framework/RItemList.h"

#include <gtest/gtest.h>

namespace {

struct Item : RListLinks<Item> {
  int id = 0;
};

TEST(RItemList, EmptyAnswersNull) {
  RItemList<Item> list;
  EXPECT_EQ(nullptr, list.At(0));
  EXPECT_TRUE(list.CursorValid());
}

TEST(RItemList, WalkMatchesDirectAccess) {
  Item items[3];
  RItemList<Item> list;
  for (int i = 0; i < 3; ++i) {
    items[i].id = i;
    list.Append(&items[i]);
  }
  const int walk[] = {0, 1, 2, 0, 2, 1};
  for (int i : walk) EXPECT_EQ(&items[i], list.At(i));
}

// A walk past the end used to leave the cursor on no item, so the next call dereferenced
// nothing; it now answers null and the cursor stays on an item.
TEST(RItemList, PastTheEndKeepsCursor) {
  Item items[2];
  RItemList<Item> list;
  list.Append(&items[0]);
  list.Append(&items[1]);
  EXPECT_EQ(&items[1], list.At(1));
  EXPECT_EQ(nullptr, list.At(2));
  EXPECT_EQ(nullptr, list.At(7));
  EXPECT_EQ(nullptr, list.At(-1));
  EXPECT_TRUE(list.CursorValid());
  EXPECT_EQ(&items[0], list.At(0));
  EXPECT_EQ(&items[1], list.At(1));
}

TEST(RItemList, RemoveAndFront) {
  Item items[3];
  RItemList<Item> list;
  for (auto& it : items) list.Append(&it);
  list.MoveToFront(&items[2]);
  EXPECT_EQ(&items[2], list.First());
  EXPECT_EQ(&items[1], list.Last());
  EXPECT_TRUE(list.Remove(&items[0]));
  EXPECT_FALSE(list.Remove(&items[0]));
  EXPECT_EQ(2, list.Count());
  EXPECT_EQ(&items[1], list.At(1));
  EXPECT_TRUE(list.CursorValid());
}

}  // namespace

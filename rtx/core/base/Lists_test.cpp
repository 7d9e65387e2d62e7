/*
 * Exercises the intrusive list from both ends, then the cursor's limits and auto_store's restoring
 * of a variable. Forward and Backward turn a list into plain values, so that each order can be
 * compared as a whole.
 */
#include "rtx/core/base/Lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtx/core/base/AutoStore.h"

namespace {

struct Item : list_item {
  explicit Item(int v) : value(v) {}
  int value;
};

std::vector<int> Forward(list_base& list) {
  std::vector<int> out;
  ListCursor c{&list, list.First()};
  // The downcast holds because these tests link nothing but Item objects.
  for (list_item* i = c.current; i; i = ListCursorNext(&c)) out.push_back(static_cast<Item*>(i)->value);
  return out;
}

// Follows the prev links alone, so a broken back link shows even when Forward is right.
std::vector<int> Backward(list_base& list) {
  std::vector<int> out;
  ListCursor c{&list, list.Last()};
  for (list_item* i = c.current; i; i = ListCursorPrev(&c)) out.push_back(static_cast<Item*>(i)->value);
  return out;
}

TEST(Lists, LinkingInEveryPlace) {
  list_base list;
  Item a(1), b(2), c(3), d(4), e(5), f(6);
  // The order grows as 2; 1 2; 1 2 4; 1 2 3 4; 1 2 3 4 5; then 6 goes in front.
  list.Append(&b);
  list.Prepend(&a);
  list.Append(&d);
  list.InsertBefore(&d, &c);
  list.InsertAfter(&d, &e);
  list.InsertBefore(nullptr, &f);  // null position: first
  EXPECT_EQ(Forward(list), (std::vector<int>{6, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Backward(list), (std::vector<int>{5, 4, 3, 2, 1, 6}));
  EXPECT_EQ(list.Count(), 6);

  // The removals cover the first item, the last and one in the middle, each of which repairs
  // different links.
  EXPECT_EQ(list.Remove(&f), &f);
  EXPECT_EQ(f.next, nullptr);
  EXPECT_EQ(f.prev, nullptr);
  list.Remove(&e);
  list.Remove(&c);
  // Linking f a second time works because Remove cleared its old links.
  list.InsertAfter(nullptr, &f);  // null position: last
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 4, 6}));
  EXPECT_EQ(Backward(list), (std::vector<int>{6, 4, 2, 1}));
  EXPECT_EQ(list.Count(), 4);
}

TEST(Lists, RemovingTheOnlyItemEmptiesTheList) {
  list_base list;
  Item a(1);
  list.Append(&a);
  list.Remove(&a);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
}

TEST(Lists, CursorStopsAtTheEndsAndStaysNull) {
  list_base list;
  Item a(1), b(2), c(3);
  list.Append(&a);
  list.Append(&b);
  list.Append(&c);
  ListCursor cursor{&list, list.First()};
  EXPECT_EQ(ListCursorNext(&cursor), &b);
  EXPECT_EQ(ListCursorNext(&cursor), &c);
  EXPECT_EQ(ListCursorNext(&cursor), nullptr);
  EXPECT_EQ(ListCursorNext(&cursor), nullptr);
  // Once past the end the cursor has lost its place, so stepping back does not return to c.
  EXPECT_EQ(ListCursorPrev(&cursor), nullptr);
}

TEST(AutoStore, RestoresOnEveryExit) {
  long zoom = 16;
  {
    auto_store<long> keep(&zoom, 32);
    EXPECT_EQ(zoom, 32);
  }
  EXPECT_EQ(zoom, 16);
  try {
    // Without a second argument the value is only saved; the later change to 64 is undone as the
    // throw unwinds the block.
    auto_store<long> keep(&zoom);
    zoom = 64;
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(zoom, 16);
}

}  // namespace

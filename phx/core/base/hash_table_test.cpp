/*
 * Exercises shared chains, key changes and key drawing on real tables with stack entries. Each
 * test declares a table before its entries, so the entries are destroyed first and can still
 * unlink themselves.
 */
#include "phx/core/base/hash_table.h"

#include <gtest/gtest.h>

namespace {

// Counts up from 100; a test sets next below zero to act out a table with no keys left.
struct CountingTable : hash_table<hash_entry> {
  int32_t next = 100;
  int32_t NewKey() override { return next < 0 ? -1 : next++; }
};

struct Entry : hash_entry {
  Entry(hash_table_base* t, bool draw) : hash_entry(t, draw) {}
};

}  // namespace

TEST(HashTable, KeysSharingABucketAreFoundByTheirOwnKey) {
  hash_table_base table;
  Entry a(&table, false), b(&table, false);
  ASSERT_TRUE(a.SetKey(0x12));
  ASSERT_TRUE(b.SetKey(0x12 + 0x400));
  EXPECT_EQ(table.BucketHead(0x12), &b);  // newest entry heads the chain
  EXPECT_EQ(table.Find(0x12), &a);
  EXPECT_EQ(table.Find(0x412), &b);
  // 0x812 & 0x3FF is also 0x12, so this miss walks the whole chain comparing full keys.
  EXPECT_EQ(table.Find(0x812), nullptr);
}

TEST(HashTable, SetKeyRefusesAKeyHeldByAnother) {
  hash_table_base table;
  Entry a(&table, false), b(&table, false);
  a.SetKey(5);
  b.SetKey(6);
  EXPECT_FALSE(b.SetKey(5));
  EXPECT_EQ(b.Key(), 6);
  EXPECT_EQ(table.Find(5), &a);
  EXPECT_EQ(table.Find(6), &b);
  EXPECT_TRUE(a.SetKey(5));  // its own key: true at once
}

TEST(HashTable, SetKeyNoneLeavesTheTable) {
  hash_table_base table;
  Entry a(&table, false);
  a.SetKey(7);
  EXPECT_TRUE(a.SetKey(-1));
  EXPECT_EQ(a.Key(), -1);
  EXPECT_EQ(table.Find(7), nullptr);
}

TEST(HashTable, DrawnKeysAndAssignNewKey) {
  CountingTable table;
  Entry a(&table, true);
  EXPECT_EQ(a.Key(), 100);
  EXPECT_EQ(table.Find(100), &a);
  EXPECT_TRUE(a.AssignNewKey());
  EXPECT_EQ(a.Key(), 101);
  EXPECT_EQ(table.Find(100), nullptr);
  table.next = -1;
  EXPECT_FALSE(a.AssignNewKey());
  EXPECT_EQ(a.Key(), 101);
  hash_table_base plain;
  Entry none(&plain, true);  // the base hands out no key
  EXPECT_EQ(none.Key(), -1);
}

TEST(HashTable, DestroyedEntryLeavesItsChain) {
  hash_table_base table;
  Entry keep(&table, false);
  keep.SetKey(1);
  {
    Entry gone(&table, false);
    // 0x401 & 0x3FF is 1, so gone heads the chain in front of keep; its destructor must make keep
    // the head again.
    gone.SetKey(0x401);
  }
  EXPECT_EQ(table.Find(0x401), nullptr);
  EXPECT_EQ(table.Find(1), &keep);
  EXPECT_EQ(table.BucketHead(1), &keep);
}

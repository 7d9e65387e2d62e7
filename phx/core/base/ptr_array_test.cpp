/*
 * Exercises the pointer arrays at their edges: the block's size at granule boundaries, pointers
 * added twice, indexes just outside the array, and what destruction leaves alone. The pointers
 * come from locals of the test, so identity is compared and the pointed-to ints are never read.
 */
#include "phx/core/base/ptr_array.h"

#include <gtest/gtest.h>

TEST(PtrArray, GrowsAndShrinksInWholeGranules) {
  // ceil(4n / granularity) granules: with 1024 a granule change every 256 elements,
  // with 64 every 16; a count of 0 frees the block.
  struct Step { uint32_t granularity; int count; int granules; };
  const Step steps[] = {
      {1024, 0, 0}, {1024, 1, 1}, {1024, 256, 1}, {1024, 257, 2}, {1024, 512, 2},
      {1024, 513, 3}, {1024, 0, 0}, {64, 1, 1}, {64, 16, 1}, {64, 17, 2}, {64, 33, 3},
      {64, 32, 2}, {64, 0, 0}};
  // Both arrays live through the whole table, so a step starts from the count the last one of its
  // granularity left. Going from 33 to 32 with 64 takes 132 bytes down to 128, three granules to
  // two.
  ptr_array_base a1024(0, 1024), a64(0, 64);
  for (const Step& s : steps) {
    ptr_array_base& a = s.granularity == 1024 ? a1024 : a64;
    a.SetCount(s.count);
    EXPECT_EQ(a.Count(), s.count);
    EXPECT_EQ(a.GranuleCount(), s.granules) << s.granularity << "/" << s.count;
  }
}

TEST(PtrArray, AddKeepsEachPointerOnce) {
  int a, b;
  ptr_array<int> arr;
  arr.Add(&a);
  arr.Add(&b);
  arr.Add(&a);
  ASSERT_EQ(arr.Count(), 2);
  EXPECT_EQ(arr[0], &a);
  EXPECT_EQ(arr[1], &b);
  EXPECT_EQ(arr.IndexOf(&b), 1);
  EXPECT_EQ(arr.IndexOf(nullptr), -1);
}

TEST(PtrArray, InsertOnlyInsideTheArray) {
  int a, b, c;
  ptr_array<int> arr;
  arr.Insert(0, &a);  // empty array: nothing
  EXPECT_EQ(arr.Count(), 0);
  arr.Add(&a);
  arr.Add(&b);
  arr.Insert(2, &c);  // index == count: nothing
  EXPECT_EQ(arr.Count(), 2);
  arr.Insert(-1, &c);
  EXPECT_EQ(arr.Count(), 2);
  arr.Insert(1, &a);  // already present: nothing
  EXPECT_EQ(arr.Count(), 2);
  arr.Insert(1, &c);
  ASSERT_EQ(arr.Count(), 3);
  EXPECT_EQ(arr[0], &a);
  EXPECT_EQ(arr[1], &c);
  EXPECT_EQ(arr[2], &b);
}

TEST(PtrArray, RemoveAtOutsideChangesNothing) {
  int a, b, c;
  ptr_array<int> arr;
  arr.Add(&a);
  arr.Add(&b);
  arr.Add(&c);
  arr.RemoveAt(3);
  arr.RemoveAt(-1);
  EXPECT_EQ(arr.Count(), 3);
  arr.RemoveAt(1);
  ASSERT_EQ(arr.Count(), 2);
  EXPECT_EQ(arr[0], &a);
  EXPECT_EQ(arr[1], &c);
  // Index 2 held &c until the removal; now it is outside and reads as null.
  EXPECT_EQ(arr[2], nullptr);
  EXPECT_EQ(arr[-1], nullptr);
}

TEST(PtrArray, NeverOwnsItsPointers) {
  struct Counted {
    // A local class cannot have a static data member, so the counter is a static inside a
    // function.
    static int& Alive() { static int n = 0; return n; }
    Counted() { ++Alive(); }
    ~Counted() { --Alive(); }
  };
  Counted x, y;
  {
    // The inner block ends arr's life before the count is checked, while x and y still live.
    ptr_array<Counted> arr;
    arr.Add(&x);
    arr.Add(&y);
    arr.RemoveAt(0);
  }
  EXPECT_EQ(Counted::Alive(), 2);
}

TEST(PtrArray, PreSizedArrayIsFilledByIndex) {
  int v[5];
  ptr_array<int> arr(5);
  ASSERT_EQ(arr.Count(), 5);
  for (int i = 0; i < 5; ++i) arr.SetAt(i, &v[i]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(arr[i], &v[i]);
}

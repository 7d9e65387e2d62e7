/*
 * Checks a keyword list through its public calls: adding and removing, comparing two lists, and
 * the stored form. Joined flattens a list to comma-separated text, so one comparison covers both
 * content and order, and the storage tests go through a scratch file.
 */
#include <gtest/gtest.h>

#include <string>

#include "phx/core/ifile.h"
#include "phx/core/ofile.h"
#include "phx/search/PhxKeyword.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::string Joined(const PhxKeyword& k) {
  std::string s;
  for (int i = 0; i < k.Count(); ++i) s += (i ? "," : "") + k.At(i);
  return s;
}

}  // namespace

TEST(PhxKeyword, AddRemoveAndCase) {
  PhxKeyword k;
  EXPECT_TRUE(k.Add(""));
  EXPECT_EQ(k.Count(), 0);
  k.Add("A");
  k.Add("B");
  // Adding a held keyword again moves it to the end, hence B,A; the lower-case a below counts as a
  // separate keyword.
  k.Add("A");
  EXPECT_EQ(Joined(k), "B,A");
  k.Add("a");
  EXPECT_EQ(k.Count(), 3);
  k.Remove("a");
  EXPECT_EQ(Joined(k), "B,A");
  k.Remove("zzz");
  EXPECT_EQ(Joined(k), "B,A");
  k.Assign(k);
  EXPECT_EQ(Joined(k), "B,A");
}

TEST(PhxKeyword, OrderIsCaseInsensitive) {
  PhxKeyword a, ab, upper, empty;
  a.Add("a");
  ab.Add("a");
  ab.Add("b");
  upper.Add("A");
  EXPECT_TRUE(a.IsLess(ab));
  EXPECT_FALSE(a.IsGreater(ab));
  // Neither greater nor less: a and A rank as equal, although Add keeps them apart.
  EXPECT_FALSE(a.IsGreater(upper));
  EXPECT_FALSE(a.IsLess(upper));
  EXPECT_TRUE(empty.IsLess(a));
  EXPECT_FALSE(a.IsLess(a));
}

TEST(PhxKeyword, StoredForm) {
  suitetest::TempFolder dir("表");
  const std::string path = dir.File("k.bin");
  {
    PhxKeyword none;
    ofile out(path.c_str());
    WriteKeywords(out, none);
    out.Flush();
  }
  // Four zero bytes for the count, four for the length of the reserved text.
  EXPECT_EQ(suitetest::ReadAll(path), std::vector<unsigned char>(8, 0));
  // Count 3 with A, B, A; then a non-empty reserved text that is dropped.
  const unsigned char stored[] = {3, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 0, 0, 0, 'B', 1, 0, 0, 0, 'A',
                                  2, 0, 0, 0, 'x', 'y', 9, 0, 0, 0};
  suitetest::WriteAll(path, stored, sizeof stored);
  PhxKeyword k;
  ifile in(path.c_str());
  ReadKeywords(in, k);
  EXPECT_EQ(Joined(k), "B,A");
  // Reading 9 next shows that the reserved text was consumed in full.
  EXPECT_EQ(in.ReadInt(), 9);
}

TEST(PhxKeyword, HugeCountFailsBeforeAllocating) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("k.bin");
  const unsigned char stored[] = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
  suitetest::WriteAll(path, stored, sizeof stored);
  PhxKeyword k;
  ifile in(path.c_str());
  // The stored count is 2147483647 with only four bytes after it.
  EXPECT_THROW(ReadKeywords(in, k), std::exception);
  EXPECT_EQ(k.Count(), 0);
}

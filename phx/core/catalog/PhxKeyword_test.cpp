/*
 * Checks the keyword set through its public calls and through byte arrays saved to a file and read
 * back with ReadKeywords. The arrays spell out the stored layout, a four-byte count and then each
 * text as a four-byte length and its bytes, low byte first, so reading is tested without leaning
 * on WriteKeywords. Input that ends too early has to throw and leave in the set what was read
 * before, and a long list has to stay within a processor-time limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "phx/core/catalog/PhxKeyword.h"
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
  k.Add("A");
  EXPECT_EQ(Joined(k), "B,A");
  k.Add("a");
  EXPECT_EQ(k.Count(), 3);
  k.Remove("a");
  EXPECT_EQ(Joined(k), "B,A");
  k.Remove("zzz");
  EXPECT_EQ(Joined(k), "B,A");
  // Assign returns at once for the set itself; otherwise its Clear would empty the list before it
  // is copied.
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
  // "a" and "A" compare as equal and both sets then run out together, so neither is greater,
  // although operator== would tell them apart.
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
  // Four bytes of count 0, then four of length 0 for the empty reserved text.
  EXPECT_EQ(suitetest::ReadAll(path), std::vector<unsigned char>(8, 0));
  // Count 3 with A, B, A; then a non-empty reserved text that is dropped.
  const unsigned char stored[] = {3, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 0, 0, 0, 'B', 1, 0, 0, 0, 'A',
                                  2, 0, 0, 0, 'x', 'y', 9, 0, 0, 0};
  suitetest::WriteAll(path, stored, sizeof stored);
  PhxKeyword k;
  ifile in(path.c_str());
  ReadKeywords(in, k);
  EXPECT_EQ(Joined(k), "B,A");
  // The 9 follows the reserved "xy", so getting it here proves the read stopped exactly after that
  // text.
  EXPECT_EQ(in.ReadInt(), 9);
}

TEST(PhxKeyword, HugeCountFailsBeforeAllocating) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("k.bin");
  // The count is 0x7FFFFFFF, 2,147,483,647 keywords, with only four bytes behind it.
  const unsigned char stored[] = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
  suitetest::WriteAll(path, stored, sizeof stored);
  PhxKeyword k;
  ifile in(path.c_str());
  EXPECT_THROW(ReadKeywords(in, k), std::exception);
  EXPECT_EQ(k.Count(), 0);
}

TEST(PhxKeyword, StoredListKeepsOrderCaseAndDropsEmptyAndRepeats) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("k.bin");
  // Count 6: "", "A", "b", "a", "", "A"; then the empty reserved text.
  const unsigned char stored[] = {6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 0, 0, 0, 'b',
                                  1, 0, 0, 0, 'a', 0, 0, 0, 0, 1, 0, 0, 0, 'A', 0, 0, 0, 0};
  suitetest::WriteAll(path, stored, sizeof stored);
  PhxKeyword k;
  // Reading adds to what the set holds: b,z becomes b,z,A, then z,A,b, then z,A,b,a, and the last
  // "A" gives z,b,a,A.
  k.Add("b");
  k.Add("z");
  ifile in(path.c_str());
  ReadKeywords(in, k);
  EXPECT_EQ(Joined(k), "z,b,a,A");
  EXPECT_EQ(in.Remaining(), 0);
}

TEST(PhxKeyword, CutListKeepsTheKeywordsReadSoFar) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("k.bin");
  // Count 4: "A", "B", "A", then the file ends inside the fourth keyword.
  const unsigned char stored[] = {4, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 0, 0, 0, 'B',
                                  1, 0, 0, 0, 'A', 9, 0, 0, 0, 'x'};
  suitetest::WriteAll(path, stored, sizeof stored);
  PhxKeyword k;
  ifile in(path.c_str());
  // The fourth length says 9 but one byte is left.
  EXPECT_THROW(ReadKeywords(in, k), std::exception);
  EXPECT_EQ(Joined(k), "B,A");
}

TEST(PhxKeyword, LongKeywordListsTakeLinearTime) {
  // An index file of 100,000 distinct keywords (about 1.1 MB) opens in well under a
  // second, and so do removing one keyword and copying the set.
  const int n = 100000;
  std::vector<unsigned char> bytes;
  auto put = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back((unsigned char)(v >> (8 * i)));
  };
  put(n);
  for (int i = 0; i < n; ++i) {
    const std::string keyword = "\x95\x5C" + std::to_string(i);  // "表" and a number
    put((uint32_t)keyword.size());
    bytes.insert(bytes.end(), keyword.begin(), keyword.end());
  }
  put(0);
  suitetest::TempFolder dir;
  const std::string path = dir.File("k.bin");
  suitetest::WriteAll(path, bytes.data(), bytes.size());

  // Processor time of this thread: a busy machine stretches the wall clock, not this.
  auto seconds = [](double start) { return suitetest::ThreadCpuSeconds() - start; };
  PhxKeyword k;
  ifile in(path.c_str());
  double start = suitetest::ThreadCpuSeconds();
  ReadKeywords(in, k);
  EXPECT_LT(seconds(start), 1.0);
  ASSERT_EQ(k.Count(), n);
  // The literal is split because a hex escape takes in every hex digit after it, so "\x5C0" would
  // be read as one escape.
  EXPECT_EQ(k.At(0), "\x95\x5C" "0");
  EXPECT_EQ(k.At(n - 1), "\x95\x5C" + std::to_string(n - 1));

  start = suitetest::ThreadCpuSeconds();
  k.Remove("\x95\x5C" "5");
  PhxKeyword copy;
  copy.Assign(k);
  EXPECT_LT(seconds(start), 1.0);
  ASSERT_EQ(copy.Count(), n - 1);
  // With "5" gone, later keywords move down one place and index 5 holds "6".
  EXPECT_EQ(copy.At(5), "\x95\x5C" "6");
  EXPECT_TRUE(copy == k);
}

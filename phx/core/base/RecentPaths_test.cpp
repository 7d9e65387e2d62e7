/*
 * Checks the order, limits and stored form of the path lists, partly through hand-made files that
 * the classes' own Write would not produce. Several paths end in 表, whose last Shift-JIS byte
 * equals a backslash and must not be taken for a trailing separator.
 */
#include "phx/core/base/RecentPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxException.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {
std::vector<std::string> Items(const RecentPathList& l) {
  std::vector<std::string> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l.At(i));
  return v;
}
}  // namespace

TEST(RecentPaths, AddMovesAnExistingPathToTheTop) {
  RecentPathList list;
  list.Add("C:\\表");
  list.Add("C:\\b");
  list.Add("C:\\c");  // 表 is now third
  list.Add("c:\\表\\");  // the same place: moves to the top, keeping its stored text
  EXPECT_EQ(Items(list), (std::vector<std::string>{"C:\\表", "C:\\c", "C:\\b"}));
}

TEST(RecentPaths, TenthNewPathDropsTheOldest) {
  RecentPathList list;
  // p0 to p8 fill the nine places; p9 pushes out p0, which leaves p1 last.
  for (int i = 0; i < 10; ++i) list.Add(("C:\\p" + std::to_string(i)).c_str());
  ASSERT_EQ(list.Count(), 9);
  EXPECT_STREQ(list.At(0), "C:\\p9");
  EXPECT_STREQ(list.At(8), "C:\\p1");
}

TEST(RecentPaths, StoredListReadsAtMostNinePaths) {
  suitetest::TempFolder dir;
  std::string path = dir.File("recent.bin");
  {
    ofile out(path.c_str());
    // The count and the blocks agree at 12, so only the reader's own limit of nine cuts the list.
    out.WriteInt(12);
    char block[kPathSize];
    for (int i = 0; i < 12; ++i) {
      std::memset(block, 0, sizeof block);
      std::snprintf(block, sizeof block, "D:\\ソ%d", i);
      out.Write(block, sizeof block);
    }
    out.Flush();
  }
  RecentPathList list;
  ifile in(path.c_str());
  list.Read(in, 2);
  ASSERT_EQ(list.Count(), 9);
  EXPECT_STREQ(list.At(8), "D:\\ソ8");

  RecentPathList old;
  ifile in2(path.c_str());
  old.Read(in2, 1);  // block version 1 has no list
  EXPECT_EQ(old.Count(), 0);
  // Not even the count was consumed, so the caller's position is unchanged.
  EXPECT_EQ(in2.Tell(), 0);
}

TEST(RecentPaths, FailedReadResetsTheLists) {
  suitetest::TempFolder dir;
  std::string path = dir.File("short.bin");
  // The count says 3 but two bytes follow: the list would need 780 bytes and the two slots 520, so
  // both reads fail before copying a path.
  const unsigned char data[] = {3, 0, 0, 0, 'C', ':'};
  suitetest::WriteAll(path, data, sizeof data);
  RecentPathList list;
  list.Add("C:\\keep");
  RememberedPaths remembered;
  remembered.Set(0, "C:\\keep");
  {
    ifile in(path.c_str());
    EXPECT_THROW(list.Read(in, 2), PhxException);
  }
  ifile in(path.c_str());
  EXPECT_THROW(remembered.Read(in, 3), PhxException);
  // The earlier content is gone too, because a failed read empties the object instead of restoring
  // it.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_STREQ(remembered.Get(0), "");
}

TEST(RecentPaths, RememberedPathsRoundTrip) {
  RememberedPaths r;
  r.Set(0, "C:\\新しいフォルダ");
  r.Set(1, "D:\\表");
  r.Set(2, "ignored");
  EXPECT_EQ(r.Get(2), nullptr);
  EXPECT_EQ(r.Get(-1), nullptr);
  suitetest::TempFolder dir;
  std::string path = dir.File("rem.bin");
  {
    ofile out(path.c_str());
    r.Write(out);
    out.Flush();
  }
  // A four-byte count and two full blocks make 524 bytes, however short the paths are.
  EXPECT_EQ(suitetest::ReadAll(path).size(), 4u + 2 * kPathSize);
  RememberedPaths back;
  ifile in(path.c_str());
  back.Read(in, 3);
  EXPECT_STREQ(back.Get(0), "C:\\新しいフォルダ");
  EXPECT_STREQ(back.Get(1), "D:\\表");
}

TEST(RecentPaths, PathSetNormalisesAndKeepsEachOnce) {
  RecentPathListEx set;
  set.Add("c:");
  set.Add("C:\\");
  set.Add("C:\\写真\\表\\");
  set.Add("c:\\写真\\表");
  ASSERT_EQ(set.Count(), 2);
  // The first spelling added is the one kept: "c:" gained its backslash, and the later "C:\"
  // counted as equal.
  EXPECT_STREQ(set[0], "c:\\");
  EXPECT_STREQ(set[1], "C:\\写真\\表");
}

/*
 * Checks against real files in temporary folders that a save shows only after Commit and that the
 * reader stays within the file's size.
 */
#include "common/XtdFile.h"

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SafeSave, CommitReplacesTheTargetOnlyAtTheEnd) {
  // In Shift-JIS both 表 and ソ end in the byte 0x5C, the backslash, so a path split byte by byte
  // would cut these names in the middle.
  suitetest::TempFolder dir("表");
  const std::string path = dir.File("ソ.bin");
  ASSERT_TRUE(suitetest::WriteAll(path, "old", 3));
  {
    xtd::SafeSave save;
    ASSERT_TRUE(save.Begin(path.c_str()));
    ASSERT_TRUE(save.Write("new data", 8));
    EXPECT_EQ(Bytes({'o', 'l', 'd'}), suitetest::ReadAll(path)) << "the target is untouched while writing";
    ASSERT_TRUE(save.Seek(0));
    ASSERT_TRUE(save.Write("N", 1));
    ASSERT_TRUE(save.Commit());
  }
  EXPECT_EQ(Bytes({'N', 'e', 'w', ' ', 'd', 'a', 't', 'a'}), suitetest::ReadAll(path));
  {
    xtd::SafeSave save;
    ASSERT_TRUE(save.Begin(path.c_str()));
    ASSERT_TRUE(save.Write("abandoned", 9));
  }  // not committed
  // The 8 bytes are the committed text; the abandoned one has 9.
  EXPECT_EQ(8u, suitetest::ReadAll(path).size());
}

TEST(FileReader, ReadsAndSkipsOnlyWithinTheFile) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("r.bin");
  Bytes data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 7);
  ASSERT_TRUE(suitetest::WriteAll(path, data.data(), data.size()));
  xtd::FileReader f;
  ASSERT_TRUE(f.Open(path.c_str()));
  EXPECT_EQ(100000u, f.Size());
  // 70000 bytes exceed the 64 KB buffer, so this read goes straight to the caller's memory and the
  // next Byte has to fill the buffer.
  Bytes got(70000);
  ASSERT_TRUE(f.Read(got.data(), got.size()));
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
  EXPECT_EQ(data[70000], f.Byte());
  // After 70001 bytes only 29999 remain.
  EXPECT_FALSE(f.Skip(40000));
  ASSERT_TRUE(f.Seek(99999));
  EXPECT_EQ(data[99999], f.Byte());
  EXPECT_EQ(-1, f.Byte());
  ASSERT_TRUE(f.Seek(10));
  // From position 10 there are 99990 bytes left, one fewer than asked for.
  EXPECT_FALSE(f.Read(got.data(), 99991));
  EXPECT_FALSE(f.Seek(100001));
  EXPECT_FALSE(xtd::FileReader().Open(dir.File("missing").c_str()));
}

}  // namespace

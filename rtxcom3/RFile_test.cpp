/*
 * Runs the wl handle calls and the buffered files above them against real files in temporary
 * folders. The Wl tests check return values and the kept error code; the RFile tests go through
 * ropen, move data across buffer limits and seeks, and close before the bytes on disk are
 * compared. Closing matters twice: it flushes the writer, and it returns the slot to a pool that
 * all tests in the process share.
 */
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// The step of 7 has no factor in common with 256, so values repeat only after 256 bytes and a
// shift by fewer bytes shows up in a comparison.
std::vector<unsigned char> Bytes(size_t n) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (unsigned char)(i * 7 + 3);
  return v;
}

TEST(Wl, OpenModes) {
  suitetest::TempFolder tmp("wl");
  const std::string path = tmp.File("表.bin");
  EXPECT_EQ(-1, wlopen(path.c_str(), 0));
  EXPECT_EQ(2, wlGeterror());  // file not found
  EXPECT_EQ(-1, wlopen(path.c_str(), 1));

  const auto data = Bytes(100);
  ASSERT_TRUE(suitetest::WriteAll(path, data.data(), data.size()));
  int h = wlopen(path.c_str(), 0);
  ASSERT_NE(-1, h);
  unsigned char buf[200];
  EXPECT_EQ(100, wlread(h, buf, sizeof buf));
  EXPECT_EQ(0, wlread(h, buf, sizeof buf));
  EXPECT_EQ(-1, wlwrite(h, buf, 1));  // read access only
  EXPECT_EQ(0, wlclose(h));

  // Mode 2 on an existing file opens it with length 0.
  h = wlopen(path.c_str(), 2);
  ASSERT_NE(-1, h);
  EXPECT_EQ(0L, wlseek(h, 0, 2));
  EXPECT_EQ(10, wlwrite(h, data.data(), 10));
  EXPECT_EQ(4L, wlseek(h, 4, 0));
  EXPECT_EQ(0, wlwrite(h, data.data(), 0));  // truncates here
  EXPECT_EQ(4L, wlseek(h, 0, 2));
  EXPECT_EQ(2L, wlseek(h, -2, 1));
  EXPECT_EQ(0, wlclose(h));
  EXPECT_EQ(4u, suitetest::ReadAll(path).size());
}

TEST(Wl, FolderMoveDeleteAndKeptError) {
  suitetest::TempFolder tmp("wl");
  // In Shift-JIS the second byte of this character is 0x5C, the backslash, which breaks path code
  // that looks at single bytes.
  const std::string dir = tmp.File("ソ");
  EXPECT_EQ(0, wlmkdir(dir.c_str()));
  EXPECT_EQ(-1, wlmkdir(dir.c_str()));
  EXPECT_EQ(183, wlGeterror());
  const std::string a = dir + "\\a", b = dir + "\\b";
  ASSERT_TRUE(suitetest::WriteAll(a, "x", 1));
  EXPECT_EQ(0, wlmovefile(a.c_str(), b.c_str()));
  EXPECT_EQ(-1, find_file(a.c_str()));
  EXPECT_EQ(1, find_file(b.c_str()));
  EXPECT_EQ(0, wldelete(b.c_str()));
  EXPECT_EQ(-1, wldelete(b.c_str()));
  EXPECT_EQ(2, wlGeterror());
  EXPECT_EQ(112, wlSeterror(112));
  EXPECT_EQ(112, wlGeterror());
  // Success leaves the kept error alone.
  int h = wlopen(tmp.File("n").c_str(), 2);
  ASSERT_NE(-1, h);
  wlclose(h);
  EXPECT_EQ(112, wlGeterror());
}

TEST(RFile, ModeAndSlots) {
  suitetest::TempFolder tmp("rf");
  const std::string path = tmp.File("f.bin");
  ASSERT_TRUE(suitetest::WriteAll(path, "0123456789", 10));
  EXPECT_EQ(nullptr, ropen(path.c_str(), "a"));
  EXPECT_EQ(nullptr, ropen(tmp.File("missing").c_str(), "r"));
  std::vector<rFILE*> open;
  // This takes all the slots, so it needs every earlier file in the process to be closed; the next
  // open must then fail until one slot is returned.
  for (int i = 0; i < 50; ++i) {
    rFILE* f = ropen(path.c_str(), "r");
    ASSERT_NE(nullptr, f) << i;
    open.push_back(f);
  }
  EXPECT_EQ(nullptr, ropen(path.c_str(), "r"));
  EXPECT_EQ(0, rclose(open.back()));
  open.pop_back();
  rFILE* again = ropen(path.c_str(), "r");
  EXPECT_NE(nullptr, again);
  open.push_back(again);
  for (rFILE* f : open) rclose(f);
}

TEST(RFile, ReadItemsAndSeek) {
  suitetest::TempFolder tmp("rf");
  const std::string path = tmp.File("f.bin");
  ASSERT_TRUE(suitetest::WriteAll(path, "0123456789", 10));
  rFILE* f = ropen(path.c_str(), "r");
  ASSERT_NE(nullptr, f);
  char items[12] = {};
  // Ten bytes hold two whole items of 4. The two bytes of the unfinished third are not counted,
  // yet they are copied.
  EXPECT_EQ(2u, rread(items, 4, 3, f));
  EXPECT_EQ(0, memcmp(items, "0123456789", 10));
  EXPECT_EQ(-1, rgetc(f));
  EXPECT_EQ(0, rseek(f, 0, 0));
  for (int i = 0; i < 5; ++i) EXPECT_EQ('0' + i, rgetc(f));
  // The handle already stands at 10 with five bytes unread, so a move by 0 has to land on 10 - 5 =
  // 5.
  EXPECT_EQ(0, rseek(f, 0, 1));
  EXPECT_EQ('5', rgetc(f));
  EXPECT_EQ(0, rseek(f, -2, 2));
  EXPECT_EQ('8', rgetc(f));
  EXPECT_EQ(0, rclose(f));
}

TEST(RFile, WritesThroughTheBufferAndSeeks) {
  suitetest::TempFolder tmp("rf");
  const std::string path = tmp.File("w.bin");
  const auto data = Bytes(1500);
  rFILE* f = ropen(path.c_str(), "w");
  ASSERT_NE(nullptr, f);
  // The 700 single bytes write out one buffer of 512 and leave 188. The block of 800 fills the
  // remaining 324, and its last 476 bytes reach the file only through the flush in rseek.
  for (int i = 0; i < 700; ++i) ASSERT_EQ(data[i], rputc(data[i], f));
  EXPECT_EQ(800u, rwrite(data.data() + 700, 1, 800, f));
  EXPECT_EQ(0, rseek(f, 3, 0));
  EXPECT_EQ('Z', rputc('Z', f));
  EXPECT_EQ(0, rseek(f, 0, 2));
  EXPECT_EQ('E', rputc('E', f));
  EXPECT_EQ(0, rclose(f));
  auto expect = data;
  expect[3] = 'Z';
  expect.push_back('E');
  EXPECT_EQ(expect, suitetest::ReadAll(path));
}

TEST(RFile, RgetbReadsMostSignificantBitFirst) {
  suitetest::TempFolder tmp("rf");
  const std::string path = tmp.File("b.bin");
  ASSERT_TRUE(suitetest::WriteAll(path, "\xAB\xCD", 2));
  rFILE* f = ropen(path.c_str(), "r");
  ASSERT_NE(nullptr, f);
  // _lzinit resets the bit state; its 9-bit code is 0xAB << 1 | 1.
  EXPECT_EQ(0x157, _lzinit(f));
  // 0xCD is 1100 1101 and its top bit went into the code: the next four bits are 1001, the last
  // three 101, and then nothing is left.
  EXPECT_EQ(0x9, rgetb(4, f));
  EXPECT_EQ(0x5, rgetb(3, f));
  EXPECT_EQ(-1, rgetb(1, f));
  rclose(f);
}

}  // namespace

// The library's internal bit writer and reader, buffered files over a kept handle, nearest
// palette entry and memory helpers, tested on the library's objects directly.
#include <string.h>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/ComInternal.h"

namespace {

TEST(BitState, ReadAfterResetAndWriteThenFinish) {
  suitetest::TempFolder tmp("bits");
  const std::string path = tmp.File("b.bin");
  rFILE* w = ropen(path.c_str(), "w");
  ASSERT_NE(nullptr, w);
  RBitReset(w);
  EXPECT_EQ(5, RBitPut(5, 3, w));  // 101
  EXPECT_EQ(0u, BitState(w).byteCount);
  EXPECT_EQ(0, RBitFinish(w));
  EXPECT_EQ(1u, BitState(w).byteCount);
  EXPECT_EQ(0, RBitFinish(w));  // nothing pending: nothing written
  RBitPut(0xABC, 12, w);
  RBitPut(0xD, 4, w);
  EXPECT_EQ(3u, BitState(w).byteCount);  // a byte goes out as soon as it is full
  EXPECT_EQ(0, rclose(w));
  EXPECT_EQ((std::vector<unsigned char>{0xA0, 0xAB, 0xCD}), suitetest::ReadAll(path));

  rFILE* r = ropen(path.c_str(), "r");
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(0xA0, rgetc(r));
  RBitReset(r);
  EXPECT_EQ(0xABC, rgetb(12, r));
  EXPECT_EQ(0xD, rgetb(4, r));
  EXPECT_EQ(2u, BitState(r).byteCount);
  EXPECT_EQ(-1, rgetb(1, r));
  rclose(r);
}

TEST(BitState, UnresetWriterStillTerminates) {
  suitetest::TempFolder tmp("bits");
  const std::string path = tmp.File("b.bin");
  rFILE* w = ropen(path.c_str(), "w");
  ASSERT_NE(nullptr, w);
  BitState(w).writeBitsFree = 0;
  BitState(w).writeByte = 0;
  EXPECT_EQ(0xFF, RBitPut(0xFF, 8, w));
  RBitFinish(w);
  rclose(w);
  EXPECT_EQ((std::vector<unsigned char>{0xFF}), suitetest::ReadAll(path));
}

TEST(BufferedFile, AFailedWriteIsRefusedUntilClosed) {
  suitetest::TempFolder tmp("bits");
  const std::string path = tmp.File("ro.bin");
  ASSERT_TRUE(suitetest::WriteAll(path, "0123456789", 10));
  const int h = wlopen(path.c_str(), 0);  // read access only: every write fails
  ASSERT_NE(-1, h);
  rFILE* w = ROpenOnHandle(h, "w");
  ASSERT_NE(nullptr, w);
  for (int i = 0; i < 512; ++i) ASSERT_EQ('x', rputc('x', w)) << i;  // fills the buffer
  wlSeterror(0);
  EXPECT_EQ(-1, rputc('y', w));  // the full buffer cannot be written out
  EXPECT_EQ(5, wlGeterror());    // access denied
  EXPECT_EQ((uint32_t)kRfError, w->flags & (kRfError | kRfFull));
  EXPECT_EQ(-1, rputc('y', w));  // refused from now on
  EXPECT_EQ(0u, rwrite("abc", 1, 3, w));
  EXPECT_EQ(-1, RBitPut(0xFF, 8, w));
  EXPECT_EQ(-1, rseek(w, 0, 0));
  EXPECT_EQ(-1, RCloseKeepHandle(w));
  EXPECT_EQ(0u, w->flags);         // the slot is free again
  EXPECT_EQ(0, wlclose(h));        // and the handle was left open
  EXPECT_EQ(10u, suitetest::ReadAll(path).size());
}

TEST(NearestPalletEntry, FirstOfEqualsAndStopsAtExact) {
  PalletDef pal[8] = {};
  pal[3] = {3, 255, 255, 255};
  pal[7] = {7, 255, 255, 255};
  pal[5] = {5, 250, 250, 250};
  EXPECT_EQ(3, NearestPalletEntry(8, pal, 255, 255, 255));
  EXPECT_EQ(5, NearestPalletEntry(8, pal, 249, 251, 250));
  EXPECT_EQ(0, NearestPalletEntry(8, pal, 0, 0, 0));
  EXPECT_EQ(0, NearestPalletEntry(1, pal, 255, 255, 255));
}

TEST(ComMemory, FillZeroMoveInvertAndRows) {
  unsigned char b[10];
  ComFill(b, 0x1AB, 10);
  EXPECT_EQ(0xAB, b[9]);
  ComZero(b, 7);
  EXPECT_EQ(0, b[6]);
  EXPECT_EQ(0xAB, b[7]);
  for (int i = 0; i < 10; ++i) b[i] = (unsigned char)i;
  ComMove(b + 2, b, 6);  // overlapping, target above the source
  const unsigned char moved[] = {0, 1, 0, 1, 2, 3, 4, 5, 8, 9};
  EXPECT_EQ(0, memcmp(moved, b, 10));
  ComInvert(b, 2);
  EXPECT_EQ(0xFF, b[0]);
  EXPECT_EQ(0xFE, b[1]);
  EXPECT_EQ(32u, ComRowBytes(10, 24));
  EXPECT_EQ(12u, ComRowBytes(10, 8));
  EXPECT_EQ(4u, ComRowBytes(10, 1));
  EXPECT_EQ(12u, ComMaskRowBytes(10, true));
  EXPECT_EQ(4u, ComMaskRowBytes(10, false));
  unsigned char row[2] = {0, 0};
  SetBit(row, 9, 0x100);  // only the low byte counts: 0 clears
  EXPECT_EQ(0, row[1]);
  SetBit(row, 9, 3);
  EXPECT_EQ(0x40, row[1]);
  EXPECT_EQ(1, GetBit(row, 9));
  EXPECT_EQ(0, GetBit(row, 8));
}

}  // namespace

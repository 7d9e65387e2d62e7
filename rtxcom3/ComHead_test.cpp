#include <string.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "rtxcom3/rtxcom3.h"

namespace {

// Two decimal digits in the two halves of a byte.
uint8_t Packed(int value) { return (uint8_t)(((value / 10) % 10) << 4 | (value % 10)); }

TEST(MakeCOMhead, FreshHeadByteForByte) {
  common_file_head head;
  memset(&head, 0xEE, sizeof head);
  SYSTEMTIME before;
  GetLocalTime(&before);
  makeCOMhead(&head);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&head);
  EXPECT_EQ(0, memcmp(b, "PREF   \0", 8));
  EXPECT_EQ(0, memcmp(b + 8, "QMF  \0", 6));
  EXPECT_EQ(0, memcmp(b + 60, "\xA3\xC0\xD7\x51", 4));  // the check value, little-endian
  EXPECT_EQ(COMHEAD_CHECK, head.check);
  for (int i = 14; i < 44; ++i) EXPECT_EQ(0, b[i]) << i;
  for (int i = 50; i < 54; ++i) EXPECT_EQ(0, b[i]) << i;
  for (int i = 64; i < 128; ++i) EXPECT_EQ(0, b[i]) << i;
  // Both stamps hold the same time: year from 1900, month from 0, day.
  EXPECT_EQ(0, memcmp(b + 44, b + 54, 6));
  EXPECT_EQ(Packed(before.wYear - 1900), b[44]);
  EXPECT_EQ(Packed(before.wMonth - 1), b[45]);
  EXPECT_EQ(Packed(before.wDay), b[46]);
  EXPECT_EQ(Packed(before.wHour), b[47]);
  EXPECT_LE(b[49], 0x59);
}

}  // namespace

/*
 * Checks the file head byte by byte at its fixed offsets, then which changes make a head foreign,
 * and last the time stamp digits and the packed date conversions. Expected values are written out
 * as numbers, so a change of layout or packing shows up here.
 */
#include "albumbase/PhxFileHead.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
const unsigned char* Bytes(const common_file_head& h) {
  return reinterpret_cast<const unsigned char*>(&h);
}
}  // namespace

TEST(PhxFileHead, BytesOfAFreshHead) {
  common_file_head h;
  // Filled with 0xCC so that a byte MakeFileHeader failed to write would not pass as 0 below.
  std::memset(&h, 0xCC, sizeof h);
  MakeFileHeader(&h, kTagIndex, "アルバム");
  const unsigned char* b = Bytes(h);
  EXPECT_EQ(std::memcmp(b, "PHXICON ", 8), 0);
  EXPECT_EQ(std::memcmp(b + 8, "PHX   ", 6), 0);
  EXPECT_EQ(b[18], 1);
  EXPECT_EQ(b[19], 0);
  EXPECT_EQ(b[20], 1);
  // The stamps come from the clock, so they can only be compared with each other.
  EXPECT_EQ(std::memcmp(b + 44, b + 54, 6), 0);
  // Lowest byte first. The last byte is cast before the shift, since a value of 0x80 or more would
  // reach the sign bit of an int.
  uint32_t check = b[60] | b[61] << 8 | b[62] << 16 | (uint32_t)b[63] << 24;
  EXPECT_EQ(check, kPhxHeadCheckValue);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 64), "アルバム");
  // Every byte outside the fields is 0.
  for (int i = 0; i < 128; ++i) {
    // The title's four characters take two bytes each in Shift-JIS, hence offsets 64 to 71.
    bool field = i < 14 || i == 18 || i == 20 || (i >= 44 && i < 50) || (i >= 54 && i < 64) ||
                 (i >= 64 && i < 72);
    if (!field) {
      EXPECT_EQ(b[i], 0) << "offset " << i;
    }
  }
}

TEST(PhxFileHead, TitleKeepsSixtyBytesAndFourZeros) {
  char title[65];
  // Four characters more than the field takes, so the copy must stop after offset 123.
  std::memset(title, 'T', 64);
  title[64] = 0;
  common_file_head h;
  MakeFileHeader(&h, kTagCatalog, title);
  const unsigned char* b = Bytes(h);
  for (int i = 64; i < 124; ++i) EXPECT_EQ(b[i], 'T');
  for (int i = 124; i < 128; ++i) EXPECT_EQ(b[i], 0);
  MakeFileHeader(&h, kTagCatalog, nullptr);
  EXPECT_EQ(Bytes(h)[64], 0);
}

TEST(PhxFileHead, OwnHeadIsRecognisedByTagAndProductWord) {
  common_file_head h;
  MakeFileHeader(&h, "PHXICON ", nullptr);
  EXPECT_TRUE(IsOwnFileHeader(&h, "PHXICON "));
  EXPECT_FALSE(IsOwnFileHeader(&h, "PHXCTLG "));
  // Each variant starts from a copy of the accepted head, so one altered field alone decides the
  // result.
  common_file_head other = h;
  std::memcpy(reinterpret_cast<unsigned char*>(&other) + 8, "QMF  \0", 6);  // the retouch program's
  EXPECT_FALSE(IsOwnFileHeader(&other, "PHXICON "));
  other = h;
  reinterpret_cast<unsigned char*>(&other)[60] ^= 1;  // one bit of the check value
  EXPECT_FALSE(IsOwnFileHeader(&other, "PHXICON "));
  other = h;
  reinterpret_cast<unsigned char*>(&other)[18] = 7;  // versions are not looked at
  EXPECT_TRUE(IsOwnFileHeader(&other, "PHXICON "));
}

TEST(PhxFileHead, TimeStampDigits) {
  SYSTEMTIME t = {};
  t.wYear = 2026;  // 126 -> "12"
  t.wMonth = 12;   // 11
  t.wDay = 5;      // one digit: 0x50
  t.wHour = 23;
  t.wMinute = 0;
  t.wSecond = 59;
  uint8_t s[6];
  FormatTimeStampOf(t, s);
  // The year gives 126, of which only "12" is packed. Minute 0 is the single digit '0', whose low
  // four bits are 0, so the byte is 0x00.
  const uint8_t expected[6] = {0x12, 0x11, 0x50, 0x23, 0x00, 0x59};
  EXPECT_EQ(std::memcmp(s, expected, 6), 0);
}

TEST(PhxFileHead, PackedDatesAndTimes) {
  SYSTEMTIME t = {};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 14;
  t.wHour = 9;
  t.wMinute = 45;
  t.wSecond = 30;
  uint32_t date, time;
  PackSystemTime(t, date, time);
  // 2026 is 0x07EA, 12 is 0x0C and 14 is 0x0E; in the time, 9, 45 and 30 are 0x09, 0x2D and 0x1E
  // above an empty low byte.
  EXPECT_EQ(date, 0x07EA0C0Eu);
  EXPECT_EQ(time, 0x092D1E00u);
  // Neither direction converts between time zones, so the values must come back unchanged.
  FILETIME ft;
  UnpackToFileTime(date, time, ft);
  uint32_t d2, t2;
  PackFileTime(ft, d2, t2);
  EXPECT_EQ(d2, date);
  EXPECT_EQ(t2, time);
  int y, m, d, hh, mm, ss;
  SplitPackedDate(date, y, m, d);
  SplitPackedTime(time, hh, mm, ss);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20261214);
  EXPECT_EQ(hh * 10000 + mm * 100 + ss, 94530);
  // DOS date 2026-12-14 (year 46 from 1980), time 09:45:30.
  PackDosDateTime((46 << 9) | (12 << 5) | 14, (9 << 11) | (45 << 5) | 15, d2, t2);
  // DOS time counts seconds in steps of two, so the 15 passed above means 30.
  EXPECT_EQ(d2, date);
  EXPECT_EQ(t2, time);
  PackDosDateTime(0, 0, d2, t2);  // month 0 is not a date
  // Both variables still held the previous date and time, so zeros prove that a failed conversion
  // clears them.
  EXPECT_EQ(d2, 0u);
  EXPECT_EQ(t2, 0u);
}

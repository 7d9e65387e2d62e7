/*
 * Checks how item texts are split and shown, how packed dates are converted and how the record's
 * callbacks manage its text. The splitter cases cover empty lines, leading tabs, extra fields and
 * a null text. The word of hidden items is program-wide, so the test that changes it sets it
 * before each use and puts it back to 0 at the end.
 */
#include "albumconverters/ExifInfo.h"

#include <gtest/gtest.h>

#include <string>

TEST(PhxExifItems, SplitsKnownAndUnknownItems) {
  PhxExifItems items("撮影日\t2001:02:03\r不明な項目\tx\r機種");
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(items.At(0).flag, 1u << 1);
  EXPECT_EQ(items.At(1).flag, 0u);
  EXPECT_EQ(items.At(2).flag, 1u << 2);
  EXPECT_EQ(items.At(2).value, nullptr);
  SetExifHiddenItems(0);
  // The unknown item is left out although nothing is hidden, and the last item gets a CR that the
  // input did not have.
  EXPECT_EQ(items.DisplayText(), "撮影日\t2001:02:03\r機種\r");
  SetExifHiddenItems(1u << 1);
  EXPECT_EQ(items.DisplayText(), "機種\r");
  SetExifHiddenItems(0);
}

TEST(PhxExifItems, EmptyLinesAndSeparators) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {{"\r\r\r", 0}, {"", 0}, {"向き\t1\r\r機種\tX", 2}, {"\r向き\t1\r機種\tX", 2},
               {"\t\t向き\t1\textra", 1}};
  for (const Case& c : cases) {
    PhxExifItems items(c.text);
    EXPECT_EQ(items.Count(), c.count) << c.text;
  }
  PhxExifItems tabs("\t\t向き\t1\textra");
  EXPECT_EQ(tabs.At(0).flag, 1u);
  EXPECT_STREQ(tabs.At(0).value, "1");
  PhxExifItems none(nullptr);
  EXPECT_EQ(none.Count(), 0);
  // A line feed is no separator: it stays at the start of the next item's name.
  PhxExifItems lf("向き\t1\r\n機種\tX");
  ASSERT_EQ(lf.Count(), 2);
  EXPECT_EQ(lf.At(1).flag, 0u);
}

TEST(PackedDateTime, ToFileTime) {
  FILETIME ft;
  PackedDateTimeToFileTime(0, 0, &ft);
  // The OR is 0 only when both halves are.
  EXPECT_EQ(ft.dwLowDateTime | ft.dwHighDateTime, 0u);
  PackedDateTimeToFileTime(2001u << 16 | 2u << 8 | 3u, 0, &ft);
  SYSTEMTIME st;
  FileTimeToSystemTime(&ft, &st);
  EXPECT_EQ(st.wYear, 2001);
  EXPECT_EQ(st.wMonth, 2);
  EXPECT_EQ(st.wDay, 3);
  EXPECT_EQ(st.wHour, 0);
  PackedDateTimeToFileTime(2020u << 16 | 12u << 8 | 31u, 23u << 24 | 59u << 16 | 58u << 8, &ft);
  FileTimeToSystemTime(&ft, &st);
  EXPECT_EQ(st.wHour, 23);
  EXPECT_EQ(st.wMinute, 59);
  EXPECT_EQ(st.wSecond, 58);
}

TEST(ExifInfoRecordTest, CallbacksAllocateAndFree) {
  ExifInfo info;
  EXPECT_EQ(info.allocate(&info), &info);  // length 0: nothing allocated
  EXPECT_EQ(info.text, nullptr);
  info.textLength = 10;
  ASSERT_EQ(info.allocate(&info), &info);
  ASSERT_NE(info.text, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(info.text[i], 0);
  info.release(&info);
  EXPECT_EQ(info.text, nullptr);
  // A second text is left allocated so that Reset has one to free; the callbacks must be in place
  // again afterwards.
  info.textLength = 3;
  info.allocate(&info);
  info.Reset();
  EXPECT_EQ(info.text, nullptr);
  EXPECT_EQ(info.textLength, 0u);
  EXPECT_NE(info.allocate, nullptr);
}

/*
 * Checks the column layout's defaults, its stored form and the handling of bad stored layouts. The
 * file tests build a record in a temporary folder, read it with ReadColumnLayout and compare ids
 * and widths. Default widths are expected as multiples of PhxColumnHeader::Unit(), because the
 * unit depends on the system font.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "platform/testing/SuiteTest.h"

namespace {

// n must not exceed the view's column count: ColumnAt gives null past the end, and its result is
// dereferenced here.
std::vector<int> Ids(PhxColumnHeader& h, int mode, int n) {
  std::vector<int> ids;
  for (int i = 0; i < n; ++i) ids.push_back(h.ColumnAt(mode, i)->id);
  return ids;
}

void PutInts(std::string& s, std::initializer_list<int32_t> values) {
  for (int32_t v : values) s.append(reinterpret_cast<const char*>(&v), 4);
}

}  // namespace

TEST(PhxColumnHeader, DefaultsInUnits) {
  PhxColumnHeader h;
  const int u = PhxColumnHeader::Unit();
  EXPECT_EQ(Ids(h, 10322, 9), (std::vector<int>{0, 1, 2, 3, 4, 5, 10, 6, 7}));
  EXPECT_EQ(Ids(h, 10323, 5), (std::vector<int>{0, 1, 11, 8, 9}));
  EXPECT_EQ(h.Find(10322, 5)->width, 10 * u);
  EXPECT_EQ(h.DefaultWidth(10323, 11), 26 * u);
  EXPECT_EQ(h.DefaultWidth(10322, 11), -1);
  EXPECT_EQ(h.TotalWidth(10323), 94 * u);
  EXPECT_EQ(h.ColumnAt(10322, 9), nullptr);
  // Place 7 in a view of 5 columns wraps to 7 - 5 = 2, where column 11 stands by default.
  EXPECT_EQ(h.ColumnAtWrapped(10323, 7)->id, 11);
}

TEST(PhxColumnHeader, WriteAndReadBackWithShotDateFirst) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("c.bin");
  PhxColumnHeader h;
  // Move the shooting-date column (id 10, place 6) to the front.
  PhxColumn c10 = h.columns[6];
  // Runs downwards so that a column is copied before its place is overwritten; places 0 to 5 move
  // to 1 to 6.
  for (int i = 6; i > 0; --i) h.columns[i] = h.columns[i - 1];
  h.columns[0] = c10;
  h.columns[3].width = 77;
  {
    ofile out(path.c_str());
    WriteColumnLayout(h, out);
    out.Flush();
  }
  auto bytes = suitetest::ReadAll(path);
  ASSERT_EQ(bytes.size(), 120u);
  // The 12 columns other than 10 and 11 take 12 * 8 = 96 bytes. Then come position, id and width
  // of column 10, and from byte 108 those of column 11.
  EXPECT_EQ(bytes[96], 0);    // position of column 10
  EXPECT_EQ(bytes[100], 10);  // its id
  EXPECT_EQ(bytes[108], 2);   // position of column 11
  PhxColumnHeader back;
  ifile in(path.c_str());
  ReadColumnLayout(back, in, 3);
  EXPECT_TRUE(back == h);
}

TEST(PhxColumnHeader, OlderVersionsPutTheMissingColumnsLast) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("c.bin");
  const int u = PhxColumnHeader::Unit();
  std::string v1;
  for (int id : {7, 6, 5, 4, 3, 2, 1, 0}) PutInts(v1, {id, 11});
  for (int id : {9, 8, 1, 0}) PutInts(v1, {id, 22});
  suitetest::WriteAll(path, v1.data(), v1.size());
  PhxColumnHeader h;
  {
    ifile in(path.c_str());
    ReadColumnLayout(h, in, 1);
  }
  EXPECT_EQ(Ids(h, 10322, 9), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 10}));
  // Places 0 to 8 are the detail view and 9 to 13 the memo view. The added columns get their
  // default widths, not the stored 11 or 22.
  EXPECT_EQ(h.columns[8].width, 10 * u);
  EXPECT_EQ(Ids(h, 10323, 5), (std::vector<int>{9, 8, 1, 0, 11}));
  EXPECT_EQ(h.columns[13].width, 26 * u);
  // Version 2 with column 10 at place 2; a position outside the range inserts nothing.
  std::string v2 = v1;
  PutInts(v2, {2, 10, 55});
  suitetest::WriteAll(path, v2.data(), v2.size());
  PhxColumnHeader h2;
  {
    ifile in(path.c_str());
    ReadColumnLayout(h2, in, 2);
  }
  EXPECT_EQ(Ids(h2, 10322, 9), (std::vector<int>{7, 6, 10, 5, 4, 3, 2, 1, 0}));
  std::string bad = v1;
  // The detail view has places 0 to 8, so 9 is just past its end; -1 lies before the memo view's
  // start.
  PutInts(bad, {9, 10, 55, -1, 11, 66});
  suitetest::WriteAll(path, bad.data(), bad.size());
  PhxColumnHeader h3;
  {
    ifile in(path.c_str());
    ReadColumnLayout(h3, in, 3);
  }
  // The views above then hold a column twice: both fall back to their defaults.
  EXPECT_EQ(Ids(h3, 10322, 9), (std::vector<int>{0, 1, 2, 3, 4, 5, 10, 6, 7}));
  EXPECT_EQ(Ids(h3, 10323, 5), (std::vector<int>{0, 1, 11, 8, 9}));
}

// Hostile stored layouts: each view is checked on its own after reading.
TEST(PhxColumnHeader, HostileRecordsGetDefaults) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("c.bin");
  const int u = PhxColumnHeader::Unit();
  struct Case {
    std::vector<int32_t> details;  // 8 ids
    int32_t detailWidth;
    std::vector<int32_t> memo;     // 4 ids
    int32_t memoWidth;
    // The views have separate expectations because damage in one must leave the other as stored.
    bool detailsKept, memoKept;
  } cases[] = {
      {{7, 6, 5, 4, 3, 2, 1, 0}, 11, {9, 8, 1, 0}, 22, true, true},
      {{7, 6, 5, 4, 3, 2, 1, 99}, 11, {9, 8, 1, 0}, 22, false, true},       // foreign id
      {{7, 6, 5, 4, 3, 2, 1, 0}, -5, {9, 8, 1, 0}, 22, false, true},        // negative width
      {{7, 6, 5, 4, 3, 2, 1, 0}, 11, {9, 8, 1, 11}, 22, true, false},       // id twice after insert
      {{7, 6, 5, 4, 3, 2, 1, 0}, 11, {9, 8, 1, -2147483647 - 1}, 22, true, false},
      {{7, 6, 5, 4, 3, 2, 1, 0}, 11, {9, 8, 1, 0}, -1, true, false},
  };
  for (const Case& c : cases) {
    std::string rec;
    for (int32_t id : c.details) PutInts(rec, {id, c.detailWidth});
    for (int32_t id : c.memo) PutInts(rec, {id, c.memoWidth});
    // Columns 10 and 11 go to valid last places, 8 and 4, so the columns before them decide
    // whether a view is kept.
    PutInts(rec, {8, 10, 40, 4, 11, 50});
    suitetest::WriteAll(path, rec.data(), rec.size());
    PhxColumnHeader h;
    ifile in(path.c_str());
    ReadColumnLayout(h, in, 3);
    PhxColumnHeader defaults;
    if (c.detailsKept) {
      EXPECT_EQ(Ids(h, 10322, 9), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 10}));
    } else {
      EXPECT_EQ(Ids(h, 10322, 9), Ids(defaults, 10322, 9));
      // The total shows that widths fall back together with the order: neither the stored 11 nor
      // the 40 of column 10 survives.
      EXPECT_EQ(h.TotalWidth(10322), 67 * u);
    }
    if (c.memoKept) {
      EXPECT_EQ(Ids(h, 10323, 5), (std::vector<int>{9, 8, 1, 0, 11}));
    } else {
      EXPECT_EQ(Ids(h, 10323, 5), Ids(defaults, 10323, 5));
      EXPECT_EQ(h.TotalWidth(10323), 94 * u);
    }
  }
}

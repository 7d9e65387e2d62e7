// The CSV line format and the column choice.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "phx/core/base/ofile.h"
#include "phx/output/CsvExport.h"
#include "platform/testing/SuiteTest.h"

namespace {

TEST(CsvLine, QuotesNumbersAndDoubleByteCharacters) {
  struct Case {
    char quote;
    std::vector<const char*> texts;
    const char* expected;
  } cases[] = {
      {'"', {"a\"b", nullptr, ""}, "\"a\"\"b\",\"\",\"\",7\r\n"},
      {'\'', {"a\"b", "it's"}, "'a\"b','it''s',7\r\n"},
      // ソ is 83 5C and 表 95 5C; a second byte equal to the quote is copied as it is.
      {'\\', {"\x83\x5C\x95\x5C", "a\\b"}, "\\\x83\x5C\x95\x5C\\,\\a\\\\b\\,7\r\n"},
      {'"', {" \x8A\x43 \x89\xC4"}, "\" \x8A\x43 \x89\xC4\",7\r\n"},
  };
  suitetest::TempFolder dir("csv");
  for (const Case& c : cases) {
    const std::string path = dir.File("line.csv");
    {
      ofile file(path.c_str());
      CsvLine line(file, c.quote);
      for (const char* t : c.texts) line.Text(t);
      line.Number(7);
      line.End();
      file.Flush();
    }
    const auto bytes = suitetest::ReadAll(path);
    EXPECT_EQ(c.expected, std::string(bytes.begin(), bytes.end())) << c.expected;
  }
}

TEST(CsvColumnSet, HeadingsAndTheJoinedName) {
  CsvColumnSet set{};
  set.Reset();
  EXPECT_EQ(15, set.EnabledCount());
  EXPECT_TRUE(set.NameJoinsExtension());
  set.enabled[1] = 0;
  EXPECT_FALSE(set.NameJoinsExtension()) << "the extension is not written";
  set.Reset();
  std::swap(set.column[1], set.column[2]);
  EXPECT_FALSE(set.NameJoinsExtension()) << "another column stands between them";
  set.enabled[1] = 0;
  EXPECT_TRUE(set.NameJoinsExtension()) << "the column between them is off";
  set.Reset();
  std::swap(set.column[0], set.column[14]);
  EXPECT_FALSE(set.NameJoinsExtension()) << "the name stands last";
  for (int c = 0; c < kCsvColumns; ++c) EXPECT_EQ(c, CsvColumnByName(CsvColumnName(c)));
  EXPECT_EQ(nullptr, CsvColumnName(15));
  EXPECT_EQ(-1, CsvColumnByName("名前＋拡張子"));

  suitetest::TempFolder dir("csv");
  const std::string path = dir.File("head.csv");
  set.Reset();
  for (int p = 3; p < kCsvColumns; ++p) set.enabled[p] = 0;
  {
    ofile file(path.c_str());
    WriteCsvHeader(file, '"', set, "旅行\\夏");
    file.Flush();
  }
  const auto bytes = suitetest::ReadAll(path);
  EXPECT_EQ("\"旅行\\夏\"\r\n\"名前＋拡張子\",\"ファイルサイズ\"\r\n", std::string(bytes.begin(), bytes.end()));
}

}  // namespace

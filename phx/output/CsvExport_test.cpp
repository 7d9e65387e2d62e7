// The CSV line format and the column choice.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "albumbase/ofile.h"
#include "phx/output/CsvExport.h"
#include "phx/search/SearchResults.h"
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

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

std::string Text(const std::string& path) {
  const auto v = suitetest::ReadAll(path);
  return std::string(v.begin(), v.end());
}

TEST(CsvFile, GroupsInOrderWholeMemosKeywordsAndEmptyGroups) {
  catalogtest::CatalogPlace place("ＣＳＶ");
  auto formats = catalogtest::ProgramFormats();
  PhxData catalog(place.Folders(), formats.get());
  const std::string one = place.Folder("一"), two = place.Folder("二");
  catalogtest::WriteBmp24(one + "\\b.bmp", 8, 6, [](int, int) { return 0x808080u; });
  catalogtest::WriteBmp24(two + "\\a.bmp", 4, 3, [](int, int) { return 0x102030u; });
  PhxCategory* first = catalog.NewFolderAlbum("一", one.c_str(), nullptr);
  PhxCategory* second = catalog.NewFolderAlbum("二", two.c_str(), nullptr);
  ASSERT_TRUE(first && second);
  PhxGroup* group = catalog.GetOrAddGroupPath("旅行");
  PhxGroup* empty = catalog.GetOrAddGroupPath("空");
  ASSERT_TRUE(group && empty);
  first->SetGroupId(group->Id());
  second->SetGroupId(group->Id());
  PhxItemInfo* b = first->Items().First();
  ASSERT_NE(nullptr, b);
  const std::string memo = std::string(1000, 'm') + "\r\n\"end\"";
  b->SetMemo(memo);
  b->AddKeyword("海");
  b->AddKeyword("夏");

  // The file writes the albums' entries back and lets them go: what the lines must say is
  // taken now.
  const uint32_t sizeB = b->Record().fileSize, sizeA = second->Items().First()->Record().fileSize;
  first->SaveItems();
  CsvColumnSet columns{};
  columns.Reset();
  for (int p = 0; p < kCsvColumns; ++p) columns.enabled[p] = 0;
  for (int c : {0, 1, 2, 5, 13, 14}) columns.enabled[columns.PositionOf(c)] = 1;

  const std::string path = place.File("list.csv");
  EXPECT_FALSE(WriteCsvFile(catalog, path.c_str(), '"', empty->Id(), true, columns, false));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path.c_str())) << "no file for a group without albums";

  ASSERT_TRUE(WriteCsvFile(catalog, path.c_str(), '"', group->Id(), false, columns, false));
  std::string title = group->GetPathText();
  title.pop_back();
  const std::string expected = "\"" + title + "\"\r\n" +
                               "\"名前＋拡張子\",\"ファイルサイズ\",\"画像幅\",\"メモ\",\"キーワード\"\r\n" +
                               "\"b.bmp\"," + std::to_string(sizeB) + ",8,\"" + std::string(1000, 'm') +
                               "  \"\"end\"\"\",\" 海 夏\"\r\n" + "\"a.bmp\"," +
                               std::to_string(sizeA) + ",4,\"\",\"\"\r\n";
  EXPECT_EQ(expected, Text(path));
}

// A photo taken out of an album window by Delete, which can still be taken back, is hidden
// there, its entry kept for the undo: the list shows what the window shows, without it.
TEST(CsvFile, APhotoTakenOutOfTheWindowIsLeftOutWhileItsRemovalCanBeTakenBack) {
  catalogtest::CatalogPlace place("ＣＳＶ隠");
  auto formats = catalogtest::ProgramFormats();
  PhxData catalog(place.Folders(), formats.get());
  const std::string folder = place.Folder("四");
  auto grey = [](int, int) { return 0x808080u; };
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) catalogtest::WriteBmp24(folder + "\\" + n, 4, 4, grey);
  PhxCategory* album = catalog.NewFolderAlbum("四", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  // A window shows the album: its entries stay as the window holds them.
  struct Shown : SearchView {
    PhxCategory* album;
    explicit Shown(PhxCategory* a) : album(a) { SetSearchView(this); }
    ~Shown() override { SetSearchView(nullptr); }
    bool HasAlbumWindow(PhxCategory& a) override { return &a == album; }
  } view(album);
  PhxItemInfo* b = album->FindEntryByName("b.bmp");
  ASSERT_NE(nullptr, b);
  b->SetMemo("消した写真");
  b->SetShown(false);

  CsvColumnSet columns{};
  columns.Reset();
  for (int p = 0; p < kCsvColumns; ++p) columns.enabled[p] = 0;
  for (int c : {0, 1, 13}) columns.enabled[columns.PositionOf(c)] = 1;  // name, extension, memo
  const std::string path = place.File("hidden.csv");
  ASSERT_TRUE(WriteCsvFile(catalog, path.c_str(), '"', uint32_t(album->Id()), false, columns, false));
  const std::string text = Text(path);
  EXPECT_NE(std::string::npos, text.find("\"a.bmp\"")) << text;
  EXPECT_EQ(std::string::npos, text.find("b.bmp")) << text;
  EXPECT_NE(std::string::npos, text.find("\"c.bmp\"")) << text;
  EXPECT_EQ(3, album->Items().Count()) << "the hidden entry stays for the undo";
}

// An album no window shows is listed as its folder holds it now: a photo deleted since
// its index file was written is left out, one added since is listed; the index file is
// brought up to date and the entries let go.
TEST(CsvFile, AClosedAlbumIsListedAsItsFolderIsNow) {
  catalogtest::CatalogPlace place("ＣＳＶ閉");
  auto formats = catalogtest::ProgramFormats();
  PhxData catalog(place.Folders(), formats.get());
  const std::string folder = place.Folder("三");
  auto grey = [](int, int) { return 0x808080u; };
  catalogtest::WriteBmp24(folder + "\\gone.bmp", 8, 6, grey);
  catalogtest::WriteBmp24(folder + "\\stays.bmp", 6, 4, grey);
  PhxCategory* album = catalog.NewFolderAlbum("三", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  album->SetChanged(true);
  album->SaveItems();
  album->DeleteAllItems();
  ASSERT_TRUE(::DeleteFileA((folder + "\\gone.bmp").c_str()));
  catalogtest::WriteBmp24(folder + "\\表紙.bmp", 4, 2, grey);

  CsvColumnSet columns{};
  columns.Reset();
  for (int p = 0; p < kCsvColumns; ++p) columns.enabled[p] = 0;
  for (int c : {0, 1}) columns.enabled[columns.PositionOf(c)] = 1;  // the name with its extension
  const std::string path = place.File("closed.csv");
  ASSERT_TRUE(WriteCsvFile(catalog, path.c_str(), '"', uint32_t(album->Id()), false, columns, false));
  const std::string text = Text(path);
  EXPECT_EQ(std::string::npos, text.find("gone.bmp")) << text;
  EXPECT_NE(std::string::npos, text.find("\"stays.bmp\"")) << text;
  EXPECT_NE(std::string::npos, text.find("\"表紙.bmp\"")) << text;
  EXPECT_EQ(0, album->Items().Count()) << "the entries are let go";
  album->LoadItems();
  EXPECT_EQ(2, album->Items().Count()) << "the index file was brought up to date";
  EXPECT_EQ(nullptr, album->FindEntryByName("gone.bmp"));
  album->DeleteAllItems();
}

// An album whose folder cannot be reached (moved away, a CD out of the drive) keeps what was
// stored for it: the list names its stored entries with their memos and the index file is
// left as it was, where the update would have taken every photo for deleted.
TEST(CsvFile, AnAlbumOutOfReachKeepsItsEntriesAndIndexFile) {
  catalogtest::CatalogPlace place("ＣＳＶ外");
  auto formats = catalogtest::ProgramFormats();
  PhxData catalog(place.Folders(), formats.get());
  const std::string here = place.Folder("近"), away = place.Folder("遠");
  auto grey = [](int, int) { return 0x808080u; };
  catalogtest::WriteBmp24(here + "\\near.bmp", 4, 4, grey);
  catalogtest::WriteBmp24(away + "\\far.bmp", 6, 4, grey);
  PhxCategory* reached = catalog.NewFolderAlbum("近", here.c_str(), nullptr);
  PhxCategory* distant = catalog.NewFolderAlbum("遠", away.c_str(), nullptr);
  ASSERT_TRUE(reached && distant);
  PhxGroup* group = catalog.GetOrAddGroupPath("旅行");
  ASSERT_NE(nullptr, group);
  reached->SetGroupId(group->Id());
  distant->SetGroupId(group->Id());
  ASSERT_NE(nullptr, distant->Items().First());
  distant->Items().First()->SetMemo("灯台の前で");
  for (PhxCategory* a : {reached, distant}) {
    a->SetChanged(true);
    a->SaveItems();
    a->DeleteAllItems();
  }
  const std::string moved = place.File("遠ざけた");
  ASSERT_TRUE(::MoveFileA(away.c_str(), moved.c_str()));

  CsvColumnSet columns{};
  columns.Reset();
  for (int p = 0; p < kCsvColumns; ++p) columns.enabled[p] = 0;
  for (int c : {0, 1, 13}) columns.enabled[columns.PositionOf(c)] = 1;  // name, extension, memo
  const std::string path = place.File("group.csv");
  ASSERT_TRUE(WriteCsvFile(catalog, path.c_str(), '"', group->Id(), false, columns, false));
  const std::string text = Text(path);
  EXPECT_NE(std::string::npos, text.find("\"near.bmp\"")) << text;
  EXPECT_NE(std::string::npos, text.find("\"far.bmp\",\"灯台の前で\"")) << "the stored entry is listed: " << text;
  EXPECT_EQ(0, distant->Items().Count()) << "the entries are let go";

  ASSERT_TRUE(::MoveFileA(moved.c_str(), away.c_str()));
  distant->LoadItems();
  ASSERT_EQ(1, distant->Items().Count()) << "the index file still holds the photo";
  EXPECT_EQ("灯台の前で", std::string(distant->Items().First()->Memo()));
  distant->DeleteAllItems();
}

}  // namespace

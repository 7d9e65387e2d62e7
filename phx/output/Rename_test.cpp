// The batch rename's names, free names and stored records.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include <map>
#include <vector>

#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/output/RenameRules.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/testing/SuiteTest.h"

namespace {

// The number is start plus index, so start 9 and index 2 give 11. The digits setting is a least
// width filled with zeros, not a limit: 1234 with 3 digits keeps its four figures.
TEST(RenameNames, TitleAndNumber) {
  struct Case {
    const char* title;
    int start, digits, index;
    const char* text;
  } cases[] = {
      {"PHOTO", 1, 3, 0, "PHOTO001"}, {"PHOTO", 1, 3, 1, "PHOTO002"},   {"PHOTO", 9, 1, 0, "PHOTO9"},
      {"PHOTO", 9, 1, 2, "PHOTO11"},  {"PHOTO", 1234, 3, 0, "PHOTO1234"}, {"写真", 0, 2, 5, "写真05"},
      {"P", 0, 10, 7, "P0000000007"},
  };
  for (const Case& c : cases) {
    TitleEnumSettings s;
    s.title = c.title;
    s.start = c.start;
    s.digits = c.digits;
    EXPECT_EQ(c.text, TitleNumberText(s, c.index)) << c.title << " " << c.start << " " << c.digits;
  }
  std::string blank = "   PHOTO1.jpg";
  StripLeadingSpaces(blank);
  EXPECT_EQ("PHOTO1.jpg", blank);
  std::string only = "   ";
  StripLeadingSpaces(only);
  EXPECT_EQ("   ", only) << "a text of blanks only stays";
}

// One moment, 5 March 2001 14:07, goes through the four date formats and the four time formats.
// The separators expected in the results are full-width, because Windows refuses an ASCII slash or
// colon in a file name.
TEST(RenameNames, DatesTimesAndDecorations) {
  SYSTEMTIME t{};
  t.wYear = 2001, t.wMonth = 3, t.wDay = 5, t.wHour = 14, t.wMinute = 7;
  EXPECT_EQ("20010305", FormatRenameDate(0, t));
  EXPECT_EQ("2001／03／05", FormatRenameDate(1, t));
  EXPECT_EQ("2001年3月5日", FormatRenameDate(2, t));
  EXPECT_EQ("March 5, 2001", FormatRenameDate(3, t));
  EXPECT_EQ("1407", FormatRenameTime(0, t));
  EXPECT_EQ("14：07", FormatRenameTime(1, t));
  EXPECT_EQ("午後 2：07", FormatRenameTime(2, t));
  EXPECT_EQ("2：07 pm", FormatRenameTime(3, t));
  // The twelve-hour clock has its edges at midnight and noon: hour 0 must read 12 am and hour 12
  // must read 12 pm, so a plain hour modulo 12, which gives 0 for both, would fail here.
  t.wHour = 0, t.wMinute = 5;
  EXPECT_EQ("12：05 am", FormatRenameTime(3, t));
  t.wHour = 12, t.wMinute = 30;
  EXPECT_EQ("12：30 pm", FormatRenameTime(3, t));
  EXPECT_EQ("午後 12：30", FormatRenameTime(2, t));

  // Each question mark in the decoration stands for the text, so two marks insert the date twice.
  EXPECT_EQ("_20010305_20010305", InsertDecoration("_?_?", "20010305"));
  EXPECT_EQ("(x)", InsertDecoration("(?)", "x"));
  // In Shift-JIS 表 is 95 5C, and 5C alone is a backslash; copying both bytes together keeps the
  // character intact.
  EXPECT_EQ("表x", InsertDecoration("表?", "x")) << "a double-byte character is copied whole";
  EXPECT_EQ("a", InsertDecoration("a\x81", "x")) << "a lead byte at the end ends the copying";
  EXPECT_EQ(std::string(31, 'x'), InsertDecoration(std::string(40, '?'), "x")) << "31 bytes of decoration";

  EXPECT_EQ("PHOTO.JPG", ChangeLetterCase("photo.jpg", true));
  EXPECT_EQ("photo.jpg", ChangeLetterCase("PHOTO.JPG", false));
  // ア is 83 41: its second byte is a letter's code and stays.
  EXPECT_EQ("ア_A.JPG", ChangeLetterCase("ア_a.jpg", true));
  // Lowering is the direction that can do harm: 41 is the code of "A", and a bytewise conversion
  // would make it 61 and turn 83 41 into another character.
  EXPECT_EQ("ア_a.jpg", ChangeLetterCase("ア_A.JPG", false));
}

// The second argument is the first number tried. With x(2) and x(3) on disk the search from 2 ends
// at 4, while y.jpg gets (2) although no y.jpg exists: the plain name itself is not offered.
TEST(RenameNames, AFreeNameSkipsTakenNumbers) {
  suitetest::TempFolder folder("改名");
  for (const char* name : {"x.jpg", "x(2).jpg", "x(3).jpg"}) ASSERT_TRUE(suitetest::WriteAll(folder.File(name), "x", 1));
  EXPECT_EQ("x(4).jpg", MakeFreeName(folder.File("x.jpg"), 2));
  EXPECT_EQ("y(2).jpg", MakeFreeName(folder.File("y.jpg"), 2));
  // A long name is cut so that it and the suffix stay within 255 bytes.
  const std::string longName = std::string(251, 'a') + ".jpg";
  // The name is exactly 255 bytes, 251 letters and 4 of extension, so adding the three bytes of
  // "(2)" forces a cut. It must come out of the letters, since the suffix and extension are
  // expected whole at the end.
  const std::string free = MakeFreeName(folder.Path() + "\\" + longName, 2);
  EXPECT_LE(free.size(), 255u);
  EXPECT_EQ("(2).jpg", free.substr(free.size() - 7));
}

// A count of one names the photo even when it is the whole album, so that case has to be decided
// before the one for all photos. A count of zero gives no sentence.
TEST(RenameNames, CountSentences) {
  EXPECT_EQ("", RenameCountText(0, 3, ""));
  EXPECT_EQ("'a.jpg'のﾌｧｲﾙ名を変更します。", RenameCountText(1, 3, "a.jpg"));
  EXPECT_EQ("'a.jpg'のﾌｧｲﾙ名を変更します。", RenameCountText(1, 1, "a.jpg")) << "one photo of one";
  EXPECT_EQ("すべてのﾌｧｲﾙ名を変更します。", RenameCountText(3, 3, "a.jpg"));
  EXPECT_EQ("選択されている2個のﾌｧｲﾙ名を変更します。", RenameCountText(2, 3, "a.jpg"));
}

// The records as the preferences file keeps them, byte for byte; a damaged record is read
// within its fields.
TEST(RenameRecords, DefaultsAndDamagedRecords) {
  PreferenceBlocks& b = GetPreferenceBlocks();
  ResetPreferenceDefaults();
  const TitleEnumSettings title = ReadTitleEnumSettings(b.renameRules);
  EXPECT_EQ("PHOTO", title.title);
  EXPECT_EQ(1, title.start);
  EXPECT_EQ(3, title.digits);
  const StampSettings date = ReadStampSettings(b.renameDate), time = ReadStampSettings(b.renameTime);
  for (const StampSettings& s : {date, time}) {
    EXPECT_EQ(0, s.source);
    EXPECT_EQ(2, s.format);
    EXPECT_EQ("(?)", s.decoration);
  }
  // The buffer starts as EE bytes so that a byte the writer leaves untouched shows up in the
  // comparison over the whole 288 bytes, padding after the strings included.
  uint8_t written[288];
  std::memset(written, 0xEE, sizeof written);
  WriteTitleEnumSettings(title, written);
  EXPECT_EQ(0, std::memcmp(written, b.renameRules, sizeof written)) << "written as the defaults are kept";

  // Neither damaged record holds a NUL, so the field sizes alone must stop the reading: 255
  // characters for the title and 31 for the decoration.
  uint8_t damaged[288];
  std::memset(damaged, 'x', sizeof damaged);
  const TitleEnumSettings cut = ReadTitleEnumSettings(damaged);
  EXPECT_EQ(std::string(255, 'x'), cut.title);
  uint8_t stamp[64];
  std::memset(stamp, '?', sizeof stamp);
  EXPECT_EQ(31u, ReadStampSettings(stamp).decoration.size());
}

// The folder album's three photos, all marked, renamed by title "旅行" and one-digit numbers
// from 1.
void RenameAllByTravelTitle(windowstest::AlbumPlace& place, PhxCategory* photos) {
  PhxPane pane(nullptr, &place.catalog, photos);
  pane.RefillFromAlbum();
  // A failing ASSERT leaves this helper but not the test that called it, which is why both callers
  // look at HasFatalFailure before they go on.
  ASSERT_EQ(3, pane.Count());
  for (int i = 0; i < pane.Count(); ++i) pane.Entry(i)->SetMarked(true);
  PhxRenameToTitleEnum rename(pane);
  rename.settings.title = "旅行";
  rename.settings.start = 1;
  rename.settings.digits = 1;
  rename.Apply();
}

// Stands in for the message box: it counts the calls and answers No at once, so an unexpected
// question fails the test instead of halting it.
int gRenameBoxes = 0;
int CountRenameBox(HWND, const char*, const char*, UINT) {
  ++gRenameBoxes;
  return IDNO;
}

// A folder album's photos renamed by title and number, one of them first set aside because
// a later photo holds its new name: a reference album that shows them follows every step,
// keeps its memos, and opens each photo without asking where it went.
TEST(RenameApply, ReferenceAlbumsFollowTheRenamedPhotos) {
  windowstest::AlbumPlace place;
  const std::string folder = place.place.Folder("写真");
  const char* names[] = {"0.bmp", "旅行1.bmp", "1.bmp"};
  std::map<std::string, std::vector<unsigned char>> bytesOf;
  for (int i = 0; i < 3; ++i) {
    const std::string path = folder + "\\" + names[i];
    // The colours depend on the photo's index as well as on x, so the three files differ in
    // content and their bytes can tell them apart after the names have changed.
    catalogtest::WriteBmp24(path, 4, 3, [i](int x, int) { return uint32_t(0x203040 * (i + 1) + x); });
    bytesOf[path] = catalogtest::Bytes(path);
  }
  PhxCategory* photos = place.catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, photos);
  PhxCategory* refs = place.catalog.NewReferenceAlbum();
  ASSERT_NE(nullptr, refs);
  // The memo, made from the old file name, is what identifies a photo later: old path to memo,
  // memo to the bytes found under the new path.
  std::map<std::string, std::string> memoOf;
  for (const auto& [path, bytes] : bytesOf) {
    const std::string memo = "メモ" + path.substr(path.rfind('\\') + 1);
    ASSERT_NE(nullptr, refs->AddPictureWithInfo(path.c_str(), memo.c_str(), PhxKeyword(), 0)) << path;
    memoOf[path] = memo;
  }
  // Saving and then emptying the album leaves none of its entries in memory during the renaming,
  // so the check further down rests on what LoadItems brings back.
  refs->SaveItems();
  refs->DeleteAllItems();

  RenameAllByTravelTitle(place, photos);
  if (::testing::Test::HasFatalFailure()) return;

  SetMessageBoxFunction(&CountRenameBox);
  gRenameBoxes = 0;
  refs->LoadItems();
  std::map<std::string, std::vector<unsigned char>> shown;
  for (PhxItemInfo* e = refs->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
    EXPECT_TRUE(e->CheckReachable(true)) << e->FullPath();
    const std::string name = e->FullPath().substr(e->FullPath().rfind('\\') + 1);
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a test for the prefix.
    EXPECT_EQ(0u, name.rfind("旅行", 0)) << name << " still has its old name";
    shown[e->Memo()] = catalogtest::Bytes(e->FullPath());
  }
  refs->DeleteAllItems();
  // The box function is put back before the ASSERT below, which could leave the test early and
  // hand the counter on to later tests.
  SetMessageBoxFunction(nullptr);
  EXPECT_EQ(0, gRenameBoxes) << "a reference photo asked where it went";
  // The map is keyed by memo, so three entries also prove that no two photos came back with the
  // same memo.
  ASSERT_EQ(3u, shown.size());
  for (const auto& [path, bytes] : bytesOf) EXPECT_EQ(bytes, shown[memoOf[path]]) << path;
}

// A photo changed on disk after its folder album read it (the reference album's window
// re-read it, the folder album's record is older): the batch rename still takes the
// reference entry to the new name.
TEST(RenameApply, ReferencesFollowAPhotoChangedSinceItsAlbumReadIt) {
  windowstest::AlbumPlace place;
  const std::string folder = place.place.Folder("旅行");
  for (int i = 1; i <= 3; ++i)
    catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", 4, 3,
                            [i](int x, int) { return uint32_t(0x102030 * i + x); });
  PhxCategory* photos = place.catalog.NewFolderAlbum("旅行", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, photos);
  const std::string changed = folder + "\\3.bmp";
  PhxCategory* refs = place.catalog.NewReferenceAlbum();
  ASSERT_NE(nullptr, refs);
  ASSERT_NE(nullptr, refs->AddPictureWithInfo(changed.c_str(), "検索", PhxKeyword(), 0));
  // The order makes the two albums disagree: the reference entry is added, the file then gets a
  // later time, and the refresh is called on the reference entry alone.
  catalogtest::TouchLater(changed);
  refs->Items().First()->RefreshFromFile(nullptr);
  refs->SaveItems();
  refs->DeleteAllItems();

  RenameAllByTravelTitle(place, photos);
  if (::testing::Test::HasFatalFailure()) return;

  refs->LoadItems();
  ASSERT_EQ(1, refs->Items().Count());
  // The path is copied out before the entries are deleted, because the checks below still need it.
  const std::string path = refs->Items().First()->FullPath();
  refs->DeleteAllItems();
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path << " is not there";
  EXPECT_EQ(0u, path.substr(path.rfind('\\') + 1).rfind("旅行", 0)) << path << " keeps its old name";
}

}  // namespace

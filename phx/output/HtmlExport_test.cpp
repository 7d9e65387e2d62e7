// The HTML album below the album window: the page texts, the template expansion over a
// test's own pictures, the list file and its clean-up, the size rule and the settings block.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "phx/core/settings/PhxPreferences.h"
#include "albumpicture/ImageRecord.h"
#include "phx/output/ConvertHtml.h"
#include "phx/output/HtmlList.h"
#include "phx/output/HtmlPaneSource.h"
#include "phx/output/HtmlSettings.h"
#include "phx/output/HtmlText.h"
#include "phx/output/OutputFolder.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }
std::string ReadText(const std::string& path) { return Bytes(suitetest::ReadAll(path)); }
void Write(const std::string& path, const std::string& text) { suitetest::WriteAll(path, text.data(), text.size()); }
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Pictures of a test: n of them, the marked ones taking part (all when none is given).
class FakeSource : public HtmlPictureSource {
 public:
  // Picture i is named "p<i>.jpg", which the expected %%NAME%% texts rely on.
  explicit FakeSource(int n, std::vector<int> marked = {}) : infos(n), marked_(std::move(marked)) {
    for (int i = 0; i < n; ++i) infos[i].name = "p" + std::to_string(i) + ".jpg";
  }
  int Count() const override { return int(infos.size()); }
  bool TakesPart(int i) const override {
    // With no marks every valid index takes part, as in a pane where nothing is marked.
    if (marked_.empty()) return i >= 0 && i < Count();
    for (int m : marked_)
      if (m == i) return true;
    return false;
  }
  HtmlPictureInfo Info(int i) const override { return infos[i]; }
  void WritePicture(int i, bool thumbnail, const std::string& path) override {
    // failAt counts from one and 0 turns failures off. With failAt = 3 two files get written and
    // the third call throws before it creates anything.
    if (failAt && ++writes == failAt) throw std::runtime_error("write failed");
    // The content records the kind and the index, so a test can tell which picture went into which
    // file.
    const std::string text = (thumbnail ? "thumb of " : "picture of ") + std::to_string(i);
    suitetest::WriteAll(path, text.data(), text.size());
  }
  void Step() override { ++steps; }

  std::vector<HtmlPictureInfo> infos;
  int failAt = 0, writes = 0, steps = 0;

 private:
  std::vector<int> marked_;
};

// A template folder and an output folder; Run expands each named template file.
struct Export {
  // In Shift-JIS the second byte of 表 is 0x5C, the backslash. Path code that looks at single bytes
  // would split the output folder's name there.
  suitetest::TempFolder templ{"tmpl"}, out{"出力表"};
  void Put(const std::string& name, const std::string& text) { Write(templ.File(name), text); }
  // Follows the two passes of RunHtmlExport, counting over all files before expanding them, and
  // returns the counted total for comparison with source.steps. The list is a local, so its handle
  // is closed on return and on a throw, and the test can then read or delete the list file.
  int Run(FakeSource& source, const std::vector<std::string>& files, const std::string& title = "T",
          int format = kHtmlJpeg) {
    HtmlList list(out.Path().c_str(), true);
    int total = 0;
    for (const std::string& f : files) total += ConvertHtml(source, templ.File(f), out.Path(), format, title, list).CountSteps();
    for (const std::string& f : files) ConvertHtml(source, templ.File(f), out.Path(), format, title, list).Expand();
    return total;
  }
  std::string Page(const std::string& name) { return ReadText(out.File(name)); }
};

// A half-width kana is one byte and becomes two. A sound mark after it is merged when a combined
// character exists, as CA DF gives 83 70; otherwise it becomes a wide character of its own, as B3
// DE gives 83 45 81 4A. Bytes that are already part of a double-byte character must pass
// unchanged.
TEST(HtmlText, KatakanaWidensAndMarksJoin) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\xCA\xDF", "\x83\x70"},                  // ﾊﾟ -> パ
      {"\xCA\xDE", "\x83\x6F"},                  // ﾊﾞ -> バ
      {"\xB3\xDE", "\x83\x45\x81\x4A"},          // ｳﾞ -> ウ゛
      {"\xA5", "\x81\x44"},                      // ･ -> ．
      {"a\xB6", "a\x83\x4A"},                    // ｶ as the last byte
      {"\xBB\xDE\xC4\xDE", "\x83\x55\x83\x68"},  // ｻﾞﾄﾞ -> ザド
      {"\x95\x5C\x83\x5C", "\x95\x5C\x83\x5C"},  // 表ソ stay
      {"\xB1\xDF", "\x83\x41\x81\x4B"},          // ｱﾟ: no combined form
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, ToFullWidthKatakana(c.in)) << c.in;
}

TEST(HtmlText, OutsideTextsCannotAddMarkup) {
  EXPECT_EQ("a&amp;b.jpg", EscapeHtml("a&b.jpg"));
  EXPECT_EQ("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;", EscapeHtml("<script>alert(\"x\")</script>"));
  // The trail byte 5C belongs to the character before it, and the ampersand right after the pair
  // must still be found.
  EXPECT_EQ("\x95\x5C&amp;", EscapeHtml("\x95\x5C&"));
  // Only the pair CR LF becomes <br>; a lone CR or LF passes through.
  EXPECT_EQ("one<br>&lt;b&gt;\rtwo\n", HtmlMemoText("one\r\n<b>\rtwo\n"));
  // A tab turns into a colon and CR LF into a comma with LF. The last line has no line end here
  // and so gets no comma.
  EXPECT_EQ("Make:A&amp;B,\nModel:&lt;x&gt;", HtmlExifText("Make\tA&B\r\nModel\t<x>"));
}

// The text between %%REP%% and %%/REP%% is written once per picture, and %%LOOP=n%% groups
// pictures into rows inside it. Picture tokens outside the repeat vanish, while unknown tokens
// stay as they are. Each case gets fresh folders, so no page is left over from the case before.
TEST(ConvertHtml, IndexTokensInsideAndOutsideTheRepeat) {
  struct Case {
    const char* name;
    const char* index;
    const char* expected;
    int pictures;
  } cases[] = {
      {"rows of three over seven", "%%REP%%[%%LOOP=3%%<%%THUMB%%>%%/LOOP%%]%%/REP%%", "", 7},
      {"title everywhere, name only inside", "%%TITLE%%%%NAME%%%%REP%%%%NAME%%,%%/REP%%%%NAME%%", "TOPp0.jpg,p1.jpg,", 2},
      {"unknown token kept", "a%%FOO%%b%%%%TITLE%%", "a%%FOO%%b%%TOP", 1},
      {"repeat without its end", "x%%REP%%y%%NAME%%%%LINK%%z", "xyz", 2},
      {"links inside the repeat only", "%%LINK%%%%REP%%%%LINK%% %%/REP%%%%LINK%%", "image000.htm image001.htm ", 2},
      {"a second repeat does nothing", "%%REP%%a%%/REP%%%%REP%%b%%/REP%%", "aab", 2},
      {"a row block outside the repeat", "%%LOOP=2%%r%%NAME%%%%/LOOP%%", "rr", 3},
      {"a NUL ends the text", std::string("ab\0cd", 5).c_str(), "ab", 1},
      {"a percent inside a double-byte character", "\x81\x25%TITLE%%", "\x81\x25%TITLE%%", 1},
      {"no picture", "[%%REP%%<%%THUMB%%>%%/REP%%]", "[]", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Export e;
    std::string index = c.index;
    if (std::strcmp(c.name, "a NUL ends the text") == 0) index = std::string("ab\0cd", 5);
    e.Put("index.htm", index);
    FakeSource source(c.pictures);
    e.Run(source, {"index.htm"}, "TOP");
    // This case leaves its expected text empty in the table and is checked here. Seven pictures in
    // rows of three give 3 + 3 + 1, and the short last row still gets its closing bracket.
    if (std::strcmp(c.name, "rows of three over seven") == 0) {
      EXPECT_EQ("[<thumb000.jpg><thumb001.jpg><thumb002.jpg>][<thumb003.jpg><thumb004.jpg><thumb005.jpg>]"
                "[<thumb006.jpg>]",
                e.Page("index.htm"));
      // The file number is the picture's index, so thumb006.jpg must hold picture 6.
      EXPECT_EQ("thumb of 6", e.Page("thumb006.jpg"));
    } else {
      EXPECT_EQ(c.expected, e.Page("index.htm"));
    }
  }
}

// Three of seven pictures are marked. Pages are numbered by the picture's own index, not by its
// place among the marked ones, and BACK and NEXT form a ring: picture 0 goes back to 5, and 5 goes
// on to 0.
TEST(ConvertHtml, PicturePagesWalkTheTakingPartPictures) {
  Export e;
  e.Put("IMAGE.HTM", "%%BACK%%|%%NEXT%%|%%IMAGE%%|%%NAME%%|%%LINK%%");
  e.Put("INDEX.HTM", "%%REP%%%%LINK%%;%%/REP%%");
  FakeSource source(7, {0, 2, 5});
  const int steps = e.Run(source, {"IMAGE.HTM", "INDEX.HTM"}, "T", kHtmlGif);
  // Two steps for each of the three picture pages and one for the index make 7.
  EXPECT_EQ((1 + 1) * 3 + 1, steps);
  // The steps taken must match the steps counted, or the progress bar would stop short of its end
  // or run past it.
  EXPECT_EQ(steps, source.steps);
  EXPECT_EQ("image005.htm|image002.htm|image000.gif|p0.jpg|", e.Page("image000.htm"));
  EXPECT_EQ("image000.htm|image005.htm|image002.gif|p2.jpg|", e.Page("image002.htm"));
  EXPECT_EQ("image002.htm|image000.htm|image005.gif|p5.jpg|", e.Page("image005.htm"));
  EXPECT_EQ("image000.htm;image002.htm;image005.htm;", e.Page("index.htm"));
  // An unmarked picture gets no page.
  EXPECT_FALSE(Exists(e.out.File("image001.htm")));
  // The list: every file in the order made, CR LF, the list itself not named.
  EXPECT_EQ("image000.htm\r\nimage000.gif\r\nimage002.htm\r\nimage002.gif\r\nimage005.htm\r\nimage005.gif\r\n"
            "index.htm\r\n",
            e.Page(kHtmlListName));

  Export one;
  one.Put("image.htm", "%%BACK%%|%%NEXT%%");
  FakeSource single(3, {1});
  one.Run(single, {"image.htm"});
  // A picture alone in the ring is its own neighbour on both sides.
  EXPECT_EQ("image001.htm|image001.htm", one.Page("image001.htm"));
}

TEST(ConvertHtml, PictureTokensSayTheirPicture) {
  Export e;
  e.Put("image.htm",
        "%%PHDATE1%%|%%PHDATE2%%|%%PHDATE3%%|%%PHDATE4%%|%%PHDATE5%%|%%PICTWIDTH%%x%%PICTHEIGHT%%|%%MEMO%%|"
        "%%EXIFMEMO%%|%%NAME%%|%%TITLE%%");
  FakeSource source(2);
  HtmlPictureInfo& p = source.infos[0];
  // A date is packed as year << 16, month << 8 and day; a time as hour << 24 and minute << 16.
  p.shotDate = 2024u << 16 | 3u << 8 | 9u;
  p.shotTime = 12u << 24 | 30u << 16;
  p.width = 640;
  p.height = 480;
  // The memo checks three things at once: markup is escaped, the <br> made from CR LF is not
  // escaped in turn, and half-width kana are widened.
  p.memo = "<script>x</script>\r\n\xCA\xDF";
  p.exif = "Make\tA&B\r\n";
  p.name = "a&b.jpg";
  source.infos[1].shotDate = 2024u << 16 | 12u << 8 | 31u;
  source.infos[1].shotTime = 9u << 24 | 5u << 16;
  e.Run(source, {"image.htm"}, "\"ﾀｲﾄﾙ\"");
  // 12:30 shows both clocks: PHDATE1 keeps 12, while the Japanese long form counts noon as hour 0
  // of the afternoon.
  EXPECT_EQ("2024/03/09 12:30|2024/03/09|2024年3月9日 午後0時30分|2024年3月9日|9 March 2024|640x480|"
            "&lt;script&gt;x&lt;/script&gt;<br>パ|Make:A&amp;B,\n|a&amp;b.jpg|&quot;タイトル&quot;",
            e.Page("image000.htm"));
  // Hour 9 is padded with a space in PHDATE1 and its minute with a zero, but the Japanese form
  // pads neither. A picture without details gives 0x0 and empty texts.
  EXPECT_EQ("2024/12/31  9:05|2024/12/31|2024年12月31日 午前9時5分|2024年12月31日|31 December 2024|0x0||"
            "|p1.jpg|&quot;タイトル&quot;",
            e.Page("image001.htm"));
}

TEST(ConvertHtml, OtherFilesAreCopiedWholeAndTheSampleNever) {
  Export e;
  std::string block(16384, 'x');
  // 7 and 256 have no common factor, so the block runs through all 256 byte values, NUL, CR, LF
  // and the percent sign among them. Treating the file as text would change or shorten it.
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
  e.Put("back.gif", block);
  e.Put("empty.css", "");
  FakeSource source(1);
  // A copied file counts as one step, even an empty one.
  EXPECT_EQ(2, e.Run(source, {"back.gif", "empty.css"}));
  EXPECT_EQ(block, e.Page("back.gif"));
  EXPECT_EQ("", e.Page("empty.css"));
  // The whole name is compared without regard to case, so a different extension does not match.
  EXPECT_TRUE(IsSampleFileName("__SAMPLE.JPG"));
  EXPECT_FALSE(IsSampleFileName("__sample.jpeg"));
}

TEST(ConvertHtml, AFailedWriteLeavesNothingTheExportWrote) {
  Export e;
  e.Put("index.htm", "%%REP%%%%THUMB%%%%/REP%%");
  // Never named in the list, so the cleanup must leave it alone.
  Write(e.out.File("mine.txt"), "the user's");
  FakeSource source(5);
  // Two thumbnails are on disk and in the list when the third write throws.
  source.failAt = 3;
  EXPECT_THROW(e.Run(source, {"index.htm"}), std::runtime_error);
  // Possible only because the throw has already destroyed the list inside Run and closed its
  // handle.
  DeleteEarlierExport(e.out.Path().c_str());
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(e.out.File("*").c_str(), &found);
  std::vector<std::string> left;
  do {
    if (std::strcmp(found.cFileName, ".") && std::strcmp(found.cFileName, "..")) left.push_back(found.cFileName);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  // Comparing the whole folder also shows that the list file itself is gone.
  EXPECT_EQ(std::vector<std::string>{"mine.txt"}, left);
}

// The list is an ordinary file in the user's folder and may hold any text, so its lines must not
// be able to reach beyond that folder.
TEST(HtmlList, AHostileListDeletesNothingOutsideItsFolder) {
  suitetest::TempFolder outer("外");
  const std::string folder = outer.File("ｱﾙﾊﾞﾑ");
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
  Write(outer.File("victim.txt"), "outside");
  Write(folder + "\\sub\\deep.txt", "below");
  Write(folder + "\\a.jpg", "a");
  Write(folder + "\\写真表.jpg", "b");
  Write(folder + "\\keep.txt", "kept");
  ::SetFileAttributesA((folder + "\\a.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string drive = outer.File("victim.txt");
  // Names with a path, "." and "..", and the wildcard fail the name check. "sub" is a plain name
  // but a folder. The line of more than 300 bytes is too long to be a name, and the second a.jpg
  // is a duplicate. 写真表.jpg must pass although its name contains the byte 5C.
  const std::string list = "..\\victim.txt\r\n" + drive + "\r\n\\\\srv\\share\\x\r\nsub\\deep.txt\r\nsub\r\n.\r\n..\r\n"
                           "*.txt\r\n" + std::string(300, 'k') + "keep.txt\r\na.jpg\r\na.jpg\r\n写真表.jpg\r\n";
  Write(folder + "\\" + kHtmlListName, list);
  std::vector<std::string> files;
  ASSERT_TRUE(ListedExportFiles(folder.c_str(), files));
  // Only the two real files are left, in list order and with their full paths.
  EXPECT_EQ((std::vector<std::string>{folder + "\\a.jpg", folder + "\\写真表.jpg"}), files);
  EXPECT_EQ(0, DeleteEarlierExport(folder.c_str()));
  EXPECT_TRUE(Exists(outer.File("victim.txt")));
  EXPECT_TRUE(Exists(folder + "\\sub\\deep.txt"));
  EXPECT_TRUE(Exists(folder + "\\keep.txt"));
  EXPECT_FALSE(Exists(folder + "\\a.jpg"));
  EXPECT_FALSE(Exists(folder + "\\写真表.jpg"));
  // The list is deleted along with the files it named.
  EXPECT_FALSE(HasHtmlListFile(folder.c_str()));
  ::DeleteFileA((folder + "\\sub\\deep.txt").c_str());
  ::RemoveDirectoryA((folder + "\\sub").c_str());
  ::DeleteFileA((folder + "\\keep.txt").c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST(HtmlPaneSource, SizeLimitAndOptionSlots) {
  // w and h are the picture, lw and lh the limit, ew and eh the expected result. 3000x4000 in
  // 640x480 is bound by its height: 3000 * 480 / 4000 = 360. 2000x100 is bound by its width: 100 *
  // 640 / 2000 = 32. 100x50 already fits and is not enlarged. 1x1000 would come to a width of
  // 0.48, which is kept at 1.
  struct Size {
    int32_t w, h, lw, lh, ew, eh;
  } sizes[] = {
      {3000, 4000, 640, 480, 360, 480}, {4000, 3000, 640, 480, 640, 480}, {100, 50, 640, 480, 100, 50},
      {2000, 100, 640, 480, 640, 32},   {1, 1000, 640, 480, 1, 480},
  };
  for (const Size& s : sizes) {
    int32_t w = s.w, h = s.h;
    HtmlLimitedSize(w, h, s.lw, s.lh);
    EXPECT_EQ(s.ew, w) << s.w << "x" << s.h;
    EXPECT_EQ(s.eh, h) << s.w << "x" << s.h;
  }
  ImageRecord r{};
  // JPEG has one slot whatever the colours. For GIF a palette of up to 16 entries is small and 17
  // is already large; 8 bits with a count of 0 is taken as large, and 24 bits has a slot of its
  // own.
  struct Slot {
    int format, bits, palette, slot;
  } slots[] = {
      {kHtmlJpeg, 1, 2, kSlotJpeg},       {kHtmlGif, 1, 2, kSlotGifSmall},   {kHtmlGif, 8, 16, kSlotGifSmall},
      {kHtmlGif, 8, 17, kSlotGifLarge},   {kHtmlGif, 8, 0, kSlotGifLarge},   {kHtmlGif, 24, 0, kSlotGifOther},
  };
  for (const Slot& s : slots) {
    r.bits = uint16_t(s.bits);
    r.paletteCount = s.palette;
    EXPECT_EQ(s.slot, HtmlSlotFor(s.format, r)) << s.format << " " << s.bits << " " << s.palette;
  }
}

TEST(HtmlSettings, BlockDefaultsRoundTripAndDamagedTexts) {
  // The preferences are shared by the whole process, so the test starts from the defaults and puts
  // them back at the end.
  ResetPreferenceDefaults();
  PreferenceBlocks& b = GetPreferenceBlocks();
  HtmlSettings s = GetHtmlSettings();
  EXPECT_EQ(1, s.format);
  EXPECT_FALSE(s.limit);
  // -1 stands for a size not set yet.
  EXPECT_EQ(-1, s.width);
  EXPECT_EQ(-1, s.height);
  EXPECT_EQ("", s.title);

  s.format = 2;
  s.title = "旅行";
  s.templatePath = "C:\\PHX\\template\\standard";
  s.outputFolder = "C:\\out";
  // Index 8 is the last of the nine entries, so a wrong entry size would show up here.
  s.titleHistory[8] = "nine";
  s.folderHistory[0] = "D:\\x";
  s.limit = true;
  s.width = 640;
  s.height = 480;
  PutHtmlSettings(s);
  // The block has fixed offsets: title at 4 (256 bytes), template at 260 and output folder at 520
  // (260 bytes each), then nine titles of 256 bytes from 780. That puts the folder history at 780
  // + 2304 = 3084. The compared lengths include the terminating NUL.
  EXPECT_EQ(2, b.html[0]);
  EXPECT_EQ(0, std::memcmp(b.html + 4, "旅行", 5));
  EXPECT_EQ(0, std::memcmp(b.html + 260, "C:\\PHX\\template\\standard", 25));
  EXPECT_EQ(0, std::memcmp(b.html + 520, "C:\\out", 7));
  EXPECT_EQ(0, std::memcmp(b.html + 780 + 8 * 256, "nine", 5));
  EXPECT_EQ(0, std::memcmp(b.html + 3084, "D:\\x", 5));
  EXPECT_EQ(1, b.htmlFlag);
  EXPECT_EQ(640, b.htmlValues[0]);

  // A damaged file's texts without terminator are cut within their fields, never run on,
  // and never end in half a double-byte character.
  std::memset(b.html + 4, 'A', 256);
  std::memset(b.html + 260, 'B', 260);
  b.html[520 + 258] = '\x95';
  std::memset(b.html + 520, 'C', 258);
  // The last byte of the 260-byte field is kept for the terminator, which leaves 258 C's and the
  // lead byte 95. Half a character is dropped, so 258 bytes remain.
  b.html[520 + 258] = '\x95';
  b.html[520 + 259] = '\x5C';
  std::memset(b.html + 780, 'D', 2304);
  const HtmlSettings d = GetHtmlSettings();
  EXPECT_EQ(std::string(255, 'A'), d.title);
  EXPECT_EQ(std::string(259, 'B'), d.templatePath);
  EXPECT_EQ(std::string(258, 'C'), d.outputFolder);
  for (const std::string& h : d.titleHistory) EXPECT_EQ(std::string(255, 'D'), h);
  ResetPreferenceDefaults();
}

}  // namespace

namespace {

// A drive root needs its backslash, since "C:" alone means the drive's current folder. A share
// root needs both server and share, with or without a backslash at the end.
TEST(OutputFolder, RootsSharesMissingParentsAndFiles) {
  struct Root {
    const char* path;
    bool drive, share;
  } roots[] = {
      {"C:\\", true, false},           {"c:\\", true, false},          {"C:", false, false},
      {"C:\\x", false, false},         {"\\\\srv\\share", false, true}, {"\\\\srv\\share\\", false, true},
      {"\\\\srv\\share\\x", false, false}, {"\\\\srv", false, false},    {"\\\\srv\\", false, false},
  };
  for (const Root& r : roots) {
    EXPECT_EQ(r.drive, IsDriveRootPath(r.path)) << r.path;
    EXPECT_EQ(r.share, IsUncShareRoot(r.path)) << r.path;
  }
  suitetest::TempFolder dir("出力");
  Write(dir.File("file.txt"), "x");
  // The folder comes back without its final backslash, except for a drive root. Only the last
  // level is created, so "none\deeper" fails for want of its parent, and the name of an existing
  // file is told apart from a folder that cannot be made.
  struct Case {
    std::string text;
    OutputFolderCheck check;
    std::string folder;
  } cases[] = {
      {dir.Path(), OutputFolderCheck::kExisting, dir.Path()},
      {dir.Path() + "\\", OutputFolderCheck::kExisting, dir.Path()},
      {dir.File("新しい"), OutputFolderCheck::kCreated, dir.File("新しい")},
      {dir.File("none\\deeper"), OutputFolderCheck::kCannotCreate, dir.File("none\\deeper")},
      {dir.File("file.txt"), OutputFolderCheck::kNotFolder, dir.File("file.txt")},
      {"C:\\", OutputFolderCheck::kExisting, "C:\\"},
  };
  for (const Case& c : cases) {
    std::string folder;
    EXPECT_EQ(c.check, PrepareOutputFolder(c.text.c_str(), nullptr, folder)) << c.text;
    EXPECT_EQ(c.folder, folder) << c.text;
  }
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, ::GetFileAttributesA(dir.File("新しい").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // The failed attempt must not leave the parent folder behind.
  EXPECT_FALSE(Exists(dir.File("none")));
  ::RemoveDirectoryA(dir.File("新しい").c_str());
}

}  // namespace

namespace {

TEST(HtmlSettings, HistoriesKeepNineAndMoveAnEqualEntryUp) {
  std::string h[kHtmlHistoryEntries];
  // Twelve entries go into nine places, newest first, so t11 down to t3 remain and t0 to t2 have
  // dropped out.
  for (int i = 0; i < 12; ++i) PushHistory(h, "t" + std::to_string(i));
  EXPECT_EQ("t11", h[0]);
  EXPECT_EQ("t3", h[8]);
  // Equality ignores case: t5 leaves index 6, the six entries above it move down one, and the new
  // spelling goes to the front.
  PushHistory(h, "T5");
  EXPECT_EQ("T5", h[0]);
  EXPECT_EQ("t11", h[1]);
  EXPECT_EQ("t3", h[8]) << "the equal entry left its place, nothing fell off";
  PushHistory(h, "");
  EXPECT_EQ("T5", h[0]) << "an empty entry is not kept";
}

}  // namespace

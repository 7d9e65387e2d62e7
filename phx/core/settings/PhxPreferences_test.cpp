// The preferences file through its reader and writer: the written bytes block by block,
// the values read back, the older layouts, damaged files and a failing write.
#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "phx/core/base/PhxFolderSettings.h"
#include "phx/core/base/RecentPaths.h"
#include "slidefiles/SlideSettings.h"
#include "platform/testing/SuiteTest.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies through memcpy because the texts and the 5433-byte block leave later blocks at odd
// offsets, where reading through an int32_t pointer would be unaligned. The caller must keep at +
// 4 within the vector.
int32_t Int(const Bytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
int16_t Short(const Bytes& b, size_t at) {
  int16_t v;
  std::memcpy(&v, &b[at], 2);
  return v;
}

// A byte builder for files of older layouts.
struct Builder {
  // Grows in file order. The calls must come in the order of the blocks, since nothing here knows
  // an offset.
  Bytes bytes;
  void Raw(const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  }
  void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
  void I32(int32_t v) { Raw(&v, 4); }
  // Fills just the fields the tests need in the 128-byte head: the two signatures, the major
  // number as two bytes at 18, the minor as one byte at 20 and the check value at 60. The rest
  // stays zero.
  void Head(int16_t major, uint8_t minor) {
    Bytes h(128, 0);
    std::memcpy(&h[0], "PHXPREF ", 8);
    std::memcpy(&h[8], "PHX   ", 6);
    std::memcpy(&h[18], &major, 2);
    h[20] = minor;
    const uint32_t check = COMHEAD_CHECK;
    std::memcpy(&h[60], &check, 4);
    Raw(h.data(), h.size());
  }
  // The 512 bytes of general settings A with the display flags at 24 and the two layout marks at
  // 178 and 182. Other fields read as zero, so they must not be expected to hold start values.
  void GeneralA(int32_t flags, int32_t mark1, int32_t mark2) {
    Bytes a(512, 0);
    std::memcpy(&a[24], &flags, 4);
    std::memcpy(&a[178], &mark1, 4);
    std::memcpy(&a[182], &mark2, 4);
    Raw(a.data(), a.size());
  }
};

// The settings live in program-wide objects, so a test sees whatever the one before it left. The
// fixture resets them on both sides and gives the test its own folder.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPreferenceDefaults();
    // The failure hook is program-wide too. Zero switches it off; a block number left over from
    // another test would make the next write fail.
    SetPreferencesWriteFailureBefore(0);
    path = folder.File("PHX.PRF");
  }
  void TearDown() override {
    SetPreferencesWriteFailureBefore(0);
    ResetPreferenceDefaults();
  }
  // Writes the settings as they stand now and returns the file's bytes. The file also stays at
  // path, so a following ReadPreferences(path) reads exactly these bytes.
  Bytes Written() {
    EXPECT_TRUE(WritePreferences(path.c_str()));
    return suitetest::ReadAll(path);
  }
  // Replaces the file at path. A failing ASSERT leaves just this helper and not the calling test,
  // which then goes on with the old file.
  void Store(const Bytes& b) { ASSERT_TRUE(suitetest::WriteAll(path, b.data(), b.size())); }

  suitetest::TempFolder folder{"prf"};
  std::string path;
};

// Walks a current file block by block with the sizes the layout gives and answers the
// offset of each block (index = block number); the walk must end exactly at the end.
std::vector<size_t> WalkBlocks(const Bytes& b) {
  // Blocks are numbered from 1, so 24 entries hold 23 offsets and entry 0 is unused.
  std::vector<size_t> at(24, 0);
  size_t p = 0;
  // Steps over n counted texts: a 4-byte length, then that many bytes without a terminating zero.
  // An empty text takes 4 bytes.
  auto texts = [&](int n) {
    for (int i = 0; i < n; ++i) p += 4 + Int(b, p);
  };
  at[1] = p; p += 128;
  at[2] = p; p += 512;
  at[3] = p; p += 512;
  at[4] = p; p += 64; texts(1);
  at[5] = p; p += 128; texts(1);
  at[6] = p; p += 64; texts(4);
  at[7] = p; p += 64; texts(4);
  at[8] = p; p += 64; texts(2);
  at[9] = p; p += 68;
  at[10] = p; p += 1024;
  // After the 5424 bytes come a one-byte flag and 8 bytes of values. The files of versions 0.9 and
  // 2.2 built below hold the 5424 bytes alone.
  at[11] = p; p += 5424 + 1 + 8;
  at[12] = p; p += 695;
  at[13] = p; p += 256;
  // A 4-byte count, then 260 bytes for a path. With no recent folders the block is 4 bytes long;
  // with one it is 264.
  at[14] = p; p += 4 + 260 * (size_t)Int(b, p);
  at[15] = p; p += 524;
  at[16] = p; p += 28;
  // With kind 3 and size 64 the block takes 4 + 64 = 68 bytes: the kind, the size field itself and
  // two styles of 30 bytes.
  at[17] = p; p += 4 + Int(b, p + 4) + 0;  // kind, then the size counted from its own field
  at[18] = p;
  // Five records of 88 fixed bytes, with one counted text after each, so the length can differ
  // from record to record.
  for (int i = 0; i < 5; ++i) {
    p += 88;
    p += 4 + Int(b, p);
  }
  at[19] = p; p += 4 + 260 * (size_t)Int(b, p);
  at[20] = p; p += 288 + 64 + 64;
  at[21] = p; p += 144;
  at[22] = p; p += 108;
  at[23] = p; p += 300;
  // A block that grew or shrank without a change here moves the end, so this one check catches a
  // wrong size anywhere in the walk.
  EXPECT_EQ(b.size(), p) << "the blocks fill the file exactly";
  return at;
}

TEST_F(Preferences, DefaultFileHasEveryBlockAtItsSizeWithItsStartValues) {
  const Bytes b = Written();
  // Stops before the walk and the fixed offsets below index past the end of a file that is much
  // too short.
  ASSERT_GT(b.size(), 9000u);
  const std::vector<size_t> at = WalkBlocks(b);
  // Head.
  EXPECT_EQ(0, std::memcmp(&b[0], "PHXPREF ", 8));
  EXPECT_EQ(0, std::memcmp(&b[8], "PHX   ", 6));
  EXPECT_EQ(3, Short(b, 18));
  EXPECT_EQ(9, b[20]);
  EXPECT_EQ((int32_t)COMHEAD_CHECK, Int(b, 60));
  // General settings A.
  const size_t a = at[2];
  EXPECT_EQ(0, Int(b, a + 0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ((int32_t)0x80000000u, Int(b, a + 4 + 4 * i));
  EXPECT_EQ(1, Int(b, a + 24));
  EXPECT_EQ(1, Int(b, a + 28));
  EXPECT_EQ(3000, Int(b, a + 94));
  EXPECT_EQ(180, Int(b, a + 98));
  EXPECT_EQ(0, Short(b, a + 102));
  EXPECT_EQ(0, Int(b, a + 142));
  // The marks of the current layout, 4 and 1. The reader goes by this pair when it decides how far
  // to read a 3.9 file, so a change here also changes which files are read in full.
  EXPECT_EQ(4, Int(b, a + 178));
  EXPECT_EQ(1, Int(b, a + 182));
  // Search settings: empty text, the two named options on.
  EXPECT_EQ(0, b[at[3]]);
  EXPECT_EQ(1, b[at[3] + 256]);
  EXPECT_EQ(1, b[at[3] + 257]);
  EXPECT_EQ(0, b[at[3] + 258]);
  // Print blocks: the table on portrait A4 with 30 mm margins; the image printout on portrait A4 with 30 mm margins
  // and an L-size print; the photo printout on plain L-size paper.
  EXPECT_EQ(0, Int(b, at[4] + 64));
  EXPECT_EQ(0, Int(b, at[5] + 128));
  // The blocks use different units: the paper length is in tenths of a millimetre (2970 is 297
  // mm), the table margins in hundredths (3000 is 30 mm), and the image margins below in whole
  // millimetres (30).
  EXPECT_EQ(2970, Short(b, at[4] + 6));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(3000, Int(b, at[4] + 8 + 4 * i)) << "table margin " << i;
  const int16_t imagePaper[4] = {1, 9, 2100, 2970};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(imagePaper[i], Short(b, at[5] + 2 * i)) << "image paper field " << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(30, Int(b, at[5] + 8 + 4 * i)) << "image margin " << i;
  EXPECT_EQ(127, Int(b, at[5] + 56));
  EXPECT_EQ(89, Int(b, at[5] + 60));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(0, b[at[6] + i]) << "photo fixed byte " << i;
  const std::string maker = "汎用紙（縁なし）", name = "Ｌ判（４面）";
  // The length counts bytes, not characters. It is asserted first because the position of the next
  // text depends on it: 64 fixed bytes, 4 for the length, then the maker.
  ASSERT_EQ((int32_t)maker.size(), Int(b, at[6] + 64));
  EXPECT_EQ(maker, std::string(reinterpret_cast<const char*>(&b[at[6] + 68]), maker.size()));
  EXPECT_EQ((int32_t)name.size(), Int(b, at[6] + 68 + maker.size()));
  // The label printout: no frame, the shipped sixteen-label sheet.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(0, b[at[7] + i]) << "label fixed byte " << i;
  // Four counted texts follow the 64 fixed bytes. The first two are empty and take 4 bytes each,
  // which puts the maker's length at 72 and its bytes at 76.
  EXPECT_EQ(0, Int(b, at[7] + 64));
  EXPECT_EQ(0, Int(b, at[7] + 68));
  const std::string sealMaker = "その他", sealName = "16面ｼｰﾙ";
  ASSERT_EQ((int32_t)sealMaker.size(), Int(b, at[7] + 72));
  EXPECT_EQ(sealMaker, std::string(reinterpret_cast<const char*>(&b[at[7] + 76]), sealMaker.size()));
  ASSERT_EQ((int32_t)sealName.size(), Int(b, at[7] + 76 + sealMaker.size()));
  EXPECT_EQ(sealName, std::string(reinterpret_cast<const char*>(&b[at[7] + 80 + sealMaker.size()]), sealName.size()));
  // The template printout: the page number in the footer's centre, the simple four-photo page.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(i == 16 ? 2 : 0, b[at[8] + i]) << "template fixed byte " << i;
  const std::string category = "シンプル", layout = "縦4面(1-2)";
  ASSERT_EQ((int32_t)category.size(), Int(b, at[8] + 64));
  EXPECT_EQ(category, std::string(reinterpret_cast<const char*>(&b[at[8] + 68]), category.size()));
  ASSERT_EQ((int32_t)layout.size(), Int(b, at[8] + 68 + category.size()));
  EXPECT_EQ(layout, std::string(reinterpret_cast<const char*>(&b[at[8] + 72 + category.size()]), layout.size()));
  // The print service on 91 x 129 mm.
  EXPECT_EQ(910, Int(b, at[9]));
  EXPECT_EQ(1290, Int(b, at[9] + 4));
  EXPECT_EQ(0, Int(b, at[9] + 8));
  // Folder settings: both in DOC.
  EXPECT_EQ(1, Int(b, at[10]));
  EXPECT_EQ(1, Int(b, at[10] + 264));
  // Scanner save type.
  EXPECT_STREQ("JPG", reinterpret_cast<const char*>(&b[at[13]]));
  EXPECT_EQ(0, Int(b, at[14]));
  // Display styles: kind 3, size 64, the first style's defaults.
  EXPECT_EQ(3, Int(b, at[17]));
  EXPECT_EQ(64, Int(b, at[17] + 4));
  // Skips the kind and the size. A style is 30 bytes, eight 16-bit fields and then a colour at 16,
  // so the second style starts at s + 30.
  const size_t s = at[17] + 8;
  const int16_t style[8] = {10321, 0, 2, 2, 2, 2, -1, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(style[i], Short(b, s + 2 * i)) << "style field " << i;
  EXPECT_EQ(0xFFFFFF, Int(b, s + 16));
  EXPECT_EQ(0, std::memcmp(&b[s], &b[s + 30], 30)) << "both default styles alike";
  // Remembered paths: two slots.
  EXPECT_EQ(2, Int(b, at[19]));
  // Built-in viewers: viewer 1 follows, both after 7 ticks, on white.
  const int32_t viewer[] = {0, 1, 7, 0, 0, 0, 0xFFFFFF, 0};
  for (int v = 0; v < 2; ++v)
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(v == 1 && i == 1 ? 0 : viewer[i], Int(b, at[21] + 52 * v + 4 * i)) << "viewer " << v << " field " << i;
  for (size_t i = 104; i < 144; ++i) EXPECT_EQ(0, b[at[21] + i]) << "area field at " << i;
  // Bar layout defaults.
  EXPECT_EQ(21, Int(b, at[22]));
  EXPECT_EQ(14, Int(b, at[22] + 4));
  // Twenty-one entries to match the count. The value 255 is accepted although it lies outside the
  // table of ordinary entries; the damaged-layout cases below show 254 refused.
  const unsigned char tool[] = {0, 1, 2, 3, 255, 4, 5, 255, 6, 7, 255, 8, 9, 255, 10, 11, 12, 13, 255, 14, 15};
  EXPECT_EQ(0, std::memcmp(&b[at[22] + 8], tool, sizeof tool));
  const unsigned char command[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23};
  // The command entries start at 78 because 8 bytes of counts and 70 tool slots come before them,
  // used or not.
  EXPECT_EQ(0, std::memcmp(&b[at[22] + 78], command, sizeof command));
  // The mobile-picture section: tag, version 1, the absolute end.
  EXPECT_EQ(0, std::memcmp(&b[at[23]], "mobp", 4));
  EXPECT_EQ(1, Int(b, at[23] + 4));
  // The end is stored as an offset from the start of the file, not as a length. It equals the file
  // size because this is the last block.
  EXPECT_EQ((int32_t)b.size(), Int(b, at[23] + 8));
}

TEST_F(Preferences, EverySettingIsReadBackAndWrittenAgainByteForByte) {
  GeneralSettingsA& a = GetGeneralSettingsA();
  a.maximized = 1;
  a.left = 10;
  a.top = 20;
  a.width = 640;
  a.height = 480;
  a.displayFlags = kShowToolBar | kShowInfoBar | kNoStartupGuide;
  a.monitorInterval = 9000;
  a.treePosition = kTreeBottom;
  a.exifHidden = 0x1234;
  a.carried36[5] = 0x77;
  PreferenceBlocks& p = GetPreferenceBlocks();
  std::strcpy(reinterpret_cast<char*>(p.search), "夕焼け");
  // The last byte of the fixed part. It has no check of its own after the read, like the print
  // service, html, rename and viewer values below; the comparison of the two files at the end
  // covers them.
  p.tablePrint.fixed[63] = 9;
  p.tablePrint.texts[0] = "一覧表";
  p.labelPrint.texts[3] = "ラベル";
  p.albumPrint.texts[1] = "アルバム";
  p.printService[67] = 5;
  std::strcpy(reinterpret_cast<char*>(p.html + 4), "index.htm");
  p.htmlFlag = 1;
  // A negative value shows that the sign survives the 4-byte field.
  p.htmlValues[1] = -3;
  std::strcpy(p.scannerSaveType, "BMP");
  p.photoImport.mode = 2;
  p.similarSearch.checks[4] = 42;
  p.paneStyles[1].viewMode = 10323;
  p.renameTime[10] = 8;
  p.viewer[60] = 3;
  p.bars.toolCount = 2;
  p.mobile.width = 120;
  std::strcpy(p.mobile.outputFolder, "C:\\携帯");
  GetGeneralSettingsB().catalogInDoc = 0;
  std::strcpy(GetGeneralSettingsB().catalogFolder, "D:\\写真");
  GetDefaultSlideSettings().intervalSeconds = 17;
  GetDefaultSlideSettings().customColors[15] = RGB(10, 20, 30);  // every colour button's custom colours
  // In code page 932 both characters end in the byte 0x5C, the same as a backslash. Code that
  // scans the path byte by byte would take them for separators.
  GetRecentFolders().Add("C:\\表ソ");
  GetRememberedPaths().Set(1, "C:\\出力");
  const Bytes first = Written();

  // Without the reset the values would still be in memory, and a reader that did nothing would
  // pass.
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  EXPECT_EQ(1, GetGeneralSettingsA().maximized);
  EXPECT_EQ(640, GetGeneralSettingsA().width);
  EXPECT_EQ(kTreeBottom, GetGeneralSettingsA().treePosition);
  EXPECT_EQ(0x1234, GetGeneralSettingsA().exifHidden);
  EXPECT_EQ(0x77, GetGeneralSettingsA().carried36[5]);
  EXPECT_STREQ("夕焼け", reinterpret_cast<const char*>(GetPreferenceBlocks().search));
  EXPECT_EQ("一覧表", GetPreferenceBlocks().tablePrint.texts[0]);
  EXPECT_EQ("ラベル", GetPreferenceBlocks().labelPrint.texts[3]);
  EXPECT_EQ("アルバム", GetPreferenceBlocks().albumPrint.texts[1]);
  EXPECT_EQ(1, GetPreferenceBlocks().htmlFlag);
  EXPECT_EQ(-3, GetPreferenceBlocks().htmlValues[1]);
  EXPECT_STREQ("BMP", GetPreferenceBlocks().scannerSaveType);
  EXPECT_EQ(42, GetPreferenceBlocks().similarSearch.checks[4]);
  EXPECT_EQ(10323, GetPreferenceBlocks().paneStyles[1].viewMode);
  EXPECT_EQ(2, GetPreferenceBlocks().bars.toolCount);
  EXPECT_EQ(120, GetPreferenceBlocks().mobile.width);
  EXPECT_STREQ("C:\\携帯", GetPreferenceBlocks().mobile.outputFolder);
  EXPECT_STREQ("D:\\写真", GetGeneralSettingsB().catalogFolder);
  EXPECT_EQ(17, GetDefaultSlideSettings().intervalSeconds);
  EXPECT_EQ(RGB(10, 20, 30), GetDefaultSlideSettings().customColors[15]);
  ASSERT_EQ(1, GetRecentFolders().Count());
  EXPECT_STREQ("C:\\表ソ", GetRecentFolders().At(0));
  EXPECT_STREQ("C:\\出力", GetRememberedPaths().Get(1));

  const Bytes second = Written();
  ASSERT_EQ(first.size(), second.size());
  Bytes a1 = first, a2 = second;
  // Two writes can fall at different times, so the 16 bytes of time stamps in the head are cleared
  // in both copies before the comparison.
  for (size_t i = 44; i < 60; ++i) a1[i] = a2[i] = 0;  // the time stamps
  EXPECT_TRUE(a1 == a2);
}

TEST_F(Preferences, Version22FileFillsTheBlocksItHoldsAndLeavesTheRest) {
  Builder f;
  f.Head(2, 2);
  f.GeneralA(0x21, 0, 0);
  Bytes search(512, 0);
  search[0] = 'x';
  f.Raw(search.data(), search.size());
  Bytes table(64, 0);
  table[0] = 7;
  // In this layout the table block is its 64 fixed bytes with no counted text, and the folder
  // settings follow at once. The blocks numbered 5 to 9 in a current file are absent.
  f.Raw(table.data(), table.size());
  GeneralSettingsB b{};
  b.catalogInDoc = 0;
  std::strcpy(b.catalogFolder, "E:\\CAT");
  f.Raw(&b, sizeof b);
  Bytes html(5424, 0);
  html[4] = 'h';
  f.Raw(html.data(), html.size());
  SlideSettings slide;
  BuiltInSlideSettings(slide);
  slide.intervalSeconds = 11;
  f.Raw(&slide, sizeof slide);
  char save[256] = "TIF";
  f.Raw(save, sizeof save);
  // The count of recent folders; one 260-byte path follows it.
  f.I32(1);
  char recent[260] = "C:\\最近";
  f.Raw(recent, sizeof recent);
  Bytes import(524, 0);
  import[0] = 1;
  f.Raw(import.data(), import.size());
  // Seven values in a row, so a shift shows at once: checks starts at the third, which makes
  // checks[4] the seventh, with the value 7.
  const int32_t similar[7] = {1, 2, 3, 4, 5, 6, 7};
  f.Raw(similar, sizeof similar);
  Store(f.bytes);

  // Set to 5 and not the default 21, to tell a block left alone from one that the reader sets back
  // to its defaults.
  GetPreferenceBlocks().bars.toolCount = 5;  // a start value that must stay
  ReadPreferences(path.c_str());
  EXPECT_EQ(0x21, GetGeneralSettingsA().displayFlags);
  EXPECT_EQ('x', GetPreferenceBlocks().search[0]);
  EXPECT_EQ(7, GetPreferenceBlocks().tablePrint.fixed[0]);
  EXPECT_STREQ("E:\\CAT", GetGeneralSettingsB().catalogFolder);
  EXPECT_EQ('h', GetPreferenceBlocks().html[4]);
  EXPECT_EQ(11, GetDefaultSlideSettings().intervalSeconds);
  EXPECT_STREQ("TIF", GetPreferenceBlocks().scannerSaveType);
  ASSERT_EQ(1, GetRecentFolders().Count());
  EXPECT_STREQ("C:\\最近", GetRecentFolders().At(0));
  EXPECT_EQ(1, GetPreferenceBlocks().photoImport.mode);
  EXPECT_EQ(7, GetPreferenceBlocks().similarSearch.checks[4]);
  EXPECT_EQ(5, GetPreferenceBlocks().bars.toolCount);
  EXPECT_EQ(10321, GetPreferenceBlocks().paneStyles[0].viewMode);
  // Copied into a byte vector so that Int can read the stored form: follow at 4 and delay at 8 of
  // viewer 0.
  const Bytes viewer(GetPreferenceBlocks().viewer, GetPreferenceBlocks().viewer + 144);
  EXPECT_EQ(1, Int(viewer, 4)) << "the viewers keep their start values";
  EXPECT_EQ(7, Int(viewer, 8));
}

TEST_F(Preferences, Version09FileReadsTheOlderSlideLayoutAndNothingOfLaterVersions) {
  Builder f;
  f.Head(0, 9);
  f.GeneralA(0x01, 0, 0);
  // The search block and the fixed part of the table block, both empty.
  f.Zeros(512 + 64);
  GeneralSettingsB b{};
  b.catalogInDoc = 1;
  b.indexInDoc = 1;
  f.Raw(&b, sizeof b);
  f.Zeros(5424);
  SlideSettings slide;
  BuiltInSlideSettings(slide);
  // Lies within the first 415 bytes, so it must arrive even though the record in the file is
  // shorter than the one in memory.
  slide.intervalSeconds = 23;
  slide.fixedSize = 1;
  f.Raw(&slide, 415);  // the older layout ends before fixedSize
  char save[256] = "BMP";
  // The reader has to stop by the version and not by the end of the file: these bytes are present,
  // yet the save type must stay JPG.
  f.Raw(save, sizeof save);  // a later block the version does not hold
  Store(f.bytes);

  ReadPreferences(path.c_str());
  EXPECT_EQ(23, GetDefaultSlideSettings().intervalSeconds);
  EXPECT_STREQ("JPG", GetPreferenceBlocks().scannerSaveType);
  // The photo import block came later: its start values stay.
  const PhotoImportRecord& import = GetPreferenceBlocks().photoImport;
  EXPECT_EQ(import.mode, 0);
  EXPECT_STREQ(import.source, "");
  std::string doc = GetDocFolder();
  // The default destination is the document folder without its last character, so that character
  // is dropped before the comparison.
  doc.pop_back();
  EXPECT_EQ(std::string(import.destination), doc);
}

TEST_F(Preferences, PhotoImportBlockIsWrittenByteForByte) {
  PhotoImportRecord& import = GetPreferenceBlocks().photoImport;
  import.mode = 1;
  // Both fields are cleared first because strcpy writes just the text and its zero. The default
  // destination, a longer path, would otherwise leave its tail behind the new one and break the
  // byte comparison.
  std::memset(import.source, 0, sizeof import.source);
  std::memset(import.destination, 0, sizeof import.destination);
  std::strcpy(import.source, "E:\\DCIM\\表");
  std::strcpy(import.destination, "C:\\写真");
  const Bytes b = Written();
  const std::vector<size_t> at = WalkBlocks(b);
  const size_t p = at[15];
  ASSERT_LE(p + 524, b.size());
  // 524 bytes are 4 for the mode and 260 for each of the two paths, which puts the source at 4 and
  // the destination at 264.
  Bytes expected(524, 0);
  expected[0] = 1;
  std::memcpy(&expected[4], "E:\\DCIM\\表", std::strlen("E:\\DCIM\\表"));
  std::memcpy(&expected[264], "C:\\写真", std::strlen("C:\\写真"));
  EXPECT_EQ(Bytes(b.begin() + p, b.begin() + p + 524), expected);
  // Read back into defaults.
  ResetPreferenceDefaults();
  Store(b);
  ReadPreferences(path.c_str());
  EXPECT_EQ(GetPreferenceBlocks().photoImport.mode, 1);
  EXPECT_STREQ(GetPreferenceBlocks().photoImport.destination, "C:\\写真");
}

TEST_F(Preferences, LayoutMarksDecideHowMuchOfA39FileIsRead) {
  GetPreferenceBlocks().mobile.width = 99;
  GetPreferenceBlocks().bars.toolCount = 3;
  GetGeneralSettingsA().treeWidth = 150;
  const Bytes current = Written();
  // General settings A follow the 128-byte head and hold the marks at 178 and 182, so the pair
  // starts at byte 306 of the file.
  const size_t marks = 128 + 178;
  // The same file is read with four pairs of marks. The bars stand for the blocks before the
  // mobile section: without them a count of 3 falls back to 21, and without the mobile section its
  // width of 99 falls back to 0.
  struct Case {
    int32_t mark1, mark2;
    bool barsRead, mobileRead;
  } cases[] = {
      {4, 1, true, true},    // the current layout
      {0, 0, true, false},   // no marks: all but the mobile section
      {4, 0, true, false},
      {5, 1, false, false},  // foreign marks: general settings A only
  };
  for (const Case& c : cases) {
    Bytes b = current;
    std::memcpy(&b[marks], &c.mark1, 4);
    std::memcpy(&b[marks + 4], &c.mark2, 4);
    Store(b);
    ResetPreferenceDefaults();
    ReadPreferences(path.c_str());
    // General settings A hold the marks themselves and are taken in every case, even when the
    // marks are foreign.
    EXPECT_EQ(150, GetGeneralSettingsA().treeWidth) << c.mark1 << "," << c.mark2;
    EXPECT_EQ(c.barsRead ? 3 : 21, GetPreferenceBlocks().bars.toolCount) << c.mark1 << "," << c.mark2;
    EXPECT_EQ(c.mobileRead ? 99 : 0, GetPreferenceBlocks().mobile.width) << c.mark1 << "," << c.mark2;
  }
}

TEST_F(Preferences, DisplayStyleSectionOfKind2ReadsOneStyleAndLandsAfterTheSection) {
  GetPreferenceBlocks().paneStyles[0].viewMode = 10322;
  GetPreferenceBlocks().paneStyles[1].viewMode = 10324;
  GetPreferenceBlocks().viewer[0] = 1;
  GetRememberedPaths().Set(0, "C:\\後");
  Bytes b = Written();
  const std::vector<size_t> at = WalkBlocks(b);
  const int32_t kind2 = 2;
  // Changes the kind alone; the size stays 64 and both styles stay in the file. The reader must
  // take one style and still skip by the size, or the remembered paths and viewers behind the
  // section would be read 30 bytes too early.
  std::memcpy(&b[at[17]], &kind2, 4);
  Store(b);
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  EXPECT_EQ(10322, GetPreferenceBlocks().paneStyles[0].viewMode);
  // The stored 10324 is ignored and the second style keeps its default.
  EXPECT_EQ(10321, GetPreferenceBlocks().paneStyles[1].viewMode);
  EXPECT_STREQ("C:\\後", GetRememberedPaths().Get(0));
  EXPECT_EQ(1, GetPreferenceBlocks().viewer[0]);
}

TEST_F(Preferences, DamagedFilesKeepWhatWasReadAndStartValuesForTheRest) {
  GetGeneralSettingsA().treeWidth = 77;
  std::strcpy(GetPreferenceBlocks().scannerSaveType, "PNG");
  GetPreferenceBlocks().bars.toolCount = 4;
  Bytes b = Written();
  const std::vector<size_t> at = WalkBlocks(b);
  // Leaves 100 of the block's 256 bytes. The text PNG is among them, but an incomplete block must
  // not be used in part.
  b.resize(at[13] + 100);  // ends inside the scanner block
  Store(b);
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  EXPECT_EQ(77, GetGeneralSettingsA().treeWidth);
  EXPECT_STREQ("JPG", GetPreferenceBlocks().scannerSaveType) << "a failed block restores its start value";
  EXPECT_EQ(21, GetPreferenceBlocks().bars.toolCount);

  // A foreign head: nothing is taken.
  Bytes foreign = Written();
  foreign[0] = 'X';
  Store(foreign);
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  EXPECT_EQ(0, GetGeneralSettingsA().treeWidth);
}

// A mobile-picture section cut short gives the dialog its start values, not a record of
// zeros: no terminal chosen.
TEST_F(Preferences, ADamagedMobileSectionReadsAsItsStartValues) {
  MobileRecord& m = GetPreferenceBlocks().mobile;
  m.terminal = 3;
  m.width = 120;
  Bytes b = Written();
  const std::vector<size_t> at = WalkBlocks(b);
  // The tag, version and end take 12 bytes, so 8 bytes of the record remain.
  b.resize(at[23] + 20);  // the tag, version and end, then part of the record
  Store(b);
  ResetPreferenceDefaults();
  // Three wrong outcomes can be told apart from the expected -1: 3 comes from the file, 5 from
  // memory and 0 from a cleared record.
  GetPreferenceBlocks().mobile.terminal = 5;  // what the reader must not keep either
  ReadPreferences(path.c_str());
  EXPECT_EQ(-1, GetPreferenceBlocks().mobile.terminal);
  EXPECT_EQ(0, GetPreferenceBlocks().mobile.width);
}

TEST_F(Preferences, LongerListsInADamagedFileDoNotShiftTheBlocksAfterThem) {
  // A marker in the block right behind the list. If the reader stopped after nine paths without
  // skipping the other three, it would start that block 3 * 260 = 780 bytes too early and miss the
  // 9.
  GetPreferenceBlocks().photoImport.source[3] = 9;
  Bytes b = Written();
  const std::vector<size_t> at = WalkBlocks(b);
  // Twelve recent folders where at most nine are kept.
  Bytes list(4 + 12 * 260, 0);
  const int32_t twelve = 12;
  std::memcpy(&list[0], &twelve, 4);
  for (int i = 0; i < 12; ++i) std::snprintf(reinterpret_cast<char*>(&list[4 + i * 260]), 260, "C:\\F%d", i);
  // Splices the long list in place of the empty one: everything before block 14, the new list,
  // then everything from block 15 on.
  Bytes patched(b.begin(), b.begin() + at[14]);
  patched.insert(patched.end(), list.begin(), list.end());
  patched.insert(patched.end(), b.begin() + at[15], b.end());
  Store(patched);
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  EXPECT_EQ(9, GetRecentFolders().Count());
  EXPECT_EQ(9, GetPreferenceBlocks().photoImport.source[3]);
  EXPECT_EQ(21, GetPreferenceBlocks().bars.toolCount);
}

// Writing goes through a backup copy: a write that fails part-way leaves the file that was
// there byte for byte, and a first write that fails leaves no half file behind.
TEST_F(Preferences, FailedWriteKeepsTheEarlierFile) {
  GetGeneralSettingsA().treeWidth = 123;
  const Bytes before = Written();
  GetGeneralSettingsA().treeWidth = 456;
  // An early, a middle and the last block, so the failure comes with little, much or nearly all of
  // the new file written.
  for (int block : {2, 12, 23}) {
    SetPreferencesWriteFailureBefore(block);
    EXPECT_FALSE(WritePreferences(path.c_str())) << block;
    EXPECT_TRUE(suitetest::ReadAll(path) == before) << "failure before block " << block;
  }
  // Switches the failure off, then reads the file to show that it is still usable and holds 123,
  // not the 456 that could not be written.
  SetPreferencesWriteFailureBefore(0);
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  EXPECT_EQ(123, GetGeneralSettingsA().treeWidth);

  const std::string fresh = folder.File("NEW.PRF");
  SetPreferencesWriteFailureBefore(12);
  EXPECT_FALSE(WritePreferences(fresh.c_str()));
  // GetFileAttributesA gives this value when there is no such file. The failure set above is
  // switched off by TearDown.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(fresh.c_str()));
}

TEST(PreferencesVersionCode, FromTheHead) {
  struct Case {
    uint16_t major;
    uint8_t minor;
    int code;
  } cases[] = {{0, 9, 1}, {2, 2, 2}, {3, 9, 3}, {3, 8, 0}, {1, 0, 0}, {4, 1, 0}, {0, 0, 0}};
  // Three exact pairs are known: 0.9 gives 1, 2.2 gives 2 and 3.9 gives 3. Near ones such as 3.8
  // or 4.1 give 0, so the numbers are matched and not compared by order.
  for (const Case& c : cases) {
    common_file_head h{};
    h.version = c.major;
    h.type = c.minor;
    EXPECT_EQ(c.code, PreferencesVersion(h)) << c.major << "." << (int)c.minor;
  }
}

}  // namespace

namespace {

// The bar layout as stored: 108 bytes, counts then entries, and its defaults byte for byte.
TEST(BarLayout, DefaultsByteForByte) {
  // There is no fixture here to reset the shared settings, so the test does it itself.
  ResetPreferenceDefaults();
  const BarLayoutRecord& r = GetPreferenceBlocks().bars;
  static_assert(offsetof(BarLayoutRecord, commandCount) == 4, "command-bar count at 4");
  static_assert(offsetof(BarLayoutRecord, tool) == 8, "tool-bar entries at 8");
  static_assert(offsetof(BarLayoutRecord, command) == 78, "command-bar entries at 78");
  // The slots beyond the 21 and 14 entries are left out and so are zero: the defaults clear the
  // unused slots as well.
  uint8_t expected[108] = {21, 0, 0, 0, 14, 0, 0, 0,
                           0, 1, 2, 3, 255, 4, 5, 255, 6, 7, 255, 8, 9, 255, 10, 11, 12, 13, 255, 14, 15};
  const uint8_t command[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23};
  std::memcpy(expected + 78, command, sizeof command);
  EXPECT_EQ(0, std::memcmp(expected, &r, sizeof expected));
}

// A damaged record never reaches the bars: counts beyond 70 and 30 or below 0, or a counted
// entry beyond its table, bring the default counts and entries back; the bytes beyond the
// counts stay as they were read.
TEST_F(Preferences, DamagedBarLayoutsReadAsTheDefaults) {
  // An index of -1 leaves that table unpatched. The cases sit on both sides of the limits: tool
  // entry 57 is accepted and 58 refused, command entry 24 is accepted and 25 refused.
  struct Case {
    const char* what;
    int32_t toolCount, commandCount;
    int toolAt, toolValue, commandAt, commandValue;
    bool sound;
  } cases[] = {
      {"tool count 71", 71, 14, -1, 0, -1, 0, false},
      {"command count 31", 21, 31, -1, 0, -1, 0, false},
      {"negative tool count", -1, 14, -1, 0, -1, 0, false},
      {"negative command count", 21, -5, -1, 0, -1, 0, false},
      {"tool entry 58", 21, 14, 3, 58, -1, 0, false},
      {"tool entry 254", 21, 14, 20, 254, -1, 0, false},
      {"command entry 25", 21, 14, -1, 0, 13, 25, false},
      {"bad entry beyond the count", 5, 2, 40, 200, 20, 99, true},
      {"full bars", 70, 30, 69, 57, 29, 24, true},
      {"empty tool bar", 0, 14, 0, 99, -1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetPreferenceDefaults();
    BarLayoutRecord& r = GetPreferenceBlocks().bars;
    // Distinct values in the unused slots show whether a repair touches them. They stay below 50
    // for tools and 20 for commands, so raising a count to 70 or 30 does not bring in a bad entry
    // by itself.
    for (int i = 21; i < kToolBarSlots; ++i) r.tool[i] = (uint8_t)(i % 50);  // valid bytes beyond
    for (int i = 14; i < kCommandBarSlots; ++i) r.command[i] = (uint8_t)(i % 20);
    r.toolCount = c.toolCount;
    r.commandCount = c.commandCount;
    if (c.toolAt >= 0) r.tool[c.toolAt] = (uint8_t)c.toolValue;
    if (c.commandAt >= 0) r.command[c.commandAt] = (uint8_t)c.commandValue;
    // A copy, since r refers to the live record, which the reset and the read below overwrite.
    const BarLayoutRecord written = r;
    EXPECT_EQ(c.sound, IsBarLayoutSound(written));
    Store(Written());
    ResetPreferenceDefaults();
    ReadPreferences(path.c_str());
    const BarLayoutRecord& read = GetPreferenceBlocks().bars;
    if (c.sound) {
      EXPECT_EQ(0, std::memcmp(&written, &read, sizeof read)) << "read as written";
      continue;
    }
    EXPECT_EQ(21, read.toolCount);
    EXPECT_EQ(14, read.commandCount);
    EXPECT_TRUE(IsBarLayoutSound(read));
    BarLayoutRecord repaired = written;
    // Builds the expected record by the same repair on the damaged copy. For a tool count of 71
    // the first 21 tool entries become the defaults, while slots 21 to 69 keep the filler set
    // above.
    ResetBarLayout(repaired);
    EXPECT_EQ(0, std::memcmp(&repaired, &read, sizeof read)) << "defaults, the rest as read";
  }
}

// The bytes beyond the counts are written back as they are.
TEST_F(Preferences, BarBytesBeyondTheCountsSurvive) {
  BarLayoutRecord& r = GetPreferenceBlocks().bars;
  r.toolCount = 3;
  r.commandCount = 1;
  // Far beyond the count of 3, so it takes no part in the bar and must still survive the write and
  // the read.
  r.tool[50] = 33;
  r.command[29] = 7;
  const BarLayoutRecord before = r;
  Store(Written());
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  EXPECT_EQ(0, std::memcmp(&before, &GetPreferenceBlocks().bars, sizeof before));
  // The file holds the record's 108 bytes unchanged.
  const Bytes file = Written();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&before);
  // Searches the whole file for the record, so the check does not depend on the block's offset.
  EXPECT_NE(file.end(), std::search(file.begin(), file.end(), bytes, bytes + sizeof before));
}

}  // namespace

// The mobile pictures' record: no terminal chosen at first, and a folder left unterminated
// by a damaged file is cut within its field on a whole character.
TEST_F(Preferences, TheMobileFolderIsCutWithinItsField) {
  EXPECT_EQ(-1, GetPreferenceBlocks().mobile.terminal);
  MobileRecord& m = GetPreferenceBlocks().mobile;
  std::memset(m.outputFolder, 'a', sizeof m.outputFolder);
  // The field is 260 bytes: 258 letters and one two-byte character. The terminating zero needs the
  // last byte, which would leave half a character, so the whole character goes and 258 letters
  // remain.
  std::memcpy(m.outputFolder + sizeof m.outputFolder - 2, "表", 2);  // no terminating zero
  Written();
  ResetPreferenceDefaults();
  ReadPreferences(path.c_str());
  const MobileRecord& read = GetPreferenceBlocks().mobile;
  // Proves that there is a zero within the field before the next line reads it as a string.
  ASSERT_LT(strnlen(read.outputFolder, sizeof read.outputFolder), sizeof read.outputFolder);
  EXPECT_EQ(std::string(258, 'a'), std::string(read.outputFolder)) << "the double-byte character is not split";
}

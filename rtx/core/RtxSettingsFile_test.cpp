// RTX.PRF: its bytes as written, reading back, the versions that are ignored, the
// conversion of a version-3 file, and the repair of values outside their ranges.
#include "rtx/core/RtxSettingsFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes out because the offsets need not be aligned, 375 for example. There is no
// bounds check, so a test must make sure of the length first.
uint32_t U32(const Bytes& b, size_t off) {
  uint32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}
uint16_t U16(const Bytes& b, size_t off) {
  uint16_t v;
  std::memcpy(&v, b.data() + off, 2);
  return v;
}

// The settings blocks are global, so they are reset both before and after each test. Pointing the
// program folder at a temporary one sends DOC\RTX.PRF there, away from real settings.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath((dir_.Path() + "\\RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
  }
  void TearDown() override {
    FreeProgramFolder();
    ResetSettingsToFactory();
  }
  std::string Prf() const { return dir_.File("DOC\\RTX.PRF"); }
  // A file of the given version: the head, then the bytes given.
  void WriteVersion(uint16_t version, const Bytes& body) {
    // Everything in the head except the version at byte 18 is zero, which is enough because the
    // reader looks at no other head field. A failed write ends only this helper, not the calling
    // test.
    Bytes file(128, 0);
    std::memcpy(file.data() + 18, &version, 2);
    file.insert(file.end(), body.begin(), body.end());
    ASSERT_TRUE(suitetest::WriteAll(Prf(), file.data(), file.size()));
  }
  suitetest::TempFolder dir_{"prf"};
};

TEST_F(SettingsFileTest, FactoryBlocksHoldTheTableDefaults) {
  EXPECT_EQ(247u, DrawSettingsSize.Get());
  EXPECT_EQ(868u, ProgramSettingsSize.Get());
  EXPECT_EQ(267u, FilterSettingsSize.Get());
  EXPECT_EQ('7', WriteModeKey.Get());
  EXPECT_EQ(0x28, DrawFlags.Get());
  EXPECT_EQ(1000, PartsSizeLimit.Get());
  EXPECT_EQ(0x30, GridFlags.Get());
  EXPECT_EQ(2000, ArrowAngle.Get());
  EXPECT_EQ(0x0000FFu, GridColour.Get());
  EXPECT_EQ(0x05, ProgramSettings[4]);
  EXPECT_EQ(640, NewImageWidth.Get());
  EXPECT_EQ(0xFFFFFFu, NewImageBackground.Get());
  EXPECT_EQ(400, FrameHeight.Get());
  EXPECT_EQ(36, ToolBarButtonCount.Get());
  // The last of the 36 buttons, so a list shifted or cut short would show here.
  EXPECT_EQ(28, ProgramSettings[kToolBarButtonsOffset + 35]);
  EXPECT_EQ(1, MenuModeByte.Get());
  EXPECT_EQ(0x40u, PanelFlags.Get());
  EXPECT_EQ(150, SelectionMoveSize.Get());
  EXPECT_EQ(-32768, (int16_t)U16(Bytes(ProgramSettings, ProgramSettings + 868), 134 + 12));
  EXPECT_STREQ("Arial", (const char*)ProgramSettings + 393);
  EXPECT_EQ(224, FilterSettings[207]);
  EXPECT_EQ(130, FilterSettings[259]);
  // Pens: record 3 of the first list and record 5 of the second.
  EXPECT_EQ(0xFE, PenSettings[3 * 40]);
  EXPECT_STREQ("空", (const char*)PenSettings + 3 * 40 + 24);
  // The second list starts at byte 1600, which is 40 records of 40 bytes.
  EXPECT_EQ(0x93, PenSettings[1600 + 5 * 40 + 18]);
  EXPECT_STREQ("木目", (const char*)PenSettings + 1600 + 5 * 40 + 24);
  EXPECT_EQ(0, PenSettings[1600 + 6 * 40]);
}

// SetUp has created the DOC folder, so the open fails because of the file itself, the one error
// that makes the reader answer false.
TEST_F(SettingsFileTest, MissingFileIsTheFirstStart) {
  // A name that differs from the default shows that the reader sets the default names even when it
  // finds no file.
  std::strcpy(NewImagePaletteName(), "x");
  EXPECT_FALSE(ReadSettingsFile());
  EXPECT_STREQ("基本ﾊﾟﾚｯﾄ", NewImagePaletteName());
  EXPECT_STREQ("基本ﾊﾟﾚｯﾄ", RememberedPaletteName());
  // The expected flags depend on the machine that runs the test, so the processor is asked here
  // too.
  const bool mmx = IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE) != 0;
  EXPECT_EQ(mmx ? 0x81 : 0, MmxFlags.Get());
}

TEST_F(SettingsFileTest, WrittenFileHasTheVersion4Layout) {
  ShapeMode.Set(2);
  // Without sets the file has a fixed length: 128 + 247 + 868 + 3200 + 267 + 16 = 4726.
  PenOptionSets().clear();
  ASSERT_TRUE(WriteSettingsFile());
  const Bytes b = suitetest::ReadAll(Prf());
  ASSERT_EQ(4726u, b.size());  // no pen option sets: the file ends after the backup values
  EXPECT_EQ(0, std::memcmp(b.data(), "PREF", 4));
  EXPECT_EQ(4, U16(b, 18));
  EXPECT_EQ(1, b[20]);
  EXPECT_STREQ("Corvinaﾌｫﾄﾚﾀｯﾁ設定ﾌｧｲﾙ", (const char*)b.data() + 64);
  EXPECT_EQ(0, std::memcmp(b.data() + kPrfDrawOffset, DrawSettings, 247));
  EXPECT_EQ(0, std::memcmp(b.data() + kPrfProgramOffset, ProgramSettings, 868));
  EXPECT_EQ(0, std::memcmp(b.data() + kPrfPenOffset, PenSettings, 3200));
  EXPECT_EQ(0, std::memcmp(b.data() + kPrfFilterOffset, FilterSettings, 267));
  // The draw, program and filter blocks begin with their own size, so these three values also
  // confirm where each block starts.
  EXPECT_EQ(247u, U32(b, 128));
  EXPECT_EQ(868u, U32(b, 375));
  EXPECT_EQ(267u, U32(b, 4443));
  EXPECT_EQ(2, b[128 + 4]);
  // Without a backup list the backup defaults are stored.
  EXPECT_EQ(1u, U32(b, 4710));
  EXPECT_EQ(0u, U32(b, 4714));
  EXPECT_EQ(3u, U32(b, 4718));
  EXPECT_EQ(30u, U32(b, 4722));
}

// The pen fields of the draw block sit at their offsets in the written file, with their
// factory values; the four tool-group slots follow at 183 (16 bytes each) up to byte 246.
TEST_F(SettingsFileTest, PenFieldsSitAtTheirOffsets) {
  struct Field {
    int offset, width;
    uint32_t value;
  };
  const Field fields[] = {
      {0, 4, 247}, {11, 1, '7'}, {13, 1, 0},  {15, 1, 0x28}, {18, 1, 0},  {19, 1, 60},  {27, 1, 0x02},
      {28, 1, 0},  {30, 1, 0x02}, {34, 1, 50}, {35, 2, 0},    {37, 2, 50}, {49, 2, 16},  {63, 4, 5},
      {75, 4, 10}, {80, 1, 30},  {85, 1, 0},  {86, 1, 0},    {107, 4, 0}, {111, 4, 0},  {119, 4, 0},
      {123, 1, 50}, {155, 4, 0}};
  PenOptionSets().clear();
  uint8_t slots[64];
  // The values 1 to 64 are distinct and nonzero, so a slot area shifted by even one byte fails the
  // comparison. It fills bytes 183-246, the end of the block.
  for (int i = 0; i < 64; ++i) slots[i] = (uint8_t)(i + 1);
  std::memcpy(DrawSettings + 183, slots, sizeof slots);
  ASSERT_TRUE(WriteSettingsFile());
  const Bytes b = suitetest::ReadAll(Prf());
  ASSERT_GT(b.size(), (size_t)kPrfDrawOffset + 247);
  for (const Field& f : fields) {
    const size_t at = (size_t)kPrfDrawOffset + f.offset;
    // The width picks how many bytes are compared; anything other than 1 or 2 is read as 32 bits.
    const uint32_t v = f.width == 1 ? b[at] : f.width == 2 ? U16(b, at) : U32(b, at);
    EXPECT_EQ(f.value, v) << "offset " << f.offset;
  }
  EXPECT_EQ(0, std::memcmp(b.data() + kPrfDrawOffset + 183, slots, sizeof slots));
  EXPECT_EQ(868u, U32(b, kPrfDrawOffset + 247)) << "the program block follows at once";
}

TEST_F(SettingsFileTest, RoundTripKeepsBlocksAndReversesPenOptionSets) {
  // While this list exists the backup values are written from it and read back into it, so it has
  // to live across both calls.
  AutoBackupList backups;
  backups.SetInterval(7);
  GridStepX.Set(12345);
  RememberedWidth.Set(1234);
  // Differs from the remembered width on purpose, to show which of the two wins after reading.
  NewImageWidth.Set(99);
  PenTipPicture.Set(0xABCDEF);
  for (uint8_t tag : {1, 2, 3}) {
    // All 60 bytes hold the tag, so the first byte identifies the set and the link bytes start out
    // nonzero.
    PenOptionSet set(60, tag);
    PenOptionSets().push_back(set);
  }
  ASSERT_TRUE(WriteSettingsFile());
  // The count takes four bytes and each of the three sets 60.
  EXPECT_EQ(4726u + 4 + 3 * 60, suitetest::ReadAll(Prf()).size());
  ResetSettingsToFactory();
  // Moved away from 7 so that the 7 expected below can only come from the file.
  backups.SetInterval(3);
  EXPECT_TRUE(ReadSettingsFile());
  EXPECT_EQ(12345, GridStepX.Get());
  EXPECT_EQ(1234, RememberedWidth.Get());
  EXPECT_EQ(1234, NewImageWidth.Get());  // the working value follows the remembered one
  EXPECT_EQ(0u, PenTipPicture.Get());     // run-time slots are not taken from the file
  EXPECT_EQ(7, backups.Settings().interval);
  ASSERT_EQ(3u, PenOptionSets().size());
  EXPECT_EQ(3, PenOptionSets()[0][0]);
  EXPECT_EQ(1, PenOptionSets()[2][0]);
  // The set in front was filled with 3, so a zero at byte 57 shows that the link bytes 56-59 were
  // cleared.
  EXPECT_EQ(0, PenOptionSets()[0][57]);   // the link bytes carry no data
}

TEST_F(SettingsFileTest, VersionsOutsideThreeTo254AreIgnored) {
  // 2 and 255 lie directly outside the accepted range. 300 does not fit in one byte, so it would
  // also expose a version cut down to its low byte (44).
  for (uint16_t version : {0, 2, 255, 300}) {
    SCOPED_TRACE(version);
    ResetSettingsToFactory();
    // If the body were read in spite of its version, the 0x77 bytes would show up in the draw
    // block.
    WriteVersion(version, Bytes(4600, 0x77));
    // True, because the file exists; being ignored is not the same as a first start.
    EXPECT_TRUE(ReadSettingsFile());
    EXPECT_EQ(0, std::memcmp(DrawSettings + 4, FactoryDrawSettings() + 4, 100));
  }
}

TEST_F(SettingsFileTest, PenOptionCountsOutOfRangeReadNoSets) {
  for (int32_t count : {0, 256, -1}) {
    ASSERT_TRUE(WriteSettingsFile());
    Bytes b = suitetest::ReadAll(Prf());
    // Adds room for a count and one full set. If a bad count were accepted, there would be data to
    // read and the list would not stay empty.
    b.resize(4726 + 4 + 60, 5);
    std::memcpy(b.data() + 4726, &count, 4);
    ASSERT_TRUE(suitetest::WriteAll(Prf(), b.data(), b.size()));
    // A set already in memory shows that the reader clears the list and does not merely add
    // nothing.
    PenOptionSets().assign(1, PenOptionSet(60, 9));
    EXPECT_TRUE(ReadSettingsFile());
    EXPECT_TRUE(PenOptionSets().empty()) << count;
  }
}

TEST_F(SettingsFileTest, Version3FileIsConverted) {
  // The three old pieces follow each other without gaps, so the pointers below are running sums of
  // their sizes.
  Bytes body(247 + 762 + 2240, 0);
  uint8_t* draw = body.data();
  uint8_t* program = body.data() + 247;
  uint8_t* pens = body.data() + 247 + 762;
  const int32_t five = 5;
  std::memcpy(draw + 51, &five, 4);
  std::memcpy(draw + 55, &five, 4);
  draw[4] = 2;
  const uint16_t grid[2] = {5, 10};
  std::memcpy(program + kGridHistoryOffset, grid, 4);
  program[5] = 4;  // NewImageColourKind, replaced by the remembered kind
  // The remembered kind. The conversion copies it over the 4 at byte 5, so 2 is expected.
  program[118] = 2;
  program[192] = 0;
  const uint16_t range = 80;
  std::memcpy(program + 190, &range, 2);
  pens[3 * 28] = 0xC1;
  pens[3 * 28 + 1] = 0x11;
  std::memcpy(pens + 3 * 28 + 12, "old", 3);
  // Record 20 is entry 4 of the second list. 0x89 has bit 0x08 set, which becomes 0x4000 there,
  // hence 0xC001.
  pens[20 * 28] = 0x89;
  // The same flags as record 3, but in the second list, where bit 0x40 is dropped, hence 0x8001.
  pens[21 * 28] = 0xC1;
  WriteVersion(3, body);

  EXPECT_TRUE(ReadSettingsFile());
  // 5 shifted left by 16 bits.
  EXPECT_EQ(327680, GridStepX.Get());
  EXPECT_EQ(327680, GridStepY.Get());
  EXPECT_EQ(2, ShapeMode.Get());
  EXPECT_EQ(80, U16(Bytes(ProgramSettings, ProgramSettings + 868), kGridHistoryOffset));
  EXPECT_EQ(160, U16(Bytes(ProgramSettings, ProgramSettings + 868), kGridHistoryOffset + 2));
  EXPECT_EQ(2, NewImageColourKind.Get());
  EXPECT_EQ(80, ColourRangeWidth.Get()) << "a hue tolerance of 80 is kept (up to 90)";
  EXPECT_EQ(1, CenterPictureByte.Get());
  EXPECT_EQ(0x40u, PanelFlags.Get() & 0x40u);
  // Record 3 of the first list; records 4 and 5 of the second.
  EXPECT_EQ(0xC001, U16(Bytes(PenSettings, PenSettings + 3200), 3 * 40));
  EXPECT_EQ(0x11, PenSettings[3 * 40 + 8]);
  EXPECT_STREQ("old", (const char*)PenSettings + 3 * 40 + 24);
  EXPECT_EQ(0xC001, U16(Bytes(PenSettings, PenSettings + 3200), 1600 + 4 * 40));
  EXPECT_EQ(0x8001, U16(Bytes(PenSettings, PenSettings + 3200), 1600 + 5 * 40));
  // The old layout has no filter piece, so the block must still equal the factory image after the
  // conversion and repair.
  EXPECT_EQ(0, std::memcmp(FilterSettings, FactoryFilterSettings(), 267));
}

// A damaged or foreign file must not drive the program outside the values it can use.
// A converted file's same-colour tolerance: up to 90 on the hue basis, 64 on the others.
TEST_F(SettingsFileTest, Version3ToleranceKeepsTheLimitOfItsBasis) {
  struct Case {
    uint8_t basis;
    uint16_t stored, read;
  };
  // 95 must become 90 and not the factory value, which shows that the cap runs before the repair.
  // The last case lies below its limit and passes unchanged.
  for (const Case& c : {Case{0, 80, 80}, Case{0, 95, 90}, Case{1, 80, 64}, Case{3, 50, 50}}) {
    Bytes body(247 + 762 + 2240, 0);
    uint8_t* program = body.data() + 247;
    program[192] = c.basis;
    std::memcpy(program + 190, &c.stored, 2);
    WriteVersion(3, body);
    ASSERT_TRUE(ReadSettingsFile());
    EXPECT_EQ(c.read, ColourRangeWidth.Get()) << "basis " << (int)c.basis << ", stored " << c.stored;
  }
}

TEST_F(SettingsFileTest, FieldsOutsideTheirRangesAreReset) {
  // Starts from a valid file and damages single bytes, so each reset can be traced to its own
  // field.
  ASSERT_TRUE(WriteSettingsFile());
  Bytes b = suitetest::ReadAll(Prf());
  b[kPrfDrawOffset + 4] = 9;            // ShapeMode
  b[kPrfDrawOffset + 11] = 'X';         // WriteModeKey
  b[kPrfProgramOffset + 236] = 7;       // MenuMode
  b[kPrfProgramOffset + 231] = 9;       // ToolBarPosition
  b[kPrfProgramOffset + 234] = 0;       // RecentFilesShown
  b[kPrfProgramOffset + 230] = 200;     // ToolBarButtonCount
  // The factory order starts with 0, so a 3 here repeats a tool and leaves 0 out. The whole order
  // is then restored, not just this entry.
  b[kPrfProgramOffset + kToolPaletteOrderOffset] = 3;  // a tool twice
  b[kPrfDrawOffset + 25] = 9;           // FillGapCheck: 5 entries
  b[kPrfDrawOffset + 28] = 4;           // DotSizeSetting: 4 cells
  b[kPrfProgramOffset + 211] = 4;       // PenPanelTab: 4 tabs
  b[kPrfProgramOffset + 209] = 0;       // PickUpColourCount: a divisor
  // Fills the whole field, leaving no terminator. The reader puts one in the last byte before
  // copying the name, so 23 characters are expected.
  std::memset(b.data() + kPrfProgramOffset + kRememberedPaletteNameOffset, 'A', 24);
  ASSERT_TRUE(suitetest::WriteAll(Prf(), b.data(), b.size()));
  EXPECT_TRUE(ReadSettingsFile());
  EXPECT_EQ(1, ShapeMode.Get());
  EXPECT_EQ('7', WriteModeKey.Get());
  EXPECT_EQ(1, MenuModeByte.Get());
  EXPECT_EQ(0, ToolBarPosition.Get());
  EXPECT_EQ(5, RecentFilesShown.Get());
  EXPECT_EQ(36, ToolBarButtonCount.Get());
  EXPECT_EQ(0, ProgramSettings[kToolPaletteOrderOffset]);
  EXPECT_EQ(23u, std::strlen(NewImagePaletteName()));
  EXPECT_EQ(FactoryDrawSettings()[25], FillGapCheck.Get());
  EXPECT_EQ(FactoryDrawSettings()[28], DotSizeSetting.Get());
  EXPECT_EQ(FactoryProgramSettings()[211], PenPanelTab.Get());
  EXPECT_EQ(16, PickUpColourCount.Get());
}

// The last good file stays when the new one cannot be written completely.
TEST_F(SettingsFileTest, FailedWriteKeepsThePreviousFile) {
  ShapeMode.Set(2);
  ASSERT_TRUE(WriteSettingsFile());
  const Bytes before = suitetest::ReadAll(Prf());
  // A directory with the temporary file's name makes the open fail, so the write stops before it
  // can reach the settings file.
  ASSERT_TRUE(CreateDirectoryA((Prf() + ".$$$").c_str(), nullptr));
  ShapeMode.Set(0);
  EXPECT_FALSE(WriteSettingsFile());
  EXPECT_EQ(before, suitetest::ReadAll(Prf()));
  RemoveDirectoryA((Prf() + ".$$$").c_str());
  EXPECT_TRUE(WriteSettingsFile());
  // Once the directory is gone, the same call replaces the file, and the new ShapeMode of 0 is in
  // it.
  EXPECT_EQ(0, suitetest::ReadAll(Prf())[kPrfDrawOffset + 4]);
}

TEST_F(SettingsFileTest, WritingWithoutDocFolderLeavesNoFile) {
  // RemoveDirectoryA succeeds only on an empty folder, so this also confirms that nothing was left
  // in DOC by SetUp.
  ASSERT_TRUE(RemoveDirectoryA(dir_.File("DOC").c_str()));
  EXPECT_FALSE(WriteSettingsFile());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Prf().c_str()));
}

}  // namespace

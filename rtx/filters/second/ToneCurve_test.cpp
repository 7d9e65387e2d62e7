// The tone curve's pixels and its presets file: identity tables that leave colours alone,
// grey pictures through the luminance table, and "RTX_TONE.PTN" read, written, converted
// from the older layout and never lost when a step fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/second/SecondSetTesting.h"
#include "rtx/filters/second/ToneCurve.h"
#include "rtx/filters/second/TonePresets.h"

namespace {

using secondtest::Picture;

// Creates the filter through the program's own filter table, by menu item. A filter of another
// type is deleted and null returned, which the tests' ASSERT_NE catches; otherwise the caller has
// to call DeleteFilter.
ToneCurve* MakeTone(Picture& p) {
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterToneCurve, -1), &p.record, p.palette, p.backup.data());
  auto* t = dynamic_cast<ToneCurve*>(f);
  if (!t) DeleteFilter(f);
  return t;
}

// The straight curve on every table is neutral: no colour moves, not even by the rounding
// of a trip through YCbCr and back.
TEST(ToneCurveFilter, IdentityTablesLeaveEveryColourAsItWas) {
  const int cases[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128},
                          {17, 200, 93}, {254, 1, 128}};
  constexpr int kCount = sizeof cases / sizeof cases[0];
  // Makes the constructor fall back to identity tables, whatever an earlier run left behind.
  LastToneTables = nullptr;
  Picture p(kCount, 2, 24);
  // The colours go into the second row, so a wrong row offset would show up too.
  for (int i = 0; i < kCount; ++i) p.Set(i, 1, cases[i][0], cases[i][1], cases[i][2]);
  ToneCurve* f = MakeTone(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(3, f->component) << "luminance first";
  const std::vector<uint8_t> before(p.pixels.begin(), p.pixels.end());
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  for (int i = 0; i < kCount; ++i) {
    // Pixels are stored blue, green, red, hence the reversed indices.
    const uint8_t* px = p.At(i, 1);
    EXPECT_EQ(cases[i][0], px[2]) << i;
    EXPECT_EQ(cases[i][1], px[1]) << i;
    EXPECT_EQ(cases[i][2], px[0]) << i;
  }
  // Covers the whole buffer, including the row that was not set and any row padding.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), p.pixels.begin())) << "byte for byte";
  DeleteFilter(f);
}

TEST(ToneCurveFilter, ChannelTablesComeBeforeTheLuminanceTable) {
  Picture p(2, 1, 24);
  p.Set(0, 0, 200, 100, 50);
  p.Set(1, 0, 10, 20, 30);
  ToneCurve* f = MakeTone(p);
  ASSERT_NE(f, nullptr);
  IdentityToneTables(f->tables);
  for (int v = 0; v < 256; ++v) f->tables[v] = (uint8_t)(255 - v);       // red inverted
  // 768 is 3 * 256, the start of the fourth table.
  for (int v = 0; v < 256; ++v) f->tables[768 + v] = (uint8_t)(v / 2);  // luminance halved
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  for (int x = 0; x < 2; ++x) {
    const uint8_t* in = p.backup.data() + 3 * x;
    // The expected pixel is worked out separately in the required order: red is inverted first
    // (200 becomes 55), then the luminance is halved in YCbCr. Halving before inverting would give
    // other numbers.
    int32_t t[3] = {255 - in[2], in[1], in[0]};
    RgbToYCbCr(t);
    t[0] /= 2;
    YCbCrToRgb(t);
    EXPECT_EQ(t[0], p.At(x, 0)[2]);
    EXPECT_EQ(t[1], p.At(x, 0)[1]);
    EXPECT_EQ(t[2], p.At(x, 0)[0]);
  }
  DeleteFilter(f);
}

TEST(ToneCurveFilter, GreyPicturesTakeOnlyTheLuminanceTableAndAStopEndsTheRun) {
  Picture p(4, 3, 8);
  // The same values go into the picture and the backup, because the filter reads its source from
  // the backup. Pixel (3, 1) holds 60 * 3 + 1 = 181.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) p.At(x, y)[0] = p.backup[(size_t)y * p.record.rowBytes + x] = (uint8_t)(60 * x + y);
  ToneCurve* f = MakeTone(p);
  ASSERT_NE(f, nullptr);
  f->grey = 1;
  // A red table full of zeros would blacken the picture if it were used, while the luminance table
  // inverts it.
  for (int v = 0; v < 256; ++v) f->tables[v] = 0, f->tables[768 + v] = (uint8_t)(255 - v);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_EQ(255 - 181, p.At(3, 1)[0]);
  EXPECT_EQ(255, p.At(0, 0)[0]) << "the red table plays no part";
  // Static because a lambda passed as a plain function pointer cannot capture a local variable.
  // The callback asks for a stop from its second call on, and the run must then return 0.
  static int calls;
  calls = 0;
  EXPECT_EQ(0, ApplyFilter(f, [](int32_t, int32_t) -> int { return ++calls >= 2; }));
  DeleteFilter(f);
}

// ---- the presets file ----

class TonePresets : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The process id keeps test programs running at the same time out of each other's folders.
    folder_ = std::string(temp) + "tonepresets" + std::to_string(::GetCurrentProcessId()) + "\\";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    ::CreateDirectoryA((folder_ + "DOC").c_str(), nullptr);
    // The presets path depends on the program folder, so this has to come before the first use of
    // TonePresetsPath.
    ASSERT_TRUE(SetProgramFolderFromPath((folder_ + "RTX.EXE").c_str()));
    ::DeleteFileA(TonePresetsPath().c_str());
  }
  // The \".new\" name is removed both as a directory and as a file, since one test puts a
  // directory there. Windows removes only empty directories, so the contents go first and the
  // parent folder last.
  void TearDown() override {
    ::DeleteFileA(TonePresetsPath().c_str());
    ::RemoveDirectoryA((TonePresetsPath() + ".new").c_str());
    ::DeleteFileA((TonePresetsPath() + ".new").c_str());
    ::RemoveDirectoryA((folder_ + "DOC").c_str());
    ::RemoveDirectoryA(folder_.c_str());
    FreeProgramFolder();
  }
  // A missing file gives an empty vector, so the size checks fail before any byte is looked at.
  static std::vector<uint8_t> ReadAll() {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(TonePresetsPath().c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
      std::fclose(f);
    }
    return bytes;
  }
  static void WriteAll(const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(TonePresetsPath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // An older-layout file with a named curve (every entry = the slot number) in each named slot.
  static std::vector<uint8_t> OlderFile(const std::vector<const char*>& names) {
    std::vector<uint8_t> bytes(kToneOldMagic, kToneOldMagic + kToneMagicBytes);
    for (size_t i = 0; i < names.size(); ++i) {
      char name[kToneNameBytes] = {};
      // Copying one byte less than the zeroed buffer holds keeps the name terminated.
      std::strncpy(name, names[i], kToneNameBytes - 1);
      bytes.insert(bytes.end(), name, name + kToneNameBytes);
      // Counting from 1 keeps the first slot's curve distinct from zeroed memory.
      bytes.insert(bytes.end(), 256, (uint8_t)(i + 1));
    }
    return bytes;
  }
  std::string folder_;
};

// A record is a 20-byte name followed by the 1024 table bytes, 1044 in all, and the first one
// starts at byte 15.
TEST_F(TonePresets, SlotsSitAfterTheMagicAndAFreedSlotIsReused) {
  uint8_t a[1024], b[1024], c[1024];
  std::memset(a, 1, sizeof a), std::memset(b, 2, sizeof b), std::memset(c, 3, sizeof c);
  {
    // The inner block ends the writer's life before the file is read back.
    ToneRecFile file(false);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Append("first", a));
    EXPECT_TRUE(file.Append("second", b));
    EXPECT_TRUE(file.FreeSlot(0));
    // Slot 0 is filled again in place, so the file stays at two records and \"second\" does not
    // move.
    EXPECT_TRUE(file.Overwrite(0, "third", c));
  }
  const std::vector<uint8_t> bytes = ReadAll();
  ASSERT_EQ(15u + 2 * 1044, bytes.size());
  EXPECT_EQ(0, std::memcmp(bytes.data(), "ToneCurveRGBV \0", 15));
  EXPECT_STREQ("third", (const char*)&bytes[15]);
  EXPECT_EQ(3, bytes[15 + 20]);
  EXPECT_STREQ("second", (const char*)&bytes[15 + 1044]);
  // This is the last byte of the file: 15 + 1044 + 20 + 1023 = 2102 of 2103 bytes.
  EXPECT_EQ(2, bytes[15 + 1044 + 20 + 1023]);
  ToneRecFile reader(true);
  uint8_t back[1024];
  ASSERT_TRUE(reader.ReadTables(1, back));
  EXPECT_EQ(0, std::memcmp(back, b, sizeof back));
  EXPECT_FALSE(reader.ReadTables(2, back)) << "past the end";
}

TEST_F(TonePresets, AnOlderFileIsConvertedInReverseOrderWithTheCurveInAllFourTables) {
  // The slot with the empty name counts as free and must vanish, so four older slots become three
  // records.
  WriteAll(OlderFile({"zero", "", "two", "three"}));
  ASSERT_TRUE(ConvertOlderTonePresets());
  const std::vector<uint8_t> bytes = ReadAll();
  ASSERT_EQ(15u + 3 * 1044, bytes.size());
  EXPECT_EQ(0, std::memcmp(bytes.data(), kToneMagic, 15));
  const char* names[3] = {"three", "two", "zero"};
  // The curve values are the old slot numbers plus one, in reverse: slot 3 gives 4, slot 2 gives 3
  // and slot 0 gives 1.
  const uint8_t curves[3] = {4, 3, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(names[i], (const char*)&bytes[15 + 1044 * i]);
    // The offsets 0, 255, 510, 765 and 1020 touch each of the four tables at least once.
    for (int k = 0; k < 1024; k += 255) EXPECT_EQ(curves[i], bytes[15 + 1044 * i + 20 + k]) << i;
  }
  // The temporary file must be gone after a successful conversion.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((TonePresetsPath() + ".new").c_str()));
}

TEST_F(TonePresets, AConversionThatCannotBeWrittenKeepsTheOlderFileAsItWas) {
  const std::vector<uint8_t> older = OlderFile({"zero", "one"});
  WriteAll(older);
  // the place of the new file is taken, so it cannot be written
  ASSERT_TRUE(::CreateDirectoryA((TonePresetsPath() + ".new").c_str(), nullptr));
  EXPECT_FALSE(ConvertOlderTonePresets());
  // The whole older file is compared, so even a partial overwrite would be noticed.
  EXPECT_EQ(older, ReadAll());
  // the older records still load, their curve in every table
  ToneRecFile file(true);
  // A record size of 256 shows that the file was opened in the older layout, with one curve per
  // name.
  ASSERT_EQ(256, file.RecordSize());
  uint8_t tables[1024];
  ASSERT_TRUE(file.ReadTables(1, tables));
  // Slot 1 holds the value 2; finding it in the first and the last byte shows the single curve
  // spread from the red table through to luminance.
  EXPECT_EQ(2, tables[0]);
  EXPECT_EQ(2, tables[1023]);
}

// Opening must fail in both modes, and the foreign file has to keep its 100 bytes unchanged.
TEST_F(TonePresets, AFileWithAnotherMagicIsNeverOpened) {
  std::vector<uint8_t> bytes(100, 'x');
  WriteAll(bytes);
  EXPECT_FALSE(ToneRecFile(true).IsOpen());
  EXPECT_FALSE(ToneRecFile(false).IsOpen());
  EXPECT_EQ(bytes, ReadAll());
}

}  // namespace

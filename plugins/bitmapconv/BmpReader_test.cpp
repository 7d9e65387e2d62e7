/*
 * Checks the BMP reader against reference pictures, hand-built files and deliberately damaged
 * ones. ReadFile runs ReadBmp into a ReadResult whose starting values differ from real results, so
 * a test can tell what was written. The fixtures in kVariants serve three times: whole, cut short
 * at many lengths, and with random bytes changed. MakeBmp builds the files no fixture covers, such
 * as false sizes and refused depths, and the sink's allocation count shows whether a bad file was
 * refused early enough.
 */
#include "BmpReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "common/testing/XtdTesting.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::MemorySink;
using xtdtest::Rgba;

std::string Fixture(const std::string& name) {
  return suitetest::SourcePath("plugins/bitmapconv/testdata/" + name);
}

// The image's palette pointer leads into this same structure, so a copy would still point at the
// original's palette. The starting error and options are values that ReadBmp does not produce
// itself.
struct ReadResult {
  bool ok = false;
  xtd::XtdError error = xtd::kErrCancelled;
  uint32_t options = 0xDEAD;
  xtd::XtdImage image;
  MemorySink sink;
  uint8_t palette[1024];
};

void ReadFile(const std::string& path, ReadResult& r) {
  // ReadTable must clear the entries that a file does not supply; leftovers of this fill would
  // give it away if it did not.
  std::memset(r.palette, 0xAB, sizeof r.palette);
  r.image = xtd::XtdImage{};
  r.image.palette = r.palette;
  r.ok = bmp::ReadBmp(path.c_str(), r.image, r.sink, &r.options, nullptr, r.error);
}

// The numbers describe the picture after reading and not the file: a 4-bit file is listed with 8
// bits but keeps its 16 colours. The options word tells the file's own depth.
struct Variant {
  const char* file;
  const char* expected;  // ImageMagick's decoding
  int32_t colourType;
  int32_t bits;
  int32_t colours;
  uint32_t options;
};

// Every variant reads pixel-equal to ImageMagick's decoding of the same file.
const Variant kVariants[] = {
    {"bw.bmp", "bw.ppm", xtd::kMono, 1, 1, 0x14},
    {"os2_bw.bmp", "os2_bw.ppm", xtd::kMono, 1, 1, 0x14},
    {"bw_inverted.bmp", "bw_inverted.ppm", xtd::kMono, 1, 1, 0x14},
    {"redblue.bmp", "redblue.ppm", xtd::kIndexed, 8, 2, 0x14},
    {"p16.bmp", "p16.ppm", xtd::kIndexed, 8, 16, 0x13},
    {"p16_clrused.bmp", "p16.ppm", xtd::kIndexed, 8, 16, 0x13},
    {"os2_16.bmp", "os2_16.ppm", xtd::kIndexed, 8, 16, 0x13},
    {"rle4.bmp", "rle4.ppm", xtd::kIndexed, 8, 16, 0x23},
    {"p200.bmp", "p200.ppm", xtd::kIndexed, 8, 256, 0x12},
    {"p200_rle.bmp", "p200_rle.ppm", xtd::kIndexed, 8, 256, 0x22},
    {"os2_200.bmp", "os2_200.ppm", xtd::kIndexed, 8, 256, 0x12},
    {"rle8.bmp", "rle8.ppm", xtd::kIndexed, 8, 256, 0x22},
    {"full.bmp", "full.ppm", xtd::kFullColour, 24, 1 << 24, 0x11},
    {"os2_full.bmp", "os2_full.ppm", xtd::kFullColour, 24, 1 << 24, 0x11},
    {"full_v5.bmp", "full_v5.ppm", xtd::kFullColour, 24, 1 << 24, 0x11},
    {"full_topdown.bmp", "full_topdown.ppm", xtd::kFullColour, 24, 1 << 24, 0x11},
};

TEST(BmpReader, EveryVariantMatchesImageMagick) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.file);
    ReadResult r;
    ReadFile(Fixture(v.file), r);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(v.colourType, r.image.colourType);
    EXPECT_EQ(v.bits, r.image.bits);
    EXPECT_EQ(v.colours, r.image.colours);
    EXPECT_EQ(v.options, r.options);
    EXPECT_EQ(0, r.image.maskKind);
    const Rgba expected = xtdtest::ParseNetpbm(suitetest::ReadAll(Fixture(v.expected)));
    // Stops here if the reference could not be loaded or parsed, so that the comparison means
    // something.
    ASSERT_FALSE(expected.data.empty());
    EXPECT_EQ("", xtdtest::Difference(expected, xtdtest::ToRgba(r.image)));
  }
}

TEST(BmpReader, SixteenBitPixelsTakeTheTopFiveBitsOfEachChannel) {
  ReadResult r;
  ReadFile(Fixture("rgb555.bmp"), r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(24, r.image.bits);
  // ImageMagick widens 5 bits to 8 with the top bits repeated; the plug-in multiplies by 8.
  Rgba expected = xtdtest::ParseNetpbm(suitetest::ReadAll(Fixture("rgb555.ppm")));
  for (size_t i = 0; i < expected.data.size(); ++i) {
    // Every fourth byte is alpha and stays as it is. For the others the mask drops the repeated
    // bits: 17 widens to 140, and 140 & 0xF8 = 136 = 17 * 8.
    if (i % 4 != 3) expected.data[i] &= 0xF8;
  }
  EXPECT_EQ("", xtdtest::Difference(expected, xtdtest::ToRgba(r.image)));
  EXPECT_EQ(0x10u, r.options) << "16-bit files report no depth";
}

TEST(BmpReader, InvertedMonochromeGetsBlackWhitePaletteAndFlippedBits) {
  ReadResult r;
  ReadFile(Fixture("bw_inverted.bmp"), r);
  ASSERT_TRUE(r.ok);
  const uint8_t blackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(0, std::memcmp(r.palette, blackWhite, 8));
  // Bits past the 13th pixel of a row stay 0.
  EXPECT_EQ(0, r.image.Row(0)[1] & 0x07);
}

TEST(BmpReader, InformationReportsTheFileDepth) {
  xtd::XtdImage info;
  xtd::XtdError error;
  ASSERT_TRUE(bmp::ReadBmpInfo(Fixture("p16.bmp").c_str(), info, error));
  EXPECT_EQ(4, info.bits);
  EXPECT_EQ(7, info.rowBytes);  // (13 + 1) / 2
  EXPECT_EQ(16, info.colours);
  xtd::XtdImage crafted;
  ASSERT_TRUE(bmp::ReadBmpInfo(Fixture("redblue.bmp").c_str(), crafted, error));
  EXPECT_EQ(72, crafted.xDpi);  // 2835 pels per metre
  EXPECT_EQ(72, crafted.yDpi);
  uint32_t flags = 0;
  ASSERT_TRUE(bmp::BmpFileTypeFlags(Fixture("p16.bmp").c_str(), flags, error));
  EXPECT_EQ(0x1000002u, flags);
  // The file has 1 bit per pixel, but red and blue are not black and white, so it is described as
  // an 8-bit picture with two colours and gets the 8-bit flag.
  ASSERT_TRUE(bmp::BmpFileTypeFlags(Fixture("redblue.bmp").c_str(), flags, error));
  EXPECT_EQ(0x1000004u, flags);
  ASSERT_TRUE(bmp::BmpFileTypeFlags(Fixture("bw.bmp").c_str(), flags, error));
  EXPECT_EQ(0x1000001u, flags);
  ASSERT_TRUE(bmp::BmpFileTypeFlags(Fixture("full.bmp").c_str(), flags, error));
  EXPECT_EQ(0x1000010u, flags);
}

// Builds a BMP in memory: headers, table, data.
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                             const std::vector<uint8_t>& table, const std::vector<uint8_t>& data,
                             uint32_t used = 0) {
  // 14 bytes of file header and 40 of information header. Fields not set below stay 0, among them
  // the resolution, which therefore reads as 0 dots per inch.
  std::vector<uint8_t> f(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = (uint8_t)(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  // The pixels follow the table at once, so the table's length alone tells the reader how many
  // entries there are.
  put32(10, 54 + (uint32_t)table.size());
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  f[26] = 1;
  f[28] = (uint8_t)bits;
  put32(30, compression);
  put32(46, used);
  f.insert(f.end(), table.begin(), table.end());
  f.insert(f.end(), data.begin(), data.end());
  // Comes last, when the vector has its final length.
  put32(2, (uint32_t)f.size());
  return f;
}

// Blue, green and red are equal, so the order of the channels does not matter. Entry 1 is nearly
// black and not white, which makes a one-bit file with this table indexed and not monochrome.
std::vector<uint8_t> GreyTable(int n) {
  std::vector<uint8_t> t;
  for (int i = 0; i < n; ++i) t.insert(t.end(), {(uint8_t)i, (uint8_t)i, (uint8_t)i, 0});
  return t;
}

TEST(BmpReader, UnreadableVariantsGiveTheirErrors) {
  suitetest::TempFolder dir;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool infoOk;
    xtd::XtdError readError;
  };
  const std::vector<uint8_t> row32(4 * 2, 7);
  std::vector<uint8_t> ba = MakeBmp(2, 2, 24, 0, {}, std::vector<uint8_t>(16, 0));
  // Spoils the second letter of the signature; the rest of the file stays readable, so the format
  // error can come from nothing else.
  ba[1] = 'A';
  // infoOk separates the two stages of refusal. An unsupported depth or compression still passes
  // the header reader, so the information succeeds while the full read fails; a wrong signature or
  // a zero width fails in both.
  const Case cases[] = {
      {"32.bmp", MakeBmp(2, 1, 32, 0, {}, row32), true, xtd::kErrRead},
      {"2.bmp", MakeBmp(2, 1, 2, 0, GreyTable(4), std::vector<uint8_t>(4, 0)), true, xtd::kErrRead},
      {"bitfields.bmp", MakeBmp(2, 1, 16, 3, std::vector<uint8_t>(12, 0), std::vector<uint8_t>(4, 0)), true,
       xtd::kErrRead},
      {"ba.bmp", ba, false, xtd::kErrNotFormat},
      {"zero-width.bmp", MakeBmp(0, 1, 24, 0, {}, std::vector<uint8_t>(4, 0)), false, xtd::kErrRead},
      {"rle-24.bmp", MakeBmp(2, 1, 24, 1, {}, std::vector<uint8_t>(8, 0)), true, xtd::kErrRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(suitetest::WriteAll(path, c.file.data(), c.file.size()));
    xtd::XtdImage info;
    // Starts as a code the reader does not use here, so an error left unset would not look like
    // the expected one.
    xtd::XtdError error = xtd::kErrCancelled;
    EXPECT_EQ(c.infoOk, bmp::ReadBmpInfo(path.c_str(), info, error));
    ReadResult r;
    ReadFile(path, r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.readError, r.error);
    EXPECT_EQ(0, r.sink.allocations) << "nothing is allocated for a file that cannot be read";
  }
}

TEST(BmpReader, ColourCountIsBoundedByTheTableAndThePalette) {
  suitetest::TempFolder dir;
  // 300 colours claimed, 3 present before the pixels: entries beyond them stay clear.
  std::vector<uint8_t> table = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
  // The table starts at 54 and the pixels at 66, so (66 - 54) / 4 = 3 entries are read out of the
  // 300 claimed.
  const std::vector<uint8_t> f = MakeBmp(4, 1, 8, 0, table, {0, 1, 2, 0}, 300);
  const std::string path = dir.File("clr.bmp");
  ASSERT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
  ReadResult r;
  ReadFile(path, r);
  ASSERT_TRUE(r.ok);
  // Each entry is turned from the file's blue, green, red to red, green, blue.
  const uint8_t expected[12] = {30, 20, 10, 0, 60, 50, 40, 0, 90, 80, 70, 0};
  EXPECT_EQ(0, std::memcmp(r.palette, expected, 12));
  for (int i = 12; i < 1024; ++i) ASSERT_EQ(0, r.palette[i]) << i;
}

TEST(BmpReader, AllocationFailureGivesError4) {
  ReadResult r;
  // The fixture is sound, so the read gets as far as the sink, and the memory code must replace
  // the read error set before it.
  r.sink.failAllocation = true;
  ReadFile(Fixture("p200.bmp"), r);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(xtd::kErrMemory, r.error);
}

TEST(BmpReader, HugeDimensionsInASmallFileAllocateNothing) {
  suitetest::TempFolder dir;
  struct Case {
    int32_t w, h;
    uint16_t bits;
    uint32_t compression;
  };
  // The first width overflows at three bytes per pixel and the last is negative, so the header
  // reader refuses both. The others have valid headers but describe far more pixels than 64 bytes
  // can supply, and fail in the check before the allocation.
  const Case cases[] = {{0x7FFFFFFF, 1, 24, 0}, {100000, 100000, 8, 0}, {30000, 30000, 8, 1},
                        {1, 0x7FFFFFFF, 1, 0}, {65535, 65535, 4, 2}, {-5, 5, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const std::vector<uint8_t> f = MakeBmp(c.w, c.h, c.bits, c.compression, GreyTable(c.bits <= 8 ? 1 << c.bits : 0),
                                           std::vector<uint8_t>(64, 1));
    const std::string path = dir.File("huge.bmp");
    ASSERT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
    ReadResult r;
    ReadFile(path, r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(xtd::kErrRead, r.error);
    EXPECT_EQ(0, r.sink.allocations);
  }
}

TEST(BmpReader, TruncatedFilesFailWithError1) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("cut.bmp");
  for (const Variant& v : kVariants) {
    const std::vector<uint8_t> whole = suitetest::ReadAll(Fixture(v.file));
    // An empty fixture would make the length below wrap or leave nothing to cut.
    ASSERT_FALSE(whole.empty());
    // Compressed data can be complete before the file's last bytes (the end code).
    const size_t complete = std::strstr(v.file, "rle") ? whole.size() - 2 : whole.size();
    // Tries each length up to 80, where the headers and the start of the table or pixels lie, then
    // every seventh to keep the number of reads down.
    for (size_t n = 0; n < complete; n += (n < 80 ? 1 : 7)) {
      SCOPED_TRACE(std::string(v.file) + " cut at " + std::to_string(n));
      ASSERT_TRUE(suitetest::WriteAll(path, whole.data(), n));
      ReadResult r;
      ReadFile(path, r);
      EXPECT_FALSE(r.ok);
      // The read error is right even for an empty file, since the reader wants all 54 header bytes
      // before it looks at the signature.
      EXPECT_EQ(xtd::kErrRead, r.error);
    }
  }
}

TEST(BmpReader, DamagedFilesNeverCrashOrAllocateBeyondTheirSize) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("damaged.bmp");
  // A fixed seed gives the same damage in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const Variant& v : kVariants) {
    const std::vector<uint8_t> whole = suitetest::ReadAll(Fixture(v.file));
    for (int round = 0; round < 60; ++round) {
      std::vector<uint8_t> f = whole;
      // One to four bytes are changed in each of the 60 rounds.
      const int changes = 1 + (int)(random() % 4);
      // About half of the changes land in the first 62 bytes: the 54 of the headers and the eight
      // after them, where a 40-byte header has its first two colour entries.
      for (int k = 0; k < changes; ++k) {
        // Headers are where counts and sizes live: aim there more often.
        const size_t at = (random() % 2) ? random() % 62 : random() % f.size();
        f[at] = (uint8_t)random();
      }
      ASSERT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
      ReadResult r;
      ReadFile(path, r);
      // A damaged file may still read well, for instance when just a pixel changed. If it fails,
      // the memory code is not accepted: the sizes must have been refused before the sink was
      // asked.
      if (!r.ok) {
        EXPECT_TRUE(r.error == xtd::kErrRead || r.error == xtd::kErrNotFormat) << r.error;
      }
      // A damaged small file may still describe a large but sparse RLE picture; anything
      // beyond the fixed allowance would have been refused.
      EXPECT_LE(r.sink.pixels.size(), (size_t)80 << 20);
    }
  }
}

}  // namespace

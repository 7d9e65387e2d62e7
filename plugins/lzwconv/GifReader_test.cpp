/*
 * Checks the reader against stored fixtures and against small files built in memory. ReadFile()
 * runs ReadGif on a path and gathers everything it delivers in a ReadResult, whose MemorySink also
 * counts allocations and releases. Built files come from giftest::CodeWriter for the codes and
 * giftest::MakeGif for the blocks around them, and Write() puts them on disk, since the reader
 * takes a path. The later tests cover failing input: which error comes back, and whether planes
 * were allocated or released.
 */
#include "GifReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "GifTestFiles.h"
#include "common/testing/XtdTesting.h"
#include "platform/testing/SuiteTest.h"

namespace {

using giftest::Bytes;
using xtdtest::MemorySink;

std::string Fixture(const std::string& name) { return suitetest::SourcePath("plugins/lzwconv/testdata/" + name); }

// The starting error and options are values the tests do not expect from a read, so a result that
// was never written shows up.
struct ReadResult {
  bool ok = false;
  xtd::XtdError error = xtd::kErrCancelled;
  uint32_t options = 0xDEAD;
  // Must hold at least 61 bytes, the longest name the reader writes with its terminator.
  char name[80];
  xtd::XtdImage image;
  MemorySink sink;
  uint8_t palette[1024];
};

void ReadFile(const std::string& path, ReadResult& r) {
  // The fill makes palette bytes that the reader fails to clear or set visible, as in the check
  // behind the local table.
  std::memset(r.palette, 0xAB, sizeof r.palette);
  std::memset(r.name, 'x', sizeof r.name);
  // An empty name to start with; the x bytes after it mean that the reader has to write its own
  // terminator.
  r.name[0] = '\0';
  // A fresh header for each read, because some tests pass the same ReadResult several times. The
  // sink is not reset here.
  r.image = xtd::XtdImage{};
  r.image.palette = r.palette;
  r.ok = gif::ReadGif(path.c_str(), r.image, r.sink, &r.options, r.name, nullptr, r.error);
}

// Uses one fixed file name, so each call replaces the previous file of the same folder; the damage
// test relies on that name for its scan.
std::string Write(suitetest::TempFolder& dir, const Bytes& file) {
  const std::string path = dir.File("t.gif");
  suitetest::WriteAll(path, file.data(), file.size());
  return path;
}

TEST(GifReader, EveryFixtureMatchesImageMagick) {
  for (const char* name : {"plain", "old", "interlaced", "transparent", "comment", "anim", "four", "noise"}) {
    SCOPED_TRACE(name);
    ReadResult r;
    ReadFile(Fixture(std::string(name) + ".gif"), r);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(xtd::kIndexed, r.image.colourType);
    EXPECT_EQ(8, r.image.bits);
    // Each fixture has a .pam file of the same name with the expected pixels. Comparing as RGBA
    // covers palette, row order and transparency together.
    const xtdtest::Rgba expected = xtdtest::ParseNetpbm(suitetest::ReadAll(Fixture(std::string(name) + ".pam")));
    ASSERT_FALSE(expected.data.empty());
    EXPECT_EQ("", xtdtest::Difference(expected, xtdtest::ToRgba(r.image)));
  }
}

TEST(GifReader, OptionsWordDescribesTheFirstPicture) {
  ReadResult r;
  // The interlace bit is inverted: it is set for rows stored top to bottom and clear for an
  // interlaced picture.
  ReadFile(Fixture("interlaced.gif"), r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(0u, r.options & gif::kNotInterlaced);
  ReadFile(Fixture("plain.gif"), r);
  EXPECT_EQ(gif::kNotInterlaced, r.options & gif::kNotInterlaced);
  EXPECT_EQ(0u, r.options & gif::kTransparent);
  // A 4-entry table: colour count 16, small codes, not a whole table.
  ReadFile(Fixture("four.gif"), r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(16, r.image.colours);
  EXPECT_EQ(gif::kCodes4, r.options & gif::kCodes4);
  // With small codes a table counts as whole from 16 entries on, so 4 are too few.
  EXPECT_EQ(0u, r.options & gif::kTableWhole);
  ReadFile(Fixture("noise.gif"), r);
  EXPECT_EQ(256, r.image.colours);
  EXPECT_EQ(gif::kTableWhole, r.options & gif::kTableWhole);
  EXPECT_EQ(0u, r.options & gif::kCodes4);
}

TEST(GifReader, TransparentIndexBecomesKeyAndMask) {
  ReadResult r;
  ReadFile(Fixture("transparent.gif"), r);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.options & gif::kTransparent);
  const uint32_t index = (r.options >> 8) & 0xFF;
  EXPECT_EQ(index, r.image.key);
  EXPECT_EQ(1, r.image.maskKind);
  EXPECT_EQ(1, r.image.maskBits);
  for (int y = 0; y < r.image.height; ++y)
    for (int x = 0; x < r.image.width; ++x) {
      // Undoes the mask's bit order, leftmost pixel highest: for x = 10 it shifts byte 1 right by
      // 5, which brings bit 0x20 down to 1.
      const bool visible = (r.image.MaskRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
      ASSERT_EQ(r.image.Row(y)[x] != index, visible) << x << "," << y;
    }
}

TEST(GifReader, CommentBecomesTheNameCutTo59Bytes) {
  ReadResult r;
  ReadFile(Fixture("comment.gif"), r);
  ASSERT_TRUE(r.ok);
  // 20 + 20 + 19 = 59 bytes, the length to which the reader cuts a comment sub-block of more than
  // 60.
  EXPECT_EQ(std::string(20, 'A') + std::string(20, 'B') + std::string(19, 'C'), r.name);
}

TEST(GifReader, AnimationReadsItsFirstPictureAndScansAsAnimation) {
  uint32_t flags = 0;
  xtd::XtdError error;
  ASSERT_TRUE(gif::GifFileTypeFlags(Fixture("anim.gif").c_str(), flags, error));
  // 0x10000000 for several pictures plus 0x02 for 16 colours.
  EXPECT_EQ(0x10000002u, flags);
  ASSERT_TRUE(gif::GifFileTypeFlags(Fixture("noise.gif").c_str(), flags, error));
  // 0x1000000 for a single picture plus 0x04 for 256 colours.
  EXPECT_EQ(0x1000004u, flags);
  ASSERT_TRUE(gif::GifFileTypeFlags(Fixture("transparent.gif").c_str(), flags, error));
  // 0x1000000 for a single picture, 0x40000 for transparency and 0x02 for 16 colours.
  EXPECT_EQ(0x1040002u, flags);
}

// "Several pictures" belongs to the information scan; a read reports only what describes
// the picture it delivers (a later save takes the word as it is).
TEST(GifReader, ReadOfAnAnimationDoesNotReportSeveralPictures) {
  ReadResult r;
  ReadFile(Fixture("anim.gif"), r);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(0u, r.options & gif::kSeveral);
  xtd::XtdImage info;
  uint32_t options = 0;
  // The same file goes through the scan to show that the missing bit above comes from the kind of
  // walk and not from the fixture.
  ASSERT_TRUE(gif::ScanGif(Fixture("anim.gif").c_str(), info, options, nullptr, r.error));
  EXPECT_EQ(gif::kSeveral, options & gif::kSeveral);
}

TEST(GifReader, OtherSignatureFailsToReadButScans) {
  Bytes f = suitetest::ReadAll(Fixture("plain.gif"));
  // ReadGif accepts two signatures and this is neither, while ScanGif starts at byte 6 and does
  // not see the change.
  f[4] = '8';  // "GIF88a"
  suitetest::TempFolder dir;
  const std::string path = Write(dir, f);
  ReadResult r;
  ReadFile(path, r);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(xtd::kErrVariant, r.error);
  xtd::XtdImage info;
  uint32_t options = 0;
  ASSERT_TRUE(gif::ScanGif(path.c_str(), info, options, nullptr, r.error));
  EXPECT_EQ(13, info.width);
  EXPECT_EQ(7, info.height);
}

TEST(GifReader, TruncatedCodeStreamRepeatsTheRowBuffer) {
  // With a minimum code size of 2, code 4 clears the table, 5 ends the data and 0 to 3 are single
  // pixels.
  giftest::CodeWriter w(2);
  for (int code : {4, 1, 2, 3}) w.Code(code);  // 3 of 16 pixels, then the data end
  giftest::GifRecipe recipe;
  recipe.data = w.SubBlocks();
  suitetest::TempFolder dir;
  ReadResult r;
  ReadFile(Write(dir, giftest::MakeGif(recipe)), r);
  ASSERT_TRUE(r.ok) << r.error;
  // Once the data have ended the row buffer no longer changes and is copied into each remaining
  // row, so all four rows are alike.
  for (int y = 0; y < 4; ++y) EXPECT_EQ((Bytes{1, 2, 3, 0}), Bytes(r.image.Row(y), r.image.Row(y) + 4)) << y;
}

// Three rows leave pass 1 empty, because it would start at row 4. The stored order is therefore
// rows 0, 2, 1, and the pixels 0, 1, 2 land there in turn.
TEST(GifReader, InterlacedRowsGoToTheirPasses) {
  giftest::CodeWriter w(2);
  for (int code : {4, 0, 1, 2, 5}) w.Code(code);
  giftest::GifRecipe recipe;
  recipe.width = 1;
  recipe.height = 3;
  recipe.interlaced = true;
  recipe.data = w.SubBlocks();
  suitetest::TempFolder dir;
  ReadResult r;
  ReadFile(Write(dir, giftest::MakeGif(recipe)), r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(0, r.image.Row(0)[0]);
  EXPECT_EQ(1, r.image.Row(2)[0]);
  EXPECT_EQ(2, r.image.Row(1)[0]);
}

TEST(GifReader, LocalTableReplacesTheGlobalOne) {
  giftest::CodeWriter w(3);
  // A minimum code size of 3 moves the clear code to 8 and the end code to 9, which frees 0 to 7
  // for pixels.
  for (int code : {8, 5, 6, 7, 1, 9}) w.Code(code);
  giftest::GifRecipe recipe;
  recipe.width = 4;
  recipe.height = 1;
  recipe.localSizeField = 2;  // 8 entries
  recipe.minCodeSize = 3;
  recipe.data = w.SubBlocks();
  suitetest::TempFolder dir;
  ReadResult r;
  ReadFile(Write(dir, giftest::MakeGif(recipe)), r);
  ASSERT_TRUE(r.ok) << r.error;
  // The 8 local entries set the colour count, as any table of up to 16 does.
  EXPECT_EQ(16, r.image.colours);
  EXPECT_EQ((Bytes{5, 6, 7, 1}), Bytes(r.image.Row(0), r.image.Row(0) + 4));
  // Entry 5 starts at byte 5 * 4 = 20. MakeGif gives it 5 * 30 + 1 = 151, then 7, then 5 * 3 = 15;
  // the fourth byte stays 0.
  EXPECT_EQ((Bytes{151, 7, 15, 0}), Bytes(r.palette + 20, r.palette + 24));
  EXPECT_EQ(0, r.palette[8 * 4]) << "entries past the local table are clear";
}

TEST(GifReader, BlocksWithoutPictureReadAsEmpty) {
  // The flags byte of the screen block is 0, so no colour table follows and the comment comes
  // straight after it.
  Bytes f = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, '!', 0xFE, 2, 'h', 'i', 0, ';'};
  suitetest::TempFolder dir;
  ReadResult r;
  ReadFile(Write(dir, f), r);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(0, r.sink.allocations);
  EXPECT_STREQ("hi", r.name);
  // A second control block before any picture ends the walk as well.
  giftest::GifRecipe recipe;
  // The first block marks index 2 as transparent. The second would mark nothing, but the walk
  // stops at its label, so the bits of the first survive.
  recipe.extensions = {'!', 0xF9, 4, 1, 0, 0, 2, 0, '!', 0xF9, 4, 0, 0, 0, 0, 0};
  recipe.data = {1, 0, 0};
  ReadResult second;
  ReadFile(Write(dir, giftest::MakeGif(recipe)), second);
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(0, second.sink.allocations);
  // Index 2 in bits 8 to 15 is 0x200. The interlace and code size bits are missing because the
  // picture is not reached.
  EXPECT_EQ(gif::kTransparent | 0x200u, second.options);
}

TEST(GifReader, BlockErrors) {
  giftest::CodeWriter w(2);
  // Four pixels and the end code are enough: a stream that ends early still reads, so a failure
  // below comes from the blocks and not from the codes.
  for (int code : {4, 1, 1, 1, 1, 5}) w.Code(code);
  struct Case {
    const char* name;
    Bytes extensions;
    Bytes tail;
    xtd::XtdError error;
    bool allocated;
  };
  // The first three fail ahead of the picture, so nothing is allocated. The last decodes its
  // picture and fails at the missing byte after it. The stray zero is an error for a read,
  // although a scan steps over it.
  const Case cases[] = {
      {"unknown extension label", {'!', 0x33, 0}, {';'}, xtd::kErrNotFormat, false},
      {"application block of 10 bytes", {'!', 0xFF, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {';'}, xtd::kErrNotFormat, false},
      {"stray byte", {0}, {';'}, xtd::kErrNotFormat, false},
      {"no trailer", {}, {}, xtd::kErrRead, true},
  };
  suitetest::TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    giftest::GifRecipe recipe;
    recipe.data = w.SubBlocks();
    recipe.extensions = c.extensions;
    recipe.tail = c.tail;
    ReadResult r;
    ReadFile(Write(dir, giftest::MakeGif(recipe)), r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.error, r.error);
    EXPECT_EQ(c.allocated ? 1 : 0, r.sink.allocations);
  }
}

TEST(GifReader, BadCodesFailAndFreeThePicture) {
  struct Case {
    std::vector<int> codes;
    xtd::XtdError error;
  };
  // Entries 6 to 4095 make 4090. The first code after the clear adds none and each later one adds
  // one, so the table is full after 4091 codes and the 4092nd has no room.
  std::vector<int> full = {4};
  for (int i = 0; i < 4092; ++i) full.push_back(i % 4);
  // After the clear and one pixel the next entry to be defined is 6, so code 7 refers to nothing.
  const Case cases[] = {{{4, 1, 7}, xtd::kErrRead}, {full, xtd::kErrMemory}};
  suitetest::TempFolder dir;
  for (const Case& c : cases) {
    giftest::CodeWriter w(2);
    for (int code : c.codes) w.Code(code);
    giftest::GifRecipe recipe;
    // Wider than the 4092 pixels of the long case, so the full table is met inside the row and not
    // after the picture is complete.
    recipe.width = 5000;
    recipe.height = 1;
    recipe.data = w.SubBlocks();
    ReadResult r;
    ReadFile(Write(dir, giftest::MakeGif(recipe)), r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.error, r.error);
    // Decoding starts after the allocation, so the failed read has to hand the planes back, once.
    EXPECT_EQ(1, r.sink.releases);
  }
}

TEST(GifReader, HugePictureInASmallFileAllocatesNothing) {
  giftest::GifRecipe recipe;
  // 65535 * 65535 is 4,294,836,225 pixels, far above the 16,777,216 that the reader grants a file
  // this small.
  recipe.width = 65535;
  recipe.height = 65535;
  recipe.data = {2, 0x44, 0x01, 0};
  suitetest::TempFolder dir;
  ReadResult r;
  ReadFile(Write(dir, giftest::MakeGif(recipe)), r);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(xtd::kErrRead, r.error);
  EXPECT_EQ(0, r.sink.allocations);
}

TEST(GifReader, TruncatedAndDamagedFilesNeverCrash) {
  suitetest::TempFolder dir;
  // A fixed seed repeats the same damage in each run, so a failure can be reproduced.
  std::mt19937 random(9);
  for (const char* name : {"plain", "interlaced", "transparent", "comment", "anim", "four", "noise"}) {
    const Bytes whole = suitetest::ReadAll(Fixture(std::string(name) + ".gif"));
    // Tries every length below 100, where the headers lie, then each 97th. The bound leaves out at
    // least the last two bytes, so no cut file is nearly whole.
    for (size_t n = 0; n + 1 < whole.size(); n += (n < 100 ? 1 : 97)) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(n));
      ReadResult r;
      ReadFile(Write(dir, Bytes(whole.begin(), whole.begin() + n)), r);
      // An animation's read ends at its second picture's control block.
      if (std::string(name) != "anim") {
        EXPECT_FALSE(r.ok);
      }
      if (!r.ok) {
        EXPECT_TRUE(r.error == xtd::kErrRead || r.error == xtd::kErrVariant) << r.error;
      }
      xtd::XtdImage info;
      uint32_t options = 0;
      xtd::XtdError error = xtd::kErrCancelled;
      // The scan reads the file that Write() has just stored. The starting error is not an
      // accepted one, so a failure that sets no error is caught too.
      if (!gif::ScanGif(dir.File("t.gif").c_str(), info, options, nullptr, error)) {
        EXPECT_TRUE(error == xtd::kErrRead || error == xtd::kErrNotFormat);
      }
    }
    for (int round = 0; round < 60; ++round) {
      Bytes f = whole;
      // Replaces up to three bytes anywhere, headers included; the read may succeed or fail, but a
      // failure must carry one of the reader's own errors.
      for (int k = 0; k < 3; ++k) f[random() % f.size()] = (uint8_t)random();
      ReadResult r;
      ReadFile(Write(dir, f), r);
      if (!r.ok) {
        EXPECT_TRUE(r.error == xtd::kErrRead || r.error == xtd::kErrMemory || r.error == xtd::kErrVariant ||
                    r.error == xtd::kErrNotFormat)
            << r.error;
      }
      // A damaged size field must not lead to a huge plane: the bound is 20,971,520, a little
      // above the 16,777,216 pixels that the reader allows a small file.
      EXPECT_LE(r.sink.pixels.size(), (size_t)20 << 20);
    }
  }
}

}  // namespace

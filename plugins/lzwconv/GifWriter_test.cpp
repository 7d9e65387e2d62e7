/*
 * Checks the GIF writer by what it leaves on disk. The tests build small pictures and save them
 * through WriteFile into a temporary folder. Parse then takes the raw bytes apart to check table
 * size, flags and offsets, while Read decodes the file with the GIF reader so that pixels can be
 * compared with the source. The failure tests look at the error and at whether the old file is
 * still there. Many expected numbers follow from how the writer sizes its table.
 */
#include "GifWriter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "GifReader.h"
#include "common/ColorRect.h"
#include "GifTestFiles.h"
#include "common/Dither.h"
#include "common/testing/XtdTesting.h"
#include "platform/testing/SuiteTest.h"

namespace {

using giftest::Bytes;
using xtdtest::OwnedImage;

// The error starts as a value that no failure test expects, so a match shows that WriteGif set it.
struct Written {
  bool ok = false;
  Bytes file;
  bool tableWhole = false;
  uint8_t transparentIndex = 0;
  xtd::XtdError error = xtd::kErrCancelled;
};

Written WriteFile(const xtd::XtdImage& picture, const gif::GifWriteChoice& c, const std::string& path) {
  Written w;
  w.ok = gif::WriteGif(path.c_str(), picture, c, nullptr, w.tableWhole, w.transparentIndex, w.error);
  w.file = suitetest::ReadAll(path);
  return w;
}

// Read points image.palette at the array in this same struct, so it is filled in place through a
// reference; a copy would still point at the first one's array.
struct ReadBack {
  xtd::XtdImage image;
  uint8_t palette[1024] = {};
  xtdtest::MemorySink sink;
  uint32_t options = 0;
  bool ok = false;
};

void Read(const std::string& path, ReadBack& r) {
  r.image.palette = r.palette;
  xtd::XtdError error;
  r.ok = gif::ReadGif(path.c_str(), r.image, r.sink, &r.options, nullptr, nullptr, error);
}

// The parts of a written file.
struct Layout {
  int tableEntries = 0;
  uint8_t packed = 0, background = 0;
  size_t control = 0;  // offset of a graphic-control extension, 0 when none
  int controls = 0;
  size_t descriptor = 0;
  int codeSize = 0;
  Bytes data;
};

// Walks the file by its own lengths: 13 bytes of header and screen, three per table entry, then
// extensions up to the image separator. Offsets are not range-checked, so it needs a complete
// file.
Layout Parse(const Bytes& f) {
  Layout l;
  EXPECT_EQ(0, std::memcmp(f.data(), "GIF89a", 6));
  l.packed = f[10];
  l.background = f[11];
  l.tableEntries = 2 << (l.packed & 7);
  size_t at = 13 + 3 * (size_t)l.tableEntries;
  while (f[at] == '!') {
    if (f[at + 1] == 0xF9) {
      l.control = at;
      ++l.controls;
    }
    // Skips introducer and label, then sub-blocks up to the zero length: 2 + 5 + 1 = 8 bytes for a
    // graphic control.
    at += 2;
    while (f[at]) at += f[at] + 1;
    ++at;
  }
  EXPECT_EQ(',', f[at]);
  l.descriptor = at;
  l.codeSize = f[at + 10];
  // Starts after the ten descriptor bytes and the code size and stops before the trailer, so the
  // zero terminator stays in the data.
  l.data.assign(f.begin() + at + 11, f.end() - 1);
  EXPECT_EQ(';', f.back());
  return l;
}

// The indices are multiples of 3, so renumbering visibly changes them, and each entry's red equals
// its index, so a table byte tells which entry was kept. `used` can go up to 86 before indices
// wrap and repeat.
std::unique_ptr<OwnedImage> Indexed(int used, int colours = 256) {
  auto p = std::make_unique<OwnedImage>(13, 7, xtd::kIndexed, 8, colours);
  for (int i = 0; i < 256; ++i) p->SetEntry(i, (uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 7));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p->SetIndex(x, y, (uint8_t)(((x + y * 13) % used) * 3));
  return p;
}

TEST(GifWriter, TableCompressionRenumbersUsedEntries) {
  suitetest::TempFolder dir;
  auto p = Indexed(5);
  p->image.key = 0xFFFFFFFF;
  const std::string path = dir.File("c.gif");
  Written w = WriteFile(p->image, gif::ChoiceFromWord(0, &p->image), path);
  ASSERT_TRUE(w.ok);
  Layout l = Parse(w.file);
  EXPECT_EQ(8, l.tableEntries);
  EXPECT_EQ(0xA2, l.packed);
  EXPECT_FALSE(w.tableWhole);
  // Entries 0..4 are the used indices 0, 3, 6, 9, 12 in index order.
  for (int n = 0; n < 5; ++n) EXPECT_EQ(n * 3, w.file[13 + 3 * n]);
  ReadBack r;
  Read(path, r);
  ASSERT_TRUE(r.ok);
  // The reader returns the new numbers, so old index 3n comes back as n; the RGBA comparison shows
  // that the colours still agree.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ((x + y * 13) % 5, r.image.Row(y)[x]);
  EXPECT_EQ("", xtdtest::Difference(xtdtest::ToRgba(p->image), xtdtest::ToRgba(r.image)));
  // An unused key index gets the next number and becomes the background.
  p->image.key = 200;
  gif::GifWriteChoice c = gif::ChoiceFromWord(0, &p->image);
  c.transparent = true;
  w = WriteFile(p->image, c, path);
  l = Parse(w.file);
  EXPECT_EQ(8, l.tableEntries);
  EXPECT_EQ(5, l.background);
  EXPECT_EQ(5, w.transparentIndex);
  // Entry 5 starts 15 bytes into the table, and its red is the old key index.
  EXPECT_EQ(200, w.file[13 + 15]);
}

// 200 used indices exceed the limit of 128, so Renumber declines although compression is on. Size
// field 7 gives 0x80 | 0x70 | 7 = 0xF7.
TEST(GifWriter, ManyUsedIndicesKeepTheWholeTable) {
  suitetest::TempFolder dir;
  auto p = std::make_unique<OwnedImage>(20, 10, xtd::kIndexed, 8, 256);
  for (int i = 0; i < 200; ++i) p->SetIndex(i % 20, i / 20, (uint8_t)i);
  const Written w = WriteFile(p->image, gif::ChoiceFromWord(0, &p->image), dir.File("w.gif"));
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(256, Parse(w.file).tableEntries);
  EXPECT_EQ(0xF7, Parse(w.file).packed);
  EXPECT_TRUE(w.tableWhole);
}

TEST(GifWriter, TwelveColourPictureCodeSizes) {
  suitetest::TempFolder dir;
  auto p = Indexed(12, 12);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p->SetIndex(x, y, (uint8_t)((x + y) % 12));
  // With a nonzero word the colour count decides: 12 is at most 16, hence 4-bit codes. Bit 0x08
  // keeps the table whole, so its 16 entries follow from the code size.
  Written w = WriteFile(p->image, gif::ChoiceFromWord(0x09, &p->image), dir.File("a.gif"));
  Layout l = Parse(w.file);
  EXPECT_EQ(4, l.codeSize);
  EXPECT_EQ(16, l.tableEntries);
  EXPECT_EQ(0xB3, l.packed);
  EXPECT_TRUE(w.tableWhole);
  // Word 0 gives the defaults, hence 8-bit codes. The 16 entries now come from renumbering, as 8
  // are too few for 12 numbers.
  w = WriteFile(p->image, gif::ChoiceFromWord(0, &p->image), dir.File("b.gif"));
  l = Parse(w.file);
  EXPECT_EQ(8, l.codeSize);
  EXPECT_EQ(16, l.tableEntries);
  EXPECT_FALSE(w.tableWhole);
}

TEST(GifWriter, KeyColourMissingFromTheMedianCutBecomesEntry255) {
  suitetest::TempFolder dir;
  auto p = std::make_unique<OwnedImage>(40, 40, xtd::kFullColour, 24, 1 << 24);
  // All 1600 pixels differ in colour, so the first cut fills 256 entries and the missing key
  // forces a second cut to 255, which leaves the last entry for it.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) p->SetColour(x, y, (uint8_t)(x * 6), (uint8_t)(y * 6), (uint8_t)((x * y) & 0xF8));
  p->image.key = 1 | (2 << 8) | (3u << 16);  // red 1, green 2, blue 3: not in the picture
  gif::GifWriteChoice c;
  c.transparent = true;
  c.interlaced = false;
  const std::string path = dir.File("k.gif");
  const Written w = WriteFile(p->image, c, path);
  ASSERT_TRUE(w.ok);
  const Layout l = Parse(w.file);
  EXPECT_EQ(256, l.tableEntries);
  EXPECT_EQ(255, l.background);
  EXPECT_EQ(255, w.transparentIndex);
  EXPECT_EQ((Bytes{1, 2, 3}), Bytes(w.file.begin() + 13 + 765, w.file.begin() + 13 + 768));
  ASSERT_EQ(1, l.controls);
  EXPECT_EQ((Bytes{0x21, 0xF9, 4, 1, 0, 0, 255, 0}), Bytes(w.file.begin() + l.control, w.file.begin() + l.control + 8));
  EXPECT_EQ(l.control + 8, l.descriptor);
}

TEST(GifWriter, FullColourWithFewColoursIsExactAndKeyIsFound) {
  suitetest::TempFolder dir;
  auto p = std::make_unique<OwnedImage>(13, 7, xtd::kFullColour, 24, 1 << 24);
  const uint8_t colours[3][3] = {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p->SetColour(x, y, colours[(x + y) % 3][0], colours[(x + y) % 3][1], colours[(x + y) % 3][2]);
  // The key is one of the three colours, so FindKey returns its entry and nothing is appended.
  p->image.key = 10 | (250 << 8) | (10u << 16);
  gif::GifWriteChoice c;
  c.transparent = true;
  const std::string path = dir.File("f.gif");
  const Written w = WriteFile(p->image, c, path);
  ASSERT_TRUE(w.ok);
  const Layout l = Parse(w.file);
  EXPECT_EQ(4, l.tableEntries);  // 3 colours
  EXPECT_EQ(0x91, l.packed);
  ReadBack r;
  Read(path, r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(w.transparentIndex, r.image.key);
  xtdtest::Rgba expected = xtdtest::ToRgba(p->image);
  for (size_t i = 0; i < expected.data.size(); i += 4)
    if (expected.data[i] == 10 && expected.data[i + 1] == 250) expected.data[i + 3] = 0;
  EXPECT_EQ("", xtdtest::Difference(expected, xtdtest::ToRgba(r.image)));
}

TEST(GifWriter, InterlacedRowsAreWrittenInPassOrder) {
  suitetest::TempFolder dir;
  auto p = std::make_unique<OwnedImage>(1, 3, xtd::kIndexed, 8, 256);
  p->SetIndex(0, 0, 10);
  p->SetIndex(0, 1, 11);
  p->SetIndex(0, 2, 12);
  gif::GifWriteChoice c;
  // Renumbering would turn the indices into 0, 1, 2; without it the codes can be compared with the
  // pixels directly.
  c.compressTable = false;
  const Written w = WriteFile(p->image, c, dir.File("i.gif"));
  const Layout l = Parse(w.file);
  EXPECT_EQ(0x40, w.file[l.descriptor + 9]);
  const std::vector<int> codes = giftest::ReadCodes(l.data, 8);
  // Clear code, rows 0, 2 and 1, then the end code. No string repeats, so each pixel is its own
  // code.
  EXPECT_EQ((std::vector<int>{256, 10, 12, 11, 257}), codes);
}

TEST(GifWriter, DitheredFullColourAndPictureKinds) {
  suitetest::TempFolder dir;
  // Full colour to 16 colours: the ordered dither, rows counted from the top.
  auto p = std::make_unique<OwnedImage>(13, 7, xtd::kFullColour, 24, 1 << 24);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p->SetColour(x, y, (uint8_t)(x * 19), (uint8_t)(y * 36), (uint8_t)(x * y * 3));
  gif::GifWriteChoice c;
  c.codeSize = 4;
  const std::string path = dir.File("d.gif");
  ASSERT_TRUE(WriteFile(p->image, c, path).ok);
  ReadBack r;
  Read(path, r);
  ASSERT_TRUE(r.ok);
  // The choice is interlaced by default, so this also shows that the dither goes by picture row
  // and not by file order.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      const uint8_t* s = p->image.Row(y) + 3 * x;
      ASSERT_EQ(xtd::Dither8(s[2], s[1], s[0], xtd::kBayer4[(y % 4) * 4 + x % 4]), r.image.Row(y)[x]);
    }
  // Monochrome: a two-entry table, codes of 4 bits asked for in the word.
  auto mono = std::make_unique<OwnedImage>(13, 7, xtd::kMono, 1, 2);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) mono->SetIndex(x, y, (x + y) % 2);
  mono->SetEntry(1, 255, 255, 255);
  // The picture has 1 bit per pixel, so its colour count does not override the word's code size.
  const Written w = WriteFile(mono->image, gif::ChoiceFromWord(0x03, &mono->image), path);
  const Layout l = Parse(w.file);
  EXPECT_EQ(0x80, l.packed);
  EXPECT_EQ(4, l.codeSize);
  Read(path, r);
  EXPECT_EQ("", xtdtest::Difference(xtdtest::ToRgba(mono->image), xtdtest::ToRgba(r.image)));
  // Grey: the ramp of the table's size.
  auto grey = std::make_unique<OwnedImage>(13, 7, xtd::kGrey, 8, 256);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) grey->SetIndex(x, y, (uint8_t)(x * 19 + y));
  gif::GifWriteChoice whole;
  // The picture uses 91 different greys, few enough to be renumbered, so compression has to be off
  // for entry 77 to hold grey 77.
  whole.compressTable = false;
  Written g = WriteFile(grey->image, whole, path);
  EXPECT_EQ(256, Parse(g.file).tableEntries);
  EXPECT_EQ(77, g.file[13 + 3 * 77]);
  Read(path, r);
  EXPECT_EQ("", xtdtest::Difference(xtdtest::ToRgba(grey->image), xtdtest::ToRgba(r.image)));
}

TEST(GifWriter, WordAfterWrite) {
  gif::GifWriteChoice c;
  c.interlaced = false;
  c.codeSize = 4;
  c.transparent = true;
  EXPECT_EQ(0xABCD050Fu, gif::WordAfterWrite(0xABCD0000, c, true, 5));
  c.transparent = false;
  // For an opaque picture both the old 7 and the index 5 disappear from the second byte.
  EXPECT_EQ(0x03u, gif::WordAfterWrite(0x0700, c, false, 5));
  const gif::GifWriteChoice d = gif::ChoiceFromWord(0, nullptr);
  EXPECT_TRUE(d.interlaced);
  EXPECT_EQ(8, d.codeSize);
  EXPECT_FALSE(d.transparent);
  EXPECT_TRUE(d.compressTable);
}

TEST(GifWriter, FailedWriteLeavesTheOldFile) {
  suitetest::TempFolder dir("表");
  const std::string path = dir.File("ソ.gif");
  ASSERT_TRUE(suitetest::WriteAll(path, "old", 3));
  auto p = Indexed(5);
  // Sharing for reading only keeps the file from being replaced or deleted while the handle is
  // open, so the save cannot complete.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  const Written w = WriteFile(p->image, gif::ChoiceFromWord(0, &p->image), path);
  CloseHandle(held);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(xtd::kErrWrite, w.error);
  EXPECT_EQ((Bytes{'o', 'l', 'd'}), suitetest::ReadAll(path));
}

}  // namespace

namespace {

TEST(GifWriter, FailureInTheMiddleOfASaveKeepsTheOldFile) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("old.gif");
  ASSERT_TRUE(suitetest::WriteAll(path, "old", 3));
  auto p = std::make_unique<OwnedImage>(13, 7, xtd::kFullColour, 24, 1 << 24);
  ASSERT_TRUE(xtd::CreateColorRect());  // taken: the median cut cannot run
  // The default 8-bit codes matter: with 4-bit codes the fixed palette is used and no ColorRect is
  // needed. The save has already begun when MakeTable fails, so the old file depends on the
  // missing Commit.
  const Written w = WriteFile(p->image, gif::GifWriteChoice(), path);
  // Still the test's to release, because WriteGif's scope deletes only a ColorRect it made itself.
  xtd::DeleteColorRect();
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(xtd::kErrMemory, w.error);
  EXPECT_EQ((Bytes{'o', 'l', 'd'}), suitetest::ReadAll(path));
}

}  // namespace

namespace {

TEST(GifWriter, PicturesWithoutAKnownLayoutAreRefused) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("bad.gif");
  struct Case {
    const char* name;
    int colourType, bits, rowBytes;
  };
  // Rows of 16 bytes are long enough for 13 pixels of 8 bits, so those cases fail on type or bits
  // alone. The third has a valid type but only 4 of the 13 bytes.
  const Case cases[] = {{"unknown colour type", 5, 8, 16},
                        {"full colour of 8 bits", xtd::kFullColour, 8, 16},
                        {"rows shorter than the width", xtd::kIndexed, 8, 4},
                        {"monochrome of 8 bits", xtd::kMono, 8, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedImage p(13, 7, xtd::kIndexed, 8, 256);
    p.image.colourType = c.colourType;
    p.image.bits = c.bits;
    p.image.rowBytes = c.rowBytes;
    const Written w = WriteFile(p.image, gif::GifWriteChoice(), path);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(xtd::kErrWrite, w.error);
    // The refusal comes before the save begins, so no file may appear under this name.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
  }
}

}  // namespace

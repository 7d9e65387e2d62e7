/*
 * Saves small 13 × 7 pictures with WriteBmp and judges the result in two ways, by the bytes of the
 * file and by reading it back through ReadBmp. MakeSource builds a picture of the wanted depth,
 * WriteAndLoad saves it in a temporary folder and returns the file, and ReadBack turns the file
 * into RGBA, so that pictures of different depths can be compared. Expected dithers are computed
 * from the shared threshold tables. The last tests cover failed saves, which must leave the old
 * file as it was, and the progress calls. One of them occupies the process-wide palette builder
 * and has to give it back.
 */
#include "BmpWriter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "BmpReader.h"
#include "common/ColorRect.h"
#include "common/Dither.h"
#include "common/testing/XtdTesting.h"
#include "platform/testing/SuiteTest.h"

namespace {

using Bytes = std::vector<uint8_t>;
using xtdtest::OwnedImage;

// Reads four bytes lowest first, the byte order of BMP fields. The caller must make sure that at +
// 3 lies within the file.
uint32_t U32(const Bytes& f, size_t at) {
  // The top byte is widened before the shift, because a value of 0x80 or more moved up by 24 bits
  // does not fit a signed int.
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | ((uint32_t)f[at + 3] << 24);
}
uint16_t U16(const Bytes& f, size_t at) { return (uint16_t)(f[at] | (f[at + 1] << 8)); }

// Pictures of every source depth, 13 × 7 so that rows need padding.
void Fill1(OwnedImage& p) {
  p.SetEntry(0, 0, 0, 0);
  p.SetEntry(1, 255, 255, 255);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p.SetIndex(x, y, (x * y + x) % 3 == 0);
}
void Fill4(OwnedImage& p) {
  // Red climbs in steps of 16 up to 240, so the sixteen entries differ and a wrong index shows up
  // as a wrong colour.
  for (int i = 0; i < 16; ++i) p.SetEntry(i, (uint8_t)(i * 16), (uint8_t)(255 - i * 9), (uint8_t)(i * 5));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p.SetIndex(x, y, (uint8_t)((x + y * 3) % 16));
}
void Fill8(OwnedImage& p) {
  // Green wraps modulo 256 (entry 100 gets 300 - 256 = 44), but red equals the index, so no two
  // entries are alike.
  for (int i = 0; i < 256; ++i) p.SetEntry(i, (uint8_t)i, (uint8_t)(i * 3), (uint8_t)(255 - i));
  // The largest sum is 12 × 11 + 6 × 17 = 234, which wraps to 34, so the indices stay below 200.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p.SetIndex(x, y, (uint8_t)((x * 11 + y * 17) % 200));
}
void Fill24(OwnedImage& p) {
  // The largest values are 228, 216 and 216, so nothing wraps in a byte.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p.SetColour(x, y, (uint8_t)(x * 19), (uint8_t)(y * 36), (uint8_t)(x * y * 3));
}

struct Source {
  int bits;
  std::unique_ptr<OwnedImage> picture;
};

// The colour count applies to 4- and 8-bit pictures, 0 meaning the full 16 or 256; the other
// depths ignore it. The fill does not follow a smaller count, so a test that passes one must set
// its own indices.
std::unique_ptr<OwnedImage> MakeSource(int bits, int colours = 0) {
  switch (bits) {
    case 1: {
      auto p = std::make_unique<OwnedImage>(13, 7, xtd::kMono, 1, 2);
      Fill1(*p);
      return p;
    }
    case 4: {
      auto p = std::make_unique<OwnedImage>(13, 7, xtd::kIndexed, 4, colours ? colours : 16);
      Fill4(*p);
      return p;
    }
    case 8: {
      auto p = std::make_unique<OwnedImage>(13, 7, xtd::kIndexed, 8, colours ? colours : 256);
      Fill8(*p);
      return p;
    }
    default: {
      auto p = std::make_unique<OwnedImage>(13, 7, xtd::kFullColour, 24, 1 << 24);
      Fill24(*p);
      return p;
    }
  }
}

Bytes WriteAndLoad(const xtd::XtdImage& picture, const bmp::BmpWriteChoice& choice, const std::string& path) {
  // Starts as an error the test does not expect, so that a message showing it means the writer
  // never set the code. EXPECT is used because ASSERT cannot return from a function with a result.
  xtd::XtdError error = xtd::kErrCancelled;
  EXPECT_TRUE(bmp::WriteBmp(path.c_str(), picture, choice, nullptr, error)) << error;
  return suitetest::ReadAll(path);
}

xtdtest::Rgba ReadBack(const std::string& path) {
  xtd::XtdImage image;
  uint8_t palette[1024] = {};
  // The picture only borrows this local table of 256 entries of 4 bytes, so it is converted to
  // RGBA before the function returns.
  image.palette = palette;
  xtdtest::MemorySink sink;
  xtd::XtdError error;
  uint32_t options = 0;
  EXPECT_TRUE(bmp::ReadBmp(path.c_str(), image, sink, &options, nullptr, error)) << error;
  return xtdtest::ToRgba(image);
}

TEST(BmpWriter, HeadersFollowTheLayout) {
  suitetest::TempFolder dir;
  auto p = MakeSource(8);
  p->image.xDpi = 150;
  p->image.yDpi = 150;
  // Low nibble 2 asks for 256 colours, high nibble 1 for no compression.
  const Bytes f = WriteAndLoad(p->image, bmp::ChooseForWriteWithOptions(0x12), dir.File("h.bmp"));
  // The reads below index the file directly, so stop here if the 14 + 40 bytes of headers and the
  // 256-entry table are not all there.
  ASSERT_GE(f.size(), 54u + 1024);
  EXPECT_EQ('B', f[0]);
  EXPECT_EQ('M', f[1]);
  EXPECT_EQ(f.size(), U32(f, 2));
  EXPECT_EQ(0u, U32(f, 6));
  EXPECT_EQ(54u + 1024, U32(f, 10));
  EXPECT_EQ(40u, U32(f, 14));
  EXPECT_EQ(13u, U32(f, 18));
  EXPECT_EQ(7u, U32(f, 22));
  EXPECT_EQ(1, U16(f, 26));
  EXPECT_EQ(8, U16(f, 28));
  EXPECT_EQ(0u, U32(f, 30));
  // The image size counts the padded rows alone: 1190 - 1078 = 112 bytes.
  EXPECT_EQ(f.size() - 54 - 1024, U32(f, 34));
  // 150 / 0.0254 = 5905.5 pixels per metre, rounded up.
  EXPECT_EQ(5906u, U32(f, 38));  // 150 dpi
  EXPECT_EQ(5906u, U32(f, 42));
  // Zero colours used stands for the full table of the depth, here 256 entries.
  EXPECT_EQ(0u, U32(f, 46));
  EXPECT_EQ(0u, U32(f, 50));
  // Table entries in file order {blue, green, red, 0}: entry 2 is (2, 6, 253).
  EXPECT_EQ((Bytes{253, 6, 2, 0}), Bytes(f.begin() + 54 + 8, f.begin() + 54 + 12));
  EXPECT_EQ(f.size(), 54u + 1024 + 16 * 7);  // rows padded to 16 bytes
}

TEST(BmpWriter, FullColourWithWord23WritesRle4WithTheFixedPalette) {
  suitetest::TempFolder dir;
  auto p = MakeSource(24);
  const std::string path = dir.File("rle4.bmp");
  const Bytes f = WriteAndLoad(p->image, bmp::ChooseForWriteWithOptions(0x23), path);
  EXPECT_EQ(4, U16(f, 28));
  // Compression 2 is BI_RLE4, which goes with 4 bits per pixel; its 8-bit counterpart is 1.
  EXPECT_EQ(2u, U32(f, 30));
  EXPECT_EQ(54u + 64, U32(f, 10));
  // The shared palette is red first and the file blue first, hence the crossed channel numbers.
  for (int i = 0; i < 16; ++i) {
    const uint8_t* e = &f[54 + 4 * i];
    EXPECT_EQ(xtd::kFixed16[i][2], e[0]);
    EXPECT_EQ(xtd::kFixed16[i][1], e[1]);
    EXPECT_EQ(xtd::kFixed16[i][0], e[2]);
  }
  // The pair 0, 1 is the run-length code for the end of the bitmap.
  EXPECT_EQ((Bytes{0, 1}), Bytes(f.end() - 2, f.end()));
  // Every pixel is the ordered dither of its colour, rows counted from the bottom.
  const xtdtest::Rgba back = ReadBack(path);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      // 24-bit rows hold blue, green, red, while Dither8 takes red first.
      const uint8_t* s = p->image.Row(y) + 3 * x;
      // The threshold row follows the file's bottom-up order: the bottom row y = 6 gives k = 0,
      // the top row gives k = 6 and so table row 2.
      const int k = 6 - y;
      const uint8_t index = xtd::Dither8(s[2], s[1], s[0], xtd::kBayer4[(k % 4) * 4 + x % 4]);
      const uint8_t* got = &back.data[(y * 13 + x) * 4];
      ASSERT_EQ(0, std::memcmp(got, xtd::kFixed16[index], 3)) << x << "," << y;
    }
}

TEST(BmpWriter, WriteCommandTakesOnlyTheCompressionFromTheWord) {
  auto p = MakeSource(24);
  const bmp::BmpWriteChoice c = bmp::ChooseForWrite(p->image, 0x23);
  // The word asks for 16 colours, but the 24-bit picture decides on full colour (1). With
  // compression 2 kept, the word becomes 1 | 2 << 4 = 0x21.
  EXPECT_EQ(1u, c.depth);
  EXPECT_EQ(2u, c.compression);
  EXPECT_EQ(0x21u, c.Word());
  suitetest::TempFolder dir;
  const Bytes f = WriteAndLoad(p->image, c, dir.File("w.bmp"));
  EXPECT_EQ(24, U16(f, 28));
  // Run-length coding exists only for 4- and 8-bit files, so the 24-bit file is plain although the
  // choice still says 2.
  EXPECT_EQ(0u, U32(f, 30));
  EXPECT_EQ(1u, bmp::ChooseForWriteWithOptions(0).compression);
  EXPECT_EQ(1u, bmp::ChooseForWriteWithOptions(0).depth);
}

TEST(BmpWriter, TwelveColourPictureIsWrittenAsFourBitsWithItsFirstSixteenEntries) {
  suitetest::TempFolder dir;
  auto p = MakeSource(8, 12);
  // MakeSource filled in indices up to 199; these stay below 12, so they fit the declared count
  // and a 4-bit pixel.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) p->SetIndex(x, y, (uint8_t)((x + y) % 12));
  const std::string path = dir.File("12.bmp");
  const Bytes f = WriteAndLoad(p->image, bmp::ChooseForWrite(p->image, 0), path);
  EXPECT_EQ(4, U16(f, 28));
  // Entries 12 to 15 lie beyond the declared colours but are still expected from the picture's own
  // table. Only red is compared, the third byte of a file entry.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p->palette[4 * i], f[54 + 4 * i + 2]);
  EXPECT_EQ("", xtdtest::Difference(xtdtest::ToRgba(p->image), ReadBack(path)));
}

TEST(BmpWriter, MonochromeTableStartsWithBlack) {
  suitetest::TempFolder dir;
  auto p = MakeSource(1);
  // Red and green make the two entries tell apart: the file must have black in place of the red
  // entry 0 and keep the green entry 1.
  p->SetEntry(0, 255, 0, 0);
  p->SetEntry(1, 0, 255, 0);
  const Bytes f = WriteAndLoad(p->image, bmp::ChooseForWrite(p->image, 0), dir.File("m.bmp"));
  EXPECT_EQ(1, U16(f, 28));
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 255, 0, 0}), Bytes(f.begin() + 54, f.begin() + 62));
}

TEST(BmpWriter, OneBitToRle8) {
  suitetest::TempFolder dir;
  auto p = MakeSource(1);
  const std::string path = dir.File("r8.bmp");
  const Bytes f = WriteAndLoad(p->image, bmp::ChooseForWriteWithOptions(0x22), path);
  EXPECT_EQ(8, U16(f, 28));
  EXPECT_EQ(1u, U32(f, 30));
  // The table has its full 256 entries although the picture uses two; the bytes checked next show
  // entry 2 already zero.
  EXPECT_EQ(54u + 1024, U32(f, 10));
  EXPECT_EQ((Bytes{0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0}), Bytes(f.begin() + 54, f.begin() + 66));
  // The last row closes with the end-of-line code 0, 0 before the end-of-bitmap code 0, 1.
  EXPECT_EQ((Bytes{0, 0, 0, 1}), Bytes(f.end() - 4, f.end()));
  EXPECT_EQ("", xtdtest::Difference(xtdtest::ToRgba(p->image), ReadBack(path)));
}

TEST(BmpWriter, FourBitToDitheredMonochrome) {
  suitetest::TempFolder dir;
  auto p = MakeSource(4);
  const std::string path = dir.File("m.bmp");
  const Bytes f = WriteAndLoad(p->image, bmp::ChooseForWriteWithOptions(0x14), path);
  EXPECT_EQ(1, U16(f, 28));
  EXPECT_EQ((Bytes{0, 0, 0, 0, 255, 255, 255, 0}), Bytes(f.begin() + 54, f.begin() + 62));
  const xtdtest::Rgba back = ReadBack(path);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      const uint8_t* e = p->palette + 4 * xtdtest::IndexAt(p->image, x, y);
      const int k = 6 - y;
      // The 8 × 8 table is walked the other way from the 4 × 4 one: 7 - k equals y + 1, so the top
      // row takes table row 1 and the bottom row table row 7.
      const bool white = xtd::MonoLevel(e[0], e[1], e[2]) >= xtd::kBayer8[((7 - k) % 8) * 8 + x % 8];
      ASSERT_EQ(white ? 255 : 0, back.data[(y * 13 + x) * 4]) << x << "," << y;
    }
}

TEST(BmpWriter, MedianCutKeepsFewColoursExactly) {
  suitetest::TempFolder dir;
  auto p = MakeSource(24);
  // Five colours are far below the 256 the median cut may return, so none has to be merged and the
  // file must read back exactly.
  const uint8_t colours[5][3] = {{10, 200, 30}, {250, 250, 250}, {0, 0, 0}, {90, 20, 160}, {200, 100, 0}};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      const uint8_t* c = colours[(x + 2 * y) % 5];
      p->SetColour(x, y, c[0], c[1], c[2]);
    }
  const std::string path = dir.File("mc.bmp");
  const Bytes f = WriteAndLoad(p->image, bmp::ChooseForWriteWithOptions(0x12), path);
  EXPECT_EQ(8, U16(f, 28));
  EXPECT_EQ("", xtdtest::Difference(xtdtest::ToRgba(p->image), ReadBack(path)));
}

// Every source depth to every target depth, with and without compression: the lossless
// conversions read back equal; the others are checked by the samples ImageMagick reads.
TEST(BmpWriter, EveryConversionReadsBack) {
  suitetest::TempFolder dir;
  for (int bits : {1, 4, 8, 24}) {
    for (uint32_t depth = 1; depth <= 4; ++depth) {
      for (uint32_t compression : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(bits) + " bits, depth " + std::to_string(depth) + ", compression " +
                     std::to_string(compression));
        auto p = MakeSource(bits);
        const std::string path = dir.File("c.bmp");
        // The shift binds tighter than the or: depth 3 with compression 2 gives 0x23.
        bmp::BmpWriteChoice c = bmp::ChooseForWriteWithOptions(depth | compression << 4);
        const Bytes f = WriteAndLoad(p->image, c, path);
        const int written = U16(f, 28);
        const bool rle = U32(f, 30) != 0;
        EXPECT_EQ(rle, compression == 2 && (written == 4 || written == 8));
        // Colours are lost when 24 bits go to any palette, when 4, 8 or 24 bits go to black and
        // white, and when 8 bits go to 16 colours. Four bits to 256 colours and one bit to any
        // depth lose nothing.
        const bool lossless = !((bits == 24 && depth != 1) || (bits != 1 && depth == 4) ||
                                (bits == 8 && depth == 3));
        if (lossless) {
          EXPECT_EQ("", xtdtest::Difference(xtdtest::ToRgba(p->image), ReadBack(path)));
        }
      }
    }
  }
}

TEST(BmpWriter, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  // In Shift-JIS both characters end in byte 0x5C, the backslash, so code that splits the path
  // byte by byte would cut the name in the wrong place.
  suitetest::TempFolder dir("表ソ");
  const std::string path = dir.File("old表.bmp");
  const char old[] = "the old contents";
  // The size includes the terminating zero, and the comparison at the end uses the same length.
  ASSERT_TRUE(suitetest::WriteAll(path, old, sizeof old));
  auto p = MakeSource(24);
  {
    // Another program holds the file open: the finished file cannot take its place.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    xtd::XtdError error = xtd::kErrCancelled;
    EXPECT_FALSE(bmp::WriteBmp(path.c_str(), p->image, bmp::ChooseForWriteWithOptions(0x11), nullptr, error));
    EXPECT_EQ(xtd::kErrWrite, error);
    // Closed so that the second failure below comes from the picture and not from the held file.
    CloseHandle(held);
  }
  // A picture the writer has no conversion for fails before anything is written.
  p->image.bits = 7;
  xtd::XtdError error = xtd::kErrCancelled;
  EXPECT_FALSE(bmp::WriteBmp(path.c_str(), p->image, bmp::ChooseForWriteWithOptions(0x11), nullptr, error));
  EXPECT_EQ(xtd::kErrWrite, error);
  const Bytes now = suitetest::ReadAll(path);
  EXPECT_EQ(Bytes(old, old + sizeof old), now);
  // Counts the plain files in the folder; the directory test skips the "." and ".." entries. One
  // file means that neither failure left a temporary file behind.
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(dir.File("*").c_str(), &found);
  int files = 0;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  EXPECT_EQ(1, files);
}

TEST(BmpWriter, FailureInTheMiddleOfASaveKeepsTheOldFile) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("old.bmp");
  ASSERT_TRUE(suitetest::WriteAll(path, "old", 3));
  auto p = MakeSource(24);
  // The palette builder is taken: the median cut cannot run.
  ASSERT_TRUE(xtd::CreateColorRect());
  xtd::XtdError error = xtd::kErrCancelled;
  const bool ok = bmp::WriteBmp(path.c_str(), p->image, bmp::ChooseForWriteWithOptions(0x12), nullptr, error);
  // Given back before the checks, since the builder is shared by the whole process and a later
  // median cut would fail without it.
  xtd::DeleteColorRect();
  EXPECT_FALSE(ok);
  // CreateColorRect reports a taken builder and a lack of memory alike, as false, and the writer
  // answers with the memory error.
  EXPECT_EQ(xtd::kErrMemory, error);
  EXPECT_EQ((Bytes{'o', 'l', 'd'}), suitetest::ReadAll(path));
}

TEST(BmpWriter, ProgressCountsRows) {
  // Static, so that the lambda can reach it without a capture and still convert to the plain
  // function pointer WriteBmp takes.
  static std::vector<std::pair<int, int>> calls;
  calls.clear();
  auto progress = [](int32_t pos, int32_t range) { calls.emplace_back(pos, range); };
  suitetest::TempFolder dir;
  auto p = MakeSource(24);
  xtd::XtdError error;
  ASSERT_TRUE(bmp::WriteBmp(dir.File("p.bmp").c_str(), p->image, bmp::ChooseForWriteWithOptions(0x11), progress, error));
  ASSERT_EQ(8u, calls.size());
  EXPECT_EQ(std::make_pair(10, 100), calls[0]);
  // The seventh row reports 10 + 480 / 7 = 78 in whole numbers; the eighth call is the closing
  // 100.
  EXPECT_EQ(std::make_pair(10 + 80 * 6 / 7, 100), calls[6]);
  EXPECT_EQ(std::make_pair(100, 100), calls[7]);
  calls.clear();
  auto mono = MakeSource(1);
  ASSERT_TRUE(bmp::WriteBmp(dir.File("p.bmp").c_str(), mono->image, bmp::ChooseForWriteWithOptions(0x12), progress, error));
  ASSERT_EQ(8u, calls.size());
  // This conversion counts rows out of the height, so the first call says 1 of 7, not a
  // percentage.
  EXPECT_EQ(std::make_pair(1, 7), calls[0]);
  // A 1-bit picture kept at 1 bit is a plain row copy: (10, 100) once, then the end.
  calls.clear();
  ASSERT_TRUE(bmp::WriteBmp(dir.File("p.bmp").c_str(), mono->image, bmp::ChooseForWriteWithOptions(0x14), progress, error));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{10, 100}, {100, 100}}), calls);
}

}  // namespace

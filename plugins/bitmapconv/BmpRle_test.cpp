#include "BmpRle.h"

#include <gtest/gtest.h>

#include "common/testing/XtdTesting.h"
#include "platform/testing/SuiteTest.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Rle8(const Bytes& row) {
  Bytes out;
  bmp::EncodeRle8Row(row.data(), (int32_t)row.size(), out);
  return out;
}

Bytes Rle4(const Bytes& packed) {
  Bytes out;
  bmp::EncodeRle4Row(packed.data(), (int32_t)packed.size(), out);
  return out;
}

TEST(BmpRle, Rle8RowEncodings) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes encoded;
  };
  const Case cases[] = {
      {"300 equal pixels", Bytes(300, 9), {255, 9, 45, 9, 0, 0}},
      {"a single pixel", {5}, {1, 5, 0, 0}},
      {"two different", {1, 2}, {1, 1, 1, 2, 0, 0}},
      {"literal of three, odd: padded", {1, 2, 3}, {0, 3, 1, 2, 3, 0, 0, 0}},
      {"literal of four", {1, 2, 3, 4}, {0, 4, 1, 2, 3, 4, 0, 0}},
      {"literal up to the next pair", {1, 2, 3, 7, 7, 7}, {0, 3, 1, 2, 3, 0, 3, 7, 0, 0}},
      {"short stretch before a run", {1, 2, 2}, {1, 1, 2, 2, 0, 0}},
      {"run then one last pixel", {4, 4, 4, 8}, {3, 4, 1, 8, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.encoded, Rle8(c.row));
  }
  // Literal stretches stop at 255 pixels.
  Bytes ramp(300);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = (uint8_t)i;
  const Bytes out = Rle8(ramp);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(255, out[1]);
}

TEST(BmpRle, Rle4RowEncodingsCountPixels) {
  EXPECT_EQ((Bytes{254, 0x12, 2, 0x12, 0, 0}), Rle4(Bytes(128, 0x12)));
  EXPECT_EQ((Bytes{0, 6, 1, 2, 3, 0, 0, 0}), Rle4({1, 2, 3}));
  EXPECT_EQ((Bytes{2, 0x34, 0, 0}), Rle4({0x34}));
}

struct Decoded {
  bool ok;
  Bytes pixels;  // top row first, width bytes per row
};

Decoded Decode(const Bytes& data, bool rle4, int32_t w, int32_t h) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("rle.bin");
  suitetest::WriteAll(path, data.data(), data.size());
  xtd::FileReader file;
  EXPECT_TRUE(file.Open(path.c_str()));
  xtd::XtdImage image;
  image.width = w;
  image.height = h;
  image.bits = 8;
  xtdtest::MemorySink sink;
  sink.Allocate(image);
  // Mark every byte so "left as allocated" shows.
  std::fill(sink.pixels.begin(), sink.pixels.end(), 0xEE);
  Decoded d;
  d.ok = bmp::DecodeRle(file, rle4, image, nullptr);
  for (int32_t y = 0; y < h; ++y) d.pixels.insert(d.pixels.end(), image.Row(y), image.Row(y) + w);
  return d;
}

TEST(BmpRle, EndOfPictureClearsTheRowsAbove) {
  // Bottom row 5 5 5, then the end: both upper rows are 0.
  const Decoded d = Decode({3, 5, 0, 1}, false, 3, 3);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 5, 5, 5}), d.pixels);
}

TEST(BmpRle, MovesWithinAndAcrossRows) {
  // Row 0: 1, move right 1, 2 -> 1 0 2 0; a move of (1, 2) from column 3 clears the rest
  // of row 0, all of row 1 and the first 4 pixels of row 2, which then gets 9.
  const Decoded d = Decode({1, 1, 0, 2, 1, 0, 1, 2, 0, 2, 1, 2, 1, 9, 0, 0}, false, 5, 3);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ((Bytes{0, 0, 0, 0, 9,  //
                   0, 0, 0, 0, 0,  //
                   1, 0, 2, 0, 0}),
            d.pixels);
}

TEST(BmpRle, ShortRowKeepsWhatWasAllocated) {
  const Decoded d = Decode({2, 3, 0, 0, 4, 1, 0, 0}, false, 4, 2);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ((Bytes{1, 1, 1, 1, 3, 3, 0xEE, 0xEE}), d.pixels);
}

TEST(BmpRle, Rle4RunsAlternateNibbles) {
  const Decoded d = Decode({5, 0x1A, 0, 3, 0x23, 0x40, 0, 0}, true, 8, 1);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ((Bytes{1, 10, 1, 10, 1, 2, 3, 4}), d.pixels);
}

TEST(BmpRle, DamagedDataFails) {
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"run past the padded row", {9, 1, 0, 0}},
      {"literal past the row", {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
      {"move past the row", {0, 2, 9, 0}},
      {"data end inside a row", {2, 1}},
      {"data end before the last row closes", {4, 1, 0, 0, 4, 1}},
      {"literal cut short", {0, 4, 1, 2}},
      {"move cut short", {0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Decode(c.data, false, 4, 2).ok);
  }
}

}  // namespace

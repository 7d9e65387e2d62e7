#include "LzwCodec.h"

#include <gtest/gtest.h>

#include <random>

#include "GifTestFiles.h"
#include "platform/testing/SuiteTest.h"

namespace {

using giftest::Bytes;

bool Collect(void* context, const uint8_t* data, size_t count) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), data, data + count);
  return true;
}

Bytes Encode(int minCodeSize, const Bytes& pixels, int32_t rowLength) {
  Bytes out;
  gif::LzwEncoder encoder;
  encoder.Start(minCodeSize, &Collect, &out);
  for (size_t i = 0; i < pixels.size(); i += (size_t)rowLength)
    EXPECT_TRUE(encoder.Add(pixels.data() + i, rowLength));
  EXPECT_TRUE(encoder.Finish());
  out.push_back(0);
  return out;
}

Bytes Decode(const Bytes& blocks, int minCodeSize, int32_t width, int32_t height, gif::LzwDecoder::Status& last) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("codes.bin");
  suitetest::WriteAll(path, blocks.data(), blocks.size());
  xtd::FileReader file;
  EXPECT_TRUE(file.Open(path.c_str()));
  auto decoder = std::make_unique<gif::LzwDecoder>();
  EXPECT_TRUE(decoder->Start(&file, minCodeSize));
  Bytes out((size_t)width * height, 0xEE);
  last = gif::LzwDecoder::kRow;
  for (int32_t y = 0; y < height && last == gif::LzwDecoder::kRow; ++y)
    last = decoder->DecodeRow(out.data() + (size_t)y * width, width);
  return out;
}

TEST(LzwEncoder, OneColourRowIsClearGrowingRunsAndEnd) {
  const Bytes blocks = Encode(8, Bytes(100, 7), 100);
  // Runs of 1, 2, ..., 13 pixels (91), then the 9 left over, then the end code.
  std::vector<int> expected = {256, 7};
  for (int code = 258; code <= 269; ++code) expected.push_back(code);
  expected.push_back(265);
  expected.push_back(257);
  EXPECT_EQ(expected, giftest::ReadCodes(blocks, 8));
}

// The code for the last string makes the decoder add a table entry, and when that entry
// fills the code width the decoder reads the end code one bit wider: the encoder writes it
// at that width too, so a reader that follows the width rule strictly finds the end code
// whole, however long the picture is.
TEST(LzwEncoder, EndCodeIsWrittenAtTheWidthTheDecoderReads) {
  std::mt19937 random(11);
  for (int minCodeSize : {2, 4, 8}) {
    for (int length = 1; length <= 700; ++length) {
      Bytes pixels((size_t)length);
      for (uint8_t& p : pixels) p = (uint8_t)(random() % (1u << minCodeSize) % 5);
      const std::vector<int> codes = giftest::ReadCodes(Encode(minCodeSize, pixels, length), minCodeSize);
      ASSERT_FALSE(codes.empty());
      ASSERT_EQ((1 << minCodeSize) + 1, codes.back()) << "code size " << minCodeSize << ", " << length << " pixels";
    }
  }
}

TEST(LzwEncoder, FullSubBlocksAre255Bytes) {
  std::mt19937 random(3);
  Bytes pixels(5000);
  for (uint8_t& p : pixels) p = (uint8_t)random();
  const Bytes blocks = Encode(8, pixels, 1000);
  size_t i = 0, full = 0;
  while (blocks[i] != 0) {
    if (blocks[i] == 255) ++full;
    else EXPECT_EQ(0, blocks[i + blocks[i] + 1]) << "only the last sub-block is short";
    i += blocks[i] + 1;
  }
  EXPECT_EQ(blocks.size() - 1, i);
  EXPECT_GT(full, 10u);
}

TEST(Lzw, RoundTripsAtEveryCodeSizeThroughFullTables) {
  std::mt19937 random(11);
  for (int m = 2; m <= 8; ++m) {
    SCOPED_TRACE(m);
    const int32_t w = 301, h = 120;  // 36,120 pixels: the table fills and clears
    Bytes pixels((size_t)w * h);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = (uint8_t)((i % 97 < 90 ? random() : i / 200) & ((1 << m) - 1));
    const Bytes blocks = Encode(m, pixels, w);
    const std::vector<int> codes = giftest::ReadCodes(blocks, m);
    EXPECT_GT(std::count(codes.begin(), codes.end(), 1 << m), 1) << "a clear code after a full table";
    gif::LzwDecoder::Status last;
    EXPECT_EQ(pixels, Decode(blocks, m, w, h, last));
    EXPECT_EQ(gif::LzwDecoder::kRow, last);
  }
}

TEST(LzwDecoder, StringsCarryOverRows) {
  // 2 × 3 picture of one colour: clear, 1, 6 (1 1), 7 (1 1 1) spans rows.
  giftest::CodeWriter w(2);
  for (int code : {4, 1, 6, 7, 5}) w.Code(code);
  gif::LzwDecoder::Status last;
  EXPECT_EQ(Bytes(6, 1), Decode(w.SubBlocks(), 2, 2, 3, last));
}

TEST(LzwDecoder, BadStreams) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    gif::LzwDecoder::Status status;
  };
  std::vector<int> full = {4};
  for (int i = 0; i < 4091; ++i) full.push_back(i % 4);  // 4090 entries: the table is full
  full.push_back(1);                                       // not a clear code
  const Case cases[] = {
      {"a code beyond the next free one", {4, 1, 7}, gif::LzwDecoder::kBadCode},
      {"a first code that is no literal", {4, 6}, gif::LzwDecoder::kBadCode},
      {"a full table not followed by a clear code", full, gif::LzwDecoder::kTableFull},
      {"an early end code", {4, 1, 5}, gif::LzwDecoder::kEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    giftest::CodeWriter w(2);
    for (int code : c.codes) w.Code(code);
    gif::LzwDecoder::Status last;
    Decode(w.SubBlocks(), 2, 5000, 1, last);
    EXPECT_EQ(c.status, last);
  }
}

}  // namespace

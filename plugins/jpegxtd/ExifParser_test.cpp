#include "ExifParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"

namespace {

// The Exif payload (after "Exif\0\0") of a fixture photo.
std::vector<uint8_t> ExifOf(const char* name) {
  std::vector<unsigned char> f =
      suitetest::ReadAll(suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + name));
  for (size_t i = 2; i + 10 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == 0xE1 && std::memcmp(&f[i + 4], "Exif\0\0", 6) == 0) {
      const size_t length = size_t(f[i + 2]) << 8 | f[i + 3];
      return std::vector<uint8_t>(f.begin() + i + 10, f.begin() + i + 2 + length);
    }
  return {};
}

// A little-endian TIFF with one directory at offset 8.
std::vector<uint8_t> Tiff(const std::vector<std::vector<uint8_t>>& entries,
                          const std::vector<uint8_t>& tail = {}) {
  std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0, uint8_t(entries.size()), 0};
  for (const auto& e : entries) t.insert(t.end(), e.begin(), e.end());
  t.insert(t.end(), {0, 0, 0, 0});
  t.insert(t.end(), tail.begin(), tail.end());
  return t;
}

std::vector<uint8_t> Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  return {uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), uint8_t(type >> 8),
          uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24),
          uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

}  // namespace

TEST(ExifParser, OrientationTexts) {
  EXPECT_STREQ(OrientationText(6), "右90度回転");
  EXPECT_STREQ(OrientationText(3), "180度回転");
  EXPECT_STREQ(OrientationText(8), "左90度回転");
  EXPECT_STREQ(OrientationText(1), "標準");
  EXPECT_EQ(OrientationText(0), nullptr);
  EXPECT_EQ(OrientationText(9), nullptr);
}

TEST(ExifParser, EveryTruncationOfACameraSegmentIsSafe) {
  std::vector<uint8_t> exif = ExifOf("camera6.jpg");
  ASSERT_GT(exif.size(), 100u);
  ExifSummary full;
  ASSERT_TRUE(ParseExif(exif.data(), exif.size(), full));
  EXPECT_EQ(full.orientation, 6);
  EXPECT_DOUBLE_EQ(full.xResolution, 72.0);
  for (size_t n = 0; n < exif.size(); ++n) {
    std::vector<uint8_t> cut(exif.begin(), exif.begin() + n);  // exact size: overreads show
    ExifSummary s;
    ParseExif(cut.data(), cut.size(), s);
    EXPECT_LE(s.text.size(), full.text.size() + 64);
  }
}

TEST(ExifParser, ImpossibleCountsAndOffsetsAreIgnored) {
  struct Case {
    std::vector<uint8_t> tiff;
    int orientation;
    const char* model;
  } cases[] = {
      // Orientation inline; Model pointing far outside; Exif directory at a huge offset.
      {Tiff({Entry(0x0112, 3, 1, 8), Entry(0x0110, 2, 40, 0xFFFFFFF0),
             Entry(0x8769, 4, 1, 0x7FFFFFFF)}),
       8, ""},
      // A count whose size in bytes overflows 32 bits.
      {Tiff({Entry(0x0110, 5, 0x40000000, 8), Entry(0x0112, 3, 1, 3)}), 3, ""},
      // The Exif directory points back at the first one: read once, no loop.
      {Tiff({Entry(0x8769, 4, 1, 8), Entry(0x0112, 3, 1, 6)}), 6, ""},
      // A model with separators of the item text inside.
      {Tiff({Entry(0x0110, 2, 6, 26)}, {'A', '\r', 'B', '\t', 'C', 0}), 0, "A B C"},
      // Unknown types and an orientation out of range.
      {Tiff({Entry(0x0112, 99, 1, 6), Entry(0x0112, 3, 1, 42)}), 0, ""},
  };
  for (const Case& c : cases) {
    ExifSummary s;
    EXPECT_TRUE(ParseExif(c.tiff.data(), c.tiff.size(), s));
    EXPECT_EQ(s.orientation, c.orientation);
    if (*c.model) {
      EXPECT_EQ(s.text, std::string("機種\t") + c.model);
    }
  }
  // Directory count larger than the segment; wrong byte order mark; too short.
  std::vector<uint8_t> bad = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
  ExifSummary s;
  EXPECT_FALSE(ParseExif(bad.data(), bad.size(), s));
  bad[0] = 'X';
  EXPECT_FALSE(ParseExif(bad.data(), bad.size(), s));
  EXPECT_FALSE(ParseExif(bad.data(), 3, s));
}

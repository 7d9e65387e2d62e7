// The eighth-size decoder against libjpeg decoding the same bytes at scale 1/8: photos of
// every sampling, size, quality, table and restart interval come out byte for byte the
// library's; data it must not take (progressive, damaged, cut, out of turn) it gives back.
#include "JpegEighth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/jpegxtd/testing/LibraryJpeg.h"

namespace {

struct Photo {
  const char* name;
  int width, height;
  int components;   // 1 or 3
  int h0, v0;       // the first component's sampling (the others 1 x 1)
  int quality;
  bool optimise;    // Huffman tables made for the picture
  int restart;      // MCUs between restart markers
  bool progressive;
  bool noise;       // every pixel its own (the largest coefficients)
  // Small blue squares on yellow, coarsely quantised: colour differences whose blocks
  // come out beyond the ends of the range.
  bool extreme = false;
};

std::vector<unsigned char> Encode(const Photo& p) {
  std::vector<unsigned char> pixels(size_t(p.width) * p.height * p.components);
  uint32_t seed = 12345u + uint32_t(p.width);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < p.components; ++c) {
        seed = seed * 1103515245u + 12345u;
        const int smooth = (x * (c + 1) * 255 / p.width + y * 255 / p.height) / 2 + ((x / 7 + y / 5) % 3) * 20;
        pixels[(size_t(y) * p.width + x) * p.components + c] =
            uint8_t(p.noise ? seed >> 24 : (smooth + int(seed >> 28)) & 255);
        if (p.extreme) {
          const bool blue = x % 16 < 3 && y % 16 < 3;
          pixels[(size_t(y) * p.width + x) * p.components + c] = uint8_t((c == 2) == blue ? 255 : 0);
        }
      }
  libraryjpeg::EncodeOptions o;
  o.h = p.h0;
  o.v = p.v0;
  o.quality = p.quality;
  // The coarse squares keep steps above 255 (16-bit tables, as some writers give).
  o.baselineSteps = !p.extreme;
  o.optimise = p.optimise;
  o.restartMcus = unsigned(p.restart);
  o.progressive = p.progressive;
  return libraryjpeg::Encode(pixels.data(), p.width, p.height, p.components, o);
}

// The decoder on the bytes, as the plug-in hands them over: the frame from libjpeg's
// reading of the header, the coded data after it in a buffer with room to spare.
struct Eighth {
  bool framed = false, taken = false;
  EighthPicture picture;
  std::vector<unsigned char> rows;
};

Eighth DecodeEighth(const std::vector<unsigned char>& bytes) {
  Eighth e;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  libraryjpeg::ReadHeader(cinfo, err, bytes);
  EighthFrame frame;
  EighthHuffman huffman[6];
  e.framed = EighthFrameOf(cinfo, frame, huffman);
  if (e.framed) {
    const size_t start = size_t(cinfo.src->next_input_byte - bytes.data());
    std::vector<uint8_t> data(bytes.begin() + long(start), bytes.end());
    data.resize(data.size() + kEighthPadding, 0xEE);  // what lies after must not matter
    e.taken = e.picture.Decode(frame, data.data(), bytes.size() - start);
  }
  jpeg_destroy_decompress(&cinfo);
  if (e.taken) {
    const size_t rowBytes = size_t(e.picture.Width()) * e.picture.Components();
    e.rows.resize(rowBytes * e.picture.Height());
    for (uint32_t y = 0; y < e.picture.Height(); ++y) e.picture.Row(y, &e.rows[rowBytes * y]);
  }
  return e;
}

}  // namespace

TEST(JpegEighth, BaselinePhotosComeOutAsTheLibraryDecodesThem) {
  const Photo photos[] = {
      {"4:2:0", 800, 600, 3, 2, 2, 90, false, 0, false, false},
      {"4:2:0 odd size", 803, 611, 3, 2, 2, 75, false, 0, false, false},
      {"4:2:0 quality 100", 640, 480, 3, 2, 2, 100, false, 0, false, false},
      {"4:2:0 noise, quality 100", 320, 240, 3, 2, 2, 100, true, 0, false, true},
      {"4:2:0 noise, quality 30", 333, 251, 3, 2, 2, 30, false, 0, false, true},
      {"4:2:0 own tables", 700, 500, 3, 2, 2, 92, true, 0, false, false},
      {"4:2:0 restarts every MCU", 257, 129, 3, 2, 2, 85, false, 1, false, false},
      {"4:2:0 restarts every 7", 515, 301, 3, 2, 2, 85, true, 7, false, true},
      {"4:2:2", 611, 403, 3, 2, 1, 88, false, 0, false, false},
      {"4:4:0", 402, 610, 3, 1, 2, 88, false, 0, false, false},
      {"4:4:4", 500, 377, 3, 1, 1, 95, false, 3, false, false},
      {"4:4:4 noise", 200, 150, 3, 1, 1, 100, true, 0, false, true},
      {"grey", 801, 599, 1, 1, 1, 90, false, 0, false, false},
      {"grey restarts", 330, 170, 1, 1, 1, 97, true, 5, false, true},
      {"tiny", 9, 5, 3, 2, 2, 90, false, 0, false, false},
      {"4:2:0 blue on yellow", 480, 320, 3, 2, 2, 5, false, 0, false, false, true},
      {"4:2:2 blue on yellow", 480, 320, 3, 2, 1, 5, false, 0, false, false, true},
  };
  for (const Photo& p : photos) {
    SCOPED_TRACE(p.name);
    const std::vector<unsigned char> bytes = Encode(p);
    int width = 0, height = 0;
    const std::vector<unsigned char> library = libraryjpeg::DecodeRows(bytes, 8, width, height);
    Eighth e = DecodeEighth(bytes);
    ASSERT_TRUE(e.framed);
    ASSERT_TRUE(e.taken);
    EXPECT_EQ(int(e.picture.Width()), width);
    EXPECT_EQ(int(e.picture.Height()), height);
    ASSERT_EQ(e.rows.size(), library.size());
    size_t differing = 0;
    for (size_t i = 0; i < library.size(); ++i) differing += e.rows[i] != library[i];
    EXPECT_EQ(differing, 0u);
  }
}

TEST(JpegEighth, WhatItMustNotTakeIsGivenBack) {
  const Photo base = {"4:2:0", 400, 300, 3, 2, 2, 90, false, 0, false, false};
  Photo progressive = base;
  progressive.progressive = true;
  EXPECT_FALSE(DecodeEighth(Encode(progressive)).framed);

  const std::vector<unsigned char> good = Encode(base);
  ASSERT_TRUE(DecodeEighth(good).taken);
  // Cut in the middle of the data, with and without the end marker after them.
  std::vector<unsigned char> cut(good.begin(), good.begin() + long(good.size() / 2));
  EXPECT_FALSE(DecodeEighth(cut).taken);
  cut.push_back(0xFF);
  cut.push_back(0xD9);
  EXPECT_FALSE(DecodeEighth(cut).taken);
  // Only the end marker missing: whole.
  EXPECT_TRUE(DecodeEighth(std::vector<unsigned char>(good.begin(), good.end() - 2)).taken);
  // A marker other than the end after the data.
  std::vector<unsigned char> other = good;
  other[other.size() - 1] = 0xC4;
  EXPECT_FALSE(DecodeEighth(other).taken);
  // A run of bytes of ones in the data: codes no table holds (libjpeg warns and goes on
  // with its own idea of them).
  std::vector<unsigned char> damaged = good;
  for (size_t i = good.size() / 3; i < good.size() / 3 + 40; ++i) damaged[i] = i % 2 ? 0xFF : 0x00;
  for (size_t i = good.size() / 3 + 40; i < good.size() / 3 + 80; ++i) damaged[i] = 0xFE;
  EXPECT_FALSE(DecodeEighth(damaged).taken);

  // Restart markers out of turn, and one too many.
  Photo restarting = base;
  restarting.restart = 4;
  const std::vector<unsigned char> withRestarts = Encode(restarting);
  ASSERT_TRUE(DecodeEighth(withRestarts).taken);
  std::vector<size_t> markers;
  for (size_t i = 0; i + 1 < withRestarts.size(); ++i)
    if (withRestarts[i] == 0xFF && withRestarts[i + 1] >= 0xD0 && withRestarts[i + 1] <= 0xD7) markers.push_back(i);
  ASSERT_GT(markers.size(), 3u);
  std::vector<unsigned char> swapped = withRestarts;
  std::swap(swapped[markers[1] + 1], swapped[markers[2] + 1]);
  EXPECT_FALSE(DecodeEighth(swapped).taken);
  std::vector<unsigned char> extra = withRestarts;
  extra.insert(extra.end() - 2, {0xFF, uint8_t(0xD0 + markers.size() % 8)});
  EXPECT_FALSE(DecodeEighth(extra).taken);
}

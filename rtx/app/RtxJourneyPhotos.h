// The photos RTX's end-to-end tests open: 24-bit BMP files written pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"

namespace rtxjourney {

// A w x h 24-bit BMP whose pixel (x, y) (y counted from the bottom row, as stored) gets the
// blue, green and red of colour(x, y, bgr).
template <class Colour>
void WritePhoto(const std::string& path, int w, int h, Colour colour) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + (size_t)row * h, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B', file[1] = 'M';
  put32(2, (uint32_t)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) colour(x, y, &file[54 + (size_t)y * row + x * 3]);
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

// The journeys' usual photo: blue x * 4, green y * 5, red 200.
inline void WritePhoto(const std::string& path, int w, int h) {
  WritePhoto(path, w, h, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(x * 4), p[1] = (unsigned char)(y * 5), p[2] = 200;
  });
}

}  // namespace rtxjourney

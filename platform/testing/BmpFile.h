// Test pictures written as plain 24-bit BMP files (bottom-up rows padded to four bytes,
// no palette), the form every format reader of the suite accepts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace suitetest {

// Writes a w × h picture whose pixel (x, y) is pixel(x, y) as a colour reference
// (0x00BBGGRR, red in the lowest byte); false when the file cannot be written.
inline bool WriteBmp24(const std::string& path, int w, int h, const std::function<uint32_t(int x, int y)>& pixel) {
  const int rowBytes = (w * 3 + 3) & ~3;
  const size_t size = 54 + static_cast<size_t>(rowBytes) * h;
  std::vector<unsigned char> b(size, 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(size));
  put(10, 54);
  put(14, 40);
  put(18, static_cast<uint32_t>(w));
  put(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = pixel(x, y);
      unsigned char* p = &b[54 + static_cast<size_t>(h - 1 - y) * rowBytes + 3 * static_cast<size_t>(x)];
      p[0] = static_cast<unsigned char>(c >> 16);
      p[1] = static_cast<unsigned char>(c >> 8);
      p[2] = static_cast<unsigned char>(c);
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace suitetest

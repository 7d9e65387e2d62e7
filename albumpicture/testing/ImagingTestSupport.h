// Helpers of the imaging tests: records made for a test, the committed JPEG fixtures and
// the reference pictures djpeg made of them (binary PNM).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "albumpicture/ImageRecord.h"
#include "platform/testing/SuiteTest.h"

namespace imagingtest {

// An allocated record with its pixels cleared.
inline ImageRecord MakeImage(int width, int height, int bits, int paletteCount = 0,
                             uint32_t flags = 0) {
  ImageRecord r;
  ClearImage(r);
  r.width = width;
  r.height = height;
  r.bits = uint16_t(bits);
  r.paletteCount = paletteCount;
  r.flags = flags;
  AllocImage(r);
  std::memset(r.pixels, 0, size_t(r.pixelBytes));
  if (r.mask) std::memset(r.mask, 0, size_t(r.maskRowBytes) * height);
  return r;
}

inline void SetRgb(ImageRecord& r, int x, int y, int red, int green, int blue) {
  uint8_t* p = r.pixels + size_t(y) * r.rowBytes + x * 3;
  p[0] = uint8_t(blue);
  p[1] = uint8_t(green);
  p[2] = uint8_t(red);
}

inline std::string Fixture(const std::string& name) {
  return suitetest::SourcePath("phx\\imaging\\testdata\\" + name);
}

inline std::vector<unsigned char> FixtureBytes(const std::string& name) {
  return suitetest::ReadAll(Fixture(name));
}

struct Pnm {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> data;
};

inline Pnm ReadPnm(const std::string& name) {
  std::vector<unsigned char> bytes = FixtureBytes(name);
  Pnm p;
  std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
  int maxval = 0, used = 0;
  char magic[3] = {};
  if (std::sscanf(head.c_str(), "%2s %d %d %d%n", magic, &p.width, &p.height, &maxval, &used) == 4) {
    p.channels = magic[1] == '6' ? 3 : 1;
    p.data.assign(bytes.begin() + used + 1, bytes.end());
  }
  return p;
}

// Largest channel difference between a record (blue, green, red or grey) and a reference
// picture (red, green, blue or grey).
inline int MaxDifference(const ImageRecord& r, const Pnm& ref) {
  int worst = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x)
      for (int c = 0; c < ref.channels; ++c) {
        const unsigned char* row = r.pixels + size_t(y) * r.rowBytes;
        const int mine = ref.channels == 3 ? row[x * 3 + 2 - c] : row[x];
        const int theirs = ref.data[(size_t(y) * ref.width + x) * ref.channels + c];
        worst = std::max(worst, std::abs(mine - theirs));
      }
  return worst;
}

}  // namespace imagingtest

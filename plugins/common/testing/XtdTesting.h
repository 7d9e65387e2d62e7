// Test helpers of the format plug-ins: planes in memory, pictures as RGB(A) for
// comparison, and the binary PPM/PAM files that hold expected pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/XtdImage.h"

namespace xtdtest {

// A sink that owns zero-filled planes, padded like the hosts' ones.
class MemorySink : public xtd::XtdImageSink {
 public:
  bool Allocate(xtd::XtdImage& image) override;
  void Release(xtd::XtdImage& image) override;
  bool failAllocation = false;
  int allocations = 0;
  int releases = 0;
  std::vector<uint8_t> pixels, mask;
};

// A picture with its own planes and palette, for writing tests.
struct OwnedImage {
  xtd::XtdImage image;
  std::vector<uint8_t> pixels, mask;
  uint8_t palette[1024] = {};

  OwnedImage(int32_t width, int32_t height, int32_t colourType, int32_t bits, int32_t colours);
  OwnedImage(const OwnedImage&) = delete;
  void SetIndex(int32_t x, int32_t y, uint8_t index);
  void SetColour(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue);
  void SetEntry(int i, uint8_t red, uint8_t green, uint8_t blue);
};

// Red, green, blue, alpha per pixel (alpha 255 without mask).
struct Rgba {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> data;
  bool operator==(const Rgba& o) const { return width == o.width && height == o.height && data == o.data; }
};

uint8_t IndexAt(const xtd::XtdImage& image, int32_t x, int32_t y);
Rgba ToRgba(const xtd::XtdImage& image);
// P6 (alpha 255) or P7 with RGB or RGB_ALPHA tuples; empty on a parse error.
Rgba ParseNetpbm(const std::vector<uint8_t>& file);
std::vector<uint8_t> ToPam(const Rgba& rgba);  // P7 RGB_ALPHA
// The first mismatch, as text ("" when equal); transparent pixels compare by alpha only.
std::string Difference(const Rgba& expected, const Rgba& actual);

}  // namespace xtdtest

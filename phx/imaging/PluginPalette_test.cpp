// The album program's colour reducer and the BMP and GIF plug-ins' writers are one palette
// builder: a full-colour picture saved as a 256-colour file through the plug-ins (loaded
// by the album program's host) gets exactly the palette and pixel indices the album
// program's own reduction gives it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "albumpicture/ColorReducer.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/testing/ImagingTestSupport.h"
#include "albumconverters/XTDList.h"
#include "platform/testing/SuiteTest.h"

using namespace imagingtest;

namespace {

using Rgb = std::vector<uint8_t>;  // red, green, blue triples

// A picture of `distinct` colours (pseudo-random, repeated over the picture).
ImageRecord Picture(int width, int height, int distinct) {
  std::vector<uint32_t> colours(distinct);
  uint32_t seed = 12345;
  for (uint32_t& c : colours) {
    seed = seed * 1103515245u + 12345u;
    c = (seed >> 8) & 0xFFFFFF;
  }
  ImageRecord r = MakeImage(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colours[(size_t(y) * width + x) * 7919 % distinct];
      SetRgb(r, x, y, c & 0xFF, (c >> 8) & 0xFF, c >> 16);
    }
  return r;
}

// The palettes stored in the files: the BMP colour table ({blue, green, red, 0}) and the
// GIF global colour table.
Rgb BmpPalette(const std::vector<unsigned char>& file, int entries) {
  uint32_t headerSize;
  std::memcpy(&headerSize, &file[14], 4);
  Rgb rgb;
  for (int i = 0; i < entries; ++i) {
    const unsigned char* e = &file[14 + headerSize + 4 * i];
    rgb.insert(rgb.end(), {e[2], e[1], e[0]});
  }
  return rgb;
}

Rgb GifPalette(const std::vector<unsigned char>& file, int entries) {
  EXPECT_TRUE(file[10] & 0x80) << "a global colour table";
  return Rgb(file.begin() + 13, file.begin() + 13 + 3 * entries);
}

class PluginPalette : public ::testing::Test {
 protected:
  static XTDListSetup ListSetup() {
    XTDListSetup s;
    s.programFolder = suitetest::ProgramFolder();
    return s;
  }
  PluginPalette() : list(ListSetup()) {}
  suitetest::TempFolder temp{"表ソ"};
  XTDList list;
};

// The album program's reduction of the picture to `colours` colours.
struct Reduction {
  std::unique_ptr<ColorReducer> reducer = std::make_unique<ColorReducer>();
  Rgb palette;

  Reduction(const ImageRecord& picture, int colours) {
    reducer->Init();
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t* p = picture.pixels + size_t(y) * picture.rowBytes + 3 * x;
        reducer->AddColor(p[2], p[1], p[0]);
      }
    uint8_t made[256 * 3];
    palette.assign(made, made + 3 * reducer->MakePalette(made, colours));
  }
  // Pixels of `back` (8-bit) whose index is not the reduction's index of the picture's.
  int WrongIndices(const ImageRecord& picture, const ImageRecord& back) const {
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t* p = picture.pixels + size_t(y) * picture.rowBytes + 3 * x;
        wrong += back.pixels[size_t(y) * back.rowBytes + x] != reducer->Lookup(p[2], p[1], p[0]);
      }
    return wrong;
  }
};

bool Holds(const Rgb& palette, const uint8_t rgb[3]) {
  for (size_t i = 0; i + 2 < palette.size(); i += 3)
    if (palette[i] == rgb[0] && palette[i + 1] == rgb[1] && palette[i + 2] == rgb[2]) return true;
  return false;
}

ImageRecord ReadBack(XTDList& list, const std::string& path) {
  ImageRecord back;
  ReadImageFile(list, path.c_str(), nullptr, back, 0, nullptr, nullptr);
  EXPECT_EQ(8, back.bits);
  return back;
}

TEST_F(PluginPalette, WritersReduceAsTheAlbumProgramDoes) {
  const uint32_t resolutions[2] = {72, 72};
  // Few enough colours to be counted exactly, and so many that the counting folds.
  for (int distinct : {1000, 9000}) {
    SCOPED_TRACE(distinct);
    ImageRecord picture = Picture(120, 100, distinct);
    picture.keyColour = 0;  // black, which the picture does not hold
    const Reduction full(picture, 256);
    EXPECT_EQ(distinct > 4096, full.reducer->Folded());
    ASSERT_EQ(256u * 3, full.palette.size());

    // BMP: 256 colours, no compression.
    const std::string bmp = temp.File("縮小.bmp");
    WriteImageWithOptionEx(list, bmp.c_str(), nullptr, picture, resolutions, 0x12, nullptr);
    EXPECT_EQ(full.palette, BmpPalette(suitetest::ReadAll(bmp), 256));
    ImageRecord back = ReadBack(list, bmp);
    EXPECT_EQ(0, full.WrongIndices(picture, back));
    FreeImage(back);

    // GIF: 8-bit codes, not interlaced. The picture's key colour must be in the table: a
    // key the 256 colours miss takes the last entry after a reduction to 255.
    const uint8_t black[3] = {0, 0, 0};
    ASSERT_FALSE(Holds(full.palette, black));
    const Reduction fewer(picture, 255);
    Rgb expected = fewer.palette;
    expected.insert(expected.end(), black, black + 3);
    const std::string gif = temp.File("縮小.gif");
    WriteImageWithOptionEx(list, gif.c_str(), nullptr, picture, resolutions, 0x01, nullptr);
    EXPECT_EQ(expected, GifPalette(suitetest::ReadAll(gif), 256));
    back = ReadBack(list, gif);
    EXPECT_EQ(0, fewer.WrongIndices(picture, back));
    FreeImage(back);
    FreeImage(picture);
  }
}

}  // namespace

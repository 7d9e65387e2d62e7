/*
 * Checks the palette builder and the error diffusion on small inputs with hand-worked results,
 * then runs the builder against the common library's exported one. The builder tests keep one
 * order: Init, AddColor for the counted pixels, MakePalette, then Lookup, because an index only
 * has meaning for the palette just made. The dithering tests fill source pixels, set the
 * destination's palette by hand and look at both the indices and the returned number of palette
 * searches.
 */
#include "albumpicture/ColorReducer.h"

#include <gtest/gtest.h>

#include "albumpicture/testing/ImagingTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

#include "rtxcom3/rtxcom3.h"

using namespace imagingtest;

namespace {

// Three bytes a pixel, rows apart by rowBytes; with all channels equal the byte order does not
// matter.
void SetGrey(ImageRecord& r, int x, int y, uint8_t v) {
  uint8_t* p = r.pixels + size_t(y) * r.rowBytes + x * 3;
  p[0] = p[1] = p[2] = v;
}

}  // namespace

TEST(ColorReducerTest, FewColoursGetAnExactPalette) {
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  const int colours[3][3] = {{10, 20, 30}, {200, 100, 0}, {10, 20, 31}};
  // Each colour is counted ten times. The first and third differ by one step of blue, so merging
  // near colours would show.
  for (int i = 0; i < 30; ++i) reducer->AddColor(colours[i % 3][0], colours[i % 3][1], colours[i % 3][2]);
  EXPECT_EQ(reducer->DistinctColours(), 3u);
  EXPECT_FALSE(reducer->Folded());
  uint8_t palette[256 * 3];
  reducer->MakePalette(palette, 256);
  for (const auto& c : colours) {
    const int i = reducer->Lookup(c[0], c[1], c[2]);
    EXPECT_EQ(palette[i * 3], c[0]);
    EXPECT_EQ(palette[i * 3 + 1], c[1]);
    EXPECT_EQ(palette[i * 3 + 2], c[2]);
  }
  EXPECT_EQ(palette[3 * 3], 0);  // positions beyond the boxes stay black
  // A colour that was never counted answers 0.
  EXPECT_EQ(reducer->Lookup(1, 2, 3), 0);
}

TEST(ColorReducerTest, MedianCutSplitsAtTheHalfCount) {
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  for (int red : {0, 10, 200, 255}) reducer->AddColor(red, 0, 0);
  uint8_t palette[6];
  reducer->MakePalette(palette, 2);
  // {0} | {10, 200, 255}; the larger box comes first.
  EXPECT_EQ(palette[0], (10 + 200 + 255) / 3);
  EXPECT_EQ(palette[3], 0);
  // Red 10 is nearer to black (entry 1) than to 155 (entry 0), yet 0 is expected: Lookup gives the
  // box the colour was cut into, not the nearest entry.
  EXPECT_EQ(reducer->Lookup(10, 0, 0), 0);
  EXPECT_EQ(reducer->Lookup(255, 0, 0), 0);
  EXPECT_EQ(reducer->Lookup(0, 0, 0), 1);
}

TEST(ColorReducerTest, TheColourAfter4096FoldsIntoBuckets) {
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  // 256 reds times 16 greens make exactly 4096 distinct colours, the most that are counted without
  // folding; the next new colour folds them.
  for (int i = 0; i < 4096; ++i) reducer->AddColor(i & 0xFF, (i >> 8) * 16, 7);
  EXPECT_FALSE(reducer->Folded());
  reducer->AddColor(1, 2, 200);
  EXPECT_TRUE(reducer->Folded());
  EXPECT_LE(reducer->DistinctColours(), 4096u);
  uint8_t palette[256 * 3];
  reducer->MakePalette(palette, 256);
  // Colours of one 4-bit bucket answer alike.
  EXPECT_EQ(reducer->Lookup(0x12, 0x30, 0x01), reducer->Lookup(0x1F, 0x3E, 0x0A));
}

TEST(DitherToPaletteTest, ErrorsCarryToTheNextPixels) {
  ImageRecord src = MakeImage(3, 1, 24);
  // The first error is 130 - 255 = -125, kept in 1/256 steps as -32000; 7/48 of it, 4666, reaches
  // the next pixel.
  for (int x = 0; x < 3; ++x) SetGrey(src, x, 0, 130);
  ImageRecord dst = MakeImage(3, 1, 8, 2);
  dst.palette[0] = {0, 0, 0, 0};
  dst.palette[1] = {1, 255, 255, 255};
  // 130 -> white (error -32000); 130 - 4666/256 -> black; then 133 -> white.
  EXPECT_EQ(DitherToPalette(dst, src), 3u);
  EXPECT_EQ(dst.pixels[0], 1);
  EXPECT_EQ(dst.pixels[1], 0);
  EXPECT_EQ(dst.pixels[2], 1);
  FreeImage(src);
  FreeImage(dst);
}

TEST(DitherToPaletteTest, UniformColourOfThePaletteUsesTheCache) {
  ImageRecord src = MakeImage(17, 9, 24);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) SetGrey(src, x, y, 128);
  ImageRecord dst = MakeImage(17, 9, 8, 3);
  dst.palette[0] = {0, 0, 0, 0};
  dst.palette[1] = {1, 128, 128, 128};
  dst.palette[2] = {2, 255, 255, 255};
  // An exact match leaves no error to carry, so the accumulated colour stays 128 and the other 152
  // pixels come from the cache.
  EXPECT_EQ(DitherToPalette(dst, src), 1u);  // only the first pixel searches the palette
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) ASSERT_EQ(dst.pixels[size_t(y) * dst.rowBytes + x], 1);
  FreeImage(src);
  FreeImage(dst);
}

TEST(DitherToPaletteTest, OneColumnAndSaturatedPixels) {
  ImageRecord src = MakeImage(1, 6, 24);
  // With one column, errors can only go down. Every pixel is 50 or 55 above the brightest entry,
  // so the carried error is positive and pushes sums past 255.
  for (int y = 0; y < 6; ++y) SetGrey(src, 0, y, y % 2 ? 255 : 250);
  ImageRecord dst = MakeImage(1, 6, 8, 2);
  dst.palette[0] = {0, 0, 0, 0};
  dst.palette[1] = {1, 200, 200, 200};
  DitherToPalette(dst, src);
  // Accumulated values beyond 255 fall back to the pixel's own colour: always entry 1.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(dst.pixels[size_t(y) * dst.rowBytes], 1) << y;
  FreeImage(src);
  FreeImage(dst);
}

namespace {

// The library's single builder, fed and asked like a reducer.
struct LibraryBuilder {
  // The library has a single builder, so each case must delete it before the next creates it.
  LibraryBuilder() { EXPECT_EQ(CreateColorRect(), 1); }
  ~LibraryBuilder() { DeleteColorRect(); }
  static void Add(int r, int g, int b) {
    // The exports take blue, green, red, whereas AddColor takes red, green, blue.
    const unsigned char bgr[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    SetColorList(bgr);
  }
  static int Lookup(int r, int g, int b) {
    const unsigned char bgr[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    return ColorToIndex(bgr);
  }
};

}  // namespace

// The album's reducers and the common library's builder are one algorithm: the same counts
// give the same palettes and the same indices, exact and folded.
TEST(ColorReducerTest, GivesTheCommonLibrarysPalettesAndIndices) {
  struct Case {
    const char* name;
    int colours;   // distinct colours drawn from
    int pixels;    // pixels counted
    int size;      // palette size asked for
    bool folded;   // more than 4096 distinct colours were met
  } cases[] = {{"few", 40, 400, 256, false},
               {"within a palette", 256, 3000, 256, false},
               {"median cut", 3000, 20000, 256, false},
               {"small palette", 3000, 20000, 16, false},
               {"folded", 6000, 30000, 256, true},
               {"folded, one colour", 6000, 30000, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t seed = 12345;
    // The fixed seed makes each case repeatable. The shift drops the generator's low bits, which
    // repeat with short periods, and leaves a 24-bit colour.
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    std::vector<uint32_t> colours(size_t(c.colours));
    for (uint32_t& colour : colours) colour = next();
    auto reducer = std::make_unique<ColorReducer>();
    reducer->Init();
    LibraryBuilder library;
    for (int i = 0; i < c.pixels; ++i) {
      // Skewed counts: early colours are met far more often.
      const uint32_t pick = next() % uint32_t(c.colours);
      // With 40 colours, picks 0 to 6 all give index 0 (36 / 40), while pick 39 gives 38. The
      // largest square, 5999 * 5999, still fits 32 bits.
      const uint32_t colour = colours[(pick * pick) / uint32_t(c.colours)];
      const int r = colour >> 16, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
      reducer->AddColor(r, g, b);
      LibraryBuilder::Add(r, g, b);
    }
    EXPECT_EQ(reducer->Folded(), c.folded);
    // Different fill values make a byte that neither builder writes count as a difference.
    std::vector<uint8_t> ours(size_t(c.size) * 3, 0xAA), theirs(size_t(c.size) * 3, 0x55);
    reducer->MakePalette(ours.data(), c.size);
    BuildPalette(theirs.data(), c.size);
    EXPECT_EQ(ours, theirs);
    int differences = 0;
    for (uint32_t colour : colours) {
      const int r = colour >> 16, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
      if (reducer->Lookup(r, g, b) != LibraryBuilder::Lookup(r, g, b)) ++differences;
      // Swapped channels mostly give colours that were not counted, so the answers for those are
      // compared too.
      if (reducer->Lookup(b, r, g) != LibraryBuilder::Lookup(b, r, g)) ++differences;
    }
    EXPECT_EQ(differences, 0);
  }
}

// A converter's answer as a read picture takes it: colour order, two-colour pictures,
// colour counts and the background, through the exchange buffer the host gives converters.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/files/FormatHost.h"
#include "xtdhost/XtndExchange.h"

namespace {

void* Allocate(size_t n) { return AllocZeroed(uint32_t(n)); }
void Release(void* p) { FreeBlock(p); }

// What a converter leaves: a 10 x 2 picture whose planes it asked the host for.
void Answer(XtndExchange& x, uint32_t type, uint32_t bits, uint32_t entries, uint32_t background) {
  XTNDPicture& p = x.Picture();
  p.width = 10;
  p.height = 2;
  p.colorType = type;
  p.bitsPerPixel = bits;
  p.paletteEntries = entries;
  ASSERT_NE(nullptr, p.allocate(&p));
  p.background = background;
}

}  // namespace

TEST(ExchangeRecord, FullColourCrossesInTheConvertersOrderBothWays) {
  EXPECT_EQ(0x332211u, ColourToExchange(0x112233));
  EXPECT_EQ(0x112233u, ColourFromExchange(0x332211));
  EXPECT_EQ(0x112233u, ColourFromExchange(ColourToExchange(0xFF112233)));

  // A full-colour picture's background comes back as the program keeps it.
  XtndExchange x(&Allocate, &Release);
  Answer(x, XTND_COLOR_FULL, 24, 0, ColourToExchange(0x112233));
  PictureFile file;
  ExchangeRecordToDocument(x, file);
  EXPECT_TRUE(file.hasBackground);
  EXPECT_EQ(0x112233u, file.background);
}

// Palette pictures: colour counts and backgrounds by index or by nearest colour.
TEST(ExchangeRecord, PaletteCountsAndBackgrounds) {
  const struct {
    uint32_t entries;
    uint32_t background;
    uint32_t count;
    uint32_t index;
  } cases[] = {
      {12, 5, 16, 5},                   // 12 entries make 16 colours; top byte 0: an index
      {12, 0xFF000000u | 0x0000C4, 16, 10},  // top byte set: the entry nearest to red 196
      {17, 3, 256, 3},
      {0, 0x20, 256, 0x20},
      {12, 200, 16, 10},                // an index past the entries: the nearest colour (200, 0, 0)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries * 1000 + c.background);
    XtndExchange x(&Allocate, &Release);
    uint32_t* palette = x.PaletteArray();
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i * 20) & 0xFF;  // red 0, 20, 40 ...
    Answer(x, XTND_COLOR_PALETTE, 8, c.entries, c.background);
    PictureFile file;
    ExchangeRecordToDocument(x, file);
    EXPECT_EQ(c.count, file.colourCount);
    EXPECT_EQ(c.index, file.background);
    EXPECT_EQ(20 * 11, file.palette[11].red);
    if (c.entries && c.entries < 16) {
      EXPECT_EQ(0, file.palette[c.entries].red);  // entries the converter did not name stay black
    }
  }
}

// A two-colour picture whose entry 0 is white arrives black on white with its bytes turned
// round; one with black 0 keeps its bytes.
TEST(ExchangeRecord, TwoColourPicturesArriveBlackOnWhite) {
  for (const uint32_t zero : {0xFFFFFFu, 0u}) {
    SCOPED_TRACE(zero);
    XtndExchange x(&Allocate, &Release);
    x.PaletteArray()[0] = zero;
    x.PaletteArray()[1] = zero ^ 0xFFFFFF;
    Answer(x, XTND_COLOR_MONO, 1, 2, 0xFF000000u);  // the background as the colour black
    static_cast<unsigned char*>(x.Picture().pixels)[0] = 0xF0;
    PictureFile file;
    ExchangeRecordToDocument(x, file);
    ASSERT_NE(nullptr, file.record.pixels);
    EXPECT_EQ(zero ? 0x0F : 0xF0, file.record.pixels[0]);
    EXPECT_EQ(2u, file.colourCount);
    EXPECT_EQ(0, file.palette[0].red);
    EXPECT_EQ(255, file.palette[1].red);
    EXPECT_EQ(0u, file.background);  // nearest to the colour 0 (black)
  }
}

// Display objects by depth: their palettes, palette entry changes, and drawing through them.
#include "rtx/document/DisplayObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtx/document/PictureDrawing.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// Gives 0 for a null palette, so the table below can expect 0 entries for a one-bit picture.
UINT EntriesOf(HPALETTE palette) { return palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0; }

PALETTEENTRY EntryOf(HPALETTE palette, UINT i) {
  PALETTEENTRY e = {};
  GetPaletteEntries(palette, i, 1, &e);
  return e;
}

TEST(DisplayObjects, EachDepthGetsItsObjectAndPalette) {
  // A colour count of 0 at 8 bits must give 256 entries, while 24 bits gives the 216 of the cube
  // whatever the count. Depths 4 and 32 must yield no object.
  struct { uint32_t bits, colours; bool made; UINT entries; } cases[] = {
      {1, 2, true, 0}, {8, 0, true, 256}, {8, 16, true, 16}, {8, 256, true, 256},
      {24, 0, true, 216}, {4, 16, false, 0}, {32, 0, false, 0}};
  for (const auto& c : cases) {
    vdatadef p = {};
    p.bits = c.bits;
    p.colourCount = c.colours;
    // The first value, the index field, is left out of the check below. Entry 9 becomes red 9,
    // green 255 - 9 = 246 and blue 7, three different values, so swapped channels would show.
    for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{uint8_t(i), uint8_t(i), uint8_t(255 - i), 7};
    std::unique_ptr<VDefDraw> d = MakeDisplayObject(&p);
    ASSERT_EQ(c.made, d != nullptr) << c.bits;
    if (!d) continue;
    EXPECT_EQ(c.entries, EntriesOf(d->Palette())) << c.bits << " " << c.colours;
    if (c.bits == 8) {
      const PALETTEENTRY e = EntryOf(d->Palette(), 9);
      EXPECT_EQ(9, e.peRed);
      EXPECT_EQ(246, e.peGreen);
      EXPECT_EQ(7, e.peBlue);
      EXPECT_EQ(0, e.peFlags);
    }
  }
}

TEST(DisplayObjects, PaletteEntriesChangeOnlyInsideThePalette) {
  vdatadef p = {};
  p.bits = 8;
  p.colourCount = 16;
  std::unique_ptr<VDefDraw> d = MakeDisplayObject(&p);
  ASSERT_NE(nullptr, d);
  // The first field is the index, so this changes entry 3 to red 10, green 20, blue 30.
  d->SetPaletteEntry(PalletDef{3, 10, 20, 30});
  d->SetPaletteEntry(PalletDef{20, 1, 2, 3});  // beyond the 16 entries: nothing
  const PALETTEENTRY e = EntryOf(d->Palette(), 3);
  EXPECT_EQ(10, e.peRed);
  EXPECT_EQ(20, e.peGreen);
  EXPECT_EQ(30, e.peBlue);
  EXPECT_EQ(16u, EntriesOf(d->Palette()));
  vdatadef mono = {};
  mono.bits = 1;
  std::unique_ptr<VDefDraw> m = MakeDisplayObject(&mono);
  m->SetPaletteEntry(PalletDef{0, 1, 2, 3});  // no palette: nothing
  EXPECT_EQ(nullptr, m->Palette());
}

// Checks both ends of the cube and one mixed entry, first as computed and then as read back from
// the GDI palette.
TEST(DisplayObjects, TheCubeRunsFromBlackToWhite) {
  EXPECT_EQ(0, CubeEntry(0).red + CubeEntry(0).green + CubeEntry(0).blue);
  const PalletDef white = CubeEntry(215);
  EXPECT_EQ(255, white.red);
  EXPECT_EQ(255, white.green);
  EXPECT_EQ(255, white.blue);
  // Index 97 has the digits 2, 4 and 1, so the levels are 51 * 2 = 102, 51 * 4 = 204 and 51.
  const PalletDef e = CubeEntry(36 * 2 + 6 * 4 + 1);
  EXPECT_EQ(102, e.red);
  EXPECT_EQ(204, e.green);
  EXPECT_EQ(51, e.blue);
  HPALETTE cube = MakeCubePalette();
  ASSERT_NE(nullptr, cube);
  const PALETTEENTRY last = EntryOf(cube, 215);
  EXPECT_EQ(255, last.peRed);
  EXPECT_EQ(255, last.peGreen);
  EXPECT_EQ(255, last.peBlue);
  // MakeCubePalette hands over ownership, so the test deletes the palette itself.
  DeleteObject(cube);
  Colorpctldef grey = {};
  grey.bits = 1;
  // One bit is neither 8 nor 24, so no palette is made and the null entries are not read.
  EXPECT_EQ(nullptr, MakeDisplayPalette(grey, nullptr, 0));
}

// A palette picture drawn through its display object gives its palette's colours, with
// and without a forced palette screen.
TEST(DisplayObjects, DrawsThePicturesColours) {
  vdatadef p = {};
  p.bits = 8;
  p.width = 4;
  p.height = 2;
  p.rowBytes = 4;
  p.pixelBytes = 8;
  p.colourCount = 8;
  // Each pixel has its own index, so a pixel drawn in the wrong place also gets the wrong colour.
  unsigned char plane[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  p.pixels = plane;
  for (int i = 0; i < 8; ++i) p.palette[i] = PalletDef{uint8_t(i), uint8_t(30 * i), uint8_t(200 - i), uint8_t(i * 9)};
  std::unique_ptr<VDefDraw> d = MakeDisplayObject(&p);
  for (bool paletteScreen : {false, true}) {
    ForcePaletteScreen(paletteScreen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    // The negative height makes the bitmap top-down, so px[0] is the top left pixel and rows can
    // be indexed by y directly.
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Zoom 32 is 200 %, since 16 is full size: the 4 by 2 picture fills the 8 by 4 bitmap.
    d->Draw(dc, RECT{0, 0, 4, 2}, 32, plane);
    // GDI may batch its drawing; the flush makes sure the bitmap's memory is up to date before it
    // is read directly.
    GdiFlush();
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        // Maps a screen pixel back to its picture pixel: x 3, y 2 gives 1 * 4 + 1 = 5, whose
        // colour is red 150, green 195, blue 45, or 0x96C32D.
        const int i = (y / 2) * 4 + x / 2;
        const uint32_t want = uint32_t(30 * i) << 16 | uint32_t(200 - i) << 8 | uint32_t(i * 9);
        EXPECT_EQ(want, px[y * 8 + x] & 0xFFFFFF) << x << "," << y << " " << paletteScreen;
      }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The forced state is shared by the program, so it is put back for the tests that follow.
  ForcePaletteScreen(false);
}

// A full-colour picture on a palette screen goes through the cube with the dither; on a
// true-colour screen it is drawn as it is.
TEST(DisplayObjects, FullColourIsDitheredOnlyOnAPaletteScreen) {
  vdatadef p = {};
  p.bits = 24;
  p.width = 8;
  p.height = 8;
  p.rowBytes = 24;
  p.pixelBytes = 192;
  // Every channel is 128, which lies between the cube levels 102 and 153, so no cube entry can
  // match it and the dither has to mix neighbours.
  std::vector<unsigned char> plane(192, 128);
  p.pixels = plane.data();
  std::unique_ptr<VDefDraw> d = MakeDisplayObject(&p);
  for (bool paletteScreen : {false, true}) {
    ForcePaletteScreen(paletteScreen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    d->Draw(dc, RECT{0, 0, 8, 8}, 16, plane.data());
    GdiFlush();
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    int light = 0, mid = 0;
    for (int i = 0; i < 64; ++i) {
      // 0x999999 is the cube grey with all three channels at 153; 0x808080 is the undithered
      // source colour.
      light += (px[i] & 0xFFFFFF) == 0x999999;
      mid += (px[i] & 0xFFFFFF) == 0x808080;
    }
    // With the dither 34 of the 64 pixels take the lighter grey and none keeps 128. Without it all
    // 64 keep 128.
    EXPECT_EQ(paletteScreen ? 34 : 0, light);
    EXPECT_EQ(paletteScreen ? 0 : 64, mid);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  ForcePaletteScreen(false);
}

}  // namespace

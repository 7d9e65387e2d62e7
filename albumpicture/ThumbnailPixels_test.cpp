// Thumbnail pixel work: every pixel (and mask pixel) of a turned picture comes from its
// place in the original, for each depth and turn; colour reduction maps few colours exactly
// and reduces many only when asked.
#include "albumpicture/ThumbnailPixels.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "albumpicture/testing/ImagingTestSupport.h"

namespace {

using imagingtest::MakeImage;

// A value per pixel that tells pixels apart as far as the depth allows.
uint32_t Value(int x, int y, int bits) {
  // The weights 7 and 13 differ, so swapped coordinates show: (1, 0) gives 7 and (0, 1) gives 13.
  // On the 11 x 6 picture the sum stays below 256, so the 8-bit cut loses nothing, and the odd
  // multiplier keeps different sums different in 24 bits while spreading them over all three
  // bytes.
  const uint32_t v = uint32_t(x * 7 + y * 13 + x * y);
  return bits == 1 ? (v % 3 == 0) : bits == 8 ? (v & 0xFF) : (v * 2654435761u) & 0xFFFFFF;
}

uint32_t Get(const uint8_t* plane, int32_t rowBytes, int bits, int x, int y) {
  const uint8_t* row = plane + size_t(y) * rowBytes;
  // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1, shifted right by 5.
  if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  if (bits == 8) return row[x];
  return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
}

void Set(uint8_t* plane, int32_t rowBytes, int bits, int x, int y, uint32_t v) {
  uint8_t* row = plane + size_t(y) * rowBytes;
  if (bits == 1) {
    // Both branches touch a single bit, so the other seven pixels of the byte keep their values
    // and a leftover 1 is cleared.
    if (v) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
  } else if (bits == 8) {
    row[x] = uint8_t(v);
  } else {
    row[3 * x] = uint8_t(v);
    row[3 * x + 1] = uint8_t(v >> 8);
    row[3 * x + 2] = uint8_t(v >> 16);
  }
}

// Where the pixel (x, y) of a w x h picture lands after `quarters` clockwise turns.
void Landing(int quarters, int w, int h, int x, int y, int& tx, int& ty) {
  // This maps original to turned place, the reverse of the lookup in TurnPlane, so the test does
  // not repeat the formula it checks. With w = 11 and h = 6, one turn takes (0, 0) to (5, 0) and
  // (10, 5) to (0, 10).
  switch (quarters) {
    case 1: tx = h - 1 - y; ty = x; break;
    case 2: tx = w - 1 - x; ty = h - 1 - y; break;
    case 3: tx = y; ty = w - 1 - x; break;
    default: tx = x; ty = y; break;
  }
}

}  // namespace

TEST(TurnPicture, EveryPixelAndMaskPixelLandsWhereTheTurnPutsIt) {
  struct Case {
    int bits;
    uint32_t maskFlags;
  };
  // Flags of 0 mean no mask, kImageHasMask alone a 1-bit mask, and both flags an 8-bit one.
  const Case cases[] = {{1, 0}, {8, kImageHasMask}, {24, kImageHasMask | kImageMask8}, {24, 0}};
  const int w = 11, h = 6;  // odd widths exercise the row padding and the bits of a byte
  for (const Case& c : cases) {
    for (int quarters = 1; quarters <= 3; ++quarters) {
      ImageRecord p = MakeImage(w, h, c.bits, c.bits == 24 ? 0 : 1 << c.bits, c.maskFlags);
      const int maskBits = (c.maskFlags & kImageMask8) ? 8 : 1;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          Set(p.pixels, p.rowBytes, c.bits, x, y, Value(x, y, c.bits));
          // The mask gets the pattern with x and y exchanged, so a mask filled from the pixel
          // plane by mistake would not match.
          if (p.mask) Set(p.mask, p.maskRowBytes, maskBits, x, y, Value(y, x, maskBits));
        }
      if (p.palette) p.palette[1] = {1, 10, 20, 30};
      TurnPicture(p, quarters);
      const bool quarter = quarters != 2;
      // These stop the test on a wrong size, before Get reads the planes at places computed from
      // the expected one.
      ASSERT_EQ(p.width, quarter ? h : w);
      ASSERT_EQ(p.height, quarter ? w : h);
      ASSERT_EQ(p.rowBytes, RowBytes(uint32_t(p.width), c.bits));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int tx, ty;
          Landing(quarters, w, h, x, y, tx, ty);
          // Landing is one-to-one, so walking all original pixels also covers every pixel of the
          // turned picture.
          ASSERT_EQ(Get(p.pixels, p.rowBytes, c.bits, tx, ty), Value(x, y, c.bits))
              << c.bits << " bits, " << quarters << " quarters, pixel " << x << "," << y;
          if (c.maskFlags) {
            ASSERT_EQ(Get(p.mask, p.maskRowBytes, maskBits, tx, ty), Value(y, x, maskBits))
                << c.bits << " bits, " << quarters << " quarters, mask " << x << "," << y;
          }
        }
      if (p.palette) {
        EXPECT_EQ(p.palette[1].green, 20);
      }
      FreeImage(p);
    }
  }
}

TEST(TurnPicture, NoTurnAndFullTurnsLeaveThePlanes) {
  ImageRecord p = MakeImage(3, 2, 8, 256);
  // A rebuilt picture would get its new plane while the old one is still held, so an unchanged
  // address proves that nothing was rebuilt.
  uint8_t* const before = p.pixels;
  TurnPicture(p, 0);
  TurnPicture(p, 4);
  EXPECT_EQ(p.pixels, before);
  EXPECT_EQ(p.width, 3);
  TurnPicture(p, -1);  // the same as three quarters clockwise
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 3);
  FreeImage(p);
}

TEST(ThumbnailColours, FewColoursMapExactlyManyStayUnlessAsked) {
  // The returned record carries the plane pointers with it, so each caller frees its picture
  // itself.
  auto make = [](int w, int h, uint32_t (*colour)(int, int)) {
    ImageRecord r = MakeImage(w, h, 24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(r.pixels, r.rowBytes, 24, x, y, colour(x, y));
    return r;
  };
  // Three colours: black on the left half, orange at the top right and blue below it.
  ImageRecord few = make(40, 30, [](int x, int y) { return x < 20 ? 0x000000u : (y < 15 ? 0xFF8000u : 0x0080FFu); });
  ReduceThumbnailColours(few, false);
  ASSERT_EQ(few.bits, 8);
  EXPECT_EQ(few.paletteCount, 3);
  // For a palette picture the key colour is an index, here the one found for black.
  const PaletteEntry& black = few.palette[few.keyColour];
  EXPECT_EQ(black.red + black.green + black.blue, 0);
  // Pixel (30, 5) lies in the orange part, as x is at least 20 and y below 15.
  const PaletteEntry& orange = few.palette[few.pixels[5 * few.rowBytes + 30]];
  EXPECT_EQ(orange.red, 0xFF);
  EXPECT_EQ(orange.green, 0x80);
  EXPECT_EQ(orange.blue, 0x00);
  FreeImage(few);
  // Each of the 60 x 60 pixels has its own colour, 3600 in all, far above the limit of 256.
  auto many = [](int x, int y) { return static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x40u; };
  ImageRecord kept = make(60, 60, many);
  ReduceThumbnailColours(kept, false);
  EXPECT_EQ(kept.bits, 24);
  FreeImage(kept);
  ImageRecord reduced = make(60, 60, many);
  ReduceThumbnailColours(reduced, true);
  EXPECT_EQ(reduced.bits, 8);
  EXPECT_EQ(reduced.paletteCount, 256);
  FreeImage(reduced);
}

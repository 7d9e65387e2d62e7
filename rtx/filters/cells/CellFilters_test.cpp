// The cell and neighbourhood filters on small pictures: mosaic cells cut at the edge and
// the 1-bit tie, the maximum and minimum growing a pixel to 3 x 3, oil-paint ties to the
// value met first; and the dialogs driven through their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/base/Arithmetic.h"

#include "rtx/core/RtxSettings.h"
#include "rtx/filters/cells/CellFilters.h"
#include "rtx/filters/cells/Contour.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/cells/WindRelief.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"

namespace {

using namespace filterdialogtest;
using CellFilters = DialogTest;

// Zeroes the bytes so a test sets only what matters. Keep has to follow the last change to pixels,
// because the filters read the backup it fills.
Picture Black(int w, int h, int bits = 8) {
  Picture p(w, h, bits);
  std::fill(p.pixels.begin(), p.pixels.end(), 0);
  return p;
}

TEST_F(CellFilters, MosaicCellsAreCutAtTheEdge) {
  Picture p = Black(25, 25);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) p.Row(y)[x] = (uint8_t)(x * 8 + y);
  p.Keep();
  Mosaic m(&p.record, p.palette, p.backup.data());
  m.grey = 1;
  m.cellSize = 10;
  ASSERT_EQ(1, m.Apply(nullptr));
  // cell (0, 0): x 0..9 and y 0..9 average 8 x 4.5 + 4.5 = 40.5 -> 40
  EXPECT_EQ(40, p.Row(0)[0]);
  EXPECT_EQ(40, p.Row(9)[9]);
  // the bottom-right 5 x 5 cell: x 20..24, y 20..24 -> 8 x 22 + 22 = 198
  EXPECT_EQ(198, p.Row(20)[20]);
  EXPECT_EQ(198, p.Row(24)[24]);
  // Cell (1, 1) covers 10..19 both ways and averages 8 x 14.5 + 14.5 = 130.5, cut to 130.
  EXPECT_NE(p.Row(19)[19], p.Row(20)[20]);
  m.cellSize = 1;
  EXPECT_EQ(0, m.Apply(nullptr)) << "sizes below 2 are refused";

  // 1-bit: two set and two clear bits in a 2 x 2 cell give 1.
  Picture bits = Black(2, 2, 1);
  // 0x80 is pixel 0 of the upper row and 0x40 is pixel 1 of the lower, so ones = 2 of n = 4, and 2
  // >= 4 - 2 sets the whole cell.
  bits.Row(0)[0] = 0x80, bits.Row(1)[0] = 0x40;
  bits.Keep();
  Mosaic b(&bits.record, bits.palette, bits.backup.data());
  b.cellSize = 2;
  ASSERT_EQ(1, b.Apply(nullptr));
  // Only the top two bits are pixels at this width; the mask drops the padding.
  EXPECT_EQ(0xC0, bits.Row(0)[0] & 0xC0);
  EXPECT_EQ(0xC0, bits.Row(1)[0] & 0xC0);
}

TEST_F(CellFilters, MaximumAndMinimumGrowOnePixelToThreeByThree) {
  for (int mode : {0, 1}) {
    Picture p = Black(7, 7);
    // The spot has to be the extreme its mode looks for: 250 on a ground of 10 for the maximum, 20
    // on a ground of 200 for the minimum.
    std::fill(p.pixels.begin(), p.pixels.end(), mode ? 200 : 10);
    p.Row(3)[3] = mode ? 20 : 250;
    p.Keep();
    MinMax f(mode, &p.record, p.palette, p.backup.data());
    f.grey = 1;
    ASSERT_EQ(1, f.Apply(nullptr));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) {
        // Size is left at its default of 1, a 3 x 3 window, so just the outputs within one pixel
        // of (3, 3) see the spot.
        const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
        EXPECT_EQ(inside ? (mode ? 20 : 250) : (mode ? 200 : 10), p.Row(y)[x]) << mode << " " << x << "," << y;
      }
  }
  // 1-bit: one set bit grows under the maximum
  Picture bits = Black(5, 5, 1);
  // 0x20 is pixel 2; pixels 1 to 3 set make 0x40 + 0x20 + 0x10 = 0x70, and the mask 0xF8 keeps the
  // five real pixels.
  bits.Row(2)[0] = 0x20;
  bits.Keep();
  MinMax f(0, &bits.record, bits.palette, bits.backup.data());
  ASSERT_EQ(1, f.Apply(nullptr));
  for (int y = 0; y < 5; ++y) EXPECT_EQ(y >= 1 && y <= 3 ? 0x70 : 0x00, bits.Row(y)[0] & 0xF8) << y;
}

// The window's extreme taken pixel by pixel over the clamped window: grey, palette
// (channels apart, then the nearest entry), 1-bit and 24-bit.
void ExtremeByWindow(const MinMax& f, const Colorpctldef* source, bool greyPlane, const FilterRect& r, int32_t step,
                     Colorpctldef* out) {
  // The size is used unclamped, where RenderRect limits it to 1..8, so the two can be compared
  // only for sizes in that range.
  const int32_t w = (int32_t)source->width, h = (int32_t)source->height, n = f.size;
  auto combine = [&](int32_t a, int32_t b) { return f.mode ? std::min(a, b) : std::max(a, b); };
  for (int32_t y = r.top, dy = 0; y < r.bottom && dy < (int32_t)out->height; y += step, ++dy)
    for (int32_t x = r.left, dx = 0; x < r.right && dx < (int32_t)out->width; x += step, ++dx) {
      // The start values cannot win against a pixel: 0 for the maximum and 255 for the minimum.
      int32_t v[3] = {f.mode ? 255 : 0, f.mode ? 255 : 0, f.mode ? 255 : 0};
      for (int32_t wy = std::max(0, y - n); wy <= std::min(y + n, h - 1); ++wy) {
        const uint8_t* row = source->pixels + (size_t)wy * source->rowBytes;
        for (int32_t wx = std::max(0, x - n); wx <= std::min(x + n, w - 1); ++wx) {
          if (source->bits == 1) {
            // The leftmost pixel is the highest bit: wx = 10 is in byte 1, shifted right by 7 - 2
            // = 5. A set bit counts as 255, as in RenderRect.
            v[0] = combine(v[0], (row[wx >> 3] >> (7 - (wx & 7))) & 1 ? 255 : 0);
          } else if (source->bits == 24) {
            for (int c = 0; c < 3; ++c) v[c] = combine(v[c], row[3 * wx + c]);
          } else if (greyPlane) {
            v[0] = combine(v[0], row[wx]);
          } else {
            const PalletDef& e = f.palette[row[wx]];
            v[0] = combine(v[0], e.red), v[1] = combine(v[1], e.green), v[2] = combine(v[2], e.blue);
          }
        }
      }
      uint8_t* o = out->pixels + (size_t)dy * out->rowBytes;
      if (source->bits == 1) {
        const uint8_t bit = (uint8_t)(0x80 >> (dx & 7));
        // Changes one bit and keeps the other seven, since eight outputs share a byte.
        o[dx >> 3] = v[0] ? (uint8_t)(o[dx >> 3] | bit) : (uint8_t)(o[dx >> 3] & ~bit);
      } else if (source->bits == 24) {
        for (int c = 0; c < 3; ++c) o[3 * dx + c] = (uint8_t)v[c];
      } else if (greyPlane) {
        o[dx] = (uint8_t)v[0];
      } else {
        o[dx] = (uint8_t)NearestColorIndex(256, f.palette, v[0], v[1], v[2]);
      }
    }
}

// Both passes give the window's own extreme: every depth, sizes 1 to 8 on pictures smaller
// and larger than the window, the whole picture and previews of a rectangle at a zoom.
TEST_F(CellFilters, MaximumAndMinimumEqualTheWindowTakenPixelByPixel) {
  // The widest window is 17 x 17: the 3 x 2 picture fits inside it, while the 1-bit picture of 37
  // columns runs over several bytes and beyond the window.
  struct Case {
    int bits, w, h;
    bool grey;
  } const cases[] = {{24, 23, 9, false}, {8, 19, 13, true}, {8, 17, 6, false}, {1, 37, 7, false}, {24, 3, 2, false}};
  for (const Case& c : cases)
    for (int mode : {0, 1})
      for (int size : {1, 2, 5, 8}) {
        Picture p(c.w, c.h, c.bits);
        for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = (uint8_t)((i * 2654435761u) >> 13);
        // No two entries are alike, as the first byte is i itself. Where two are equally near a
        // colour, both sides still agree because both ask NearestColorIndex.
        for (int i = 0; i < 256; ++i)
          p.palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i * 37), (uint8_t)(255 - i), (uint8_t)(i * 11)};
        p.Keep();
        MinMax f(mode, &p.record, p.palette, p.backup.data());
        f.grey = c.grey ? 1 : 0;
        f.size = size;
        // RenderRect is handed its source directly here, so the record is pointed at the backup by
        // hand; Apply gets such a record from BackupPicture.
        Colorpctldef source = p.record;
        source.pixels = p.backup.data();
        if (c.grey) source.flags |= 0x100000;
        // part starts off the origin, so the output is shifted against the source; on the 3 x 2
        // picture it is the single pixel (1, 1).
        const FilterRect wholeRect{0, 0, c.w, c.h}, part{1, 1, c.w - 1, c.h};
        for (int zoom : {16, 5}) {
          for (const FilterRect* r : {&wholeRect, &part}) {
            const int32_t step = PreviewStep(zoom);
            Picture got(c.w, c.h, c.bits), expected(c.w, c.h, c.bits);
            // A render writes only the outputs that the rectangle and step give, so both pictures
            // start from zeros for the remaining bytes to compare equal.
            std::fill(got.pixels.begin(), got.pixels.end(), 0);
            std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
            if (zoom == 16 && r == &wholeRect) {
              // Wiping the target shows that Apply takes nothing from its pixels. source is
              // unaffected, as it points at the backup.
              std::fill(p.pixels.begin(), p.pixels.end(), 0);
              ASSERT_EQ(1, f.Apply(nullptr));
              got.pixels = p.pixels;
            } else {
              ASSERT_EQ(1, f.RenderRect(nullptr, &source, r, &got.record, zoom));
            }
            ExtremeByWindow(f, &source, c.grey, *r, step, &expected.record);
            EXPECT_EQ(expected.pixels, got.pixels) << c.bits << " bits " << c.w << "x" << c.h << " mode " << mode
                                                   << " size " << size << " zoom " << zoom;
          }
        }
      }
}

TEST_F(CellFilters, OilPaintTakesTheMostFrequentAndTiesToTheFirstMet) {
  // The radius of 4 makes each window cover the whole row, so the two 9s outvote the 7 even at the
  // pixel that held it.
  Picture p = Black(3, 1);
  p.Row(0)[0] = 7, p.Row(0)[1] = 9, p.Row(0)[2] = 9;
  p.Keep();
  OilPaint f(&p.record, p.palette, p.backup.data());
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_EQ(9, p.Row(0)[0]);
  Picture tie = Black(2, 1);
  tie.Row(0)[0] = 30, tie.Row(0)[1] = 5;
  tie.Keep();
  OilPaint g(&tie.record, tie.palette, tie.backup.data());
  ASSERT_EQ(1, g.Apply(nullptr));
  EXPECT_EQ(30, tie.Row(0)[0]) << "one each: the first met from the window's top-left";
  EXPECT_EQ(30, tie.Row(0)[1]);
  // 24-bit: two colours, the majority wins everywhere in a small picture
  Picture c(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* px = c.Row(y) + 3 * x;
      // One green pixel stands against fifteen red ones; the bytes run blue, green, red.
      const bool red = !(x == 0 && y == 0);
      px[0] = 0, px[1] = red ? 0 : 200, px[2] = red ? 220 : 0;
    }
  c.Keep();
  OilPaint h(&c.record, c.palette, c.backup.data());
  ASSERT_EQ(1, h.Apply(nullptr));
  // The colours pass through a built palette of 256 entries, so a small shift is allowed.
  EXPECT_NEAR(220, c.Row(0)[2], 8);
  EXPECT_NEAR(0, c.Row(0)[1], 8);
}

TEST_F(CellFilters, ReliefOfAFlatPictureIsMidGreyAndOfAStepItsDifference) {
  for (int bits : {8, 24}) {
    Picture p = Black(6, 5, bits);
    std::fill(p.pixels.begin(), p.pixels.end(), 77);
    p.Keep();
    Relief f(&p.record, p.palette, p.backup.data());
    f.grey = bits == 8;
    ASSERT_EQ(1, f.Apply(nullptr));
    // 6 * bits / 8 is the row's length in bytes, 6 or 18, so each channel is checked and the
    // padding is not.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6 * bits / 8; ++x) ASSERT_EQ(128, p.Row(y)[x]) << bits << " " << x << "," << y;
  }
  // a 24-bit step: (100, 100, 100) above a white row gives 100 - 255 + 128 = 0 ... clamped
  Picture s = Black(3, 2, 24);
  std::fill(s.pixels.begin(), s.pixels.end(), 100);
  std::memset(s.Row(1), 160, 9);
  s.Keep();
  Relief f(&s.record, s.palette, s.backup.data());
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_EQ(68, s.Row(0)[0]) << "100 - 160 + 128";
  EXPECT_EQ(68, s.Row(0)[5]);
  EXPECT_EQ(128, s.Row(0)[6]) << "the last column";
  EXPECT_EQ(128, s.Row(1)[0]) << "the last row";
  // an 8-bit picture that is not grey is refused and left alone
  Picture pal = Black(4, 4, 8);
  pal.Row(0)[0] = 9;
  pal.Keep();
  Relief g(&pal.record, pal.palette, pal.backup.data());
  EXPECT_EQ(0, g.Apply(nullptr));
  EXPECT_EQ(9, pal.Row(0)[0]);
}

TEST_F(CellFilters, DialogsKeepTheirSizes) {
  Picture p(80, 60, 24);
  Mosaic m(&p.record, p.palette, p.backup.data());
  int32_t r = RunWith(m, [&](HWND d) {
    // The 10 comes from the setting, since RunDialog overwrites cellSize before the dialog opens.
    EXPECT_EQ("10", Text(d, 3082));
    Type(d, 3082, "25");
    // The dialog writes straight into the filter, so the change shows before OK; the setting
    // follows only after it.
    EXPECT_EQ(25, m.cellSize);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(25, MosaicCellSize.Get());
  for (int mode : {0, 1}) {
    MinMax f(mode, &p.record, p.palette, p.backup.data());
    const int edit = mode ? 3052 : 3053, slider = mode ? 3054 : 3055;
    r = RunWith(f, [&](HWND d) {
      EXPECT_EQ("1", Text(d, edit));
      StepSlider(d, slider, VK_RIGHT);
      EXPECT_EQ(2, f.size);
      Ok(d);
    });
    EXPECT_EQ(1, r);
    EXPECT_EQ(2, MinMaxSize.Get());
    // Both modes share the setting, so without this the minimum's dialog would open at 2 and the
    // check for 1 would fail.
    MinMaxSize.Set(1);
  }
}

TEST_F(CellFilters, ContourWidthsMakePlusesAndDiscsAndLevelZeroFindsNothing) {
  struct Case {
    // kept counts the pixels the fill did not replace: the spot alone for width 0, a plus of 5 for
    // width 1, and for width 2 the 13 pixels with dx * dx + dy * dy <= 4.
    int width, level, condition, kept;
  } const cases[] = {{0, 100, 0, 1}, {1, 100, 0, 5}, {2, 100, 0, 13}, {1, 0, 1, 0}, {1, 255, 0, 0}};
  for (const Case& c : cases) {
    Picture p = Black(11, 11);
    p.Row(5)[5] = 200;
    p.Keep();
    TraceContour f(&p.record, p.palette, p.backup.data());
    // 77 is neither the background 0 nor the spot's 200, so a pixel that is not 77 was kept.
    f.grey = 1, f.fill = 77, f.width = c.width, f.level = c.level, f.condition = c.condition;
    ASSERT_EQ(1, f.Apply(nullptr));
    int kept = 0;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x) kept += p.Row(y)[x] != 77;
    EXPECT_EQ(c.kept, kept) << c.width << " " << c.level;
    if (c.kept) EXPECT_EQ(200, p.Row(5)[5]);
  }
  // a flat picture made transparent: the whole mask becomes 0, the pixels stay
  Picture flat(6, 4, 24);
  std::fill(flat.pixels.begin(), flat.pixels.end(), 90);
  flat.Keep();
  TraceContour t(&flat.record, flat.palette, flat.backup.data());
  t.transparent = 1;
  ASSERT_EQ(2, t.Apply(nullptr)) << "the mask changed";
  ASSERT_TRUE(flat.record.mask);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(0, flat.record.mask[y * flat.record.maskRowBytes + x]);
  EXPECT_EQ(90, flat.Row(0)[0]);
  // The mask was allocated during Apply and the record holds only a pointer to it, so the test
  // frees it.
  FreeBlock(flat.record.mask);
}

TEST_F(CellFilters, AddOpaqueMaskGivesColourPicturesAnOpaqueMask) {
  Picture c(5, 3, 24);
  ASSERT_TRUE(AddOpaqueMask(&c.record));
  EXPECT_EQ(0x1200u, c.record.flags & 0x1200u);
  // Mask rows are padded, 5 pixels taking 8 bytes, and the padding is expected to be 255 as well.
  EXPECT_EQ(8, c.record.maskRowBytes);
  for (int i = 0; i < 8 * 3; ++i) EXPECT_EQ(255, c.record.mask[i]);
  uint8_t* mask = c.record.mask;
  EXPECT_TRUE(AddOpaqueMask(&c.record)) << "a second call keeps the mask";
  EXPECT_EQ(mask, c.record.mask);
  FreeBlock(mask);
  for (int bits : {1, 8}) {  // palette and 1-bit pictures: nothing to do
    Picture p(5, 3, bits);
    EXPECT_TRUE(AddOpaqueMask(&p.record));
    EXPECT_FALSE(p.record.mask);
  }
}

TEST_F(CellFilters, ContourDialogKeepsItsParametersForTheRun) {
  Picture p(60, 40, 24);
  TraceContour f(&p.record, p.palette, p.backup.data());
  f.wholeDocument = 1;
  const int32_t r = RunWith(f, [&](HWND d) {
    EXPECT_EQ("128", Text(d, 2113));
    EXPECT_TRUE(Checked(d, 2111)) << "the remembered 128 holds condition 0";
    EXPECT_FALSE(Enabled(d, 2118)) << "no transparency on the whole document";
    EXPECT_TRUE(Enabled(d, 2119));
    Type(d, 2120, "3");
    EXPECT_EQ(3, f.width);
    Click(d, 2112);
    EXPECT_EQ(1, f.condition);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  // The parameters are packed in one number: level 128 in the low bits, width 3 shifted up by 16,
  // and condition 1 as 0x20000000, together 0x20030080.
  EXPECT_EQ(128 + (3 << 16) + 0x20000000, RememberedContourParameters());
}

}  // namespace

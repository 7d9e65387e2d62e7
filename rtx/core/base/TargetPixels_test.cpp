#include "rtx/core/base/TargetPixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtx/core/base/AutoStore.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// A small current picture over a plane of the test's own.
class Target : public ::testing::Test {
 protected:
  void Make(uint32_t bits, int32_t width, int32_t height) {
    picture_ = vdatadef{};
    picture_.bits = bits;
    picture_.width = width;
    picture_.height = height;
    picture_.rowBytes = ((bits == 24 ? 3 * width : bits == 8 ? width : (width + 7) / 8) + 3) & ~3;
    plane_.assign(picture_.rowBytes * height, 0);
    picture_.pixels = plane_.data();
    SetCurrentPicture(&picture_);
  }
  void TearDown() override { SetCurrentPicture(nullptr); }
  vdatadef picture_{};
  std::vector<unsigned char> plane_;
};

TEST_F(Target, PixelsOfEveryDepth) {
  Make(24, 3, 2);
  SetTargetPixel(2, 1, 0xAA112233);
  EXPECT_EQ(GetTargetPixel(2, 1), 0x112233u);
  EXPECT_EQ(plane_[12 + 6], 0x33);
  Make(8, 3, 2);
  SetTargetPixel(1, 1, 0x1FE);
  EXPECT_EQ(GetTargetPixel(1, 1), 0xFEu);
  Make(1, 10, 2);
  SetTargetPixel(9, 1, 0x100);  // low byte zero: clear
  EXPECT_EQ(GetTargetPixel(9, 1), 0u);
  SetTargetPixel(9, 1, 2);
  EXPECT_EQ(GetTargetPixel(9, 1), 1u);
  EXPECT_EQ(plane_[4 + 1], 0x40);
}

TEST_F(Target, DarkMeansAllComponentsBelow128) {
  Make(24, 2, 1);
  SetTargetPixel(0, 0, 0x7F7F7F);
  SetTargetPixel(1, 0, 0x7F807F);
  EXPECT_TRUE(IsTargetPixelDark(0, 0));
  EXPECT_FALSE(IsTargetPixelDark(1, 0));
  Make(8, 1, 1);
  picture_.palette[3] = PalletDef{3, 10, 200, 10};
  SetTargetPixel(0, 0, 3);
  EXPECT_FALSE(IsTargetPixelDark(0, 0));
  Make(8, 8, 1);  // a 4-bit row read through the palette: high nibble for even x
  picture_.bits = 4;
  plane_[0] = 0x12;
  picture_.palette[1] = PalletDef{1, 0, 0, 0};
  picture_.palette[2] = PalletDef{2, 255, 255, 255};
  EXPECT_TRUE(IsTargetPixelDark(0, 0));
  EXPECT_FALSE(IsTargetPixelDark(1, 0));
}

TEST_F(Target, BlocksRoundTripWithPaddedRows) {
  Make(1, 12, 3);
  SetTargetPixel(3, 1, 1);
  SetTargetPixel(5, 2, 1);
  std::vector<unsigned char> buffer(4 * 2, 0xEE);  // 3 bytes a row padded to 4
  EXPECT_EQ(ReadTargetBlock(buffer.data(), 3, 1, 3, 2), 0);
  EXPECT_EQ(buffer, (std::vector<unsigned char>{7, 0, 0, 0xEE, 0, 0, 7, 0xEE}));
  buffer = {0, 9, 0, 0, 1, 0, 0, 0};
  WriteTargetBlock(buffer.data(), 3, 1, 3, 2);
  EXPECT_EQ(GetTargetPixel(3, 1), 0u);
  EXPECT_EQ(GetTargetPixel(4, 1), 1u);
  EXPECT_EQ(GetTargetPixel(3, 2), 1u);
  EXPECT_EQ(GetTargetPixel(5, 2), 0u);

  Make(24, 3, 2);
  std::vector<unsigned char> rgb(8 * 2, 0);
  for (int i = 0; i < 6; ++i) rgb[i] = static_cast<unsigned char>(i + 1);
  WriteTargetBlock(rgb.data(), 1, 0, 2, 2);
  EXPECT_EQ(GetTargetPixel(1, 0), 0x030201u);
  std::vector<unsigned char> back(16, 0xEE);
  ReadTargetBlock(back.data(), 1, 0, 2, 2);
  EXPECT_EQ(back[5], 6);
  EXPECT_EQ(back[6], 0xEE);  // padding untouched
  EXPECT_EQ(ReadTargetBlock(back.data(), 0, 0, 0, 2), 0);
  SetCurrentPicture(nullptr);
  EXPECT_EQ(ReadTargetBlock(back.data(), 0, 0, 1, 1), 0);
}

TEST_F(Target, CopyBitsIsClippedAtTheFarEdges) {
  Make(1, 10, 2);
  for (int x = 0; x < 10; ++x) SetTargetPixel(x, 1, x % 2);
  std::vector<unsigned char> bits(8, 0);
  CopyBitsFromTarget(bits.data(), 5, 1, 8, 4);  // only 5 columns and 1 row exist
  EXPECT_EQ(bits[0], 0xA8);                      // pixels 5..9: 1 0 1 0 1
  EXPECT_EQ(bits[4], 0);
  std::vector<unsigned char> none(4, 0x55);
  CopyBitsFromTarget(none.data(), 10, 0, 4, 1);
  EXPECT_EQ(none[0], 0x55);
}

TEST_F(Target, BlitBitRowsClipsAndCombines) {
  Make(1, 16, 4);
  // A 4 x 4 bit picture: rows 0x80, 0x40, 0x20, 0x10 (a diagonal), mask on the left half.
  std::vector<unsigned char> rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 0, 0, 0, 0x10, 0, 0, 0};
  std::vector<unsigned char> mask = {0xC0, 0, 0, 0, 0xC0, 0, 0, 0, 0xC0, 0, 0, 0, 0xC0, 0, 0, 0};
  Colorpctldef bitsPicture{};
  bitsPicture.bits = 1;
  bitsPicture.width = 4;
  bitsPicture.height = 4;
  bitsPicture.rowBytes = 4;
  bitsPicture.maskRowBytes = 4;
  bitsPicture.pixels = rows.data();
  bitsPicture.mask = mask.data();

  BlitBitRows(kBlitSet, &bitsPicture, 6, -3, plane_.data());  // only the fourth row, at the top
  EXPECT_EQ(plane_[0], 0x00);
  EXPECT_EQ(plane_[1], 0x40);  // bit 3 of the row lands on x = 9
  EXPECT_EQ(plane_[4], 0x00);

  std::fill(plane_.begin(), plane_.end(), 0xFF);
  BlitBitRows(kBlitCopy, &bitsPicture, 14, 0, plane_.data());  // 2 columns fit
  EXPECT_EQ(plane_[1], 0xFE);  // x 14 = 1, x 15 = 0
  EXPECT_EQ(plane_[5], 0xFD);  // x 14 = 0, x 15 = 1
  EXPECT_EQ(plane_[2], 0xFF);  // the padding beyond the width is not drawn

  std::fill(plane_.begin(), plane_.end(), 0xFF);
  BlitBitRows(kBlitClear, &bitsPicture, 0, 0, plane_.data());
  EXPECT_EQ(plane_[0], 0x7F);
  EXPECT_EQ(plane_[12], 0xEF);

  std::fill(plane_.begin(), plane_.end(), 0xFF);
  BlitBitRows(kBlitCopyMasked, &bitsPicture, 0, 0, plane_.data());
  EXPECT_EQ(plane_[0], 0xBF);   // masked columns 0, 1 copied: 1 0
  EXPECT_EQ(plane_[8], 0x3F);   // row 2: columns 0, 1 both 0; column 2 outside the mask
  std::fill(plane_.begin(), plane_.end(), 0x00);
  BlitBitRows(7, &bitsPicture, 0, 0, plane_.data());  // unknown operation: nothing
  EXPECT_EQ(plane_[0], 0x00);
}

}  // namespace

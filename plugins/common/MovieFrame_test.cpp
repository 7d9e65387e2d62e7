// The frame rules the three movie plug-ins share: colour entries taken from outside headers,
// the preview size, the section a frame is drawn into.
#include "MovieFrame.h"

#include <gtest/gtest.h>

namespace {

// Only the fields named here are set and the rest stay zero, so a test that needs a resolution
// fills it in afterwards.
BITMAPINFOHEADER Header(int32_t width, int32_t height, uint16_t bits, uint32_t used, uint32_t compression = BI_RGB) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biClrUsed = used;
  h.biCompression = compression;
  return h;
}

// The used-colour count is tried at zero, in range, above the depth's limit and near the top of
// its range. An 8-bit frame with 17 colours has 17 × 4 = 68 table bytes; 5000 colours at 24 bits
// are cut to 256, or 1024 bytes.
TEST(MovieFrame, ColourEntriesAreBoundedByTheDepthAndTheTable) {
  const struct {
    uint16_t bits;
    uint32_t used, entries, tableBytes;
    uint32_t compression;
  } cases[] = {
      {1, 0, 2, 8, BI_RGB},         {1, 1, 1, 4, BI_RGB},         {1, 0xFFFFFFFF, 2, 8, BI_RGB},
      {4, 0, 16, 64, BI_RGB},       {4, 300, 16, 64, BI_RGB},     {8, 0, 256, 1024, BI_RGB},
      {8, 0x7FFFFFFF, 256, 1024, BI_RGB}, {8, 17, 17, 68, BI_RGB}, {24, 0, 0, 0, BI_RGB},
      {24, 5000, 256, 1024, BI_RGB}, {16, 0, 0, 12, BI_BITFIELDS}, {32, 0, 0, 12, BI_BITFIELDS},
  };
  for (const auto& c : cases) {
    const BITMAPINFOHEADER h = Header(4, 4, c.bits, c.used, c.compression);
    EXPECT_EQ(c.entries, xtd::ColourEntries(h)) << c.bits << " bits, " << c.used;
    EXPECT_EQ(c.tableBytes, xtd::TableBytes(h)) << c.bits << " bits, " << c.used;
  }
}

// 640 × 480 takes 15 percent and gives 96 × 72. 97 × 10 takes 99 percent, since 96.03 and 9.9 are
// cut to 96 and 9. For 20000 × 10 even one percent is too wide, so each side ends at the minimum
// of 1.
TEST(MovieFrame, PreviewFitsTheBoxByWholePercentages) {
  const struct {
    int32_t w, h, fw, fh;
  } cases[] = {
      {640, 480, 96, 72}, {64, 48, 64, 48}, {96, 96, 96, 96}, {97, 10, 96, 9},
      {10, 500, 1, 95},   {20000, 10, 1, 1}, {1000, 1000, 90, 90}, {320, 240, 96, 72},
  };
  for (const auto& c : cases) {
    int32_t w = c.w, h = c.h;
    xtd::FitPreview(w, h);
    EXPECT_EQ(c.fw, w) << c.w << "x" << c.h;
    EXPECT_EQ(c.fh, h) << c.w << "x" << c.h;
  }
}

TEST(MovieFrame, TargetFormat) {
  xtd::FrameFormat frame = {};
  frame.header = Header(640, -480, 32, 0, BI_BITFIELDS);
  xtd::FrameFormat t = xtd::TargetFormat(frame, false);
  EXPECT_EQ(24, t.header.biBitCount);
  EXPECT_EQ(480, t.header.biHeight);
  EXPECT_EQ((DWORD)BI_RGB, t.header.biCompression);
  // 640 pixels of 3 bytes make a row of 1920, which is already a multiple of 4.
  EXPECT_EQ(1920u * 480u, t.header.biSizeImage);
  t = xtd::TargetFormat(frame, true);
  EXPECT_EQ(96, t.header.biWidth);
  EXPECT_EQ(72, t.header.biHeight);
  EXPECT_EQ(288u * 72u, t.header.biSizeImage);

  // One bit: black and white in either order becomes black, white; other colours 8 bits.
  frame.header = Header(10, 2, 1, 2);
  frame.colours[0] = RGBQUAD{255, 255, 255, 0};
  frame.colours[1] = RGBQUAD{0, 0, 0, 0};
  t = xtd::TargetFormat(frame, false);
  EXPECT_EQ(1, t.header.biBitCount);
  EXPECT_EQ(0, t.colours[0].rgbRed);
  EXPECT_EQ(255, t.colours[1].rgbRed);
  // RGBQUAD lists blue, green, red, so this entry is red and the pair is no longer black and
  // white. Ten 8-bit pixels then take a row of 10 bytes padded to 12.
  frame.colours[1] = RGBQUAD{0, 0, 255, 0};
  t = xtd::TargetFormat(frame, false);
  EXPECT_EQ(8, t.header.biBitCount);
  EXPECT_EQ(2u, t.header.biClrUsed);
  EXPECT_EQ(255, t.colours[1].rgbRed);
  EXPECT_EQ(12u * 2u, t.header.biSizeImage);
}

TEST(MovieFrame, DescriptionOfAHeaderWithAnUnboundedColourCount) {
  xtd::FrameFormat frame = {};
  frame.header = Header(5, 3, 8, 0xFFFFFFFF);
  // 3780 pixels per metre is 96.01 per inch and 11811 is 299.9994, so the expected 300 holds only
  // if the conversion rounds instead of cutting.
  frame.header.biXPelsPerMeter = 3780;
  frame.header.biYPelsPerMeter = 11811;
  for (int i = 0; i < 256; ++i) frame.colours[i] = RGBQUAD{(BYTE)i, 0, 0, 0};
  // The guard words lie directly behind the palette, so a copy sized by the unbounded count would
  // change their pattern.
  struct {
    uint32_t palette[256];
    uint32_t guard[64];
  } host;
  for (uint32_t& g : host.guard) g = 0xABABABAB;
  XTNDPicture record = {};
  record.palette = host.palette;
  xtd::DescribeFrame(frame, &record);
  EXPECT_EQ(256u, record.paletteEntries);
  EXPECT_EQ(96u, record.xResolution);
  EXPECT_EQ(300u, record.yResolution);
  EXPECT_EQ(0x00FF0000u, host.palette[255]);  // {red, green, blue, 0}: blue 255
  for (uint32_t g : host.guard) EXPECT_EQ(0xABABABABu, g);
  EXPECT_EQ(xtd::MovieFileTypeFlags(frame), 0x4000004u);
}

}  // namespace

// TIFF files written by ImageMagick (rtxcom3/testdata), examined through the exports.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/TestHost.h"
#include "rtxcom3/rtxcom3.h"

namespace {

std::string Fixture(const char* name) { return suitetest::SourcePath(std::string("rtxcom3\\testdata\\") + name); }

// Cases that expect a non-zero result leave out the later members, which then become 0 and are not
// compared.
struct Expect {
  const char* file;
  int result;
  int32_t width, height, xdpi, kind, bits, colors, rowBytes;
};

TEST(TiffInfo, ImageMagickFilesGiveTheirDescriptions) {
  // rowBytes is the unpadded decoded row, rounded up to whole bytes: 13 pixels of 1 bit give 2, 7
  // of 4 bits give 4, 11 of 4 bits give 6.
  const Expect cases[] = {
      {"rgb-le.tif", 0, 9, 5, 150, 3, 24, 16777215, 27},
      {"rgb-be.tif", 0, 9, 5, 150, 3, 24, 16777215, 27},
      {"bilevel-packbits.tif", 0, 13, 4, 200, 0, 1, 1, 2},
      {"bilevel-lzw.tif", 0, 13, 4, 0, 0, 1, 1, 2},
      {"grey8.tif", 0, 10, 3, 72, 1, 8, 256, 10},
      {"grey4.tif", 0, 7, 3, 0, 1, 4, 16, 4},
      {"palette8.tif", 0, 11, 6, 0, 2, 8, 256, 11},
      {"palette4.tif", 0, 11, 6, 0, 2, 4, 16, 6},
      {"cmyk.tif", 0, 6, 6, 0, 3, 32, 16777215, 24},
      {"cm.tif", 0, 9, 5, 0, 3, 24, 16777215, 27},       // centimetres: no resolution
      {"planar.tif", 6},                                 // RGB in separate planes
      {"orient3.tif", 6},                                // Orientation 3
      {"rgb16.tif", 6},                                  // 16 bits a sample
      {"bilevel-lzw-predictor.tif", 6},                  // LZW with predictor 2 on 1 bit
      {"missing.tif", 1},
  };
  for (const Expect& c : cases) {
    tagXIMAGEINFO info;
    // A fill other than 0 tells a field that was cleared from one that was left alone.
    memset(&info, 0x5A, sizeof info);
    tagXIMAGEDATA data;
    memset(&data, 0x5A, sizeof data);
    char text[8] = "x";
    EXPECT_EQ(c.result, TIFreadFInfo(Fixture(c.file).c_str(), text, &info, &data)) << c.file;
    // Checked before the result is looked at, so refused and missing files must also empty the
    // text and clear the data fields.
    EXPECT_EQ(0, text[0]);
    EXPECT_EQ(0, data.zero44 | data.zero48 | data.zero52);
    EXPECT_EQ(0x5A, data.reserved[0]);
    if (c.result != 0) continue;
    EXPECT_EQ(c.width, info.width) << c.file;
    EXPECT_EQ(c.height, info.height) << c.file;
    EXPECT_EQ(c.xdpi, info.xdpi) << c.file;
    EXPECT_EQ(0x5A5A5A5A, info.field12) << c.file;
    EXPECT_EQ(c.kind, info.colorKind) << c.file;
    EXPECT_EQ(c.bits, info.bits) << c.file;
    EXPECT_EQ(c.colors, info.colors) << c.file;
    EXPECT_EQ(c.rowBytes, info.rowBytes) << c.file;
    EXPECT_EQ(0, info.zero32 | info.zero36 | info.zero40) << c.file;
  }
}

TEST(TiffInfo, DamagedFilesAndNullInfo) {
  suitetest::TempFolder tmp("tif");
  std::vector<unsigned char> pal = suitetest::ReadAll(Fixture("palette8.tif"));
  // The colour map lies behind the directory's end in this file: cut it off.
  const std::string cut = tmp.File("cut.tif");
  // Only the first 400 bytes are kept: the directory can be read but its colour map cannot, which
  // must give 1, not 6.
  ASSERT_TRUE(suitetest::WriteAll(cut, pal.data(), 400));
  tagXIMAGEINFO info = {};
  EXPECT_EQ(1, TIFreadFInfo(cut.c_str(), nullptr, &info, nullptr));
  const std::string notTiff = tmp.File("no.tif");
  // XX is neither of the TIFF byte order marks, II and MM. The length is passed because the bytes
  // contain zeros.
  ASSERT_TRUE(suitetest::WriteAll(notTiff, "XX\x2a\0\x08\0\0\0", 8));
  EXPECT_EQ(6, TIFreadFInfo(notTiff.c_str(), nullptr, &info, nullptr));
  // The file refused just above gives 0 here: without an info record its contents do not decide
  // the result.
  EXPECT_EQ(0, TIFreadFInfo(notTiff.c_str(), nullptr, nullptr, nullptr));
  // A directory that points past the end.
  ASSERT_TRUE(suitetest::WriteAll(notTiff, "II\x2a\0\xff\xff\0\0", 8));
  // FF FF 00 00 in II order is offset 65535, in a file of 8 bytes.
  EXPECT_EQ(1, TIFreadFInfo(notTiff.c_str(), nullptr, &info, nullptr));
}

TEST(TiffInfo, OpenImageSetsTheProgressRange) {
  // Other tests may have raised these counters already, so only the differences are compared.
  const long ranges = testhost::RangeCalls(), positions = testhost::PositionCalls();
  // The caller's record as far as the library reads it.
  const int32_t head[3] = {0, 0, 77};
  vdatadef* record = reinterpret_cast<vdatadef*>(const_cast<int32_t*>(head));
  char text[4] = "x";
  EXPECT_EQ(0, TIFopenImage(Fixture("grey8.tif").c_str(), text, record));
  EXPECT_EQ(0, text[0]);
  EXPECT_EQ(ranges + 1, testhost::RangeCalls());
  EXPECT_EQ(positions + 1, testhost::PositionCalls());
  // A refused file must not announce a range, so the count stays where the first call left it.
  EXPECT_EQ(6, TIFopenImage(Fixture("orient3.tif").c_str(), nullptr, record));
  EXPECT_EQ(ranges + 1, testhost::RangeCalls());
}

}  // namespace

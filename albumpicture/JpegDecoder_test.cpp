#include "albumpicture/JpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// libjpeg's headers need FILE and size_t first.
#include <jpeglib.h>

#include "albumpicture/testing/ImagingTestSupport.h"
#include "albumpicture/XTDImage.h"
#include "albumpicture/YccToBgr.h"
#include "platform/testing/SuiteTest.h"

using namespace imagingtest;

namespace {

class JpegDecoderTest : public ::testing::Test {
 protected:
  // A data file with the stream of a fixture behind 1000 bytes of something else.
  std::string Embedded(const char* name, std::vector<unsigned char> bytes = {}) {
    if (bytes.empty()) bytes = FixtureBytes(name);
    std::vector<unsigned char> file(kOffset, 0xEE);
    file.insert(file.end(), bytes.begin(), bytes.end());
    std::string path = temp.File(std::string(name) + ".dat");
    suitetest::WriteAll(path, file.data(), file.size());
    return path;
  }
  static constexpr int64_t kOffset = 1000;
  suitetest::TempFolder temp{"表"};
};

std::vector<int> gProgress;
void RecordProgress(int32_t position, int32_t range) {
  gProgress.push_back(position);
  gProgress.push_back(range);
}

XTNDPicture* XTND_CALL RefuseAllocation(XTNDPicture*) { return nullptr; }

// Pixels in a buffer of the test's own, every byte 0xEE beforehand.
std::vector<uint8_t> gPlane;
XTNDPicture* XTND_CALL MarkedAllocation(XTNDPicture* p) {
  gPlane.assign(size_t(p->rowBytes) * p->height, 0xEE);
  p->pixels = gPlane.data();
  return p;
}

int Fixed10(int sum) { return sum < 0 ? 0 : sum >= 256 * 1024 ? 255 : sum >> 10; }

// A stream's picture by the album decoder's colour rule, worked out here from the YCbCr rows
// libjpeg itself gives: blue-green-red rows of width × 3 bytes, one after another.
std::vector<uint8_t> ByTheRule(const std::vector<unsigned char>& jpeg, int& width, int& height) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.jpeg_color_space = JCS_YCbCr;
  cinfo.out_color_space = JCS_YCbCr;
  jpeg_start_decompress(&cinfo);
  width = int(cinfo.output_width);
  height = int(cinfo.output_height);
  std::vector<uint8_t> ycc(size_t(width) * 3), bgr(size_t(width) * 3 * height);
  for (int y = 0; y < height; ++y) {
    JSAMPROW row = ycc.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    uint8_t* out = bgr.data() + size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const int l = ycc[3 * x] << 10, cb = ycc[3 * x + 1] - 128, cr = ycc[3 * x + 2] - 128;
      out[3 * x] = uint8_t(Fixed10(l + 1815 * cb + 512));
      out[3 * x + 1] = uint8_t(Fixed10(l - 352 * cb - 731 * cr + 512));
      out[3 * x + 2] = uint8_t(Fixed10(l + 1436 * cr + 512));
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return bgr;
}

// A 45 x 29 colour picture (gradients and noise, rows of two vector steps and 13 pixels
// more) as a baseline stream with the luminance sampled h × v times the chroma.
std::vector<unsigned char> Sampled(int h, int v) {
  const int width = 45, height = 29;
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  uint32_t seed = 7u;
  for (size_t i = 0; i < rgb.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = int(i / 3) % width, y = int(i / 3) / width;
    const int base = i % 3 == 0 ? x * 255 / width : i % 3 == 1 ? y * 255 / height : 255 - x * 4;
    const int value = base + int((seed >> 16) & 63) - 32;
    rgb[i] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 75, TRUE);
  cinfo.comp_info[0].h_samp_factor = h;
  cinfo.comp_info[0].v_samp_factor = v;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = rgb.data() + size_t(cinfo.next_scanline) * width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> jpeg(buffer, buffer + size);
  std::free(buffer);
  return jpeg;
}

}  // namespace

TEST_F(JpegDecoderTest, StreamsAtAnOffsetMatchTheReferenceDecoder) {
  struct Case {
    const char* jpeg;
    const char* reference;
    int bits;
  } cases[] = {{"colour.jpg", "colour.ppm", 24}, {"progressive.jpg", "progressive.ppm", 24},
               {"restart.jpg", "restart.ppm", 24}, {"separate.jpg", "separate.ppm", 24},
               {"twoscans.jpg", "twoscans.ppm", 24},
               {"grey.jpg", "grey.pgm", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpeg);
    Pnm ref = ReadPnm(c.reference);
    ImageRecord r;
    ASSERT_EQ(LoadJpegAt(Embedded(c.jpeg).c_str(), r, kOffset), kJpegDecodeOk);
    EXPECT_EQ(r.width, 33);
    EXPECT_EQ(r.bits, c.bits);
    EXPECT_EQ(r.rowBytes, c.bits == 24 ? 100 : 36);
    EXPECT_LE(MaxDifference(r, ref), 2);
    FreeImage(r);
  }
}

// Every colour stream, whatever its sampling, scans and restarts, gives exactly the bytes of
// libjpeg's YCbCr rows put through the rule; nothing is written into the rows' padding.
TEST_F(JpegDecoderTest, ColourPicturesAreTheRuleOfTheLibrarysRows) {
  struct Case {
    std::string name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  for (const char* name : {"colour.jpg", "progressive.jpg", "restart.jpg", "separate.jpg",
                           "twoscans.jpg", "camera3.jpg", "tall.jpg", "yiq-jfif.jpg"})
    cases.push_back({name, FixtureBytes(name)});
  const int samplings[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (const auto& hv : samplings)
    cases.push_back({"sampled " + std::to_string(hv[0]) + "x" + std::to_string(hv[1]),
                     Sampled(hv[0], hv[1])});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());  // libjpeg's own error exit would end the program
    int width = 0, height = 0;
    const std::vector<uint8_t> expected = ByTheRule(c.bytes, width, height);
    XTNDPicture p = {};
    p.allocate = MarkedAllocation;
    ASSERT_EQ(DecodeJpegFileAt(Embedded("rule", c.bytes).c_str(), kOffset, &p,
                               kJpegDecodePicture),
              kJpegDecodeOk);
    ASSERT_EQ(p.width, uint32_t(width));
    ASSERT_EQ(p.height, uint32_t(height));
    ASSERT_EQ(p.bitsPerPixel, 24u);
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = gPlane.data() + size_t(y) * p.rowBytes;
      ASSERT_EQ(std::memcmp(row, expected.data() + size_t(y) * width * 3, size_t(width) * 3), 0)
          << "row " << y;
      for (uint32_t i = uint32_t(width) * 3; i < p.rowBytes; ++i)
        ASSERT_EQ(row[i], 0xEE) << "row " << y;
    }
  }
}

TEST_F(JpegDecoderTest, ColourRules) {
  struct Case {
    const char* jpeg;
    int result;
    int red, green, blue;  // of every pixel, when decoded
  } cases[] = {{"g4jp.jpg", 0, 136, 126, 124},
               // L 100, A 20, B 128: X = -12167000 >> 17 = -93 (the sign bit shifts in).
               {"g4jp-dark.jpg", 0, 0, 140, 58},
               {"g4jp-white.jpg", 0, 255, 255, 255},
               {"g4jp-black.jpg", 0, 0, 0, 0},
               {"yiq-jfif.jpg", 0, 128, 128, 128},
               {"yiq.jpg", 6, 0, 0, 0},
               {"cmyk.jpg", 6, 0, 0, 0},
               {"arithmetic.jpg", 6, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpeg);
    const std::string path = Embedded(c.jpeg);
    ImageRecord r;
    ASSERT_EQ(LoadJpegAt(path.c_str(), r, kOffset), c.result);
    XTNDPicture info = {};
    EXPECT_EQ(ReadJpegInfoAt(path.c_str(), &info, kOffset), c.result);
    if (c.result) {
      EXPECT_EQ(r.pixels, nullptr);
      continue;
    }
    for (int i = 0; i < r.width * r.height; ++i) {
      const unsigned char* p = r.pixels + size_t(i / r.width) * r.rowBytes + (i % r.width) * 3;
      ASSERT_EQ(p[2], c.red);
      ASSERT_EQ(p[1], c.green);
      ASSERT_EQ(p[0], c.blue);
    }
    FreeImage(r);
  }
}

TEST_F(JpegDecoderTest, HeaderOnlyAllocatesNothing) {
  XTNDPicture info = {};
  ASSERT_EQ(ReadJpegInfoAt(Embedded("colour.jpg").c_str(), &info, kOffset), 0);
  EXPECT_EQ(info.width, 33u);
  EXPECT_EQ(info.height, 20u);
  EXPECT_EQ(info.colorType, XTND_COLOR_FULL);
  EXPECT_EQ(info.bitsPerPixel, 24u);
  EXPECT_EQ(info.rowBytes, 100u);
  ASSERT_EQ(ReadJpegInfoAt(Embedded("grey.jpg").c_str(), &info, kOffset), 0);
  EXPECT_EQ(info.colorType, XTND_COLOR_GREY);
  EXPECT_EQ(info.rowBytes, 36u);
  XTNDPicture p = {};
  p.allocate = RefuseAllocation;  // would fail the call if it were used
  EXPECT_EQ(DecodeJpegFileAt(Embedded("colour.jpg").c_str(), kOffset, &p, kJpegHeaderOnly), 0);
  EXPECT_EQ(p.pixels, nullptr);
}

TEST_F(JpegDecoderTest, FailedAllocationIsAFailure) {
  XTNDPicture p = {};
  p.allocate = RefuseAllocation;
  EXPECT_EQ(DecodeJpegFileAt(Embedded("colour.jpg").c_str(), kOffset, &p, kJpegDecodePicture),
            kJpegDecodeNoMemory);
  // A frame header claiming 65280 x 65280 pixels: more than a picture may take.
  std::vector<unsigned char> huge = FixtureBytes("colour.jpg");
  for (size_t i = 0; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFF;
      huge[i + 6] = huge[i + 8] = 0;
      break;
    }
  ImageRecord r;
  EXPECT_EQ(LoadJpegAt(Embedded("huge", huge).c_str(), r, kOffset), kJpegDecodeNoMemory);
  EXPECT_EQ(r.pixels, nullptr);
}

TEST_F(JpegDecoderTest, BadFilesAndOffsets) {
  std::vector<unsigned char> good = FixtureBytes("colour.jpg");
  std::vector<unsigned char> half(good.begin(), good.begin() + good.size() / 2);
  std::vector<unsigned char> notJpeg(300, 0x42);
  std::vector<unsigned char> onlyEoi = {0xFF, 0xD8, 0xFF, 0xD9};
  const std::string whole = Embedded("colour.jpg");
  struct Case {
    std::string path;
    int64_t offset;
    int result;
  } cases[] = {{whole, 100000, 1},                       // beyond the end of the file
               {whole, 0, 6},                            // not where the stream starts
               {Embedded("half", half), kOffset, 1},     // data stop early
               {Embedded("not", notJpeg), kOffset, 6},
               {Embedded("eoi", onlyEoi), kOffset, 6},   // empty JPEG file
               {temp.File("missing.dat"), 0, 1},
               {whole, -5, 1}};
  for (const Case& c : cases) {
    ImageRecord r;
    EXPECT_EQ(LoadJpegAt(c.path.c_str(), r, c.offset), c.result) << c.path << " @" << c.offset;
    EXPECT_EQ(r.pixels, nullptr);
  }
  // Components in separate scans, the stream ended after the first one.
  std::vector<unsigned char> separate = FixtureBytes("separate.jpg");
  size_t second = 0;
  for (size_t i = 0, seen = 0; i + 1 < separate.size(); ++i)
    if (separate[i] == 0xFF && separate[i + 1] == 0xDA && ++seen == 2) second = i;
  ASSERT_GT(second, 0u);
  std::vector<unsigned char> oneScan(separate.begin(), separate.begin() + second);
  oneScan.insert(oneScan.end(), {0xFF, 0xD9});
  ImageRecord partial;
  EXPECT_EQ(LoadJpegAt(Embedded("onescan", oneScan).c_str(), partial, kOffset), 6);
  EXPECT_EQ(partial.pixels, nullptr);
  // Every truncation of a progressive stream fails cleanly.
  std::vector<unsigned char> progressive = FixtureBytes("progressive.jpg");
  for (size_t n = 0; n < progressive.size(); n += 37) {
    std::vector<unsigned char> cut(progressive.begin(), progressive.begin() + n);
    ImageRecord r;
    EXPECT_NE(LoadJpegAt(Embedded("cut", cut).c_str(), r, kOffset), 0) << n;
    EXPECT_EQ(r.pixels, nullptr);
  }
}

TEST_F(JpegDecoderTest, ApplicationSegmentsArePassedOver) {
  std::vector<unsigned char> good = FixtureBytes("colour.jpg");
  // SOI, an APP1 with a 2-byte payload, an APP12, then the rest of the stream.
  std::vector<unsigned char> bytes = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 'E', 'x',
                                      0xFF, 0xEC, 0x00, 0x03, 0x00};
  bytes.insert(bytes.end(), good.begin() + 2, good.end());
  ImageRecord r;
  ASSERT_EQ(LoadJpegAt(Embedded("app", bytes).c_str(), r, kOffset), 0);
  EXPECT_LE(MaxDifference(r, ReadPnm("colour.ppm")), 2);
  FreeImage(r);
}

TEST_F(JpegDecoderTest, ProgressSteps) {
  struct Case {
    const char* jpeg;
    size_t reports;  // the first (0, height) included
  } cases[] = {{"colour.jpg", 1 + 20}, {"tall.jpg", 1 + 50}, {"grey.jpg", 1 + 20}};
  for (const Case& c : cases) {
    gProgress.clear();
    XTDImage image;
    ASSERT_EQ(DecodeJpegFileAt(Embedded(c.jpeg).c_str(), kOffset, &image.Picture(),
                               kJpegDecodePicture, RecordProgress),
              0);
    EXPECT_EQ(gProgress.size() / 2, c.reports) << c.jpeg;
    EXPECT_EQ(gProgress[0], 0);
    EXPECT_EQ(gProgress.back(), int(image.Picture().height));
  }
  gProgress.clear();
  XTDImage image;
  DecodeJpegFileAt(Embedded("tall.jpg").c_str(), kOffset, &image.Picture(), kJpegDecodePicture,
                   RecordProgress);
  EXPECT_EQ(gProgress[2], 10);  // every 10th of 500 rows
  // Components in three scans: (0, height) when the picture is allocated, then the rows of
  // scan d as (d × height + row, 3 × height), reaching every third, and nothing after.
  gProgress.clear();
  XTDImage separate;
  ASSERT_EQ(DecodeJpegFileAt(Embedded("separate.jpg").c_str(), kOffset, &separate.Picture(),
                             kJpegDecodePicture, RecordProgress),
            0);
  ASSERT_GE(gProgress.size(), 8u);
  EXPECT_EQ(gProgress[0], 0);
  EXPECT_EQ(gProgress[1], 20);
  int previous = 0;
  bool thirds[3] = {};
  for (size_t i = 2; i < gProgress.size(); i += 2) {
    EXPECT_EQ(gProgress[i + 1], 60) << i;
    EXPECT_GE(gProgress[i], previous) << i;
    previous = gProgress[i];
    thirds[(previous - 1) / 20] = true;
  }
  EXPECT_EQ(previous, 60);
  EXPECT_TRUE(thirds[0] && thirds[1] && thirds[2]);
}

TEST_F(JpegDecoderTest, EveryDamagedByteIsSurvived) {
  for (const char* name : {"colour.jpg", "progressive.jpg", "separate.jpg"}) {
    const std::vector<unsigned char> good = FixtureBytes(name);
    for (size_t i = 0; i < good.size(); i += 5) {
      std::vector<unsigned char> bad = good;
      bad[i] ^= 0xFF;
      ImageRecord r;
      const int result = LoadJpegAt(Embedded("damaged", bad).c_str(), r, kOffset);
      ASSERT_TRUE(result == 0 || result == 1 || result == 4 || result == 6) << name << " @" << i;
      if (result) {
        ASSERT_EQ(r.pixels, nullptr);
      }
      FreeImage(r);
    }
  }
}

// The row conversion gives the rule's bytes for every (Y, Cb, Cr), on whichever vector step
// it takes, and wherever a pixel falls in a row (rows of every length up to two of the
// widest steps, so that every path meets every place in a row).
TEST(YccToBgrTest, EveryColourByTheRule) {
  auto fixed10 = [](int sum) { return sum < 0 ? 0 : sum >= 256 * 1024 ? 255 : sum >> 10; };
  std::vector<uint8_t> l(256 * 256), cb(l.size()), cr(l.size()), vector(3 * l.size()),
      plain(vector.size());
  for (int y = 0; y < 256; ++y) {
    for (size_t i = 0; i < 256 * 256; ++i) {
      l[i] = uint8_t(y);
      cb[i] = uint8_t(i >> 8);
      cr[i] = uint8_t(i);
    }
    YccRowToBgr(l.data(), cb.data(), cr.data(), vector.data(), 256 * 256);
    YccRowToBgrPlain(l.data(), cb.data(), cr.data(), plain.data(), 256 * 256);
    ASSERT_EQ(vector, plain) << "Y " << y;
    // In pieces of 16 pixels, too short for the widest step: the narrower one on every colour.
    std::fill(vector.begin(), vector.end(), 0);
    for (size_t i = 0; i < 256 * 256; i += 16)
      YccRowToBgr(l.data() + i, cb.data() + i, cr.data() + i, vector.data() + 3 * i, 16);
    ASSERT_EQ(vector, plain) << "Y " << y << " in pieces";
    for (size_t i = 0; i < 256 * 256; i += 257) {
      const int cb = int(i >> 8) - 128, cr = int(i & 255) - 128, l = y << 10;
      ASSERT_EQ(plain[3 * i], fixed10(l + 1815 * cb + 512));
      ASSERT_EQ(plain[3 * i + 1], fixed10(l - 352 * cb - 731 * cr + 512));
      ASSERT_EQ(plain[3 * i + 2], fixed10(l + 1436 * cr + 512));
    }
  }
  for (uint32_t width = 0; width <= 65; ++width) {
    std::vector<uint8_t> a(3 * width + 1, 0xEE), b(3 * width + 1, 0xEE);
    YccRowToBgr(l.data() + 999, cb.data() + 333, cr.data() + 7777, a.data(), width);
    YccRowToBgrPlain(l.data() + 999, cb.data() + 333, cr.data() + 7777, b.data(), width);
    ASSERT_EQ(a, b) << width;  // nothing written past the row either
  }
  const char* path = YccRowVectorPath();
  std::printf("vector path: %s\n", path ? path : "none");
}

// The PNG stand-in through its exports, as any host calls it: a 1-bit, an 8-bit palette,
// an 8-bit grey and a 24-bit picture written with command 13 (the option word changes
// nothing) and read back with commands 5 and 3 pixel for pixel with their palettes; a file
// packed with real deflate compression is refused as an unsupported variant.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "PngCodec.h"
#include "common/testing/PluginHost.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::HostPicture;

class PngEntry : public xtdtest::PluginTest {
 protected:
  PngEntry() : PluginTest("PNGXTD.XTD") {}
};

TEST_F(PngEntry, PicturesComeBackAsTheyWereWritten) {
  ASSERT_TRUE(host.Loaded());
  EXPECT_STREQ("PNG", host.Info().formatName);
  struct Case {
    const char* name;
    uint32_t colourType, bits, colours;
  } const cases[] = {
      {"mono", XTND_COLOR_MONO, 1, 2},
      {"palette", XTND_COLOR_PALETTE, 8, 256},
      {"grey", XTND_COLOR_GREY, 8, 256},
      {"full", XTND_COLOR_FULL, 24, 0x1000000},
  };
  suitetest::TempFolder dir("png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostPicture out;
    out.Describe(13, 5, c.colourType, c.bits, c.colours);
    for (uint32_t i = 0; i < 256; ++i) out.palette[i] = (i * 3) | ((255 - i) << 8) | ((i * 7 & 255) << 16);
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < out.record.rowBytes; ++x) out.Row(y)[x] = uint8_t(x * 37 + y * 11);
    const std::string path = dir.File(std::string(c.name) + ".png");
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE_WITH_OPTION), path.c_str(), (char*)nullptr, &out.record,
                              (uint32_t)0x83001, (XTNDProgressProc) nullptr));

    HostPicture info;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, &info.record,
                              (XTNDPicture*)nullptr));
    EXPECT_EQ(13u, info.record.width);
    EXPECT_EQ(5u, info.record.height);
    EXPECT_EQ(c.bits, info.record.bitsPerPixel);

    HostPicture in;
    uint32_t options = 0;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &in.record, &options,
                              (int32_t)0, (HWND) nullptr, (XTNDProgressProc) nullptr));
    ASSERT_EQ(c.bits, in.record.bitsPerPixel);
    const uint32_t used = (13 * c.bits + 7) / 8;
    for (uint32_t y = 0; y < 5; ++y) {
      const uint8_t* a = out.Row(y);
      const uint8_t* b = in.pixels.data() + y * in.record.rowBytes;
      if (c.bits == 1) {
        EXPECT_EQ(0, std::memcmp(a, b, used - 1)) << y;
        EXPECT_EQ(a[used - 1] & 0xF8, b[used - 1] & 0xF8) << y;  // 13 pixels: 5 bits of the last byte
      } else {
        EXPECT_EQ(0, std::memcmp(a, b, used)) << y;
      }
    }
    if (c.colourType != XTND_COLOR_FULL && c.colourType != XTND_COLOR_GREY)
      for (uint32_t i = 0; i < c.colours; ++i) EXPECT_EQ(out.palette[i], in.palette[i]) << i;
  }
}

TEST_F(PngEntry, CompressedFilesAreAnUnsupportedVariant) {
  suitetest::TempFolder dir("pngz");
  // A 1 x 1 grey picture whose image data is one fixed-Huffman deflate block.
  const uint8_t zlib[] = {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01};
  std::string file("\x89PNG\r\n\x1a\n", 8);
  auto chunk = [&](const char* type, const uint8_t* data, uint32_t n) {
    const uint8_t len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    file.append((const char*)len, 4);
    std::string body(type, 4);
    body.append((const char*)data, n);
    file += body;
    const uint32_t crc = png::Crc32((const uint8_t*)body.data(), body.size());
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    file.append((const char*)c, 4);
  };
  const uint8_t ihdr[13] = {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0};
  chunk("IHDR", ihdr, 13);
  chunk("IDAT", zlib, sizeof zlib);
  chunk("IEND", nullptr, 0);
  const std::string path = dir.File("packed.png");
  suitetest::WriteAll(path, file.data(), file.size());
  HostPicture in;
  uint32_t options = 0;
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &in.record, &options, (int32_t)0,
                            (HWND) nullptr, (XTNDProgressProc) nullptr));
  EXPECT_EQ(XTND_ERR_UNSUPPORTED, request.error);
}

}  // namespace

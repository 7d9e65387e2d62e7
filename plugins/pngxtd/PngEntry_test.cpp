// The PNG plug-in through its exports, as any host calls it: files of every kind (made by
// ImageMagick, testdata/make-fixtures.sh) read with commands 5 and 3 against ImageMagick's
// own decoding; a 1-bit, an 8-bit palette, an 8-bit grey and a 24-bit picture written with
// command 13 (the option word changes nothing) packed and read back pixel for pixel with
// their palettes; damaged files refused with the host's codes before anything is allocated.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "PngCodec.h"
#include "common/testing/PluginHost.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::HostPicture;

class PngEntry : public xtdtest::PluginTest {
 protected:
  PngEntry() : PluginTest("PNGXTD.XTD") {}

  int32_t Read(const std::string& path, HostPicture& in) {
    uint32_t options = 0;
    return host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &in.record, &options, (int32_t)0,
                        (HWND) nullptr, (XTNDProgressProc) nullptr);
  }
  int32_t Write(const std::string& path, HostPicture& out) {
    return host.Entry()(&Request(XTND_CMD_WRITE_WITH_OPTION), path.c_str(), (char*)nullptr, &out.record,
                        (uint32_t)0x83001, (XTNDProgressProc) nullptr);
  }
};

std::string Fixture(const std::string& name) { return suitetest::SourcePath("plugins\\pngxtd\\testdata\\" + name); }

// Pixel (x, y) of a picture the plug-in handed over, as blue, green, red (grey: three times
// the grey), through the palette for palette pictures.
void PixelOf(const HostPicture& p, uint32_t x, uint32_t y, uint8_t bgr[3]) {
  const uint8_t* row = p.pixels.data() + size_t(y) * p.record.rowBytes;
  if (p.record.bitsPerPixel == 24) {
    std::memcpy(bgr, row + x * 3, 3);
  } else if (p.record.colorType == XTND_COLOR_GREY) {
    bgr[0] = bgr[1] = bgr[2] = row[x];
  } else {
    const uint32_t index = p.record.bitsPerPixel == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
    const uint32_t c = p.palette[index];
    bgr[0] = uint8_t(c >> 16);
    bgr[1] = uint8_t(c >> 8);
    bgr[2] = uint8_t(c);
  }
}

// Compares the picture with ImageMagick's decoding ("name.bgr" or "name.grey"): at most
// one step apart in any sample (the composite over white rounds differently).
void ExpectLikeReference(const HostPicture& p, const std::string& name, bool grey) {
  const std::vector<unsigned char> ref = suitetest::ReadAll(Fixture(name + (grey ? ".grey" : ".bgr")));
  const uint32_t w = p.record.width, h = p.record.height, channels = grey ? 1 : 3;
  ASSERT_EQ(size_t(w) * h * channels, ref.size());
  int worst = 0;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t got[3];
      PixelOf(p, x, y, got);
      for (uint32_t c = 0; c < channels; ++c)
        worst = std::max(worst, std::abs(int(got[c]) - int(ref[(size_t(y) * w + x) * channels + c])));
    }
  EXPECT_LE(worst, 1);
}

TEST_F(PngEntry, EveryKindReadsAsTheHostTakesIt) {
  ASSERT_TRUE(host.Loaded());
  struct Case {
    const char* name;
    uint32_t colourType, bits;
    uint32_t fileColours;  // the information's colours: the file's own
    uint32_t key;          // the transparent palette entry, or none
  } const cases[] = {
      {"palette1", XTND_COLOR_MONO, 1, 2, XTND_NO_BACKGROUND},
      {"palette2", XTND_COLOR_PALETTE, 8, 4, XTND_NO_BACKGROUND},
      {"palette4-clear", XTND_COLOR_PALETTE, 8, 12, 3},
      {"palette8", XTND_COLOR_PALETTE, 8, 81, XTND_NO_BACKGROUND},
      {"palette8-alpha", XTND_COLOR_PALETTE, 8, 200, XTND_NO_BACKGROUND},
      {"palette8-interlaced", XTND_COLOR_PALETTE, 8, 81, XTND_NO_BACKGROUND},
      {"grey1", XTND_COLOR_GREY, 8, 2, XTND_NO_BACKGROUND},
      {"grey2", XTND_COLOR_GREY, 8, 4, XTND_NO_BACKGROUND},
      {"grey4", XTND_COLOR_GREY, 8, 16, XTND_NO_BACKGROUND},
      {"grey8", XTND_COLOR_GREY, 8, 256, XTND_NO_BACKGROUND},
      {"grey16", XTND_COLOR_GREY, 8, 256, XTND_NO_BACKGROUND},
      {"grey8-key", XTND_COLOR_GREY, 8, 256, XTND_NO_BACKGROUND},
      {"grey-alpha8", XTND_COLOR_GREY, 8, 256, XTND_NO_BACKGROUND},
      {"grey-alpha16", XTND_COLOR_GREY, 8, 256, XTND_NO_BACKGROUND},
      {"rgb8", XTND_COLOR_FULL, 24, 0x1000000, XTND_NO_BACKGROUND},
      {"rgb16", XTND_COLOR_FULL, 24, 0x1000000, XTND_NO_BACKGROUND},
      {"rgba8", XTND_COLOR_FULL, 24, 0x1000000, XTND_NO_BACKGROUND},
      {"rgba16", XTND_COLOR_FULL, 24, 0x1000000, XTND_NO_BACKGROUND},
      {"rgb8-interlaced", XTND_COLOR_FULL, 24, 0x1000000, XTND_NO_BACKGROUND},
      {"rgba16-interlaced", XTND_COLOR_FULL, 24, 0x1000000, XTND_NO_BACKGROUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Fixture(std::string(c.name) + ".png");
    const bool grey = c.colourType == XTND_COLOR_GREY;

    // Information with a preview, as the album program asks it when it registers a file.
    HostPicture info, preview;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, &info.record,
                              &preview.record));
    EXPECT_EQ(13u, info.record.width);
    EXPECT_EQ(7u, info.record.height);
    EXPECT_EQ(c.colourType, info.record.colorType);
    EXPECT_EQ(c.bits, info.record.bitsPerPixel);
    EXPECT_EQ(c.fileColours, info.record.paletteEntries);
    ExpectLikeReference(preview, c.name, grey);

    HostPicture in;
    ASSERT_EQ(1, Read(path, in));
    EXPECT_EQ(1, in.allocations);
    EXPECT_EQ(0, in.releases);
    ASSERT_EQ(c.colourType, in.record.colorType);
    ASSERT_EQ(c.bits, in.record.bitsPerPixel);
    EXPECT_EQ(XTND_ROW_BYTES(13, c.bits), in.record.rowBytes);
    EXPECT_EQ(c.key, in.record.background);
    ExpectLikeReference(in, c.name, grey);

    uint32_t flags = 0;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_FILE_TYPE), path.c_str(), &flags));
    EXPECT_EQ(XTND_KIND_BITMAP | (c.bits == 24 ? XTND_FLAG_FULL_COLOR
                                  : c.bits == 1 ? XTND_FLAG_2_COLORS
                                  : grey        ? XTND_FLAG_GREY
                                                : XTND_FLAG_256_COLORS),
              flags);
  }
}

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
    ASSERT_EQ(1, Write(path, out));

    HostPicture info;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, &info.record,
                              (XTNDPicture*)nullptr));
    EXPECT_EQ(13u, info.record.width);
    EXPECT_EQ(5u, info.record.height);
    EXPECT_EQ(c.bits, info.record.bitsPerPixel);

    HostPicture in;
    ASSERT_EQ(1, Read(path, in));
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

// A 1024 x 768 photo (smooth shading, a step of noise on one sample in eight) and its
// 256-colour form, as the album program writes pictures for mobile phones: packed well
// under a third of the raw rows, and read back unchanged.
TEST_F(PngEntry, WrittenPhotosArePacked) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir("pngz");
  const uint32_t w = 1024, h = 768;
  for (const uint32_t bits : {24u, 8u}) {
    SCOPED_TRACE(bits);
    HostPicture out;
    out.Describe(w, h, bits == 24 ? XTND_COLOR_FULL : XTND_COLOR_PALETTE, bits, bits == 24 ? 0x1000000 : 256);
    for (uint32_t i = 0; i < 256; ++i) out.palette[i] = i * 0x010101u;
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        for (uint32_t c = 0; c < bits / 8; ++c) {
          noise = noise * 1103515245u + 12345u;
          const double shade = 128 + 90 * std::sin(x / 97.0 + c) * std::cos(y / 61.0 - c);
          const int step = (noise >> 16) % 16 == 0 ? -1 : (noise >> 16) % 16 == 1 ? 1 : 0;
          out.Row(y)[x * (bits / 8) + c] = uint8_t(int(shade) + step);
        }
    const std::string path = dir.File("photo.png");
    ASSERT_EQ(1, Write(path, out));
    const size_t size = suitetest::ReadAll(path).size();
    const size_t raw = size_t(w) * h * (bits / 8);
    EXPECT_LT(size, raw / 3) << size << " of " << raw;

    HostPicture in;
    ASSERT_EQ(1, Read(path, in));
    ASSERT_EQ(out.pixels.size(), in.pixels.size());
    EXPECT_EQ(0, std::memcmp(out.pixels.data(), in.pixels.data(), out.pixels.size()));
  }
}

// A PNG file built chunk by chunk.
class PngFile {
 public:
  PngFile() : bytes_("\x89PNG\r\n\x1a\n", 8) {}
  PngFile& Chunk(const char* type, const std::string& data) {
    Put32(uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    bytes_ += body;
    Put32(png::Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    return *this;
  }
  PngFile& Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t type) {
    std::string ihdr;
    for (const uint32_t v : {width, height})
      for (int s = 24; s >= 0; s -= 8) ihdr += char(v >> s);
    ihdr += std::string{char(depth), char(type), 0, 0, 0};
    return Chunk("IHDR", ihdr);
  }
  std::string& Bytes() { return bytes_; }

 private:
  void Put32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes_ += char(v >> s);
  }
  std::string bytes_;
};

// A zlib stream of the bytes at level 9.
std::string Packed(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string z(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&z[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
  z.resize(size);
  return z;
}

// The resolution of a pHYs chunk in dots a metre is the picture's in dots an inch; a
// chunk of unknown unit (an aspect only) gives none.
TEST_F(PngEntry, TheResolutionComesFromThePhysChunk) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir("pngdpi");
  struct Case {
    uint32_t xPerMetre, yPerMetre;
    uint8_t unit;
    uint32_t xDpi, yDpi;
  } const cases[] = {{3780, 3780, 1, 96, 96}, {11811, 5906, 1, 300, 150}, {2, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xPerMetre);
    std::string phys;
    for (const uint32_t v : {c.xPerMetre, c.yPerMetre})
      for (int sh = 24; sh >= 0; sh -= 8) phys += char(v >> sh);
    phys += char(c.unit);
    const std::string bytes =
        PngFile().Header(2, 2, 8, 0).Chunk("pHYs", phys).Chunk("IDAT", Packed(std::string(6, 0))).Chunk("IEND", "").Bytes();
    const std::string path = dir.File("dpi.png");
    ASSERT_TRUE(suitetest::WriteAll(path, bytes.data(), bytes.size()));
    HostPicture info;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, &info.record,
                              (XTNDPicture*)nullptr));
    EXPECT_EQ(c.xDpi, info.record.xResolution);
    EXPECT_EQ(c.yDpi, info.record.yResolution);
  }
}

// Damaged files, each refused with the host's code; nothing the plug-in asked the host
// for stays allocated, and the pictures claimed by the headers are never asked for.
TEST_F(PngEntry, DamagedFilesAreRefusedWithTheHostsCodes) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir("pngbad");
  const std::vector<unsigned char> good = suitetest::ReadAll(Fixture("rgb8.png"));
  const std::string whole(good.begin(), good.end());
  const size_t idat = whole.find("IDAT") - 4;
  std::string badCrc = whole;
  badCrc[idat + 10] ^= 0x55;  // inside the image data: the chunk's CRC no longer matches
  std::string badHeaderCrc = whole;
  badHeaderCrc[8 + 8] ^= 1;  // the width
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t code;
    int allocations;  // what the host is asked to allocate before the refusal
  } cases[] = {
      {"truncated in the data", whole.substr(0, idat + 40), XTND_ERR_READ, 1},
      {"truncated in the header", whole.substr(0, 20), XTND_ERR_READ, 0},
      {"bad CRC of the data", badCrc, XTND_ERR_READ, 1},
      {"bad CRC of the header", badHeaderCrc, XTND_ERR_READ, 0},
      {"zero width", PngFile().Header(0, 7, 8, 2).Chunk("IDAT", Packed(std::string(8, 0))).Chunk("IEND", "").Bytes(),
       XTND_ERR_READ, 0},
      {"width past 2^31", PngFile().Header(0x80000001u, 7, 8, 0).Chunk("IEND", "").Bytes(), XTND_ERR_READ, 0},
      {"bad depth", PngFile().Header(5, 5, 3, 2).Chunk("IEND", "").Bytes(), XTND_ERR_READ, 0},
      // A small file that claims a picture no host holds, and one that claims 400 MB of
      // grey rows with a few bytes of data: refused before the host allocates a thing.
      {"60000 x 60000", PngFile().Header(60000, 60000, 8, 2).Chunk("IDAT", Packed(std::string(60001, 0))).Bytes(),
       XTND_ERR_NO_MEMORY, 0},
      {"20000 x 20000 from a few bytes",
       PngFile().Header(20000, 20000, 8, 0).Chunk("IDAT", Packed(std::string(20001 * 50, 0))).Chunk("IEND", "").Bytes(),
       XTND_ERR_READ, 0},
      {"no image data", PngFile().Header(5, 5, 8, 0).Chunk("IEND", "").Bytes(), XTND_ERR_READ, 0},
      {"palette without its table", PngFile().Header(5, 5, 8, 3).Chunk("IDAT", Packed(std::string(30, 0))).Bytes(),
       XTND_ERR_READ, 0},
      {"not a PNG", "GIF89a and so on, not a PNG at all", XTND_ERR_NOT_THIS_FORMAT, 0},
      {"empty", "", XTND_ERR_NOT_THIS_FORMAT, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("bad.png");
    ASSERT_TRUE(suitetest::WriteAll(path, c.bytes.data(), c.bytes.size()));
    HostPicture in;
    EXPECT_EQ(0, Read(path, in));
    EXPECT_EQ(c.code, request.error);
    EXPECT_EQ(c.allocations, in.allocations);
    EXPECT_EQ(in.allocations, in.releases);
    HostPicture preview;
    EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, (XTNDPicture*)nullptr,
                              &preview.record));
    EXPECT_EQ(preview.allocations, preview.releases);
  }
  HostPicture in;
  EXPECT_EQ(0, Read(dir.File("missing.png"), in));
  EXPECT_EQ(XTND_ERR_NO_FILE, request.error);
}

}  // namespace

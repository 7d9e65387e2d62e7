// Riffconv as a host sees it: the exports, the format record and every command, through
// Riffconv.DLL loaded from the program folder, on ffmpeg-made movies and on AVIs built here.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "RiffconvTest.h"

namespace {

using xtdtest::HostPicture;

TEST_F(Riffconv, FormatRecord) {
  ASSERT_TRUE(host.Loaded());
  EXPECT_EQ(1, host.Count());
  const XTNDInfo& info = host.Info();
  EXPECT_STREQ("AVI\xcc\xa7\xb2\xd9", info.description);  // "AVIﾌｧｲﾙ" in code page 932
  EXPECT_STREQ("AVI", info.formatName);
  EXPECT_EQ(1u, info.versionMajor);
  EXPECT_EQ(1u, info.versionMinor);
  EXPECT_EQ(0x5000017u, info.flags);
  for (uint8_t b : info.reserved) EXPECT_EQ(0, b);
}

TEST_F(Riffconv, SupportedCommands) {
  ASSERT_TRUE(host.Loaded());
  for (uint32_t command = 0; command < 20; ++command) {
    const bool expected = command <= 3 || command == 5 || command == 9 || command == 12;
    EXPECT_EQ(expected ? 1 : 0, host.Entry()(&Request(XTND_CMD_SUPPORTS), command)) << command;
  }
  // Commands it does not support do nothing and succeed, whatever their arguments.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE, 9), "x.avi", nullptr, nullptr, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(9, request.error);
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_ERROR_TEXT, 9), (char*)nullptr));
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_OPEN)));
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_CLOSE)));
}

// What Wine's Video for Windows decodes here: the first frame of every fixture, or the code
// of a codec it lacks.
TEST_F(Riffconv, FirstFrameOfEveryCodec) {
  ASSERT_TRUE(host.Loaded());
  const struct {
    const char* file;
    uint16_t error;  // 0: decoded
    int tolerance;
  } cases[] = {
      {"raw24.avi", 0, 4},    {"raw32.avi", 0, 4},     {"raw16.avi", 0, 8}, {"pal8.avi", 0, 4},
      {"cinepak.avi", 0, 40}, {"msvideo1.avi", 0, 16},
      // No Motion JPEG or MPEG-4 decompressor is installed here.
      {"mjpeg.avi", 1, 0},    {"mpeg4.avi", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    HostPicture picture;
    char name[64] = "?";
    const int32_t result = Read(xtdtest::MovieFixture(c.file), picture, name);
    EXPECT_EQ(c.error, request.error);
    if (c.error) {
      EXPECT_EQ(0, result);
      continue;
    }
    EXPECT_EQ(1, result);
    EXPECT_STREQ("AVI\xcc\xa7\xb2\xd9", name);
    EXPECT_EQ(1, picture.allocations);
    xtdtest::ExpectFirstFrame(picture, c.tolerance);
  }
}

// Command 12 reads the same frame and leaves the name empty.
TEST_F(Riffconv, ReadWithOption) {
  ASSERT_TRUE(host.Loaded());
  HostPicture picture;
  char name[64] = "?";
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_READ_WITH_OPTION, 77), xtdtest::MovieFixture("raw24.avi").c_str(), name,
                            &picture.record, 5u, (XTNDProgressProc) nullptr));
  EXPECT_EQ(0, request.error);
  EXPECT_STREQ("", name);
  xtdtest::ExpectFirstFrame(picture, 4);
}

TEST_F(Riffconv, InformationAndPreview) {
  ASSERT_TRUE(host.Loaded());
  const struct {
    const char* file;
    uint32_t colourType, bits, colours, rowBytes;
  } cases[] = {
      {"raw24.avi", 3, 24, 1u << 24, 192},
      {"raw32.avi", 3, 24, 1u << 24, 192},
      {"raw16.avi", 3, 24, 1u << 24, 192},  // 16 bits are described as full colour
      {"pal8.avi", 2, 8, 256, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    XTNDPicture info;
    std::memset(&info, 0xCD, sizeof info);
    uint32_t palette[256] = {};
    info.palette = palette;  // the host's palette
    HostPicture preview;
    char name[64] = "?";
    EXPECT_EQ(1, Information(xtdtest::MovieFixture(c.file), &info, &preview.record, name));
    if (c.colourType == 2) {
      // ffmpeg's palette holds the frame's colours: red and green among them.
      EXPECT_NE(std::find_if(palette, palette + 256, [](uint32_t c) { return (c & 0xFF) > 240 && c < 0x1000; }),
                palette + 256);
    }
    EXPECT_EQ(0, request.error);
    EXPECT_STREQ("AVI\xcc\xa7\xb2\xd9", name);
    EXPECT_EQ(64u, info.width);
    EXPECT_EQ(48u, info.height);
    EXPECT_EQ(c.colourType, info.colorType);
    EXPECT_EQ(c.bits, info.bitsPerPixel);
    EXPECT_EQ(c.colours, info.paletteEntries);
    EXPECT_EQ(c.rowBytes, info.rowBytes);
    EXPECT_EQ(0u, info.maskKind);
    EXPECT_EQ(0xCDCDCDCDu, reinterpret_cast<uint32_t*>(&info)[XTND_PICTURE_INFO_SIZE / 4]);  // only 44 bytes
    // A 64 × 48 movie keeps its size in the preview; the icon covers the top-left corner.
    EXPECT_EQ(64u, preview.record.width);
    EXPECT_EQ(48u, preview.record.height);
    xtdtest::ExpectPreviewIcon(preview, c.colourType == 3 ? 0 : 128);
    EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(preview, 50, 40), 0, 255, 0, 4));
  }
  // Without records only the name is written.
  char name[64] = "?";
  EXPECT_EQ(1, Information(xtdtest::MovieFixture("raw24.avi"), nullptr, nullptr, name));
  EXPECT_STREQ("AVI\xcc\xa7\xb2\xd9", name);
}

// A 640 × 480 movie gives a 96 × 72 preview; the frame's colours survive the reduction.
TEST_F(Riffconv, PreviewOfALargeMovie) {
  ASSERT_TRUE(host.Loaded());
  xtdtest::AviRecipe recipe = xtdtest::PlainAvi(640, 480, 24, 2, 0);
  for (size_t i = 0; i < recipe.frames[0].size(); i += 3) recipe.frames[0][i + 2] = 200;  // red
  const std::string path = Write("large.avi", xtdtest::MakeAvi(recipe));
  XTNDPicture info = {};
  HostPicture preview;
  EXPECT_EQ(1, Information(path, &info, &preview.record));
  EXPECT_EQ(0, request.error);
  EXPECT_EQ(640u, info.width);
  EXPECT_EQ(480u, info.height);
  EXPECT_EQ(96u, preview.record.width);
  EXPECT_EQ(72u, preview.record.height);
  EXPECT_EQ(288u, preview.record.rowBytes);
  xtdtest::ExpectPreviewIcon(preview, 0);
  EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(preview, 90, 70), 200, 0, 0, 0));
}

// Movies built here: depths the fixtures lack, read through the default frame getter.
TEST_F(Riffconv, DepthsAndFileTypeFlags) {
  ASSERT_TRUE(host.Loaded());
  const struct {
    const char* what;
    uint16_t bits;
    std::vector<RGBQUAD> colours;
    uint32_t flags, colourType, recordBits, count;
  } cases[] = {
      {"black and white", 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, 0x4000001, 0, 1, 1},
      {"two colours", 1, {{0, 0, 255, 0}, {255, 0, 0, 0}}, 0x4000004, 2, 8, 2},
      {"16 colours", 4, std::vector<RGBQUAD>(16, RGBQUAD{0, 0, 255, 0}), 0x4000002, 2, 4, 16},
      {"256 colours", 8, std::vector<RGBQUAD>(256, RGBQUAD{0, 0, 255, 0}), 0x4000004, 2, 8, 256},
      {"full colour", 24, {}, 0x4000010, 3, 24, 1u << 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xtdtest::AviRecipe recipe = xtdtest::PlainAvi(16, 8, c.bits, 1, 0);
    recipe.colours = c.colours;
    recipe.header.biClrUsed = (DWORD)c.colours.size();
    const std::string path = Write("depth.avi", xtdtest::MakeAvi(recipe));
    uint32_t flags = 0;
    EXPECT_EQ(1, FileType(path, flags));
    EXPECT_EQ(0, request.error);
    EXPECT_EQ(c.flags, flags);
    HostPicture picture;
    EXPECT_EQ(1, Read(path, picture));
    EXPECT_EQ(0, request.error);
    EXPECT_EQ(c.colourType, picture.record.colorType);
    EXPECT_EQ(c.recordBits, picture.record.bitsPerPixel);
    EXPECT_EQ(c.count, picture.record.paletteEntries);
    // Every pixel is index 0 (or black): the frame's first colour.
    const RGBQUAD first = c.colours.empty() ? RGBQUAD{0, 0, 0, 0} : c.colours[0];
    EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(picture, 15, 7), first.rgbRed, first.rgbGreen, first.rgbBlue, 0));
  }
}

// A stream format may claim any number of colours: the information takes at most what the
// format block holds, and nothing past the host's 256 palette entries is written.
TEST_F(Riffconv, ColourCountBeyondTheTable) {
  ASSERT_TRUE(host.Loaded());
  xtdtest::AviRecipe recipe = xtdtest::PlainAvi(16, 8, 8, 1, 0);
  recipe.header.biClrUsed = 0x7FFFFFF0;
  const std::string path = Write("colours.avi", xtdtest::MakeAvi(recipe));
  struct {
    uint32_t palette[256];
    uint32_t guard[256];
  } host_palette;
  std::memset(&host_palette, 0xAB, sizeof host_palette);
  XTNDPicture info = {};
  info.palette = host_palette.palette;
  EXPECT_EQ(1, Information(path, &info, nullptr));
  EXPECT_EQ(0, request.error);
  EXPECT_EQ(256u, info.paletteEntries);
  EXPECT_EQ(0x00FFFFFFu, host_palette.palette[255]);  // the grey ramp's last entry
  for (uint32_t g : host_palette.guard) ASSERT_EQ(0xABABABABu, g);
  uint32_t flags = 0;
  EXPECT_EQ(1, FileType(path, flags));
  EXPECT_EQ(0x4000004u, flags);
}

TEST_F(Riffconv, FailuresGiveTheirCodes) {
  ASSERT_TRUE(host.Loaded());
  xtdtest::AviRecipe big = xtdtest::PlainAvi(16, 8, 8, 1, 0);
  big.formatPadding = 2000;  // a stream format larger than a header and 256 colours
  const std::string text = Write("text.avi", std::vector<uint8_t>(300, 'x'));
  const struct {
    const char* what;
    std::string path;
    uint16_t info;  // command 5 and 9
    uint16_t read;  // command 3 and 12
  } cases[] = {
      {"no video stream", xtdtest::MovieFixture("sound.avi"), 1, 1},
      {"no such file", temp.File("missing.avi"), 1, 1},
      {"not a movie", text, 1, 1},
      {"format too large", Write("big.avi", xtdtest::MakeAvi(big)), 6, 0},
      {"no decompressor", xtdtest::MovieFixture("mpeg4.avi"), 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XTNDPicture info = {};
    char name[64] = "?";
    EXPECT_EQ(c.info ? 0 : 1, Information(c.path, &info, nullptr, name));
    EXPECT_EQ(c.info, request.error);
    // The name is written once the stream has opened, whatever fails later.
    EXPECT_STREQ(c.info == 1 ? "?" : "AVI\xcc\xa7\xb2\xd9", name);
    uint32_t flags = 0;
    EXPECT_EQ(c.info ? 0 : 1, FileType(c.path, flags));
    EXPECT_EQ(c.info, request.error);
    HostPicture picture;
    EXPECT_EQ(c.read ? 0 : 1, Read(c.path, picture));
    EXPECT_EQ(c.read, request.error);
    HostPicture preview;
    if (c.info == 0 && c.read) {
      EXPECT_EQ(0, Information(c.path, nullptr, &preview.record));
      EXPECT_EQ(c.read, request.error);
    }
  }
}

TEST_F(Riffconv, HostAllocationFailures) {
  ASSERT_TRUE(host.Loaded());
  HostPicture picture;
  picture.failAllocation = true;
  EXPECT_EQ(0, Read(xtdtest::MovieFixture("raw24.avi"), picture));
  EXPECT_EQ(4, request.error);
  ExpectThrowingAllocationFailsRead(xtdtest::MovieFixture("raw24.avi"));
}

// A movie of 8-bit frames with a colour table of its own: the preview is its first frame
// reduced, in the frame's colours (as bright, in as many colours), with the movie mark at the
// top-left corner and the frame around it.
TEST_F(Riffconv, ThePreviewOfAMovieWithAColourTableIsItsFirstFrameReduced) {
  ASSERT_TRUE(host.Loaded());
  const struct {
    const char* what;
    int32_t width;
    uint32_t used;
  } cases[] = {{"256 colours", 640, 256}, {"120 colours", 640, 120}, {"odd width", 641, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("colour-table.avi", xtdtest::MakeAvi(xtdtest::ColourTableAvi(c.width, c.used)));
    HostPicture frame, preview;
    ASSERT_EQ(1, Read(path, frame));
    XTNDPicture info = {};
    ASSERT_EQ(1, Information(path, &info, &preview.record));
    EXPECT_EQ(0, request.error);
    ASSERT_EQ(96u, preview.record.width);
    ASSERT_EQ(72u, preview.record.height);
    xtdtest::ExpectReducedFrame([&](uint32_t x, uint32_t y) { return xtdtest::PixelAt(preview, x, y); },
                                [&](uint32_t x, uint32_t y) { return xtdtest::PixelAt(frame, x, y); }, (uint32_t)c.width, 480);
    xtdtest::ExpectPreviewIcon(preview, 0);
  }
}

}  // namespace

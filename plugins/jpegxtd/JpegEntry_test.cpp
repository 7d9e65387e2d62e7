// The JPEG plug-in as a host sees it through its exports and the shared request entry:
// the format record, the commands it answers, four-colour photos for print, and failures
// inside a command.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/testing/PluginHost.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::HostPicture;

class JpegEntry : public xtdtest::PluginTest {
 protected:
  JpegEntry() : PluginTest("JPEGXTD.XTD") {}

  // A small full-colour photo written through command 13.
  std::string WritePhoto(const suitetest::TempFolder& dir) {
    HostPicture picture;
    picture.Describe(16, 8, XTND_COLOR_FULL, 24, 0x1000000);
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 16 * 3; ++x) picture.Row(y)[x] = (uint8_t)(x * 5 + y * 20);
    const std::string path = dir.File("写真.jpg");
    EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_WRITE_WITH_OPTION), path.c_str(), (char*)nullptr,
                              &picture.record, (uint32_t)90, (XTNDProgressProc) nullptr));
    return path;
  }

  // Command 3 into the picture, with the options word it hands back.
  int32_t Read(const std::string& path, HostPicture& picture, uint32_t& options) {
    return host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &picture.record, &options, 0,
                        (HWND) nullptr, (XTNDProgressProc) nullptr);
  }
};

TEST_F(JpegEntry, FormatRecordAndCommands) {
  ASSERT_TRUE(host.Loaded());
  EXPECT_EQ(1, host.Count());
  EXPECT_STREQ("JPG", host.Info().formatName);
  EXPECT_EQ(XTND_FLAG_GREY | XTND_FLAG_FULL_COLOR | XTND_FLAG_EXIF | XTND_KIND_BITMAP, host.Info().flags);
  for (uint32_t command = 0; command < 20; ++command) {
    const bool expected = command <= 5 || command == 8 || command == 9 || command == 11 || command == 13 ||
                          command == 14 || command == 15;
    EXPECT_EQ(expected ? 1 : 0, host.Entry()(&Request(XTND_CMD_SUPPORTS), command)) << command;
  }
  char text[256] = "";
  const char* const extensions[] = {".JPG", ".JPEG", ".JPE"};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_EXTENSION), i, text));
    EXPECT_STREQ(extensions[i], text);
  }
  EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_EXTENSION), (int32_t)3, text));
  // A command the plug-in does not answer does nothing.
  EXPECT_EQ(1, host.Entry()(&Request(XTND_CMD_ERROR_TEXT), text));
}

TEST_F(JpegEntry, WrittenPhotoReadsBack) {
  ASSERT_TRUE(host.Loaded());
  suitetest::TempFolder dir("表");
  const std::string path = WritePhoto(dir);
  HostPicture picture;
  uint32_t options = 0;
  ASSERT_EQ(1, Read(path, picture, options));
  EXPECT_EQ(16u, picture.record.width);
  EXPECT_EQ(8u, picture.record.height);
  EXPECT_EQ(90u, options);
}

// A CMYK and a YCCK photo as print tools write them (testdata/make-fixtures.sh), both
// with inverted samples: a full-colour picture in its information and its preview, read as
// 24-bit colour within two steps of ImageMagick's decoding of the same file.
TEST_F(JpegEntry, FourColourPhotosReadAsColour) {
  ASSERT_TRUE(host.Loaded());
  for (const char* name : {"cmyk", "ycck"}) {
    SCOPED_TRACE(name);
    const std::string path = suitetest::SourcePath(std::string("plugins\\jpegxtd\\testdata\\") + name + ".jpg");
    const std::vector<unsigned char> ref =
        suitetest::ReadAll(suitetest::SourcePath(std::string("plugins\\jpegxtd\\testdata\\") + name + ".bgr"));
    ASSERT_EQ(24u * 16 * 3, ref.size());
    HostPicture info, preview;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_INFORMATION), path.c_str(), (char*)nullptr, &info.record,
                              &preview.record));
    EXPECT_EQ(24u, info.record.width);
    EXPECT_EQ(16u, info.record.height);
    EXPECT_EQ(XTND_COLOR_FULL, info.record.colorType);
    EXPECT_EQ(24u, info.record.bitsPerPixel);
    uint32_t flags = 0;
    ASSERT_EQ(1, host.Entry()(&Request(XTND_CMD_FILE_TYPE), path.c_str(), &flags));
    EXPECT_NE(0u, flags & XTND_FLAG_FULL_COLOR);
    HostPicture picture;
    uint32_t options = 0;
    ASSERT_EQ(1, Read(path, picture, options));
    ASSERT_EQ(24u, picture.record.bitsPerPixel);
    ASSERT_EQ(24u, picture.record.width);
    for (const HostPicture* p : {&picture, &preview}) {
      if (p->record.width != 24) continue;  // a preview at another scale is not compared
      int worst = 0;
      for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 24 * 3; ++x)
          worst = std::max(worst, std::abs(int(p->pixels[y * p->record.rowBytes + x]) - int(ref[(y * 24) * 3 + x])));
      EXPECT_LE(worst, 2) << (p == &picture ? "read" : "preview");
    }
  }
}

// A host whose allocation callback throws gets a failed command with the memory or read
// code, never the exception back through the C entry.
TEST_F(JpegEntry, ThrowingAllocationFailsTheCommand) {
  suitetest::TempFolder dir;
  ExpectThrowingAllocationFailsRead(WritePhoto(dir));
}

}  // namespace

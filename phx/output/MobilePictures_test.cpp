// Pictures for mobile phones: sizes fitted (never enlarged, at least one pixel), written
// sizes counted in started tenths of a kilobyte, and each format written through the
// program's plug-ins as its terminal wants it: a 94 x 70 GIF of 256 colours, a 1-bit BMP,
// a GIF of the four fixed greys, a PNG that keeps an 8-bit photo's own palette, a JPEG in
// full colour; the same input and output file, an existing file and an oversized result
// ask or tell. With MOBILE_SAMPLES set the files are kept there for ImageMagick.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/output/MobilePictures.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/testing/SuiteTest.h"

namespace {

TEST(MobileSizes, FittedAndCounted) {
  struct Fit {
    int32_t w, h, maxW, maxH, wantW, wantH;
  } const fits[] = {
      {1600, 1200, 94, 72, 94, 70},  // 1200 * 94 / 1600 = 70.5
      {50, 40, 94, 72, 50, 40},      // never enlarged
      {1, 1000, 94, 72, 1, 72},      // at least one pixel wide
      {1000, 1, 94, 72, 94, 1},
      {3000, 4000, 192, 130, 97, 130},
  };
  for (const Fit& f : fits) {
    int32_t w = f.w, h = f.h;
    FitMobileSize(w, h, f.maxW, f.maxH);
    EXPECT_EQ(f.wantW, w) << f.w << "x" << f.h;
    EXPECT_EQ(f.wantH, h) << f.w << "x" << f.h;
  }
  struct Size {
    uint64_t bytes;
    int32_t k, t;
  } const sizes[] = {{4700, 4, 7}, {5120, 5, 0}, {5121, 5, 1}, {5021, 5, 0}, {4596, 4, 5}, {4597, 4, 6}, {0, 0, 0}};
  for (const Size& s : sizes) {
    int32_t k = -1, t = -1;
    KilobytesAndTenths(s.bytes, k, t);
    EXPECT_EQ(s.k, k) << s.bytes;
    EXPECT_EQ(s.t, t) << s.bytes;
  }
  MobileRecord limit{};
  limit.limitKilobytes = 4;
  limit.limitTenths = 5;
  EXPECT_TRUE(WithinMobileLimit(4, 5, limit));
  EXPECT_FALSE(WithinMobileLimit(4, 6, limit));
  EXPECT_FALSE(WithinMobileLimit(5, 0, limit));
  EXPECT_TRUE(WithinMobileLimit(3, 9, limit));
  // The tables' edges.
  EXPECT_STREQ("PNG(256色)", MobileFormatName(5));
  EXPECT_EQ(0x83001u, MobileFormatOption(5));
  EXPECT_EQ(nullptr, MobileFormatName(7));
  EXPECT_EQ(0u, MobileFormatOption(-1));
  MobileRecord first{};
  ASSERT_TRUE(MobileTerminalDefaults(0, first));
  EXPECT_EQ(2, first.format);
  EXPECT_EQ(94, first.width);
  EXPECT_EQ(72, first.height);
  EXPECT_FALSE(MobileTerminalDefaults(-1, first));
}

// The size limit field takes 1.0 to 99.9: what can be typed, what is whole, and the arrow
// keys' steps held at the ends.
TEST(MobileSizes, TheLimitFieldsRange) {
  FileSizeValidator v(10, 999);
  struct Typed {
    const char* text;
    bool input, whole;
  } const typed[] = {
      {"4.5", true, true}, {"99.9", true, true}, {"", true, false}, {"0.5", false, false},
      {"100", false, false}, {"4.67", true, true}, {"4,5", false, false}, {"1", true, true},
  };
  for (const Typed& t : typed) {
    std::string text = t.text;
    EXPECT_EQ(t.input, v.IsValidInput(&text[0], false)) << t.text;
    EXPECT_EQ(t.whole, v.IsValid(t.text)) << t.text;
  }
  std::string text = "99.9";
  EXPECT_EQ(0, v.Adjust(text, 1));
  EXPECT_EQ("99.9", text);
  text = "4.6";
  EXPECT_EQ(1, v.Adjust(text, 1));
  EXPECT_EQ("4.7", text);
  text = "1.0";
  EXPECT_EQ(0, v.Adjust(text, -1));
  EXPECT_EQ("1.0", text);
}

std::vector<std::string> gBoxes;
int gAnswer = IDYES;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return gAnswer;
}

uint32_t Gradient(int x, int y) { return uint32_t(((x * 255 / 1600) << 16) | ((y * 255 / 1200) << 8) | ((x + y) & 255)); }

class MobilePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    link.title = "試験";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&RecordBox);
    gBoxes.clear();
    gAnswer = IDYES;
    const char* samples = std::getenv("MOBILE_SAMPLES");
    out = samples ? samples : place.place.Folder("携帯");
    photos = place.place.Folder("写真");
    catalogtest::WriteBmp24(photos + "\\photo.bmp", 1600, 1200, Gradient);
    // An 8-bit photo with a palette of its own: 200 x 150 in 200 colours.
    ImageRecord palette;
    ClearImage(palette);
    palette.bits = 8;
    palette.width = 200;
    palette.height = 150;
    palette.rowBytes = RowBytes(200, 8);
    palette.pixelBytes = palette.rowBytes * 150;
    palette.paletteCount = 256;
    AllocImage(palette);
    for (int i = 0; i < 256; ++i) palette.palette[i] = {uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) palette.pixels[y * palette.rowBytes + x] = uint8_t(x);
    uint32_t options = 0;
    WriteImageFileEx(*place.formats, (photos + "\\palette.bmp").c_str(), nullptr, palette, &options, 0, nullptr, nullptr);
    FreeImage(palette);
    ::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(), (photos + "\\camera.jpg").c_str(), FALSE);
    album = place.catalog.NewFolderAlbum("写真", photos.c_str(), nullptr);
    album->LoadItems();
  }
  void TearDown() override {
    album->DeleteAllItems();
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  MobileRecord Settings(int terminal, int format = -1) {
    MobileRecord r{};
    r.terminal = terminal;
    MobileTerminalDefaults(terminal, r);
    if (format >= 0) r.format = format;
    std::strcpy(r.outputFolder, out.c_str());
    return r;
  }
  ImageRecord ReadBack(const std::string& path) {
    ImageRecord image;
    ClearImage(image);
    ReadImageFile(*place.formats, path.c_str(), nullptr, image, 0, nullptr, nullptr);
    return image;
  }

  windowstest::AlbumPlace place;
  PhxAppLink link;
  std::string out, photos;
  PhxCategory* album = nullptr;
};

TEST_F(MobilePictures, EachFormatIsWrittenAsItsTerminalWantsIt) {
  PhxItemInfo* photo = album->FindEntryByName("photo.bmp");
  PhxItemInfo* own = album->FindEntryByName("palette.bmp");
  PhxItemInfo* camera = album->FindEntryByName("camera.jpg");
  ASSERT_TRUE(photo && own && camera);
  struct Case {
    const char* name;
    PhxItemInfo* entry;
    int terminal, format;
    const char* file;
    int bits, width, height;
  } const cases[] = {
      {"iﾓｰﾄﾞ/ｶﾗｰ", photo, 1, -1, "photo.gif", 8, 94, 70},
      {"BMP(ﾓﾉｸﾛ)", photo, 2, -1, "photo.bmp", 1, 96, 72},
      {"GIF(4階調)", photo, 0, 3, "photo.gif", 8, 94, 70},
      {"PNG(256色)", own, 3, -1, "palette.png", 8, 96, 72},
      {"PNG(256色) of a camera photo", camera, 3, -1, "camera.png", 8, -1, -1},
      {"JPEG", photo, 1, 6, "photo.jpg", 24, 94, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = out + "\\" + c.file;
    ::DeleteFileA(path.c_str());
    gBoxes.clear();
    const MobileRecord settings = Settings(c.terminal, c.format);
    EXPECT_EQ(path, MobileOutputPath(settings, *c.entry));
    ConvertEntryForMobile(settings, *c.entry);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path.c_str()));
    ImageRecord image = ReadBack(path);
    if (c.width > 0) EXPECT_EQ(c.width, image.width);
    if (c.height > 0) EXPECT_EQ(c.height, image.height);
    if (c.bits == 1) {
      EXPECT_EQ(1, image.bits);
    } else if (c.bits == 24) {
      EXPECT_EQ(24, image.bits);
    } else {
      ASSERT_EQ(8, image.bits);
    }
    // A PNG is packed: under a third of its rows' bytes.
    if (std::strstr(c.file, ".png"))
      EXPECT_LT(catalogtest::Bytes(path).size() * 3, size_t(image.rowBytes) * image.height) << catalogtest::Bytes(path).size();
    if (c.format == 3) {
      // Only the four fixed greys are used.
      const std::set<int> greys{0, 96, 192, 255};
      std::set<int> used;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) used.insert(image.pixels[y * image.rowBytes + x]);
      for (int i : used) {
        const PaletteEntry& e = image.palette[i];
        EXPECT_TRUE(greys.count(e.red) && e.red == e.green && e.green == e.blue) << int(e.red) << "," << int(e.green);
      }
    }
    if (c.entry == own) {
      // The photo's own palette, only resized.
      for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(i, image.palette[i].red) << i;
        EXPECT_EQ(255 - i, image.palette[i].green) << i;
      }
    }
    FreeImage(image);
  }
}

TEST_F(MobilePictures, QuestionsAndWarnings) {
  PhxItemInfo* photo = album->FindEntryByName("photo.bmp");
  ASSERT_NE(nullptr, photo);
  // The output file is the photo itself: 15101 and nothing written.
  MobileRecord same = Settings(2);
  std::strcpy(same.outputFolder, photos.c_str());
  const uint64_t before = catalogtest::Bytes(photos + "\\photo.bmp").size();
  ConvertEntryForMobile(same, *photo);
  ASSERT_EQ(1u, gBoxes.size()) << MobileOutputPath(same, *photo) << " " << photo->GetFullPath();
  EXPECT_EQ("送り側と受け側のファイル名が同じです", gBoxes[0]);
  EXPECT_EQ(before, catalogtest::Bytes(photos + "\\photo.bmp").size());

  // An existing file answered No stays; a JPEG over a tiny limit is written and warned about.
  MobileRecord jpeg = Settings(1, 6);
  jpeg.limitKilobytes = 1;
  jpeg.limitTenths = 0;
  const std::string path = out + "\\photo.jpg";
  suitetest::WriteAll(path, "old", 3);
  gBoxes.clear();
  gAnswer = IDNO;
  ConvertEntryForMobile(jpeg, *photo);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("同名のﾌｧｲﾙが存在しています。上書きしますか？", gBoxes[0]);
  EXPECT_EQ(3u, catalogtest::Bytes(path).size());
  gBoxes.clear();
  gAnswer = IDYES;
  ConvertEntryForMobile(jpeg, *photo);
  ASSERT_EQ(2u, gBoxes.size());
  int32_t k = 0, t = 0;
  KilobytesAndTenths(catalogtest::Bytes(path).size(), k, t);
  char want[300];
  std::snprintf(want, sizeof want,
                "変換後のファイルサイズは%d.%dキロバイトです。\n上限に設定している値の1.0キロバイトを超えています。\n\n"
                "お使いの携帯端末で読み込めない場合があります。",
                k, t);
  EXPECT_EQ(want, gBoxes[1]);
}

}  // namespace

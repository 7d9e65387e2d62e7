// The JPEG plug-in through the album program's host: pictures against djpeg's output,
// resolutions, information, previews, Exif, writing, and damaged files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "albumconverters/ExifInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/testing/ImagingTestSupport.h"
#include "plugins/jpegxtd/testing/LibraryJpeg.h"
#include "albumpicture/XTDImage.h"
#include "albumconverters/XTDList.h"
#include "platform/testing/SuiteTest.h"

using namespace imagingtest;

namespace {

class JpegXtdTest : public ::testing::Test {
 protected:
  static XTDListSetup ListSetup() {
    XTDListSetup s;
    s.programFolder = suitetest::ProgramFolder();
    return s;
  }
  JpegXtdTest() : list(ListSetup()) {}
  int MessageOfRead(const std::string& path) {
    ImageRecord r;
    try {
      ReadImageFile(list, path.c_str(), nullptr, r, 0, nullptr, nullptr);
      FreeImage(r);
    } catch (const ImagingError& e) {
      EXPECT_EQ(r.pixels, nullptr);
      return e.MessageId();
    } catch (const ImagingCancel&) {
      return -1;
    }
    return 0;
  }
  suitetest::TempFolder temp{"表ソ"};
  XTDList list;
};

}  // namespace

TEST_F(JpegXtdTest, OffersOneFormatWithItsExtensions) {
  XTDProc* jpg = list.FindByName("JPG");
  ASSERT_NE(jpg, nullptr);
  EXPECT_EQ(jpg->Extensions(), (std::vector<std::string>{".JPG", ".JPEG", ".JPE"}));
  EXPECT_TRUE(list.CanRead("photo.jpeg"));
  EXPECT_TRUE(list.CanWrite("C:\\表\\photo.JPG"));
  EXPECT_EQ(list.FormatTextOfFile("a.jpg"), "JPEGﾌｧｲﾙ");
  EXPECT_EQ(jpg->Info().flags, XTND_FLAG_GREY | XTND_FLAG_FULL_COLOR | XTND_FLAG_EXIF |
                                   XTND_KIND_BITMAP);
}

TEST_F(JpegXtdTest, PicturesMatchTheReferenceDecoder) {
  struct Case {
    const char* jpeg;
    const char* reference;
    int bits;
    uint32_t dpi;
    uint32_t quality;  // what the fixture was written with
  } cases[] = {{"colour.jpg", "colour.ppm", 24, 300, 90},
               {"progressive.jpg", "progressive.ppm", 24, 0, 85},
               {"restart.jpg", "restart.ppm", 24, 0, 90},
               {"separate.jpg", "separate.ppm", 24, 0, 90},
               {"grey.jpg", "grey.pgm", 8, 300, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpeg);
    Pnm ref = ReadPnm(c.reference);
    ASSERT_GT(ref.width, 0);
    uint32_t options = 99;
    ImageRecord r;
    ReadImageFileEx(list, Fixture(c.jpeg).c_str(), nullptr, r, &options, 0, nullptr, nullptr);
    EXPECT_EQ(r.width, ref.width);
    EXPECT_EQ(r.height, ref.height);
    EXPECT_EQ(r.bits, c.bits);
    EXPECT_EQ(r.rowBytes, c.bits == 24 ? 100 : 36);
    if (c.bits == 8) {
      EXPECT_TRUE(r.flags & kImageGrey);
      EXPECT_EQ(r.palette[200].green, 200);
    }
    EXPECT_LE(MaxDifference(r, ref), 2);
    EXPECT_EQ(options, c.quality);  // the file's setting comes back in the options word
    FreeImage(r);
    XTNDPicture info = {};
    list.ReadInfo(Fixture(c.jpeg).c_str(), &info);
    EXPECT_EQ(info.xResolution, c.dpi ? c.dpi : 180u);  // 0 reads as 180
  }
}

TEST_F(JpegXtdTest, ResolutionFromJfifOrExifAndTitleFromComment) {
  struct Case {
    const char* jpeg;
    uint32_t dpi;
  } cases[] = {{"colour.jpg", 300}, {"grey.jpg", 300}, {"camera6.jpg", 72}, {"camera8.jpg", 254}};
  for (const Case& c : cases) {
    XTNDPicture info = {};
    list.ReadInfo(Fixture(c.jpeg).c_str(), &info);
    EXPECT_EQ(info.xResolution, c.dpi) << c.jpeg;
    EXPECT_EQ(info.yResolution, c.dpi) << c.jpeg;
  }
  char title[64] = {};
  ImageRecord r;
  ReadImageFile(list, Fixture("colour.jpg").c_str(), title, r, 0, nullptr, nullptr);
  EXPECT_STREQ(title, "PHX test photo");
  FreeImage(r);
}

TEST_F(JpegXtdTest, InformationAndFileType) {
  XTNDPicture info = {};
  list.ReadInfo(Fixture("colour.jpg").c_str(), &info);
  EXPECT_EQ(info.width, 33u);
  EXPECT_EQ(info.height, 20u);
  EXPECT_EQ(info.colorType, XTND_COLOR_FULL);
  EXPECT_EQ(info.bitsPerPixel, 24u);
  EXPECT_EQ(info.paletteEntries, 0x1000000u);
  EXPECT_EQ(info.rowBytes, 100u);
  list.ReadInfo(Fixture("grey.jpg").c_str(), &info);
  EXPECT_EQ(info.colorType, XTND_COLOR_GREY);
  EXPECT_EQ(info.paletteEntries, 256u);
  EXPECT_EQ(list.FileTypeFlags(Fixture("camera6.jpg").c_str()),
            XTND_KIND_BITMAP | XTND_FLAG_FULL_COLOR | XTND_FLAG_EXIF);
  EXPECT_EQ(list.FileTypeFlags(Fixture("grey.jpg").c_str()), XTND_KIND_BITMAP | XTND_FLAG_GREY);
}

TEST_F(JpegXtdTest, RefusedAndDamagedFilesGiveMessages) {
  std::vector<unsigned char> good = suitetest::ReadAll(Fixture("colour.jpg"));
  ASSERT_GT(good.size(), 400u);
  auto write = [&](const char* name, std::vector<unsigned char> bytes) {
    std::string path = temp.File(name);
    suitetest::WriteAll(path, bytes.data(), bytes.size());
    return path;
  };
  std::vector<unsigned char> half(good.begin(), good.begin() + good.size() / 2);
  std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 20);
  std::vector<unsigned char> garbage(500, 0x5A);
  std::vector<unsigned char> badSof = good;
  // A frame header that claims a picture of 65280 x 65280.
  for (size_t i = 0; i + 9 < badSof.size(); ++i)
    if (badSof[i] == 0xFF && badSof[i + 1] == 0xC0) {
      badSof[i + 5] = badSof[i + 7] = 0xFF;
      badSof[i + 6] = badSof[i + 8] = 0x00;
      break;
    }
  std::vector<unsigned char> twelveBits = good;
  // A frame header of 12-bit samples, which the plug-in does not decode.
  for (size_t i = 0; i + 4 < twelveBits.size(); ++i)
    if (twelveBits[i] == 0xFF && twelveBits[i + 1] == 0xC0) {
      twelveBits[i + 4] = 12;
      break;
    }
  std::vector<unsigned char> scrambled = good;
  for (size_t i = good.size() / 2; i < good.size() - 2; i += 3) scrambled[i] ^= 0xA5;
  struct Case {
    std::string path;
    int message;
  } cases[] = {
      {write("twelve.jpg", twelveBits), 12005},  // unsupported kind of JPEG
      {write("half.jpg", half), 12001},       // data end early
      {write("head.jpg", headerOnly), 12001},
      {write("empty.jpg", {}), 12006},        // not a JPEG file
      {write("garbage.jpg", garbage), 12006},
      {write("huge.jpg", badSof), 12004},     // more than memory allows
      {temp.File("missing.jpg"), 12007},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOfRead(c.path), c.message) << c.path;
  // Scrambled data: an error or a picture, never a crash.
  const int scrambledResult = MessageOfRead(write("scrambled.jpg", scrambled));
  EXPECT_TRUE(scrambledResult == 0 || scrambledResult == 12001) << scrambledResult;
  XTNDPicture info = {};
  EXPECT_THROW(list.ReadInfo(write("twelve.jpg", twelveBits).c_str(), &info), ImagingError);
  // A four-colour photo for print is a colour picture.
  EXPECT_EQ(MessageOfRead(Fixture("cmyk.jpg")), 0);
  EXPECT_NO_THROW(list.ReadInfo(Fixture("cmyk.jpg").c_str(), &info));
  EXPECT_EQ(info.colorType, XTND_COLOR_FULL);
  EXPECT_EQ(info.bitsPerPixel, 24u);
  // Only the end marker missing: the picture is whole.
  std::vector<unsigned char> noEnd(good.begin(), good.end() - 2);
  ImageRecord r;
  ReadImageFile(list, write("noend.jpg", noEnd).c_str(), nullptr, r, 0, nullptr, nullptr);
  EXPECT_LE(MaxDifference(r, ReadPnm("colour.ppm")), 2);
  FreeImage(r);
}

TEST_F(JpegXtdTest, WritesWithQualityAndReadsBack) {
  ImageRecord src = MakeImage(64, 48, 24);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = src.pixels + size_t(y) * src.rowBytes + x * 3;
      p[0] = uint8_t(x * 4);
      p[1] = uint8_t(y * 5);
      p[2] = uint8_t(255 - x * 2);
    }
  const std::string low = temp.File("low.jpg"), high = temp.File("写真.jpg");
  uint32_t options = 20;
  WriteImageFileEx(list, low.c_str(), nullptr, src, &options, 0, nullptr, nullptr);
  EXPECT_EQ(options, 20u);
  options = 0;  // the format's default
  WriteImageFileEx(list, high.c_str(), nullptr, src, &options, 0, nullptr, nullptr);
  EXPECT_EQ(options, 85u);
  const uint32_t dpi[2] = {200, 200};
  const std::string withDpi = temp.File("dpi.jpg");
  WriteImageWithOptionEx(list, withDpi.c_str(), nullptr, src, dpi, 95, nullptr);
  EXPECT_LT(suitetest::ReadAll(low).size(), suitetest::ReadAll(high).size());
  // Reading gives back the quality each file was written with, so that saving the picture
  // again with the options word read keeps it.
  for (const auto& [path, quality] :
       {std::pair<std::string, uint32_t>{low, 20}, {high, 85}, {withDpi, 95}}) {
    SCOPED_TRACE(path);
    uint32_t read = 0;
    ImageRecord again;
    ReadImageFileEx(list, path.c_str(), nullptr, again, &read, 0, nullptr, nullptr);
    EXPECT_EQ(read, quality);
    FreeImage(again);
  }
  XTNDPicture info = {};
  list.ReadInfo(withDpi.c_str(), &info);
  EXPECT_EQ(info.xResolution, 200u);
  ImageRecord back;
  ReadImageFile(list, high.c_str(), nullptr, back, 0, nullptr, nullptr);
  ASSERT_EQ(back.width, 64);
  long total = 0;
  for (int y = 0; y < 48; ++y)
    for (int i = 0; i < 64 * 3; ++i)
      total += std::abs(back.pixels[size_t(y) * back.rowBytes + i] -
                        src.pixels[size_t(y) * src.rowBytes + i]);
  EXPECT_LT(total / (64 * 48 * 3), 4);
  FreeImage(back);
  // Grey pictures stay grey.
  ImageRecord grey = MakeImage(10, 10, 8, 0, kImageGrey);
  std::memset(grey.pixels, 77, size_t(grey.pixelBytes));
  const std::string greyPath = temp.File("g.jpg");
  WriteImageFile(list, greyPath.c_str(), nullptr, grey, 0, nullptr, nullptr);
  ReadImageFile(list, greyPath.c_str(), nullptr, back, 0, nullptr, nullptr);
  EXPECT_EQ(back.bits, 8);
  EXPECT_NEAR(back.pixels[5 * back.rowBytes + 5], 77, 1);
  FreeImage(back);
  FreeImage(grey);
  FreeImage(src);
}

TEST_F(JpegXtdTest, PreviewDecodesAtReducedScaleForSmallBoxes) {
  ImageRecord big = MakeImage(400, 300, 24);
  std::memset(big.pixels, 128, size_t(big.pixelBytes));
  const std::string path = temp.File("big.jpg");
  WriteImageFile(list, path.c_str(), nullptr, big, 0, nullptr, nullptr);
  FreeImage(big);
  struct Case {
    uint32_t box;
    uint32_t decodedWidth;  // what the plug-in hands over
    int fittedWidth, fittedHeight;
  } cases[] = {{40, 50, 40, 30}, {144, 200, 144, 108}, {300, 400, 300, 225}, {0, 400, 4, 3}};
  for (const Case& c : cases) {
    XTDImage image;
    image.Picture().width = c.box;
    image.Picture().height = c.box;
    list.ReadPreview(path.c_str(), image);
    EXPECT_EQ(image.Picture().width, c.decodedWidth) << c.box;
    ImageRecord r;
    ReadImageFitted(list, path.c_str(), r, c.box, c.box);
    EXPECT_EQ(r.width, c.fittedWidth) << c.box;
    EXPECT_EQ(r.height, c.fittedHeight) << c.box;
    FreeImage(r);
  }
}

TEST_F(JpegXtdTest, ExifItemsOfCameraPhotos) {
  ExifInfo info;
  list.ReadExifInfo(Fixture("camera6.jpg").c_str(), info);
  EXPECT_EQ(info.date, 2001u << 16 | 2u << 8 | 3u);
  EXPECT_EQ(info.time, 4u << 24 | 5u << 16 | 6u << 8);
  ASSERT_NE(info.text, nullptr);
  EXPECT_STREQ(info.text,
               "向き\t右90度回転\r撮影日\t2001/02/03 04:05:06\r機種\tPHX Camera 1\r"
               "露出時間\t1/125 秒\rＦ\tF2.8\r露出\tノーマルプログラム\r"
               "ＩＳＯスピードレート\t200\rシャッタースピード\t1/125 秒\r絞り値\tF2.8\r"
               "露光補正\t-0.3 EV\rレンズ最小Ｆ値\tF2.0\r距離\t1.50 m\r測光\t分割測光\r"
               "光源\t昼光\rフラッシュ\t発光\rレンズ焦点距離\t6.3 mm");
  PhxExifItems items(info.text);
  ASSERT_EQ(items.Count(), 16);  // every known item but the compression mode
  for (int i = 0; i < items.Count(); ++i) EXPECT_NE(items.At(i).flag, 0u) << i;
  struct Case {
    const char* jpeg;
    const char* orientation;
  } cases[] = {{"camera3.jpg", "向き\t180度回転"}, {"camera8.jpg", "向き\t左90度回転"}};
  for (const Case& c : cases) {
    info.Reset();
    list.ReadExifInfo(Fixture(c.jpeg).c_str(), info);
    ASSERT_NE(info.text, nullptr);
    EXPECT_STREQ(info.text, c.orientation);
    EXPECT_EQ(info.date, 0u);
  }
  info.Reset();
  list.ReadExifInfo(Fixture("colour.jpg").c_str(), info);  // no Exif segment
  EXPECT_EQ(info.text, nullptr);
}

namespace {

void WritePnm(const std::string& path, const ImageRecord& r) {
  const bool colour = r.bits == 24 || (r.bits <= 8 && !(r.flags & kImageGrey));
  std::string data = std::string(colour ? "P6\n" : "P5\n") + std::to_string(r.width) + " " +
                     std::to_string(r.height) + "\n255\n";
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const unsigned char* row = r.pixels + size_t(y) * r.rowBytes;
      if (r.bits == 24) {
        data += char(row[x * 3 + 2]);
        data += char(row[x * 3 + 1]);
        data += char(row[x * 3]);
      } else {
        const int i = r.bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
        if (colour) {
          data += char(r.palette[i].red);
          data += char(r.palette[i].green);
          data += char(r.palette[i].blue);
        } else {
          data += char(i);
        }
      }
    }
  suitetest::WriteAll(path, data.data(), data.size());
}

}  // namespace

// Writes a picture of each depth through the plug-in, with the picture itself beside it.
// A check outside Wine (check-written-files.sh) opens them with ImageMagick; here they are
// read back through the plug-in.
TEST_F(JpegXtdTest, WritesEveryDepth) {
  const char* folderEnv = std::getenv("JPEGXTD_SAMPLES");
  const std::string folder = folderEnv ? folderEnv : temp.Path();
  struct Case {
    const char* name;
    int bits;
    uint32_t flags;
    int colours;
  } cases[] = {{"full", 24, 0, 0}, {"grey", 8, kImageGrey, 256}, {"palette", 8, 0, 16},
               {"mono", 1, 0, 2}};
  for (const Case& c : cases) {
    ImageRecord r = MakeImage(48, 32, c.bits, c.colours, c.flags);
    for (int i = 0; i < PaletteSize(r) && r.bits <= 8; ++i)
      r.palette[i] = c.flags ? PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)}
                             : PaletteEntry{uint8_t(i), uint8_t(i * 17), uint8_t(255 - i * 13),
                                            uint8_t(i * 40)};
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.rowBytes; ++x) {
        uint8_t v = uint8_t(x / 4 + y * 3);
        if (c.bits == 1) v = (y / 8) % 2 ? 0xF0 : 0x0F;  // blocks of 4 x 8 pixels
        if (c.colours == 16) v = uint8_t((x / 8 + y / 8) % 16);
        r.pixels[size_t(y) * r.rowBytes + x] = v;
      }
    const std::string jpeg = folder + "\\" + c.name + ".jpg";
    uint32_t quality = 95;
    WriteImageFileEx(list, jpeg.c_str(), nullptr, r, &quality, 0, nullptr, nullptr);
    WritePnm(folder + "\\" + c.name + (c.flags ? ".pgm" : ".ppm"), r);
    ImageRecord back;
    ReadImageFile(list, jpeg.c_str(), nullptr, back, 0, nullptr, nullptr);
    EXPECT_EQ(back.width, 48);
    EXPECT_EQ(back.bits, c.flags ? 8 : 24) << c.name;
    FreeImage(back);
    FreeImage(r);
  }
}

namespace {

// Answers the plug-in's quality dialog from another thread: types each text in turn and
// presses the button, polling for the dialog (and for its staying open after a refusal).
// A refused value is told in a message box over the dialog: its text is kept and the box
// closed before the next step.
class QualityDialogDriver {
 public:
  struct Step {
    const char* text;
    int button;
  };
  explicit QualityDialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
    thread_ = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
  }
  ~QualityDialogDriver() {
    WaitForSingleObject(thread_, 20000);
    CloseHandle(thread_);
  }
  int Answered() const { return answered_; }
  HANDLE Thread() const { return thread_; }
  // The text of the box each step brought up, "" for none.
  const std::vector<std::string>& Told() const { return told_; }

 private:
  struct BoxSearch {
    HWND dialog;
    HWND box;
  };
  static BOOL CALLBACK FindBox(HWND window, LPARAM search) {
    auto* s = reinterpret_cast<BoxSearch*>(search);
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") != 0 || GetWindow(window, GW_OWNER) != s->dialog || !IsWindowVisible(window))
      return TRUE;
    s->box = window;
    return FALSE;
  }
  // The message box the dialog shows over itself, waited for up to two seconds or until
  // the dialog has ended.
  static HWND BoxOver(HWND dialog) {
    BoxSearch search{dialog, nullptr};
    for (int i = 0; i < 200 && !search.box && IsWindow(dialog); ++i) {
      EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), &FindBox, reinterpret_cast<LPARAM>(&search));
      if (!search.box) Sleep(10);
    }
    return search.box;
  }
  // The dialog with its quality field: a message box over it bears the same caption.
  static HWND QualityDialog() {
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "#32770", "JPEG 保存オプション")) != nullptr;)
      if (GetDlgItem(w, 1000)) return w;
    return nullptr;
  }
  static DWORD WINAPI Run(void* self) {
    auto* d = static_cast<QualityDialogDriver*>(self);
    for (const Step& step : d->steps_) {
      HWND dialog = nullptr;
      // Visible only once the dialog has set its fields up, and enabled once no box is over it.
      for (int i = 0; i < 500 && !dialog; ++i) {
        dialog = QualityDialog();
        if (dialog && (!IsWindowVisible(dialog) || !IsWindowEnabled(dialog))) dialog = nullptr;
        if (!dialog) Sleep(10);
      }
      if (!dialog) return 1;
      SetDlgItemTextA(dialog, 1000, step.text);
      // Posted: a refusal holds the dialog's thread in its message box.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.button, BN_CLICKED), 0);
      ++d->answered_;
      std::string told;
      if (step.button == IDOK) {
        if (HWND box = BoxOver(dialog)) {
          char text[256] = {};
          GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
          told = text;
          PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
      }
      d->told_.push_back(told);
    }
    return 0;
  }
  std::vector<Step> steps_;
  HANDLE thread_;
  volatile int answered_ = 0;
  std::vector<std::string> told_;
};

}  // namespace

TEST_F(JpegXtdTest, QualityDialog) {
  const int jpg = list.IndexOfFile("a.jpg");
  ASSERT_GE(jpg, 0);
  uint32_t options = 0;
  {
    // 500 and 0 are refused with the range, and the dialog stays; 33 is taken.
    QualityDialogDriver driver({{"500", IDOK}, {"0", IDOK}, {"33", IDOK}});
    EXPECT_TRUE(list.WriteOptionsDialog(jpg, &options, nullptr));
    WaitForSingleObject(driver.Thread(), 20000);
    const std::string range = "1 から 100 までの値を入力してください。";
    EXPECT_EQ(driver.Told(), (std::vector<std::string>{range, range, ""}));
  }
  EXPECT_EQ(options, 33u);
  {
    QualityDialogDriver driver({{"70", IDCANCEL}});
    EXPECT_FALSE(list.WriteOptionsDialog(jpg, &options, nullptr));
  }
  EXPECT_EQ(options, 33u);
  // Writing with option 1 asks first; a cancellation writes nothing and shows nothing.
  ImageRecord r = MakeImage(8, 8, 24);
  std::memset(r.pixels, 100, size_t(r.pixelBytes));
  const std::string path = temp.File("asked.jpg");
  {
    QualityDialogDriver driver({{"40", IDOK}});
    options = 0;
    WriteImageFileEx(list, path.c_str(), nullptr, r, &options, 1, nullptr, nullptr);
  }
  EXPECT_EQ(options, 40u);
  const std::string cancelled = temp.File("cancelled.jpg");
  {
    QualityDialogDriver driver({{"40", IDCANCEL}});
    EXPECT_THROW(WriteImageFileEx(list, cancelled.c_str(), nullptr, r, &options, 1, nullptr, nullptr),
                 ImagingCancel);
  }
  EXPECT_EQ(GetFileAttributesA(cancelled.c_str()), INVALID_FILE_ATTRIBUTES);
  FreeImage(r);
}

// Damage anywhere in a file ends in a picture or in a message, never in a crash.
TEST_F(JpegXtdTest, EveryDamagedByteIsSurvived) {
  for (const char* name : {"colour.jpg", "progressive.jpg", "camera6.jpg"}) {
    const std::vector<unsigned char> good = FixtureBytes(name);
    const std::string path = temp.File("damaged.jpg");
    for (size_t i = 0; i < good.size(); i += 5) {
      std::vector<unsigned char> bad = good;
      bad[i] ^= 0xFF;
      suitetest::WriteAll(path, bad.data(), bad.size());
      const int message = MessageOfRead(path);
      ASSERT_TRUE(message == 0 || (message >= 12001 && message <= 12008)) << name << " @" << i;
      ExifInfo info;
      try {
        list.ReadExifInfo(path.c_str(), info);
      } catch (const ImagingError&) {
      }
    }
  }
}

namespace {

// A photo of `width` x `height` with a fine texture (as photos compress), written through
// the plug-in at quality 95: some hundred kilobytes, more than one read of the plug-in's.
std::vector<unsigned char> TexturedPhoto(XTDList& list, const std::string& path, int width,
                                         int height, uint32_t seed) {
  ImageRecord r = MakeImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = r.pixels + size_t(y) * r.rowBytes;
    for (int x = 0; x < width * 3; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[x] = uint8_t((x / 3) * 255 / width + (seed >> 26) * 3);
    }
  }
  uint32_t quality = 95;
  WriteImageFileEx(list, path.c_str(), nullptr, r, &quality, 0, nullptr, nullptr);
  FreeImage(r);
  return suitetest::ReadAll(path);
}

// The rows libjpeg itself decodes from the bytes in memory, at 1/scale of the size.
std::vector<unsigned char> LibraryRows(const std::vector<unsigned char>& bytes, int& width,
                                       int& height, int scale = 1) {
  std::vector<unsigned char> rows;
  libraryjpeg::DecodeBgr(bytes, scale, rows, width, height);
  return rows;
}

// Whether the record holds exactly those rows.
bool SameRows(const ImageRecord& r, const std::vector<unsigned char>& rows, int width, int height) {
  return r.pixels && r.bits == 24 && r.width == width && r.height == height &&
         size_t(r.pixelBytes) == rows.size() && std::memcmp(r.pixels, rows.data(), rows.size()) == 0;
}

}  // namespace

// Photos larger than the plug-in's first read: each reads to the very rows the library
// decodes from the same bytes, however photos of other sizes, cut ones and whole ones,
// came before it; one cut in its data fails as a read failure (it is not completed from an
// earlier photo's bytes), one missing only its end marker reads whole.
TEST_F(JpegXtdTest, LargePhotosReadToTheLibrarysRows) {
  const std::string bigPath = temp.File("big.jpg"), smallPath = temp.File("small.jpg");
  const std::vector<unsigned char> big = TexturedPhoto(list, bigPath, 800, 600, 7);
  const std::vector<unsigned char> small = TexturedPhoto(list, smallPath, 400, 300, 99);
  ASSERT_GT(big.size(), 256u * 1024);
  ASSERT_GT(small.size(), 96u * 1024);
  int bw = 0, bh = 0, sw = 0, sh = 0;
  const std::vector<unsigned char> bigRows = LibraryRows(big, bw, bh);
  const std::vector<unsigned char> smallRows = LibraryRows(small, sw, sh);
  ASSERT_EQ(bw, 800);
  ASSERT_EQ(sw, 400);
  auto readMatches = [&](const std::string& path, const std::vector<unsigned char>& rows, int w, int h) {
    ImageRecord r;
    ReadImageFile(list, path.c_str(), nullptr, r, 0, nullptr, nullptr);
    const bool same = SameRows(r, rows, w, h);
    FreeImage(r);
    return same;
  };
  EXPECT_TRUE(readMatches(bigPath, bigRows, bw, bh));
  EXPECT_TRUE(readMatches(smallPath, smallRows, sw, sh));
  EXPECT_TRUE(readMatches(bigPath, bigRows, bw, bh));
  // Cut three quarters in: the data end long before the picture does.
  const std::string cut = temp.File("cut.jpg");
  suitetest::WriteAll(cut, big.data(), big.size() * 3 / 4);
  EXPECT_EQ(MessageOfRead(cut), 12001);
  EXPECT_EQ(MessageOfRead(cut), 12001);
  // Cut just after the first read's worth of bytes.
  suitetest::WriteAll(cut, big.data(), 64 * 1024 + 100);
  EXPECT_EQ(MessageOfRead(cut), 12001);
  EXPECT_TRUE(readMatches(smallPath, smallRows, sw, sh));
  const std::string noEnd = temp.File("noend.jpg");
  suitetest::WriteAll(noEnd, big.data(), big.size() - 2);
  EXPECT_TRUE(readMatches(noEnd, bigRows, bw, bh));
  EXPECT_TRUE(readMatches(bigPath, bigRows, bw, bh));
  // The preview of the large photo at an eighth of its size is the library's too.
  int ew = 0, eh = 0;
  const std::vector<unsigned char> eighth = LibraryRows(big, ew, eh, 8);
  ASSERT_EQ(ew, 100);
  ImageRecord preview;
  ReadImageFitted(list, bigPath.c_str(), preview, 100, 75);
  EXPECT_TRUE(SameRows(preview, eighth, ew, eh));
  FreeImage(preview);
}

// The plug-in reads on several threads at once: photos of two sizes read over and over
// on two threads each give the library's rows every time.
TEST_F(JpegXtdTest, LargePhotosReadOnSeveralThreadsAtOnce) {
  const std::string bigPath = temp.File("big.jpg"), smallPath = temp.File("small.jpg");
  const std::vector<unsigned char> big = TexturedPhoto(list, bigPath, 800, 600, 7);
  const std::vector<unsigned char> small = TexturedPhoto(list, smallPath, 400, 300, 99);
  int bw = 0, bh = 0, sw = 0, sh = 0;
  const std::vector<unsigned char> bigRows = LibraryRows(big, bw, bh);
  const std::vector<unsigned char> smallRows = LibraryRows(small, sw, sh);
  int wrong[2] = {0, 0};
  auto reader = [&](int index) {
    for (int i = 0; i < 12; ++i) {
      const bool bigOne = (i + index) % 2 == 0;
      ImageRecord r;
      try {
        ReadImageFile(list, (bigOne ? bigPath : smallPath).c_str(), nullptr, r, 0, nullptr, nullptr);
      } catch (...) {
        ClearImage(r);
      }
      if (!(bigOne ? SameRows(r, bigRows, bw, bh) : SameRows(r, smallRows, sw, sh))) ++wrong[index];
      FreeImage(r);
    }
  };
  std::thread a(reader, 0), b(reader, 1);
  a.join();
  b.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

// Previews at an eighth of the size through the host: a photo whose data end in a
// comment instead of the end marker, which the plug-in's own eighth-size reading gives
// back to the library once it has read the data, reads to the library's rows of the same
// bytes (the bytes handed on are those of the file, not what the first reading left of
// them); a cut one fails as a read failure; a grey one comes as the library's grey rows.
TEST_F(JpegXtdTest, EighthsOfOddlyEndedCutAndGreyPhotosAreTheLibrarys) {
  const std::string path = temp.File("photo.jpg");
  const std::vector<unsigned char> good = TexturedPhoto(list, path, 800, 600, 11);
  ASSERT_EQ(good[good.size() - 1], 0xD9);
  std::vector<unsigned char> comment(good.begin(), good.end() - 1);
  comment.insert(comment.end(), {0xFE, 0x00, 0x02});
  for (const std::vector<unsigned char>* bytes : {&good, const_cast<const std::vector<unsigned char>*>(&comment)}) {
    suitetest::WriteAll(path, bytes->data(), bytes->size());
    int w = 0, h = 0;
    const std::vector<unsigned char> rows = LibraryRows(*bytes, w, h, 8);
    ASSERT_EQ(w, 100);
    ImageRecord r;
    ReadImageFitted(list, path.c_str(), r, 100, 75);
    EXPECT_TRUE(SameRows(r, rows, w, h)) << (bytes == &good ? "whole" : "ending in a comment");
    FreeImage(r);
  }
  // Cut: the preview cannot be had.
  suitetest::WriteAll(path, good.data(), good.size() / 2);
  ImageRecord cut;
  EXPECT_THROW(ReadImageFitted(list, path.c_str(), cut, 100, 75), ImagingError);
  FreeImage(cut);

  // A grey photo (written by the library): 8-bit rows, the library's.
  std::vector<unsigned char> greyPixels(808 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 808; ++x) greyPixels[size_t(y) * 808 + x] = uint8_t((x * 3 + y * 7 + (x * y) % 13) & 255);
  const std::vector<unsigned char> greyBytes = libraryjpeg::Encode(greyPixels.data(), 808, 600, 1);
  suitetest::WriteAll(path, greyBytes.data(), greyBytes.size());
  int gw = 0, gh = 0;
  const std::vector<unsigned char> greyRows = libraryjpeg::DecodeRows(greyBytes, 8, gw, gh);
  ASSERT_EQ(greyRows.size(), size_t(gw) * gh);  // one component
  ImageRecord r;
  ReadImageFitted(list, path.c_str(), r, uint32_t(gw), uint32_t(gh));
  ASSERT_EQ(r.width, gw);
  ASSERT_EQ(r.height, gh);
  ASSERT_EQ(r.bits, 8);
  size_t differing = 0;
  for (int y = 0; y < gh; ++y)
    for (int x = 0; x < gw; ++x) differing += r.pixels[size_t(y) * r.rowBytes + x] != greyRows[size_t(y) * gw + x];
  EXPECT_EQ(differing, 0u);
  FreeImage(r);
}

// Image documents in the running application: the blank picture of a plain start and a
// picture file opened through the document maker, shown in a document window whose view
// is the picture at the zoom, stepped along the zoom table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/app/QuorFrame.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/PictureDrawing.h"

namespace {

// Gives each pixel of the 4 by 3 picture its own 0xRRGGBB value: Colour(1, 2) is 0x509099. Red
// stays within its byte up to x = 4 and green up to y = 3.
uint32_t Colour(int x, int y) { return (uint32_t)(0x20 + x * 0x30) << 16 | (uint32_t)(0x10 + y * 0x40) << 8 | 0x99; }

// A full-colour picture in the program's own image file.
bool WritePicture(const std::string& path, int w, int h) {
  std::vector<unsigned char> plane(DibRowBytes(w, 24) * (size_t)h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = plane.data() + y * DibRowBytes(w, 24) + x * 3;
      const uint32_t c = Colour(x, y);
      // The bytes of a 24-bit DIB pixel lie in the order blue, green, red.
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  Colorpctldef record = {};
  record.bits = 24;
  record.width = (uint32_t)w;
  record.height = (uint32_t)h;
  record.rowBytes = (int32_t)DibRowBytes(w, 24);
  record.planeSize = (uint32_t)plane.size();
  // The record only points into plane, which must therefore live until the save has returned.
  record.pixels = plane.data();
  PalletDef palette[PALLET_ENTRIES] = {};
  return SaveImageFile(path.c_str(), "test", &record, palette) != 0;
}

class ImageWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    // The settings and the program folder outlive a single test, so each one starts from factory
    // values and a temporary folder of its own.
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
  }
  void TearDown() override {
    // The maker is a local of the test body and is already destroyed here, so the registered
    // pointer must not stay.
    SetDocumentMaker(nullptr);
    ResetSettingsToFactory();
  }
  suitetest::TempFolder dir{"imagewin"};
};

VDefWind* WindowOf(RDocData* document) {
  return document ? dynamic_cast<VDefWind*>(document->FirstWindow()) : nullptr;
}

TEST(ZoomTable, StepsAndFitting) {
  // Zooms count in sixteenths, 16 being 100 %. The ends of the table hold (256 stays 256, 2 stays
  // 2), and a value outside the table, such as 20, comes back unchanged.
  struct { int32_t from; bool in; int32_t to; } steps[] = {
      {16, true, 32}, {16, false, 8}, {96, true, 128}, {64, true, 96}, {256, true, 256},
      {2, false, 2}, {2, true, 4}, {20, true, 20}};
  for (const auto& s : steps) EXPECT_EQ(s.to, StepZoom(s.from, s.in)) << s.from << " " << s.in;
  // A small picture is not enlarged past 16. 1400 by 1000 at 8 is exactly 700 by 500 and still
  // fits, while 9999 by 9999 gets the smallest step, 2, although it stays larger than the area.
  struct { int32_t w, h, areaW, areaH, zoom; } fits[] = {
      {1, 1, 500, 400, 16}, {640, 480, 700, 500, 16}, {1000, 480, 700, 500, 8},
      {4000, 3000, 700, 500, 2}, {9999, 9999, 100, 100, 2}, {1400, 1000, 700, 500, 8}};
  for (const auto& f : fits) EXPECT_EQ(f.zoom, FittingZoom(f.w, f.h, f.areaW, f.areaH)) << f.w;
}

TEST_F(ImageWindows, PlainStartShowsTheBlankPictureAndFilesOpenAtEveryZoom) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  ASSERT_EQ(1, app.CountDocuments());

  const std::string path = dir.File("四色.qrp");
  ASSERT_TRUE(WritePicture(path, 4, 3));
  OpenFileRequest request;
  request.path = path.c_str();
  RDocData* opened = maker.OpenFile(request);
  VDefWind* window = WindowOf(opened);
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, window->HWindow);
  VDefView* view = window->GetImagePane()->GetImageView();
  EXPECT_EQ(16, view->GetZoom());
  RECT r;
  GetClientRect(view->HWindow, &r);
  EXPECT_EQ(4, r.right);
  EXPECT_EQ(3, r.bottom);

  // Each step in doubles (or more) the view; the pixels drawn are the file's.
  for (int32_t zoom : {32, 64, 96, 128, 256}) {
    ASSERT_TRUE(window->StepZoom(true));
    ASSERT_EQ(zoom, view->GetZoom());
    GetClientRect(view->HWindow, &r);
    EXPECT_EQ(4 * zoom / 16, r.right);
    EXPECT_EQ(3 * zoom / 16, r.bottom);
  }
  EXPECT_FALSE(window->StepZoom(true));  // 1600 % is the last step
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // 64 by 48 is the 4 by 3 picture at zoom 256, where each picture pixel covers 16 by 16.
  info.bmiHeader.biWidth = 64;
  // A negative height puts the top row first in memory, so that pixels[y * 64 + x] can be read
  // directly.
  info.bmiHeader.biHeight = -48;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  {
    TDC tdc(dc);
    TRect all(0, 0, 64, 48);
    view->Paint(tdc, false, all);
  }
  // GDI may batch its drawing; the bits of a DIB section are reliable only after a flush.
  GdiFlush();
  const uint32_t* pixels = static_cast<const uint32_t*>(bits);
  // Bitmap pixel (20, 40) must show picture pixel (1, 2). The mask drops the top byte, which
  // carries no colour.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(Colour(x / 16, y / 16), pixels[y * 64 + x] & 0xFFFFFF) << x << "," << y;
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);

  for (int32_t zoom : {128, 96, 64, 32, 16, 8, 4, 2}) {
    ASSERT_TRUE(window->StepZoom(false));
    EXPECT_EQ(zoom, view->GetZoom());
  }
  ASSERT_TRUE(TheClient->CanClose());
}

// A zoom whose view would pass 32767 pixels is refused and the view stays as it was.
TEST_F(ImageWindows, ZoomsPastTheLargestViewAreRefused) {
  QuorAppl app;
  app.InitInstance();
  VDefData* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(2100, 1));
  // In a window 800 wide the picture starts at zoom 4: 2100 * 4 / 16 is 525, while 8 would already
  // need 1050.
  VDefWind* window = new VDefWind(document, 800, 600);
  ASSERT_TRUE(window->Create());
  VDefView* view = window->GetImagePane()->GetImageView();
  EXPECT_EQ(4, view->GetZoom());  // 25 % is the largest zoom at which 2100 pixels fit
  // Steps up until one is refused. At 128 the view is 16800 pixels wide; 256 would need 33600,
  // past the limit.
  while (window->StepZoom(true)) {
  }
  EXPECT_EQ(128, view->GetZoom());
  EXPECT_FALSE(view->SetZoom(256));
  // 20 would fit by size, but it is not a step of the zoom table.
  EXPECT_FALSE(view->SetZoom(20));
  RECT r;
  GetClientRect(view->HWindow, &r);
  EXPECT_EQ(2100 * 8, r.right);
  ASSERT_TRUE(TheClient->CanClose());
}

TEST_F(ImageWindows, FilesThatCannotBeShownGiveTheirMessages) {
  QuorAppl app;
  app.InitInstance();
  ImageDocumentMaker maker(&app);
  const int before = app.CountDocuments();
  struct { std::string path; std::string message; } cases[] = {
      {dir.File("ない.qrp"), dir.File("ない.qrp") + " ファイルがありません。"},
      {dir.File("広い.qrp"), "データが大きすぎます。"},
      {dir.File("壊れ.qrp"), "データを正しく読み込めませんでした。"},
  };
  // The first case's file is deliberately never written; the second is too wide, and the third
  // holds just three bytes.
  ASSERT_TRUE(WritePicture(cases[1].path, 10000, 1));
  ASSERT_TRUE(suitetest::WriteAll(cases[2].path, "qrp", 3));
  for (const auto& c : cases) {
    OpenFileRequest request;
    request.path = c.path.c_str();
    try {
      maker.OpenFile(request);
      // OpenFile reports a failure by throwing xmsg, so reaching this line means that the bad file
      // was accepted.
      ADD_FAILURE() << c.path;
    } catch (const xmsg& x) {
      EXPECT_EQ(c.message, x.why());
    }
    // A failed opening must leave no document behind in the application.
    EXPECT_EQ(before, app.CountDocuments());
  }
  ASSERT_TRUE(TheClient->CanClose());
}

}  // namespace

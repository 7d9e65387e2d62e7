// Image documents in the running application: the blank picture of a plain start and a
// picture file opened through the document maker, shown in a document window whose view
// is the picture at the zoom, stepped along the zoom table.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/app/QuorFrame.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/controls/RtxPrinter.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/tools/EdBase.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/PictureDrawing.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/MaskList.h"
#include "rtx/files/FormatHost.h"
#include "rtx/files/QrpFile.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

uint32_t Colour(int x, int y) { return (uint32_t)(0x20 + x * 0x30) << 16 | (uint32_t)(0x10 + y * 0x40) << 8 | 0x99; }

// A full-colour picture in the program's own image file.
bool WritePicture(const std::string& path, int w, int h) {
  std::vector<unsigned char> plane(PlaneRowBytes(w, 24) * (size_t)h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = plane.data() + y * PlaneRowBytes(w, 24) + x * 3;
      const uint32_t c = Colour(x, y);
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  Colorpctldef record = {};
  record.bits = 24;
  record.width = (uint32_t)w;
  record.height = (uint32_t)h;
  record.rowBytes = (int32_t)PlaneRowBytes(w, 24);
  record.planeSize = (uint32_t)plane.size();
  record.pixels = plane.data();
  PalletDef palette[PALLET_ENTRIES] = {};
  return SaveImageFile(path.c_str(), "test", &record, palette) != 0;
}

class ImageWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
  }
  void TearDown() override {
    SetDocumentMaker(nullptr);
    ResetSettingsToFactory();
  }
  suitetest::TempFolder dir{"imagewin"};
};

VDefWind* WindowOf(RDocData* document) {
  return document ? dynamic_cast<VDefWind*>(document->FirstWindow()) : nullptr;
}

TEST(ZoomTable, StepsAndFitting) {
  struct { int32_t from; bool in; int32_t to; } steps[] = {
      {16, true, 32}, {16, false, 8}, {96, true, 128}, {64, true, 96}, {256, true, 256},
      {2, false, 2}, {2, true, 4}, {20, true, 20}};
  for (const auto& s : steps) EXPECT_EQ(s.to, StepZoom(s.from, s.in)) << s.from << " " << s.in;
  struct { int32_t w, h, areaW, areaH, zoom; } fits[] = {
      {1, 1, 500, 400, 16}, {640, 480, 700, 500, 16}, {1000, 480, 700, 500, 8},
      {4000, 3000, 700, 500, 2}, {9999, 9999, 100, 100, 2}, {1400, 1000, 700, 500, 4}, {3000, 2000, 1000, 700, 4}, {640, 480, 640, 500, 8}};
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
  info.bmiHeader.biWidth = 64;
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
  GdiFlush();
  const uint32_t* pixels = static_cast<const uint32_t*>(bits);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(Colour(x / 16, y / 16), pixels[y * 64 + x] & 0xFFFFFF) << x << "," << y;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);

  for (int32_t zoom : {128, 96, 64, 32, 16, 8, 4, 2}) {
    ASSERT_TRUE(window->StepZoom(false));
    EXPECT_EQ(zoom, view->GetZoom());
  }
  ASSERT_TRUE(TheClient->CanClose());
}

// Page setup (24336) works on the active picture's page settings; the print-only run
// shows the page setup for the file's picture, then prints without the print dialog and
// closes the file's window again.
std::vector<vdatadef*> gSetupPictures;
bool gSetupAnswer = true;
bool RecordPageSetup(HWND, TPrintDialog::TData& data) {
  gSetupPictures.push_back(gCurrentPicture);
  data.Margin = TRect(500, 600, 700, 800);
  return gSetupAnswer;
}
std::vector<std::string> gPrintMessages;
int RecordPrintMessage(const char* text, UINT) {
  gPrintMessages.push_back(text);
  return IDOK;
}

// A file whose mask plane selects nothing, with at most the one stored mask it stands for,
// opens as a picture without a mask; a plane with a selected pixel, or two stored masks,
// come with the file.
TEST_F(ImageWindows, AnEmptyMaskOfAFileIsDropped) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  const struct {
    const char* what;
    int selected;  // the plane's selected pixels
    int masks;     // stored masks (the last current)
    bool kept;
  } cases[] = {{"an empty plane", 0, 0, false},
               {"an empty plane and its mask", 0, 1, false},
               {"a selected pixel", 1, 1, true},
               {"two stored masks", 0, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QrpContent content;
    QrpPicture& q = content.picture;
    q.width = 8;
    q.height = 6;
    q.xDpi = q.yDpi = 72;
    q.bits = 24;
    q.pixels.rowBytes = QrpRowBytes(8, 24);
    q.pixels.bytes.assign(size_t(q.pixels.rowBytes) * 6, 0x80);
    q.hasMask = true;
    q.maskBits = 8;
    q.mask.rowBytes = QrpRowBytes(8, 8);
    q.mask.bytes.assign(size_t(q.mask.rowBytes) * 6, 0);
    if (c.selected) q.mask.bytes[q.mask.rowBytes * 2 + 3] = 255;
    for (int i = 0; i < c.masks; ++i) {
      QrpMask m;
      m.name = "ﾏｽｸ" + std::to_string(i + 1);
      m.bits = 8;
      if (i + 1 < c.masks) m.plane = q.mask;  // a stored one; the last is the plane's own
      content.masks.push_back(m);
    }
    content.currentMask = c.masks - 1;
    const std::string path = dir.File("空マスク" + std::to_string(&c - cases) + ".qrp");
    ASSERT_EQ(kQrpOk, WriteQrpFile(path.c_str(), content, nullptr));
    OpenFileRequest request;
    request.path = path.c_str();
    auto* opened = dynamic_cast<VDefEditData*>(maker.OpenFile(request));
    ASSERT_NE(nullptr, opened);
    const vdatadef* p = opened->Picture();
    EXPECT_EQ(c.kept, p->mask != nullptr);
    EXPECT_EQ(c.kept, (p->flags & kPictHasMask) != 0);
    ASSERT_NE(nullptr, opened->Masks());
    EXPECT_EQ(c.kept ? std::max(c.masks, 1) : 0, opened->Masks()->Count());
    EXPECT_FALSE(opened->Masks()->IsChanged());
    EXPECT_FALSE(opened->IsModified()) << "opened as it is";
  }
  ASSERT_TRUE(TheClient->CanClose());
}

TEST_F(ImageWindows, PageSetupAndThePrintOnlyRunUseTheFilesPicture) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  RPrinter::SetPageSetupRunner(RecordPageSetup);
  SetProgramMessageShower(RecordPrintMessage);
  gSetupPictures.clear();
  gPrintMessages.clear();

  const std::string path = dir.File("印刷.qrp");
  ASSERT_TRUE(WritePicture(path, 4, 3));
  OpenFileRequest request;
  request.path = path.c_str();
  auto* opened = dynamic_cast<VDefData*>(maker.OpenFile(request));
  ASSERT_NE(nullptr, opened);
  ::SendMessageA(app.Frame()->HWindow, WM_COMMAND, CM_RTX_PAGE_SETUP, 0);
  ASSERT_EQ(gSetupPictures, (std::vector<vdatadef*>{opened->Picture()}));
  int32_t margins[4];
  std::memcpy(margins, opened->Picture()->printInfo + 8, sizeof margins);
  if (!ProgramPrinter().PrintData().GetDevMode()) {
    // Without a printer the picture keeps the printer's defaults.
    EXPECT_EQ(margins[0], 1500);
  } else {
    EXPECT_EQ(margins[0], 500);  // left, right, top, bottom
    EXPECT_EQ(margins[1], 700);
    EXPECT_EQ(margins[2], 600);
    EXPECT_EQ(margins[3], 800);
  }

  // The print-only run: declined in the page setup, nothing is printed and the window
  // closes; agreed, the job starts (and here, without a printer, says so).
  const int before = app.CountDocuments();
  gSetupAnswer = false;
  RDocData* printed = app.OpenAndPrintFile(path.c_str(), nullptr);
  ASSERT_NE(nullptr, printed);
  EXPECT_EQ(gSetupPictures.size(), 2u);
  EXPECT_EQ(gSetupPictures.back(), dynamic_cast<VDefData*>(printed)->Picture());
  EXPECT_TRUE(gPrintMessages.empty());
  gSetupAnswer = true;
  RDocData* again = app.OpenAndPrintFile(path.c_str(), nullptr);
  ASSERT_NE(nullptr, again);
  if (!ProgramPrinter().PrintData().GetDeviceName())
    EXPECT_EQ(gPrintMessages, (std::vector<std::string>{"プリンタエラー"}));
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(before, app.CountDocuments());
  EXPECT_EQ(LivePrintoutCount(), 0);

  RPrinter::SetPageSetupRunner(nullptr);
  SetProgramMessageShower(nullptr);
  ASSERT_TRUE(TheClient->CanClose());
}

// A zoom whose view would pass 32767 pixels is refused and the view stays as it was.
TEST_F(ImageWindows, ZoomsPastTheLargestViewAreRefused) {
  QuorAppl app;
  app.InitInstance();
  VDefData* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(2100, 1));
  VDefWind* window = new VDefWind(document, 800, 600);
  ASSERT_TRUE(window->Create());
  VDefView* view = window->GetImagePane()->GetImageView();
  EXPECT_EQ(4, view->GetZoom());  // 25 % is the largest zoom at which 2100 pixels fit
  while (window->StepZoom(true)) {
  }
  EXPECT_EQ(128, view->GetZoom());
  EXPECT_FALSE(view->SetZoom(256));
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
  ASSERT_TRUE(WritePicture(cases[1].path, 10000, 1));
  ASSERT_TRUE(suitetest::WriteAll(cases[2].path, "qrp", 3));
  for (const auto& c : cases) {
    OpenFileRequest request;
    request.path = c.path.c_str();
    try {
      maker.OpenFile(request);
      ADD_FAILURE() << c.path;
    } catch (const xmsg& x) {
      EXPECT_EQ(c.message, x.why());
    }
    EXPECT_EQ(before, app.CountDocuments());
  }
  ASSERT_TRUE(TheClient->CanClose());
}

// ---- files of every format through the program's entries --------------------------

// A bottom-up BMP file: 24-bit from Colour, or 8-bit with index x + 4y over a palette.
std::vector<unsigned char> BmpFile(int w, int h, int bits) {
  const uint32_t row = PlaneRowBytes(w, bits);
  const uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
  const uint32_t offset = 14 + 40 + paletteBytes;
  std::vector<unsigned char> f(offset + row * (size_t)h);
  auto put16 = [&](size_t at, uint32_t v) { f[at] = v & 0xFF; f[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, (uint32_t)f.size());
  put32(10, offset);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  put16(26, 1);
  put16(28, (uint32_t)bits);
  put32(34, row * (uint32_t)h);
  put32(38, 2835);
  put32(42, 2835);
  if (bits == 8) {
    put32(46, 256);
    for (uint32_t i = 0; i < 256; ++i) put32(54 + i * 4, (i * 3) << 16 | (255 - i) << 8 | (i ^ 0x5A));
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = f.data() + offset + (size_t)(h - 1 - y) * row;
      if (bits == 8) {
        p[x] = (unsigned char)(x + 4 * y);
      } else {
        const uint32_t c = Colour(x, y);
        p[x * 3] = c & 0xFF;
        p[x * 3 + 1] = (c >> 8) & 0xFF;
        p[x * 3 + 2] = (c >> 16) & 0xFF;
      }
    }
  return f;
}

// The reference decode of a JPEG fixture (a binary PPM).
bool ReadPpm(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb) {
  std::vector<unsigned char> f = suitetest::ReadAll(path);
  const std::string text(f.begin(), f.end());
  size_t at = 0;
  std::vector<int> numbers;
  at = 2;
  while (numbers.size() < 3 && at < text.size()) {
    while (at < text.size() && isspace((unsigned char)text[at])) ++at;
    size_t end = at;
    while (end < text.size() && isdigit((unsigned char)text[end])) ++end;
    numbers.push_back(std::stoi(text.substr(at, end - at)));
    at = end;
  }
  ++at;
  w = numbers[0];
  h = numbers[1];
  rgb.assign(f.begin() + (long)at, f.end());
  return text.compare(0, 2, "P6") == 0 && rgb.size() == (size_t)w * h * 3;
}

// The colour of one pixel of a document's picture as 0xRRGGBB.
uint32_t PixelOf(VDefData* d, int x, int y) {
  const vdatadef* p = d->Picture();
  const unsigned char* row = p->pixels + (size_t)y * p->rowBytes;
  if (p->bits == 24) return (uint32_t)row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3];
  const PalletDef& e = p->palette[row[x]];
  return (uint32_t)e.red << 16 | e.green << 8 | e.blue;
}

std::vector<std::string> gShown;
int RecordShown(const char* text, UINT) {
  gShown.push_back(text);
  return IDOK;
}
void RecordNotice(const char* text) { gShown.push_back(std::string("notice:") + text); }

class FormatFiles : public ImageWindows {
 protected:
  void SetUp() override {
    ImageWindows::SetUp();
    gShown.clear();
    FileOpenFlags.Set(1);  // files that may not be edited open read-only, with notices
    SetProgramMessageShower(RecordShown);
    SetFileNoticeShower(RecordNotice);
  }
  void TearDown() override {
    SetProgramMessageShower(nullptr);
    SetFileNoticeShower(nullptr);
    ImageWindows::TearDown();
  }
  VDefData* Open(QuorAppl& app, const std::string& path) {
    return dynamic_cast<VDefData*>(app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr));
  }
  // The document of a path that opened read-only (the second window on a file).
  VDefData* ReadOnlyDocumentOf(QuorAppl& app, const std::string& path) {
    for (int i = 0; i < app.CountDocuments(); ++i) {
      auto* d = dynamic_cast<VDefData*>(app.DocumentAt(i));
      if (d && d->GetPath() == path && d->IsReadOnly()) return d;
    }
    return nullptr;
  }
};

// BMP (24-bit and palette), GIF, JPEG and the program's own file open through the command
// path every entry takes, each with the file's pixels; the converters come from the
// plug-ins beside the program module.
TEST_F(FormatFiles, EveryFormatOpensWithItsPixels) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  ASSERT_NE(nullptr, GetConverterList());
  ASSERT_EQ(0, OpenDialogFilter().find("全種類|*.QRP;"));
  // The program's own file, byte for byte, in both lists.
  EXPECT_NE(std::string::npos, OpenDialogFilter().find("|Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|"));
  EXPECT_EQ(0, SaveDialogFilter().find("Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|")) << SaveDialogFilter();
  for (const char* ext : {"*.BMP", "*.GIF", "*.JPG"})
    EXPECT_NE(std::string::npos, OpenDialogFilter().find(ext)) << OpenDialogFilter();

  const std::string bmp24 = dir.File("四色.bmp"), bmp8 = dir.File("索引.bmp");
  std::vector<unsigned char> f = BmpFile(4, 3, 24);
  ASSERT_TRUE(suitetest::WriteAll(bmp24, f.data(), f.size()));
  f = BmpFile(4, 3, 8);
  ASSERT_TRUE(suitetest::WriteAll(bmp8, f.data(), f.size()));

  VDefData* d = Open(app, bmp24);
  ASSERT_NE(nullptr, d) << (gShown.empty() ? "" : gShown.back());
  EXPECT_EQ(24u, d->Picture()->bits);
  EXPECT_STREQ("BMP", d->FormatName());
  EXPECT_FALSE(d->IsReadOnly());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Colour(x, y), PixelOf(d, x, y)) << x << "," << y;
  EXPECT_EQ(72, d->Picture()->xDpi);  // 2835 dots a metre

  VDefData* p8 = Open(app, bmp8);
  ASSERT_NE(nullptr, p8);
  ASSERT_EQ(8u, p8->Picture()->bits);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t i = (uint32_t)(x + 4 * y);
      EXPECT_EQ((i * 3) << 16 | (255 - i) << 8 | (i ^ 0x5A), PixelOf(p8, x, y)) << x << "," << y;
    }

  // The palette picture written through the GIF writer comes back index for index.
  const std::string gif = dir.File("索引.gif");
  uint32_t options = 0;
  WriteDocumentFile(gif.c_str(), "t", *p8->Picture(), &options, 0, nullptr);
  VDefData* g = Open(app, gif);
  ASSERT_NE(nullptr, g) << (gShown.empty() ? "" : gShown.back());
  EXPECT_EQ(8u, g->Picture()->bits);
  EXPECT_STREQ("GIF", g->FormatName());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelOf(p8, x, y), PixelOf(g, x, y)) << x << "," << y;

  // The JPEG fixture against its reference decode.
  const std::string jpeg = dir.File("写真.jpg");
  f = suitetest::ReadAll(suitetest::SourcePath("phx/imaging/testdata/colour.jpg"));
  ASSERT_TRUE(suitetest::WriteAll(jpeg, f.data(), f.size()));
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(ReadPpm(suitetest::SourcePath("phx/imaging/testdata/colour.ppm"), w, h, rgb));
  VDefData* j = Open(app, jpeg);
  ASSERT_NE(nullptr, j) << (gShown.empty() ? "" : gShown.back());
  ASSERT_EQ(w, j->Picture()->width);
  ASSERT_EQ(h, j->Picture()->height);
  int off = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = PixelOf(j, x, y);
      const unsigned char* r = &rgb[((size_t)y * w + x) * 3];
      const int d0 = std::abs((int)(c >> 16) - r[0]), d1 = std::abs((int)((c >> 8) & 0xFF) - r[1]),
                d2 = std::abs((int)(c & 0xFF) - r[2]);
      if (std::max(d0, std::max(d1, d2)) > 2) ++off;
    }
  EXPECT_EQ(0, off);

  const std::string qrp = dir.File("四色.qrp");
  ASSERT_TRUE(WritePicture(qrp, 4, 3));
  VDefData* q = Open(app, qrp);
  ASSERT_NE(nullptr, q);
  EXPECT_STREQ("QRP", q->FormatName());
  EXPECT_EQ(Colour(3, 2), PixelOf(q, 3, 2));
  EXPECT_TRUE(gShown.empty()) << gShown.front();

  // Each opened file went to the front of the recent list; picking the oldest entry of
  // the list opens it again (read-only now: another window edits it).
  ASSERT_STREQ(qrp.c_str(), app.RecentFiles()->Get(0));
  ASSERT_STREQ(bmp24.c_str(), app.RecentFiles()->Get(4));
  const int before = app.CountDocuments();
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_RECENT_FIRST + 4, 0);
  ASSERT_EQ(before + 1, app.CountDocuments());
  VDefData* again = ReadOnlyDocumentOf(app, bmp24);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(Colour(1, 2), PixelOf(again, 1, 2));
  ASSERT_EQ(1u, gShown.size());
  EXPECT_EQ("notice:指定されたファイルは同名で編集されています。", gShown[0]);

  // A file dropped on the client window opens as well.
  gShown.clear();
  const size_t pathBytes = gif.size() + 2;
  HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + pathBytes);
  auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
  files->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), gif.c_str(), gif.size());
  GlobalUnlock(drop);
  SendMessageA(TheClient->HWindow, WM_DROPFILES, (WPARAM)drop, 0);
  ASSERT_EQ(before + 2, app.CountDocuments());
  VDefData* dropped = ReadOnlyDocumentOf(app, gif);
  ASSERT_NE(nullptr, dropped);
  EXPECT_EQ(PixelOf(p8, 2, 1), PixelOf(dropped, 2, 1));
  ASSERT_TRUE(TheClient->CanClose());
}

// The background crosses to a converter and back in one colour order: written as GIFs with
// a transparent colour, a full-colour picture's background and a palette picture's
// background entry come back as the read picture's background entry, colour for colour.
TEST_F(FormatFiles, TheBackgroundCrossesToTheConverterAndBack) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  const struct {
    int bits;
    uint32_t background;  // 0x00RRGGBB, or an index
  } cases[] = {{24, 0x112233}, {8, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string bmp = dir.File("背景" + std::to_string(c.bits) + ".bmp");
    const std::string gif = dir.File("背景" + std::to_string(c.bits) + ".gif");
    std::vector<unsigned char> f = BmpFile(4, 3, c.bits);
    ASSERT_TRUE(suitetest::WriteAll(bmp, f.data(), f.size()));
    VDefData* d = Open(app, bmp);
    ASSERT_NE(nullptr, d);
    d->Picture()->background = c.background;
    uint32_t want = c.background;
    if (c.bits == 8) {
      const PalletDef& e = d->Picture()->palette[c.background];
      want = uint32_t(e.red) << 16 | e.green << 8 | e.blue;
    }
    uint32_t options = 0x04;  // the GIF writer's transparent colour
    WriteDocumentFile(gif.c_str(), "t", *d->Picture(), &options, 0, nullptr);
    VDefData* g = Open(app, gif);
    ASSERT_NE(nullptr, g) << (gShown.empty() ? "" : gShown.back());
    ASSERT_EQ(8u, g->Picture()->bits);
    ASSERT_LT(g->Picture()->background, 256u);
    const PalletDef& e = g->Picture()->palette[g->Picture()->background];
    EXPECT_EQ(want, uint32_t(e.red) << 16 | e.green << 8 | e.blue);
  }
  EXPECT_TRUE(gShown.empty()) << gShown.front();
  ASSERT_TRUE(TheClient->CanClose());
}

// What cannot be opened, or only for reading, says so with the program's messages.
// The notice of a file that opens read-only is a window without caption that closes by
// itself after a moment: no box waits for an answer (the program's message boxes are
// recorded here, and none comes).
HWND gNoticeSeen = nullptr;
TEST_F(FormatFiles, TheReadOnlyNoticeClosesByItself) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  SetFileNoticeShower(nullptr);  // the program's own notice
  const TMessageBoxHook before = SetClasslibMessageBoxHook([](HWND, const char* text, const char*, UINT) {
    gShown.push_back(text);
    return IDOK;
  });
  const std::string readOnly = dir.File("参照.bmp");
  const std::vector<unsigned char> f = BmpFile(4, 3, 24);
  ASSERT_TRUE(suitetest::WriteAll(readOnly, f.data(), f.size()));
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  gNoticeSeen = nullptr;
  const UINT_PTR look = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL {
      char cls[32] = "";
      GetClassNameA(w, cls, sizeof cls);
      if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w) && GetWindowTextLengthA(w) == 0) gNoticeSeen = w;
      return TRUE;
    }, 0);
  });
  const DWORD start = GetTickCount();
  VDefData* r = Open(app, readOnly);
  const DWORD took = GetTickCount() - start;
  KillTimer(nullptr, look);
  SetClasslibMessageBoxHook(before);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->IsReadOnly());
  EXPECT_NE(nullptr, gNoticeSeen) << "the notice showed";
  EXPECT_FALSE(IsWindow(gNoticeSeen)) << "and closed";
  EXPECT_GE(took, 1400u) << "for a moment";
  EXPECT_EQ(std::vector<std::string>{}, gShown) << "no box";
}

TEST_F(FormatFiles, FilesThatCannotBeEditedGiveTheirMessages) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  const int before = app.CountDocuments();

  // Sides: 9999 opens, 10000 is refused before anything is read.
  const std::string wide = dir.File("広い.bmp"), widest = dir.File("広すぎ.bmp");
  std::vector<unsigned char> f = BmpFile(9999, 1, 8);
  ASSERT_TRUE(suitetest::WriteAll(wide, f.data(), f.size()));
  f = BmpFile(10000, 1, 8);
  ASSERT_TRUE(suitetest::WriteAll(widest, f.data(), f.size()));
  VDefData* d = Open(app, wide);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(9999, d->Picture()->width);
  EXPECT_EQ(nullptr, Open(app, widest));

  const std::string missing = dir.File("ない.jpg"), unknown = dir.File("何.xyz");
  ASSERT_TRUE(suitetest::WriteAll(unknown, "x", 1));
  EXPECT_EQ(nullptr, Open(app, missing));
  EXPECT_EQ(nullptr, Open(app, unknown));

  // Another program holds the file without sharing: it cannot be read at all.
  const std::string locked = dir.File("錠.bmp");
  f = BmpFile(4, 3, 24);
  ASSERT_TRUE(suitetest::WriteAll(locked, f.data(), f.size()));
  HANDLE hold = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, hold);
  EXPECT_EQ(nullptr, Open(app, locked));
  CloseHandle(hold);
  // Held for reading only by another program: it opens read-only with 10262.
  hold = CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  VDefData* shared = Open(app, locked);
  CloseHandle(hold);
  ASSERT_NE(nullptr, shared);
  EXPECT_TRUE(shared->IsReadOnly());

  const std::string readOnly = dir.File("参照.bmp");
  ASSERT_TRUE(suitetest::WriteAll(readOnly, f.data(), f.size()));
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  VDefData* r = Open(app, readOnly);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->IsReadOnly());
  EXPECT_EQ(Colour(3, 1), PixelOf(r, 3, 1));

  const std::vector<std::string> expected = {
      "データが大きすぎます。",
      missing + " ファイルがありません。",
      "指定されたファイルはサポート対象外のファイル形式で保存されています。",
      "読み込みが禁止されています。",
      "notice:錠.bmp は同名での保存が制限されています。",
      "notice:参照.bmp は参照専用ファイルです。",
  };
  EXPECT_EQ(expected, gShown);
  // The start's untouched blank picture gave way to the first file that opened.
  EXPECT_EQ(before - 1 + 3, app.CountDocuments());

  // A converter that answers "no such file" (7) is told the file it was asked about (the
  // picture information the open dialog shows).
  std::string why;
  try {
    XTNDPicture info = {};
    ReadPictureInfo(missing.c_str(), &info);
  } catch (const xmsg& x) {
    why = x.why();
  }
  EXPECT_EQ(missing + " ファイルがありません。", why);

  // With messages suppressed the read-only file opens silently, still read-only; with
  // "open editable" (the factory setting) it opens editable and silently.
  gShown.clear();
  SuppressMessages.Set(1);
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  VDefData* quiet = Open(app, readOnly);
  SuppressMessages.Set(0);
  FileOpenFlags.Set(3);
  VDefData* editable = Open(app, readOnly);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(nullptr, quiet);
  EXPECT_TRUE(quiet->IsReadOnly());
  ASSERT_NE(nullptr, editable);
  EXPECT_FALSE(editable->IsReadOnly());
  EXPECT_TRUE(gShown.empty());
  ASSERT_TRUE(TheClient->CanClose());
}

// A converter's error codes become the program's strings 6130 + code; code 7 keeps its
// "%s" when no file was being asked about; own codes without a text are "未知のエラー"; code 0 is a silent cancel.
TEST(ConverterErrors, CodesBecomeTheProgramsMessages) {
  struct { uint16_t code; const char* text; } cases[] = {
      {1, "データを正しく読み込めませんでした。"},
      {4, "メモリが確保できません。"},
      {7, "%s ファイルがありません。"},
      {8, "読み込みが禁止されています。"},
      {0xF001, "未知のエラー"},
  };
  for (const auto& c : cases) {
    try {
      RaiseConverterError(c.code, nullptr);
    } catch (const xmsg& x) {
      EXPECT_EQ(c.text, x.why()) << c.code;
    }
  }
  try {
    RaiseConverterError(0xF002, "独自の文");
  } catch (const xmsg& x) {
    EXPECT_EQ("独自の文", x.why());
  }
  EXPECT_THROW(RaiseConverterError(0, nullptr), DocumentCancel);
}

// The built-in converter, asked as the host asks any converter which commands it answers:
// open, close, the question itself, information and the document's read and write.
TEST(ConverterErrors, TheBuiltInConverterAnswersItsCommands) {
  const XTNDInfo& info = NativeConverterInfo();
  EXPECT_STREQ("QRP", info.formatName);
  for (uint32_t c = 0; c < 0x8010; c = c == 20 ? 0x7FFF : c + 1) {
    XTNDRequest request = {0, XTND_CMD_SUPPORTS, 0};
    const bool want = c == 0 || c == 1 || c == 2 || c == 5 || c == 0x8000 || c == 0x8001;
    EXPECT_EQ(want, info.entry(&request, c) != 0) << c;
  }
}

// ---- zoom commands, status items, rulers and a second window ----------------------

TEST(StatusItems, TextsOfZoomAndSize) {
  EXPECT_EQ("x1", ZoomItemText(16));
  EXPECT_EQ("x16", ZoomItemText(256));
  EXPECT_EQ("x6", ZoomItemText(96));
  EXPECT_EQ("1/8", ZoomItemText(2));
  vdatadef p = {};
  p.width = 1024;
  p.height = 768;
  p.xDpi = p.yDpi = 72;
  struct { uint32_t bits, flags, colours; int unit; const char* text; } cases[] = {
      {24, 0, 0, 0, "ﾌﾙｶﾗｰ　1024 x 768 ﾄﾞｯﾄ"},
      {24, 0, 0, 1, "ﾌﾙｶﾗｰ　36.12 x 27.09 cm"},
      {24, 0, 0, 2, "ﾌﾙｶﾗｰ　14.22 x 10.67 ｲﾝﾁ"},
      {1, 0, 2, 0, "ﾓﾉｸﾛ　1024 x 768 ﾄﾞｯﾄ"},
      {8, kPictGrey, 256, 0, "ｸﾞﾚｰ　1024 x 768 ﾄﾞｯﾄ"},
      {8, 0, 256, 0, "256色　1024 x 768 ﾄﾞｯﾄ"},
      {8, 0, 16, 0, "16色　1024 x 768 ﾄﾞｯﾄ"},
  };
  for (const auto& c : cases) {
    p.bits = c.bits;
    p.flags = c.flags;
    p.colourCount = c.colours;
    EXPECT_EQ(c.text, SizeItemText(p, c.unit)) << c.bits << " " << c.unit;
  }
}

// The zoom commands reach the active window through the frame; 100 % toggles with the
// last other zoom; the size item's unit follows its commands; rulers widen the window;
// 10023 opens a second window on the same picture.
TEST_F(ImageWindows, ZoomCommandsItemsRulersAndSecondWindow) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  const std::string path = dir.File("四色.qrp");
  ASSERT_TRUE(WritePicture(path, 40, 30));
  RDocData* opened = app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr);
  VDefWind* window = WindowOf(opened);
  ASSERT_NE(nullptr, window);
  ASSERT_EQ(window, GetActiveDocumentWindow());
  VDefPane* pane = window->GetImagePane();
  VDefView* view = pane->GetImageView();
  HWND frame = app.GetMainWindow()->HWindow;
  auto command = [&](int id) { SendMessageA(frame, WM_COMMAND, id, 0); };

  ASSERT_EQ(16, view->GetZoom());
  command(CM_RTX_ZOOM_IN);
  EXPECT_EQ(32, view->GetZoom());
  command(CM_RTX_ZOOM_OUT);
  command(CM_RTX_ZOOM_OUT);
  EXPECT_EQ(8, view->GetZoom());
  // 100 % and back to the last other zoom (50 %).
  command(CM_RTX_ACTUAL_SIZE);
  EXPECT_EQ(16, view->GetZoom());
  command(CM_RTX_ACTUAL_SIZE);
  EXPECT_EQ(8, view->GetZoom());
  // The zoom item does the same when clicked.
  pane->ItemClicked(kZoomItemId);
  EXPECT_EQ(16, view->GetZoom());

  // The window fits the view with room for scroll bars and items: the pane's client is
  // scroll-bar width + 10 + max(view, 220) wide, 32 more with rulers.
  const int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  RECT client;
  GetClientRect(pane->HWindow, &client);
  const int plainW = client.right, plainH = client.bottom;
  EXPECT_EQ(sw + 10 + 220, plainW);
  EXPECT_EQ(sh + 10 + 40, plainH);
  const bool rulers = RulersShown();
  if (rulers) command(CM_RTX_RULERS);
  GetClientRect(pane->HWindow, &client);
  EXPECT_EQ(sw + 10 + 220, client.right);
  command(CM_RTX_RULERS);
  EXPECT_TRUE(RulersShown());
  GetClientRect(pane->HWindow, &client);
  EXPECT_EQ(sw + 10 + 220 + 32, client.right);
  EXPECT_EQ(sh + 10 + 40 + 32, client.bottom);
  command(CM_RTX_RULERS);
  EXPECT_FALSE(RulersShown());
  const bool grid = GridShown.Get();
  command(CM_RTX_GRID);
  EXPECT_NE(grid, GridShown.Get());
  command(CM_RTX_GRID);

  // The status items: zoom, background colour and size, the size in the unit picked.
  ASSERT_NE(nullptr, pane->FindItem(kZoomItemId));
  ASSERT_NE(nullptr, pane->FindItem(kBaseItemId));
  ASSERT_NE(nullptr, pane->SizeItem());
  EXPECT_EQ(0, pane->SizeItem()->Unit());
  SendMessageA(pane->HWindow, WM_COMMAND, CM_RTX_UNIT_INCHES, 0);
  EXPECT_EQ(2, pane->SizeItem()->Unit());
  SendMessageA(pane->HWindow, WM_COMMAND, CM_RTX_UNIT_CENTIMETRES, 0);
  EXPECT_EQ(1, pane->SizeItem()->Unit());

  // A second window on the same document, its drawing colours untouched.
  VDefData* document = dynamic_cast<VDefData*>(opened);
  document->Picture()->drawColours[5] = 0x5A;
  command(CM_RTX_NEW_WINDOW);
  ASSERT_EQ(2, opened->CountWindows());
  EXPECT_EQ(0x5A, document->Picture()->drawColours[5]);
  ASSERT_TRUE(TheClient->CanClose());
}

// ---- saving over existing files ---------------------------------------------------

std::vector<std::string> gAsked;
int gAnswer = IDNO;
int AnswerBox(HWND, const char* text, const char*, UINT) {
  gAsked.push_back(text);
  return gAnswer;
}

TEST_F(FormatFiles, OverwritingAsksAndReadOnlyFilesAreRefused) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  TMessageBoxHook before = SetClasslibMessageBoxHook(AnswerBox);
  gAsked.clear();
  const std::string bmp = dir.File("保存.bmp");
  std::vector<unsigned char> f = BmpFile(4, 3, 24);
  ASSERT_TRUE(suitetest::WriteAll(bmp, f.data(), f.size()));
  VDefData* d = Open(app, bmp);
  ASSERT_NE(nullptr, d);
  d->Picture()->pixels[0] = 0x11;  // blue of the top-left pixel

  gAnswer = IDNO;
  EXPECT_FALSE(d->SaveFile(bmp.c_str()));
  EXPECT_EQ(f, suitetest::ReadAll(bmp));
  // The Save command writes the active picture under its name once the user agrees.
  gAnswer = IDYES;
  ASSERT_EQ(d, GetActiveDocumentWindow()->GetDocument());
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_SAVE, 0);
  EXPECT_NE(f, suitetest::ReadAll(bmp));
  // A new name asks nothing.
  const std::string copy = dir.File("写し.bmp");
  EXPECT_TRUE(d->SaveFile(copy.c_str()));
  EXPECT_EQ(copy, d->GetPath());
  VDefData* back = Open(app, copy);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ((Colour(0, 0) & 0xFFFF00) | 0x11, PixelOf(back, 0, 0));

  // A read-only file is refused with its message and stays as it was.
  ASSERT_TRUE(SetFileAttributesA(bmp.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::vector<unsigned char> kept = suitetest::ReadAll(bmp);
  EXPECT_FALSE(d->SaveFile(bmp.c_str()));
  SetFileAttributesA(bmp.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(kept, suitetest::ReadAll(bmp));

  // A JPEG file with shooting information asks the other question.
  const std::string plain = dir.File("無.jpg"), shot = dir.File("撮影.jpg");
  f = suitetest::ReadAll(suitetest::SourcePath("phx/imaging/testdata/colour.jpg"));
  ASSERT_TRUE(suitetest::WriteAll(plain, f.data(), f.size()));
  f = suitetest::ReadAll(suitetest::SourcePath("phx/imaging/testdata/camera6.jpg"));
  ASSERT_TRUE(suitetest::WriteAll(shot, f.data(), f.size()));
  gAnswer = IDNO;
  EXPECT_FALSE(d->SaveFile(plain.c_str()));
  EXPECT_FALSE(d->SaveFile(shot.c_str()));

  const std::vector<std::string> expected = {
      "保存.bmp を更新します。よろしいですか？",
      "保存.bmp を更新します。よろしいですか？",
      "保存.bmp は参照専用ファイルです。",
      "無.jpg を更新します。よろしいですか？",
      "撮影.jpg (撮影情報あり)を更新します。よろしいですか？",
  };
  EXPECT_EQ(expected, gAsked);
  SetClasslibMessageBoxHook(before);
  ASSERT_TRUE(TheClient->CanClose());
}

}  // namespace

namespace {

// Steps done inside the options sheet's modal loop once it is up.
HWND FindOptionsSheet() { return suitetest::ThreadWindow("#32770", "ｵﾌﾟｼｮﾝ"); }

// The page holding the undo count among the sheet's pages.
HWND OperationPage(HWND sheet) {
  for (HWND page = FindWindowExA(sheet, nullptr, "#32770", nullptr); page;
       page = FindWindowExA(sheet, page, "#32770", nullptr))
    if (GetDlgItem(page, 6046)) return page;
  return nullptr;
}

void CALLBACK ChangeUndoCountAndConfirm(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND sheet = FindOptionsSheet();
  if (!sheet) return;
  KillTimer(nullptr, timer);
  HWND page = OperationPage(sheet);
  SetDlgItemTextA(page, 6046, "9");
  PostMessageA(sheet, WM_COMMAND, IDOK, 0);
}

void CALLBACK ChooseGreySurround(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND sheet = FindOptionsSheet();
  if (!sheet) return;
  KillTimer(nullptr, timer);
  HWND page = OperationPage(sheet);
  CheckRadioButton(page, 5207, 5209, 5208);
  PostMessageA(sheet, WM_COMMAND, IDOK, 0);
}

// The pencil's own pointer (not the cross) and the pen tip's outline with the brush.
void CALLBACK ChoosePencilPointerAndPenTip(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND sheet = FindOptionsSheet();
  if (!sheet) return;
  KillTimer(nullptr, timer);
  for (HWND page = FindWindowExA(sheet, nullptr, "#32770", nullptr); page;
       page = FindWindowExA(sheet, page, "#32770", nullptr)) {
    if (!GetDlgItem(page, 6051)) continue;
    CheckRadioButton(page, 6050, 6051, 6051);
    CheckDlgButton(page, 6061, BST_CHECKED);
  }
  PostMessageA(sheet, WM_COMMAND, IDOK, 0);
}

void CALLBACK ChangeUndoCountAndCancel(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND sheet = FindOptionsSheet();
  if (!sheet) return;
  KillTimer(nullptr, timer);
  HWND page = OperationPage(sheet);
  SetDlgItemTextA(page, 6046, "20");
  PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

TEST_F(ImageWindows, OptionsCommandOpensTheSheetAndOkStores) {
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  HWND frame = app.GetMainWindow()->HWindow;
  ASSERT_EQ(4, UndoCount.Get());
  SetTimer(nullptr, 0, 50, ChangeUndoCountAndCancel);
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPTIONS, 0);
  EXPECT_EQ(4, UndoCount.Get());
  EXPECT_EQ(nullptr, FindOptionsSheet());
  SetTimer(nullptr, 0, 50, ChangeUndoCountAndConfirm);
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPTIONS, 0);
  EXPECT_EQ(9, UndoCount.Get());
  EXPECT_EQ(nullptr, FindOptionsSheet());

  // A new surround colour repaints every pane at once, corner to corner, not after a resize.
  ASSERT_NE(nullptr, maker.NewBlank());
  HWND pane = GetActiveDocumentWindow()->GetImagePane()->HWindow;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  UpdateWindow(pane);
  SetTimer(nullptr, 0, 50, ChooseGreySurround);
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPTIONS, 0);
  EXPECT_EQ(0x08, ProgramSettings[4] & 0x0C);
  RECT client{};
  GetClientRect(pane, &client);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(pane, region, FALSE);
  EXPECT_TRUE(PtInRegion(region, 1, 1) && PtInRegion(region, client.right - 2, client.bottom - 2));
  DeleteObject(region);

  // OK tells the current pencil its pointer at once, gives the brush the pen tip's outline
  // (pointer mode 0x80) and has the views show the mask colour again.
  auto viewCursor = [] {
    const int32_t mode = SetViewCursor(0);
    SetViewCursor(mode);
    return mode;
  };
  ASSERT_TRUE(PostViewMessage(74, false));
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(74, ToolEvents.toolId);
  gCurrentPicture->flags &= ~kPictRefreshViews;
  SetTimer(nullptr, 0, 50, ChoosePencilPointerAndPenTip);
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPTIONS, 0);
  EXPECT_EQ(0x03, PointerFlags.Get() & 0x03);
  EXPECT_EQ(19, viewCursor()) << "the pencil's own pointer";
  EXPECT_TRUE(gCurrentPicture->flags & kPictRefreshViews);
  ASSERT_TRUE(PostViewMessage(67, false));
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(67, ToolEvents.toolId);
  SetViewCursor(0);
  SetTimer(nullptr, 0, 50, ChoosePencilPointerAndPenTip);
  SendMessageA(frame, WM_COMMAND, CM_RTX_OPTIONS, 0);
  EXPECT_EQ(0x80, viewCursor()) << "the brush's tip outline";
}

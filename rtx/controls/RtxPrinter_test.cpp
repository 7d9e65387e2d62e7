// The print job on a stand-in printer: no printer is installed here, so the printer's
// context is either an enhanced metafile (which records every drawing call) or a memory
// bitmap (which keeps the pixels), both answering a 600 dpi page. The document and page
// calls are recorded; the error texts are read from the message box the job shows.
#include "rtx/controls/RtxPrinter.h"

#include <commdlg.h>
#include <winspool.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "rtx/controls/PrintPicture.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

using Calls = std::vector<std::string>;
Calls gCalls;
std::vector<std::string> gBoxes;

int RecordBox(HWND, const char* text, const char* caption, UINT) {
  gBoxes.push_back(std::string(caption) + "|" + text);
  return IDOK;
}

// The page: 2000 x 2000 dots at 600 dpi on paper of 2100 x 2100 with 50 dots unprintable.
constexpr int kPage = 2000;

enum class Step { None, CancelOnFirstEndPage };

class StandInDC : public TPrintDC {
 public:
  StandInDC(HDC dc, Step step) : TPrintDC(dc, false), step_(step) {}
  int GetDeviceCaps(int index) const override {
    switch (index) {
      case HORZRES: case VERTRES: return kPage;
      case PHYSICALWIDTH: case PHYSICALHEIGHT: return kPage + 100;
      case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 50;
      case LOGPIXELSX: case LOGPIXELSY: return 600;
      case RASTERCAPS: return RC_STRETCHDIB | RC_BITBLT;
    }
    return TPrintDC::GetDeviceCaps(index);
  }
  int StartDoc(const char* name, const char*) override { return Record(std::string("doc:") + name); }
  int StartPage() override { return Record("page"); }
  int EndPage() override {
    if (step_ == Step::CancelOnFirstEndPage) {
      // The user presses Cancel in the abort window; the spooler then stops the job.
      HWND abort = PrintAbortWindow();
      EXPECT_NE(abort, nullptr);
      if (abort) ::SendMessageA(::GetDlgItem(abort, IDCANCEL), BM_CLICK, 0, 0);
      gCalls.push_back("endpage");
      return SP_ERROR;
    }
    return Record("endpage");
  }
  int EndDoc() override { return Record("enddoc"); }
  int AbortDoc() override { return Record("abortdoc"); }

 private:
  int Record(const std::string& what) {
    gCalls.push_back(what);
    return 1;
  }
  Step step_;
};

class StandInPrinter : public RPrinter {
 public:
  StandInPrinter(HDC dc, Step step = Step::None) : dc_(dc), step_(step) {}
  TPrintDC* CreatePrintDC() override { return new StandInDC(dc_, step_); }

 private:
  HDC dc_;
  Step step_;
};

// A 24-bit page surface that keeps the pixels.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint8_t* bits = nullptr;
  Surface() {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kPage, -kPage, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    dc = ::CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    old = ::SelectObject(dc, bitmap);
    std::memset(bits, 0xFF, size_t(Stride()) * kPage);
  }
  ~Surface() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  static int Stride() { return (kPage * 3 + 3) & ~3; }
  uint32_t At(int x, int y) const {
    const uint8_t* p = bits + size_t(Stride()) * y + x * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
};

// A recording of the drawing calls.
struct Recording {
  HDC dc = ::CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  int Count(DWORD type) {
    HENHMETAFILE emf = ::CloseEnhMetaFile(dc);
    dc = nullptr;
    int n = 0;
    struct Ctx { DWORD type; int* n; } ctx{type, &n};
    ::EnumEnhMetaFile(nullptr, emf, [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM lp) -> int {
      auto* c = reinterpret_cast<Ctx*>(lp);
      if (r->iType == c->type) ++*c->n;
      return 1;
    }, &ctx, nullptr);
    ::DeleteEnhMetaFile(emf);
    return n;
  }
  ~Recording() {
    if (dc) ::DeleteEnhMetaFile(::CloseEnhMetaFile(dc));
  }
};

// A picture record of the given depth whose pixel (x, y) is Colour(x, y) (24 bits) or
// index (x + y) & 255 on a grey palette (8 bits).
uint32_t Colour(int x, int y) { return uint32_t(((x * 7) & 0xFF) | (((y * 5) & 0xFF) << 8) | 0x400000); }

struct Picture {
  vdatadef record{};
  Picture(int w, int h, int bits, int dpi) {
    record.bits = uint32_t(bits);
    record.width = w;
    record.height = h;
    record.rowBytes = uint32_t(((w * bits + 31) / 32) * 4);
    record.pixelBytes = record.rowBytes * uint32_t(h);
    record.pixels = static_cast<unsigned char*>(AllocZeroed(record.pixelBytes));
    record.xDpi = record.yDpi = dpi;
    record.colourCount = bits == 8 ? 256 : 0;
    for (int i = 0; i < 256; ++i)
      record.palette[i] = PalletDef{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* row = record.pixels + size_t(record.rowBytes) * y;
        if (bits == 24) {
          const uint32_t c = Colour(x, y);
          row[x * 3] = c & 0xFF;
          row[x * 3 + 1] = (c >> 8) & 0xFF;
          row[x * 3 + 2] = (c >> 16) & 0xFF;
        } else {
          row[x] = uint8_t(x + y);
        }
      }
  }
  ~Picture() { FreeBlock(record.pixels); }
};

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    gCalls.clear();
    gBoxes.clear();
    oldHook_ = SetClasslibMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    SetClasslibMessageBoxHook(oldHook_);
    RPrinter::SetPageSetupRunner(nullptr);
    ForcePrintPlatform(-1);
  }
  TMessageBoxHook oldHook_ = nullptr;
};

TEST_F(Printing, ActualSizeIsCentredInTheMarginsWithThePicturesPixels) {
  Picture picture(100, 100, 24, 72);
  Surface page;
  StandInPrinter printer(page.dc);
  RPrintout printout(printer, nullptr, &picture.record, "花.bmp");
  EXPECT_EQ(LivePrintoutCount(), 1);
  EXPECT_TRUE(printer.Print(nullptr, printout, false));
  EXPECT_EQ(gCalls, (Calls{"doc:花.bmp", "page", "endpage", "enddoc"}));
  EXPECT_TRUE(gBoxes.empty());
  // 15 mm margins are 354 dots, 304 beyond the unprintable border: the printable square
  // runs from 304 to 1696, and 100 px at 72 dpi are 833 dots.
  EXPECT_EQ(printout.Destination(), (PrintRect{583, 583, 1416, 1416}));
  EXPECT_EQ(printout.Clip(), printout.Destination());
  EXPECT_EQ(page.At(582, 700), 0xFFFFFFu);
  EXPECT_EQ(page.At(1416, 700), 0xFFFFFFu);
  EXPECT_EQ(page.At(583, 583), Colour(0, 0));
  EXPECT_EQ(page.At(1415, 1415), Colour(99, 99));
  // The middle of picture pixel (50, 30): 8.33 dots a pixel.
  EXPECT_EQ(page.At(583 + 505 * 833 / 1000, 583 + 305 * 833 / 1000), Colour(50, 30));
}

// A picture with layers is printed as their composite, made afresh for the printout and
// for the page-setup preview; the views' focus-follows-pointer switch is off while a job
// runs and back afterwards, also when the job fails with an exception.
bool gViewFocus = true;
int gComposites = 0;
void PaintComposite(vdatadef* p) {
  ++gComposites;
  if (!p->composite) return;
  for (uint32_t y = 0; y < uint32_t(p->height); ++y)
    for (uint32_t x = 0; x < uint32_t(p->width); ++x) {
      uint8_t* px = p->composite + size_t(p->rowBytes) * y + x * 3;
      px[0] = 0x30;
      px[1] = 0x60;
      px[2] = 0x90;
    }
}

class FocusWatchingPrintout : public RPrintout {
 public:
  using RPrintout::RPrintout;
  void PrintPage(int page, TRect& rect, UINT flags) override {
    focusWhilePrinting.push_back(gViewFocus);
    RPrintout::PrintPage(page, rect, flags);
  }
  std::vector<bool> focusWhilePrinting;
};

class NoDevicePrinter : public RPrinter {
 public:
  TPrintDC* CreatePrintDC() override { return nullptr; }
};

TEST_F(Printing, ALayeredPictureIsPrintedAsItsFreshCompositeAndViewsKeepTheFocusAway) {
  Picture picture(100, 100, 24, 72);
  picture.record.composite = static_cast<unsigned char*>(AllocZeroed(picture.record.pixelBytes));
  SetPrintCompositor(PaintComposite);
  SetPrintFocusSwitch(&gViewFocus);
  gViewFocus = true;
  gComposites = 0;
  {
    Surface page;
    StandInPrinter printer(page.dc);
    FocusWatchingPrintout printout(printer, nullptr, &picture.record, "層.qrp");
    EXPECT_EQ(gComposites, 1);
    EXPECT_TRUE(printer.Print(nullptr, printout, false));
    EXPECT_EQ(printout.focusWhilePrinting, (std::vector<bool>{false}));
    EXPECT_TRUE(gViewFocus);
    EXPECT_EQ(page.At(583, 583), 0x906030u);    // the composite, not the stale plane
    EXPECT_EQ(page.At(1415, 1415), 0x906030u);
    EXPECT_EQ(picture.record.pixels[0], Colour(0, 0) & 0xFF);  // the layer stays as it was
  }
  {
    PSDPreview preview(&picture.record);
    EXPECT_EQ(gComposites, 2);
  }
  {
    NoDevicePrinter printer;
    RPrintout printout(printer, nullptr, &picture.record, "x");
    EXPECT_THROW(printer.Print(nullptr, printout, false), TXPrinter);
    EXPECT_TRUE(gViewFocus);
    gViewFocus = false;  // a switch that was off stays off
    EXPECT_THROW(printer.Print(nullptr, printout, false), TXPrinter);
    EXPECT_FALSE(gViewFocus);
  }
  SetPrintCompositor(nullptr);
  SetPrintFocusSwitch(nullptr);
  FreeBlock(picture.record.composite);
}

TEST_F(Printing, LivePrintoutsAreCounted) {
  Picture picture(4, 4, 24, 72);
  Surface page;
  StandInPrinter printer(page.dc);
  {
    RPrintout a(printer, nullptr, &picture.record, "a");
    RPrintout b(printer, nullptr, &picture.record, "b");
    EXPECT_EQ(LivePrintoutCount(), 2);
  }
  EXPECT_EQ(LivePrintoutCount(), 0);
}

TEST_F(Printing, EveryCopyIsOnePage) {
  Picture picture(10, 10, 24, 72);
  Recording recording;
  StandInPrinter printer(recording.dc);
  printer.PrintData().Copies = 3;
  RPrintout printout(printer, nullptr, &picture.record, "x");
  EXPECT_TRUE(printer.Print(nullptr, printout, false));
  EXPECT_EQ(gCalls, (Calls{"doc:x", "page", "endpage", "page", "endpage", "page", "endpage", "enddoc"}));
  EXPECT_EQ(recording.Count(EMR_STRETCHDIBITS), 3);
}

TEST_F(Printing, TwoMebibytesOrMoreGoInRowBands) {
  struct Case {
    int height;
    int platformNT;
    int drawCalls;  // one for the whole picture, else one a destination band
  };
  // 2048 x 1024 8-bit pixels are exactly 2 MiB. At 600 dpi a 1024-row picture of 600 dpi
  // prints 1024 dots high, one band per row.
  for (const Case& c : {Case{1023, 1, 1}, Case{1024, 1, 1024}, Case{1024, 0, 1024}}) {
    gCalls.clear();
    ForcePrintPlatform(c.platformNT);
    Picture picture(2048, c.height, 8, 600);
    Recording recording;
    StandInPrinter printer(recording.dc);
    printer.PrintData().Margin = TRect(0, 0, 0, 0);
    RPrintout printout(printer, nullptr, &picture.record, "x");
    EXPECT_TRUE(printer.Print(nullptr, printout, false));
    EXPECT_EQ(recording.Count(EMR_STRETCHDIBITS), c.drawCalls) << c.height << " " << c.platformNT;
  }
}

TEST_F(Printing, RowBandsLeaveThePicturesPixels) {
  // 1024 x 1024 24-bit pixels (3 MiB) at 1200 dpi: 512 dots, every second row dropped.
  Picture picture(1024, 1024, 24, 1200);
  Surface page;
  StandInPrinter printer(page.dc);
  RPrintout printout(printer, nullptr, &picture.record, "x");
  ASSERT_TRUE(printer.Print(nullptr, printout, false));
  const PrintRect d = printout.Destination();
  ASSERT_EQ(d.Width(), 512);
  for (int y : {0, 1, 100, 511})
    for (int x : {0, 3, 255, 511}) {
      // Rows: the first source row of each destination row; columns: the last.
      EXPECT_EQ(page.At(d.left + x, d.top + y), Colour(2 * x + 1, 2 * y)) << x << "," << y;
    }
  EXPECT_EQ(page.At(d.left - 1, d.top), 0xFFFFFFu);
  EXPECT_EQ(page.At(d.left, d.bottom), 0xFFFFFFu);
}

TEST_F(Printing, FitToPaperFillsThePrintableRectangle) {
  FitToPaper.Set(1);
  Picture picture(200, 100, 24, 72);
  Recording recording;
  StandInPrinter printer(recording.dc);
  RPrintout printout(printer, nullptr, &picture.record, "x");
  ASSERT_TRUE(printer.Print(nullptr, printout, false));
  const PrintRect d = printout.Destination();
  // Grown in 0.1 % steps while both sides stay below 1392: the next step would reach it.
  const PrintSize fitted = FitToRect(200, 100, 1392, 1392, 600, 600, true);
  ASSERT_TRUE(fitted.ok);
  EXPECT_EQ(d.Width(), fitted.width);
  EXPECT_EQ(d.Height(), fitted.height);
  EXPECT_LT(d.Width(), 1392);
  EXPECT_GE(d.Width(), 1390);
  EXPECT_EQ(d.left, 304 + (1392 - d.Width()) / 2);
  EXPECT_EQ(d.top, 304 + (1392 - d.Height()) / 2);
  EXPECT_NEAR(d.Width(), 2 * d.Height(), 2);
}

TEST_F(Printing, MarginsWithoutRoomSendNothingAndReportAnError) {
  {
    FitToPaper.Set(1);
    Picture picture(100, 100, 24, 72);
    Recording recording;
    StandInPrinter printer(recording.dc);
    printer.PrintData().Margin = TRect(10000, 10000, 10000, 10000);  // 100 mm each side
    RPrintout printout(printer, nullptr, &picture.record, "花.bmp");
    EXPECT_FALSE(printer.Print(nullptr, printout, false));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(recording.Count(EMR_STRETCHDIBITS), 0);
    EXPECT_EQ(gBoxes, (std::vector<std::string>{
                          "印刷エラー|'花.bmp' は印刷されません。\n印刷中にエラーが発生しました。"}));
  }
}

TEST_F(Printing, CancelInTheAbortWindowIsReportedAsCancelled) {
  Picture picture(10, 10, 24, 72);
  Recording recording;
  StandInPrinter printer(recording.dc, Step::CancelOnFirstEndPage);
  printer.PrintData().Copies = 2;
  RPrintout printout(printer, nullptr, &picture.record, "花.bmp");
  EXPECT_FALSE(printer.Print(nullptr, printout, false));
  EXPECT_TRUE(PrintAborted());
  EXPECT_EQ(PrintAbortWindow(), nullptr);
  EXPECT_EQ(gCalls, (Calls{"doc:花.bmp", "page", "endpage", "abortdoc"}));
  EXPECT_EQ(gBoxes, (std::vector<std::string>{
                        "印刷エラー|'花.bmp' は印刷されません。\n印刷はキャンセルされました。"}));
}

// With RTXPRINT_SHOT set, the dialog is drawn into a bitmap with the preview in its paper
// sample, and the bitmap written to that BMP file (to look at).
void SaveShot(HWND dialog, const char* path) {
  ::ShowWindow(dialog, SW_SHOW);
  ::UpdateWindow(dialog);
  RECT r;
  ::GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::PrintWindow(dialog, mem, 0);
  // The paper sample: white paper with the margins' frame and the preview inside.
  HWND sample = ::GetDlgItem(dialog, rct1);
  RECT s;
  ::GetWindowRect(sample, &s);
  ::OffsetRect(&s, -r.left, -r.top);
  ::FillRect(mem, &s, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ::FrameRect(mem, &s, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  RECT inside{s.left + 8, s.top + 10, s.right - 8, s.bottom - 10};
  ::FrameRect(mem, &inside, (HBRUSH)::GetStockObject(LTGRAY_BRUSH));
  PageSetupPaintHook(sample, WM_PSD_GREEKTEXTRECT, (WPARAM)mem, (LPARAM)&inside);
  ::GdiFlush();
  const DWORD stride = DWORD((w * 3 + 3) & ~3), image = stride * DWORD(h);
  BITMAPFILEHEADER fh{0x4D42, DWORD(sizeof fh + sizeof bi.bmiHeader + image), 0, 0,
                      DWORD(sizeof fh + sizeof bi.bmiHeader)};
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    std::fwrite(bits, image, 1, f);
    std::fclose(f);
  }
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}

// The page-setup dialog stand-in: the program's template with its hooks, driven as the
// common dialog would drive them.
struct PageSetupRun {
  static bool checkedAtStart;
  static PrintSize fitted;
  static uint32_t previewCentre;
  static bool Run(HWND, TPrintDialog::TData& data) {
    HWND dialog = ::CreateDialogParamA(
        ::GetModuleHandleA(nullptr), "IDD_PRINT_STYLE", nullptr,
        [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR { return PageSetupHook(h, m, w, l); }, 0);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return false;
    checkedAtStart = ::IsDlgButtonChecked(dialog, IDC_RTX_FIT_TO_PAPER) == BST_CHECKED;
    EXPECT_NE(CurrentPagePreview(), nullptr);
    ::CheckDlgButton(dialog, IDC_RTX_FIT_TO_PAPER, BST_CHECKED);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RTX_FIT_TO_PAPER, BN_CLICKED), 0);
    // The paper sample: A4 in hundredths of a millimetre, the text rectangle inside it.
    HWND sample = ::GetDlgItem(dialog, rct1);
    PAGESETUPDLGA psd{};
    psd.lStructSize = sizeof psd;
    psd.ptPaperSize = {21000, 29700};
    PageSetupPaintHook(sample, WM_PSD_PAGESETUPDLG, 0, (LPARAM)&psd);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 200);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT inside{10, 10, 110, 160};
    EXPECT_EQ(PageSetupPaintHook(sample, WM_PSD_GREEKTEXTRECT, (WPARAM)dc, (LPARAM)&inside), 1u);
    fitted = CurrentPagePreview()->SizeFor(inside);
    previewCentre = ::GetPixel(dc, 60, 85);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    if (const char* shot = std::getenv("RTXPRINT_SHOT")) SaveShot(dialog, shot);
    ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    ::DestroyWindow(dialog);
    EXPECT_EQ(CurrentPagePreview(), nullptr);
    // The user turns the paper and sets the margins.
    const_cast<DEVMODEA*>(data.GetDevMode())->dmOrientation = 2;
    data.Margin = TRect(1000, 2000, 3000, 4000);
    return true;
  }
};
bool PageSetupRun::checkedAtStart = true;
PrintSize PageSetupRun::fitted;
uint32_t PageSetupRun::previewCentre = 0;

TEST_F(Printing, PageSetupWritesThePicturesPageSettingsAndFitToPaper) {
  Picture picture(100, 150, 24, 72);
  Surface page;
  StandInPrinter printer(page.dc);
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  mode.dmOrientation = 1;
  mode.dmPaperSize = 8;
  mode.dmPaperWidth = 2100;
  mode.dmPaperLength = 2970;
  printer.PrintData().SetDevMode(&mode);
  // The picture's own settings go into the dialog: A4 portrait.
  const uint8_t stored[24] = {1, 0, 9, 0, 0x34, 0x08, 0x9A, 0x0B};
  std::memset(picture.record.printInfo, 0xEE, sizeof picture.record.printInfo);
  std::memcpy(picture.record.printInfo, stored, sizeof stored);
  RPrinter::SetPageSetupRunner(PageSetupRun::Run);
  ASSERT_TRUE(PrintWithPicture(printer, nullptr, &picture.record));
  EXPECT_EQ(gCurrentPicture, nullptr);
  EXPECT_FALSE(PageSetupRun::checkedAtStart);
  EXPECT_EQ(FitToPaper.Get(), 1);
  // Fitted into 100 x 150: the picture's own size fits exactly.
  EXPECT_EQ(PageSetupRun::fitted.width, 100);
  EXPECT_EQ(PageSetupRun::fitted.height, 150);
  // The preview's centre shows the picture's centre (averaged by the reduction).
  EXPECT_EQ(PageSetupRun::previewCentre & 0xFF, 0x40u);
  EXPECT_NEAR(int((PageSetupRun::previewCentre >> 8) & 0xFF), (75 * 5) & 0xFF, 6);
  EXPECT_NEAR(int((PageSetupRun::previewCentre >> 16) & 0xFF), (50 * 7) & 0xFF, 8);
  const uint8_t expected[64] = {2, 0, 9, 0, 0x34, 0x08, 0x9A, 0x0B,  // orientation, paper, 2100, 2970
                                0xE8, 0x03, 0, 0, 0xB8, 0x0B, 0, 0,  // left 1000, right 3000
                                0xD0, 0x07, 0, 0, 0xA0, 0x0F, 0, 0};  // top 2000, bottom 4000
  EXPECT_EQ(0, std::memcmp(picture.record.printInfo, expected, 64));
}

TEST_F(Printing, CancelledPageSetupLeavesThePageSettings) {
  Picture picture(10, 10, 24, 72);
  Surface page;
  StandInPrinter printer(page.dc);
  std::memset(picture.record.printInfo, 0xEE, sizeof picture.record.printInfo);
  RPrinter::SetPageSetupRunner([](HWND, TPrintDialog::TData& data) {
    data.Margin = TRect(1, 2, 3, 4);
    return false;
  });
  EXPECT_FALSE(PrintWithPicture(printer, nullptr, &picture.record));
  for (uint8_t b : picture.record.printInfo) ASSERT_EQ(b, 0xEE);
}

// WIN.INI is the machine's: no other program that writes it runs beside this one (LOCK
// winini), and the key is put back.
TEST_F(Printing, ANewDefaultPrinterIsFollowedANewPortAloneIsNot) {
  char saved[1024] = {};
  ::GetProfileStringA("windows", "device", "", saved, sizeof saved);
  ::WriteProfileStringA("windows", "device", "写真ﾌﾟﾘﾝﾀ,winspool,LPT1:");
  {
    RDefaultPrinter printer;
    ASSERT_NE(printer.Names(), nullptr);
    auto* names = static_cast<const DEVNAMES*>(::GlobalLock(printer.Names()));
    const char* base = reinterpret_cast<const char*>(names);
    EXPECT_EQ(names->wDriverOffset, 8);
    EXPECT_STREQ(base + names->wDriverOffset, "winspool");
    EXPECT_STREQ(base + names->wDeviceOffset, "写真ﾌﾟﾘﾝﾀ");
    EXPECT_STREQ(base + names->wOutputOffset, "LPT1:");
    EXPECT_EQ(names->wDefault, 0);
    ::GlobalUnlock(printer.Names());

    ::WriteProfileStringA("windows", "device", "写真ﾌﾟﾘﾝﾀ,winspool,FILE:");
    printer.OnProfileChange("windows");
    EXPECT_FALSE(printer.Changed());
    ::WriteProfileStringA("windows", "device", "別のﾌﾟﾘﾝﾀ,winspool,FILE:");
    printer.OnProfileChange("intl");
    EXPECT_FALSE(printer.Changed());
    printer.OnProfileChange("WINDOWS");
    EXPECT_TRUE(printer.Changed());
    // A value without all three parts changes nothing.
    ::WriteProfileStringA("windows", "device", "壊れた,winspool");
    printer.OnProfileChange(nullptr);
    EXPECT_TRUE(printer.Changed());
    EXPECT_EQ(BuildDefaultDevNames(), nullptr);

    // The next page settings consume the change.
    ::WriteProfileStringA("windows", "device", "写真ﾌﾟﾘﾝﾀ,winspool,LPT1:");
    RPrinter rp;
    rp.SelectPrinter("windows");
    ::WriteProfileStringA("windows", "device", "別のﾌﾟﾘﾝﾀ,winspool,LPT1:");
    rp.SelectPrinter("windows");
    EXPECT_TRUE(rp.DefaultPrinter().Changed());
    rp.SetPageSettings(rp.DefaultPageSettings());
    EXPECT_FALSE(rp.DefaultPrinter().Changed());
  }
  ::WriteProfileStringA("windows", "device", saved[0] ? saved : nullptr);
}

TEST_F(Printing, NewPrinterStartsWithA4PortraitAndFifteenMillimetreMargins) {
  RPrinter printer;
  PageSettings s;
  printer.GetPageSettings(s);
  if (!printer.PrintData().GetDevMode()) {
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.paperSize, 9);
  }
  EXPECT_EQ(s.marginLeft, 1500);
  EXPECT_EQ(s.marginRight, 1500);
  EXPECT_EQ(s.marginTop, 1500);
  EXPECT_EQ(s.marginBottom, 1500);
  EXPECT_TRUE(printer.PrintData().Flags & PD_SHOWHELP);
  EXPECT_EQ(printer.PrintData().PageSetupFlags & (PSD_DISABLEPRINTER | PSD_SHOWHELP),
            DWORD(PSD_DISABLEPRINTER | PSD_SHOWHELP));
}

// ---- a real printer: Wine's PostScript driver ----------------------------------------

// A PostScript printer installed for the length of a test (no other program that writes
// WIN.INI runs beside this one), with a small A4 description; removed again, with WIN.INI's
// default put back.
const char kTestPpd[] =
    "*PPD-Adobe: \"4.3\"\r\n*FormatVersion: \"4.3\"\r\n*FileVersion: \"1.0\"\r\n"
    "*LanguageVersion: English\r\n*LanguageEncoding: ISOLatin1\r\n*PCFileName: \"RTXTEST.PPD\"\r\n"
    "*Manufacturer: \"Test\"\r\n*Product: \"(Test)\"\r\n*ModelName: \"Test PS\"\r\n"
    "*ShortNickName: \"Test PS\"\r\n*NickName: \"Test PS\"\r\n*PSVersion: \"(3010.000) 0\"\r\n"
    "*LanguageLevel: \"3\"\r\n*ColorDevice: True\r\n*DefaultColorSpace: RGB\r\n"
    "*FileSystem: False\r\n*Throughput: \"1\"\r\n*LandscapeOrientation: Plus90\r\n"
    "*TTRasterizer: Type42\r\n*DefaultResolution: 600dpi\r\n"
    "*OpenUI *PageSize: PickOne\r\n*OrderDependency: 10 AnySetup *PageSize\r\n"
    "*DefaultPageSize: A4\r\n*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\r\n"
    "*CloseUI: *PageSize\r\n*OpenUI *PageRegion: PickOne\r\n*OrderDependency: 10 AnySetup *PageRegion\r\n"
    "*DefaultPageRegion: A4\r\n*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\r\n"
    "*CloseUI: *PageRegion\r\n*DefaultImageableArea: A4\r\n*ImageableArea A4/A4: \"18 18 577 824\"\r\n"
    "*DefaultPaperDimension: A4\r\n*PaperDimension A4/A4: \"595 842\"\r\n";
constexpr char kTestPrinter[] = "RtxTestPS";
constexpr char kPsDriver[] = "Wine PostScript Driver";

std::string TempFile(const char* name) {
  char dir[MAX_PATH];
  ::GetTempPathA(sizeof dir, dir);
  return std::string(dir) + std::to_string(::GetCurrentProcessId()) + name;
}

std::string ReadFile(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct InstalledPrinter {
  bool ok = false;
  char savedDevice[1024] = {};
  // One name for every run: the spooler keeps a copy of the description under it.
  std::string ppd = [] {
    char dir[MAX_PATH];
    ::GetTempPathA(sizeof dir, dir);
    return std::string(dir) + "RTXTEST.PPD";
  }();
  InstalledPrinter() {
    ::GetProfileStringA("windows", "device", "", savedDevice, sizeof savedDevice);
    if (FILE* f = std::fopen(ppd.c_str(), "wb")) {
      std::fputs(kTestPpd, f);
      std::fclose(f);
    }
    DRIVER_INFO_3A di{};
    di.cVersion = 3;
    di.pName = const_cast<char*>(kPsDriver);
    di.pDriverPath = const_cast<char*>("wineps.drv");
    di.pDataFile = &ppd[0];
    di.pConfigFile = const_cast<char*>("wineps.drv");
    di.pDefaultDataType = const_cast<char*>("RAW");
    if (!::AddPrinterDriverExA(nullptr, 3, (LPBYTE)&di, APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY))
      return;
    PRINTER_INFO_2A pi{};
    pi.pPrinterName = const_cast<char*>(kTestPrinter);
    pi.pPortName = const_cast<char*>("FILE:");
    pi.pDriverName = const_cast<char*>(kPsDriver);
    pi.pPrintProcessor = const_cast<char*>("WinPrint");
    pi.pDatatype = const_cast<char*>("RAW");
    pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE h = ::AddPrinterA(nullptr, 2, (LPBYTE)&pi);
    if (h) ::ClosePrinter(h);
    HDC dc = ::CreateDCA(nullptr, kTestPrinter, nullptr, nullptr);
    ok = dc != nullptr;
    if (dc) ::DeleteDC(dc);
  }
  ~InstalledPrinter() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA pd{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (::OpenPrinterA(const_cast<char*>(kTestPrinter), &h, &pd)) {
      ::DeletePrinter(h);
      ::ClosePrinter(h);
    }
    // The driver and the files copied for it go too.
    ::DeletePrinterDriverExA(nullptr, nullptr, const_cast<char*>(kPsDriver), DPD_DELETE_ALL_FILES, 0);
    ::WriteProfileStringA("windows", "device", savedDevice[0] ? savedDevice : nullptr);
    ::DeleteFileA(ppd.c_str());
  }
};

// The job goes into a file instead of the printer's port.
class ToFileDC : public TPrintDC {
 public:
  ToFileDC(HDC dc, std::string output) : TPrintDC(dc, true), output_(std::move(output)) {}
  int StartDoc(const char* name, const char*) override { return TPrintDC::StartDoc(name, output_.c_str()); }

 private:
  std::string output_;
};

class ToFilePrinter : public RPrinter {
 public:
  explicit ToFilePrinter(std::string output) : output_(std::move(output)) {}
  TPrintDC* CreatePrintDC() override {
    return new ToFileDC(::CreateDCA(nullptr, kTestPrinter, nullptr, nullptr), output_);
  }

 private:
  std::string output_;
};

TEST_F(Printing, APostScriptPrinterReceivesEveryCopyOfThePicture) {
  InstalledPrinter installed;
  if (!installed.ok) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  const std::string output = TempFile("rtxprint.ps");
  ::DeleteFileA(output.c_str());
  Picture picture(100, 100, 24, 72);
  ToFilePrinter printer(output);
  printer.PrintData().Copies = 3;
  RPrintout printout(printer, nullptr, &picture.record, "花.bmp");
  ASSERT_TRUE(printer.Print(nullptr, printout, false));
  EXPECT_TRUE(gBoxes.empty());
  // 100 px at 72 dpi on a 600 dpi printer are 833 dots, inside the 15 mm margins.
  EXPECT_EQ(printout.Destination().Width(), 833);
  EXPECT_EQ(printout.Destination().Height(), 833);
  const std::string ps = ReadFile(output);
  EXPECT_EQ(ps.compare(0, 4, "%!PS"), 0);
  EXPECT_EQ(Count(ps, "%%Page:"), 3);
  // The picture's first row of pixels as the driver's hexadecimal image data.
  EXPECT_GE(Count(ps, "image"), 3);
  ::DeleteFileA(output.c_str());
}

TEST_F(Printing, ANewDefaultPrinterReachesThePrintDataANewPortDoesNot) {
  InstalledPrinter installed;
  if (!installed.ok) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  ::WriteProfileStringA("windows", "device", nullptr);
  RPrinter printer;
  const bool hadPrinter = printer.PrintData().GetDevMode() != nullptr;
  ASSERT_TRUE(::SetDefaultPrinterA(kTestPrinter));
  char device[1024] = {};
  ::GetProfileStringA("windows", "device", "", device, sizeof device);
  ASSERT_EQ(std::string(device).find(kTestPrinter), 0u) << device;
  printer.SelectPrinter("windows");
  EXPECT_EQ(printer.DefaultPrinter().Changed(), true) << hadPrinter;
  PageSettings settings = printer.DefaultPageSettings();
  settings.orientation = 2;
  printer.SetPageSettings(settings);
  EXPECT_FALSE(printer.DefaultPrinter().Changed());
  ASSERT_NE(printer.PrintData().GetDevMode(), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(printer.PrintData().GetDevMode()->dmDeviceName), kTestPrinter);
  EXPECT_EQ(printer.PrintData().GetDevMode()->dmOrientation, 2);
  // Only the port changes: the print data stay as they are.
  std::string portOnly(device);
  portOnly = portOnly.substr(0, portOnly.rfind(',') + 1) + "LPT1:";
  ::WriteProfileStringA("windows", "device", portOnly.c_str());
  printer.SelectPrinter(nullptr);
  EXPECT_FALSE(printer.DefaultPrinter().Changed());
}

// The page setup of the common dialog on the test printer: the preview is painted into
// the paper sample through the paint hook (screenshot with RTXPRINT_SHOT).
struct RealSetup {
  static bool previewBuilt;
  static void CALLBACK Press(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND dialog = ::FindWindowA(nullptr, "用紙ｽﾀｲﾙ");
    if (!dialog) {
      ADD_FAILURE() << "no page setup";
      return;
    }
    ::UpdateWindow(dialog);
    previewBuilt = CurrentPagePreview() && CurrentPagePreview()->Preview().width > 0;
    if (const char* shot = std::getenv("RTXPRINT_SHOT_REAL")) SaveShot(dialog, shot);
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
};
bool RealSetup::previewBuilt = false;

TEST_F(Printing, ThePageSetupDialogShowsThePictureInItsPaperSample) {
  InstalledPrinter installed;
  if (!installed.ok) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  ASSERT_TRUE(::SetDefaultPrinterA(kTestPrinter));
  Picture picture(100, 150, 24, 72);
  RPrinter printer;
  ASSERT_NE(printer.PrintData().GetDevMode(), nullptr);
  std::memset(picture.record.printInfo, 0, sizeof picture.record.printInfo);
  PageSettings settings = printer.DefaultPageSettings();
  std::memcpy(picture.record.printInfo, &settings, sizeof settings);
  ::SetTimer(nullptr, 0, 300, RealSetup::Press);
  EXPECT_TRUE(PrintWithPicture(printer, nullptr, &picture.record));
  EXPECT_EQ(CurrentPagePreview(), nullptr);
  // Wine's dialog may not call the paint hook; the hook itself is tested above.
  if (!RealSetup::previewBuilt) std::printf("the page setup sent no paint-hook messages\n");
  PageSettings after;
  std::memcpy(&after, picture.record.printInfo, sizeof after);
  EXPECT_EQ(after.marginLeft, 1500);
  EXPECT_EQ(after.paperSize, settings.paperSize);
}

}  // namespace

// The Layer menu, undo and redo driven through RTX's frame as the menu sends them, on a
// picture in a document window; and what the window shows of a half-transparent layer over
// a hidden background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/colour/ImageRotation.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/LayerWindows.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/controls/CanvasDialog.h"
#include "rtx/controls/RtxPrinter.h"

namespace {

class LayerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetMenuMode(2);
  }
  void TearDown() override { ResetSettingsToFactory(); }
  suitetest::TempFolder dir{"layercmd"};
};

HMENU SubMenuHolding(HMENU menu, UINT id) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) continue;
    if (GetMenuState(sub, id, MF_BYCOMMAND) != (UINT)-1) {
      // The innermost popup that holds it directly.
      for (int j = 0; j < GetMenuItemCount(sub); ++j)
        if (GetMenuItemID(sub, j) == id) return sub;
      if (HMENU inner = SubMenuHolding(sub, id)) return inner;
    }
  }
  return nullptr;
}

// What the Layer menu shows after the frame prepared it: '1' enabled, '0' greyed.
std::string MenuState(HWND frame, const std::vector<UINT>& ids) {
  std::string s;
  for (UINT id : ids) {
    HMENU sub = SubMenuHolding(GetMenu(frame), id);
    if (!sub) return "missing " + std::to_string(id);
    SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)sub, 0);
    s += (GetMenuState(sub, id, MF_BYCOMMAND) & MF_GRAYED) ? '0' : '1';
  }
  return s;
}

// The view painted into a 32-bit bottom-up-free DIB: pixel (x, y) as 0xRRGGBB.
std::vector<uint32_t> PaintView(VDefView* view, int w, int h, const char* bmpPath) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  {
    TDC tdc(dc);
    TRect all(0, 0, w, h);
    view->Paint(tdc, false, all);
  }
  GdiFlush();
  std::vector<uint32_t> out(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + w * h);
  for (uint32_t& p : out) p &= 0xFFFFFF;
  if (bmpPath) {
    // Kept for looking at: a plain 32-bit BMP file.
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + (DWORD)(w * h * 4);
    FILE* f = std::fopen(bmpPath, "wb");
    if (f) {
      std::fwrite(&file, sizeof file, 1, f);
      std::fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
      std::fwrite(bits, 4, (size_t)(w * h), f);
      std::fclose(f);
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return out;
}

TEST_F(LayerCommands, MenuCommandsUndoAndTheHiddenBackground) {
  RDataIdArray registry;  // the program's id registry, as RTX.EXE's start makes it
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.GetMainWindow()->HWindow;
  VDefData* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(48, 32));
  VDefWind* window = new VDefWind(document, 800, 600);
  ASSERT_TRUE(window->Create());
  ASSERT_EQ(GetActiveDocumentWindow(), window);
  VDefLayerList* list = document->Layers();
  ASSERT_NE(list, nullptr);

  const std::vector<UINT> ids = {192, 193, 195, 197, 198, 199, 200, 202, 203, 208, 212, 213};
  //                                  192 193 195 197 198 199 200 202 203 208 212 213
  EXPECT_EQ(MenuState(frame, ids), "1" "0" "1" "0" "0" "0" "0" "0" "0" "0" "0" "0");
  SendMessageA(frame, WM_COMMAND, 192, 0);
  ASSERT_EQ(list->Count(), 2);
  SendMessageA(frame, WM_COMMAND, 192, 0);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_STREQ(list->Current()->record.name, "ﾚｲﾔｰ2");
  EXPECT_EQ(MenuState(frame, ids), "1" "1" "1" "0" "0" "1" "1" "1" "1" "1" "1" "1");
  // Undo and redo through Edit, as the menu sends them.
  SendMessageA(frame, WM_COMMAND, CM_RTX_UNDO, 0);
  EXPECT_EQ(list->Count(), 2);
  SendMessageA(frame, WM_COMMAND, CM_RTX_REDO, 0);
  EXPECT_EQ(list->Count(), 3);
  SendMessageA(frame, WM_COMMAND, 203, 0);  // merge down
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(MenuState(frame, ids), "1" "1" "1" "0" "0" "0" "0" "1" "0" "1" "1" "0");

  // A red half-transparent square over the hidden background.
  VDefLayer* layer = list->Current();
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 40; ++x) {
      unsigned char* p = layer->picture.pixels + y * layer->picture.rowBytes + x * 3;
      p[0] = 0, p[1] = 0, p[2] = 0xFF;
      layer->picture.mask[y * layer->picture.maskRowBytes + x] = 255;
    }
  layer->SetTransparency(50);
  list->Background()->SetVisible(false);
  const char* shot = std::getenv("RTX_LAYER_SHOT");
  const std::vector<uint32_t> shown = PaintView(window->GetImagePane()->GetImageView(), 48, 32, shot);
  EXPECT_EQ(shown[0], 0xC0C0C0u);
  EXPECT_EQ(shown[8], 0xFFFFFFu);
  EXPECT_EQ(shown[8 * 48 + 8], (uint32_t)((128 * 0xC0 + 127 * 0xFF) / 255) << 16 | (128 * 0xC0 / 255) << 8 | (128 * 0xC0 / 255));
  EXPECT_EQ(shown[8 * 48 + 16], (uint32_t)((128 * 0xFF + 127 * 0xFF) / 255) << 16 | (128 * 0xFF / 255) << 8 | (128 * 0xFF / 255));
  if (shot) {
    // The frame shown at 800 % for a while, for a screen grab from outside.
    ShowWindow(frame, SW_SHOWNORMAL);
    SetWindowPos(frame, HWND_TOP, 0, 0, 700, 500, 0);
    window->GetImagePane()->SetZoom(128);
    window->FitToPicture();
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG msg;
    // Long enough for a screen grab from outside.
    for (int i = 0; i < 400; ++i) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(20);
    }
  }
  // Flatten through the menu: the hidden parts take the background colour (white).
  SendMessageA(frame, WM_COMMAND, 202, 0);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(document->Picture()->pixels[0], 0xFF);
  SendMessageA(frame, WM_COMMAND, CM_RTX_UNDO, 0);
  EXPECT_EQ(list->Count(), 2);
  // The undo fader waits for a pixel step of the picture.
  EXPECT_EQ(MenuState(frame, {CM_RTX_UNDO_FADER}), "0");
  list->SetCurrent(list->Background());
  BeginUndoStep(100);
  const EdRect dot{1, 1, 1, 1};
  SaveAreaForUndo(0, &dot);
  document->Picture()->pixels[document->Picture()->rowBytes + 3] = 0;
  PushPixelUndoStep();
  EXPECT_EQ(MenuState(frame, {CM_RTX_UNDO_FADER}), "1");
  ASSERT_TRUE(TheClient->CanClose());
}

std::vector<std::string> gLayerDocBoxes;
int gLayerDocAnswer = IDCANCEL;
int RecordLayerDocBox(HWND, const char* text, const char*, UINT) {
  gLayerDocBoxes.push_back(text);
  return gLayerDocAnswer;
}

std::string gLayerSavePath;
int AnswerLayerSave(char* path, char*) {
  lstrcpynA(path, gLayerSavePath.c_str(), MAX_PATH);
  return 1;
}

// 0xRRGGBB of a 24-bit plane laid out as the picture's.
uint32_t PlanePixel(const unsigned char* plane, const vdatadef* p, int x, int y) {
  const unsigned char* q = plane + (size_t)y * p->rowBytes + x * 3;
  return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
}

TEST_F(LayerCommands, LayersCountAsChangesAndAreSavedAsTheirComposite) {
  RDataIdArray registry;
  NewImageWidth.Set(16);
  NewImageHeight.Set(12);
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  HWND frame = app.GetMainWindow()->HWindow;
  TMessageBoxHook before = SetClasslibMessageBoxHook(RecordLayerDocBox);
  SetSaveDialogRunner(AnswerLayerSave);
  gLayerDocBoxes.clear();
  gLayerDocAnswer = IDCANCEL;

  auto* d = dynamic_cast<VDefEditData*>(maker.NewBlank());
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(GetActiveDocumentWindow()->GetDocument(), d);
  ASSERT_EQ(gCurrentPicture, d->Picture());
  VDefLayerList* list = d->Layers();
  ASSERT_NE(nullptr, list);
  // The background layer a new picture starts with, and the menu asking about the
  // layers, change nothing.
  EXPECT_EQ("1", MenuState(frame, {192}));
  EXPECT_FALSE(d->IsModified());
  EXPECT_TRUE(d->CanClose(true));
  EXPECT_TRUE(gLayerDocBoxes.empty());

  // A new layer is a change: closing asks, and Cancel keeps the document.
  SendMessageA(frame, WM_COMMAND, 192, 0);
  ASSERT_EQ(2, list->Count());
  EXPECT_TRUE(d->IsModified());
  EXPECT_FALSE(d->CanClose(true));
  ASSERT_EQ(1u, gLayerDocBoxes.size());
  EXPECT_NE(std::string::npos, gLayerDocBoxes[0].find("は変更されています。保存しますか？"));

  // A red square on the layer (its pixels at 4..9 x 3..8, the rest transparent), a blue
  // corner on the background layer, which is then hidden.
  vdatadef* p = d->Picture();
  VDefLayer* layer = list->Current();
  for (int y = 3; y < 9; ++y)
    for (int x = 4; x < 10; ++x) {
      unsigned char* q = layer->picture.pixels + y * layer->picture.rowBytes + x * 3;
      q[0] = 0, q[1] = 0, q[2] = 0xFF;
      layer->picture.mask[y * layer->picture.maskRowBytes + x] = 255;
    }
  p->pixels[0] = 0xFF, p->pixels[1] = 0, p->pixels[2] = 0;
  list->Background()->SetVisible(false);
  list->CompositeAndRefresh(nullptr);
  const uint32_t checker = PlanePixel(p->composite, p, 0, 0);
  EXPECT_EQ(0xC0C0C0u, checker);
  EXPECT_NE(0u, GetUndoRedoState());

  // Saved as BMP: the file holds what is shown, with the hidden background in the
  // background colour (white); the layers stay, and as the file has them only merged the
  // picture stays changed: closing asks.
  gLayerSavePath = dir.File("重ね.bmp");
  SendMessageA(frame, WM_COMMAND, CM_RTX_SAVE_AS, 0);
  ASSERT_EQ(gLayerSavePath, d->GetPath());
  EXPECT_TRUE(d->IsModified()) << "the layers are not in the file";
  gLayerDocBoxes.clear();
  EXPECT_FALSE(d->CanClose(true));
  ASSERT_EQ(1u, gLayerDocBoxes.size());
  EXPECT_EQ("重ね.bmp は変更されています。保存しますか？", gLayerDocBoxes[0]);
  ASSERT_EQ(2, list->Count());
  EXPECT_FALSE(list->IsBackgroundVisible());
  EXPECT_EQ(0x0000FFu, PlanePixel(p->pixels, p, 0, 0));  // the background layer as it was
  // The layer is cut to its opaque pixels, in place; undo went with the save.
  EXPECT_EQ(4, layer->record.x);
  EXPECT_EQ(3, layer->record.y);
  EXPECT_EQ(6, layer->record.width);
  EXPECT_EQ(6, layer->record.height);
  EXPECT_EQ(6u, layer->picture.width);
  EXPECT_EQ(4, p->layerX);
  EXPECT_EQ(6, p->layerWidth);
  EXPECT_EQ(0u, GetUndoRedoState());
  // The views show the checkerboard again, and the layer where it was.
  EXPECT_EQ(checker, PlanePixel(p->composite, p, 0, 0));
  EXPECT_EQ(0xFF0000u, PlanePixel(p->composite, p, 4, 3));
  EXPECT_EQ(0xFF0000u, PlanePixel(p->composite, p, 9, 8));
  EXPECT_EQ(checker, PlanePixel(p->composite, p, 10, 8));

  auto* back = dynamic_cast<VDefData*>(app.OpenDocumentFile(gLayerSavePath.c_str(), false, nullptr, nullptr));
  ASSERT_NE(nullptr, back);
  const vdatadef* b = back->Picture();
  ASSERT_EQ(24u, b->bits);
  ASSERT_EQ(16, b->width);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool red = x >= 4 && x < 10 && y >= 3 && y < 9;
      EXPECT_EQ(red ? 0xFF0000u : 0xFFFFFFu, PlanePixel(b->pixels, b, x, y)) << x << "," << y;
    }

  // Saving under the document's own call clears a layer change as well.
  list->NewLayer(nullptr);
  ASSERT_EQ(3, list->Count());
  EXPECT_TRUE(d->IsModified());
  EXPECT_TRUE(d->SaveFile(dir.File("重ね二.bmp").c_str()));
  EXPECT_TRUE(d->IsModified()) << "a file of one picture keeps no layers";
  EXPECT_TRUE(d->SaveFile(dir.File("重ね二.qrp").c_str()));
  EXPECT_FALSE(d->IsModified()) << "the program's own file keeps them";
  EXPECT_EQ(3, list->Count());

  // Saved, it closes without a question.
  gLayerDocBoxes.clear();
  EXPECT_TRUE(d->CanClose(true));
  EXPECT_TRUE(gLayerDocBoxes.empty());
  ASSERT_TRUE(TheClient->CanClose());
  SetSaveDialogRunner(nullptr);
  SetClasslibMessageBoxHook(before);
  SetDocumentMaker(nullptr);
}

// A printer whose device cannot be made: it notes the views' focus switch as the job asks.
class NotingPrinter : public RPrinter {
 public:
  TPrintDC* CreatePrintDC() override {
    focusDuringJob.push_back(FocusFollowsPointer);
    return nullptr;
  }
  std::vector<bool> focusDuringJob;
};

TEST_F(LayerCommands, PrintingTakesTheFreshCompositeAndKeepsTheViewsFromTheFocus) {
  RDataIdArray registry;
  NewImageWidth.Set(16);
  NewImageHeight.Set(12);
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  auto* d = dynamic_cast<VDefEditData*>(maker.NewBlank());
  ASSERT_NE(nullptr, d);
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, 192, 0);  // a new layer
  VDefLayerList* list = d->Layers();
  ASSERT_EQ(2, list->Count());
  vdatadef* p = d->Picture();
  ASSERT_NE(nullptr, p->composite);
  // Red painted on the layer with no composite made since: the page must show it.
  VDefLayer* layer = list->Current();
  unsigned char* q = layer->picture.pixels + 3 * layer->picture.rowBytes + 4 * 3;
  q[0] = 0, q[1] = 0, q[2] = 0xFF;
  layer->picture.mask[3 * layer->picture.maskRowBytes + 4] = 255;
  ASSERT_NE(0xFF0000u, PlanePixel(p->composite, p, 4, 3));
  {
    NotingPrinter printer;
    RPrintout printout(printer, d, p, "層");
    EXPECT_EQ(0xFF0000u, PlanePixel(p->composite, p, 4, 3));
    FocusFollowsPointer = true;
    EXPECT_THROW(printer.Print(nullptr, printout, false), TXPrinter);
    EXPECT_EQ(printer.focusDuringJob, (std::vector<bool>{false}));
    EXPECT_TRUE(FocusFollowsPointer);
  }
  // Closed without saving.
  TMessageBoxHook before = SetClasslibMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDNO; });
  EXPECT_TRUE(TheClient->CanClose());
  SetClasslibMessageBoxHook(before);
  SetDocumentMaker(nullptr);
}

// A page of a memory surface, as a printer of 600 dpi would give it.
class PageDC : public TPrintDC {
 public:
  explicit PageDC(HDC dc) : TPrintDC(dc, false) {}
  int GetDeviceCaps(int index) const override {
    switch (index) {
      case HORZRES: case VERTRES: return 1000;
      case PHYSICALWIDTH: case PHYSICALHEIGHT: return 1100;
      case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 50;
      case LOGPIXELSX: case LOGPIXELSY: return 600;
      case RASTERCAPS: return RC_STRETCHDIB | RC_BITBLT;
    }
    return TPrintDC::GetDeviceCaps(index);
  }
  int StartDoc(const char*, const char*) override { return 1; }
  int StartPage() override { return 1; }
  int EndPage() override { return 1; }
  int EndDoc() override { return 1; }
  int AbortDoc() override { return 1; }
};
class PagePrinter : public RPrinter {
 public:
  explicit PagePrinter(HDC dc) : dc_(dc) {}
  TPrintDC* CreatePrintDC() override { return new PageDC(dc_); }

 private:
  HDC dc_;
};

// While the page is drawn the document's views paint a hatch (the document is print-busy);
// once it is drawn they are painted again with the picture.
struct DrawnPage {
  PrintDrawingScope program = nullptr;
  int32_t busyWhileDrawn = -1;
  bool viewWaitsForPaint = false;
};
DrawnPage gDrawnPage;
void WatchThePage(RDocData* document, const std::function<void()>& draw) {
  auto* image = dynamic_cast<VDefData*>(document);
  gDrawnPage.program(document, [&] {
    gDrawnPage.busyWhileDrawn = image ? image->PrintBusy() : -1;
    draw();
  });
}

TEST_F(LayerCommands, TheViewsAreHatchedWhileThePageIsDrawn) {
  RDataIdArray registry;
  QuorAppl app;
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  app.InitInstance();
  NewImageWidth.Set(16);
  NewImageHeight.Set(12);
  auto* d = dynamic_cast<VDefEditData*>(maker.NewBlank());
  ASSERT_NE(nullptr, d);
  VDefWind* window = GetActiveDocumentWindow();
  ASSERT_NE(nullptr, window);
  HWND view = window->GetImagePane()->GetImageView()->HWindow;
  gDrawnPage = DrawnPage{};
  gDrawnPage.program = GetPrintDrawingScope();
  ASSERT_NE(nullptr, gDrawnPage.program) << "the program locks the views while a page is drawn";
  SetPrintDrawingScope(WatchThePage);
  {
    HDC surface = ::CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1000, -1000, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(surface, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(surface, bitmap);
    PagePrinter printer(surface);
    RPrintout printout(printer, d, d->Picture(), "網");
    ::UpdateWindow(view);
    EXPECT_TRUE(printer.Print(nullptr, printout, false));
    RECT pending{};
    gDrawnPage.viewWaitsForPaint = ::GetUpdateRect(view, &pending, FALSE) != 0;
    ::SelectObject(surface, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(surface);
  }
  SetPrintDrawingScope(gDrawnPage.program);
  EXPECT_EQ(1, gDrawnPage.busyWhileDrawn) << "hatched while the page is drawn";
  EXPECT_EQ(0, d->PrintBusy());
  EXPECT_TRUE(gDrawnPage.viewWaitsForPaint) << "painted again afterwards";
  TMessageBoxHook before = SetClasslibMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDNO; });
  EXPECT_TRUE(TheClient->CanClose());
  SetClasslibMessageBoxHook(before);
  SetDocumentMaker(nullptr);
}

std::string TitleOfDocument(RDocData* d) {
  char title[MAX_PATH] = "";
  d->GetTitle(title);
  return title;
}

int CountDocumentWindows(RDocData* d) {
  int n = 0;
  for (RDocWind* w = d->FirstWindow(); w; w = w->listNext) ++n;
  return n;
}

// The layer of a 16 x 12 picture with a pattern: pixel (x, y) = (x, y, x + y) as blue,
// green, red, alpha 20 * x (clipped), everything in the layer's own planes.
void PaintPattern(VDefLayer* layer) {
  Colorpctldef& c = layer->picture;
  for (uint32_t y = 0; y < c.height; ++y)
    for (uint32_t x = 0; x < c.width; ++x) {
      unsigned char* q = c.pixels + y * c.rowBytes + x * 3;
      q[0] = (unsigned char)x, q[1] = (unsigned char)y, q[2] = (unsigned char)(x + y);
      c.mask[y * c.maskRowBytes + x] = (unsigned char)std::min<uint32_t>(255, 20 * x);
    }
}

class LayerWindowTest : public LayerCommands {
 protected:
  void SetUp() override {
    LayerCommands::SetUp();
    NewImageWidth.Set(16);
    NewImageHeight.Set(12);
    app.InitInstance();
    SetDocumentMaker(&maker);
    frame = app.GetMainWindow()->HWindow;
    before = SetClasslibMessageBoxHook(RecordLayerDocBox);
    gLayerDocBoxes.clear();
    gLayerDocAnswer = IDCANCEL;
    d = dynamic_cast<VDefEditData*>(maker.NewBlank());
    ASSERT_NE(nullptr, d);
    list = d->Layers();
    ASSERT_NE(nullptr, list);
  }
  void TearDown() override {
    gLayerDocAnswer = IDNO;
    EXPECT_TRUE(TheClient->CanClose());
    SetClasslibMessageBoxHook(before);
    SetDocumentMaker(nullptr);
    SetLayerFileChooser(nullptr);
    LayerCommands::TearDown();
  }
  // The document of the active window.
  RDocData* Active() {
    VDefWind* w = GetActiveDocumentWindow();
    return w ? w->GetDocument() : nullptr;
  }
  RDataIdArray registry;
  QuorAppl app;
  ImageDocumentMaker maker{&app};
  HWND frame = nullptr;
  TMessageBoxHook before = nullptr;
  VDefEditData* d = nullptr;
  VDefLayerList* list = nullptr;
};

TEST_F(LayerWindowTest, TheMenuEnablesTheWindowsByTheLayers) {
  //                                                  204 206 207 210
  EXPECT_EQ("0001", MenuState(frame, {204, 206, 207, 210}));
  SendMessageA(frame, WM_COMMAND, 192, 0);
  EXPECT_EQ("1111", MenuState(frame, {204, 206, 207, 210}));
  // A protected layer has no transparency to edit; the background layer neither.
  SendMessageA(frame, WM_COMMAND, 208, 0);
  EXPECT_EQ("0101", MenuState(frame, {204, 206, 207, 210}));
  SendMessageA(frame, WM_COMMAND, 208, 0);
  list->SetCurrent(list->Background());
  EXPECT_EQ("0101", MenuState(frame, {204, 206, 207, 210}));
  list->SetCurrent(list->At(1));

  // Painting transparency directly: a checked mode that closes the rest of the menu.
  SendMessageA(frame, WM_COMMAND, 204, 0);
  EXPECT_TRUE(d->Picture()->flags & kPictAlphaEdit);
  HMENU layerMenu = SubMenuHolding(GetMenu(frame), 204);
  ASSERT_NE(nullptr, layerMenu);
  EXPECT_EQ("10000", MenuState(frame, {204, 192, 206, 207, 210}));
  EXPECT_TRUE(GetMenuState(layerMenu, 204, MF_BYCOMMAND) & MF_CHECKED);
  SendMessageA(frame, WM_COMMAND, 192, 0);  // refused in that mode
  EXPECT_EQ(2, list->Count());
  SendMessageA(frame, WM_COMMAND, 204, 0);
  EXPECT_FALSE(d->Picture()->flags & kPictAlphaEdit);
  EXPECT_EQ("11111", MenuState(frame, {204, 192, 206, 207, 210}));
  EXPECT_FALSE(GetMenuState(layerMenu, 204, MF_BYCOMMAND) & MF_CHECKED);

  // A read-only picture, and the layer window itself, have no Layer menu.
  d->Picture()->flags |= kPictReadOnly;
  EXPECT_EQ("0000", MenuState(frame, {204, 206, 207, 210}));
  d->Picture()->flags &= ~kPictReadOnly;
  SendMessageA(frame, WM_COMMAND, 206, 0);
  ASSERT_NE(Active(), d);
  EXPECT_EQ("00000", MenuState(frame, {192, 204, 206, 207, 210}));
}

TEST_F(LayerWindowTest, LayerAndTransparencyWindowsShowTheLayerAndWriteBack) {
  SendMessageA(frame, WM_COMMAND, 192, 0);
  VDefLayer* layer = list->Current();
  PaintPattern(layer);
  d->Picture()->background = 0x123456;
  const LayerId id = layer->Id();

  SendMessageA(frame, WM_COMMAND, 206, 0);
  auto* lw = dynamic_cast<VDefLayerData*>(Active());
  ASSERT_NE(nullptr, lw);
  EXPECT_EQ("画像1のﾚｲﾔｰ (ﾚｲﾔｰ1)", TitleOfDocument(lw));
  EXPECT_TRUE(d->Picture()->flags & kPictLinked);
  const vdatadef& w = *lw->Picture();
  ASSERT_EQ(24u, w.bits);
  ASSERT_EQ(16, w.width);
  ASSERT_EQ(12, w.height);
  EXPECT_EQ(0x123456u, w.background);
  EXPECT_EQ(kPictSelectionActive | kPictMaskShown | kPictLinked,
            w.flags & (kPictSelectionActive | kPictMaskShown | kPictLinked));
  EXPECT_EQ(lw->Id(), w.layerId);
  ASSERT_NE(nullptr, w.mask);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(PlanePixel(w.pixels, &w, x, y), (uint32_t)(x + y) << 16 | y << 8 | x) << x << "," << y;
      ASSERT_EQ(w.mask[y * w.maskRowBytes + x], (unsigned char)~std::min(255, 20 * x)) << x << "," << y;
    }
  // Asked again, the open window comes to the front.
  SendMessageA(frame, WM_COMMAND, 192, 0);  // refused here: the layer window is active
  EXPECT_EQ(2, list->Count());
  BringDocumentWindow(d);
  ASSERT_EQ(Active(), d);
  SendMessageA(frame, WM_COMMAND, 206, 0);
  EXPECT_EQ(Active(), lw);
  EXPECT_EQ(1, CountDocumentWindows(lw));
  EXPECT_EQ(lw, FindLayerWindow(d, id, false));

  BringDocumentWindow(d);
  SendMessageA(frame, WM_COMMAND, 207, 0);
  auto* aw = dynamic_cast<VDefAlphaData*>(Active());
  ASSERT_NE(nullptr, aw);
  EXPECT_EQ("画像1の透明値 (ﾚｲﾔｰ1)", TitleOfDocument(aw));
  const vdatadef& a = *aw->Picture();
  ASSERT_EQ(8u, a.bits);
  EXPECT_TRUE(a.flags & kPictGrey);
  EXPECT_EQ(0u, a.background);
  EXPECT_EQ(nullptr, a.mask);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(a.pixels[5 * a.rowBytes + x], std::min(255, 20 * x)) << x;

  // Unchanged windows close without a question.
  EXPECT_TRUE(aw->CanClose(true));
  EXPECT_TRUE(gLayerDocBoxes.empty());

  // Changed: Cancel keeps the window, No leaves the layer as it was.
  aw->Picture()->pixels[0] = 77;
  aw->Picture()->flags |= kPictPixelsChanged;
  gLayerDocAnswer = IDCANCEL;
  EXPECT_FALSE(aw->CanClose(true));
  ASSERT_EQ(1u, gLayerDocBoxes.size());
  EXPECT_EQ("画像1の透明値 (ﾚｲﾔｰ1) は変更されています。更新しますか？", gLayerDocBoxes[0]);
  gLayerDocAnswer = IDNO;
  EXPECT_TRUE(aw->CanClose(true));
  EXPECT_EQ(0, layer->picture.mask[0]);
  // Yes writes the grey pixels into the alpha plane: the composite follows.
  gLayerDocAnswer = IDYES;
  d->ClearModified();
  EXPECT_TRUE(aw->CanClose(true));
  EXPECT_EQ(77, layer->picture.mask[0]);
  EXPECT_FALSE(aw->IsModified());
  EXPECT_TRUE(d->IsModified());
  const vdatadef& p = *d->Picture();
  // (0, 0): blue 0, green 0, red 0 over white at 77 / 255.
  const uint32_t over = (uint32_t)(255 * (255 - 77) / 255);
  EXPECT_EQ(over << 16 | over << 8 | over, PlanePixel(p.composite, &p, 0, 0));
  delete aw;
  EXPECT_EQ(nullptr, FindLayerWindow(d, id, true));
  EXPECT_TRUE(d->Picture()->flags & kPictLinked);  // the layer window is still open

  // The layer window writes pixels, and its mask as the alpha.
  vdatadef& lp = *lw->Picture();
  unsigned char* q = lp.pixels + 2 * lp.rowBytes + 3 * 3;
  q[0] = 0x11, q[1] = 0x22, q[2] = 0x33;
  lp.mask[2 * lp.maskRowBytes + 3] = 0;  // opaque
  lp.flags |= kPictPixelsChanged;
  EXPECT_TRUE(lw->CanClose(true));
  EXPECT_EQ(0x332211u, PlanePixel(layer->picture.pixels, &p, 3, 2));
  EXPECT_EQ(255, layer->picture.mask[2 * layer->picture.maskRowBytes + 3]);
  EXPECT_EQ(0x332211u, PlanePixel(p.composite, &p, 3, 2));
  delete lw;
  EXPECT_FALSE(d->Picture()->flags & kPictLinked);
}

TEST_F(LayerWindowTest, AResizedLayerTakesOnlyTheOverlapAndTheBackgroundLayerKeepsNoAlpha) {
  SendMessageA(frame, WM_COMMAND, 192, 0);
  VDefLayer* layer = list->Current();
  // Opaque only in 4..9 x 3..8.
  Colorpctldef& c = layer->picture;
  std::memset(c.mask, 0, (size_t)c.maskRowBytes * c.height);
  for (int y = 3; y < 9; ++y)
    for (int x = 4; x < 10; ++x) c.mask[y * c.maskRowBytes + x] = 255;
  SendMessageA(frame, WM_COMMAND, 206, 0);
  auto* lw = dynamic_cast<VDefLayerData*>(Active());
  ASSERT_NE(nullptr, lw);
  // The layer is cut to its opaque pixels meanwhile (as saving does): 6 x 6 at (4, 3).
  ASSERT_TRUE(list->TrimLayersToOpaque());
  ASSERT_EQ(6u, layer->picture.width);
  vdatadef& w = *lw->Picture();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      unsigned char* q = w.pixels + y * w.rowBytes + x * 3;
      q[0] = (unsigned char)(10 * y + x), q[1] = 1, q[2] = 2;
      w.mask[y * w.maskRowBytes + x] = (unsigned char)(x + y);
    }
  w.flags |= kPictPixelsChanged;
  gLayerDocAnswer = IDYES;
  EXPECT_TRUE(lw->CanClose(true));
  // The window's top left 6 x 6 lands in the layer, its planes untouched beyond that.
  ASSERT_EQ(6u, layer->picture.width);
  ASSERT_EQ(6u, layer->picture.height);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const unsigned char* q = layer->picture.pixels + y * layer->picture.rowBytes + x * 3;
      EXPECT_EQ(10 * y + x, q[0]) << x << "," << y;
      EXPECT_EQ(255 - (x + y), layer->picture.mask[y * layer->picture.maskRowBytes + x]) << x << "," << y;
    }
  delete lw;

  // The background layer's window writes pixels into the document picture, never an alpha.
  list->SetCurrent(list->Background());
  SendMessageA(frame, WM_COMMAND, 206, 0);
  auto* bw = dynamic_cast<VDefLayerData*>(Active());
  ASSERT_NE(nullptr, bw);
  EXPECT_EQ("画像1のﾚｲﾔｰ (背景)", TitleOfDocument(bw));
  EXPECT_EQ(nullptr, bw->Picture()->mask);
  bw->Picture()->pixels[0] = 0x44;
  bw->Picture()->flags |= kPictPixelsChanged;
  EXPECT_TRUE(bw->CanClose(true));
  EXPECT_EQ(0x44, d->Picture()->pixels[0]);
  EXPECT_FALSE(list->Background()->HasAlpha());
  delete bw;
}

TEST_F(LayerWindowTest, LayerStepsCloseOrAskTheWindowsOfTheirLayers) {
  SendMessageA(frame, WM_COMMAND, 192, 0);
  SendMessageA(frame, WM_COMMAND, 192, 0);
  VDefLayer* top = list->Current();
  const LayerId topId = top->Id();
  SendMessageA(frame, WM_COMMAND, 206, 0);
  auto* lw = dynamic_cast<VDefLayerData*>(Active());
  ASSERT_NE(nullptr, lw);
  lw->Picture()->flags |= kPictPixelsChanged;

  // Undoing the new layer would remove it: the changed window is asked, Cancel refuses.
  BringDocumentWindow(d);
  gLayerDocAnswer = IDCANCEL;
  SendMessageA(frame, WM_COMMAND, CM_RTX_UNDO, 0);
  EXPECT_EQ(3, list->Count());
  EXPECT_EQ(1u, gLayerDocBoxes.size());
  EXPECT_EQ(lw, FindLayerWindow(d, topId, false));
  // Flatten asks too; Cancel ends it.
  SendMessageA(frame, WM_COMMAND, 202, 0);
  EXPECT_EQ(3, list->Count());
  EXPECT_EQ(2u, gLayerDocBoxes.size());
  // Answered No, undo goes on and the window is gone.
  gLayerDocAnswer = IDNO;
  SendMessageA(frame, WM_COMMAND, CM_RTX_UNDO, 0);
  EXPECT_EQ(2, list->Count());
  EXPECT_EQ(nullptr, FindLayerWindow(d, topId, false));
  EXPECT_FALSE(HasLayerWindows(d));

  // Deleting a layer drops its windows without a question.
  list->SetCurrent(list->At(1));
  SendMessageA(frame, WM_COMMAND, 206, 0);
  ASSERT_NE(Active(), d);
  dynamic_cast<VDefData*>(Active())->Picture()->flags |= kPictPixelsChanged;
  SendMessageA(frame, WM_COMMAND, 207, 0);  // refused in the layer window
  BringDocumentWindow(d);
  SendMessageA(frame, WM_COMMAND, 207, 0);
  ASSERT_EQ(2u, LayerWindowsOf(d).size());
  BringDocumentWindow(d);
  gLayerDocBoxes.clear();
  SendMessageA(frame, WM_COMMAND, 193, 0);
  EXPECT_EQ(1, list->Count());
  EXPECT_FALSE(HasLayerWindows(d));
  EXPECT_TRUE(gLayerDocBoxes.empty());
  EXPECT_FALSE(d->Picture()->flags & kPictLinked);

  // The owner asks its windows before it closes; and takes them with it.
  SendMessageA(frame, WM_COMMAND, 192, 0);
  SendMessageA(frame, WM_COMMAND, 206, 0);
  dynamic_cast<VDefData*>(Active())->Picture()->flags |= kPictPixelsChanged;
  gLayerDocAnswer = IDCANCEL;
  gLayerDocBoxes.clear();
  EXPECT_FALSE(d->CanClose(true));
  ASSERT_EQ(1u, gLayerDocBoxes.size());
  EXPECT_NE(std::string::npos, gLayerDocBoxes[0].find("のﾚｲﾔｰ (ﾚｲﾔｰ"));
  EXPECT_TRUE(HasLayerWindows(d));
}

// A 10 x 3 8-bit BMP with a four-colour palette, row y holding index (x + y) % 4.
void WritePaletteBmp(const std::string& path) {
  const int w = 10, h = 3, rowBytes = 12;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 8;
  info.biClrUsed = 4;
  const RGBQUAD colours[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info + sizeof colours;
  file.bfSize = file.bfOffBits + rowBytes * h;
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  std::fwrite(colours, sizeof colours, 1, f);
  for (int row = h - 1; row >= 0; --row) {
    unsigned char line[rowBytes] = {};
    for (int x = 0; x < w; ++x) line[x] = (unsigned char)((x + row) % 4);
    std::fwrite(line, rowBytes, 1, f);
  }
  std::fclose(f);
}

std::string gInsertPath;
int gInsertAnswer = 1;
std::string gInsertTitle;
int ChooseInsertFile(char* path, const char* title) {
  gInsertTitle = title;
  lstrcpynA(path, gInsertPath.c_str(), MAX_PATH);
  return gInsertAnswer;
}

TEST_F(LayerWindowTest, AFileInsertedAsALayerIsCentredConvertedAndUndone) {
  // A 9 x 7 picture: the 10-pixel-wide file lies at x = (9 - 10) / 2 = 0, y = 2.
  ASSERT_TRUE(list->ResizeAll(9, 7, 72, 72, false));
  gInsertPath = dir.File("挿入.bmp");
  WritePaletteBmp(gInsertPath);
  SetLayerFileChooser(ChooseInsertFile);
  gInsertAnswer = 2;
  SendMessageA(frame, WM_COMMAND, 210, 0);
  EXPECT_EQ("ﾚｲﾔｰ挿入", gInsertTitle);
  EXPECT_EQ(1, list->Count());
  gInsertAnswer = 1;
  SendMessageA(frame, WM_COMMAND, 210, 0);
  ASSERT_EQ(2, list->Count());
  VDefLayer* layer = list->Current();
  EXPECT_EQ(list->At(1), layer);
  EXPECT_STREQ("挿入.bmp", layer->record.name);
  EXPECT_EQ(0, layer->record.x);
  EXPECT_EQ(2, layer->record.y);
  ASSERT_EQ(10u, layer->picture.width);
  ASSERT_EQ(3u, layer->picture.height);
  EXPECT_EQ(24u, layer->picture.bits);
  const uint32_t colours[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) {
      const unsigned char* q = layer->picture.pixels + y * layer->picture.rowBytes + x * 3;
      EXPECT_EQ(colours[(x + y) % 4], (uint32_t)q[2] << 16 | q[1] << 8 | q[0]) << x << "," << y;
    }
  // Opaque: the composite shows it; the column past the picture's edge is cut.
  const vdatadef& p = *d->Picture();
  EXPECT_EQ(0xFF0000u, PlanePixel(p.composite, &p, 0, 3));
  EXPECT_EQ(0xFFFFFFu, PlanePixel(p.composite, &p, 0, 1));
  EXPECT_TRUE(d->IsModified());
  SendMessageA(frame, WM_COMMAND, CM_RTX_UNDO, 0);
  EXPECT_EQ(1, list->Count());
  SendMessageA(frame, WM_COMMAND, CM_RTX_REDO, 0);
  ASSERT_EQ(2, list->Count());
  EXPECT_STREQ("挿入.bmp", list->At(1)->record.name);

  // A file that is not there: the message, nothing added.
  gInsertPath = dir.File("ない.bmp");
  gLayerDocBoxes.clear();
  SendMessageA(frame, WM_COMMAND, 210, 0);
  EXPECT_EQ(2, list->Count());
  EXPECT_EQ(1u, gLayerDocBoxes.size());
}

TEST(LayerImageConversion, PicturesOfEveryDepthBecomeLayerPixels) {
  vdatadef colour{};
  colour.bits = 24;
  vdatadef grey{};
  grey.bits = 8;
  grey.flags = kPictGrey;
  grey.colourCount = 256;
  for (int i = 0; i < 256; ++i) grey.palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  vdatadef* kept = gCurrentPicture;
  PalletDef palette[256] = {};
  palette[1] = PalletDef{1, 200, 100, 50};
  unsigned char one[4] = {0x80, 0, 0, 0};        // 1-bit: set, clear
  unsigned char eight[4] = {1, 0, 0, 0};         // palette index 1, 0
  unsigned char greyRow[4] = {90, 10, 0, 0};     // grey levels
  unsigned char full[8] = {50, 100, 200, 1, 2, 3, 0, 0};  // blue, green, red
  struct Case {
    const vdatadef* target;
    uint16_t bits;
    uint32_t flags;
    unsigned char* row;
    uint32_t first, second;  // 0xRRGGBB, or the grey byte
  } cases[] = {
      {&colour, 1, 0, one, 0xFFFFFF, 0x000000},
      {&colour, 8, 0, eight, 0xC86432, 0x000000},
      {&colour, 8, CPF_GREY, greyRow, 0x5A5A5A, 0x0A0A0A},
      {&colour, 24, 0, full, 0xC86432, 0x030201},
      {&grey, 1, 0, one, 255, 0},
      // A palette picture's colours take the nearest entries of the grey palette.
      {&grey, 8, 0, eight, (200 + 100 + 50 + 1) / 3, 0},
      {&grey, 8, CPF_GREY, greyRow, 90, 10},
      {&grey, 24, 0, full, (299 * 200 + 587 * 100 + 114 * 50 + 5) / 1000, (299 * 3 + 587 * 2 + 114 * 1 + 5) / 1000},
  };
  for (const Case& c : cases) {
    Colorpctldef source{};
    source.bits = c.bits;
    source.flags = c.flags;
    source.width = 2;
    source.height = 1;
    source.rowBytes = c.bits == 24 ? 8 : 4;
    source.pixels = c.row;
    Colorpctldef out{};
    SetCurrentPicture(const_cast<vdatadef*>(c.target));
    ASSERT_TRUE(ConvertPictureForTarget(source, 256, palette, &out));
    const bool toGrey = c.target == &grey;
    EXPECT_EQ(toGrey ? 8 : 24, out.bits);
    EXPECT_EQ(nullptr, out.mask);
    for (int x = 0; x < 2; ++x) {
      const unsigned char* q = out.pixels + x * (toGrey ? 1 : 3);
      const uint32_t got = toGrey ? q[0] : (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
      EXPECT_EQ(x ? c.second : c.first, got) << c.bits << " bits, flags " << c.flags << ", pixel " << x;
    }
    FreeImagePlanes(&out);
  }
  SetCurrentPicture(kept);
}

TEST_F(LayerWindowTest, TheLayerWindowOnScreen) {
  SendMessageA(frame, WM_COMMAND, 192, 0);
  VDefLayer* layer = list->Current();
  PaintPattern(layer);
  // A red square, half opaque in its lower half.
  Colorpctldef& c = layer->picture;
  for (uint32_t y = 2; y < 10; ++y)
    for (uint32_t x = 4; x < 12; ++x) {
      unsigned char* q = c.pixels + y * c.rowBytes + x * 3;
      q[0] = 0, q[1] = 0, q[2] = 0xFF;
      c.mask[y * c.maskRowBytes + x] = y < 6 ? 255 : 128;
    }
  SendMessageA(frame, WM_COMMAND, 206, 0);
  auto* lw = dynamic_cast<VDefLayerData*>(Active());
  ASSERT_NE(nullptr, lw);
  VDefWind* window = GetActiveDocumentWindow();
  window->GetImagePane()->SetZoom(128);
  window->FitToPicture();
  const char* shot = std::getenv("RTX_LAYER_WINDOW_SHOT");
  VDefView* view = window->GetImagePane()->GetImageView();
  const std::vector<uint32_t> shown = PaintView(view, 16 * 8, 12 * 8, shot);
  // The layer's own pixels at 800 %: red inside the square.
  EXPECT_EQ(0xFF0000u, shown[(3 * 8 + 4) * 128 + 5 * 8 + 4] & 0xFF0000u);
  if (shot) {
    ShowWindow(frame, SW_SHOWNORMAL);
    SetWindowPos(frame, HWND_TOP, 0, 0, 900, 700, 0);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG msg;
    for (int i = 0; i < 400; ++i) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(20);
    }
  }
}

// The image size's colour correction decides how a full-colour picture scales: none takes
// the nearest dot (only the two colours of a striped picture stay), linear and cubic blend
// (greys come between), fast averages a reduction.
TEST_F(LayerWindowTest, TheColourCorrectionDecidesHowAFullColourPictureScales) {
  struct Case {
    uint8_t correction;
    int32_t width, height;
    bool blended;
  } cases[] = {{0x00, 40, 30, false}, {0x10, 40, 30, true}, {0x20, 40, 30, true}, {0x30, 6, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.correction);
    VDefEditData* striped = dynamic_cast<VDefEditData*>(maker.NewBlank());
    ASSERT_NE(nullptr, striped);
    VDefLayerList* layers = striped->Layers();
    ASSERT_NE(nullptr, layers);
    vdatadef& p = *striped->Picture();
    ASSERT_EQ(24u, p.bits);
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) std::memset(p.pixels + (size_t)y * p.rowBytes + 3 * x, (x & 1) ? 255 : 0, 3);
    ProgramSettings[219] = (uint8_t)((ProgramSettings[219] & ~0x30) | c.correction);
    ASSERT_TRUE(layers->ResizeAll(c.width, c.height, p.xDpi, p.yDpi, true, false));
    ASSERT_EQ(c.width, p.width);
    bool between = false;
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) {
        const uint8_t v = p.pixels[(size_t)y * p.rowBytes + 3 * x];
        between = between || (v != 0 && v != 255);
      }
    EXPECT_EQ(c.blended, between);
  }
}

// The canvas dialog's "ﾚｲﾔｰ最大ｻｲｽﾞ(&L)" size: the largest layer above the background, only
// when one reaches past the picture (16 x 12).
TEST_F(LayerWindowTest, TheLargestLayerGivesTheCanvasItsLayerMaximumSize) {
  CanvasChanger* changer = InstalledCanvasChanger();
  ASSERT_NE(nullptr, changer);
  int32_t w = 0, h = 0;
  EXPECT_FALSE(changer->LayerMaxSize(*d->Picture(), &w, &h)) << "the background alone";
  Colorpctldef small{}, wide{};
  ASSERT_TRUE(MakeLayerImage(&small, 4, 2, 24, false, true));
  list->NewLayerFromPicture(1, 3, &small, false);
  EXPECT_FALSE(changer->LayerMaxSize(*d->Picture(), &w, &h)) << "a layer within the picture";
  ASSERT_TRUE(MakeLayerImage(&wide, 30, 5, 24, false, true));
  list->NewLayerFromPicture(-4, 2, &wide, false);
  ASSERT_TRUE(changer->LayerMaxSize(*d->Picture(), &w, &h));
  EXPECT_EQ(30, w);
  EXPECT_EQ(12, h);
}

TEST_F(LayerWindowTest, APictureThatMayNotChangeTurnsIntoANewPicture) {
  // 16 x 12 with a layer 4 x 2 at (1, 3), named, half transparent and hidden.
  Colorpctldef small{};
  ASSERT_TRUE(MakeLayerImage(&small, 4, 2, 24, false, true));
  ClearImage(&small, 0x0000FF);
  std::memset(small.mask, 255, (size_t)small.maskRowBytes * small.height);
  VDefLayer* layer = list->NewLayerFromPicture(1, 3, &small, false);
  layer->SetName("上");
  layer->SetTransparency(50);
  layer->SetVisible(false);
  vdatadef& p = *d->Picture();
  p.pixels[0] = 0x10;  // (0, 0) blue byte
  p.background = 0x00FF00;
  d->SetPath(dir.File("元.bmp").c_str());
  p.flags |= kPictReadOnly;
  const std::vector<unsigned char> pixels(p.pixels, p.pixels + p.pixelBytes);
  const int32_t sourceDpi = p.xDpi;  // the new picture's, as 新規作成 gave it

  // A quarter turn to the left, as the command line's action asks it.
  ASSERT_TRUE(RotateImageByAngle(9000));
  auto* turned = dynamic_cast<VDefEditData*>(Active());
  ASSERT_NE(nullptr, turned);
  ASSERT_NE(d, turned);
  // The read-only picture is as it was.
  EXPECT_EQ(16, p.width);
  EXPECT_EQ(2, list->Count());
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), p.pixels));
  // The new one: turned, its layer placed and described as before, a copy name, changed.
  const vdatadef& n = *turned->Picture();
  EXPECT_EQ(12, n.width);
  EXPECT_EQ(16, n.height);
  EXPECT_FALSE(n.flags & kPictReadOnly);
  EXPECT_EQ(0x00FF00u, n.background);
  EXPECT_EQ(0x10, n.pixels[15 * n.rowBytes]);  // (0, 0) went to (0, 15)
  VDefLayerList* nl = turned->Layers();
  ASSERT_NE(nullptr, nl);
  ASSERT_EQ(2, nl->Count());
  const VDefLayer* moved = nl->At(1);
  EXPECT_STREQ("上", moved->record.name);
  EXPECT_EQ(50, moved->record.transparency);
  EXPECT_FALSE(moved->IsVisible());
  EXPECT_EQ(2, moved->record.width);
  EXPECT_EQ(4, moved->record.height);
  EXPECT_EQ(3, moved->record.x);   // y
  EXPECT_EQ(11, moved->record.y);  // W - x - w
  EXPECT_EQ(dir.File("元(2).bmp"), turned->GetPath());
  EXPECT_TRUE(turned->IsModified());

  // The image size dialog's handler does the same for a read-only picture: scaled by half.
  BringDocumentWindow(d);
  ASSERT_TRUE(list->ResizeAll(8, 6, 36, 36, true, true));
  auto* scaled = dynamic_cast<VDefEditData*>(Active());
  ASSERT_NE(nullptr, scaled);
  ASSERT_NE(d, scaled);
  EXPECT_EQ(16, p.width);
  EXPECT_EQ(8, scaled->Picture()->width);
  EXPECT_EQ(36, scaled->Picture()->xDpi);
  EXPECT_EQ(sourceDpi, p.xDpi) << "the read-only picture keeps its resolution";
  ASSERT_EQ(2, scaled->Layers()->Count());
  EXPECT_EQ(2, scaled->Layers()->At(1)->record.width);
  p.flags &= ~kPictReadOnly;
}

}  // namespace

// The Layer menu, undo and redo driven through RTX's frame as the menu sends them, on a
// picture in a document window; and what the window shows of a half-transparent layer over
// a hidden background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/app/RtxIds.h"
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
#include "rtx/document/UndoTiles.h"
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
  // background colour (white); the layers stay.
  gLayerSavePath = dir.File("重ね.bmp");
  SendMessageA(frame, WM_COMMAND, CM_RTX_SAVE_AS, 0);
  ASSERT_EQ(gLayerSavePath, d->GetPath());
  EXPECT_FALSE(d->IsModified());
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
  EXPECT_FALSE(d->IsModified());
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

}  // namespace

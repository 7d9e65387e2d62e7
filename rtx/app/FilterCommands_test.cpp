// The filter commands as the menu sends them to RTX's frame: posted to the frame itself and
// run on the open picture as one undo step each, repeated with Ctrl+F, kept inside the selection
// mask, left without a trace when stopped, and on a layer with its transparency; and which
// filter items each picture kind enables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classlib/TGdiObject.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorCommands.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/colour/TransparencyArrow.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/TransparencyDialog.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/CommandLine.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/filters/effects/FilterToolWin.h"
#include "framework/StatusWindow.h"
#include "platform/classlib/TGadgetWindow.h"
#include "rtx/toolwindows/FlatToolBar.h"
#include "rtx/toolwindows/palettes/SimpleMenuTool.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/app/FramePluginScan.h"
#include "rtx/filters/plugins/testing/ScanTestPlugins.h"

namespace {

constexpr UINT kInvert = 12020, kMirrorHorz = 12086, kMonotone = 12051, kEdges = 12057;

// Whether the simple menu palette shows its first row, 取り消し, offered as it stands on the
// screen now (its text drawn white, not greyed).
bool UndoShownOffered(HWND menu) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  ::UpdateWindow(menu);
  RECT client{};
  ::GetClientRect(menu, &client);
  HDC dc = ::GetDC(menu);
  int white = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 8; x < client.right - 16; ++x) white += ::GetPixel(dc, x, y) == RGB(255, 255, 255);
  ::ReleaseDC(menu, dc);
  return white > 0;
}

class FilterCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetMenuMode(2);
    app.InitInstance();
    frame = app.GetMainWindow()->HWindow;
    RememberLastFilter(-1, nullptr);
  }
  void TearDown() override {
    SetFilterRunHost(nullptr);
    CloseSimpleMenuTool();
    OneShotMode = 0;
    if (TheClient) TheClient->CanClose();
    ResetSettingsToFactory();
  }
  VDefData* Open(int width, int height) {
    auto* document = new VDefData(&app);
    if (!document->MakeBlank(width, height)) return nullptr;
    auto* window = new VDefWind(document, 600, 400);
    if (!window->Create()) return nullptr;
    return document;
  }
  // The command as a menu sends it, and everything it posted carried out.
  void Command(UINT id) {
    SendMessageA(frame, WM_COMMAND, id, 0);
    Pump();
  }
  void Pump() {
    MSG msg;
    for (int i = 0; i < 3; ++i)
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // The frame's plug-in scan run to its end, as its timer runs it (on a machine busy with
  // the other tests loading the plug-ins takes a while).
  bool WaitForPluginScan() {
    const DWORD until = GetTickCount() + 60000;
    MSG msg;
    while (!FramePluginScanFinished() && GetTickCount() < until)
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      else Sleep(5);
    return FramePluginScanFinished();
  }
  // Slot 1 given the test plug-ins' folder, and the frame's scan of it run to its end.
  bool ScanPluginFolder(const char* folder) {
    SetFilterPluginFolder(1, plugintest::TestPluginFolder(folder).c_str());
    PluginFolderEnable.Set(1);
    StartFramePluginScan(frame);
    return WaitForPluginScan();
  }
  // Runs the test plug-in 12090, made by maker, once for each case (set prepares how the
  // run fails) and checks that each failed run left the picture as it was, no step and no
  // remembered filter, and told the user once with the text given.
  struct FailedRun {
    std::function<void()> set;
    const char* shown;
  };
  void ExpectFailedRunsTell(FilterClass* (*maker)(int32_t, Colorpctldef*, PalletDef*, void*),
                            const std::vector<FailedRun>& runs);
  // A picture opened in a one-shot run with the simple menu palette open: the change leaves
  // a step to take back, and the palette shows 取り消し offered.
  void ExpectOneShotChangeOffersUndo(const std::function<void(VDefData*)>& change) {
    VDefData* document = Open(40, 30);
    ASSERT_NE(document, nullptr);
    OneShotMode = 1;
    OpenSimpleMenuTool();
    ToolWin* menu = ToolWindowAt(kSimpleMenuSlot);
    ASSERT_TRUE(menu && menu->GetHandle());
    ::ShowWindow(menu->GetHandle(), SW_SHOWNA);
    ASSERT_FALSE(UndoCommandAllowed(false));
    EXPECT_FALSE(UndoShownOffered(menu->GetHandle())) << "nothing to take back yet";
    change(document);
    EXPECT_TRUE(UndoCommandAllowed(false));
    EXPECT_TRUE(UndoShownOffered(menu->GetHandle()));
    CloseSimpleMenuTool();
    OneShotMode = 0;
  }
  bool Enabled(UINT id) {
    MenuEnabler ce(id);
    app.Frame()->EvCommandEnable(ce);
    return ce.enabled;
  }
  struct MenuEnabler : TCommandEnabler {
    explicit MenuEnabler(UINT id) : TCommandEnabler(id) {}
    void Enable(bool on) override {
      enabled = on;
      TCommandEnabler::Enable(on);
    }
    void SetText(const char*) override {}
    void SetCheck(int) override {}
    bool enabled = false;
  };

  suitetest::TempFolder dir{"filtercmd"};
  RDataIdArray registry;
  QuorAppl app;
  HWND frame = nullptr;
};

// The pixel bytes of a 24-bit plane, row padding left out.
std::vector<uint8_t> Bytes(const uint8_t* plane, int width, int height, int rowBytes) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) out.insert(out.end(), plane + y * rowBytes, plane + y * rowBytes + width * 3);
  return out;
}
std::vector<uint8_t> Bytes(const vdatadef* p) { return Bytes(p->pixels, p->width, p->height, (int)p->rowBytes); }

void FillPattern(uint8_t* plane, int width, int height, int rowBytes) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) plane[y * rowBytes + x] = (uint8_t)(x * 7 + y * 13);
}

std::vector<uint8_t> Inverted(std::vector<uint8_t> v) {
  for (uint8_t& b : v) b = (uint8_t)(255 - b);
  return v;
}

int stopAll(int32_t, int32_t) { return 1; }

TEST_F(FilterCommands, EachRunIsOneUndoStepAndCtrlFRepeatsIt) {
  VDefData* document = Open(40, 30);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  EXPECT_FALSE(Enabled(12009));  // nothing to repeat yet
  ASSERT_TRUE(Enabled(kInvert));

  Command(kInvert);
  EXPECT_EQ(Bytes(p), Inverted(start));
  EXPECT_TRUE(p->flags & kPictPixelsChanged);
  char text[128] = "";
  GetMenuStringA(GetMenu(frame), 12009, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "ﾈｶﾞ･ﾎﾟｼﾞの反転\tCtrl+F");
  EXPECT_TRUE(Enabled(12009));
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
  Command(CM_RTX_REDO);
  EXPECT_EQ(Bytes(p), Inverted(start));
  Command(12009);  // Ctrl+F
  EXPECT_EQ(Bytes(p), start);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), Inverted(start));
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // The negative is the eleventh of the colour group, which becomes the current group;
  // the mirror (below) the eighteenth of the transformations.
  EXPECT_EQ(CurrentFilterGroup(), 0);
  EXPECT_EQ(FilterGroupPosition(0), 10);
  Command(kMirrorHorz);
  EXPECT_EQ(CurrentFilterGroup(), 3);
  EXPECT_EQ(FilterGroupPosition(3), 16);
  EXPECT_EQ(FilterGroupPosition(0), 10);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // The image menu's mirror: the first row read backwards.
  Command(CM_RTX_MIRROR_HORZ);
  EXPECT_EQ(p->pixels[0], start[39 * 3]);
  EXPECT_EQ(p->pixels[39 * 3 + 2], start[2]);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // A stop from the progress display leaves every byte and no step; the repeat stays.
  Command(CM_RTX_REDO);
  const std::vector<uint8_t> mirrored = Bytes(p);
  ASSERT_NE(mirrored, start);
  const FilterRunHost stopping{stopAll, nullptr, nullptr};
  SetFilterRunHost(&stopping);
  Command(kEdges);
  EXPECT_EQ(Bytes(p), mirrored);
  EXPECT_EQ(LastFilterIndex(), 56);  // the last run that applied: the mirror
  Command(CM_RTX_UNDO);  // the mirror's step is still the last one
  EXPECT_EQ(Bytes(p), start);
}

// In a one-shot run what changed the picture, a filter or a letter of the command line, shows
// 取り消し offered in the simple menu palette at once.
TEST_F(FilterCommands, AOneShotFilterRunOffersUndoInTheSimpleMenu) {
  ExpectOneShotChangeOffersUndo([this](VDefData*) { Command(kInvert); });
}

// The letters run on a picture opened from a file, as the command line hands it over.
TEST_F(FilterCommands, AOneShotRotationLetterOffersUndoInTheSimpleMenu) {
  const std::string photo = dir.File("letters.qrp");
  {
    VDefData* source = Open(40, 30);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SaveFile(photo.c_str()));
    ASSERT_TRUE(TheClient->CanClose());
  }
  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  ExpectOneShotChangeOffersUndo([&](VDefData* blank) {
    ActionArgs letters;
    letters.letters[0] = 'R';
    letters.parameters[0] = 9000;
    RDocData* opened = app.OpenDocumentFile(photo.c_str(), false, nullptr, &letters);
    ASSERT_TRUE(opened && opened != blank);
    Pump();
    EXPECT_EQ(30, dynamic_cast<VDefData*>(opened)->Picture()->width) << "turned a quarter";
  });
  SetDocumentMaker(nullptr);
}

// Every filter command comes one way, the frame's own message: the menus', the palette's and
// the letters' alike; none passes through the view's deferred tool commands. The enablers of
// the filter commands and of the effect palette's toggle are the application's.
TEST_F(FilterCommands, EveryFilterCommandComesThroughTheFramesMessage) {
  VDefData* document = Open(40, 30);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  for (UINT id : {(UINT)CM_RTX_REPEAT_FILTER, kInvert, kMirrorHorz, (UINT)CM_RTX_MIRROR_HORZ, (UINT)CM_RTX_AUTO_LEVEL})
    EXPECT_EQ(IsQuorCommandEnabled(id), Enabled(id)) << id;
  EXPECT_TRUE(IsQuorCommandEnabled(kInvert));
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_REPEAT_FILTER)) << "nothing to repeat yet";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_EFFECT_PALETTE));
  EXPECT_EQ(QuorCommandCheck(CM_RTX_EFFECT_PALETTE), 0);
  Command(CM_RTX_EFFECT_PALETTE);
  EXPECT_EQ(QuorCommandCheck(CM_RTX_EFFECT_PALETTE), 1);
  Command(CM_RTX_EFFECT_PALETTE);
  EXPECT_EQ(QuorCommandCheck(CM_RTX_EFFECT_PALETTE), 0);

  // A filter id given to the view's deferred commands is not one of them.
  for (int32_t id : {(int32_t)CM_RTX_REPEAT_FILTER, (int32_t)kInvert, (int32_t)CM_RTX_LAST_FILTER})
    EXPECT_FALSE(RunDeferredToolCommand(id)) << id;
  EXPECT_EQ(Bytes(p), start);

  // The frame's message runs each source's way: the menus' (posted by the frame itself),
  // the palette's and the letters' (sent).
  SendMessageA(frame, WM_COMMAND, kInvert, 0);
  EXPECT_EQ(Bytes(p), start) << "posted, not yet run";
  Pump();
  EXPECT_EQ(Bytes(p), Inverted(start));
  ASSERT_TRUE(SendFilterCommand(kInvert, FilterCommandSource::kPalette));
  EXPECT_EQ(Bytes(p), start);
  EXPECT_EQ(LastFilterIndex(), FilterIndexOfCommand(kInvert));
  SendMessageA(frame, kRunFilterCommandMessage, CM_RTX_REPEAT_FILTER, (LPARAM)FilterCommandSource::kCommandLine);
  EXPECT_EQ(Bytes(p), Inverted(start));
}

// The plug-in folder named in the options, scanned by the frame's timer, gives the image
// menu's plug-in submenus; a plug-in's command runs on the open picture as one undo step.
TEST_F(FilterCommands, PluginFromTheImageMenuRunsAsOneUndoStep) {
  VDefData* document = Open(24, 40);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  SetFilterPluginFolder(1, plugintest::TestPluginFolder("a").c_str());
  PluginFolderEnable.Set(1);
  StartFramePluginScan(frame);
  // The palette's plug-in group: the loading text alone while the scan runs.
  ToggleFilterToolWin();
  HWND palette = TheFilterToolWin() ? TheFilterToolWin()->GetHandle() : nullptr;
  ASSERT_NE(palette, nullptr);
  SendMessageA(palette, WM_COMMAND, kFilterGroupButton + 4, 0);
  HWND list = GetDlgItem(palette, kFilterPaletteList);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  ASSERT_TRUE(WaitForPluginScan()) << "nine plug-ins";
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 9 + 2) << "nine plug-ins under two category headers";
  CloseFilterToolWin();
  // Image > 互換フィルタ(&5) > テスト B > 反転
  HMENU image = nullptr;
  int at = -1;
  HMENU bar = GetMenu(frame);
  for (int i = 0; i < GetMenuItemCount(bar) && at < 0; ++i) {
    HMENU sub = GetSubMenu(bar, i);
    for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) {
      char text[64] = "";
      GetMenuStringA(sub, j, text, sizeof text, MF_BYPOSITION);
      if (std::string(text) == "互換フィルタ(&5)") image = sub, at = j;
    }
  }
  ASSERT_GE(at, 0);
  EXPECT_FALSE(GetMenuState(image, at, MF_BYPOSITION) & MF_GRAYED);
  HMENU plugins = GetSubMenu(image, at);
  ASSERT_EQ(GetMenuItemCount(plugins), 2);
  HMENU second = GetSubMenu(plugins, 1);
  const UINT invert = GetMenuItemID(second, 0);
  EXPECT_EQ(invert, 12090u + 8);
  ASSERT_TRUE(Enabled(invert));
  Command(invert);
  EXPECT_EQ(Bytes(p), Inverted(start));
  char text[128] = "";
  GetMenuStringA(GetMenu(frame), 12009, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "反転\tCtrl+F");
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
  // The plug-in's own Cancel: nothing changes, and it is not remembered for the repeat.
  Command(GetMenuItemID(GetSubMenu(plugins, 0), 2));  // Test A > Cancel
  EXPECT_EQ(Bytes(p), start);
  GetMenuStringA(GetMenu(frame), 12009, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "反転\tCtrl+F");
  StopPluginScan();
  SetFilterPluginFolder(1, "");
}

// A plug-in that claims a mask on a picture without a selection and enlarges the row bytes
// of the output it got, then gives up: the program goes on, the picture comes back byte for
// byte and no step is left to undo.
TEST_F(FilterCommands, APluginWritingTheHostsFieldsFailsAndThePictureComesBack) {
  VDefData* document = Open(24, 20);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start(p->pixels, p->pixels + p->pixelBytes);
  ASSERT_TRUE(ScanPluginFolder("rogue"));
  ASSERT_TRUE(Enabled(12090)) << "Rogue";
  Command(12090);
  EXPECT_TRUE(std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes) == start) << "byte for byte";
  EXPECT_FALSE(GetUndoRedoState() & 1) << "no step to undo";
  EXPECT_EQ(LastFilterIndex(), -1) << "a failed run is not remembered";
  StopPluginScan();
  SetFilterPluginFolder(1, "");
}

TEST_F(FilterCommands, TheSelectionMaskKeepsWhatItProtects) {
  VDefData* document = Open(32, 8);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  // an 8-bit selection mask, in effect, as the selection tools leave one
  p->maskRowBytes = 32;
  p->maskBytes = 32 * 8;
  p->mask = static_cast<unsigned char*>(AllocZeroed(p->maskBytes));
  ASSERT_NE(p->mask, nullptr);
  p->flags |= kPictHasMask | kPictMask8 | kPictSelectionActive;
  // the left half protected fully, column 16 half
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) p->mask[y * p->maskRowBytes + x] = x < 16 ? 255 : (x == 16 ? 128 : 0);
  Command(kInvert);
  const std::vector<uint8_t> now = Bytes(p);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) {
      const size_t i = (size_t)(y * 32 + x) * 3;
      const int o = start[i], expected = x < 16 ? o : (x == 16 ? (255 - 2 * o) * 127 / 255 + o : 255 - o);
      ASSERT_EQ(now[i], expected) << x << "," << y;
    }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

TEST_F(FilterCommands, OnALayerTheMirrorMovesItsTransparencyAndUndoRestoresBoth) {
  VDefData* document = Open(20, 10);
  ASSERT_NE(document, nullptr);
  VDefLayerList* list = document->Layers();
  Command(192);  // a new layer
  ASSERT_EQ(list->Count(), 2);
  VDefLayer* layer = list->Current();
  ASSERT_TRUE(layer->HasAlpha());
  Colorpctldef& pic = layer->picture;
  FillPattern(pic.pixels, (int)pic.width, (int)pic.height, pic.rowBytes);
  for (uint32_t y = 0; y < pic.height; ++y)
    for (uint32_t x = 0; x < pic.width; ++x) pic.mask[y * pic.maskRowBytes + x] = x < 3 ? 255 : 0;
  const std::vector<uint8_t> pixels = Bytes(pic.pixels, (int)pic.width, (int)pic.height, pic.rowBytes);
  auto alpha = [&]() {
    const Colorpctldef& q = list->Current()->picture;
    std::vector<uint8_t> a;
    for (uint32_t y = 0; y < q.height; ++y) a.insert(a.end(), q.mask + y * q.maskRowBytes, q.mask + y * q.maskRowBytes + q.width);
    return a;
  };
  const std::vector<uint8_t> startAlpha = alpha();

  Command(kMirrorHorz);
  const Colorpctldef& mirrored = list->Current()->picture;
  EXPECT_EQ(mirrored.pixels[0], pixels[19 * 3]);
  EXPECT_EQ(mirrored.mask[19], 255);
  EXPECT_EQ(mirrored.mask[0], 0);
  Command(CM_RTX_UNDO);
  const Colorpctldef& back = list->Current()->picture;
  EXPECT_EQ(Bytes(back.pixels, (int)back.width, (int)back.height, back.rowBytes), pixels);
  EXPECT_EQ(alpha(), startAlpha);

  // A point filter acts where the layer is opaque only.
  Command(kInvert);
  const Colorpctldef& inverted = list->Current()->picture;
  EXPECT_EQ(inverted.pixels[0], 255 - pixels[0]);
  EXPECT_EQ(inverted.pixels[10 * 3], pixels[10 * 3]);
}

// The status line's guidance while the filters run.
std::vector<uint32_t> gGuides;
void RecordGuide(uint32_t id) { gGuides.push_back(id); }

// A selection on a layer with "表示イメージを選択対象にする" on takes the displayed image:
// while a filter runs on it the status line says so, and then shows the tool's guidance
// again. With the setting off, or on the background, it says nothing of the kind. One undo
// takes the layer back as it was.
TEST_F(FilterCommands, AFilterOnALayersSelectionOfTheDisplayedImageSaysSo) {
  VDefData* document = Open(20, 10);
  ASSERT_NE(document, nullptr);
  FillPattern(document->Picture()->pixels, 20, 10, (int)document->Picture()->rowBytes);
  VDefLayerList* list = document->Layers();
  void (*const keep)(uint32_t) = TheToolHost.setStatusGuideId;
  TheToolHost.setStatusGuideId = RecordGuide;
  const auto run = [&] {
    gGuides.clear();
    Command(CM_RTX_SELECT_ALL);
    Command(kInvert);
    Command(CM_RTX_SELECT_NONE);
    return std::find(gGuides.begin(), gGuides.end(), (uint32_t)kGuideFilterOnDisplayedImage) != gGuides.end();
  };
  EXPECT_FALSE(run()) << "on the background";
  Command(CM_RTX_UNDO);
  Command(192);  // a new layer
  ASSERT_EQ(list->Count(), 2);
  ASSERT_FALSE(list->Current()->IsBackground());
  const Colorpctldef& before = list->Current()->picture;
  const std::vector<uint8_t> layer = Bytes(before.pixels, (int)before.width, (int)before.height, before.rowBytes);
  const bool wasOn = (SelectVisibleImage.Get() != 0);
  if (!wasOn) Command(CM_RTX_SELECT_VISIBLE);
  ASSERT_TRUE((SelectVisibleImage.Get() != 0));
  EXPECT_TRUE(run()) << "the displayed image goes into the layer";
  EXPECT_NE((uint32_t)kGuideFilterOnDisplayedImage, gGuides.back()) << "the tool's guidance again";
  Command(CM_RTX_UNDO);
  const Colorpctldef& back = list->Current()->picture;
  EXPECT_EQ(Bytes(back.pixels, (int)back.width, (int)back.height, back.rowBytes), layer) << "one undo";
  Command(CM_RTX_SELECT_VISIBLE);
  EXPECT_FALSE(run()) << "the setting off: the layer's own pixels";
  if (wasOn) Command(CM_RTX_SELECT_VISIBLE);
  TheToolHost.setStatusGuideId = keep;
}

// Two plug-ins as the plug-in host lists them: one blackens the picture, one fails with an
// exception after writing (grey only until a test widens it).
int32_t gFailingModes = 2;
int32_t TwoPlugins() { return 2; }
bool DescribePlugins(int32_t i, const char** name, const char** category, int32_t* modes) {
  if (i < 0 || i > 1) return false;
  *name = i == 0 ? "Blacken" : "Fail";
  *category = "Test";
  *modes = i == 0 ? 8 : gFailingModes;
  return true;
}
class TestPlugin : public FilterClass {
 public:
  TestPlugin(int32_t which, Colorpctldef* t, PalletDef* p, void* b) : FilterClass(t, p, b), which_(which) {}
  int32_t Apply(FilterProgress) override {
    std::memset(target->pixels, 0, (size_t)target->rowBytes * target->height);
    if (which_ == 1) throw std::runtime_error("ﾌｨﾙﾀが失敗しました。");
    return 1;
  }
  int32_t which_;
};
FilterClass* MakeTestPlugin(int32_t i, Colorpctldef* t, PalletDef* p, void* b) { return new TestPlugin(i, t, p, b); }
std::vector<std::string> gBoxes;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return IDOK;
}

TEST_F(FilterCommands, PluginsRunByTheirModesAndAFailureIsACancelThatSaysWhy) {
  const PluginFilterList list{TwoPlugins, DescribePlugins};
  SetPluginFilterList(&list);
  SetPluginFilterMaker(MakeTestPlugin);
  gFailingModes = 2;
  const TMessageBoxHook before = SetClasslibMessageBoxHook(RecordBox);
  gBoxes.clear();
  VDefData* document = Open(16, 16);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  EXPECT_TRUE(Enabled(12090));
  EXPECT_FALSE(Enabled(12091)) << "a grey-only plug-in on a 24-bit picture";
  Command(12090);
  EXPECT_EQ(Bytes(p), std::vector<uint8_t>(start.size(), 0));
  EXPECT_EQ(LastFilterIndex(), 58);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  gFailingModes = 10;
  ASSERT_TRUE(Enabled(12091));
  Command(12091);
  EXPECT_EQ(Bytes(p), start);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "ﾌｨﾙﾀが失敗しました。");
  EXPECT_EQ(LastFilterIndex(), 58) << "a failed run is not remembered";
  EXPECT_FALSE(GetUndoRedoState() & 1) << "the failed run left no step to undo";
  SetClasslibMessageBoxHook(before);
  SetPluginFilterList(nullptr);
  SetPluginFilterMaker(nullptr);
}

// A filter whose dialog fails after touching the picture: short of memory, or for a reason
// of its own.
bool gDialogOutOfMemory = true;
// 1: the dialog's bitmap is not in the module; 2: a library it needs will not load.
int gDialogClasslibFailure = 0;
class FailingDialogFilter : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND) override {
    std::memset(target->pixels, 0, (size_t)target->rowBytes * target->height);
    if (gDialogClasslibFailure == 1) TBitmap missing(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(31999));
    if (gDialogClasslibFailure == 2) TModule missing("RTXNOSUCHLIBRARY.DLL", true, true);
    if (gDialogOutOfMemory) throw std::bad_alloc();
    throw TXOwl("設定が読めません。");
  }
  int32_t Apply(FilterProgress) override { return 1; }
};
int32_t OnePlugin() { return 1; }
bool DescribeFailingDialog(int32_t i, const char** name, const char** category, int32_t* modes) {
  if (i != 0) return false;
  *name = "Dialog";
  *category = "Test";
  *modes = 8;
  return true;
}
FilterClass* MakeFailingDialog(int32_t, Colorpctldef* t, PalletDef* p, void* b) { return new FailingDialogFilter(t, p, b); }

// A dialog's failure is no cancel: the picture comes back, nothing is kept, and the user is
// told once, short memory by its own message.
void FilterCommands::ExpectFailedRunsTell(FilterClass* (*maker)(int32_t, Colorpctldef*, PalletDef*, void*),
                                          const std::vector<FailedRun>& runs) {
  const PluginFilterList list{OnePlugin, DescribeFailingDialog};
  SetPluginFilterList(&list);
  SetPluginFilterMaker(maker);
  const TMessageBoxHook before = SetClasslibMessageBoxHook(RecordBox);
  VDefData* document = Open(8, 8);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  for (const auto& c : runs) {
    c.set();
    gBoxes.clear();
    ASSERT_TRUE(Enabled(12090)) << c.shown;
    Command(12090);
    EXPECT_EQ(Bytes(p), start) << c.shown;
    ASSERT_EQ(gBoxes.size(), 1u) << c.shown;
    EXPECT_EQ(gBoxes[0], c.shown);
    EXPECT_EQ(LastFilterIndex(), -1) << "a failed run is not remembered";
    EXPECT_FALSE(GetUndoRedoState() & 1) << "no step to undo";
  }
  SetClasslibMessageBoxHook(before);
  SetPluginFilterList(nullptr);
  SetPluginFilterMaker(nullptr);
}

TEST_F(FilterCommands, AFailingDialogPutsThePictureBackAndSaysWhy) {
  ExpectFailedRunsTell(MakeFailingDialog, {{[] { gDialogOutOfMemory = true; }, "作業メモリが確保できません。"},
                                           {[] { gDialogOutOfMemory = false; }, "設定が読めません。"}});
}

// The class library's own failures inside a dialog (its bitmap or a library missing) carry
// English texts: the user reads the program's unknown-failure message instead.
TEST_F(FilterCommands, AClassLibraryFailureInADialogIsToldInTheProgramsWords) {
  auto failing = [](int failure) { return [failure] { gDialogClasslibFailure = failure; }; };
  ExpectFailedRunsTell(MakeFailingDialog, {{failing(1), "未知の例外"}, {failing(2), "未知の例外"}});
  gDialogClasslibFailure = 0;
}

// A filter that fails while it is made, or in its work with a library's text: no silent
// cancel and no English. The picture stays, nothing is kept, and the user is told once.
int gMakerFailure = 0;
class LibraryFailureFilter : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND) override { return 1; }
  int32_t Apply(FilterProgress) override {
    std::memset(target->pixels, 0, (size_t)target->rowBytes * target->height);
    return (int32_t)std::string("ab").at(5);
  }
};
FilterClass* MakeFailingFilter(int32_t, Colorpctldef* t, PalletDef* p, void* b) {
  switch (gMakerFailure) {
    case 0: throw std::bad_alloc();
    case 1: throw TXOwl("フィルタを準備できません。");
    case 2: throw std::length_error("vector::_M_default_append");
    case 3: throw 7;
    default: return new LibraryFailureFilter(t, p, b);
  }
}

TEST_F(FilterCommands, AFilterThatFailsToBeMadeOrWithALibrarysTextSaysSoInTheProgramsWords) {
  auto failing = [](int failure) { return [failure] { gMakerFailure = failure; }; };
  ExpectFailedRunsTell(MakeFailingFilter, {{failing(0), "作業メモリが確保できません。"},
                                           {failing(1), "フィルタを準備できません。"},
                                           {failing(2), "未知の例外"},
                                           {failing(3), "未知の例外"},
                                           {failing(4), "未知の例外"}});
}

// The status line shows a filter item's hint: the program's string of the command's id; the
// effect palette's buttons have their tips (6865 ..) and its group buttons their hints.
TEST(FilterHints, TheStatusLineTextsOfTheFilterItems) {
  const struct {
    UINT command;
    const char* text;
  } hints[] = {{12012, "色みを変えた候補を使って調整します。"},
               {12013, "自動的に明るさを判定し調整します。"},
               {12014, "選んだ色を別の色にします。"},
               {12017, "明るさをカーブに従って調整します。"},
               {12019, "同じ色合いの色をまとめて調整します。"},
               {12024, "ＲＧＢの色成分を削除します。"},
               {12025, "色の成分を変換します。"},
               {12035, "十字状にぼかします。"},
               {12055, "画像にディザ変換をかけ、版画のようにします。"},
               {12063, "濡れたガラスに透ける感じにします。"},
               {12081, "指定したパターンを使って画像を移動します。"},
               {12084, "水平または垂直に移動します。"},
               {6865, "色"},
               {6866, "ぼかし・シャープ"},
               {6867, "タッチ・モザイク・ノイズ"},
               {6868, "変形"},
               {6869, "互換フィルタ"},
               {6870, "取り消しフェーダー"},
               {1190, "画像の色みに変化を付けます｡"},
               {1191, "画像をぼかしたりシャープにしたりします｡"},
               {1192, "画像のタッチに変化を付けます｡"},
               {1193, "画像を変形したり、動きを付けたりします｡"},
               {1194, "設定したプラグインフィルタを一覧します｡"}};
  for (const auto& h : hints) {
    char text[128] = {};
    ::LoadStringA(::GetModuleHandleA(nullptr), h.command, text, sizeof text);
    EXPECT_STREQ(h.text, text) << h.command;
  }
}

// The tone curve's trace method shows the program's pen cursor (resource 19).
TEST(FilterHints, TheTraceMethodsPenCursorIsTheProgramsOwn) {
  EXPECT_NE(nullptr, ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(19)));
}

// The repeat item's text is at most 99 bytes: a long name is cut between characters and
// keeps the key.
TEST(RepeatFilterText, ALongNameIsCutBetweenCharacters) {
  struct Case {
    std::string name;
    size_t nameBytes;
  } const cases[] = {{"ﾐﾗｰ(左右)", 9}, {std::string(91, 'a'), 91}, {std::string(95, 'a'), 92}};
  for (const Case& c : cases) {
    char text[128];
    FormatRepeatFilterText(c.name.c_str(), text, sizeof text);
    EXPECT_EQ(std::strlen(text), c.nameBytes + 7);
    EXPECT_STREQ(text + c.nameBytes, "\tCtrl+F");
  }
  // "a" and 50 double-byte characters: 92 bytes fit beside the key, which would split the
  // 46th character; it goes whole
  std::string wide = "a";
  for (int i = 0; i < 50; ++i) wide += "漢";
  char text[128];
  FormatRepeatFilterText(wide.c_str(), text, sizeof text);
  EXPECT_EQ(std::string(text), wide.substr(0, 91) + "\tCtrl+F");
}

// New plug-in folders from the options forget the remembered filter, a built-in one too:
// Ctrl+F has nothing to repeat until a filter runs again.
TEST_F(FilterCommands, NewPluginFoldersForgetTheRememberedFilter) {
  VDefData* document = Open(16, 12);
  ASSERT_NE(document, nullptr);
  Command(kInvert);
  ASSERT_EQ(LastFilterIndex(), FilterIndexOfCommand(kInvert));
  RescanForNewPluginFolders(frame);
  EXPECT_EQ(LastFilterIndex(), -1);
  EXPECT_FALSE(Enabled(CM_RTX_REPEAT_FILTER));
  const DWORD until = GetTickCount() + 10000;
  while (!FramePluginScanFinished() && GetTickCount() < until) {
    Pump();
    Sleep(5);
  }
}

// The effect palette: opened and closed by 10030, tool window 3 at its place of the
// position table, a group per picture button, greyed entries, one click runs a filter, and
// each group comes back at its scroll position.
TEST_F(FilterCommands, TheEffectPaletteRunsAFilterWithOneClick) {
  VDefData* document = Open(24, 12);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  ToolWindowPositions()[2 * kFilterPaletteSlot] = 300;
  ToolWindowPositions()[2 * kFilterPaletteSlot + 1] = 180;
  Command(CM_RTX_EFFECT_PALETTE);
  HWND palette = TheFilterToolWin() ? TheFilterToolWin()->GetHandle() : nullptr;
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(ToolWindowAt(kFilterPaletteSlot), nullptr);
  EXPECT_EQ(ToolWindowAt(kFilterPaletteSlot)->GetHandle(), palette);
  char title[32] = "";
  GetWindowTextA(palette, title, sizeof title);
  EXPECT_STREQ(title, "効果");
  RECT r;
  GetWindowRect(palette, &r);
  EXPECT_EQ(r.right - r.left, kFilterPaletteWidth);
  EXPECT_EQ(r.bottom - r.top, ToolCaptionHeight() + 184);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 180);
  EXPECT_TRUE(PanelFlags.Get() & 0x20);
  // Moved, it keeps its place in entry 3.
  SetWindowPos(palette, nullptr, 320, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(ToolWindowPositions()[2 * kFilterPaletteSlot], 320);
  EXPECT_EQ(ToolWindowPositions()[2 * kFilterPaletteSlot + 1], 200);
  // The group buttons from the left, the fader button at the right end.
  HWND groups = FindWindowExA(palette, nullptr, "RtxFlatICToolBox", nullptr);
  ASSERT_NE(groups, nullptr);
  HWND fader = FindWindowExA(palette, groups, "RtxFlatICToolBox", nullptr);
  ASSERT_NE(fader, nullptr);
  RECT client{}, groupsRect{}, faderRect{};
  GetClientRect(palette, &client);
  GetWindowRect(groups, &groupsRect);
  GetWindowRect(fader, &faderRect);
  MapWindowPoints(nullptr, palette, reinterpret_cast<POINT*>(&groupsRect), 2);
  MapWindowPoints(nullptr, palette, reinterpret_cast<POINT*>(&faderRect), 2);
  EXPECT_EQ(groupsRect.left, 0);
  EXPECT_EQ(faderRect.right, client.right);
  EXPECT_GT(groupsRect.right - groupsRect.left, 5 * 18) << "five pictures";
  EXPECT_LT(groupsRect.right, faderRect.left);
  // Each button's tip names it.
  const struct {
    HWND box;
    UINT command;
    const char* tip;
  } tips[] = {{groups, 1190, "色"},
              {groups, 1191, "ぼかし・シャープ"},
              {groups, 1192, "タッチ・モザイク・ノイズ"},
              {groups, 1193, "変形"},
              {groups, 1194, "互換フィルタ"},
              {fader, CM_RTX_UNDO_FADER, "取り消しフェーダー"}};
  for (const auto& t : tips) {
    auto* box = dynamic_cast<RFlatICToolBox*>(TWindow::GetWindowPtr(t.box));
    ASSERT_NE(box, nullptr);
    NMTTDISPINFOA tip{};
    tip.hdr.idFrom = t.command;
    tip.hdr.code = TTN_NEEDTEXTA;
    box->EvNeedText(tip.hdr);
    ASSERT_NE(tip.lpszText, nullptr) << t.command;
    EXPECT_STREQ(t.tip, tip.lpszText) << t.command;
  }
  // The pointer over a group button shows its hint in the status line, and the guidance it
  // covered comes back when the pointer leaves.
  app.IdleAction(0);
  StatusWindow* status = StatusWindow::Main();
  ASSERT_NE(status, nullptr);
  const std::string guidance = status->GetGuidanceText() ? status->GetGuidanceText() : "";
  const int cell = (groupsRect.right - groupsRect.left) / 5;
  SendMessageA(groups, WM_MOUSEMOVE, 0, MAKELPARAM(cell + cell / 2, (groupsRect.bottom - groupsRect.top) / 2));
  ASSERT_NE(status->GetGuidanceText(), nullptr);
  EXPECT_STREQ(status->GetGuidanceText(), "画像をぼかしたりシャープにしたりします｡");
  SendMessageA(groups, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(guidance, status->GetGuidanceText() ? status->GetGuidanceText() : "");
  // A click on a group button presses it and releases the others.
  SendMessageA(groups, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 * cell + cell / 2, 5));
  SendMessageA(groups, WM_LBUTTONUP, 0, MAKELPARAM(3 * cell + cell / 2, 5));
  Pump();
  EXPECT_EQ(CurrentFilterGroup(), 3);
  app.IdleAction(0);
  auto* box = dynamic_cast<TGadgetWindow*>(TWindow::GetWindowPtr(groups));
  ASSERT_NE(box, nullptr);
  for (int g = 0; g < 5; ++g) {
    auto* button = dynamic_cast<TButtonGadget*>(box->GadgetWithId(kFilterGroupButton + g));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetButtonState(), g == 3 ? TButtonGadget::Down : TButtonGadget::Up) << g;
  }
  HWND list = GetDlgItem(palette, kFilterPaletteList);
  auto group = [&](int g) {
    SendMessageA(palette, WM_COMMAND, kFilterGroupButton + g, 0);
    return (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  };
  EXPECT_EQ(group(1), 10);
  EXPECT_EQ(group(3), 18);
  EXPECT_EQ(CurrentFilterGroup(), 3);
  SendMessageA(list, LB_SETTOPINDEX, 5, 0);
  EXPECT_EQ(group(0), 16);
  EXPECT_EQ(group(3), 18);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 5) << "the group's place comes back";
  // one click on "ﾐﾗｰ(左右)", the seventeenth of the group, runs it; a filter that refuses
  // the picture runs nothing ("万華鏡..." wants 40 x 40 and says so)
  auto click = [&](int item) {
    SendMessageA(list, LB_SETCURSEL, item, 0);
    SendMessageA(palette, WM_COMMAND, MAKEWPARAM(kFilterPaletteList, LBN_SELCHANGE), (LPARAM)list);
  };
  static std::vector<std::string> said;
  said.clear();
  TMessageBoxHook before = SetClasslibMessageBoxHook([](HWND, const char* text, const char*, UINT) {
    said.push_back(text ? text : "");
    return IDOK;
  });
  click(0);
  SetClasslibMessageBoxHook(before);
  ASSERT_EQ(1u, said.size());
  EXPECT_NE(std::string::npos, said[0].find("最低40×40ドット"));
  EXPECT_EQ(Bytes(p), start);
  EXPECT_EQ(LastFilterIndex(), -1);
  click(16);
  EXPECT_EQ(p->pixels[0], start[23 * 3]);
  EXPECT_EQ(LastFilterIndex(), 56);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "the click leaves nothing selected";
  // The fader button follows the undo fader's enabler: a filter step can be faded.
  app.IdleAction(0);
  auto* faderBox = dynamic_cast<TGadgetWindow*>(TWindow::GetWindowPtr(fader));
  ASSERT_NE(faderBox, nullptr);
  ASSERT_NE(faderBox->GadgetWithId(CM_RTX_UNDO_FADER), nullptr);
  EXPECT_EQ(faderBox->GadgetWithId(CM_RTX_UNDO_FADER)->GetEnabled(), Enabled(CM_RTX_UNDO_FADER));
  EXPECT_TRUE(faderBox->GadgetWithId(CM_RTX_UNDO_FADER)->GetEnabled());
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
  // a filter command shows its group in the palette
  Command(kInvert);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 16);
  Command(CM_RTX_EFFECT_PALETTE);
  EXPECT_EQ(TheFilterToolWin(), nullptr);
  EXPECT_FALSE(PanelFlags.Get() & 0x20);
}

// The effect palette does nothing for a click on a greyed entry (a plug-in that does not
// take the picture's kind, or any entry while the picture may not be changed) or on a plug-in
// category's header. The plug-ins would run if the click got through: one click on the
// entry that takes the picture blackens it.
int32_t gPaletteBlackenModes[2] = {8, 2};
bool DescribePaletteBlackens(int32_t i, const char** name, const char** category, int32_t* modes) {
  if (i < 0 || i > 1) return false;
  *name = i == 0 ? "Blacken" : "Blacken grey";
  *category = "Test";
  *modes = gPaletteBlackenModes[i];
  return true;
}
FilterClass* MakeBlacken(int32_t, Colorpctldef* t, PalletDef* p, void* b) { return new TestPlugin(0, t, p, b); }

TEST_F(FilterCommands, TheEffectPaletteIgnoresGreyedEntriesAndCategoryHeaders) {
  const PluginFilterList plugins{TwoPlugins, DescribePaletteBlackens};
  SetPluginFilterList(&plugins);
  SetPluginFilterMaker(MakeBlacken);
  VDefData* document = Open(24, 12);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  Command(CM_RTX_EFFECT_PALETTE);
  HWND palette = TheFilterToolWin() ? TheFilterToolWin()->GetHandle() : nullptr;
  ASSERT_NE(palette, nullptr);
  HWND list = GetDlgItem(palette, kFilterPaletteList);
  auto click = [&](int item) {
    SendMessageA(list, LB_SETCURSEL, item, 0);
    SendMessageA(palette, WM_COMMAND, MAKEWPARAM(kFilterPaletteList, LBN_SELCHANGE), (LPARAM)list);
    Pump();
  };
  static int boxes;
  boxes = 0;
  const TMessageBoxHook before = SetClasslibMessageBoxHook([](HWND, const char*, const char*, UINT) {
    ++boxes;
    return IDOK;
  });
  // The plug-in group: the category's header, then its two plug-ins.
  SendMessageA(palette, WM_COMMAND, kFilterGroupButton + 4, 0);
  ASSERT_EQ(3, (int)SendMessageA(list, LB_GETCOUNT, 0, 0));
  click(0);
  EXPECT_EQ(start, Bytes(p)) << "the header runs nothing";
  EXPECT_EQ(LastFilterIndex(), -1);
  click(2);
  EXPECT_EQ(start, Bytes(p)) << "a grey-only plug-in is greyed on a full-colour picture and runs nothing";
  EXPECT_EQ(LastFilterIndex(), -1);
  // One click on the plug-in that takes the picture runs it.
  click(1);
  EXPECT_EQ(std::vector<uint8_t>(start.size(), 0), Bytes(p)) << "the entry runs";
  EXPECT_EQ(LastFilterIndex(), 58);
  Command(CM_RTX_UNDO);
  ASSERT_EQ(start, Bytes(p));
  // Edit prohibited: every entry is greyed, and a click on one runs nothing.
  p->flags |= kPictReadOnly;
  app.IdleAction(0);
  click(1);
  EXPECT_EQ(start, Bytes(p)) << "nor a plug-in while the picture may not be changed";
  SendMessageA(palette, WM_COMMAND, kFilterGroupButton + 3, 0);
  click(16);  // ﾐﾗｰ(左右)
  EXPECT_EQ(start, Bytes(p)) << "a greyed entry runs nothing";
  EXPECT_EQ(0, boxes) << "and says nothing";
  p->flags &= ~kPictReadOnly;
  SetClasslibMessageBoxHook(before);
  Command(CM_RTX_EFFECT_PALETTE);
  SetPluginFilterList(nullptr);
  SetPluginFilterMaker(nullptr);
}

// The open effect palette closes with the last document window and comes back with the
// next one, where it was.
TEST_F(FilterCommands, TheEffectPaletteComesBackWithTheNextDocumentWindow) {
  VDefData* document = Open(24, 12);
  ASSERT_NE(document, nullptr);
  Command(CM_RTX_EFFECT_PALETTE);
  ASSERT_NE(TheFilterToolWin(), nullptr);
  SetWindowPos(TheFilterToolWin()->GetHandle(), nullptr, 310, 190, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(TheClient->CanClose());
  TheClient->CloseChildren();
  Pump();
  app.IdleAction(0);
  EXPECT_EQ(TheFilterToolWin(), nullptr);
  EXPECT_TRUE(PanelFlags.Get() & 0x20) << "kept for the next window";
  ASSERT_NE(Open(16, 16), nullptr);
  Pump();
  ASSERT_NE(TheFilterToolWin(), nullptr);
  RECT r{};
  GetWindowRect(TheFilterToolWin()->GetHandle(), &r);
  EXPECT_EQ(r.left, 310);
  EXPECT_EQ(r.top, 190);
  Command(CM_RTX_EFFECT_PALETTE);
  EXPECT_EQ(TheFilterToolWin(), nullptr);
}

// The undo fader (and the effect palette's fader button, which follows it) is offered for a
// filter step only while the picture's own pixels are edited: not while the mask or the
// transparency is edited directly, not on a picture under 編集禁止, not while a text tool
// is in force; back as soon as the state ends.
TEST_F(FilterCommands, TheFaderWaitsForAChangeOfPixelsAndAPaintingTool) {
  VDefData* document = Open(16, 16);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  EXPECT_FALSE(Enabled(CM_RTX_UNDO_FADER)) << "no step yet";
  Command(kInvert);
  ASSERT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "a filter step to fade";
  const struct {
    const char* state;
    uint32_t flags;
  } states[] = {{"the mask edited directly", kPictMaskEdit},
                {"the transparency edited directly", kPictAlphaEdit},
                {"edit prohibited", kPictReadOnly}};
  for (const auto& s : states) {
    p->flags |= s.flags;
    EXPECT_FALSE(Enabled(CM_RTX_UNDO_FADER)) << s.state;
    p->flags &= ~s.flags;
    EXPECT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "after " << s.state;
  }
  for (const UINT textTool : {66u, 85u}) {
    ASSERT_TRUE(PostViewMessage((int32_t)textTool, false));
    Pump();
    ASSERT_EQ((int32_t)textTool, ToolEvents.toolId);
    EXPECT_FALSE(Enabled(CM_RTX_UNDO_FADER)) << "text tool " << textTool;
    ASSERT_TRUE(PostViewMessage(67, false));
    Pump();
    ASSERT_EQ(67, ToolEvents.toolId);
    EXPECT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "the brush after text tool " << textTool;
  }
  // A filtered floating selection keeps the step as its own, and the fader fades that one;
  // taken back it is nothing to fade, and neither is a move, which changes no pixels. Put
  // down, the picture's step is faded again.
  ASSERT_TRUE(PostViewMessage(kRectSelectTool, false));
  Pump();
  ASSERT_TRUE(SelectRegion(RectRegion(2, 2, 9, 9), kRegionNew));
  Command(kInvert);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "the floating selection's filter";
  Command(CM_RTX_UNDO);
  EXPECT_FALSE(Enabled(CM_RTX_UNDO_FADER)) << "the filter taken back";
  Command(CM_RTX_REDO);
  EXPECT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "and done again";
  p->flags |= kPictReadOnly;
  EXPECT_FALSE(Enabled(CM_RTX_UNDO_FADER)) << "edit prohibited, floating";
  p->flags &= ~kPictReadOnly;
  VDefView* view = GetActiveDocumentWindow()->GetImagePane()->GetImageView();
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_RIGHT, 0);
  Pump();
  ASSERT_EQ(1, SelectionOffset().x);
  EXPECT_FALSE(Enabled(CM_RTX_UNDO_FADER)) << "a move: the same pixels elsewhere";
  ASSERT_TRUE(CommitSelection());
  Pump();
  EXPECT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "put down";
}

TEST_F(FilterCommands, EachPictureKindEnablesTheFiltersThatSupportIt) {
  struct Case {
    int bits;
    bool grey;
    const char* states;  // invert, monotone, edges, 12029, mirror
  } const cases[] = {{1, false, "10001"}, {8, true, "10111"}, {8, false, "10111"}, {24, false, "11111"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    auto* document = new VDefData(&app);
    Colorpctldef source{};
    source.bits = (uint16_t)c.bits;
    source.width = 8;
    source.height = 4;
    source.rowBytes = ((8 * c.bits + 31) / 32) * 4;
    source.planeSize = (uint32_t)source.rowBytes * 4;
    std::vector<uint8_t> plane(source.planeSize, 1);
    source.pixels = plane.data();
    PalletDef palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
    ASSERT_TRUE(document->TakePicture(source, palette, c.bits == 1 ? 2 : 256, c.grey, 72, 72));
    auto* window = new VDefWind(document, 300, 200);
    ASSERT_TRUE(window->Create());
    std::string states;
    for (UINT id : {kInvert, kMonotone, kEdges, 12029u, (UINT)CM_RTX_MIRROR_HORZ}) states += Enabled(id) ? '1' : '0';
    EXPECT_EQ(states, c.states);
    // read-only pictures run no filter
    document->Picture()->flags |= kPictReadOnly;
    EXPECT_FALSE(Enabled(kInvert));
    document->Picture()->flags &= ~kPictReadOnly;
    SendMessageA(frame, WM_COMMAND, CM_RTX_CLOSE, 0);
  }
}

// ---- the tone filters ----

// The steps run once the filter's dialog is up (a thread timer fires inside its modal loop).
std::function<void(HWND)> gDialogSteps;
void CALLBACK DialogStepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM out) -> BOOL {
        char cls[16] = "";
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) != "#32770" || !IsWindowVisible(h)) return TRUE;
        *(HWND*)out = h;
        return FALSE;
      },
      (LPARAM)&found);
  if (!found || !gDialogSteps) return;
  KillTimer(nullptr, id);
  auto steps = std::move(gDialogSteps);
  steps(found);
}

// The fader from the menu, its dialog answered as a user does: the amount typed (its pause
// over), then `more` when given, then OK or Cancel.
void RunFader(const std::function<void(UINT)>& command, const char* amount, bool ok,
              std::function<void(HWND)> more = nullptr) {
  const std::string typed = amount;
  gDialogSteps = [typed, ok, more](HWND d) {
    HWND field = GetDlgItem(d, IDC_FADE_AMOUNT);
    SetWindowTextA(field, typed.c_str());
    SendMessageA(field, WM_TIMER, 10, 0);
    if (more) more(d);
    PostMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, DialogStepTimer);
  command(CM_RTX_UNDO_FADER);
  KillTimer(nullptr, timer);
  EXPECT_FALSE(gDialogSteps) << "the fader's dialog came up";
}

// A grey ramp: channel values x * 7 + y * 13 (mod 256) in all three bytes.
void FillGrey(uint8_t* plane, int width, int height, int rowBytes) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) plane[y * rowBytes + x * 3 + c] = (uint8_t)(x * 7 + y * 13);
}

// The fader on a floating selection that was moved and filtered: at 50 % every selected
// pixel lies halfway between the filter's result and what it had before; everything
// outside stays; undo takes the fade back and leaves the filter, Cancel changes nothing,
// and put down the whole is one step of the picture.
TEST_F(FilterCommands, TheFaderFadesTheFilterOfAFloatingSelectionInsideIt) {
  RegisterControlClasses(GetModuleHandleA(nullptr));
  VDefData* document = Open(24, 16);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  // The picture's layer list, as the menus' enablers make it at the program's first idle.
  ASSERT_NE(nullptr, document->Layers());
  ASSERT_TRUE(PostViewMessage(kRectSelectTool, false));
  Pump();
  ASSERT_TRUE(SelectRegion(RectRegion(2, 2, 9, 9), kRegionNew));
  VDefView* view = GetActiveDocumentWindow()->GetImagePane()->GetImageView();
  for (int i = 0; i < 3; ++i) SendMessageA(view->HWindow, WM_KEYDOWN, VK_RIGHT, 0);
  Pump();
  ASSERT_TRUE(SelectionLifted());
  ASSERT_EQ(3, SelectionOffset().x);
  const std::vector<uint8_t> moved = Bytes(p);
  Command(kInvert);
  const std::vector<uint8_t> filtered = Bytes(p);
  ASSERT_NE(filtered, moved);
  ASSERT_TRUE(Enabled(CM_RTX_UNDO_FADER));
  // The fader run from the menu, its amount typed; with the preview the picture shows the
  // fade while the dialog is open.
  std::vector<uint8_t> previewed;
  const auto fade = [&](const char* amount, bool ok, bool preview) {
    RunFader([&](UINT id) { Command(id); }, amount, ok, [&, preview](HWND d) {
      char title[64] = "";
      GetWindowTextA(d, title, sizeof title);
      EXPECT_STREQ("取り消しﾌｪｰﾀﾞｰ", title);
      if (preview) {
        SendMessageA(GetDlgItem(d, IDC_FADE_PREVIEW_CHECK), BM_CLICK, 0, 0);
        previewed = Bytes(p);
      }
    });
  };
  fade("50", true, false);
  const std::vector<uint8_t> faded = Bytes(p);
  const auto inside = [](int x, int y) { return x >= 5 && x <= 12 && y >= 2 && y <= 9; };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (size_t)(y * 24 + x) * 3 + c;
        if (inside(x, y))
          ASSERT_NEAR((moved[i] + filtered[i]) / 2.0, faded[i], 1.0) << x << "," << y << " halfway";
        else
          ASSERT_EQ(filtered[i], faded[i]) << x << "," << y << " outside";
      }
  EXPECT_TRUE(SelectionLifted()) << "the selection floats on";
  // Cancel after a preview of 100 %: the preview showed the selection as before the fade
  // (the filter's result there), and nothing changes.
  fade("100", false, true);
  EXPECT_EQ(filtered, previewed) << "the preview at 100 %";
  EXPECT_EQ(faded, Bytes(p)) << "cancelled";
  // The fade is the selection's last change: undo gives the filter back, redo the fade.
  Command(CM_RTX_UNDO);
  EXPECT_EQ(filtered, Bytes(p)) << "the fade taken back";
  Command(CM_RTX_REDO);
  EXPECT_EQ(faded, Bytes(p)) << "and made again";
  // Put down: the move, the filter and the fade are one step of the picture.
  ASSERT_TRUE(CommitSelection());
  Pump();
  EXPECT_EQ(faded, Bytes(p));
  Command(CM_RTX_UNDO);
  EXPECT_EQ(start, Bytes(p)) << "one step back to the start";
}

// On a layer other than the background the fader takes back part of a filter and of a
// stroke: "ﾌﾟﾚﾋﾞｭｰ(&P)" shows the fade in the picture as displayed (the layers composited
// again), OK keeps it as a step of its own that undo takes back.
TEST_F(FilterCommands, TheFaderWorksOnASecondLayerAndItsPreviewShowsInThePicture) {
  RegisterControlClasses(GetModuleHandleA(nullptr));
  VDefData* document = Open(20, 12);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  VDefLayerList* list = document->Layers();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  HWND view = GetActiveDocumentWindow()->GetImagePane()->GetImageView()->HWindow;
  // The picture as displayed: the composite of the layers once there are two.
  const auto shown = [&] { return p->composite ? Bytes(p->composite, 20, 12, (int)p->rowBytes) : Bytes(p); };
  std::vector<uint8_t> previewed;
  bool repainted = false;
  const auto fade = [&](const char* amount, bool preview) {
    RunFader([&](UINT id) { Command(id); }, amount, true, [&, preview](HWND d) {
      if (!preview) return;
      ValidateRect(view, nullptr);
      SendMessageA(GetDlgItem(d, IDC_FADE_PREVIEW_CHECK), BM_CLICK, 0, 0);
      previewed = shown();
      repainted = GetUpdateRect(view, nullptr, FALSE) != FALSE;
    });
  };
  // The background first: its preview shows in the picture as displayed too.
  const std::vector<uint8_t> background = Bytes(p);
  Command(kInvert);
  fade("100", true);
  EXPECT_EQ(background, previewed) << "the background's preview at 100 %";
  EXPECT_TRUE(repainted) << "the view shows the preview";
  EXPECT_EQ(background, Bytes(p));
  Command(CM_RTX_UNDO);
  Command(CM_RTX_UNDO);
  ASSERT_EQ(background, Bytes(p));

  Command(192);  // a new layer
  ASSERT_EQ(list->Count(), 2);
  VDefLayer* layer = list->Current();
  ASSERT_TRUE(layer->HasAlpha());
  Colorpctldef& pic = layer->picture;
  FillPattern(pic.pixels, (int)pic.width, (int)pic.height, pic.rowBytes);
  std::memset(pic.mask, 255, (size_t)pic.maskRowBytes * pic.height);  // opaque: the layer is what shows
  list->CompositeAndRefresh(nullptr);
  const auto pixels = [&] { return Bytes(layer->picture.pixels, 20, 12, layer->picture.rowBytes); };
  const std::vector<uint8_t> start = pixels();
  ASSERT_EQ(start, shown());
  EXPECT_FALSE(Enabled(CM_RTX_UNDO_FADER)) << "the new layer is no change of pixels";
  Command(kInvert);
  const std::vector<uint8_t> inverted = pixels();
  ASSERT_EQ(Inverted(start), inverted);
  ASSERT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "a filter on the layer";
  fade("100", true);
  EXPECT_EQ(start, previewed) << "the preview at 100 % shows the layer as before the filter";
  EXPECT_TRUE(repainted) << "the view shows the preview";
  EXPECT_EQ(start, pixels()) << "taken back whole";
  EXPECT_EQ(start, shown());
  Command(CM_RTX_UNDO);
  EXPECT_EQ(inverted, pixels()) << "the fade is a step of its own";
  EXPECT_EQ(inverted, shown());
  fade("50", false);
  const std::vector<uint8_t> half = pixels();
  for (size_t i = 0; i < half.size(); ++i) ASSERT_NEAR((start[i] + inverted[i]) / 2.0, half[i], 1.0) << i;
  Command(CM_RTX_UNDO);
  Command(CM_RTX_UNDO);
  ASSERT_EQ(start, pixels()) << "the filter taken back";

  // A stroke of the brush on the layer's own planes.
  ASSERT_TRUE(PostViewMessage(67, false));
  Pump();
  const int32_t zoom = GetActiveDocumentWindow()->GetImagePane()->GetImageView()->GetZoom();
  const auto at = [&](int32_t x, int32_t y) {
    const int32_t old = gViewScale;
    gViewScale = zoom;
    int32_t vx, vy;
    PictureToView(x, y, &vx, &vy);
    gViewScale = old;
    return MAKELPARAM(vx + zoom / 32, vy + zoom / 32);
  };
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, at(3, 6));
  SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, at(10, 6));
  SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, at(16, 6));
  SendMessageA(view, WM_LBUTTONUP, 0, at(16, 6));
  Pump();
  const std::vector<uint8_t> stroked = pixels();
  ASSERT_NE(start, stroked) << "the stroke painted the layer";
  ASSERT_TRUE(Enabled(CM_RTX_UNDO_FADER)) << "a stroke on the layer";
  fade("100", false);
  EXPECT_EQ(start, pixels()) << "the stroke taken back whole";
  Command(CM_RTX_UNDO);
  EXPECT_EQ(stroked, pixels()) << "undo gives the stroke back";
}

// A filter on the whole picture, then a selection, and the fader at 100 %: the selection's
// part goes back to what it was, the part its mask protects keeps the filter; on the
// background and on a second layer lying off the picture's corner.
TEST_F(FilterCommands, TheFaderTakesBackOnlyWhatTheSelectionTakesIn) {
  RegisterControlClasses(GetModuleHandleA(nullptr));
  VDefData* document = Open(20, 12);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  VDefLayerList* list = document->Layers();
  FillPattern(p->pixels, p->width, p->height, (int)p->rowBytes);
  const auto fade = [&] { RunFader([&](UINT id) { Command(id); }, "100", true); };
  // An 8-bit mask protecting the picture's left half (columns 0 to 9).
  const auto select = [&](bool on) {
    if (!p->mask) {
      p->maskRowBytes = 20;
      p->maskBytes = 20 * 12;
      p->mask = static_cast<unsigned char*>(AllocZeroed(p->maskBytes));
      ASSERT_NE(p->mask, nullptr);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) p->mask[y * 20 + x] = x < 10 ? 255 : 0;
    }
    if (on) p->flags |= kPictHasMask | kPictMask8 | kPictSelectionActive;
    else p->flags &= ~(kPictHasMask | kPictMask8 | kPictSelectionActive);
  };
  // Pixel (x, y) of a plane of w pixels a row, 3 bytes each.
  const auto at = [](const std::vector<uint8_t>& plane, int w, int x, int y) { return plane[(size_t)(y * w + x) * 3]; };

  const std::vector<uint8_t> start = Bytes(p);
  Command(kInvert);
  const std::vector<uint8_t> inverted = Bytes(p);
  select(true);
  ASSERT_TRUE(Enabled(CM_RTX_UNDO_FADER));
  fade();
  const std::vector<uint8_t> faded = Bytes(p);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(at(x < 10 ? inverted : start, 20, x, y), at(faded, 20, x, y)) << "background " << x << "," << y;
  select(false);
  Command(CM_RTX_UNDO);
  Command(CM_RTX_UNDO);
  ASSERT_EQ(start, Bytes(p));

  // A layer of 20 x 12 moved 4 dots left and 2 up: its column x lies on the picture's x - 4.
  Command(192);
  VDefLayer* layer = list->Current();
  ASSERT_TRUE(layer && !layer->IsBackground());
  Colorpctldef& pic = layer->picture;
  FillPattern(pic.pixels, (int)pic.width, (int)pic.height, pic.rowBytes);
  std::memset(pic.mask, 255, (size_t)pic.maskRowBytes * pic.height);
  layer->MoveTo(-4, -2);
  list->SyncCurrentFields();
  list->CompositeAndRefresh(nullptr);
  const int w = (int)pic.width;
  const auto pixels = [&] { return Bytes(layer->picture.pixels, w, (int)pic.height, layer->picture.rowBytes); };
  const std::vector<uint8_t> layerStart = pixels();
  Command(kInvert);
  const std::vector<uint8_t> layerInverted = pixels();
  ASSERT_NE(layerStart, layerInverted);
  select(true);
  ASSERT_TRUE(Enabled(CM_RTX_UNDO_FADER));
  fade();
  const std::vector<uint8_t> layerFaded = pixels();
  for (int y = 0; y < (int)pic.height; ++y)
    for (int x = 0; x < w; ++x) {
      const int px = x - 4, py = y - 2;
      const bool off = px < 0 || py < 0 || py >= 12;
      const bool protectedPart = off || px < 10;
      ASSERT_EQ(at(protectedPart ? layerInverted : layerStart, w, x, y), at(layerFaded, w, x, y))
          << "layer " << x << "," << y << (off ? " (off the picture)" : "");
    }
  select(false);
}

// The transparency dialog's "一部" shows its direction control (5470, 112 x 112) beside the
// angle: an angle typed turns the arrow, a drag on the arrow writes its angle into the field,
// and OK keeps the arrow's angle.
TEST_F(FilterCommands, TheTransparencyDirectionControlAndTheAngleFollowEachOther) {
  RegisterControlClasses(GetModuleHandleA(nullptr));
  std::vector<uint8_t> pixels((size_t)(40 * 3) * 30, 128), mask((size_t)40 * 30, 255);
  Colorpctldef floating{};
  floating.bits = 24;
  floating.width = 40;
  floating.height = 30;
  floating.rowBytes = 120;
  floating.pixels = pixels.data();
  floating.mask = mask.data();
  floating.maskRowBytes = 40;
  floating.flags = CPF_MASK | CPF_MASK8;
  const TransparencyDirection& direction = TransparencyArrowDirection();
  int32_t typed = -1, dragged = -1;
  std::string field;
  RECT size{};
  gDialogSteps = [&](HWND d) {
    HWND methods = GetDlgItem(d, IDC_TRANS_METHOD);
    SendMessageA(methods, CB_SETCURSEL, 3, 0);  // 一部
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_TRANS_METHOD, CBN_SELCHANGE), (LPARAM)methods);
    HWND arrow = GetDlgItem(d, IDC_TRANS_DIRECTION);
    if (arrow && IsWindowVisible(arrow)) {
      GetClientRect(arrow, &size);
      HWND angle = GetDlgItem(d, IDC_TRANS_ANGLE);
      SetWindowTextA(angle, "90");
      SendMessageA(angle, WM_TIMER, 10, 0);  // the field's pause, over
      typed = direction.angle(TWindow::GetWindowPtr(arrow));
      SendMessageA(arrow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(56, 100));  // straight down
      SendMessageA(arrow, WM_LBUTTONUP, 0, MAKELPARAM(56, 100));
      dragged = direction.angle(TWindow::GetWindowPtr(arrow));
      char text[16] = "";
      GetWindowTextA(angle, text, sizeof text);
      field = text;
    }
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, DialogStepTimer);
  TransparencySettings settings{};
  const bool ok = RunTransparencyDialog(settings, floating, nullptr);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(ok);
  EXPECT_EQ(112, size.right) << "the direction control";
  EXPECT_EQ(112, size.bottom);
  EXPECT_EQ((360 - 90) * 16, typed) << "the typed angle turns the arrow";
  ASSERT_GE(dragged, 0);
  EXPECT_NE(typed, dragged) << "the drag turns it";
  EXPECT_EQ(std::to_string(dragged < 16 ? 0 : 360 - dragged / 16), field) << "the field follows the drag";
  EXPECT_EQ(dragged, settings.angle);
}

TEST_F(FilterCommands, ToneFiltersRunFromTheirCommandsThroughTheirDialogsAsOneStep) {
  // the dialogs' control classes, as the program's start registers them
  RegisterControlClasses(GetModuleHandleA(nullptr));
  RegisterFilterDialogClasses(GetModuleHandleA(nullptr));
  VDefData* document = Open(40, 30);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillGrey(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  // Each command: what its dialog does, then each byte's expected value from its start value.
  struct Case {
    UINT command;
    std::function<void(HWND)> steps;  // null: no dialog
    std::function<int(int)> expected;
  };
  auto ok = [](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); };
  auto typed = [](int edit, const char* text) {
    return [edit, text](HWND d) {
      HWND h = GetDlgItem(d, edit);
      SetWindowTextA(h, text);
      SendMessageA(h, WM_TIMER, 10, 0);  // the edit's pause, over
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    };
  };
  const Case cases[] = {
      // gamma at the factory 1.30 on the luminance
      {12018, ok, [](int v) { return (int)std::lround(255 * std::pow(v / 255.0, 1 / 1.3)); }},
      // gamma with the luminance typed as 1.00: every grey stays
      {12018, typed(3123, "1.00"), [](int v) { return v; }},
      {12058, typed(1052, "2"), [](int v) { return v < 128 ? 0 : 255; }},
      {12021, nullptr, [](int v) { return v == 0 ? 255 : v == 255 ? 0 : v; }},
      // levels: the output's high mark dragged from 255 to 200
      {12015,
       [](HWND d) {
         HWND marks = GetDlgItem(d, 3185);
         SendMessageA(marks, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(255 + 15, 5));
         SendMessageA(marks, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200 + 15, 5));
         SendMessageA(marks, WM_LBUTTONUP, 0, MAKELPARAM(200 + 15, 5));
         PostMessageA(d, WM_COMMAND, IDOK, 0);
       },
       [](int v) { return v < 128 ? v * 100 / 128 : 100 + (v - 128) * 101 / 128; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command);
    gDialogSteps = c.steps;
    const UINT_PTR timer = c.steps ? SetTimer(nullptr, 0, 100, DialogStepTimer) : 0;
    Command(c.command);
    if (timer) KillTimer(nullptr, timer);
    const std::vector<uint8_t> now = Bytes(p);
    for (size_t i = 0; i < now.size(); ++i) ASSERT_EQ(c.expected(start[i]), now[i]) << i;
    Command(CM_RTX_UNDO);
    EXPECT_EQ(Bytes(p), start);
  }
  // Cancel leaves every byte and no step; the typed coefficient was not kept.
  EXPECT_EQ(100, GammaCoefficient(3).Get()) << "OK kept the 1.00 typed in the second run";
  gDialogSteps = [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); };
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, DialogStepTimer);
  Command(12018);
  KillTimer(nullptr, timer);
  EXPECT_EQ(Bytes(p), start);
  EXPECT_FALSE(Enabled(CM_RTX_UNDO)) << "every run was undone and the cancelled one left no step";
}

TEST_F(FilterCommands, NeighbourhoodFiltersRunFromTheirCommandsAsOneStep) {
  RegisterControlClasses(GetModuleHandleA(nullptr));
  RegisterFilterDialogClasses(GetModuleHandleA(nullptr));
  VDefData* document = Open(20, 10);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillGrey(p->pixels, p->width, p->height, (int)p->rowBytes);
  const std::vector<uint8_t> start = Bytes(p);
  // 浮き彫り (no dialog): a ramp falling by 20 to the lower right gives 108, the last row
  // and column 128
  Command(12053);
  EXPECT_EQ(108, p->pixels[0]);
  EXPECT_EQ(128, p->pixels[19 * 3]);
  EXPECT_EQ(128, p->pixels[9 * p->rowBytes]);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
  // ﾓｻﾞｲｸ... with cells of 5 typed in its dialog: the first cell is its average, 40
  gDialogSteps = [](HWND d) {
    HWND h = GetDlgItem(d, 3082);
    SetWindowTextA(h, "5");
    SendMessageA(h, WM_TIMER, 10, 0);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, DialogStepTimer);
  Command(12062);
  KillTimer(nullptr, timer);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(40, p->pixels[y * p->rowBytes + x * 3]) << x << "," << y;
  EXPECT_NE(40, p->pixels[5 * 3]);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

TEST_F(FilterCommands, AutomaticLevelsRunFromTheImageMenuAsOneStep) {
  VDefData* document = Open(16, 16);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  // greys from 60 to 180
  for (uint32_t y = 0; y < p->height; ++y)
    for (uint32_t x = 0; x < p->width; ++x)
      for (int c = 0; c < 3; ++c) p->pixels[y * p->rowBytes + x * 3 + c] = (uint8_t)(60 + (x + y * 16) * 120 / 255);
  const std::vector<uint8_t> start = Bytes(p);
  ASSERT_TRUE(Enabled(CM_RTX_AUTO_LEVEL));
  Command(CM_RTX_AUTO_LEVEL);
  EXPECT_EQ(0, p->pixels[0]) << "the darkest level becomes black";
  const uint8_t* last = p->pixels + 15 * p->rowBytes + 15 * 3;
  EXPECT_GE(last[0], 250) << "the brightest near white";
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// The custom matrix and the diffusion through their commands and dialogs: each run one
// step, two runs taken back one at a time; the polar mapping without a dialog.
TEST_F(FilterCommands, CustomMatrixAndDiffusionRunAsOneStepEach) {
  RegisterControlClasses(GetModuleHandleA(nullptr));
  RegisterFilterDialogClasses(GetModuleHandleA(nullptr));
  VDefData* document = Open(20, 12);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      for (int c = 0; c < 3; ++c) p->pixels[y * p->rowBytes + x * 3 + c] = (uint8_t)(40 + x * 4 + y * 3);
  const std::vector<uint8_t> start = Bytes(p);
  auto run = [&](UINT command, std::function<void(HWND)> steps) {
    gDialogSteps = std::move(steps);
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, DialogStepTimer);
    Command(command);
    KillTimer(nullptr, timer);
  };
  // 12071, "ｶｽﾀﾑ...": offset 10
  run(12071, [](HWND d) {
    SetDlgItemTextA(d, 3427, "10");
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  std::vector<uint8_t> plus = start;
  for (uint8_t& b : plus) b = (uint8_t)(b + 10);
  ASSERT_EQ(plus, Bytes(p));
  // 12061, "点で拡散する...": strength 1 takes every pixel from (x - 1, y - 1)
  run(12061, [](HWND d) {
    HWND edit = GetDlgItem(d, 3071);
    SetWindowTextA(edit, "1");
    SendMessageA(edit, WM_TIMER, 10, 0);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  const std::vector<uint8_t> now = Bytes(p);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(plus[(std::max(y - 1, 0) * 20 + std::max(x - 1, 0)) * 3], now[(y * 20 + x) * 3]) << x << "," << y;
  Command(CM_RTX_UNDO);
  EXPECT_EQ(plus, Bytes(p)) << "the diffusion's step alone";
  Command(CM_RTX_UNDO);
  EXPECT_EQ(start, Bytes(p));
  EXPECT_EQ(1, DiffuseStrength.Get());
  // 12082, "円状(極座標)": the centre takes the background
  Command(12082);
  EXPECT_EQ((uint8_t)p->background, p->pixels[6 * p->rowBytes + 10 * 3]);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(start, Bytes(p));
}

}  // namespace

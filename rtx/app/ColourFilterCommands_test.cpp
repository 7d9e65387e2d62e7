// The colour and tone filters with dialogs as a user reaches them in RTX's frame: the
// filter menu's command, the image menu's own item, the effect palette and Ctrl+F, each
// opening the filter's dialog, answered here through its messages, and each OK one undo
// step inside the selection; Cancel leaves the picture and no step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/RDialog.h"
#include "framework/RNumEdit.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/app/SharedApplication.h"
#include "rtx/app/RtxFrameworkHost.h"
#include "rtx/controls/ControlClasses.h"
#include "framework/FrameworkHost.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/filters/effects/FilterToolWin.h"
#include "rtx/filters/second/AutoBrightness.h"
#include "rtx/filters/second/ChannelOff.h"
#include "rtx/filters/second/ColorAdjust.h"
#include "rtx/filters/second/ColorVariation.h"
#include "rtx/filters/second/ToneCurve.h"
#include "rtx/filters/second/EdgeDecoration.h"
#include "rtx/filters/second/OneColorAdjust.h"
#include "rtx/filters/second/Woodcut.h"
#include "rtx/filters/second/Emboss.h"
#include "rtx/filters/second/Scroll.h"
#include "rtx/filters/second/WhiteBalance.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/filters/second/Displacement.h"
#include "platform/classlib/TXOwl.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/SelectTools.h"

namespace {

// What to do in the next filter dialog once it shows.
std::function<void(RDialog&)> gAnswer;
int gDialogs = 0;
void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR, DWORD) {
  RDialog* top = RDialog::TopDialog();
  // A sheet's page is answered through its sheet.
  if (top && top->GetHandle() && (::GetWindowLongA(top->GetHandle(), GWL_STYLE) & WS_CHILD))
    top = dynamic_cast<RDialog*>(TWindow::GetWindowPtr(::GetAncestor(top->GetHandle(), GA_ROOT)));
  if (!gAnswer || !top || !top->GetHandle() || !::IsWindowVisible(top->GetHandle())) return;
  ++gDialogs;
  auto answer = std::move(gAnswer);
  gAnswer = nullptr;
  answer(*top);
}

void Type(RDialog& d, int id, const char* text) {
  ::SetDlgItemTextA(d.GetHandle(), id, text);
  if (auto* edit = dynamic_cast<RNumEdit*>(d.ChildWithId(id))) edit->CommitText(false);
  ::SendMessageA(d.GetHandle(), WM_COMMAND, MAKEWPARAM(id, 400), (LPARAM)::GetDlgItem(d.GetHandle(), id));
}
void Press(RDialog& d, int id) { ::PostMessageA(d.GetHandle(), WM_COMMAND, id, 0); }

class ColourFilterCommands : public ::testing::Test {
 protected:
  // as the program's start does: its host (the dialogs' placement) and control classes
  static void Prepare() {
    SetFrameworkHost(&RtxFrameworkHost::Instance());
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    SetMenuMode(2);
  }
  static void SetUpTestSuite() {
    FrameworkHost& before = GetFrameworkHost();
    rtxtest::SharedApplication::Start("colourfilters", nullptr, Prepare);
    SetFrameworkHost(&before);
  }
  static void TearDownTestSuite() { rtxtest::SharedApplication::Stop(); }
  void SetUp() override {
    ASSERT_TRUE(rtxtest::SharedApplication::Running());
    SetFrameworkHost(&RtxFrameworkHost::Instance());
    rtxtest::SharedApplication::PutBackStart();
    frame = app.GetMainWindow()->HWindow;
    RememberLastFilter(-1, nullptr);
    timer = ::SetTimer(nullptr, 0, 50, AnswerTimer);
    gDialogs = 0;
  }
  void TearDown() override {
    ::KillTimer(nullptr, timer);
    gAnswer = nullptr;
    RememberLastFilter(-1, nullptr);
    if (TheClient) TheClient->CanClose();
    // The effect palette's command opens it or closes it: the next case finds it closed.
    CloseFilterToolWin();
    rtxtest::SharedApplication::CloseMadeDocuments();
    ResetSettingsToFactory();
    SetFrameworkHost(&host);
  }
  VDefData* Open(int width, int height) {
    auto* document = new VDefData(&app);
    if (!document->MakeBlank(width, height)) return nullptr;
    auto* window = new VDefWind(document, 600, 400);
    if (!window->Create()) return nullptr;
    return document;
  }
  // The command as a menu sends it; its dialog answered, everything posted carried out.
  void Command(UINT id, std::function<void(RDialog&)> answer = nullptr) {
    gAnswer = std::move(answer);
    ::SendMessageA(frame, WM_COMMAND, id, 0);
    Settle();
  }
  void Settle() {
    MSG msg;
    for (int i = 0; i < 3; ++i)
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  const suitetest::TempFolder& dir = rtxtest::SharedApplication::Folder();
  RDataIdArray registry;
  QuorAppl& app = rtxtest::SharedApplication::App();
  HWND frame = nullptr;
  UINT_PTR timer = 0;
  FrameworkHost& host = GetFrameworkHost();
};

std::vector<uint8_t> Bytes(const vdatadef* p) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < p->height; ++y)
    out.insert(out.end(), p->pixels + (size_t)y * p->rowBytes, p->pixels + (size_t)y * p->rowBytes + p->width * 3);
  return out;
}
void FillPattern(vdatadef* p) {
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width * 3; ++x) p->pixels[(size_t)y * p->rowBytes + x] = (uint8_t)(x * 5 + y * 11);
}
// Each pixel of start through the adjustment.
std::vector<uint8_t> Adjusted(std::vector<uint8_t> v, const ColorAdjustValues& values) {
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    int32_t r = v[i + 2], g = v[i + 1], b = v[i];
    AdjustColour(values, false, &r, &g, &b);
    v[i] = (uint8_t)b, v[i + 1] = (uint8_t)g, v[i + 2] = (uint8_t)r;
  }
  return v;
}

TEST_F(ColourFilterCommands, PhotoAdjustmentFromMenuImageMenuPaletteAndRepeat) {
  VDefData* document = Open(40, 30);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p);
  const std::vector<uint8_t> start = Bytes(p);

  // The filter menu's command: brightness 25, one undo step, remembered for Ctrl+F.
  Command(12010, [](RDialog& d) {
    char caption[32] = "";
    ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ("写真調整", caption);
    Type(d, 4002, "25");
    Press(d, IDOK);
  });
  EXPECT_EQ(1, gDialogs);
  EXPECT_EQ(Bytes(p), Adjusted(start, ColorAdjustValues{25, 0, 0, 0}));
  EXPECT_EQ(LastFilterIndex(), 0);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // Ctrl+F opens the dialog again, from 0: contrast -100 with the live preview on.
  Command(CM_RTX_REPEAT_FILTER, [](RDialog& d) {
    char text[8] = "";
    ::GetDlgItemTextA(d.GetHandle(), 4002, text, sizeof text);
    EXPECT_STREQ("0", text);
    ::SendDlgItemMessageA(d.GetHandle(), 4506, BM_CLICK, 0, 0);
    Type(d, 4005, "-100");
    Press(d, IDOK);
  });
  EXPECT_EQ(2, gDialogs);
  EXPECT_EQ(Bytes(p), Adjusted(start, ColorAdjustValues{0, -100, 0, 0}));
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // The image menu's own item, cancelled: nothing changes and nothing is left to undo.
  Command(CM_RTX_PHOTO_ADJUST, [](RDialog& d) {
    Type(d, 4002, "60");
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(3, gDialogs);
  EXPECT_EQ(Bytes(p), start);
  EXPECT_FALSE(GetUndoRedoState() & 1);

  // The effect palette: the first entry of the colour group, with the left half protected
  // by the mask.
  p->maskRowBytes = 40;
  p->maskBytes = 40 * 30;
  p->mask = static_cast<unsigned char*>(AllocZeroed(p->maskBytes));
  ASSERT_NE(p->mask, nullptr);
  p->flags |= kPictHasMask | kPictMask8 | kPictSelectionActive;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) p->mask[y * 40 + x] = 255;
  Command(CM_RTX_EFFECT_PALETTE);
  HWND palette = TheFilterToolWin() ? TheFilterToolWin()->GetHandle() : nullptr;
  ASSERT_NE(palette, nullptr);
  ::SendMessageA(palette, WM_COMMAND, kFilterGroupButton + 0, 0);
  HWND list = ::GetDlgItem(palette, kFilterPaletteList);
  gAnswer = [](RDialog& d) {
    Type(d, 4008, "-100");
    Press(d, IDOK);
  };
  ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  ::SendMessageA(palette, WM_COMMAND, MAKEWPARAM(kFilterPaletteList, LBN_SELCHANGE), (LPARAM)list);
  Settle();
  EXPECT_EQ(4, gDialogs);
  const std::vector<uint8_t> grey = Adjusted(start, ColorAdjustValues{0, 0, -100, 0}), now = Bytes(p);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int k = 0; k < 3; ++k) {
        const size_t i = (size_t)(y * 40 + x) * 3 + k;
        ASSERT_EQ(now[i], x < 20 ? start[i] : grey[i]) << x << "," << y;
      }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// Automatic brightness runs at once, without a dialog; white balance takes the point
// clicked in its pick view. Each is one undo step, Ctrl+F runs each again.
TEST_F(ColourFilterCommands, AutomaticBrightnessAndWhiteBalance) {
  VDefData* document = Open(30, 20);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      uint8_t* px = p->pixels + (size_t)y * p->rowBytes + (size_t)x * 3;
      px[0] = (uint8_t)(10 + x), px[1] = (uint8_t)(20 + y), px[2] = (uint8_t)(40 + x);  // dark and reddish
    }
  const std::vector<uint8_t> start = Bytes(p);

  Command(12013);
  EXPECT_EQ(0, gDialogs);
  // what the filter itself makes of the same pixels
  std::vector<uint8_t> backup(p->pixels, p->pixels + (size_t)p->rowBytes * p->height);
  Command(CM_RTX_UNDO);
  ASSERT_EQ(Bytes(p), start);
  {
    std::vector<uint8_t> plane(p->pixels, p->pixels + (size_t)p->rowBytes * p->height);
    Colorpctldef record{};
    record.bits = 24;
    record.width = (uint32_t)p->width;
    record.height = (uint32_t)p->height;
    record.rowBytes = p->rowBytes;
    record.pixels = plane.data();
    std::vector<uint8_t> source = plane;
    AutoBrightness expected(&record, nullptr, source.data());
    expected.RunDialog(nullptr);
    expected.Apply(nullptr);
    EXPECT_EQ(plane, backup) << "the run gave the filter's own result";
    EXPECT_GT(plane[2], start[2]) << "a dark picture is brightened";
  }
  Command(CM_RTX_REPEAT_FILTER);
  EXPECT_EQ(std::vector<uint8_t>(p->pixels, p->pixels + (size_t)p->rowBytes * p->height), backup);
  Command(CM_RTX_UNDO);
  ASSERT_EQ(Bytes(p), start);

  // White balance from the pixel (5, 5) at x4 (the pixel alone).
  SetLastWhiteBalanceColour(RGB(255, 255, 255));
  Command(12011, [](RDialog& d) {
    auto& dlg = dynamic_cast<FilterDialogEx&>(d);
    dlg.ZoomSlider()->SetPosition(5);
    ::SendMessageA(d.GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), (LPARAM)dlg.ZoomSlider()->GetHandle());
    const RECT shown = dlg.Origin()->DisplayRect();
    const int cx = shown.left + 5 * 4 + 2, cy = shown.top + 5 * 4 + 2;
    ::SendMessageA(dlg.Origin()->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    Press(d, IDOK);
  });
  EXPECT_EQ(1, gDialogs);
  EXPECT_EQ(RGB(45, 25, 15), LastWhiteBalanceColour());
  {
    Colorpctldef none{};
    WhiteBalance wb(&none, nullptr, nullptr);
    wb.SetWhitePoint(RGB(45, 25, 15));
    const std::vector<uint8_t> now = Bytes(p);
    for (size_t i = 0; i < now.size(); i += 3) {
      const COLORREF c = wb.CorrectColour(RGB(start[i + 2], start[i + 1], start[i]));
      ASSERT_EQ(RGB(now[i + 2], now[i + 1], now[i]), c) << i / 3;
    }
    EXPECT_EQ(now[5 * 30 * 3 + 5 * 3], now[5 * 30 * 3 + 5 * 3 + 2]) << "the picked pixel is neutral";
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// The scroll from its menu command: 5 right and 2 down, wrapping, one undo step.
// The floating selection is the filters' target: the inversion changes the selected pixels
// only and they float on until the selection is put down, one undo step with the lift;
// Esc after a filter gives everything back; a cancelled wet glass leaves a selection that
// was not lifted as it was; a filter takes the handles off a selection. Wet glass on the
// whole picture is one undo step.
TEST_F(ColourFilterCommands, FloatingSelectionAndWetGlass) {
  VDefData* document = Open(24, 10);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p);
  const std::vector<uint8_t> start = Bytes(p);
  const UINT invert = (UINT)FilterCommandOfIndex(FilterIndexOfMenuItem(1020, -1));
  const UINT wetGlass = (UINT)FilterCommandOfIndex(FilterIndexOfMenuItem(4230, -1));
  ASSERT_EQ(12020u, invert);
  ASSERT_EQ(12063u, wetGlass);
  ASSERT_TRUE(PostViewMessage(kRectSelectTool, false));
  Settle();
  auto selectBox = [] { return SelectRegion(RectRegion(4, 2, 11, 7), kRegionNew); };
  auto inverted = [&] {
    std::vector<uint8_t> v = start;
    for (int y = 2; y <= 7; ++y)
      for (int x = 4 * 3; x < 12 * 3; ++x) v[(size_t)y * 24 * 3 + x] = (uint8_t)(255 - v[(size_t)y * 24 * 3 + x]);
    return v;
  };

  ASSERT_TRUE(selectBox());
  EXPECT_TRUE(IsFilterCommandEnabled((int32_t)invert));
  Command(invert);
  EXPECT_EQ(Bytes(p), inverted()) << "the selected pixels only";
  EXPECT_TRUE(SelectionLifted()) << "the filtered pixels float";
  // a cancelled filter on the lifted selection leaves it as it is
  Command(wetGlass, [](RDialog& d) { Press(d, IDCANCEL); });
  EXPECT_EQ(Bytes(p), inverted());
  EXPECT_TRUE(SelectionLifted());
  ASSERT_TRUE(CommitSelection());
  EXPECT_EQ(Bytes(p), inverted());
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start) << "the filter and the lift are one undo step";

  // Esc after a filter: the picture as it was, no step
  ASSERT_TRUE(selectBox());
  Command(invert);
  EXPECT_EQ(Bytes(p), inverted());
  RevertSelection();
  EXPECT_EQ(Bytes(p), start);

  // A filter on a selection with the scale handles: the handles give way to moving, and Undo
  // while it floats takes the filter back alone; Redo makes it again.
  ASSERT_TRUE(selectBox());
  ASSERT_TRUE(PostViewMessage(kScaleMode, false));
  Settle();
  ASSERT_EQ(kScaleMode, SelectionTransformMode());
  Command(invert);
  EXPECT_EQ(Bytes(p), inverted());
  EXPECT_EQ(0, SelectionTransformMode()) << "moving";
  Command(CM_RTX_UNDO);
  EXPECT_TRUE(SelectionLifted());
  EXPECT_EQ(Bytes(p), start) << "the filter taken back";
  Command(CM_RTX_REDO);
  EXPECT_EQ(Bytes(p), inverted());
  RevertSelection();
  EXPECT_EQ(Bytes(p), start);

  // cancelled on a selection not lifted: nothing changes and nothing floats
  ASSERT_TRUE(selectBox());
  Command(wetGlass, [](RDialog& d) { Press(d, IDCANCEL); });
  EXPECT_EQ(2, gDialogs);
  EXPECT_EQ(Bytes(p), start);
  EXPECT_TRUE(SelectionExists());
  EXPECT_FALSE(SelectionLifted());
  ForgetSelection();

  // wet glass on the whole picture, from its menu command and Ctrl+F
  Command(wetGlass, [](RDialog& d) {
    char caption[32] = "";
    ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ("濡れたｶﾞﾗｽ", caption);
    Press(d, IDOK);
  });
  EXPECT_EQ(3, gDialogs);
  EXPECT_NE(Bytes(p), start);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
  Command(CM_RTX_REPEAT_FILTER, [](RDialog& d) { Press(d, IDOK); });
  EXPECT_EQ(4, gDialogs);
  EXPECT_NE(Bytes(p), start);
}

TEST_F(ColourFilterCommands, ScrollMovesThePictureAsOneUndoStep) {
  VDefData* document = Open(24, 10);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p);
  const std::vector<uint8_t> start = Bytes(p);
  SetLastScrollMode(0);
  Command(12084, [](RDialog& d) {
    char caption[32] = "";
    ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ("ｽｸﾛｰﾙ", caption);
    Type(d, 3221, "5");
    Type(d, 3222, "2");
    Press(d, IDOK);
  });
  EXPECT_EQ(1, gDialogs);
  const std::vector<uint8_t> now = Bytes(p);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(0, std::memcmp(&now[(size_t)(y * 24 + x) * 3], &start[(size_t)(((y + 8) % 10) * 24 + (x + 19) % 24) * 3], 3))
          << x << "," << y;
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// The emboss from its menu command, lit from the left at strength 10: a flat picture
// stays; a vertical edge gets its relief; one undo step; the settings keep the choice.
TEST_F(ColourFilterCommands, EmbossRaisesAnEdgeAsOneUndoStep) {
  VDefData* document = Open(20, 12);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width * 3; ++x) p->pixels[(size_t)y * p->rowBytes + x] = x < 30 ? 180 : 60;
  const std::vector<uint8_t> start = Bytes(p);
  Command(12080, [](RDialog& d) {
    ::SendDlgItemMessageA(d.GetHandle(), 3375, BM_CLICK, 0, 0);
    Type(d, 3382, "10");
    Press(d, IDOK);
  });
  EXPECT_EQ(1, gDialogs);
  EXPECT_EQ(3, FilterSettingsEmbossDirection.Get());
  EXPECT_EQ(1, FilterSettingsEmbossCentre.Get());
  const std::vector<uint8_t> now = Bytes(p);
  EXPECT_EQ(now[(5 * 20 + 2) * 3], 180) << "flat on the left";
  EXPECT_EQ(now[(5 * 20 + 17) * 3], 60) << "flat on the right";
  EXPECT_EQ(now[(5 * 20 + 10) * 3], 255) << "the dark side of the edge lit from the bright side";
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// Channel off from its menu command: green alone kept; channel conversion exchanging red
// and blue; one undo step each.
TEST_F(ColourFilterCommands, ChannelOffKeepsTheTickedChannels) {
  VDefData* document = Open(16, 8);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p);
  const std::vector<uint8_t> start = Bytes(p);
  Command(12024, [](RDialog& d) {
    ::SendDlgItemMessageA(d.GetHandle(), 3191, BM_CLICK, 0, 0);
    ::SendDlgItemMessageA(d.GetHandle(), 3193, BM_CLICK, 0, 0);
    Press(d, IDOK);
  });
  EXPECT_EQ(1, gDialogs);
  const std::vector<uint8_t> now = Bytes(p);
  for (size_t i = 0; i < now.size(); i += 3) {
    ASSERT_EQ(0, now[i]);
    ASSERT_EQ(start[i + 1], now[i + 1]);
    ASSERT_EQ(0, now[i + 2]);
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // Channel conversion from its command: red and blue exchanged ("RGB->BGR").
  Command(12025, [](RDialog& d) {
    HWND list = ::GetDlgItem(d.GetHandle(), 3351);
    ::SendMessageA(list, CB_SETCURSEL, 18, 0);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, MAKEWPARAM(3351, CBN_SELCHANGE), (LPARAM)list);
    Press(d, IDOK);
  });
  EXPECT_EQ(2, gDialogs);
  const std::vector<uint8_t> swapped = Bytes(p);
  for (size_t i = 0; i < swapped.size(); i += 3) {
    ASSERT_EQ(start[i + 2], swapped[i]);
    ASSERT_EQ(start[i], swapped[i + 2]);
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// The tone curve from the effect palette with its luminance curve inverted, then the
// colour variations from their menu command one step brighter and again by Ctrl+F; each
// one undo step.
TEST_F(ColourFilterCommands, ToneCurveFromThePaletteAndVariationsWithRepeat) {
  VDefData* document = Open(24, 16);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p);
  const std::vector<uint8_t> start = Bytes(p);
  LastToneTables = nullptr;
  LastToneComponent = 3;
  Command(CM_RTX_EFFECT_PALETTE);
  HWND palette = TheFilterToolWin() ? TheFilterToolWin()->GetHandle() : nullptr;
  ASSERT_NE(palette, nullptr);
  ::SendMessageA(palette, WM_COMMAND, kFilterGroupButton + 0, 0);
  HWND list = ::GetDlgItem(palette, kFilterPaletteList);
  gAnswer = [](RDialog& d) {
    char caption[40] = "";
    ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ("ﾄｰﾝｶｰﾌﾞ補正(色み)", caption);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3260, 0);  // invert the luminance curve
    Press(d, IDOK);
  };
  ::SendMessageA(list, LB_SETCURSEL, FilterIndexOfMenuItem(kFilterToneCurve, -1), 0);
  ::SendMessageA(palette, WM_COMMAND, MAKEWPARAM(kFilterPaletteList, LBN_SELCHANGE), (LPARAM)list);
  Settle();
  EXPECT_EQ(1, gDialogs);
  {
    uint8_t tables[1024];
    IdentityToneTables(tables);
    for (int v = 0; v < 256; ++v) tables[768 + v] = (uint8_t)(2 * (127 - v / 2));
    std::vector<uint8_t> expected = start;
    Colorpctldef row{};
    row.bits = 24;
    row.width = (uint32_t)(expected.size() / 3);
    row.height = 1;
    row.rowBytes = (int32_t)expected.size();
    row.pixels = expected.data();
    ApplyToneTables(tables, &row, &row, nullptr);
    EXPECT_EQ(Bytes(p), expected);
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  VariationAmount = 32;
  VariationRange = 0;
  auto brighter = [](RDialog& d) {
    const RECT r = VariationCellRect(&d, 1, 0);
    HWND cells = ::GetDlgItem(d.GetHandle(), 4283);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(cells, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(cells, WM_LBUTTONUP, 0, at);
    Press(d, IDOK);
  };
  Command(12012, brighter);
  EXPECT_EQ(2, gDialogs);
  std::vector<uint8_t> plus32 = start;
  for (uint8_t& b : plus32) b = (uint8_t)std::min(255, b + 32);
  EXPECT_EQ(Bytes(p), plus32);
  Command(CM_RTX_REPEAT_FILTER, brighter);
  EXPECT_EQ(3, gDialogs);
  std::vector<uint8_t> plus64 = plus32;
  for (uint8_t& b : plus64) b = (uint8_t)std::min(255, b + 32);
  EXPECT_EQ(Bytes(p), plus64);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), plus32);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// The woodcut, the edge decoration and the single colour from their menu commands, and the
// ripples from Ctrl+F after a first run: each changes the picture as one undo step.
// Over the tone curve's graph the trace method ("ﾄﾚｰｽ") shows the program's pen cursor
// (resource 19); the point methods show the arrow. Cancel changes nothing.
TEST_F(ColourFilterCommands, TheToneCurvesTraceMethodShowsThePenCursor) {
  VDefData* document = Open(16, 8);
  ASSERT_NE(document, nullptr);
  FillPattern(document->Picture());
  const std::vector<uint8_t> start = Bytes(document->Picture());
  LastToneTables = nullptr;
  static std::vector<std::pair<int, HCURSOR>> shown;
  shown.clear();
  Command((UINT)FilterCommandOfIndex(FilterIndexOfMenuItem(kFilterToneCurve, -1)), [](RDialog& d) {
    HWND graph = ::GetDlgItem(d.GetHandle(), 3241);
    for (const int method : {3265, 3266, 3267}) {
      ::SendDlgItemMessageA(d.GetHandle(), method, BM_CLICK, 0, 0);
      ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
      ::SendMessageA(graph, WM_SETCURSOR, (WPARAM)graph, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      shown.emplace_back(method, ::GetCursor());
    }
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(1, gDialogs);
  const HCURSOR pen = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(19));
  ASSERT_NE(nullptr, pen);
  const HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_EQ((std::vector<std::pair<int, HCURSOR>>{{3265, pen}, {3266, arrow}, {3267, arrow}}), shown);
  EXPECT_EQ(start, Bytes(document->Picture()));
}

TEST_F(ColourFilterCommands, WoodcutEdgeSingleColourAndRipplesAsUndoSteps) {
  VDefData* document = Open(32, 24);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p);
  const std::vector<uint8_t> start = Bytes(p);
  auto twoLevels = [&] {
    for (uint8_t b : Bytes(p))
      if (b != 0 && b != 255) return false;
    return true;
  };

  LastWoodcut = WoodcutSettings{1, 5, 100};
  Command(12055, [](RDialog& d) { Press(d, IDOK); });
  EXPECT_EQ(1, gDialogs);
  EXPECT_TRUE(twoLevels()) << "eight colours";
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  Command(12037, [](RDialog& d) {
    ::SetDlgItemTextA(d.GetHandle(), 3303, "1");
    Type(d, 3303, "1");
    Press(d, IDOK);
  });
  EXPECT_EQ(2, gDialogs);
  {
    const std::vector<uint8_t> now = Bytes(p);
    EXPECT_EQ(0, now[0]) << "the outermost ring in the stored black";
    EXPECT_EQ(start[(size_t)(5 * 32 + 5) * 3], now[(size_t)(5 * 32 + 5) * 3]);
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  LastOneColorValues = OneColorValues{0, 0, 100, 0, RGB(start[2], start[1], start[0])};
  Command(12014, [](RDialog& d) { Press(d, IDOK); });
  EXPECT_EQ(3, gDialogs);
  {
    const std::vector<uint8_t> now = Bytes(p);
    EXPECT_EQ(255, now[0]) << "the chosen colour itself turns white";
    EXPECT_EQ(start[3 * 40 + 1], now[3 * 40 + 1]) << "others stay";
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // The ripples' centre is clicked in a control of its own class.
  Command(12078, [](RDialog& d) {
    char name[32] = "";
    ::GetClassNameA(::GetDlgItem(d.GetHandle(), 4503), name, sizeof name);
    EXPECT_STREQ("WAVESAMPLE", name);
    Press(d, IDOK);
  });
  EXPECT_EQ(4, gDialogs);
  EXPECT_NE(Bytes(p), start);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
  Command(CM_RTX_REPEAT_FILTER, [](RDialog& d) { Press(d, IDOK); });
  EXPECT_EQ(5, gDialogs);
  EXPECT_NE(Bytes(p), start);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// The displacement from its menu command, OK, then Ctrl+F: horizontal moves by the fill
// pattern's level (rows stay rows), each one undo step. The texturize with a texture from
// the parts library RTX.INI names: one undo step that lightens and darkens by the relief.
TEST_F(ColourFilterCommands, DisplacementAndTexturizeAsUndoStepsWithRepeat) {
  static const INITDEF_FC library{AllocZeroed, [](void* b) { FreeBlock(b); }, nullptr, nullptr};
  InitComdll(&library);
  VDefData* document = Open(24, 10);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width * 3; ++x) p->pixels[(size_t)y * p->rowBytes + x] = (uint8_t)(x * 3);
  const std::vector<uint8_t> start = Bytes(p);
  const Colorpctldef* fill = FillPatternPicture(0);
  ASSERT_NE(fill, nullptr);
  const int32_t level = fill->bits == 8 ? fill->pixels[0] : (fill->pixels[0] & 0x80) ? 255 : 0;
  // Move factor 10: 25 / 256; a level of 255 takes the point 6.2 pixels on, 0 6.25 back.
  // The bilinear sample takes the last row's and column's own pixels.
  auto expected = [&](int x, int y, int c) {
    const int32_t sx = DisplaceCoordinate(level, x, 25, 24 * 1024, false);
    const int32_t px = sx >> 10, fx = sx & 1023;
    const int a = start[(size_t)px * 3 + c];
    if (px == 23 || y == 9) return a;
    const int b = start[(size_t)(px + 1) * 3 + c];
    return (int)(((int64_t)a * (1024 - fx) * 1024 + (int64_t)b * fx * 1024) >> 20);
  };
  auto check = [&] {
    const std::vector<uint8_t> now = Bytes(p);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 24; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(expected(x, y, c), now[(size_t)(y * 24 + x) * 3 + c]) << x << "," << y;
  };
  Command(12081, [](RDialog& d) {
    char caption[32] = "";
    ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ("置き換え", caption);
    Press(d, IDOK);
  });
  EXPECT_EQ(1, gDialogs);
  check();
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
  Command(CM_RTX_REPEAT_FILTER, [](RDialog& d) { Press(d, IDOK); });
  EXPECT_EQ(2, gDialogs);
  check();
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // A texture of columns 0, 25, 50 ...: towards the upper left the relief is +25 inside,
  // the first column against itself 128.
  const std::string path = dir.File("布目.DLB");
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "布", 1));
  {
    LibraryAccess* lib = OpenPartsLibrary(path.c_str(), 1);
    ASSERT_NE(lib, nullptr);
    for (int i = 0; i < 256; ++i) lib->palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
    Colorpctldef part{};
    part.flags = 0x100000;  // grey
    part.bits = 8;
    part.width = 8;
    part.height = 8;
    part.rowBytes = 8;
    part.planeSize = 64;
    std::vector<uint8_t> bytes(64);
    for (int i = 0; i < 64; ++i) bytes[(size_t)i] = (uint8_t)(i % 8 * 25);
    part.pixels = bytes.data();
    int n = -1;
    EXPECT_TRUE(lib->AddImage("縦縞", &part, lib->palette, &n));
    delete lib;
  }
  WriteIniString("Lib", "texturize", path.c_str());
  WriteIniInt("Lib", "texturizeno", 0);
  Command(12052, [](RDialog& d) {
    ::SendDlgItemMessageA(d.GetHandle(), 4434, BM_CLICK, 0, 0);  // towards the left
    Type(d, 4440, "25");
    Press(d, IDOK);
  });
  EXPECT_EQ(3, gDialogs);
  {
    const std::vector<uint8_t> now = Bytes(p);
    EXPECT_EQ(start[(size_t)(3 * 24 + 8) * 3], now[(size_t)(3 * 24 + 8) * 3]) << "column 0 of the texture";
    EXPECT_EQ(start[(size_t)(3 * 24 + 9) * 3] + 25, now[(size_t)(3 * 24 + 9) * 3]) << "25 against 0";
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// Messages shown while a filter runs (the hook answers OK).
std::vector<std::string> gCutoutMessages;
int RecordCutoutMessage(HWND, const char* text, const char*, UINT) {
  gCutoutMessages.push_back(text ? text : "");
  return IDOK;
}

// A library of one 24-bit part of the picture's size whose pixels come from colour(x, y).
template <class F>
void MakeOnePartLibrary(const std::string& path, int w, int h, F colour) {
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "型", 0));
  LibraryAccess* lib = OpenPartsLibrary(path.c_str(), 1);
  ASSERT_NE(lib, nullptr);
  Colorpctldef part{};
  part.bits = 24;
  part.width = (uint32_t)w;
  part.height = (uint32_t)h;
  part.rowBytes = (w * 3 + 3) & ~3;
  part.planeSize = (uint32_t)(part.rowBytes * h);
  std::vector<uint8_t> bytes(part.planeSize);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      std::memcpy(&bytes[(size_t)y * part.rowBytes + (size_t)x * 3], &c, 3);
    }
  part.pixels = bytes.data();
  int n = -1;
  EXPECT_TRUE(lib->AddImage("一", &part, lib->palette, &n));
  delete lib;
}

// The cut-out from the image menu's own item and from the filter menu, the framing from
// the filter menu: each OK one undo step; a library that is gone says so, and cancelling
// the chooser that follows leaves the picture.
TEST_F(ColourFilterCommands, PhotoCutoutAndFramingTakeTheirPartsAsUndoSteps) {
  static const INITDEF_FC library{AllocZeroed, [](void* b) { FreeBlock(b); }, nullptr, nullptr};
  InitComdll(&library);
  VDefData* document = Open(24, 10);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  FillPattern(p);
  const std::vector<uint8_t> start = Bytes(p);
  const uint32_t background = p->background & 0xFFFFFF;

  // The right half of the shape is white: cut out to the background colour.
  const std::string shapes = dir.File("型.DLB");
  MakeOnePartLibrary(shapes, 24, 10, [](int x, int) { return x >= 12 ? 0xFFFFFFu : 0u; });
  WriteIniString("Lib", "Shape", shapes.c_str());
  auto cutOut = [&] {
    const std::vector<uint8_t> now = Bytes(p);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 24; ++x) {
        const size_t at = (size_t)(y * 24 + x) * 3;
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(x >= 12 ? (uint8_t)(background >> (8 * c)) : start[at + c], now[at + c]) << x << "," << y;
      }
  };
  for (UINT command : {(UINT)CM_RTX_PHOTO_CUTOUT, 12038u}) {
    Command(command, [](RDialog& d) {
      char caption[32] = "";
      ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
      EXPECT_STREQ("写真型抜き", caption);
      char button[64] = "";
      ::GetDlgItemTextA(d.GetHandle(), 3332, button, sizeof button);
      EXPECT_STREQ("型.DLB", button);
      EXPECT_EQ(4, ::SendDlgItemMessageA(d.GetHandle(), 3333, CB_GETCOUNT, 0, 0));
      Press(d, IDOK);
    });
    cutOut();
    Command(CM_RTX_UNDO);
    EXPECT_EQ(Bytes(p), start) << command;
  }

  // A frame of one black ring on white: the ring painted, the white inside left.
  const std::string frames = dir.File("枠.DLB");
  MakeOnePartLibrary(frames, 24, 10, [](int x, int y) { return x == 0 || y == 0 || x == 23 || y == 9 ? 0u : 0xFFFFFFu; });
  WriteIniString("Lib", "Frame", frames.c_str());
  Command(12039, [](RDialog& d) {
    char caption[32] = "";
    ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ("枠付け", caption);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3340));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 3340)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 3341)));
    Press(d, IDOK);
  });
  {
    const std::vector<uint8_t> now = Bytes(p);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 24; ++x) {
        const size_t at = (size_t)(y * 24 + x) * 3;
        const bool ring = x == 0 || y == 0 || x == 23 || y == 9;
        for (int c = 0; c < 3; ++c) ASSERT_EQ(ring ? 0 : start[at + c], now[at + c]) << x << "," << y;
      }
  }
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // A remembered library that is gone: its message, then the chooser; cancelled, nothing.
  gCutoutMessages.clear();
  TMessageBoxHook before = SetClasslibMessageBoxHook(RecordCutoutMessage);
  WriteIniString("Lib", "Shape", dir.File("gone.DLB").c_str());
  Command(CM_RTX_PHOTO_CUTOUT, [](RDialog& d) { Press(d, IDCANCEL); });
  SetClasslibMessageBoxHook(before);
  ASSERT_EQ(1u, gCutoutMessages.size());
  EXPECT_NE(std::string::npos, gCutoutMessages[0].find("gone.DLB\"が見つかりません。"));
  EXPECT_EQ(Bytes(p), start);
}

// The kaleidoscope from the filter menu, again with Ctrl+F inside a selection, and from the
// effect palette: the picture covered with copies of the tile the dialog's size text
// names, each run one undo step.
TEST_F(ColourFilterCommands, KaleidoscopeCoversThePictureWithItsTile) {
  VDefData* document = Open(80, 60);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  // blue = x, green = y: every pixel tells where it came from
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      uint8_t* px = p->pixels + (size_t)y * p->rowBytes + (size_t)x * 3;
      px[0] = (uint8_t)x, px[1] = (uint8_t)y, px[2] = 0;
    }
  const std::vector<uint8_t> start = Bytes(p);
  int tileWidth = 0, tileHeight = 0;
  auto answer = [&](RDialog& d) {
    char caption[32] = "", size[32] = "";
    ::GetWindowTextA(d.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ("万華鏡", caption);
    ::GetDlgItemTextA(d.GetHandle(), 4424, size, sizeof size);
    EXPECT_EQ(2, std::sscanf(size, "%dx%d", &tileWidth, &tileHeight)) << size;
    Press(d, IDOK);
  };
  // Inside the columns from `from` on, every pixel is the one a whole number of tiles away
  // in the region; the region's own columns and rows are consecutive.
  auto tiled = [&](int from) {
    ASSERT_GT(tileWidth, 1);
    ASSERT_GT(tileHeight, 1);
    const std::vector<uint8_t> now = Bytes(p);
    bool changed = false;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const size_t at = (size_t)(y * 80 + x) * 3;
        if (x < from) {
          ASSERT_EQ(start[at], now[at]) << x << "," << y << " outside the selection";
          continue;
        }
        ASSERT_EQ(0, (now[at] - x + 80 * tileWidth) % tileWidth) << x << "," << y;
        ASSERT_EQ(0, (now[at + 1] - y + 60 * tileHeight) % tileHeight) << x << "," << y;
        changed = changed || now[at] != x || now[at + 1] != y;
      }
    EXPECT_TRUE(changed);
  };
  Command(12070, answer);
  EXPECT_EQ(1, gDialogs);
  tiled(0);
  EXPECT_TRUE(GetUndoRedoState() & 1);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // Ctrl+F with the left 30 columns protected by the mask.
  p->maskRowBytes = 80;
  p->maskBytes = 80 * 60;
  p->mask = static_cast<unsigned char*>(AllocZeroed(p->maskBytes));
  ASSERT_NE(p->mask, nullptr);
  p->flags |= kPictHasMask | kPictMask8 | kPictSelectionActive;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 30; ++x) p->mask[y * 80 + x] = 255;
  Command(CM_RTX_REPEAT_FILTER, answer);
  EXPECT_EQ(2, gDialogs);
  tiled(30);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);

  // The effect palette's transformation group lists it too.
  Command(CM_RTX_EFFECT_PALETTE);
  HWND palette = TheFilterToolWin() ? TheFilterToolWin()->GetHandle() : nullptr;
  ASSERT_NE(palette, nullptr);
  ::SendMessageA(palette, WM_COMMAND, kFilterGroupButton + 3, 0);
  HWND list = ::GetDlgItem(palette, kFilterPaletteList);
  LRESULT row = 0;
  const LRESULT rows = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  // item data: the filter index in bits 0-27, bit 31 set when it can run
  while (row < rows && (::SendMessageA(list, LB_GETITEMDATA, (WPARAM)row, 0) & 0x0FFFFFFF) != FilterIndexOfCommand(12070))
    ++row;
  EXPECT_TRUE((uint32_t)::SendMessageA(list, LB_GETITEMDATA, (WPARAM)row, 0) & 0x80000000u);
  ASSERT_LT(row, rows);
  gAnswer = answer;
  ::SendMessageA(list, LB_SETCURSEL, (WPARAM)row, 0);
  ::SendMessageA(palette, WM_COMMAND, MAKEWPARAM(kFilterPaletteList, LBN_SELCHANGE), (LPARAM)list);
  Settle();
  EXPECT_EQ(3, gDialogs);
  tiled(30);
  Command(CM_RTX_UNDO);
  EXPECT_EQ(Bytes(p), start);
}

// Filters sent by their command ids to the frame, as the filter menu sends them: each dialog
// answered by its messages (OK), the picture changed where the filter acts, one undo step
// that gives the picture back, and Ctrl+F runs the filter again through its dialog with the
// same result (the random ones, noise, wind and tiles: again a change somewhere).
TEST_F(ColourFilterCommands, EachFilterRunsFromItsCommandAsOneUndoStepAndRepeats) {
  VDefData* document = Open(48, 40);
  ASSERT_NE(document, nullptr);
  vdatadef* p = document->Picture();
  // Squares of two tones with a ramp in each component: edges for the blurs and the
  // neighbourhood filters, colour for the tone ones.
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x)
      for (int k = 0; k < 3; ++k)
        p->pixels[(size_t)y * p->rowBytes + (size_t)x * 3 + k] =
            (uint8_t)(((x / 4 + y / 4) % 2 ? 190 : 40) + (x * (k + 1) + y * (3 - k)) % 50);
  const std::vector<uint8_t> start = Bytes(p);
  const auto pixel = [&](const std::vector<uint8_t>& v, int x, int y) {
    const size_t i = ((size_t)y * p->width + x) * 3;
    return RGB(v[i + 2], v[i + 1], v[i]);
  };
  const auto ok = [](RDialog& d) { Press(d, IDOK); };
  // The angle of the cross filter set through its edit: the dial follows it.
  const auto crossAt30 = [](RDialog& d) {
    Type(d, 4401, "30");
    Press(d, IDOK);
  };
  const auto changedAt = [&](int x, int y) {
    return [&, x, y](const std::vector<uint8_t>& now) { return pixel(now, x, y) != pixel(start, x, y); };
  };
  // (11, 10) is (83, 82, 81): grey (299 x 83 + 587 x 82 + 114 x 81 + 5) / 1000 = 82.
  const auto changed = [&](const std::vector<uint8_t>& now) { return now != start; };
  const auto grey = [&](const std::vector<uint8_t>& now) {
    return pixel(start, 11, 10) == RGB(83, 82, 81) && pixel(now, 11, 10) == RGB(82, 82, 82);
  };
  // Parameters typed into the dialogs whose defaults change nothing.
  const auto typed = [](std::vector<std::pair<int, const char*>> fields, int radio = 0) {
    return [fields, radio](RDialog& d) {
      if (radio) ::SendDlgItemMessageA(d.GetHandle(), radio, BM_CLICK, 0, 0);
      for (const auto& f : fields) Type(d, f.first, f.second);
      Press(d, IDOK);
    };
  };
  const auto upsideDown = [&](const std::vector<uint8_t>& now) {
    return pixel(now, 7, 0) == pixel(start, 7, 39) && pixel(now, 30, 12) == pixel(start, 30, 27);
  };
  struct Case {
    const char* name;
    UINT command;
    std::function<void(RDialog&)> answer;  // null: the filter has no dialog
    bool random;
    std::function<bool(const std::vector<uint8_t>&)> check;
  };
  const Case cases[] = {
      {"similar colours", 12019,
       typed({{4368, "50"}, {4369, "50"}, {4370, "50"}, {4371, "50"}, {4372, "50"}, {4373, "50"}}, 4353), false,
       changed},
      {"maximum", 12022, ok, false, changedAt(3, 3)},
      {"minimum", 12023, ok, false, changedAt(4, 3)},
      {"sharpen", 12030, ok, false, changedAt(4, 4)},
      {"unfocus", 12032, ok, false, changedAt(4, 4)},
      {"fine blur", 12033, ok, false, changedAt(4, 4)},
      {"deformation blur", 12034, typed({{3201, "10"}}), false, changedAt(44, 20)},
      {"cross blur", 12035, typed({{4252, "5"}}), false, changedAt(4, 4)},
      {"Gaussian", 12036, ok, false, changedAt(4, 4)},
      {"sepia", 12050, ok, false, changedAt(10, 10)},
      {"monochrome photo", 12051, nullptr, false, grey},
      {"oil paint", 12054, nullptr, false, changedAt(4, 4)},
      {"contour", 12056, ok, false, changedAt(1, 1)},
      {"noise added", 12059, ok, true, changed},
      {"noise removed", 12060, nullptr, false, changedAt(4, 4)},
      {"wind", 12072, ok, true, changed},
      {"cross", 12073, crossAt30, false, changedAt(24, 20)},
      {"fragment", 12074, nullptr, false, changedAt(4, 4)},
      {"ripples", 12076, ok, false, changedAt(20, 14)},
      {"spiral", 12077, typed({{2072, "90"}}), false, changedAt(20, 14)},
      {"lens", 12079, ok, false, changedAt(20, 14)},
      {"tiles", 12083, ok, true, changed},
      {"overlap", 12085, typed({{3141, "10"}, {3142, "10"}}), false, changed},
      {"mirror top to bottom", 12087, nullptr, false, upsideDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDialogs = 0;
    ASSERT_TRUE(IsFilterCommandEnabled((int32_t)c.command));
    Command(c.command, c.answer);
    EXPECT_EQ(c.answer ? 1 : 0, gDialogs);
    const std::vector<uint8_t> once = Bytes(p);
    EXPECT_TRUE(c.check(once));
    EXPECT_EQ(LastFilterIndex(), FilterIndexOfCommand((int32_t)c.command));
    Command(CM_RTX_UNDO);
    EXPECT_EQ(Bytes(p), start);
    EXPECT_FALSE(GetUndoRedoState() & 1) << "one undo step";
    Command(CM_RTX_REPEAT_FILTER, c.answer);
    EXPECT_EQ(c.answer ? 2 : 0, gDialogs);
    if (c.random) EXPECT_TRUE(c.check(Bytes(p)));
    else EXPECT_EQ(Bytes(p), once);
    Command(CM_RTX_UNDO);
    ASSERT_EQ(Bytes(p), start);
  }
}

}  // namespace

// The one-colour chooser and the last-used colour dialog driven through their windows: the
// pages a picture allows, picks by click and double-click, the large size, the slider
// page's samples, the placement beside an anchor, and what each call answers.
#include "rtx/colour/ColourChooser.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/RDialog.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourMap.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/colour/SliderCPanel.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"

namespace {

std::function<void(HWND)> gSteps;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
  KillTimer(nullptr, id);
  auto steps = std::move(gSteps);
  gSteps = nullptr;
  steps(top->GetHandle());
}

// Runs the call; once its dialog is up, the steps run inside its message loop.
template <typename Call>
auto Driving(std::function<void(HWND)> steps, Call call) {
  gSteps = std::move(steps);
  SetTimer(nullptr, 0, 20, StepTimer);
  return call();
}

void Click(HWND window, int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
  SendMessageA(window, down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(window, up, 0, MAKELPARAM(x, y));
}
void Press(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}
SIZE SizeOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

struct Chooser : ::testing::Test {
  vdatadef picture{};
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    ResetSettingsToFactory();
    gChooserLastPage = IDC_PAGE_PALETTE;
    picture.bits = 24;
    picture.colourCount = 256;
    for (int i = 0; i < 256; ++i) picture.palette[i] = {uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    SetCurrentPicture(&picture);
  }
  void TearDown() override { SetCurrentPicture(nullptr); }
};

// Cell centres of the 16 x 16 grid of 9-pixel cells.
int CellX(int entry) { return 2 + (entry % 16) * 9 + 4; }
int CellY(int entry) { return 2 + (entry / 16) * 9 + 4; }

TEST_F(Chooser, AGridPickInAFullColourPictureAnswersTheEntrysColour) {
  const int chosen = Driving(
      [](HWND d) {
        HWND grid = GetDlgItem(d, kColorPanelId);
        ASSERT_TRUE(grid);
        EXPECT_EQ(SizeOf(grid).cx, 148);
        for (int page : {IDC_PAGE_PALETTE, IDC_PAGE_LAST_USED, IDC_PAGE_SLIDERS})
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, page))) << page;
        EXPECT_EQ(GetDlgItem(d, IDC_PAGE_GRADATION), nullptr);  // never offered here
        Click(grid, CellX(17), CellY(17));
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 0x000000, nullptr, 0, nullptr); });
  EXPECT_EQ(chosen, 0x11EE08);
}

TEST_F(Chooser, AnEightBitColourPictureOffersTwoPagesAndAnswersIndexes) {
  picture.bits = 8;
  const int untouched = Driving(
      [](HWND d) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_PAGE_PALETTE)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_PAGE_LAST_USED)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PAGE_SLIDERS)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PAGE_MAP)));
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 42, nullptr, 0, nullptr); });
  EXPECT_EQ(untouched, 42);
  const int picked = Driving(
      [](HWND d) {
        Click(GetDlgItem(d, kColorPanelId), CellX(200), CellY(200));
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 42, nullptr, 0, nullptr); });
  EXPECT_EQ(picked, 200);
}

TEST_F(Chooser, ADoubleClickOnTheGridPicksAndCloses) {
  const int chosen = Driving(
      [](HWND d) {
        HWND grid = GetDlgItem(d, kColorPanelId);
        Click(grid, CellX(3), CellY(3));
        Click(grid, CellX(5), CellY(5), WM_LBUTTONDBLCLK, WM_LBUTTONUP);
      },
      [] { return PickColorDialog(nullptr, 0, nullptr, 0, nullptr); });
  EXPECT_EQ(chosen, 0x05FA02);
}

TEST_F(Chooser, CancelAnswersMinusOne) {
  EXPECT_EQ(-1, Driving([](HWND d) { Press(d, IDCANCEL); }, [] { return PickColorDialog(nullptr, 0x123456, "色", 0, nullptr); }));
}

TEST_F(Chooser, LargeDoublesTheCellsAndShowsTheValues) {
  const int chosen = Driving(
      [](HWND d) {
        const SIZE before = SizeOf(d);
        CheckDlgButton(d, IDC_COLOR_LARGE, BST_CHECKED);
        Press(d, IDC_COLOR_LARGE);
        HWND grid = GetDlgItem(d, kColorPanelId);
        EXPECT_EQ(SizeOf(grid).cx, 276);
        EXPECT_GT(SizeOf(d).cx, before.cx + 100);
        Click(grid, 2 + 17 * 1 + 8, 2 + 17 * 1 + 8);  // entry 17
        char text[40] = {};
        GetDlgItemTextA(d, IDC_COLOR_LABEL_FIRST + 3, text, sizeof text);
        EXPECT_STREQ(text, "赤:R    17");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_COLOR_LABEL_FIRST)));
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 0, nullptr, 0, nullptr); });
  EXPECT_EQ(chosen, 0x11EE08);
  EXPECT_TRUE(PanelFlags.Get() & 0x200);
}

TEST_F(Chooser, TheSliderPageStepsAComponentWithItsSamplesAndIsRemembered) {
  gSliderRgbModel = 0;
  gSliderRow = 0;
  const int chosen = Driving(
      [](HWND d) {
        Press(d, IDC_PAGE_SLIDERS);
        HWND panel = GetDlgItem(d, kSliderCPanelId);
        ASSERT_TRUE(panel);
        EXPECT_EQ(SizeOf(panel).cx, 182);
        // Red, green and blue; the red row; the +10 sample.
        SendMessageA(panel, WM_COMMAND, MAKEWPARAM(kSliderSwitchId, BN_CLICKED), (LPARAM)GetDlgItem(panel, kSliderSwitchId));
        HWND samples = GetDlgItem(panel, kSliderSamplesId);
        RECT r;
        GetClientRect(samples, &r);
        Click(samples, r.right / 11 * 10, r.bottom / 2);
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 0x102030, nullptr, 0, nullptr); });
  EXPECT_EQ(chosen, 0x1A2030);
  EXPECT_EQ(gChooserLastPage, IDC_PAGE_SLIDERS);
  EXPECT_EQ(gSliderRgbModel, 1);
}

// Lets the dialog's timers and posted messages run for a while.
void Pump(int milliseconds) {
  const DWORD end = GetTickCount() + milliseconds;
  while (GetTickCount() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

TEST_F(Chooser, ValuesTypedIntoTheSliderPagesEditsMakeTheColour) {
  gSliderRgbModel = 1;
  const int chosen = Driving(
      [](HWND d) {
        Press(d, IDC_PAGE_SLIDERS);
        HWND panel = GetDlgItem(d, kSliderCPanelId);
        const char* values[3] = {"200", "40", "90"};
        for (int i = 0; i < 3; ++i) SetWindowTextA(GetDlgItem(panel, kSliderFirstEditId + i), values[i]);
        Pump(1500);
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 0, nullptr, 0, nullptr); });
  EXPECT_EQ(chosen, 0xC8285A);
}

TEST_F(Chooser, AnAnchorNearTheBottomOpensTheDialogAboveIt) {
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  HWND anchor = CreateWindowA("BUTTON", "", WS_POPUP | WS_VISIBLE, 100, screenHeight - 60, 40, 20, nullptr, nullptr,
                              nullptr, nullptr);
  RECT placed{};
  Driving(
      [&placed](HWND d) {
        GetWindowRect(d, &placed);
        Press(d, IDCANCEL);
      },
      [anchor] { return PickColorDialog(nullptr, 0, nullptr, 0, anchor); });
  DestroyWindow(anchor);
  EXPECT_EQ(placed.left, 100);
  EXPECT_EQ(placed.bottom, screenHeight - 60 - 2);
}

TEST_F(Chooser, CancellingTheBoxesChooserPutsBackTheGradationsAndTheMethod) {
  picture.gradations[1][0] = 2;
  ProgramSettings[kGradationSettingsOffset + 54] = 3;
  GradationRampKind.Set(0x21);
  ColorRequest request;
  request.colour = 0x123456 | kRequestBasicColour;
  request.gradationNumber = 1;
  const bool picked = Driving(
      [this](HWND d) {
        // What the gradation page changes in place.
        picture.gradations[1][0] = 9;
        ProgramSettings[kGradationSettingsOffset + 54] = 9;
        GradationRampKind.Set(0x03);
        Press(d, IDCANCEL);
      },
      [&] { return PickGradationColor(request, nullptr, 0, nullptr, 0, 0, 0); });
  EXPECT_FALSE(picked);
  EXPECT_EQ(picture.gradations[1][0], 2);
  EXPECT_EQ(ProgramSettings[kGradationSettingsOffset + 54], 3);
  EXPECT_EQ(GradationRampKind.Get(), 0x21);
  // OK writes the colour back into the request and keeps the page for the palette.
  const bool ok = Driving(
      [](HWND d) {
        Click(GetDlgItem(d, kColorPanelId), CellX(17), CellY(17));
        Press(d, IDOK);
      },
      [&] { return PickGradationColor(request, nullptr, 0, nullptr, 0, 0, 0); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(request.colour, 0x11EE08u);
  EXPECT_EQ(request.index, 17);
  EXPECT_EQ(ColourPalettePage.Get(), 0);
}

TEST_F(Chooser, TheLastUsedDialogEndsAtTheFirstPickWithEitherButton) {
  AddLastUsedColor(0x111111);
  AddLastUsedColor(0x222222);  // first
  const int right = Driving(
      [](HWND d) {
        HWND panel = GetDlgItem(d, 5501);
        Click(panel, 27 * 4 + 5, 27 * 3 + 5);  // no entry there: nothing
        Click(panel, 27 + 5, 5, WM_RBUTTONDOWN, WM_RBUTTONUP);
      },
      [] { return RunLastColorDialog("境界色", 5501); });
  EXPECT_EQ(right, 0x111111);
  EXPECT_EQ(-1, Driving([](HWND d) { Press(d, IDCANCEL); }, [] { return RunLastColorDialog("境界色", 5502); }));
}

TEST_F(Chooser, TheRgbWellAnswersRgbInPalettePictures) {
  picture.bits = 8;
  const int64_t chosen = Driving(
      [](HWND d) {
        Click(GetDlgItem(d, kColorPanelId), CellX(40), CellY(40));
        Press(d, IDOK);
      },
      [] { return PickRgbColour(nullptr, 0xFFFFFF); });
  EXPECT_EQ(chosen, 0x28D714);
}

uint32_t Hsv(int h, int s, int v) {
  int32_t t[3] = {h, s, v};
  HsvToRgb(t);
  return uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | uint32_t(t[2]);
}
uint32_t PixelAt(const std::vector<uint8_t>& rows, int width, int x, int y) {
  const uint8_t* p = rows.data() + size_t(y) * ((width * 3 + 3) & ~3) + 3 * x;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The field's geometry both ways, in both modes, and its pictures.
TEST(ColourMap, TheFieldAndItsSliderFollowHueSaturationAndValue) {
  const struct {
    int mode, x, y, hue;
    HsvTriple hsv;
  } points[] = {
      {0, 0, 0, 0, {0, 255, 255}},      // top-left: pure red
      {0, 60, 61, 0, {179, 127, 255}},  // the middle
      {0, 119, 121, 0, {356, 2, 255}},  // bottom-right
      {1, 0, 0, 200, {200, 0, 255}},    // at a fixed hue: white at the top-left
      {1, 120, 122, 200, {200, 255, 0}},
  };
  for (const auto& c : points) {
    const HsvTriple got = MapHsvAtPoint(c.mode, 120, 122, c.hue, c.x, c.y);
    EXPECT_EQ(c.hsv.h, got.h) << c.mode << " " << c.x;
    EXPECT_EQ(c.hsv.s, got.s) << c.mode << " " << c.x;
    EXPECT_EQ(c.hsv.v, got.v) << c.mode << " " << c.x;
  }
  EXPECT_EQ(Hsv(0, 255, 255), 0xFF0000u);
  const POINT red = MapMarkerFromHsv(0, 120, 122, HsvTriple{0, 255, 255});
  EXPECT_EQ(0, red.x);
  EXPECT_EQ(0, red.y);
  const POINT grey = MapMarkerFromHsv(1, 120, 122, HsvTriple{10, 51, 102});
  EXPECT_EQ(24, grey.x);
  EXPECT_EQ(122 - 48, grey.y);

  const std::vector<uint8_t> field = BuildMapGradient(0, 7, 4, 0);
  EXPECT_EQ(Hsv(0, 3 * 255 / 4, 255), PixelAt(field, 7, 0, 0));
  EXPECT_EQ(Hsv(6 * 359 / 7, 0, 255), PixelAt(field, 7, 6, 3));
  const std::vector<uint8_t> atHue = BuildMapGradient(1, 7, 4, 120);
  EXPECT_EQ(Hsv(120, 3 * 255 / 7, 2 * 255 / 4), PixelAt(atHue, 7, 3, 1));
  // The value slider runs from black at the top; the hue slider through the hues.
  const std::vector<uint8_t> values = BuildValueGradient(0, 3, 10, HsvTriple{30, 200, 0});
  EXPECT_EQ(0u, PixelAt(values, 3, 2, 0));
  EXPECT_EQ(Hsv(30, 200, 9 * 256 / 10), PixelAt(values, 3, 1, 9));
  const std::vector<uint8_t> hues = BuildValueGradient(1, 3, 10, HsvTriple{});
  EXPECT_EQ(Hsv(5 * 359 / 10, 255, 255), PixelAt(hues, 3, 0, 5));
}

// The map page of the chooser: with the value slider at the top (a white start) a click in
// the field's corner is pure red, and the slider keeps its value for the field's picks;
// the slider dropped to 0 makes black wherever the marker is; a double click picks and
// closes.
TEST_F(Chooser, TheMapPagePicksFromTheFieldAndTheValueSlider) {
  gChooserLastPage = IDC_PAGE_MAP;
  SIZE panelSize{};
  const int red = Driving(
      [&panelSize](HWND d) {
        HWND panel = GetDlgItem(d, kSqureCMapId);
        ASSERT_TRUE(panel);
        panelSize = SizeOf(panel);
        HWND field = GetDlgItem(panel, kMapFieldId);
        ASSERT_TRUE(field);
        Click(field, 0, 0);
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 0xFFFFFF, nullptr, 0, nullptr); });
  EXPECT_EQ(red, 0xFF0000);
  const int darkRed = Driving(
      [](HWND d) {
        Click(GetDlgItem(GetDlgItem(d, kSqureCMapId), kMapFieldId), 0, 0);
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 0x336699, nullptr, 0, nullptr); });
  EXPECT_EQ(darkRed, 0x990000);
  EXPECT_EQ(panelSize.cx, 144);
  EXPECT_EQ(panelSize.cy, 149);
  EXPECT_EQ(gChooserLastPage, IDC_PAGE_MAP);

  const int black = Driving(
      [](HWND d) {
        HWND panel = GetDlgItem(d, kSqureCMapId);
        HWND slider = GetDlgItem(panel, kMapSliderId);
        ASSERT_TRUE(slider);
        SendMessageA(panel, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), (LPARAM)slider);
        Press(d, IDOK);
      },
      [] { return PickColorDialog(nullptr, 0x80C040, nullptr, 0, nullptr); });
  EXPECT_EQ(black, 0);

  const int closed = Driving(
      [](HWND d) {
        HWND field = GetDlgItem(GetDlgItem(d, kSqureCMapId), kMapFieldId);
        Click(field, 0, 0);
        Click(field, 0, 0, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
      },
      [] { return PickColorDialog(nullptr, 0xFFFFFF, nullptr, 0, nullptr); });
  EXPECT_EQ(closed, 0xFF0000);
  // A grey picture keeps the map closed; the chooser falls back to the grid.
  picture.bits = 8;
  picture.flags |= kPictGrey;
  Driving(
      [](HWND d) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PAGE_MAP)));
        EXPECT_TRUE(GetDlgItem(d, kColorPanelId));
        Press(d, IDCANCEL);
      },
      [] { return PickColorDialog(nullptr, 3, nullptr, 0, nullptr); });
}

// A map at a fixed hue (mode 1): the colour takes the map's hue from the colour shown, and
// from the second move of a drag the numbers window shows the colour under the pointer
// with that hue; the release hides it and picks.
TEST(ColourMap, TheNumbersWindowShowsTheColourAtTheMarkerWithTheMapsHue) {
  RegisterControlClasses(GetModuleHandleA(nullptr));
  TWindow frame(nullptr, "map");
  frame.Attr.Style = WS_POPUP | WS_VISIBLE;
  frame.Attr.W = 200, frame.Attr.H = 200;
  ASSERT_TRUE(frame.Create());
  auto* panel = new SqureCMap(&frame, kSqureCMapId, 1, 0, 0, false);
  ASSERT_TRUE(panel->Create());
  const uint32_t shown = Hsv(200, 100, 180);
  int32_t back[3] = {int32_t(shown >> 16), int32_t(shown >> 8 & 0xFF), int32_t(shown & 0xFF)};
  RgbToHsv(back);
  const int hue = back[0];  // 200 or a step beside it after the round trip
  panel->SetColor(shown);
  EXPECT_EQ(hue, panel->Map()->Hue());
  EXPECT_EQ(hue, panel->Slider()->GetPosition());
  HWND field = panel->Map()->GetHandle();
  SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
  SendMessageA(field, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 50));
  EXPECT_FALSE(IsWindowVisible(panel->Map()->Info()->GetHandle())) << "not at the first move";
  SendMessageA(field, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 61));
  EXPECT_TRUE(IsWindowVisible(panel->Map()->Info()->GetHandle()));
  const uint32_t expected = Hsv(hue, 60 * 255 / 120, 61 * 255 / 122);
  const CCodeInfo* info = panel->Map()->Info();
  EXPECT_EQ(int(expected >> 16), info->red);
  EXPECT_EQ(int(expected >> 8 & 0xFF), info->green);
  EXPECT_EQ(int(expected & 0xFF), info->blue);
  SendMessageA(field, WM_LBUTTONUP, 0, MAKELPARAM(60, 61));
  EXPECT_FALSE(IsWindowVisible(panel->Map()->Info()->GetHandle()));
  EXPECT_EQ(expected, panel->Colour());
  EXPECT_FALSE(panel->GroundPick());
  frame.Destroy();
}

}  // namespace

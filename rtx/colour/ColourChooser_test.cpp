// The one-colour chooser and the last-used colour dialog driven through their windows: the
// pages a picture allows, picks by click and double-click, the large size, the slider
// page's samples, the placement beside an anchor, and what each call answers.
#include "rtx/colour/ColourChooser.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/FrameworkHost.h"
#include "framework/RDialog.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourMap.h"
#include "rtx/colour/GradationCPanel.h"
#include "rtx/colour/GradationOptions.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/controls/RSlider.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Angles.h"
#include <cstring>
#include <string>
#include <vector>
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
        // The rows are a block of their own: a click on the second row's label selects
        // that row, and back.
        HWND block = GetDlgItem(panel, kSliderBlockId);
        ASSERT_TRUE(block);
        char name[32] = "";
        GetClassNameA(block, name, sizeof name);
        EXPECT_STREQ("HSVRGBwin", name);
        Click(block, 5, 30 + 5);
        EXPECT_EQ(1, gSliderRow);
        Click(block, 5, 5);
        EXPECT_EQ(0, gSliderRow);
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
        HWND block = GetDlgItem(panel, kSliderBlockId);
        for (int i = 0; i < 3; ++i) SetWindowTextA(GetDlgItem(block, kSliderFirstEditId + i), values[i]);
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

// The help button shows the help id the chooser was given (the colour palette's boxes give
// 7092), else the dialog's own; the caption is the one asked for.
struct HelpRecorder : FrameworkHost {
  std::vector<std::pair<int, int>> shown;  // key, command
  int ShowHelp(HWND, int key, int command) override {
    shown.emplace_back(key, command);
    return 1;
  }
};

TEST_F(Chooser, TheHelpButtonShowsTheHelpIdGiven) {
  FrameworkHost& before = GetFrameworkHost();
  HelpRecorder help;
  SetFrameworkHost(&help);
  const struct {
    const char* title;
    int helpId, shown;
  } cases[] = {{"基本色選択", 7092, 7092}, {"背景色選択", 7092, 7092}, {nullptr, 0, IDD_SELECT_1_COLOR}};
  for (const auto& c : cases) {
    help.shown.clear();
    std::string caption;
    const int chosen = Driving(
        [&](HWND d) {
          char text[64] = "";
          GetWindowTextA(d, text, sizeof text);
          caption = text;
          Press(d, 9);
          Press(d, IDCANCEL);
        },
        [&] { return PickColorDialog(nullptr, 0x123456, c.title, c.helpId, nullptr); });
    EXPECT_EQ(-1, chosen);
    if (c.title) EXPECT_EQ(c.title, caption);
    // (the help shown is closed again with the dialog: key 0, command 0)
    EXPECT_EQ((std::vector<std::pair<int, int>>{{c.shown, 2}, {0, 0}}), help.shown) << c.helpId;
  }
  SetFrameworkHost(&before);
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

// ---- the gradation page and the gradation options ---------------------------------------

namespace {

GradationDef TwoStops(uint32_t from, uint32_t to) {
  GradationDef g{};
  g.stopWord = 2;
  g.colours[0] = from, g.colours[1] = to;
  g.positions[0] = 0, g.positions[1] = 100;
  return g;
}

struct GradationPage : Chooser {
  suitetest::TempFolder dir{"gradationpage"};
  std::string path;
  const GradationDef red = TwoStops(0xFF0000, 0x000000), green = TwoStops(0x00FF00, 0xFFFFFF),
                     blue = TwoStops(0x0000FF, 0x808080);
  void SetUp() override {
    Chooser::SetUp();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    path = DataFolderPath() + "RTX_GRAD.PTN";
    ::DeleteFileA(path.c_str());
  }
  void TearDown() override {
    ::DeleteFileA(path.c_str());
    Chooser::TearDown();
  }
  void Store(std::initializer_list<std::pair<const char*, GradationDef>> entries) {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    for (auto e : entries) ASSERT_TRUE(file.WriteGradation(e.first, e.second));
  }
  GradationDef PictureFill() const { return *reinterpret_cast<const GradationDef*>(picture.gradations[1]); }
  GradationDef SettingsFill() const {
    GradationDef g;
    std::memcpy(&g, ProgramSettings + kGradationSettingsOffset + 54, 54);
    return g;
  }
  static std::string Text(HWND w) {
    char text[64] = {};
    GetWindowTextA(w, text, sizeof text);
    return text;
  }
};

void Choose(HWND list, int item) {
  SendMessageA(list, LB_SETCURSEL, item, 0);
  SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), (LPARAM)list);
}

}  // namespace

TEST(GradationPanel, SizesOfTheThreeModes) {
  const SIZE expected[3] = {{149, 151}, {152, 159}, {221, 247}};
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(expected[m].cx, GradationCPanel::PanelSize(m).cx) << m;
    EXPECT_EQ(expected[m].cy, GradationCPanel::PanelSize(m).cy) << m;
  }
}

TEST(GradationPanel, EqualityLooksAtTheUsedStopsOnly) {
  GradationDef a = TwoStops(1, 2), b = a;
  b.colours[5] = 99;  // past the used stops
  EXPECT_TRUE(GradationsEqual(a, b));
  b.positions[1] = 90;
  EXPECT_FALSE(GradationsEqual(a, b));
  b = a;
  b.stopWord |= 0x8000;  // logarithmic
  EXPECT_FALSE(GradationsEqual(a, b));
}

// Does the button show the bitmap's black dots, and only those, somewhere inside it?
bool ButtonShowsBitmap(HWND button, int bitmapId) {
  HBITMAP bitmap = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId));
  if (!bitmap) return false;
  BITMAP info{};
  ::GetObjectA(bitmap, sizeof info, &info);
  HDC memory = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = ::GetDC(button);
  RECT client;
  ::GetClientRect(button, &client);
  bool found = false;
  for (int oy = 0; oy + info.bmHeight <= client.bottom && !found; ++oy)
    for (int ox = 0; ox + info.bmWidth <= client.right && !found; ++ox) {
      bool same = true;
      for (int y = 0; y < info.bmHeight && same; ++y)
        for (int x = 0; x < info.bmWidth && same; ++x)
          same = (::GetPixel(memory, x, y) == 0) == (::GetPixel(dc, ox + x, oy + y) == 0);
      found = same;
    }
  ::ReleaseDC(button, dc);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
  return found;
}

// The basic colour's chooser on a full-colour picture offers the gradation page: an
// undefined fill gradation takes the file's first at once, a click on the list takes
// another into the picture and the settings with its name, the reverse button flips the
// fill half's bit, the start-point slider stores on release only; Cancel puts all back,
// OK keeps the choice and the page.
TEST_F(GradationPage, TheBasicColoursChooserChoosesAStoredGradationAndCancelPutsItBack) {
  Store({{"赤", red}, {"緑", green}, {"青", blue}});
  ColourPalettePage.Set(2);  // the gradation page last time
  GradationRampKind.Set(0x00);
  ColorRequest request;
  request.colour = 0x123456 | kRequestBasicColour;
  request.gradationNumber = 1;
  GradationDef seenFirst{}, seenSecond{};
  std::string name;
  int kindAfterReverse = -1, offsetWhileTracking = -1, offsetAfterRelease = -1;
  const bool picked = Driving(
      [&](HWND d) {
        HWND panel = GetDlgItem(d, kGradationCPanelId);
        seenFirst = PictureFill();
        HWND list = GetDlgItem(panel, IDC_GRADPANEL_LIST);
        EXPECT_EQ(3, SendMessageA(list, LB_GETCOUNT, 0, 0));
        Choose(list, 1);
        seenSecond = SettingsFill();
        name = Text(GetDlgItem(panel, IDC_GRADPANEL_NAME));
        // The reverse button shows its two arrows.
        EXPECT_TRUE(ButtonShowsBitmap(GetDlgItem(panel, IDC_GRADPANEL_REVERSE), IDC_GRADPANEL_REVERSE));
        EXPECT_EQ("", Text(GetDlgItem(panel, IDC_GRADPANEL_REVERSE)));
        Press(panel, IDC_GRADPANEL_REVERSE);
        kindAfterReverse = GradationRampKind.Get();
        // The start point's thumb dragged to the right: stored at the release only.
        HWND slider = GetDlgItem(panel, IDC_GRADPANEL_START);
        auto* thumbOwner = dynamic_cast<RSlider*>(TWindow::GetWindowPtr(slider));
        ASSERT_NE(nullptr, thumbOwner);
        const RECT thumb = thumbOwner->ThumbRect();
        const int y = (thumb.top + thumb.bottom) / 2, x = (thumb.left + thumb.right) / 2;
        SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y));
        offsetWhileTracking = GradationRampOffset.Get();
        SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y));
        offsetAfterRelease = GradationRampOffset.Get();
        Press(d, IDCANCEL);
      },
      [&] { return PickGradationColor(request, nullptr, 0, nullptr, 0, 0, 0); });
  EXPECT_FALSE(picked);
  EXPECT_TRUE(GradationsEqual(seenFirst, red));
  EXPECT_TRUE(GradationsEqual(seenSecond, green));
  EXPECT_EQ("緑", name);
  EXPECT_EQ(0x10, kindAfterReverse);
  EXPECT_EQ(0, offsetWhileTracking);
  EXPECT_GT(offsetAfterRelease, 50);
  EXPECT_EQ(0u, PictureFill().stopWord) << "Cancel puts the undefined gradation back";
  EXPECT_EQ(0, GradationRampKind.Get());

  const bool ok = Driving(
      [&](HWND d) {
        HWND panel = GetDlgItem(d, kGradationCPanelId);
        Choose(GetDlgItem(panel, IDC_GRADPANEL_LIST), 2);
        Press(d, IDOK);
      },
      [&] { return PickGradationColor(request, nullptr, 0, nullptr, 0, 0, 0); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(IDC_PAGE_GRADATION, request.page);
  EXPECT_EQ(2, ColourPalettePage.Get());
  EXPECT_EQ(0x123456u, request.colour & 0xFFFFFF) << "no colour comes from the gradation page";
  EXPECT_TRUE(GradationsEqual(PictureFill(), blue));
  EXPECT_TRUE(GradationsEqual(SettingsFill(), blue));
}

// Two entries equal to the picture's gradation: the chooser hands the panel its number,
// which chooses the earlier. The line gradation's reverse is bit 0. An empty file with an
// undefined gradation leaves the preview disabled.
TEST_F(GradationPage, EqualEntriesAndTheLineGradation) {
  Store({{"一", blue}, {"二", red}, {"三", blue}});
  std::memcpy(picture.gradations[0], &blue, 54);
  ColourPalettePage.Set(2);
  GradationRampKind.Set(0x00);
  ColorRequest request;
  request.colour = 0 | kRequestBasicColour;
  request.gradationNumber = 0;
  int selected = -1, kind = -1;
  Driving(
      [&](HWND d) {
        HWND panel = GetDlgItem(d, kGradationCPanelId);
        selected = int(SendMessageA(GetDlgItem(panel, IDC_GRADPANEL_LIST), LB_GETCURSEL, 0, 0));
        Press(panel, IDC_GRADPANEL_REVERSE);
        kind = GradationRampKind.Get();
        Press(d, IDOK);
      },
      [&] { return PickGradationColor(request, nullptr, 0, nullptr, 0, 0, 0); });
  EXPECT_EQ(0, selected);
  EXPECT_EQ(0x01, kind);

  ::DeleteFileA(path.c_str());
  bool previewEnabled = true, found = false;
  request.colour = 0 | kRequestBasicColour;
  request.gradationNumber = 1;
  Driving(
      [&](HWND d) {
        HWND view = FindWindowExA(GetDlgItem(d, kGradationCPanelId), nullptr, "GradationView", nullptr);
        found = view != nullptr;
        previewEnabled = IsWindowEnabled(view) != 0;
        Press(d, IDCANCEL);
      },
      [&] { return PickGradationColor(request, nullptr, 0, nullptr, 0, 0, 0); });
  EXPECT_TRUE(found);
  EXPECT_FALSE(previewEnabled);
}

TEST_F(GradationPage, AGroundColourNeverOffersTheGradationPage) {
  Store({{"赤", red}});
  ColourPalettePage.Set(2);
  ColorRequest request;
  request.colour = 0 | kRequestOtherColour;
  request.gradationNumber = 1;
  bool hasPage = true, hasPanel = true;
  Driving(
      [&](HWND d) {
        hasPage = GetDlgItem(d, IDC_PAGE_GRADATION) != nullptr;
        hasPanel = GetDlgItem(d, kGradationCPanelId) != nullptr;
        Press(d, IDCANCEL);
      },
      [&] { return PickGradationColor(request, nullptr, 0, nullptr, 0, 0, 0); });
  EXPECT_FALSE(hasPage);
  EXPECT_FALSE(hasPanel);
}

// The options dialog: not for 16-colour pictures; the fill's start point snaps to the
// middle near it and follows a margin; shape 1 takes an angle only; OK stores what the kind
// edits and leaves the rest.
TEST_F(GradationPage, TheOptionsDialogSetsTheStartPointTheAngleAndTheMethod) {
  picture.bits = 1;
  EXPECT_FALSE(RunGradationOptionDialog(1));
  picture.bits = 24;
  std::memcpy(picture.gradations[1], &red, 54);
  FillGradationShape.Set(2);
  GradationStartX.Set(10), GradationStartY.Set(10), GradationAngle.Set(0);
  GradationRampKind.Set(0x00);
  const bool ok = Driving(
      [&](HWND d) {
        HWND field = GetDlgItem(d, IDC_GRADOPT_DIRECTION);
        SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        SendMessageA(field, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(51 + 6, 52 + 6));
        SendMessageA(field, WM_LBUTTONUP, 0, MAKELPARAM(51 + 6, 52 + 6));
        SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(109, 20));
        SendMessageA(field, WM_LBUTTONUP, 0, MAKELPARAM(109, 20));
        // The method selector's second cell: there and back.
        Click(GetDlgItem(d, IDC_GRADOPT_METHOD), 50, 15);
        Press(d, IDOK);
      },
      [&] { return RunGradationOptionDialog(1); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(50, GradationStartX.Get()) << "51 snaps to the middle";
  EXPECT_EQ(14, GradationStartY.Get()) << "the right margin at height 20 sets y";
  EXPECT_EQ(0x20, GradationRampKind.Get()) << "the fill half: there and back";
  EXPECT_EQ(2, FillGradationShape.Get());

  // Shape 1: a click below the middle sets the angle only.
  FillGradationShape.Set(1);
  const bool turned = Driving(
      [&](HWND d) {
        HWND field = GetDlgItem(d, IDC_GRADOPT_DIRECTION);
        SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(56, 100));
        SendMessageA(field, WM_LBUTTONUP, 0, MAKELPARAM(56, 100));
        Press(d, IDOK);
      },
      [&] { return RunGradationOptionDialog(1); });
  EXPECT_TRUE(turned);
  EXPECT_EQ(50, GradationStartX.Get());
  EXPECT_EQ(14, GradationStartY.Get());
  EXPECT_EQ(PointAngle16(LongPoint{56, 56}, LongPoint{56, 100}), GradationAngle.Get());
  EXPECT_NE(0, GradationAngle.Get());

  // Kind 0 edits the line half alone; the repeat and the change length stay.
  GradationRampKind.Set(0x20);
  DrawFlags.Set(0x20);
  PenFadeLength.Set(77);
  Driving(
      [&](HWND d) {
        Click(GetDlgItem(d, IDC_GRADOPT_METHOD), 50, 15);
        Press(d, IDOK);
      },
      [&] { return RunGradationOptionDialog(0); });
  EXPECT_EQ(0x22, GradationRampKind.Get());
  EXPECT_EQ(0x20, DrawFlags.Get());
  EXPECT_EQ(77, PenFadeLength.Get());

  // Kind 3 stores the repeat and the change length with the line half.
  Driving(
      [&](HWND d) {
        Click(GetDlgItem(d, IDC_GRADOPT_METHOD), 10, 15);
        CheckDlgButton(d, IDC_GRADOPT_REPEAT, BST_UNCHECKED);
        SetDlgItemTextA(d, IDC_GRADOPT_LENGTH_EDIT, "300");
        Press(d, IDOK);
      },
      [&] { return RunGradationOptionDialog(3); });
  EXPECT_EQ(0x20, GradationRampKind.Get());
  EXPECT_EQ(0, DrawFlags.Get() & 0x20);
  EXPECT_EQ(300, PenFadeLength.Get());
}

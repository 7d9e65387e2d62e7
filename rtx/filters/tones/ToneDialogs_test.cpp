// The gamma and posterize dialogs opened by their filters and driven through their
// messages: the controls a grey picture enables, a coefficient moved on the slider, the
// channel buttons and the reset, what OK keeps in the settings and Cancel leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"
#include "rtx/filters/tones/GammaFilter.h"
#include "rtx/filters/tones/LevelDialog.h"
#include "rtx/filters/tones/Sepia.h"
#include "rtx/controls/RColorSlider.h"
#include "rtx/filters/tones/ToneFilters.h"

namespace {

using namespace filterdialogtest;

using ToneDialogs = DialogTest;

TEST_F(ToneDialogs, GreyPictureEditsTheLuminanceAlone) {
  Picture p(60, 40, 8);
  GammaTransForm filter(&p.record, p.palette, p.backup.data());
  filter.grey = 1;
  SetRememberedGammaChannel(1);
  const int32_t r = RunWith(filter, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3134));
    for (int id : {3131, 3132, 3133}) EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_EQ("1.30", Text(d, 3123));
    Type(d, 3123, "2.00");
    EXPECT_EQ(200, filter.coefficients[3]);
    StepSlider(d, 3124, VK_RIGHT);
    EXPECT_EQ("2.01", Text(d, 3123)) << "the slider steps the edit with it";
    StepSlider(d, 3124, VK_LEFT);
    ::PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(200, GammaCoefficient(3).Get());
  EXPECT_EQ(1, RememberedGammaChannel()) << "a grey run leaves the colour channel";
  EXPECT_EQ(p.pixels, p.backup) << "the dialog leaves the picture to the run";
}

TEST_F(ToneDialogs, ColourChannelsCoefficientsResetAndCancel) {
  Picture p(300, 200, 24);
  GammaTransForm filter(&p.record, p.palette, p.backup.data());
  SetRememberedGammaChannel(3);
  std::vector<uint8_t> sampleBefore;
  int32_t r = RunWith(filter, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3134));
    for (int id : {3131, 3132, 3133}) EXPECT_TRUE(Enabled(d, id)) << id;
    ::SendDlgItemMessageA(d, 3131, BM_CLICK, 0, 0);  // red
    EXPECT_EQ(0, filter.channel);
    EXPECT_EQ("1.00", Text(d, 3123));
    Type(d, 3123, "2.5");
    EXPECT_EQ(250, filter.coefficients[0]);
    EXPECT_EQ(std::lround(255 * std::pow(128 / 255.0, 0.4)), filter.tables[0][128]);
    ::SendDlgItemMessageA(d, 3134, BM_CLICK, 0, 0);
    EXPECT_EQ("1.30", Text(d, 3123)) << "each channel shows its own coefficient";
    ::SendDlgItemMessageA(d, 3132, BM_CLICK, 0, 0);  // green, the channel kept
    bool shown = false;
    driver::ShotShowing(d, ::GetDlgItem(d, 3122), 3, &shown).Save("gamma-dialog");
    EXPECT_TRUE(shown) << "the curves are drawn";
    ::PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(250, GammaCoefficient(0).Get());
  EXPECT_EQ(130, GammaCoefficient(3).Get());
  EXPECT_EQ(1, RememberedGammaChannel());

  // Reset brings every coefficient to 1.00; Cancel keeps the settings as they were.
  r = RunWith(filter, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3132)) << "the channel of the last OK";
    ::SendDlgItemMessageA(d, 3128, BM_CLICK, 0, 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(100, filter.coefficients[c]);
    EXPECT_EQ("1.00", Text(d, 3123));
    ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, r);
  EXPECT_EQ(250, GammaCoefficient(0).Get());
  EXPECT_EQ(130, GammaCoefficient(3).Get());
}

TEST_F(ToneDialogs, PosterizeLevelsFromTheSliderAreKept) {
  Picture p(50, 50, 24);
  Posterize filter(&p.record, p.palette, p.backup.data());
  int32_t r = RunWith(filter, [&](HWND d) {
    EXPECT_EQ("16", Text(d, 1052));
    Type(d, 1052, "2");
    EXPECT_EQ(2, filter.levels);
    EXPECT_EQ("2", Text(d, 1052));
    ::PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(2, PosterizeLevels.Get());
  r = RunWith(filter, [&](HWND d) {
    Type(d, 1052, "100");
    EXPECT_EQ(100, filter.levels);
    ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, r);
  EXPECT_EQ(2, PosterizeLevels.Get());
}

// A mark dragged by the mouse inside its control: pressed at from, moved to to, let go.
void DragMark(HWND dialog, int control, int from, int to) {
  HWND h = ::GetDlgItem(dialog, control);
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 5));
  ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((short)to, 5));
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM((short)to, 5));
}
int Number(HWND dialog, int id) { return (int)::GetDlgItemInt(dialog, id, nullptr, TRUE); }

TEST_F(ToneDialogs, LevelMarksStayInOrderAndTheButtonsSetTheTables) {
  Picture p(64, 48, 24);
  // greys 60 .. 180
  for (uint32_t y = 0; y < 48; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) p.pixels[y * p.record.rowBytes + x * 3 + c] = (uint8_t)(60 + (x + y * 64) * 120 / 3071);
  p.backup = p.pixels;
  LevelConvert filter(&p.record, p.palette, p.backup.data());
  const int32_t r = RunWith(filter, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3177)) << "luminance at the program's start";
    EXPECT_TRUE(Enabled(d, 3174));
    EXPECT_EQ(0, Number(d, 3188));
    EXPECT_EQ(255, Number(d, 3189));
    EXPECT_EQ(128, Number(d, 3190));
    // the low mark dragged far right stops below the high one; the middle stays between
    DragMark(d, 3173, 2, 2 + 400);
    EXPECT_EQ(254, Number(d, 3188));
    EXPECT_EQ(255, Number(d, 3189));
    EXPECT_GE(Number(d, 3190), 254);
    EXPECT_LE(Number(d, 3190), 255);
    EXPECT_EQ(254, filter.input[3].low);
    // the high mark dragged far left stops above the low one
    DragMark(d, 3173, 255 + 15, 0);
    EXPECT_EQ(255, Number(d, 3189)) << "low + 1";
    // reset, then the output marks: the high one down to 200
    ::SendDlgItemMessageA(d, 3184, BM_CLICK, 0, 0);
    EXPECT_EQ(0, Number(d, 3188));
    EXPECT_EQ(128, Number(d, 3190));
    DragMark(d, 3185, 255 + 15, 200 + 15);
    EXPECT_EQ(200, Number(d, 3187));
    EXPECT_EQ(200, filter.output[3].high);
    // a middle mark moved right of centre brightens the midtones
    ::SendDlgItemMessageA(d, 3184, BM_CLICK, 0, 0);
    DragMark(d, 3173, 128 + 8, 160 + 8);
    EXPECT_EQ(160, Number(d, 3190));
    // automatic levels find the used range 60 .. 180
    ::SendDlgItemMessageA(d, 3178, BM_CLICK, 0, 0);
    EXPECT_EQ(60, Number(d, 3188));
    EXPECT_EQ(180, Number(d, 3189));
    EXPECT_EQ(0, filter.equalize);
    ::SendDlgItemMessageA(d, 3179, BM_CLICK, 0, 0);
    EXPECT_EQ(1, filter.equalize);
    ::SendDlgItemMessageA(d, 3174, BM_CLICK, 0, 0);  // red
    EXPECT_EQ(0, filter.channel);
    bool shown = false;
    driver::ShotShowing(d, ::GetDlgItem(d, 3171), 2, &shown).Save("level-dialog");
    EXPECT_TRUE(shown) << "the histogram is drawn";
    ::SendDlgItemMessageA(d, 3177, BM_CLICK, 0, 0);
    ::SendDlgItemMessageA(d, 3178, BM_CLICK, 0, 0);
    ::PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(3, RememberedLevelChannel());
  EXPECT_EQ(p.pixels, p.backup) << "the dialog leaves the picture to the run";
  // what OK leaves applies: 60 .. 180 stretched
  ASSERT_EQ(1, filter.Apply(nullptr));
  EXPECT_EQ(0, p.pixels[0]);
  EXPECT_GE(p.pixels[47 * p.record.rowBytes + 63 * 3], 250);
}

TEST_F(ToneDialogs, GreyLevelsEditTheLuminanceAlone) {
  Picture p(40, 30, 8);
  LevelConvert filter(&p.record, p.palette, p.backup.data());
  filter.grey = 1;
  const int32_t r = RunWith(filter, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 3177));
    for (int id : {3174, 3175, 3176, 3183}) EXPECT_FALSE(Enabled(d, id)) << id;
    ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, r);
}

TEST_F(ToneDialogs, SepiaZeroIsTheLuminanceGreyAndItsButtonSetsTheSepiaTint) {
  Picture p(4, 2, 24);
  uint8_t* px = p.Row(0);
  px[0] = 50, px[1] = 100, px[2] = 200;  // blue, green, red
  p.Keep();
  Sepia f(&p.record, p.palette, p.backup.data());
  f.saturation = 0;
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_EQ(124, p.Row(0)[0]) << "(299 x 200 + 587 x 100 + 114 x 50 + 5) / 1000";
  EXPECT_EQ(124, p.Row(0)[1]);
  EXPECT_EQ(124, p.Row(0)[2]);
  // a sepia tint keeps the luminance as lightness and warms it: red above blue
  f.saturation = 84;
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_GT(p.Row(0)[2], p.Row(0)[0]);

  SepiaHue.Set(200);
  SepiaSaturation.Set(10);
  const int32_t r = RunWith(f, [&](HWND d) {
    EXPECT_EQ("200", Text(d, 1062));
    // The hue's slider shows the hue circle, the saturation's the ramp of the hue chosen.
    auto* hue = dynamic_cast<RColorSlider*>(TWindow::GetWindowPtr(GetDlgItem(d, 1061)));
    auto* saturation = dynamic_cast<RColorSlider*>(TWindow::GetWindowPtr(GetDlgItem(d, 1064)));
    ASSERT_NE(nullptr, hue);
    ASSERT_NE(nullptr, saturation);
    char type[32] = {};
    GetClassNameA(GetDlgItem(d, 1064), type, sizeof type);
    EXPECT_STREQ("RColorSlider", type);
    EXPECT_EQ(200, saturation->Hue());
    Click(d, 1067);
    EXPECT_EQ(33, saturation->Hue()) << "the button's hue redraws the ramp";
    EXPECT_EQ("33", Text(d, 1062));
    EXPECT_EQ("84", Text(d, 1065));
    EXPECT_EQ(33, f.hue);
    EXPECT_EQ(84, f.saturation);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(33, SepiaHue.Get());
  EXPECT_EQ(84, SepiaSaturation.Get());
}

}  // namespace

// The colour and tone filters' dialogs driven through their messages as the run driver
// opens them: values typed or slid, the preview following, OK and Cancel, the grey case,
// the one-shot placement, and a screenshot of each dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/RNumEdit.h"
#include "platform/testing/ProgramDriver.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/ColorAdjust.h"
#include "rtx/filters/second/ChannelConvert.h"
#include "rtx/filters/second/ChannelOff.h"
#include "rtx/filters/second/Emboss.h"
#include "rtx/filters/second/Scroll.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/second/SecondSetTesting.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/second/WhiteBalance.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/filters/second/ToneCurve.h"
#include "rtx/filters/second/CrossStreaks.h"
#include "rtx/controls/AngleControl.h"
#include "rtx/filters/second/Ripple.h"
#include "rtx/filters/second/Woodcut.h"
#include "rtx/filters/second/OneColorAdjust.h"
#include "rtx/filters/second/SimilarColorAdjust.h"
#include "rtx/filters/second/ColorVariation.h"
#include "rtx/filters/second/ToneGraph.h"
#include "rtx/filters/second/TonePresets.h"

namespace {

using secondtest::Picture;

using secondtest::RunWithSteps;

// These two stand in for the program behind the sample view: one layer numbered 1, and no floating
// rectangle, so the EdRect is left unwritten.
LayerId OneLayer() { return 1; }
bool NoFloating(EdRect*) { return false; }

// Each test creates a filter, opens its dialog through RunWithSteps and works the controls from
// the lambda given to it. The helpers change a control first and then send the message the dialog
// would get from a user, because setting a control from code does not by itself reach the dialog's
// handler.
class SecondSetDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialogs contain controls of these window classes, and Windows cannot create a window of
    // an unregistered class, so both registrations come before a dialog is opened.
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    // Static, so that the address handed over stays valid after SetUp has returned and while the
    // test body runs.
    static const SampleViewHost host = {OneLayer, NoFloating};
    SetSampleViewHost(&host);
    // A fresh record keeps the view state of an earlier test out of this one; the white balance
    // test, for one, needs its sample to open with Zoom() at 16.
    SampleViewMemory = SampleViewMemoryRecord{};
  }
  void TearDown() override {
    SetSampleViewHost(nullptr);
    // A global that two of the tests set to 1. It is put back here rather than in the tests, so it
    // is also reset when an assertion ends a test early.
    OneShotMode = 0;
  }
  // A value typed into a numeric edit and taken, as its pause would take it.
  static void Type(RDialog& d, int id, const char* text) {
    ::SetDlgItemTextA(d.GetHandle(), id, text);
    // The text set above is so far only the window's text. CommitText makes the control take it as
    // its value, and the notification 400 that follows lets the dialog read that value, so the
    // order matters.
    auto* edit = dynamic_cast<RNumEdit*>(d.ChildWithId(id));
    ASSERT_NE(edit, nullptr);
    edit->CommitText(false);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, MAKEWPARAM(id, 400), (LPARAM)::GetDlgItem(d.GetHandle(), id));
  }
  // A slider moved to a position with a scroll code (5 tracking, 4 let go).
  static void Slide(RDialog& d, int id, int position, int code) {
    // The thumb is moved before the message goes out, so the slider and the message agree on the
    // position. A negative position travels as 16 bits: -180 becomes 0xFF4C in the high word.
    auto* slider = dynamic_cast<RSlider*>(d.ChildWithId(id));
    ASSERT_NE(slider, nullptr);
    slider->SetPosition(position);
    ::SendMessageA(d.GetHandle(), WM_HSCROLL, MAKEWPARAM(code, position), (LPARAM)slider->GetHandle());
  }
  // Saved once everything waiting has been painted.
  static void Shoot(RDialog& d, const char* name) {
    ::RedrawWindow(d.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Twenty rounds with 15 ms between them give posted messages and timers at least 300 ms to
    // arrive and be painted before the picture is taken.
    for (int i = 0; i < 20; ++i) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Dispatching a timer message without a window can call its timer procedure, which would
        // start a later step inside the one that is still running.
        if (msg.message == WM_TIMER && !msg.hwnd) continue;  // the steps' own timer
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::Sleep(15);
    }
    driver::Shot::OfWindow(d.GetHandle()).Save(name);
  }
};

// Red is 2x and green 3y, both modulo 256, over a constant blue of 90, so neighbouring pixels
// differ and a shift or an exchange of channels shows. Pixel (10, 10) is red 20, green 30; red
// wraps to 0 at x = 128, and green to 2 at y = 86.
void Gradient(Picture& p) {
  for (uint32_t y = 0; y < p.record.height; ++y)
    for (uint32_t x = 0; x < p.record.width; ++x) p.Set((int)x, (int)y, (int)(x * 2 % 256), (int)(y * 3 % 256), 90);
}

// Drives the three ways a value can arrive, typed, tracked and let go, then checks that the dialog
// changed only the filter's values and that the picture changes when ApplyFilter runs.
TEST_F(SecondSetDialogs, PhotoAdjustmentTakesTypedAndReleasedValues) {
  Picture p(160, 120, 24);
  Gradient(p);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterColorAdjust, -1), &p.record, p.palette, p.backup.data());
  auto* adjust = dynamic_cast<ColorAdjust*>(f);
  ASSERT_NE(adjust, nullptr);
  adjust->values.hue = 77;  // every opening starts from 0
  // The lambda runs while the dialog is open. It closes the dialog by posting IDOK instead of
  // sending it, so the lambda has returned before the dialog handles the message. The result is 1
  // after OK and 0 after Cancel.
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    auto& dlg = dynamic_cast<FilterDialogEx&>(d);
    EXPECT_EQ(ColorAdjustValues{}, adjust->values);
    char text[16];
    ::GetDlgItemTextA(d.GetHandle(), 4011, text, sizeof text);
    EXPECT_STREQ("0", text);
    // The pointer is taken once and read again after the edit, so the check below also needs the
    // preview to be redrawn in the same buffer.
    const Colorpctldef* preview = dlg.Sample()->PreviewPicture();
    // Byte 31 is the green of pixel 10 in the first stored row: three bytes to a pixel, in the
    // order blue, green, red.
    const uint8_t before = preview->pixels[3 * 10 + 1];
    Type(d, 4002, "30");
    EXPECT_EQ(30, adjust->values.brightness);
    EXPECT_EQ(30, dynamic_cast<RSlider*>(d.ChildWithId(4001))->GetPosition());
    // Brightness is expected to add its value to the channel and stop at 255, so 30 on a green of
    // 240 would give 255.
    EXPECT_EQ(std::min(255, before + 30), preview->pixels[3 * 10 + 1]) << "the preview follows the edit";
    Slide(d, 4004, 40, 5);
    EXPECT_EQ(0, adjust->values.contrast) << "tracking the thumb changes nothing yet";
    Slide(d, 4004, 40, 4);
    EXPECT_EQ(40, adjust->values.contrast);
    Slide(d, 4010, -180, 4);
    EXPECT_EQ(-180, adjust->values.hue);
    // On a colour picture this control can be used; the grey test below expects it disabled
    // together with its neighbours 4007 to 4012.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 4008)));
    Shoot(d, "photo-adjustment");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  // Brightness, contrast, one value the steps never touched, and hue, as they stood when OK was
  // pressed.
  EXPECT_EQ((ColorAdjustValues{30, 40, 0, -180}), adjust->values);
  EXPECT_EQ(p.pixels, p.backup) << "the dialog alone leaves the target";
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  // Gradient gives pixel (0, 0) red 0, green 0 and blue 90. AdjustColour on the same numbers has
  // to agree with what ApplyFilter stored, where byte 0 is blue and byte 2 red.
  int32_t r = 0 * 2, g = 0, b = 90;
  AdjustColour(adjust->values, false, &r, &g, &b);
  EXPECT_EQ(b, p.At(0, 0)[0]);
  EXPECT_EQ(r, p.At(0, 0)[2]);
  DeleteFilter(f);
}

TEST_F(SecondSetDialogs, PhotoAdjustmentOnGreyCancelsAndOpensInTheCornerWhenOneShot) {
  Picture p(60, 40, 8);
  // Picture and backup get the same byte, so the comparison after Cancel would show a single
  // changed pixel.
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = p.backup[i] = (uint8_t)(i % 251);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterColorAdjust, -1), &p.record, p.palette, p.backup.data());
  // Set before the dialog runs, because the steps look at the enabled state of the controls as
  // soon as it is open.
  f->grey = 1;
  // PlaceForOneShot reads the mode at the moment it is called, so it has to be set before the
  // dialog opens.
  OneShotMode = 1;
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    for (int id : {4007, 4008, 4009, 4010, 4011, 4012})
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 4002)));
    // (where the corner is, the program's placement rule says: its journey looks)
    EXPECT_EQ(kPlaceCorner, d.GetPlacement());
    // A value is changed before cancelling, so that there is something for Cancel to leave out of
    // the picture.
    Type(d, 4005, "-100");
    Shoot(d, "photo-adjustment-one-shot");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  EXPECT_EQ(p.pixels, p.backup);
  DeleteFilter(f);
}

// A click on the picture shown in the white balance's pick view, at picture point (x, y).
void ClickPicture(FilterDialogEx& d, int x, int y) {
  // The display rectangle says where the picture lies inside the view, so its corner is added to
  // the scaled point to get client coordinates.
  const RECT shown = d.Origin()->DisplayRect();
  // The zoom counts in sixteenths, 16 being full size. At 64 picture point 10 lands at 10 * 64 /
  // 16 = 40, and z / 32 = 2 moves the click to the middle of the enlarged pixel. At 16 that
  // addition is 0.
  const int z = d.Sample()->Zoom();
  const int cx = shown.left + x * z / 16 + z / 32, cy = shown.top + y * z / 16 + z / 32;
  ::SendMessageA(d.Origin()->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
  ::SendMessageA(d.Origin()->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
}
// A missing control, or one of another class, gives CLR_INVALID. That equals no RGB colour, so the
// comparison fails instead of a null pointer being used.
COLORREF Swatch(RDialog& d, int id) {
  auto* swatch = dynamic_cast<FDrawColorControl*>(d.ChildWithId(id));
  return swatch ? swatch->Color() : CLR_INVALID;
}
// The slider is moved and the dialog is then told as if the thumb had been let go. The tests use
// position 3 for full size, 4 for x2 and 5 for x4.
void ZoomTo(FilterDialogEx& d, int position) {
  d.ZoomSlider()->SetPosition(position);
  ::SendMessageA(d.GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), (LPARAM)d.ZoomSlider()->GetHandle());
}

TEST_F(SecondSetDialogs, WhiteBalancePicksAveragesByZoomResetsAndKeepsTheLastOk) {
  // red grows as x^3 / 16, so that one pixel, 3 x 3 and 5 x 5 averages differ
  Picture p(16, 16, 24);
  // Columns 8 to 12 hold red 32, 45, 62, 83 and 108, and 13 to 15 hold 137, 171 and 210, so the
  // ramp stays inside a byte. Rows are alike, which lets the averages below be worked out from
  // columns alone.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) p.Set(x, y, x * x * x / 16, 100, 50);
  // Columns 0 and 1 are left out of the selection; they serve for the ignored click and for the
  // pixel that must stay unchanged after applying.
  p.MaskWhere([](int x, int) { return x >= 2; });
  // The white of the last OK is shared by all runs, so it is set to a known colour before the
  // filter is created.
  SetLastWhiteBalanceColour(RGB(255, 255, 255));
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterWhiteBalance, -1), &p.record, p.palette, p.backup.data());
  auto* wb = dynamic_cast<WhiteBalance*>(f);
  ASSERT_NE(wb, nullptr);
  int32_t result = RunWithSteps(f, [&](RDialog& d) {
    auto& dlg = dynamic_cast<FilterDialogEx&>(d);
    EXPECT_EQ(RGB(255, 255, 255), Swatch(d, 4451));
    // Both the click position and the size of the averaged block depend on the zoom, so the
    // numbers below mean nothing unless the sample opens at full size.
    ASSERT_EQ(16, dlg.Sample()->Zoom());
    ClickPicture(dlg, 10, 10);  // 5 x 5: x 8 .. 12
    // The five columns add up to 330, so the red is 66. Green and blue are constant and come out
    // as they went in.
    EXPECT_EQ(RGB((32 + 45 + 62 + 83 + 108) / 5, 100, 50), wb->white);
    EXPECT_EQ(wb->white, Swatch(d, 4451));
    EXPECT_EQ(wb->CorrectColour(wb->white), Swatch(d, 4452));
    ClickPicture(dlg, 15, 15);  // the corner: 3 x 3 of the 5 x 5 inside the picture
    // Only columns 13 to 15 and three rows of the block lie inside the picture: (411 + 513 + 630)
    // / 9 is 172 after the division drops the rest. Dividing by the full 25 would give a much
    // darker colour.
    EXPECT_EQ(RGB((3 * 137 + 3 * 171 + 3 * 210) / 9, 100, 50), wb->white);
    ClickPicture(dlg, 1, 5);  // outside the selection: nothing
    EXPECT_EQ(RGB((3 * 137 + 3 * 171 + 3 * 210) / 9, 100, 50), wb->white);
    ZoomTo(dlg, 4);  // x2: 3 x 3
    ClickPicture(dlg, 10, 3);
    // Columns 9 to 11 at x2: 190 / 3 gives 63, one more than the single pixel's 62, which is
    // enough to tell the two block sizes apart.
    EXPECT_EQ(RGB((45 + 62 + 83) / 3, 100, 50), wb->white);
    ZoomTo(dlg, 5);  // x4: the pixel alone
    ClickPicture(dlg, 10, 3);
    EXPECT_EQ(RGB(62, 100, 50), wb->white);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4453, 0);
    // Command 4453 puts the picked colour back to white, and white has to correct to itself in the
    // second swatch.
    EXPECT_EQ(RGB(255, 255, 255), wb->white);
    EXPECT_EQ(RGB(255, 255, 255), Swatch(d, 4452));
    ZoomTo(dlg, 3);
    // Picked again after the reset, so that OK has a colour other than the starting white to keep.
    ClickPicture(dlg, 10, 10);
    Shoot(d, "white-balance");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  const COLORREF chosen = RGB((32 + 45 + 62 + 83 + 108) / 5, 100, 50);
  EXPECT_EQ(chosen, LastWhiteBalanceColour());
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  const uint8_t* px = p.At(10, 10);
  // Pixel (10, 10) had red 62 and is corrected with the white picked from the whole block, so the
  // expected value comes from CorrectColour on the original pixel. The bytes are stored blue
  // first, hence the reversed order.
  EXPECT_EQ(wb->CorrectColour(RGB(62, 100, 50)), RGB(px[2], px[1], px[0]));
  // Column 1 lies outside the selection. The distance of the pixel from the start of the picture
  // finds the same pixel in the backup.
  EXPECT_EQ(0, std::memcmp(p.At(1, 3), p.backup.data() + (p.At(1, 3) - p.pixels.data()), 3)) << "outside the mask";
  DeleteFilter(f);

  // the next run starts from the last OK's white; Cancel keeps it
  p.pixels = p.backup;
  f = CreateFilter(FilterIndexOfMenuItem(kFilterWhiteBalance, -1), &p.record, p.palette, p.backup.data());
  wb = dynamic_cast<WhiteBalance*>(f);
  // The second run also covers the one-shot placement; it is set before the dialog opens, and
  // TearDown puts it back.
  OneShotMode = 1;
  result = RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(chosen, Swatch(d, 4451));
    EXPECT_EQ(kPlaceCorner, d.GetPlacement());
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4453, 0);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  // The steps reset the pick to white before cancelling, so a value stored by mistake would show
  // up here as white.
  EXPECT_EQ(chosen, LastWhiteBalanceColour());
  EXPECT_EQ(p.pixels, p.backup);
  DeleteFilter(f);
}

// The shift starts again at 0 on each opening, while the mode is remembered from the last OK. The
// first run ends with OK and the second with Cancel, to show both sides of that rule.
TEST_F(SecondSetDialogs, ScrollStartsAtZeroKeepsItsModeOnOkOnlyAndShowsTheShift) {
  Picture p(200, 100, 24);
  Gradient(p);
  SetLastScrollMode(2);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterScroll, -1), &p.record, p.palette, p.backup.data());
  auto* scroll = dynamic_cast<Scroll*>(f);
  ASSERT_NE(scroll, nullptr);
  // A left-over shift that the opening has to replace; the edit 3221 is expected to show 0.
  scroll->dx = 9;
  int32_t result = RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3227)) << "the last OK's mode";
    char text[8] = "";
    ::GetDlgItemTextA(d.GetHandle(), 3221, text, sizeof text);
    EXPECT_STREQ("0", text);
    ::SendDlgItemMessageA(d.GetHandle(), 3225, BM_CLICK, 0, 0);
    // Button 3225 stands for mode 0, as 3227 stood for mode 2 when the dialog opened.
    EXPECT_EQ(0, scroll->mode);
    Type(d, 3221, "150");
    EXPECT_EQ(150, scroll->dx);
    EXPECT_EQ(150, dynamic_cast<RSlider*>(d.ChildWithId(3223))->GetPosition());
    Slide(d, 3224, 60, 5);
    EXPECT_EQ(0, scroll->dy) << "tracking the thumb changes nothing yet";
    Slide(d, 3224, 60, 4);
    EXPECT_EQ(60, scroll->dy);
    // the sample shows the shift at its own scale: its top-left pixel came from the
    // unfiltered sample's (w - s x 150 / 120, h - s x 60 / 120)
    FilterSample* sample = dynamic_cast<FilterDialog&>(d).Sample();
    const Colorpctldef* s = sample->Picture();
    // Scale() counts in 120ths, so at a scale of 60 the shift of 150 pixels is 75 in the sample.
    // In mode 0 the picture wraps round, and the top-left pixel comes from that many columns
    // before the right edge and, likewise, rows before the bottom.
    const int32_t sx = (int32_t)s->width - sample->Scale() * 150 / 120, sy = (int32_t)s->height - sample->Scale() * 60 / 120;
    // The unfiltered copy is addressed with the row length of the shown picture, so both need the
    // same layout. Three bytes make one pixel.
    EXPECT_EQ(0, std::memcmp(s->pixels, sample->Unfiltered() + (size_t)sy * s->rowBytes + (size_t)sx * 3, 3));
    Shoot(d, "scroll");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(0, LastScrollMode());
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  // At full size the wrap sends the old pixel (0, 0) to (150, 60), so the first three bytes of the
  // backup are expected there.
  EXPECT_EQ(0, std::memcmp(p.At(150, 60), p.backup.data(), 3));
  DeleteFilter(f);

  // The applied result is undone so that the second run starts from the same picture as the first.
  p.pixels = p.backup;
  f = CreateFilter(FilterIndexOfMenuItem(kFilterScroll, -1), &p.record, p.palette, p.backup.data());
  // A different mode is chosen before Cancel; without that the check below could not tell keeping
  // from storing.
  result = RunWithSteps(f, [&](RDialog& d) {
    ::SendDlgItemMessageA(d.GetHandle(), 3226, BM_CLICK, 0, 0);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, LastScrollMode()) << "Cancel keeps the mode of the last OK";
  DeleteFilter(f);
}

TEST_F(SecondSetDialogs, EmbossLoadsItsSettingsAndStoresThemOnOkOnly) {
  // The settings outlive a single dialog, so the test starts from the factory values; the strength
  // and the checked button expected below are theirs.
  ResetSettingsToFactory();
  FilterSettingsEmbossSize.Set(8);  // a size the dialog has no place for comes in as 7
  Picture p(120, 90, 24);
  Gradient(p);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterEmboss, -1), &p.record, p.palette, p.backup.data());
  auto* emboss = dynamic_cast<DecoBoko*>(f);
  ASSERT_NE(emboss, nullptr);
  int32_t result = RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3372));
    char text[8] = "";
    ::GetDlgItemTextA(d.GetHandle(), 3382, text, sizeof text);
    // The dialog shows 11 less the stored centre value, so a larger number on screen is a smaller
    // centre: 9 is shown as 2.
    EXPECT_STREQ("2", text) << "strength 11 - 9";
    ::GetDlgItemTextA(d.GetHandle(), 3386, text, sizeof text);
    EXPECT_STREQ("7", text);
    ::SendDlgItemMessageA(d.GetHandle(), 3378, BM_CLICK, 0, 0);
    // The button clicked has the number 3378, six above 3372, which was the checked one on
    // opening.
    EXPECT_EQ(6, emboss->direction);
    Slide(d, 3385, 3, 4);
    // The size slider moves over positions rather than sizes: position 3 stands for size 11, and
    // the edit shows the size.
    EXPECT_EQ(11, emboss->size);
    ::GetDlgItemTextA(d.GetHandle(), 3386, text, sizeof text);
    EXPECT_STREQ("11", text);
    Slide(d, 3381, 10, 5);
    EXPECT_EQ(9, emboss->centre) << "tracking the thumb changes nothing yet";
    Slide(d, 3381, 10, 4);
    // The same reversal as on opening, the other way round: slider position 10 gives 11 - 10 = 1.
    EXPECT_EQ(1, emboss->centre);
    Shoot(d, "emboss");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(6, FilterSettingsEmbossDirection.Get());
  EXPECT_EQ(1, FilterSettingsEmbossCentre.Get());
  EXPECT_EQ(11, FilterSettingsEmbossSize.Get());
  DeleteFilter(f);

  // The second filter loads what OK stored. Another direction is clicked and the dialog cancelled,
  // so a setting of 6 afterwards shows that the click was not written.
  f = CreateFilter(FilterIndexOfMenuItem(kFilterEmboss, -1), &p.record, p.palette, p.backup.data());
  result = RunWithSteps(f, [&](RDialog& d) {
    ::SendDlgItemMessageA(d.GetHandle(), 3372, BM_CLICK, 0, 0);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  EXPECT_EQ(6, FilterSettingsEmbossDirection.Get()) << "Cancel stores nothing";
  DeleteFilter(f);
  // The values stored by OK would otherwise be what a later dialog in the same process opens with.
  ResetSettingsToFactory();
}

TEST_F(SecondSetDialogs, ChannelOffOpensWithAllChannelsAndFollowsTheBoxes) {
  Picture p(120, 90, 24);
  Gradient(p);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterChannelOff, -1), &p.record, p.palette, p.backup.data());
  auto* off = dynamic_cast<ChanelOff*>(f);
  ASSERT_NE(off, nullptr);
  // No channel at all is set beforehand, so the three checked boxes must come from the opening
  // itself.
  off->channels = 0;
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    for (int id : {3191, 3192, 3193}) EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), id)) << id;
    ::SendDlgItemMessageA(d.GetHandle(), 3191, BM_CLICK, 0, 0);
    ::SendDlgItemMessageA(d.GetHandle(), 3193, BM_CLICK, 0, 0);
    // The channels are bits. Clearing the boxes 3191 and 3193 leaves the bit of value 2, which is
    // green, as the sample's bytes below confirm.
    EXPECT_EQ(2, off->channels);
    FilterSample* sample = dynamic_cast<FilterDialog&>(d).Sample();
    // Byte 21 starts pixel 7 of the first stored row, followed by its green and red bytes.
    const uint8_t* px = sample->Picture()->pixels + 3 * 7;
    EXPECT_EQ(0, px[0]);
    EXPECT_EQ(sample->Unfiltered()[3 * 7 + 1], px[1]);
    EXPECT_EQ(0, px[2]);
    Shoot(d, "channel-off");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_EQ(0, p.At(5, 5)[2]);
  // Row 5, pixel 5, byte 1 is the green of (5, 5) in the backup; the channel that stayed on must
  // pass through unchanged.
  EXPECT_EQ(p.backup[(size_t)5 * p.record.rowBytes + 5 * 3 + 1], p.At(5, 5)[1]);
  DeleteFilter(f);
}

TEST_F(SecondSetDialogs, ChannelConversionListsTheTransformsAndTakesTheChoice) {
  Picture p(120, 90, 24);
  Gradient(p);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterChannelConvert, -1), &p.record, p.palette, p.backup.data());
  auto* convert = dynamic_cast<TransHSV*>(f);
  ASSERT_NE(convert, nullptr);
  // Left at another entry on purpose: the list has to open on entry 0 whatever the filter held
  // before.
  convert->transform = 9;
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    HWND list = ::GetDlgItem(d.GetHandle(), 3351);
    // The entries are numbered 0 to 20, so the text read below is that of the last one.
    EXPECT_EQ(21, ::SendMessageA(list, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, ::SendMessageA(list, CB_GETCURSEL, 0, 0));
    char text[32] = "";
    ::SendMessageA(list, CB_GETLBTEXT, 20, (LPARAM)text);
    EXPECT_STREQ("RGB->GBR", text);
    ::SendMessageA(list, CB_SETCURSEL, 18, 0);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, MAKEWPARAM(3351, CBN_SELCHANGE), (LPARAM)list);
    // CB_SETCURSEL sends no CBN_SELCHANGE of its own. The test sends the notification after it,
    // and the dialog takes the choice from that.
    EXPECT_EQ(18, convert->transform);
    FilterSample* sample = dynamic_cast<FilterDialog&>(d).Sample();
    // Byte 21 of the unfiltered sample is the blue of pixel 7, and byte 23 of the shown one its
    // red; with transform 18 the first must turn up in the second.
    EXPECT_EQ(sample->Unfiltered()[3 * 7], sample->Picture()->pixels[3 * 7 + 2]) << "blue and red exchanged";
    Shoot(d, "channel-conversion");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_EQ(p.backup[(size_t)5 * p.record.rowBytes + 5 * 3], p.At(5, 5)[2]);
  DeleteFilter(f);
}

// ---- the tone curve ----

void Press(HWND graph, UINT message, int column, int level, UINT keys = 0) {
  ::SendMessageA(graph, message, keys, MAKELPARAM(column + 6, 6 + 127 - level));
}
// Press takes a column and a level from 0 to 127 and adds a border of 6 pixels. Levels grow
// upwards, so level 127 lies at y = 6 and level 0 at y = 133. The drag stays in one column and
// passes half way before the button is let go.
void DragPoint(HWND graph, int fromColumn, int fromLevel, int toLevel) {
  Press(graph, WM_LBUTTONDOWN, fromColumn, fromLevel, MK_LBUTTON);
  Press(graph, WM_MOUSEMOVE, fromColumn, (fromLevel + toLevel) / 2, MK_LBUTTON);
  Press(graph, WM_LBUTTONUP, fromColumn, toLevel);
}
// Luminance table entries at columns 0, 8, ..., 120 of the graph, halved back to samples.
std::vector<int> EveryEighth(const uint8_t* tables) {
  std::vector<int> out;
  // The filter holds four tables of 256 entries one after another, and 768 is the start of the
  // luminance table. A column covers two entries, so column 8 reads entry 16.
  for (int column = 0; column < 128; column += 8) out.push_back(tables[768 + 2 * column] / 2);
  return out;
}

TEST_F(SecondSetDialogs, ToneCurveSplineDragsSmoothingAndInvertReachTheTables) {
  Picture p(160, 120, 24);
  Gradient(p);
  // With no tables kept and component 3 chosen, the start does not depend on whether another test
  // pressed OK in this dialog before.
  LastToneTables = nullptr;
  LastToneComponent = 3;
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterToneCurve, -1), &p.record, p.palette, p.backup.data());
  auto* tone = dynamic_cast<ToneCurve*>(f);
  ASSERT_NE(tone, nullptr);
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    HWND graph = ::GetDlgItem(d.GetHandle(), 3241);
    auto* editor = dynamic_cast<ToneGraph*>(d.ChildWithId(3241));
    ASSERT_NE(editor, nullptr);
    RECT r{};
    ::GetClientRect(graph, &r);
    // 128 columns with a border of 6 pixels on both sides, the same border that Press adds.
    EXPECT_EQ(140, r.right);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3259)) << "luminance";
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3267)) << "every opening draws curves";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 3261))) << "smoothing is for traced curves";
    // a click at column 64 puts a point on the identity line; the spline then bends
    // towards the right guard
    DragPoint(graph, 64, 64, 64);
    // The untouched curve counts 4 points, so the clicked one makes 5.
    EXPECT_EQ(5, editor->PointCount());
    // The curve goes through 64 at column 64. To the left it runs up to 2 below the diagonal, as
    // at column 32 with 30, and to the right up to 4 above it, as at column 104 with 108.
    EXPECT_EQ((std::vector<int>{0, 7, 15, 22, 30, 38, 46, 55, 64, 73, 82, 91, 99, 108, 115, 121}),
              EveryEighth(tone->tables));
    // Both entries of a column take its level, so entries 80 and 81, the pair of column 40, must
    // be equal.
    EXPECT_EQ(tone->tables[768 + 2 * 40], tone->tables[768 + 2 * 40 + 1]);
    // a right click takes the point away again; the end points stay
    Press(graph, WM_RBUTTONDOWN, 66, 0);
    // The click just made at column 66, level 0 removes the point at column 64, level 64: a near
    // column is enough, and the level does not matter. The two clicks at the ends must remove
    // nothing.
    Press(graph, WM_RBUTTONDOWN, 0, 0);
    Press(graph, WM_RBUTTONDOWN, 127, 0);
    EXPECT_EQ(4, editor->PointCount());
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3253, 0);  // reset
    // After the reset the table is the identity again, so entry 200 holds 200.
    EXPECT_EQ(200, tone->tables[768 + 200]);
    // Taking hold of the left end without moving it is enough to have the curve worked out anew.
    // It now bulges above the diagonal, with 81 at column 64, although no point has changed its
    // level.
    DragPoint(graph, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{0, 10, 21, 32, 42, 53, 62, 72, 81, 89, 97, 104, 110, 116, 120, 124}),
              EveryEighth(tone->tables));
    // a freehand stroke, then smoothing at 11, 7, 5 and 5 points
    ::CheckRadioButton(d.GetHandle(), 3265, 3267, 3265);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3265, 0);
    // CheckRadioButton changes the marks without telling the dialog, so the command is sent as
    // well; that command is what switches to freehand drawing and enables the smoothing.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 3261)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.GetHandle(), 3252))) << "the right-click hint is for curves";
    Press(graph, WM_LBUTTONDOWN, 20, 100, MK_LBUTTON);
    Press(graph, WM_MOUSEMOVE, 40, 90, MK_LBUTTON);
    Press(graph, WM_LBUTTONUP, 60, 100);
    // Entry 60 belongs to column 30, half way between the press at (20, 100) and the move to (40,
    // 90), so the line between them gives 95. Entry 80 is column 40, the move itself.
    EXPECT_EQ(95, tone->tables[768 + 60] / 2) << "the stroke is in the table";
    EXPECT_EQ(90, tone->tables[768 + 80] / 2);
    // Each press of the smoothing button leaves fewer points until the count settles at 5; the
    // last press checks that it goes no lower.
    for (int expected : {11, 7, 5, 5}) {
      ::SendMessageA(d.GetHandle(), WM_COMMAND, 3261, 0);
      EXPECT_EQ(expected, editor->PointCount());
    }
    const uint8_t before = tone->tables[768 + 100];
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3260, 0);  // invert
    // The levels are turned round in the range 0 to 127 and then doubled, so the two table values
    // add up to 254 and not 255: level 95 is 190 before and 64 after.
    EXPECT_EQ(254 - before, tone->tables[768 + 100]);
    Shoot(d, "tone-curve");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  // Checked first, since the comparison below would read through a null pointer.
  ASSERT_NE(LastToneTables, nullptr);
  EXPECT_EQ(0, std::memcmp(LastToneTables, tone->tables, 1024)) << "kept for the next opening";
  DeleteFilter(f);
  // the next filter starts from what OK kept
  FilterClass* again = CreateFilter(FilterIndexOfMenuItem(kFilterToneCurve, -1), &p.record, p.palette, p.backup.data());
  // The new filter has the kept tables as soon as it is created, before a dialog has been opened.
  EXPECT_EQ(0, std::memcmp(LastToneTables, dynamic_cast<ToneCurve*>(again)->tables, 1024));
  DeleteFilter(again);
}

TEST_F(SecondSetDialogs, ToneCurveOnAGreyPictureEditsLuminanceOnly) {
  Picture p(64, 48, 8);
  // A remembered colour component must not be used on a grey picture; the dialog has to switch to
  // 3, the luminance, by itself.
  LastToneComponent = 1;
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterToneCurve, -1), &p.record, p.palette, p.backup.data());
  f->grey = 1;
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3259));
    for (int id : {3256, 3257, 3258}) EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), id)));
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  // The filter's own component has been moved to luminance, while the remembered one keeps its 1
  // because the dialog was cancelled.
  EXPECT_EQ(3, dynamic_cast<ToneCurve*>(f)->component);
  EXPECT_EQ(1, LastToneComponent) << "Cancel keeps nothing";
  DeleteFilter(f);
}

using secondtest::AnswerBox;
using secondtest::gAsked;

// The save and load buttons of the tone dialog over a presets file in a folder of its own.
TEST_F(SecondSetDialogs, ToneCurvePresetsSaveLoadDeleteAndTheSameNameTwice) {
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  // The process number in the name keeps two runs of the tests at the same time from sharing a
  // presets file.
  const std::string folder = std::string(temp) + "tonedialog" + std::to_string(::GetCurrentProcessId()) + "\\";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(SetProgramFolderFromPath((folder + "RTX.EXE").c_str()));
  Picture p(80, 60, 24);
  Gradient(p);
  LastToneTables = nullptr;
  LastToneComponent = 3;
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterToneCurve, -1), &p.record, p.palette, p.backup.data());
  auto* tone = dynamic_cast<ToneCurve*>(f);
  // Saves through the list dialog under a name. The steps for that dialog are prepared before
  // command 3244 is sent, because the command opens the dialog and comes back after it has closed.
  // An answer of 0 means that no question about the name is expected.
  auto save = [&](RDialog& d, const char* name, int answer) {
    secondtest::OnNextDialog([&, name, answer](RDialog& list) {
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(list.GetHandle(), IDOK))) << "no name yet";
      ::SetDlgItemTextA(list.GetHandle(), 3246, name);
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(list.GetHandle(), IDOK)));
      // Prepared before OK is posted, since the question appears while that OK is being handled.
      if (answer) AnswerBox("同一名があります", answer);
      ::PostMessageA(list.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3244, 0);
  };
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    // Entry 10 of the luminance table serves as a mark: the three saves write 99, 77 and 55, so
    // each record can be told by that one byte.
    tone->tables[768 + 10] = 99;
    save(d, "明るめ", 0);
    tone->tables[768 + 10] = 77;
    save(d, "明るめ", IDNO);  // not replaced: a second record of the name
    EXPECT_EQ(1, gAsked);
    tone->tables[768 + 10] = 55;
    save(d, "明るめ", IDYES);  // replaces the first of the name
    {
      // The block ends the life of this reader before the dialog goes back to the file.
      ToneRecFile file(true);
      // The first save made slot 0 with 99. Answering No added slot 1 with 77, and answering Yes
      // overwrote slot 0 with 55, so two slots remain after three saves.
      EXPECT_EQ(2, file.SlotCount());
      uint8_t t[1024];
      ASSERT_TRUE(file.ReadTables(0, t));
      EXPECT_EQ(55, t[768 + 10]);
      ASSERT_TRUE(file.ReadTables(1, t));
      EXPECT_EQ(77, t[768 + 10]);
    }
    // load the second, then delete the first; its slot takes the next save
    secondtest::OnNextDialog([&](RDialog& list) {
      HWND box = ::GetDlgItem(list.GetHandle(), 3245);
      EXPECT_EQ(2, ::SendMessageA(box, LB_GETCOUNT, 0, 0));
      // Nothing is selected yet, so there is nothing the delete button 3249 could act on.
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(list.GetHandle(), 3249)));
      ::SendMessageA(box, LB_SETCURSEL, 0, 0);
      ::SendMessageA(list.GetHandle(), WM_COMMAND, MAKEWPARAM(3245, LBN_SELCHANGE), (LPARAM)box);
      ::SendMessageA(list.GetHandle(), WM_COMMAND, 3249, 0);
      // After the deletion row 0 of the list is the record in slot 1 of the file, so rows and
      // slots no longer have the same numbers. Loading row 0 must bring 77 and not what was in
      // slot 0.
      EXPECT_EQ(1, ::SendMessageA(box, LB_GETCOUNT, 0, 0));
      // The deletion also takes the selection away, and OK waits for a new one.
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(list.GetHandle(), IDOK)));
      ::SendMessageA(box, LB_SETCURSEL, 0, 0);
      ::SendMessageA(list.GetHandle(), WM_COMMAND, MAKEWPARAM(3245, LBN_SELCHANGE), (LPARAM)box);
      Shoot(list, "tone-curve-load");
      ::PostMessageA(list.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3243, 0);
    EXPECT_EQ(77, tone->tables[768 + 10]) << "loaded into the tables";
    // Entry 10 belongs to graph column 5, and the graph keeps half the table value: 77 / 2 gives
    // 38.
    EXPECT_EQ(77 / 2, dynamic_cast<ToneGraph*>(d.ChildWithId(3241))->Samples()[5]) << "and into the graph";
    save(d, "暗め", 0);
    {
      ToneRecFile file(true);
      // Deleting leaves the slot in the file for the next save, so the count stays at 2 and the
      // new name is found in slot 0.
      EXPECT_EQ(2, file.SlotCount()) << "the freed slot was used";
      char name[20];
      ASSERT_TRUE(file.ReadName(0, name));
      EXPECT_STREQ("暗め", name);
    }
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  DeleteFilter(f);
  ::DeleteFileA(TonePresetsPath().c_str());
  ::RemoveDirectoryA((folder + "DOC").c_str());
  ::RemoveDirectoryA(folder.c_str());
  // The file was deleted first, then DOC and then the folder, because RemoveDirectoryA takes only
  // empty directories. The program folder is given up last, after TonePresetsPath has been asked
  // for the path.
  FreeProgramFolder();
}

// A save the file cannot take says so and stores nothing: the file held open elsewhere,
// then a file whose 200 listed slots are all used.
TEST_F(SecondSetDialogs, ToneCurvePresetsSavesThatCannotBeMadeAreToldAndChangeNothing) {
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "tonefull" + std::to_string(::GetCurrentProcessId()) + "\\";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "DOC").c_str(), nullptr);
  ASSERT_TRUE(SetProgramFolderFromPath((folder + "RTX.EXE").c_str()));
  uint8_t tables[1024] = {};
  {
    // The records are written straight to the file, without the dialog, and the block ends before
    // the file is used by the dialog or measured.
    ToneRecFile file(false);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(file.Append(("n" + std::to_string(i)).c_str(), tables));
  }
  // Opens the list dialog for a save, expects the given message, and checks that the dialog is
  // still there afterwards. The expected text is the one difference between the two failures.
  auto trySave = [&](const char* expectedText) {
    secondtest::OnNextDialog([&](RDialog& list) {
      EXPECT_EQ(200, ::SendDlgItemMessageA(list.GetHandle(), 3245, LB_GETCOUNT, 0, 0));
      ::SetDlgItemTextA(list.GetHandle(), 3246, "new");
      AnswerBox(expectedText, IDOK);
      ::SendMessageA(list.GetHandle(), WM_COMMAND, IDOK, 0);
      // Waits up to 40 times 25 ms, about a second, for the message box to be answered, and keeps
      // dispatching messages so that it can be.
      for (int i = 0; i < 40 && !gAsked; ++i) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::Sleep(25);
      }
      EXPECT_EQ(1, gAsked) << expectedText;
      EXPECT_TRUE(::IsWindow(list.GetHandle())) << "the dialog stays for another try";
      ::PostMessageA(list.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
    // The list dialog is run directly here, without a tone dialog around it.
    ToneListDlg dialog(nullptr, false, tables);
    // The failed OK must not close the dialog, so the result comes from the cancel posted at the
    // end of the steps.
    EXPECT_EQ(IDCANCEL, dialog.Execute());
  };
  const LONGLONG size = [] {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    ::GetFileAttributesExA(TonePresetsPath().c_str(), GetFileExInfoStandard, &a);
    return ((LONGLONG)a.nFileSizeHigh << 32) | a.nFileSizeLow;
  }();
  // The size is 208815 bytes: 15 besides the records, and 1044 for each of them, which matches a
  // name of 20 bytes and 1024 bytes of tables.
  EXPECT_EQ(15 + 200 * 1044, size);
  // With 200 slots in use and none deleted, there is no free slot for the new name to take.
  trySave("これ以上");
  {
    // The handle shares the file for reading only. The dialog can still list its 200 names, but
    // opening the file for writing fails as long as the handle is held.
    HANDLE held = ::CreateFileA(TonePresetsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    trySave("保存できませんでした");
    ::CloseHandle(held);
  }
  WIN32_FILE_ATTRIBUTE_DATA a{};
  ::GetFileAttributesExA(TonePresetsPath().c_str(), GetFileExInfoStandard, &a);
  // Neither attempt may have added a byte. The low half of the size is enough for a file this
  // small.
  EXPECT_EQ(size, (LONGLONG)a.nFileSizeLow);
  ::DeleteFileA(TonePresetsPath().c_str());
  ::RemoveDirectoryA((folder + "DOC").c_str());
  ::RemoveDirectoryA(folder.c_str());
  FreeProgramFolder();
}

// ---- colour variations ----

void ClickCell(RDialog& d, int control, int i) {
  // Control 0 is the group of colour candidates in window 4282, and control 1 the brightness group
  // in 4283. The click goes to the middle of the cell, clear of the frame and the label.
  const RECT r = VariationCellRect(&d, control, i);
  HWND cells = ::GetDlgItem(d.GetHandle(), control ? 4283 : 4282);
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::SendMessageA(cells, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(cells, WM_LBUTTONUP, 0, at);
}

TEST_F(SecondSetDialogs, VariationCandidatesAddTheirStepsAndTheOriginalFrameTakesThemBack) {
  Picture p(200, 150, 24);
  Gradient(p);
  // Amount and range are remembered between runs, so both are set to known values before the
  // filter is created.
  VariationAmount = 32;
  VariationRange = 0;
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterColorVariation, -1), &p.record, p.palette, p.backup.data());
  auto* v = dynamic_cast<ColorVariation*>(f);
  ASSERT_NE(v, nullptr);
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    auto& dlg = dynamic_cast<FilterDialogEx&>(d);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4274));
    RECT preview{}, cell = VariationCellRect(&d, 1, 0);
    ::GetClientRect(::GetDlgItem(d.GetHandle(), 4503), &preview);
    EXPECT_EQ(preview.right, cell.right - cell.left) << "a candidate is the size of the sample";
    // Cells 1 and 2 are compared by position alone: the cyan one must lie to the left of the
    // yellow one and below it.
    const RECT yellow = VariationCellRect(&d, 0, 1), cyan = VariationCellRect(&d, 0, 2);
    EXPECT_LT(cyan.left, yellow.left);
    EXPECT_GT(cyan.top, yellow.top);
    const Colorpctldef* shown = dlg.Sample()->PreviewPicture();
    const uint8_t before = shown->pixels[3 * 2 + 1];
    ClickCell(d, 1, 0);  // brighter
    ClickCell(d, 1, 0);
    // The tables hold what is added at each level, so two clicks with the amount 32 add up to 64.
    EXPECT_EQ(64, v->table[1][100]);
    EXPECT_EQ(std::min(255, before + 64), shown->pixels[3 * 2 + 1]) << "the sample follows";
    ClickCell(d, 1, 2);  // darker
    // The darker candidate takes 32 off again, which leaves 64 - 32 = 32, here at the lowest level
    // of table 0.
    EXPECT_EQ(32, v->table[0][0]);
    ClickCell(d, 1, 1);  // the current picture is not a step
    EXPECT_EQ(32, v->table[2][255]);
    Type(d, 4279, "7");
    EXPECT_EQ(7, v->amount);
    EXPECT_EQ(32, v->table[2][255]) << "the amount changes the candidates only";
    ClickCell(d, 0, 1);  // yellower by 7
    // Yellow takes the full 7 from blue, table 0, and adds half of it, rounded down to 3, to green
    // and red: 32 becomes 25 in the first and 35 in the other two.
    EXPECT_EQ(25, v->table[0][10]);
    EXPECT_EQ(35, v->table[1][10]);
    EXPECT_EQ(35, v->table[2][10]);
    Shoot(d, "variations");
    HWND wrap = ::GetDlgItem(d.GetHandle(), 4287);
    ::SendMessageA(wrap, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    ::SendMessageA(wrap, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    // Window 4287 is the frame round the original picture, and a click in its corner takes back
    // all steps at once.
    EXPECT_EQ(0, v->table[1][100]) << "back to the unchanged picture";
    ClickCell(d, 0, 4);  // redder by 7
    ::CheckRadioButton(d.GetHandle(), 4274, 4277, 4276);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4276, 0);
    // The range follows the button number: 4276 is two above 4274, the button of range 0.
    EXPECT_EQ(2, v->range);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(7, VariationAmount);
  EXPECT_EQ(2, VariationRange);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  const uint8_t* px = p.At(10, 10);
  const uint8_t* in = p.backup.data() + (px - p.pixels.data());
  // The frame took the earlier steps back, so only the last click counts. Pixel (10, 10) had red
  // 20 and must now have 27.
  EXPECT_EQ(std::min(255, in[2] + 7), px[2]);
  DeleteFilter(f);
}

// The ink (text-coloured dots) of a label drawn with the font on the dialog's face, as rows
// of '#' and '.', cut to its own bounding box.
std::vector<std::string> LabelInk(HFONT font, const char* label) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 300;
  // A negative height stores the rows from the top down.
  bi.bmiHeader.biHeight = -60;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  // The objects replaced here are selected back before the bitmap is deleted, because GDI does not
  // delete a bitmap that is still selected into a device context.
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  RECT all{0, 0, 300, 60};
  ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  ::DrawTextA(dc, label, -1, &all, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  ::GdiFlush();
  // Only dots of exactly the text colour count as ink. Smoothed edges fall out as '.', and the
  // test reads the screenshot by the same rule.
  const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
  std::vector<std::string> rows;
  for (int y = 0; y < 60; ++y) {
    std::string row;
    for (int x = 0; x < 300; ++x) row += ::GetPixel(dc, x, y) == ink ? '#' : '.';
    rows.push_back(row);
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  // Cut to the ink.
  size_t left = std::string::npos, right = 0;
  // While top is -1 no ink has been found. An empty label therefore gives an empty result, which
  // the caller checks before using the first row.
  int top = -1, bottom = -1;
  for (int y = 0; y < 60; ++y) {
    const size_t first = rows[(size_t)y].find('#');
    if (first == std::string::npos) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    // The row is known to hold a '#', so the search from the right always finds one.
    right = std::max(right, rows[(size_t)y].rfind('#'));
  }
  std::vector<std::string> cut;
  // The test of top comes first, because without ink left still has its starting value and would
  // be past the end of the row.
  for (int y = top; top >= 0 && y <= bottom; ++y) cut.push_back(rows[(size_t)y].substr(left, right - left + 1));
  return cut;
}

// Each candidate shows its label above it, the program's strings 7140 to 7148: the ink of
// the band over every cell, right of its colour square, is the label's as the cells' font
// draws it.
TEST_F(SecondSetDialogs, VariationCellsPaintTheirLabels) {
  Picture p(200, 150, 24);
  Gradient(p);
  VariationRange = 0;
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterColorVariation, -1), &p.record, p.palette, p.backup.data());
  // The checks stop at their first failure; the dialog is closed in any case.
  const auto check = [&](RDialog& d) {
    // The labels stand in the order of the cells, since their index is passed on as the cell
    // number.
    struct Row {
      int control, id;
      std::vector<const char*> labels;
    } const rows[] = {
        {0, 4282, {"緑を強く", "黄を強く", "水色を強く", "現在の画像", "赤を強く", "青を強く", "紫を強く"}},
        {1, 4283, {"明るく", "現在の画像", "暗く"}},
    };
    // The cells' font is the label's (the system font when the dialog gives none).
    HFONT font = (HFONT)::SendMessageA(::GetDlgItem(d.GetHandle(), 4272), WM_GETFONT, 0, 0);
    if (!font) font = (HFONT)::GetStockObject(SYSTEM_FONT);
    const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
    for (const Row& row : rows) {
      HWND cells = ::GetDlgItem(d.GetHandle(), row.id);
      bool shown = false;
      const driver::Shot shot = driver::ShotShowing(d.GetHandle(), cells, 20, &shown);
      ASSERT_TRUE(shown) << row.id;
      // Cell rectangles count from the corner of their control, so the place of the control in the
      // screenshot is added to them.
      const RECT at = driver::RectInShot(d.GetHandle(), cells);
      for (size_t i = 0; i < row.labels.size(); ++i) {
        const std::vector<std::string> want = LabelInk(font, row.labels[i]);
        ASSERT_FALSE(want.empty()) << row.labels[i];
        const RECT cell = VariationCellRect(&d, row.control, (int)i);
        // The band above the cell's frame, a line high: its ink's right edge and top row.
        const int bandBottom = at.top + cell.top - 3, bandTop = bandBottom - 30;
        // Both stay at -1 until ink is seen; the first row with ink becomes the top, and the right
        // edge is the largest column found.
        int right = -1, top = -1;
        for (int y = bandTop; y < bandBottom; ++y)
          for (int x = at.left + cell.left - 3; x < at.left + cell.right + 3; ++x)
            if (shot.Pixel(x, y) == ink) {
              right = std::max(right, x);
              if (top < 0) top = y;
            }
        ASSERT_GE(right, 0) << "no label over " << row.labels[i];
        std::vector<std::string> got;
        // The colour square stands to the left of the text, so the label is lined up by its right
        // edge: with a width of 40 and the last ink at column 139 it starts at 100.
        const int width = (int)want[0].size();
        // One row more than the label is high is read, so that stray ink directly under it makes
        // the comparison fail.
        for (int y = top; y < top + (int)want.size() + 1; ++y) {
          std::string line;
          for (int x = right - width + 1; x <= right; ++x) line += shot.Pixel(x, y) == ink ? '#' : '.';
          got.push_back(line);
        }
        std::vector<std::string> wantBelow = want;
        wantBelow.push_back(std::string((size_t)width, '.'));  // nothing under the label
        EXPECT_EQ(wantBelow, got) << row.id << " cell " << i << ": " << row.labels[i];
      }
    }
    Shoot(d, "variations-labels");
  };
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    check(d);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  DeleteFilter(f);
}

TEST_F(SecondSetDialogs, VariationsOfAGreyPictureShowTheBrightnessCandidatesOnly) {
  Picture p(120, 90, 8);
  // The amount is not set here, so the check below compares with the variable and not with a
  // number: an earlier test may have left another amount in it.
  VariationRange = 0;
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterColorVariation, -1), &p.record, p.palette, p.backup.data());
  f->grey = 1;
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.GetHandle(), 4282)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.GetHandle(), 4285)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(d.GetHandle(), 4283)));
    ClickCell(d, 1, 0);
    // A single brighter click must have added one amount to the table, read here at level 50.
    EXPECT_EQ(VariationAmount, dynamic_cast<ColorVariation*>(f)->table[0][50]);
    Shoot(d, "variations-grey");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  DeleteFilter(f);
}

// ---- single colour and similar colours ----

TEST_F(SecondSetDialogs, SingleColourTakesTheClickedColourAndTheRedEyePreset) {
  Picture p(40, 30, 24);
  p.Fill(30, 200, 60);
  // The left half is outside the selection: the click 5 pixels into the view has to be ignored,
  // and the one at 30 to be taken.
  p.MaskWhere([](int x, int) { return x >= 20; });
  LastOneColorValues = OneColorValues{};
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterOneColor, -1), &p.record, p.palette, p.backup.data());
  auto* one = dynamic_cast<OneColorAdjust*>(f);
  ASSERT_NE(one, nullptr);
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    auto& dlg = dynamic_cast<FilterDialogEx&>(d);
    const RECT shown = dlg.Origin()->DisplayRect();
    HWND picker = dlg.Origin()->GetHandle();
    // The hue slider's ramp puts the chosen colour's hue at position 0, in its middle.
    auto* hue = dynamic_cast<RColorSlider*>(d.ChildWithId(4316));
    ASSERT_NE(hue, nullptr);
    // The ramp starts half a turn before the colour's hue, so hue 0 gives 180.
    EXPECT_EQ(180, hue->Hue()) << "white counts as hue 0";
    // outside the selection the click is ignored
    ::SendMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(shown.left + 5, shown.top + 5));
    EXPECT_EQ(RGB(255, 255, 255), one->values.colour);
    ::SendMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(shown.left + 30, shown.top + 5));
    EXPECT_EQ(RGB(30, 200, 60), one->values.colour);
    // For (30, 200, 60) the hue is 120 + 60 * 30 / 170, about 130.6 and rounded to 131, and 131 +
    // 180 is 311.
    EXPECT_EQ(311, hue->Hue()) << "hue 131 half a turn on";
    Type(d, 4322, "100");
    EXPECT_EQ(100, one->values.lightness);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4329, 0);  // red eye
    // The preset replaces the clicked colour and sets saturation and range as well, so the slider,
    // the values and the edit 4326 are all looked at.
    EXPECT_EQ(RGB(200, 100, 100), one->values.colour);
    EXPECT_EQ(180, hue->Hue()) << "the preset's red in the middle";
    EXPECT_EQ(-100, one->values.saturation);
    char text[8] = "";
    ::GetDlgItemTextA(d.GetHandle(), 4326, text, sizeof text);
    EXPECT_STREQ("200", text);
    Shoot(d, "single-colour");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(200, LastOneColorValues.range) << "kept for the next run";
  DeleteFilter(f);
}

// One set of seven sliders serves hue, saturation and brightness in turn, and the values are kept
// by property first and colour family second. Family 6, the greys, can be used for brightness
// alone.
TEST_F(SecondSetDialogs, SimilarColoursOpenOnSaturationAndOfferGreysOnlyForBrightness) {
  Picture p(40, 30, 24);
  Gradient(p);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterSimilarColor, -1), &p.record, p.palette, p.backup.data());
  auto* similar = dynamic_cast<SimilarColorAdjust*>(f);
  ASSERT_NE(similar, nullptr);
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4352));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 4367))) << "the colourless slider";
    // The family sliders show their hue ramps, each centred on its family, for the hue only.
    SCAColorSlider* family[7];
    for (int k = 0; k < 7; ++k) {
      family[k] = dynamic_cast<SCAColorSlider*>(d.ChildWithId(4361 + k));
      ASSERT_NE(family[k], nullptr);
      EXPECT_FALSE(family[k]->ShowsRamp()) << k;
    }
    // The families lie 60 degrees apart, and each ramp starts half a turn earlier: family 0 at
    // 180, family 3 at (180 + 180) % 360 = 0. The seventh has no hue and is left out.
    for (int k = 0; k < 6; ++k) EXPECT_EQ((k * 60 + 180) % 360, family[k]->Hue()) << k;
    ::CheckRadioButton(d.GetHandle(), 4351, 4353, 4351);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4351, 0);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(k < 6, family[k]->ShowsRamp()) << k;
    Shoot(d, "similar-colours-hue");
    // Looked at after the screenshot, because the ramp has to have been painted by then.
    EXPECT_TRUE(family[2]->HasRamp()) << "painted with its ramp";
    ::CheckRadioButton(d.GetHandle(), 4351, 4353, 4352);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4352, 0);
    EXPECT_FALSE(family[0]->ShowsRamp());
    Slide(d, 4361, -100, 4);  // red family loses its colour
    // Index 1 is saturation, the property chosen at that moment, and index 0 the first family.
    EXPECT_EQ(-100, similar->values[1][0]);
    ::CheckRadioButton(d.GetHandle(), 4351, 4353, 4353);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4353, 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 4367)));
    Type(d, 4374, "40");
    EXPECT_EQ(40, similar->values[2][6]);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 4383, 0);  // reset brightness only
    // Command 4383 clears the property being shown; the saturation entered before must come
    // through it unchanged.
    EXPECT_EQ(0, similar->values[2][6]);
    EXPECT_EQ(-100, similar->values[1][0]);
    Shoot(d, "similar-colours");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  // Pure red belongs to the first family, whose saturation is now -100, so the correction has to
  // make its channels equal.
  int32_t r = 255, g = 0, b = 0;
  similar->CorrectColour(&r, &g, &b);
  EXPECT_EQ(r, g) << "pure red lost its colour";
  DeleteFilter(f);
}

// ---- woodcut and ripples ----

TEST_F(SecondSetDialogs, WoodcutOffersThePrintKindInBlackAndWhiteOnly) {
  Picture p(60, 40, 24);
  Gradient(p);
  // Starts in black and white with kind 1 and a threshold of 128, so that changing the colour
  // choice has a kind to drop.
  LastWoodcut = WoodcutSettings{0, 1, 128};
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterWoodcut, -1), &p.record, p.palette, p.backup.data());
  auto* cut = dynamic_cast<DizaConvert*>(f);
  ASSERT_NE(cut, nullptr);
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3156));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 3161))) << "the threshold is for the set kind";
    ::CheckRadioButton(d.GetHandle(), 3153, 3154, 3154);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3154, 0);
    // Kind 1 is not offered with eight colours, so the change falls back to kind 0 and its button
    // 3155 instead of keeping a kind that cannot be used.
    EXPECT_EQ(0, cut->settings.kind) << "eight colours have no print kind";
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 3155));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 3156)));
    ::CheckRadioButton(d.GetHandle(), 3155, 3160, 3160);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, 3160, 0);
    // Button 3160 is kind 5, counted from 3155, and the threshold edit is enabled for it.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 3161)));
    Type(d, 3161, "40");
    EXPECT_EQ(40, cut->settings.threshold);
    Shoot(d, "woodcut");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(1, LastWoodcut.colour);
  EXPECT_EQ(5, LastWoodcut.kind);
  EXPECT_EQ(40, LastWoodcut.threshold);
  DeleteFilter(f);
}

TEST_F(SecondSetDialogs, RippleCentreIsClickedInTheSampleAndTheValuesAreKeptOnOk) {
  Picture p(120, 80, 24);
  Gradient(p);
  // The stored settings are given values first; the amplitude of 30 is the one OK must later
  // replace with 12.
  RippleAmplitude.Set(30);
  RippleWavelength.Set(10);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterRipple, -1), &p.record, p.palette, p.backup.data());
  auto* wave = dynamic_cast<Wave*>(f);
  ASSERT_NE(wave, nullptr);
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    auto& dlg = dynamic_cast<FilterDialog&>(d);
    // The centre starts in the middle of the picture: 120 / 2 = 60.
    EXPECT_EQ(60u, wave->cx);
    const RECT r = CenterSampleRect(dlg.Sample());
    HWND sample = ::GetDlgItem(d.GetHandle(), 4503);
    // pressed at the sample's left quarter, released past its bottom edge
    ::SendMessageA(sample, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + (r.right - r.left) / 4, r.top + 2));
    ::SendMessageA(sample, WM_LBUTTONUP, 0, MAKELPARAM(r.left + (r.right - r.left) / 4, r.bottom + 30));
    // Messages the click may have posted are dispatched here, so that the centre is read after
    // they have been handled.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    // A quarter of the sample's width stands for a quarter of the picture's: 120 / 4 = 30.
    EXPECT_EQ(30u, wave->cx);
    // The release was 30 pixels below the sample and is held at its last row. The sample has its
    // own scale, so that row may stand for 78 or for 79 of the 80 rows.
    EXPECT_GE(wave->cy, 78u) << "the last row of the sample is the picture's edge";
    Type(d, 2082, "12");
    EXPECT_EQ(12, wave->amplitude);
    Shoot(d, "ripple");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(12, RippleAmplitude.Get());
  DeleteFilter(f);
}

TEST_F(SecondSetDialogs, CrossTakesItsShapeRangeAndAngleAndKeepsThemOnOk) {
  Picture p(80, 60, 24);
  Gradient(p);
  LastCross = CrossSettings{};
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterCross, -1), &p.record, p.palette, p.backup.data());
  auto* cross = dynamic_cast<Cross*>(f);
  ASSERT_NE(cross, nullptr);
  const int32_t result = RunWithSteps(f, [&](RDialog& d) {
    char text[8] = "";
    ::GetDlgItemTextA(d.GetHandle(), 4397, text, sizeof text);
    // A threshold of 230 is therefore shown as 26, and a larger range on screen means a lower
    // threshold.
    EXPECT_STREQ("26", text) << "the range is shown as 256 - threshold";
    HWND shape = ::GetDlgItem(d.GetHandle(), 4406);
    EXPECT_EQ(1, ::SendMessageA(shape, CB_GETCURSEL, 0, 0));
    ::SendMessageA(shape, CB_SETCURSEL, 3, 0);
    ::SendMessageA(d.GetHandle(), WM_COMMAND, MAKEWPARAM(4406, CBN_SELCHANGE), (LPARAM)shape);
    // Entry 3 of the list stands for shape 4, so the entry number cannot be stored as it is.
    EXPECT_EQ(4, cross->settings.shape);
    Slide(d, 4399, 100, 4);
    // The slider uses the same reversal as the edit: 256 - 100 = 156.
    EXPECT_EQ(156, cross->settings.threshold);
    Type(d, 4401, "30");
    EXPECT_EQ(30, cross->settings.angle);
    auto* dial = dynamic_cast<RAngleControl*>(d.ChildWithId(4400));
    ASSERT_NE(nullptr, dial) << "the angle dial";
    EXPECT_EQ(30, dial->GetAngle()) << "the dial follows the edit";
    // A drag on the dial to straight up: 90 degrees, in the edit and the settings.
    HWND h = dial->GetHandle();
    // Half a radius straight above the centre, well inside the dial; y grows downwards, so the
    // radius is subtracted.
    const POINT up{dial->Dial().centreX, dial->Dial().centreY - dial->Dial().radius / 2};
    ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(up.x, up.y));
    ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
    ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    EXPECT_EQ(90, cross->settings.angle);
    EXPECT_EQ(90, (int)::GetDlgItemInt(d.GetHandle(), 4401, nullptr, FALSE));
    // An angle typed while the dial is held down leaves the dial to the drag.
    ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(up.x, up.y));
    // The rule checked next applies only during a drag, so the test stops here if the press did
    // not start one.
    ASSERT_TRUE(dial->Dragging());
    Type(d, 4401, "45");
    EXPECT_EQ(90, dial->GetAngle()) << "the drag keeps the dial";
    ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    Shoot(d, "cross");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(4, LastCross.shape);
  EXPECT_EQ(156, LastCross.threshold);
  DeleteFilter(f);
}

}  // namespace

// The colour and gradation swatch buttons on a dialog, as their faces show on the screen,
// and the owner-drawn button they draw through.
#include <gtest/gtest.h>

#include <functional>

#include "framework/RDialog.h"
#include "platform/testing/ProgramDriver.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/controls/GradationBtn.h"
#include "rtx/filters/dialogs/OneColorBtn.h"

namespace {

class SwatchDialog : public RDialog {
 public:
  // The steps run at the end of SetupWindow, when the dialog has a handle for a timer but is not
  // yet on the screen; anything that reads pixels therefore goes through WhenShown.
  explicit SwatchDialog(std::function<void(SwatchDialog&)> steps) : RDialog(nullptr, 9003), steps_(std::move(steps)) {
    colour = new OneColorBtn(this, 310);
    gradation = new GradationBtn(this, 311);
    plain = new RButton(this, 312);
  }
  void SetupWindow() override {
    RDialog::SetupWindow();
    steps_(*this);
  }
  // The colour at the middle of a control as it shows now.
  COLORREF Middle(TWindow* control) {
    ::RedrawWindow(control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // RDW_UPDATENOW has painted the control before the shot is taken, so a test may write a field
    // such as Color and read the result without invalidating anything itself.
    const driver::Shot shot = driver::Shot::OfWindow(GetHandle());
    const RECT r = driver::RectInShot(GetHandle(), control->GetHandle());
    return shot.Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Like Middle, but x and y count from the control's own top left corner, for faces that differ
  // from place to place.
  COLORREF At(TWindow* control, int x, int y) {
    ::RedrawWindow(control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const driver::Shot shot = driver::Shot::OfWindow(GetHandle());
    const RECT r = driver::RectInShot(GetHandle(), control->GetHandle());
    return shot.Pixel(r.left + x, r.top + y);
  }
  OneColorBtn* colour;
  GradationBtn* gradation;
  RButton* plain;
  std::function<void(SwatchDialog&)> steps_;
};

// A timer procedure receives no pointer of the caller's, so the pending checks wait in this
// global; only one dialog can be waiting at a time.
std::function<void()> gShown;
void CALLBACK ShownTimer(HWND h, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(h, id);
  // Moved to a local before the call, so the running closure does not depend on gShown staying
  // unchanged.
  auto shown = std::move(gShown);
  if (shown) shown();
}
// Runs the checks once the dialog shows, then closes it.
void WhenShown(SwatchDialog& d, std::function<void()> checks) {
  // The checks are held by copy because the steps have returned by the time the timer fires. A
  // failed ASSERT leaves only the checks, so the closing message is still posted and Execute
  // returns.
  gShown = [&d, checks] {
    checks();
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  };
  ::SetTimer(d.GetHandle(), 78, 150, ShownTimer);
}

GradationDef BlackToWhite() {
  GradationDef g{};
  g.stopWord = 2;
  g.colours[0] = 0x000000;
  g.colours[1] = 0xFFFFFF;
  g.positions[0] = 0;
  g.positions[1] = 100;
  return g;
}

TEST(SwatchButtons, OneColourFollowsThePictureKindAndItsPalette) {
  vdatadef eightBit{};
  eightBit.bits = 8;
  PalletDef entries[256]{};
  // Entry 7 alone is coloured, with red 10, green 200 and blue 30; the other entries are zero, so
  // a wrong index would show black.
  entries[7] = PalletDef{7, 10, 200, 30};
  SwatchDialog d([&](SwatchDialog& dlg) {
    WhenShown(dlg, [&] {
      dlg.colour->Color = 0x0000FF;  // program order: blue in the low byte
      gCurrentPicture = nullptr;
      EXPECT_EQ(RGB(0, 0, 255), dlg.Middle(dlg.colour)) << "a 24-bit document: a colour";
      gCurrentPicture = &eightBit;
      dlg.colour->Color = 0;
      EXPECT_EQ(RGB(0, 0, 0), dlg.Middle(dlg.colour)) << "an 8-bit document: palette index 0";
      // Without a current picture again, the colour expected below can come only from the button's
      // own palette.
      gCurrentPicture = nullptr;
      dlg.colour->SetPalette(entries);
      const HPALETTE first = dlg.colour->Palette();
      ASSERT_NE(nullptr, first);
      dlg.colour->SetPalette(entries);
      // GetObjectType gives 0 for a handle that is no longer a GDI object. Nothing is painted
      // between the two SetPalette calls, so the first palette is not selected anywhere when it is
      // replaced.
      EXPECT_EQ(0u, (unsigned)::GetObjectType(first)) << "the first palette is deleted";
      EXPECT_NE(0u, (unsigned)::GetObjectType(dlg.colour->Palette()));
      dlg.colour->Color = 7;
      EXPECT_EQ(RGB(10, 200, 30), dlg.Middle(dlg.colour)) << "with a palette: its entry";
    });
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
  // The global pointed to the local eightBit during the checks and must not keep that address
  // after the test.
  gCurrentPicture = nullptr;
}

TEST(SwatchButtons, GradationRendersBothWaysAtEitherDepth) {
  const GradationDef g = BlackToWhite();
  SwatchDialog d([&](SwatchDialog& dlg) {
    WhenShown(dlg, [&] {
      const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
      EXPECT_EQ(face, dlg.Middle(dlg.gradation)) << "never rendered: only the frame";
      RenderGradationSwatch(dlg.gradation, g);
      const Colorpctldef& s = dlg.gradation->Swatch;
      RECT w{};
      ::GetWindowRect(dlg.gradation->GetHandle(), &w);
      EXPECT_EQ((uint32_t)(w.right - w.left), s.width);
      EXPECT_EQ(24, s.bits);
      // Rows of three bytes a pixel are rounded up to a multiple of four: a width of 50 gives 150
      // bytes, stored as 152.
      EXPECT_EQ((int32_t)((3 * s.width + 3) & ~3u), s.rowBytes);
      // Both samples lie a few pixels in from the ends, past the frame, so the shades are held to
      // bounds and not to exact black and white.
      const COLORREF left = dlg.At(dlg.gradation, 3, 10);
      const COLORREF right = dlg.At(dlg.gradation, (int)s.width - 6, 10);
      EXPECT_LT(GetRValue(left), 40);
      EXPECT_GT(GetRValue(right), 215);
      dlg.gradation->Reverse = 1;
      // The swatch is a stored picture, so it is rendered anew after each change of Reverse.
      RenderGradationSwatch(dlg.gradation, g);
      EXPECT_GT(GetRValue(dlg.At(dlg.gradation, 3, 10)), 215) << "reversed";
      dlg.gradation->Reverse = 0;
      RenderGradationSwatch(dlg.gradation, g);
      EXPECT_EQ(left, dlg.At(dlg.gradation, 3, 10)) << "and back";
    });
  });
  EXPECT_EQ(IDCANCEL, d.Execute());

  SwatchDialog grey([&](SwatchDialog& dlg) {
    // Chosen before the first rendering, which then yields one byte a pixel in place of three.
    dlg.gradation->UseGreyPalette();
    WhenShown(dlg, [&] {
      RenderGradationSwatch(dlg.gradation, g);
      const Colorpctldef& s = dlg.gradation->Swatch;
      EXPECT_EQ(8, s.bits);
      EXPECT_EQ((int32_t)((s.width + 3) & ~3u), s.rowBytes);
      // The ramp starts at entry 0, black. For a swatch 50 wide the last column takes entry 49 *
      // 200 / 50 = 196, and its grey is 196 * 255 / 199 = 251 in whole numbers.
      EXPECT_EQ(0, s.pixels[0]);
      // Column x shows ramp entry x * 200 / width of the 200: the last column falls short
      // of the last entry.
      EXPECT_EQ((s.width - 1) * 200 / s.width * 255 / 199, s.pixels[s.width - 1]);
      const COLORREF right = dlg.At(dlg.gradation, (int)s.width - 6, 10);
      EXPECT_GT(GetGValue(right), 215);
    });
  });
  EXPECT_EQ(IDCANCEL, grey.Execute());
}

TEST(SwatchButtons, TwoStateButtonIsDrawnPressedInWhileLatched) {
  SwatchDialog d([&](SwatchDialog& dlg) {
    WhenShown(dlg, [&] {
      // Pixel (0, 0) belongs to the button's edge, whose colour tells raised from pressed in.
      EXPECT_EQ(RGB(255, 255, 255), dlg.At(dlg.plain, 0, 0)) << "raised: top and left white";
      dlg.plain->flags |= kButtonTwoState;
      dlg.plain->SetLatched(true);
      EXPECT_EQ(RGB(0, 0, 0), dlg.At(dlg.plain, 0, 0)) << "latched: pressed in";
      // The two-state flag stays set, so the return to white comes from the latch alone.
      dlg.plain->SetLatched(false);
      EXPECT_EQ(RGB(255, 255, 255), dlg.At(dlg.plain, 0, 0));
    });
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
}

}  // namespace

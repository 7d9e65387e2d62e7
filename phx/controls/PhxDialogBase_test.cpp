// The dialog base: dialogs are made from a copy of their template whose font is scaled to
// the screen and whose centring follows the options; a missing template makes no window;
// an exception out of a modal run cancels the dialog and goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/DialogTemplate.h"
#include "phx/controls/PhxDialogBase.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

namespace {

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

// The character height of the font a dialog was made with.
int DialogFontHeight(HWND dialog) {
  // A window that uses the system font answers null, hence the stock font as fallback.
  HFONT font = (HFONT)::SendMessageA(dialog, WM_GETFONT, 0, 0);
  LOGFONTA lf{};
  ::GetObjectA(font ? font : GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  return lf.lfHeight;
}

// A negative LOGFONT height means character height without internal leading: 9 points at 96 dpi
// give -12.
int PointsToHeight(int points) { return -MulDiv(points, ScreenDpi(), 72); }

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { ctltest::App(); }
  void TearDown() override { ctltest::Pump(); }
};

TEST(DialogTemplateFont, PointSizeFromScreenResolution) {
  // The sizes keep the text about 15 pixels high: 9 points at 120 dpi are 15 pixels, 8 points at
  // 144 dpi are 16. A resolution of zero must give zero.
  const struct { int dpi, points; } cases[] = {
      {96, 11}, {120, 9}, {72, 15}, {144, 8}, {100, 11}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(DialogTemplate::PointSizeFor(c.dpi), c.points) << c.dpi;
}

TEST_F(Dialogs, TemplateCopyFindsThePointSizeInBothLayouts) {
  // Template 100 uses the plain layout and 102 the extended one, whose fields lie at other
  // offsets; both start at 9 points.
  for (int id : {100, 102}) {
    DialogTemplate t(id);
    EXPECT_EQ(t.IsExtended(), id == 102);
    ASSERT_TRUE(t.HasFont()) << id;
    EXPECT_EQ(t.PointSize(), 9) << id;
    t.ScaleFontToScreen();
    EXPECT_EQ(t.PointSize(), DialogTemplate::PointSizeFor(ScreenDpi())) << id;
    // Finding the caption bit after the scaling shows that the style is still read from the right
    // place in either layout.
    EXPECT_TRUE(t.Style() & WS_CAPTION) << id;
  }
}

TEST_F(Dialogs, TemplateWithoutFontChangesOnlyItsCentring) {
  DWORD size = 0;
  const auto* resource =
      reinterpret_cast<const unsigned char*>(GetDefaultModule()->LoadDialogTemplate(101, &size));
  ASSERT_NE(resource, nullptr);
  DialogTemplate t(101);
  EXPECT_FALSE(t.HasFont());
  // Scaling has no font to change here and must leave the copy alone.
  t.ScaleFontToScreen();
  t.SetStyle(PhxDialogBase::CentredStyle(t.Style(), PhxDialogBase::kCentre));
  // Equal sizes are asserted first, because the comparison below would otherwise read past the
  // shorter block.
  ASSERT_EQ(t.Size(), size);
  const auto* copy = reinterpret_cast<const unsigned char*>(t.Get());
  // In the plain layout the style fills the first four bytes, so the comparison starts behind it
  // and the style is checked separately.
  EXPECT_EQ(0, std::memcmp(copy + 4, resource + 4, size - 4));
  DWORD style;
  std::memcpy(&style, copy, 4);
  EXPECT_EQ(style & (DS_CENTER | DS_CENTERMOUSE), (DWORD)DS_CENTER);
}

// Starting from a style with both bits shows that the losing bit is removed, not merely that the
// wanted one is set. The function is static, so no window is needed.
TEST(DialogCentring, OptionsDecideTheStyle) {
  const DWORD plain = WS_POPUP, both = WS_POPUP | DS_CENTER | DS_CENTERMOUSE;
  const struct { DWORD style; unsigned options; DWORD want; } cases[] = {
      {plain, 0, plain},
      {both, 0, both},  // neither option: the template's own pair stays
      {plain, PhxDialogBase::kCentre, plain | DS_CENTER},
      {both, PhxDialogBase::kCentre, plain | DS_CENTER},
      {plain, PhxDialogBase::kCentreOnPointer, plain | DS_CENTERMOUSE},
      {both, PhxDialogBase::kCentreOnPointer, plain | DS_CENTERMOUSE},
      {plain, PhxDialogBase::kCentre | PhxDialogBase::kCentreOnPointer, plain | DS_CENTER},
      {plain, PhxDialogBase::kKeepFontSize | PhxDialogBase::kOwnPosition, plain},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PhxDialogBase::CentredStyle(c.style, c.options), c.want) << std::hex << c.options;
}

TEST_F(Dialogs, ScaledFontUnlessKept) {
  PhxDialogBase scaled(100);
  EXPECT_EQ(scaled.Options(), PhxDialogBase::kCentreOnPointer);  // the default
  scaled.Create();
  // The expected height is worked out from the real screen resolution, so the test holds on any
  // display.
  EXPECT_EQ(DialogFontHeight(scaled.GetHandle()),
            PointsToHeight(DialogTemplate::PointSizeFor(ScreenDpi())));
  PhxDialogBase kept(100);
  // This replaces the whole option word, so the default centring on the pointer is gone as well.
  kept.SetOptions(PhxDialogBase::kKeepFontSize);
  kept.Create();
  EXPECT_EQ(DialogFontHeight(kept.GetHandle()), PointsToHeight(9));
  // The options are back after the set-up.
  EXPECT_EQ(kept.Options(), PhxDialogBase::kKeepFontSize);
}

// Without centring bits the template's coordinates place the dialog's client area, and
// nothing moves it afterwards; centred, it stands in the middle of the work area.
TEST_F(Dialogs, PlacedByTemplateOrCentred) {
  PhxDialogBase still(100);
  still.SetOptions(0);
  still.Create();
  // The pair is the template's position in dialog units. MapDialogRect converts it with this
  // dialog's own font, so the expected pixels follow the scaling.
  RECT units{10, 12, 0, 0};
  ::MapDialogRect(still.GetHandle(), &units);
  POINT origin{0, 0};
  ::ClientToScreen(still.GetHandle(), &origin);
  EXPECT_EQ(origin.x, units.left);
  EXPECT_EQ(origin.y, units.top);

  PhxDialogBase centred(100);
  centred.SetOptions(PhxDialogBase::kCentre);
  centred.Create();
  RECT area, cr;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  ::GetWindowRect(centred.GetHandle(), &cr);
  // Centres are compared in whole pixels, and a difference of up to two is allowed for rounding.
  EXPECT_NEAR((cr.left + cr.right) / 2, (area.left + area.right) / 2, 2);
  EXPECT_NEAR((cr.top + cr.bottom) / 2, (area.top + area.bottom) / 2, 2);
}

TEST_F(Dialogs, MissingTemplateThrowsAndMakesNoWindow) {
  // The count of dialogs is compared before and after, which would reveal a window left behind
  // although the object holds no handle.
  const size_t before = ctltest::ThreadDialogs().size();
  PhxDialogBase missing(999);
  // A plain try block is used because the exception's resource id is checked too.
  try {
    missing.Create();
    FAIL() << "no exception";
  } catch (const TXOwl& x) {
    EXPECT_EQ(x.GetResId(), (UINT)IDS_CLASSLIB_INTERNAL);
  }
  EXPECT_EQ(missing.GetHandle(), nullptr);
  EXPECT_EQ(ctltest::ThreadDialogs().size(), before);
  // The modal route prepares its template in DoExecute, so it is tried separately.
  PhxDialogBase modal(999);
  EXPECT_THROW(modal.Execute(), TXOwl);
}

// Raises an exception from a command handler and counts the cancels, passing each on to the base
// so that the dialog really closes.
class ThrowingDialog : public PhxDialogBase {
 public:
  ThrowingDialog() : PhxDialogBase(100) {}
  void CmThrow() { throw std::runtime_error("broken"); }
  void CmCancel() override {
    ++cancels;
    PhxDialogBase::CmCancel();
  }
  int cancels = 0;
  DECLARE_RESPONSE_TABLE(ThrowingDialog);
};
DEFINE_RESPONSE_TABLE1(ThrowingDialog, PhxDialogBase)
  EV_COMMAND(101, CmThrow),
END_RESPONSE_TABLE;

TEST_F(Dialogs, ExceptionInModalRunCancelsAndGoesOn) {
  ThrowingDialog d;
  bool threw = false;
  // The command is posted, not sent, so the handler runs from the dialog's own message loop and
  // its exception has to come out through Execute.
  const bool showed = ctltest::WhileModal(
      [&] {
        try {
          d.Execute();
        } catch (const std::runtime_error&) {
          threw = true;
        }
      },
      [](HWND h) { ::PostMessageA(h, WM_COMMAND, 101, 0); });
  EXPECT_TRUE(showed);
  EXPECT_TRUE(threw);
  // At least one cancel is asked for; the exact number is left open.
  EXPECT_GE(d.cancels, 1);
  EXPECT_EQ(d.GetHandle(), nullptr);
  EXPECT_TRUE(ctltest::ThreadDialogs().empty());
}

class PaletteDialog : public PhxDialogBase {
 public:
  PaletteDialog() : PhxDialogBase(100) {}
  // The dialog's unique_ptr takes over the new palette, so nothing here deletes it.
  TPalette* CreatePalette() override {
    PALETTEENTRY e[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    return new TPalette(e, 2);
  }
};

TEST_F(Dialogs, OwnPaletteRealisedOnRequest) {
  PaletteDialog withPalette;
  withPalette.Create();
  ASSERT_NE(withPalette.Palette(), nullptr);
  EXPECT_EQ(withPalette.Palette()->GetNumEntries(), 2);
  EXPECT_EQ(::SendMessageA(withPalette.GetHandle(), WM_QUERYNEWPALETTE, 0, 0), TRUE);
  // Another window's change is answered without trouble; the dialog's own is ignored.
  ::SendMessageA(withPalette.GetHandle(), WM_PALETTECHANGED, (WPARAM)::GetDesktopWindow(), 0);
  ::SendMessageA(withPalette.GetHandle(), WM_PALETTECHANGED, (WPARAM)withPalette.GetHandle(), 0);
  PhxDialogBase without(100);
  without.Create();
  EXPECT_EQ(without.Palette(), nullptr);
  // Without a palette the request falls through to default processing, which answers FALSE.
  EXPECT_EQ(::SendMessageA(without.GetHandle(), WM_QUERYNEWPALETTE, 0, 0), FALSE);
}

// Destroying the dialog while the input method is open ends the composition but leaves the
// input method open.
TEST_F(Dialogs, InputMethodStaysOpenAfterDestroy) {
  PhxDialogBase d(100);
  d.Create();
  HIMC imc = ImmGetContext(d.GetHandle());
  if (!imc) GTEST_SKIP() << "no input-method context here";
  ImmSetOpenStatus(imc, TRUE);
  // The context is given back before the dialog goes, since Destroy fetches its own.
  ImmReleaseContext(d.GetHandle(), imc);
  d.Destroy(IDCANCEL);
  EXPECT_EQ(d.GetHandle(), nullptr);
  // The first window is gone, so the state is read through a new one; windows of a thread share
  // its default input context.
  PhxDialogBase next(100);
  next.Create();
  HIMC after = ImmGetContext(next.GetHandle());
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(ImmGetOpenStatus(after));
  ImmReleaseContext(next.GetHandle(), after);
}

}  // namespace

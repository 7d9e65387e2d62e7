// Dialogs keep their designed pixel size and are placed by their placement byte where the
// host says; they tell the host of the first opening and the last closing; resizable
// dialogs keep two thirds of their size as minimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/DialogGeometry.h"
#include "framework/FrameworkIds.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/RDialog.h"
#include "framework/RDialogTestFixture.h"
#include "framework/SzDialog.h"

// What the build under test does where the builds differ (framework/album or
// framework/retouch).
#include "FrameworkTestBuild.h"

namespace {

RECT ChildRect(HWND dialog, int id) {
  RECT r;
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  return r;
}

TEST_F(Dialogs, TemplateIsRescaledByBaseUnits) {
  RDialog fixed(app->GetMainWindow(), kDialogId);
  fixed.SetPlacementByte(kFixedLayout);
  fixed.Create();
  RDialog scaled(app->GetMainWindow(), kDialogId);
  scaled.Create();
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(units), by = HIWORD(units);
  for (int id : {101, 102, 103, 2}) {
    const RECT before = ChildRect(fixed.GetHandle(), id);
    const RECT want = ScaleTemplateRect(before, bx, by);
    const RECT got = ChildRect(scaled.GetHandle(), id);
    EXPECT_EQ(want.left, got.left) << id;
    EXPECT_EQ(want.top, got.top) << id;
    EXPECT_EQ(want.right - want.left + 1, got.right - got.left) << id;
    if (id != 103) {
      EXPECT_EQ(want.bottom - want.top + 1, got.bottom - got.top) << id;
    }
  }
  // The one-pixel line stays visible: exactly two pixels wide.
  const RECT line = ChildRect(scaled.GetHandle(), 101);
  EXPECT_EQ(2, line.right - line.left);
  // Every child has the host's dialog font.
  ASSERT_NE(nullptr, fwtest::Host().dialogFont);
  for (int id : {101, 102, 103, 2}) {
    EXPECT_EQ((WPARAM)fwtest::Host().dialogFont,
              (WPARAM)::SendDlgItemMessageA(scaled.GetHandle(), id, WM_GETFONT, 0, 0))
        << id;
  }
}

TEST_F(Dialogs, DialogSizeRescaled) {
  RDialog fixed(app->GetMainWindow(), kDialogId);
  fixed.SetPlacementByte(kFixedLayout);
  fixed.Create();
  RDialog scaled(app->GetMainWindow(), kDialogId);
  scaled.Create();
  RECT wr, cr, sr;
  ::GetWindowRect(fixed.GetHandle(), &wr);
  ::GetClientRect(fixed.GetHandle(), &cr);
  ::GetWindowRect(scaled.GetHandle(), &sr);
  const LONG units = GetDialogBaseUnits();
  const SIZE want = ScaleDialogSize(wr.right - wr.left, wr.bottom - wr.top, cr, LOWORD(units),
                                    HIWORD(units));
  EXPECT_EQ(want.cx, sr.right - sr.left);
  EXPECT_EQ(want.cy, sr.bottom - sr.top);
}

// Each placement byte hands its code (or the stored position) to the host, and the dialog
// stands where the host puts it; the album build passes the corner bit over, and its dialog
// stays where the platform put it.
TEST_F(Dialogs, PlacedWhereTheHostSaysForEachCode) {
  struct Case {
    unsigned placement;
    int code;
    POINT at;
  };
  const Case kCases[] = {{kPlaceCursor, 0x20000000, {11, 12}},
                         {kPlaceCentre, 0x40000000, {21, 22}},
                         {kPlaceCorner, 0x4000000, {31, 32}},
                         {kPlaceStored, 5000, {600, 40}}};
  for (const Case& c : kCases) {
    if (c.placement == kPlaceCorner && !fwtest::build::kDialogPlacesInCorner) {
      RDialog d(app->GetMainWindow(), kDialogId);
      d.SetPlacementByte(c.placement);
      fwtest::Host().calls.clear();
      d.Create();
      EXPECT_EQ(0, std::count_if(fwtest::Host().calls.begin(), fwtest::Host().calls.end(),
                                 [](const std::string& call) { return call.rfind("place ", 0) == 0; }));
      continue;
    }
    RDialog d(app->GetMainWindow(), kDialogId);
    d.SetPlacementByte(c.placement);
    d.Attr.X = 5000;  // stored position: far right, pulled back inside
    d.Attr.Y = 40;
    fwtest::Host().calls.clear();
    d.Create();
    RECT r;
    ::GetWindowRect(d.GetHandle(), &r);
    EXPECT_EQ(c.at.x, r.left) << c.placement;
    EXPECT_EQ(c.at.y, r.top) << c.placement;
    const std::string asked = "place " + std::to_string(c.code);
    EXPECT_EQ(1, std::count(fwtest::Host().calls.begin(), fwtest::Host().calls.end(), asked))
        << c.placement;
  }
}

TEST_F(Dialogs, OpenStackAndCount) {
  EXPECT_EQ(0, RDialog::OpenDialogCount());
  {
    RDialog a(app->GetMainWindow(), kDialogId);
    RDialog b(app->GetMainWindow(), kDialogId);
    EXPECT_EQ(2, RDialog::OpenDialogCount());
    EXPECT_EQ(&b, RDialog::TopDialog());
  }
  EXPECT_EQ(0, RDialog::OpenDialogCount());
  EXPECT_EQ(nullptr, RDialog::TopDialog());
}

TEST_F(Dialogs, ComboListsGrow) {
  RDialog d(app->GetMainWindow(), kDialogId);
  d.Create();
  HWND combo = ::GetDlgItem(d.GetHandle(), 103);
  for (const char* s : {"一", "二", "三"}) ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)s);
  RECT before;
  ::GetWindowRect(combo, &before);
  fwtest::Host().calls.clear();
  d.FitComboLists();
  EXPECT_EQ(std::vector<std::string>{"fit combo lists"}, fwtest::Host().calls);
  RECT after;
  ::GetWindowRect(combo, &after);
  EXPECT_EQ(before.right - before.left + 1, after.right - after.left);
}

class GrowDialog : public SzDialog {
 public:
  GrowDialog(TWindow* parent, bool bar) : SzDialog(kDialogId, parent, bar) {}
  void OnResized(int dw, int dh) override {
    ++calls;
    lastW = dw;
    lastH = dh;
  }
  int calls = 0, lastW = 0, lastH = 0;
};

TEST_F(Dialogs, ResizableKeepsTwoThirdsMinimum) {
  GrowDialog d(app->GetMainWindow(), true);
  d.Create();
  RECT r;
  ::GetWindowRect(d.GetHandle(), &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  EXPECT_EQ(w * 2 / 3, d.MinimumWidth());
  EXPECT_EQ(h * 2 / 3, d.MinimumHeight());
  MINMAXINFO mmi{};
  ::SendMessageA(d.GetHandle(), WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(w * 2 / 3, mmi.ptMinTrackSize.x);
  EXPECT_EQ(h * 2 / 3, mmi.ptMinTrackSize.y);
  if (fwtest::build::kDialogTracksToScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), mmi.ptMaxTrackSize.x);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), mmi.ptMaxTrackSize.y);
  }
  // Two size changes, each measured against the one before.
  ::SetWindowPos(d.GetHandle(), nullptr, 0, 0, w + 40, h + 10, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(40, d.lastW);
  EXPECT_EQ(10, d.lastH);
  ::SetWindowPos(d.GetHandle(), nullptr, 0, 0, w + 30, h + 30, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(-10, d.lastW);
  EXPECT_EQ(20, d.lastH);
  EXPECT_EQ(2, d.calls);
  // The status bar lies along the bottom, as wide as the client area.
  ASSERT_NE(nullptr, d.StatusBar());
  RECT cr, br;
  ::GetClientRect(d.GetHandle(), &cr);
  ::GetWindowRect(d.StatusBar(), &br);
  ::MapWindowPoints(nullptr, d.GetHandle(), (POINT*)&br, 2);
  EXPECT_EQ(cr.bottom, br.bottom);
  EXPECT_EQ(cr.right, br.right - br.left);
}

TEST_F(Dialogs, SizeBeforeSetupOnlyNoted) {
  GrowDialog d(app->GetMainWindow(), false);
  // Size messages during creation reach the dialog before its set-up ends.
  d.Create();
  EXPECT_EQ(0, d.calls);
  EXPECT_EQ(nullptr, d.StatusBar());
}

// The host hears of the first dialog opening and of the last one closing, in pairs.
TEST_F(Dialogs, HostHearsFirstOpeningAndLastClosing) {
  fwtest::Host().calls.clear();
  {
    RDialog a(app->GetMainWindow(), kDialogId);
    {
      RDialog b(app->GetMainWindow(), kDialogId);
    }
  }
  const std::vector<std::string> want = {"opening 1", "opening 0", "closed 0", "closed 1"};
  EXPECT_EQ(want, fwtest::Host().calls);
}

// The help button, F1 and the context menu ask the host's help; a topic shown by the button
// is closed with the dialog.
TEST_F(Dialogs, HelpGoesToTheHost) {
  {
    RDialog d(app->GetMainWindow(), kDialogId);
    d.Create();
    fwtest::Host().calls.clear();
    ::SendMessageA(d.GetHandle(), WM_COMMAND, kCmdDialogHelp, 0);
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = 102;
    info.hItemHandle = ::GetDlgItem(d.GetHandle(), 102);
    ::SendMessageA(d.GetHandle(), WM_HELP, 0, (LPARAM)&info);
    const std::vector<std::string> want = {"help 100 2", "help 102 3"};
    EXPECT_EQ(want, fwtest::Host().calls);
    fwtest::Host().calls.clear();
  }
  EXPECT_EQ(std::vector<std::string>({"closed 1", "help 0 0"}), fwtest::Host().calls);
}

// The dialog manager makes its controls without parent notification; a dialog that
// cancels on a right click gives it back to them so that a press on any control reaches it.
TEST_F(Dialogs, RightClickCancellingDialogHearsItsTemplateControls) {
  const unsigned kPlacements[] = {kPlaceCentre | kCancelOnRightClick, kPlaceCentre};
  for (unsigned placement : kPlacements) {
    RDialog d(app->GetMainWindow(), kDialogId);
    d.SetPlacementByte(placement);
    d.Create();
    const bool cancelling = (placement & kCancelOnRightClick) != 0;
    for (int id : {101, 102, 103, 2}) {
      HWND child = ::GetDlgItem(d.GetHandle(), id);
      ASSERT_TRUE(child);
      EXPECT_EQ(!cancelling, (::GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY) != 0)
          << placement << " " << id;
    }
  }
}

}  // namespace

// The retouch build's dialogs: one-shot colours, the OLE server blocked while a dialog is
// open, and cancelling on a right click.
#include <gtest/gtest.h>

#include "framework/FrameworkTestSupport.h"
#include "framework/RDialog.h"
#include "framework/RDialogTestFixture.h"

namespace {

// In the one-shot mode controls are white on dark grey; edit fields keep their colours.
TEST_F(Dialogs, OneShotColours) {
  fwtest::Host().oneShot = true;
  {
    RDialog d(app->GetMainWindow(), kDialogId);
    d.Create();
    HDC dc = ::GetDC(d.GetHandle());
    HWND text = ::GetDlgItem(d.GetHandle(), 101);
    const LRESULT brush = ::SendMessageA(d.GetHandle(), WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)text);
    EXPECT_NE(0, brush);
    EXPECT_EQ(RGB(255, 255, 255), ::GetTextColor(dc));
    LOGBRUSH lb{};
    ::GetObjectA((HBRUSH)brush, sizeof lb, &lb);
    EXPECT_EQ(fwtest::Host().OneShotBackground(), lb.lbColor);
    const LRESULT edit = ::SendMessageA(d.GetHandle(), WM_CTLCOLOREDIT, (WPARAM)dc,
                                        (LPARAM)::GetDlgItem(d.GetHandle(), 102));
    EXPECT_NE(brush, edit);
    EXPECT_NE(RGB(255, 255, 255), ::GetTextColor(dc));
    ::ReleaseDC(d.GetHandle(), dc);
  }
  fwtest::Host().oneShot = false;
}

// Every open dialog holds the OLE server blocked.
class BlockingAppl : public fwtest::TestAppl {
 public:
  void FakeServer(ole1::LHServer h) { server_ = h; }
};

TEST(DialogOle, DialogBlocksTheServer) {
  BlockingAppl app;
  app.FakeServer(0x55);
  {
    RDialog d(nullptr, kDialogId);
    EXPECT_EQ(1, app.BlockCount());
  }
  EXPECT_EQ(0, app.BlockCount());
  app.FakeServer(0);
}

// A right-button press on a child cancels a dialog that asks for it.
TEST_F(Dialogs, RightClickCancels) {
  struct Cancelling : RDialog {
    using RDialog::RDialog;
    void CmCancel() override { ++cancels; }
    int cancels = 0;
  } d(app->GetMainWindow(), kDialogId);
  d.SetPlacementByte(kPlaceCursor | kCancelOnRightClick);
  d.Create();
  ::SendMessageA(d.GetHandle(), WM_PARENTNOTIFY, WM_RBUTTONDOWN, MAKELPARAM(5, 5));
  EXPECT_EQ(1, d.cancels);
  ::SendMessageA(d.GetHandle(), WM_USER + 3, 0, 0);
  EXPECT_EQ(2, d.cancels);
}

}  // namespace

// The set-up progress window: percentages, shortened texts, the input lock for its life,
// and no window left behind when making it fails.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <new>
#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/SetupProgress.h"
#include "platform/classlib/TApplication.h"
#include "platform/testing/FailingAllocation.h"

namespace {

// The application object is fetched before each test, and leftover messages are handled after it.
class SetupProgress : public ::testing::Test {
 protected:
  void SetUp() override { ctltest::App(); }
  void TearDown() override { ctltest::Pump(); }
};

// 1 of 3 and 2 of 3 show rounding to the nearest whole, 33 and 67; the totals 0 and -4 must give 0
// without a division.
TEST(SetupProgressGauge, Percentages) {
  const struct { int done, total, percent; } cases[] = {
      {3, 0, 0}, {7, 5, 100}, {-1, 5, 0}, {1, 3, 33}, {2, 3, 67}, {5, 5, 100}, {0, -4, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(PhxIndDialog::PercentOf(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST_F(SetupProgress, WindowShowsTextAndGaugeUnderTheInputLock) {
  EXPECT_FALSE(PhxInputLock::IsLocked());
  {
    PhxSetupIndicator indicator;
    EXPECT_TRUE(PhxInputLock::IsLocked());
    HWND h = indicator.Dialog()->GetHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(::IsWindowVisible(h));
    EXPECT_FALSE(::IsWindowEnabled(h));
    EXPECT_EQ(ctltest::WindowText(h), ctltest::App().GetName());
    HWND bar = ::GetDlgItem(h, 102);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 100);

    // In Shift_JIS the second byte of both characters is the backslash code, so byte-wise handling
    // of the text would show here.
    indicator.SetText(" 登録中：%s ", "表ソ");
    EXPECT_EQ(ctltest::WindowText(::GetDlgItem(h, 101)), " 登録中：表ソ ");
    // Far wider than the control, which forces the shortening.
    indicator.SetText(" 登録中：%s ", std::string(300, 'W').c_str());
    const std::string cut = ctltest::WindowText(::GetDlgItem(h, 101));
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // Measures with the dialog's font, as SetText does, so the widths compare like with like.
    HDC dc = ::GetDC(h);
    HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(h, WM_GETFONT, 0, 0));
    SIZE s{};
    ::GetTextExtentPoint32A(dc, cut.c_str(), (int)cut.size(), &s);
    ::SelectObject(dc, old);
    ::ReleaseDC(h, dc);
    RECT textRect;
    ::GetClientRect(::GetDlgItem(h, 101), &textRect);
    EXPECT_LE(s.cx, textRect.right);

    indicator.SetGauge(3, 0);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
    indicator.SetGauge(7, 5);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
    // The same percentage again leaves the bar alone.
    ::SendMessageA(bar, PBM_SETPOS, 55, 0);
    // 9 of 9 is 100 percent, as 7 of 5 was after clamping, so the value 55 planted behind the
    // dialog's back must survive.
    indicator.SetGauge(9, 9);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 55);
  }
  EXPECT_FALSE(PhxInputLock::IsLocked());
  EXPECT_TRUE(ctltest::ThreadDialogs().empty());
}

// Each allocation on the way fails once in turn: the failure reaches the caller, and
// neither a window nor the input lock is left behind.
TEST_F(SetupProgress, FailureLeavesNoWindow) {
  int failures = 0;
  // Round n lets n allocations through before one fails. The first round that constructs without a
  // throw ends the loop; 200 is just an upper bound.
  for (long n = 0; n < 200; ++n) {
    bool threw = false;
    suitetest::FailAllocationAfter(n);
    try {
      PhxSetupIndicator indicator;
      // Turned off inside the scope, so that the destructor does not run into the failure meant
      // for construction.
      suitetest::StopFailingAllocations();
    } catch (const std::bad_alloc&) {
      threw = true;
    } catch (const std::exception&) {
      // An allocation failure may surface as another exception type on its way through the class
      // library; that counts as well.
      threw = true;
    }
    suitetest::StopFailingAllocations();
    // Handles messages still queued for the closed window before looking for dialogs.
    ctltest::Pump();
    EXPECT_TRUE(ctltest::ThreadDialogs().empty()) << n;
    EXPECT_FALSE(PhxInputLock::IsLocked()) << n;
    if (!threw) break;
    ++failures;
  }
  // Guards against a loop that passes because no allocation was ever made to fail.
  EXPECT_GT(failures, 0);
}

}  // namespace

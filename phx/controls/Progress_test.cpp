// The progress display of long operations: nesting, the gauge, the item texts, the
// message pump (not in the set-up run for SetPos), the wait cursor and the locks.
#include "phx/controls/Progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/PhxIndGauge.h"
#include "phx/controls/BarsTestFixture.h"
#include "phx/core/base/PhxLocks.h"
#include "platform/Sjis.h"

namespace {

using barstest::BarsFixture;
using ProgressTest = BarsFixture;

// The bar hands out its gauge by a more general type; the cast reaches the class with Total and
// Percent.
PhxIndGauge* GaugeOf(StatusWindow* status) { return dynamic_cast<PhxIndGauge*>(status->Gauge()); }

// Outer and inner ask for different texts and totals, 10 and 5, so an inner object that took over
// the display would show in the checks.
TEST_F(ProgressTest, NestedDisplaysAreOne) {
  EXPECT_FALSE(Progress::IsActive());
  {
    Progress outer(" 外側 ", 10);
    EXPECT_TRUE(Progress::IsActive());
    EXPECT_TRUE(status->InProgress());
    EXPECT_EQ(" 外側 ", PartText(0));
    Indicator* shown = Progress::CurrentIndicator();
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(10, GaugeOf(status)->Total());
    EXPECT_FALSE(::IsWindowEnabled(Main()));  // input held off
    EXPECT_TRUE(PhxMonitoringLock::IsHeld());
    {
      Progress inner(" 内側 ", 5);  // only adds its locks
      EXPECT_EQ(shown, Progress::CurrentIndicator());
      EXPECT_EQ(" 外側 ", PartText(0));
      EXPECT_EQ(10, GaugeOf(status)->Total());
    }
    EXPECT_TRUE(status->InProgress());
    EXPECT_EQ(shown, Progress::CurrentIndicator());
    // The inner input lock has ended by now, yet the outer one still keeps the main window
    // disabled.
    EXPECT_FALSE(::IsWindowEnabled(Main()));
  }
  EXPECT_FALSE(Progress::IsActive());
  EXPECT_EQ(nullptr, Progress::CurrentIndicator());
  EXPECT_FALSE(status->InProgress());
  EXPECT_TRUE(::IsWindowEnabled(Main()));
  EXPECT_FALSE(PhxMonitoringLock::IsHeld());
  EXPECT_FALSE(::IsWindowVisible(status->Gauge()->GetHandle()));
}

// The inner object must not save a cursor of its own: if it stored the wait cursor over the saved
// arrow, the last check would find the wait cursor.
TEST_F(ProgressTest, WaitCursorWhileActive) {
  HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  ::SetCursor(arrow);
  {
    Progress p("", 1);
    // Loading a system cursor again gives the same shared handle, so handles can be compared.
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
    Progress inner("", 1);
  }
  EXPECT_EQ(arrow, ::GetCursor());
}

TEST_F(ProgressTest, StepGoesStraightToTheGauge) {
  Progress p("", 100);
  PhxIndGauge* gauge = GaugeOf(status);
  struct Case {
    // Covers a total of zero, done above total, rounding down to 33, a negative count and a plain
    // half.
    int done, total, percent;
  } cases[] = {{5, 0, 0}, {7, 5, 100}, {1, 3, 33}, {-4, 10, 0}, {50, 100, 50}};
  for (const Case& c : cases) {
    Progress::Step(c.done, c.total);
    EXPECT_EQ(c.percent, gauge->Percent()) << c.done << "/" << c.total;
  }
  // SetRange and SetPos work through the Indicator's own range.
  Progress::SetRange(100, 300);
  // 150 lies 50 into a range 200 long, hence 25 percent.
  Progress::SetPos(150);
  EXPECT_EQ(25, gauge->Percent());
  // A position beyond the maximum is held at the end of the range.
  Progress::SetPos(1000);
  EXPECT_EQ(100, gauge->Percent());
}

// Kinds 0 and 9 lie just outside the enum on either side and show the bare name.
TEST_F(ProgressTest, MessagesByKind) {
  struct Case {
    int kind;
    const char* text;
  } cases[] = {{1, " 登録中：写真 "}, {2, " 更新中：写真 "}, {3, " ｺﾋﾟｰ中：写真 "},
               {4, " 移動中：写真 "}, {5, " 削除中：写真 "}, {6, " 保存中：写真 "},
               {7, " ｲﾝﾎﾟｰﾄ中：写真 "}, {8, " 準備中：写真 "}, {0, "写真"}, {9, "写真"}};
  Progress p("", 10);
  for (const Case& c : cases) {
    Progress::SetMessage("写真", c.kind);
    EXPECT_EQ(c.text, PartText(0)) << c.kind;
  }
}

TEST_F(ProgressTest, MessageWithoutProgressShowsNothing) {
  const std::string before = PartText(0);
  Progress::SetMessage("写真", 1);
  EXPECT_EQ(before, PartText(0));
  EXPECT_FALSE(status->InProgress());
}

// A long name is cut before the first character that would not fit whole in 520 bytes.
TEST(ProgressMessage, LongNamesCutOnAWholeCharacter) {
  // The optional leading x shifts the two-byte characters by one, so that the limit falls once
  // between two characters and once inside one.
  for (int odd = 0; odd < 2; ++odd) {
    std::string name(odd, 'x');
    for (int i = 0; i < 300; ++i) name += "あ";
    char out[520];
    Progress::FormatMessage(out, sizeof out, name.c_str(), 1);
    const size_t n = std::strlen(out);
    EXPECT_LE(n, 519u);
    // At most one byte is given up: a two-byte character that would straddle the limit of 519 is
    // dropped whole, leaving 518.
    EXPECT_GE(n, 518u);
    // Walking the text by characters ends exactly at its end: no half character.
    const char* p = out;
    while (*p) p = sjis::Next(p);
    EXPECT_EQ(out + n, p);
    EXPECT_EQ(0, std::strncmp(out, " 登録中：", std::strlen(" 登録中：")));
  }
}

// SetPos does not pump in the set-up run; Step and SetRange always do.
TEST_F(ProgressTest, PumpingAndTheSetupRun) {
  // A probe message posted to the main window shows whether the call pumped: if it is still queued
  // afterwards, nothing was pumped.
  Progress p("", 10);
  const UINT probe = WM_APP + 7;
  struct Case {
    bool setup;
    int call;  // 0 Step, 1 SetPos, 2 SetRange
    bool pumped;
  } cases[] = {{false, 0, true}, {false, 1, true}, {false, 2, true},
               {true, 0, true},  {true, 1, false}, {true, 2, true}};
  int range = 0;
  for (const Case& c : cases) {
    // Also removes the probe that the previous case may have left, since the peek below does not
    // take it out.
    Drain();
    barstest::SetupRun() = c.setup;
    ::PostMessageA(Main(), probe, 0, 0);
    if (c.call == 0) Progress::Step(1, 10);
    if (c.call == 1) Progress::SetPos(3);
    // The maximum differs at each use, 51 and then 52, so the second call is not a repeat of the
    // first.
    if (c.call == 2) Progress::SetRange(0, 50 + ++range);
    MSG m;
    const bool waiting = ::PeekMessageA(&m, Main(), probe, probe, PM_NOREMOVE) != 0;
    EXPECT_EQ(c.pumped, !waiting) << c.setup << " " << c.call;
  }
  // The flag outlives this test, so it is set back for those that follow.
  barstest::SetupRun() = false;
}

// Calls with and without the bar argument must reach the same bar, which shows that the fixture's
// bar is the program-wide one.
TEST_F(ProgressTest, StatusTextFunctions) {
  EXPECT_EQ(nullptr, GetStatusText(status));
  ShowStatusText("案内", status);
  ASSERT_NE(nullptr, GetStatusText());
  EXPECT_STREQ("案内", GetStatusText());
  // Supplies the default text that a null text then brings up; ending the mode takes it away
  // again.
  status->SetSelectionMode(true, "選択", "既定");
  ShowStatusText(nullptr);  // the default text
  EXPECT_STREQ("既定", GetStatusText());
  status->SetSelectionMode(false, nullptr, nullptr);
  ShowStatusText(nullptr);
  EXPECT_EQ(nullptr, GetStatusText());
}

TEST_F(ProgressTest, StoreCursorPutsTheCursorBack) {
  HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  ::SetCursor(arrow);
  {
    // The scope changes the cursor once more, so the check after it proves that the cursor from
    // before the object returns, not the one it loaded.
    StoreCursor keep(IDC_CROSS, nullptr);
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_CROSS), ::GetCursor());
    ::SetCursor(::LoadCursorA(nullptr, IDC_IBEAM));
  }
  EXPECT_EQ(arrow, ::GetCursor());
  {
    StoreCursor keep("no such cursor", nullptr);  // does not load: the cursor stays
    EXPECT_EQ(arrow, ::GetCursor());
  }
}

}  // namespace

// The retouch build's status bar: the host's tool bar at its left end.
#include <gtest/gtest.h>

#include "framework/FrameworkTestSupport.h"
#include "framework/StatusWindow.h"
#include "framework/StatusWindowTestFixture.h"

namespace {

// The host's tool bar takes the left end while the host shows it.
TEST_F(StatusBars, HostToolBarCountsWhileShown) {
  fwtest::Host().statusToolShown = true;
  status->RebuildIndicator();
  ASSERT_NE(nullptr, status->IndicatorBar());
  int b[3] = {};
  ::SendMessageA(status->GetHandle(), SB_GETBORDERS, 0, (LPARAM)b);
  EXPECT_EQ(94, status->IndicatorBar()->GetWindowRect().Width());
  EXPECT_EQ(94 + b[2], Edges()[0]);
  status->HideIndicator();
  EXPECT_FALSE(::IsWindowVisible(status->IndicatorBar()->GetHandle()));
  EXPECT_TRUE(status->ShowIndicator());
  EXPECT_TRUE(::IsWindowVisible(status->IndicatorBar()->GetHandle()));
  fwtest::Host().statusToolShown = false;
  status->LayoutParts();
  EXPECT_EQ(0, Edges()[0]);
}

}  // namespace

// The status bar: right-aligned fields and guidance text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FrameworkTestSupport.h"
#include "framework/StatusLayout.h"
#include "framework/StatusWindow.h"
#include "framework/StatusWindowTestFixture.h"
#include "platform/classlib/TDecoratedFrame.h"

// What the build under test does where the builds differ (framework/album or
// framework/retouch).
#include "FrameworkTestBuild.h"

namespace {

// The expected edges come from the build's own layout function, fed with the live borders and
// client size, so the test holds for either build and any theme. The last edge must meet the end
// of the room.
TEST_F(StatusBars, FieldsAlignToTheRight) {
  new StatusGadget(status, "ABC", 80, 0);
  new StatusGadget(status, "表示", 50, 0);
  StatusLayoutInput in = Input();
  const std::vector<int> want = fwtest::build::LayoutStatusBar(in);
  EXPECT_EQ(want, Edges());
  EXPECT_EQ(StatusRoom(in), Edges().back());
  const int last = status->CountParts() - 1;
  EXPECT_EQ("表示", PartText(last));
  EXPECT_EQ("ABC", PartText(last - 1));
}

// Deleting a gadget takes its part off the bar and moves later ones down by one: with four parts
// made at set-up, B goes from index 5 to 4 and its text must move with it.
TEST_F(StatusBars, RemovingAPartRenumbers) {
  StatusGadget* a = new StatusGadget(status, "A", 40, 0);
  StatusGadget* b = new StatusGadget(status, "B", 40, 0);
  const int indexB = b->GetIndex();
  delete a;
  EXPECT_EQ(indexB - 1, b->GetIndex());
  EXPECT_EQ("B", PartText(b->GetIndex()));
  EXPECT_EQ((size_t)status->CountParts(), Edges().size());
}

TEST_F(StatusBars, GuidanceNestsAndRestores) {
  status->ShowHelpText(30001);
  EXPECT_STREQ("ヘルプの一行", status->GetGuidanceText());
  {
    Guidance outer("外側", status);
    EXPECT_EQ("外側", PartText(StatusWindow::kGuidancePart));
    {
      // The unsigned literal picks the constructor that takes a string id. Each guidance puts back
      // the text it covered when its scope ends, so inner must end before outer.
      Guidance inner(30002u, status);
      EXPECT_EQ("処理中です", PartText(StatusWindow::kGuidancePart));
    }
    EXPECT_EQ("外側", PartText(StatusWindow::kGuidancePart));
  }
  EXPECT_EQ("ヘルプの一行", PartText(StatusWindow::kGuidancePart));
  // With this id the guidance is null afterwards, not an empty string.
  status->ShowHelpText(0xFFFF);
  EXPECT_EQ(nullptr, status->GetGuidanceText());
  EXPECT_EQ(status, StatusWindow::Main());
}

TEST(StatusBarFrames, BottomDecorationOfADecoratedFrame) {
  fwtest::TestAppl app;
  TDecoratedFrame* frame = new TDecoratedFrame(nullptr, "Decorated", new TWindow((TWindow*)nullptr, nullptr));
  frame->Attr.Style |= WS_VISIBLE;
  frame->Attr.W = 600;
  frame->Attr.H = 400;
  StatusWindow* status = new StatusWindow(frame, 150);
  frame->Create();
  EXPECT_EQ(TDecoratedFrame::Bottom, frame->GetLocation(*status));
  // The bar's screen rectangle is mapped into the frame's client area, whose origin is 0,0, so
  // cr.right is also the width the bar must fill.
  RECT cr, sr;
  ::GetClientRect(frame->GetHandle(), &cr);
  ::GetWindowRect(status->GetHandle(), &sr);
  ::MapWindowPoints(nullptr, frame->GetHandle(), (POINT*)&sr, 2);
  EXPECT_EQ(cr.bottom, sr.bottom);
  EXPECT_EQ(cr.right, sr.right - sr.left);
  delete frame;
}

}  // namespace

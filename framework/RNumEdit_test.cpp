// The numeric edit in a window: typing arms the commit timer through the message loop and
// the value is announced to the parent with notification code 400.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FrameworkIds.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/RNumEdit.h"

namespace {

class Parent : public TWindow {
 public:
  Parent() : TWindow(nullptr, "NumEditParent") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 10;
    Attr.Y = 10;
    Attr.W = 300;
    Attr.H = 200;
  }
  LRESULT EvCommand(UINT id, HWND ctl, UINT code) override {
    if (code == kNumEditCommitted) {
      announced.push_back(id);
      values.push_back(edit ? edit->GetValue() : -1);
      when = GetTickCount();
    }
    return TWindow::EvCommand(id, ctl, code);
  }
  RNumEdit* edit = nullptr;
  std::vector<UINT> announced;
  std::vector<int> values;
  DWORD when = 0;
  int scrolls = 0, scrollCode = -1, scrollPos = -1;
  DECLARE_RESPONSE_TABLE(Parent);
  void EvHScroll(UINT code, UINT pos, HWND) {
    ++scrolls;
    scrollCode = (int)code;
    scrollPos = (int)pos;
  }
};

DEFINE_RESPONSE_TABLE1(Parent, TWindow)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

class NumEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new fwtest::TestAppl;
    parent = new Parent;
    edit = new RNumEdit(parent, 55, 10, 10, 80, 22);
    parent->edit = edit;
    parent->Create();
  }
  void TearDown() override {
    delete parent;
    delete app;
  }
  fwtest::TestAppl* app = nullptr;
  Parent* parent = nullptr;
  RNumEdit* edit = nullptr;
};

TEST_F(NumEdits, CommitsAfterThePauseAndAnnounces) {
  edit->SetValue(5);
  EXPECT_EQ("5", edit->GetWindowText());
  const DWORD start = GetTickCount();
  edit->SetWindowText("1");
  edit->SetWindowText("12");
  edit->SetWindowText("123");
  EXPECT_TRUE(edit->TimerRunning());
  ASSERT_TRUE(fwtest::PumpUntil(app, [&] { return !parent->announced.empty(); }));
  EXPECT_GE(parent->when - start, 850u);  // 900 ms, give or take the timer's grain
  EXPECT_EQ(std::vector<UINT>{55}, parent->announced);
  EXPECT_EQ(123, edit->GetValue());
  fwtest::PumpUntil(app, [] { return false; }, 300);
  EXPECT_EQ(1u, parent->announced.size());
}

TEST_F(NumEdits, SameValueNoTimer) {
  edit->SetValue(42);
  edit->SetWindowText("42");
  EXPECT_FALSE(edit->TimerRunning());
}

TEST_F(NumEdits, ClampOnCommitThroughTimerMessage) {
  edit->SetRange(0, 100);
  edit->SetValue(50);
  edit->SetClamp(true);
  edit->SetWindowText("250");
  // The timer's message, delivered now instead of after the pause.
  edit->SendMessage(WM_TIMER, 10, 0);
  EXPECT_EQ("100", edit->GetWindowText());
  EXPECT_EQ(100, edit->GetValue());
  EXPECT_EQ(std::vector<int>{100}, parent->values);
  EXPECT_FALSE(edit->TimerRunning());
}

// Digits beyond the range of a 32-bit value read as the nearest end of that range.
TEST_F(NumEdits, NumberTooLargeForThirtyTwoBitsClampsToItsEnd) {
  struct Case {
    const char* text;
    int shown;
  };
  const Case kCases[] = {{"99999999999", 100}, {"4294967346", 100}, {"-99999999999", 0}};
  for (const Case& c : kCases) {
    edit->SetRange(0, 100);
    edit->SetValue(50);
    edit->SetClamp(true);
    edit->SetWindowText(c.text);
    edit->SendMessage(WM_TIMER, 10, 0);
    EXPECT_EQ(std::to_string(c.shown), edit->GetWindowText()) << c.text;
    EXPECT_EQ(c.shown, edit->GetValue()) << c.text;
  }
}

// A linked slider as the edit sees it: every call written down.
class TestSlider : public NumEditSlider {
 public:
  void SetRange(int minimum, int maximum, bool) override {
    calls.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
  }
  void SetPosition(int position, bool) override {
    calls.push_back("position " + std::to_string(position));
  }
  void ScrollAction(int code, int position) override {
    calls.push_back("scroll " + std::to_string(code) + " " + std::to_string(position));
  }
  void AttachNumEdit(RNumEdit* e) override { edit = e; }
  void ForgetNumEdit(RNumEdit* e) override {
    if (edit == e) edit = nullptr;
  }
  RNumEdit* edit = nullptr;
  std::vector<std::string> calls;
};

// A linked slider follows the range and the committed value, hears the release instead of
// the parent, and is told when the edit goes.
TEST_F(NumEdits, LinkedSliderIsMovedAndNotifies) {
  TestSlider slider;
  edit->AttachSlider(&slider);
  EXPECT_EQ(edit, slider.edit);
  EXPECT_EQ(&slider, edit->GetSlider());
  edit->SetRange(0, 200);
  edit->SetWindowText("77");
  edit->SendMessage(WM_TIMER, 10, 0);
  const std::vector<std::string> want = {"range 0 200", "position 77", "scroll 4 77"};
  EXPECT_EQ(want, slider.calls);
  EXPECT_TRUE(parent->announced.empty());
  delete edit;  // the slider forgets the edit
  parent->edit = nullptr;
  EXPECT_EQ(nullptr, slider.edit);
}

}  // namespace

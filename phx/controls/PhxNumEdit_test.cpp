// Numeric edits: typed text becomes the value after the pause, clamped and announced once;
// letters are refused; the up-down control is refused past the range; tenths show their
// fraction also below zero; numbers beyond 32 bits read as the range's end.
#include <gtest/gtest.h>

#include <climits>
#include <commctrl.h>
#include <imm.h>

#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxNumEdit.h"

namespace {

class Host : public PhxDialogBase {
 public:
  Host() : PhxDialogBase(110) {
    number = new PhxNumEdit(this, 116, 117, 118, 119);
    tenths = new PhxLoMetricEdit(this, 120);
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (code == PhxNumEdit::kChangedCode) notes.push_back(id);
    return PhxDialogBase::EvCommand(id, control, code);
  }
  // The up-down's position changes go to its edit as a print page routes them.
  LRESULT EvNotify(UINT id, NMHDR& info) override {
    if (id == 117 && info.code == UDN_DELTAPOS) {
      const auto& nm = reinterpret_cast<NMUPDOWN&>(info);
      return number->OnUpDown(nm.iPos, nm.iDelta);
    }
    return PhxDialogBase::EvNotify(id, info);
  }
  PhxNumEdit* number;
  PhxLoMetricEdit* tenths;
  std::vector<UINT> notes;
};

class NumEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    host.Create();
  }
  std::string Text(PhxNumEdit* e) { return ctltest::WindowText(e->GetHandle()); }
  void Type(PhxNumEdit* e, const char* text) {
    for (const char* p = text; *p; ++p) e->SendMessage(WM_CHAR, (unsigned char)*p, 1);
  }
  Host host;
};

TEST_F(NumEdits, TypedValueCommittedAfterThePauseClampedAndAnnouncedOnce) {
  host.number->SetRange(0, 100);
  EXPECT_EQ(ctltest::WindowText(host.GetDlgItem(118)), "0");
  EXPECT_EQ(ctltest::WindowText(host.GetDlgItem(119)), "100");
  host.number->SetWindowText("");
  Type(host.number, "150");
  EXPECT_TRUE(host.number->CommitPending());
  EXPECT_EQ(host.number->Value(), 0);
  ASSERT_TRUE(ctltest::PumpUntil([&] { return !host.number->CommitPending(); }, 3000));
  EXPECT_EQ(Text(host.number), "100");
  EXPECT_EQ(host.number->Value(), 100);
  EXPECT_EQ(host.notes, (std::vector<UINT>{116}));
  EXPECT_EQ(host.SendDlgItemMessage(117, UDM_GETPOS32), 100);
}

TEST_F(NumEdits, LettersRefusedPastedTextReadToTheFirstOther) {
  host.number->SetWindowText("");
  Type(host.number, "7a-");
  EXPECT_EQ(Text(host.number), "7-");
  host.number->SetWindowText("7a");
  host.number->Commit();
  EXPECT_EQ(host.number->Value(), 7);
  EXPECT_EQ(Text(host.number), "7");
}

TEST_F(NumEdits, UpDownRefusedOutsideTheRangeOrOnTheValue) {
  host.number->SetRange(0, 100);
  host.number->SetValue(100);
  EXPECT_NE(host.number->OnUpDown(100, 1), 0);
  EXPECT_NE(host.number->OnUpDown(99, 1), 0);  // the stored value already
  EXPECT_EQ(host.number->Value(), 100);
  EXPECT_EQ(Text(host.number), "100");
  EXPECT_EQ(host.number->OnUpDown(100, -1), 0);
  EXPECT_EQ(Text(host.number), "99");  // shown, stored after the pause
  EXPECT_EQ(host.number->Value(), 100);
  EXPECT_TRUE(host.number->CommitPending());
  host.number->Commit();
  EXPECT_EQ(host.number->Value(), 99);
}

// Arrow presses before the pause go on from the number shown; typing the stored value back
// before the pause puts the up-down back there too, so the next press starts from it.
TEST_F(NumEdits, ArrowPressesGoOnFromTheNumberShown) {
  host.number->SetRange(0, 100);
  host.number->SetValue(5);
  HWND upDown = host.GetDlgItem(117);
  auto press = [&](WPARAM key) {
    host.number->SendMessage(WM_KEYDOWN, key, 1);
    host.number->SendMessage(WM_KEYUP, key, 0xC0000001);
  };
  press(VK_UP);
  press(VK_UP);
  EXPECT_EQ(Text(host.number), "7");
  EXPECT_EQ(host.number->Value(), 5);  // stored after the pause
  host.number->SetWindowText("5");
  host.number->Commit();
  EXPECT_EQ(host.number->Value(), 5);
  EXPECT_EQ(::SendMessageA(upDown, UDM_GETPOS32, 0, 0), 5);
  EXPECT_TRUE(host.notes.empty()) << "nothing changed";
  press(VK_UP);
  EXPECT_EQ(Text(host.number), "6");
}

TEST_F(NumEdits, NewRangeClampsOnlyAtTheNextCommit) {
  host.number->SetValue(5);
  host.number->SetRange(10, 20);
  EXPECT_EQ(host.number->Value(), 5);
  EXPECT_EQ(Text(host.number), "5");
  host.number->Commit();
  EXPECT_EQ(host.number->Value(), 10);
  EXPECT_EQ(Text(host.number), "10");
}

// A number beyond 32 bits is the range's end, not the number wrapped into the range.
TEST_F(NumEdits, BeyondThirtyTwoBitsReadsAsTheRangeEnd) {
  host.number->SetRange(INT_MIN, INT_MAX);
  const struct { const char* text; int value; } cases[] = {
      {"4294967301", INT_MAX}, {"-4294967301", INT_MIN}, {"99999999999999999999", INT_MAX},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"-12", -12}};
  for (const auto& c : cases) {
    host.number->SetWindowText(c.text);
    host.number->Commit();
    EXPECT_EQ(host.number->Value(), c.value) << c.text;
  }
  host.tenths->SetRange(INT_MIN, INT_MAX);
  host.tenths->SetWindowText("429496730.1");
  host.tenths->Commit();
  EXPECT_EQ(host.tenths->Value(), INT_MAX);
}

// Tenths keep their fraction below zero: -12.5 shows as "-12.5" and commits as -125.
TEST_F(NumEdits, TenthsShownWithOneDecimal) {
  const struct { int value; const char* text; } shown[] = {
      {125, "12.5"}, {120, "12"}, {35, "3.5"}, {-125, "-12.5"}, {-120, "-12"}, {-5, "-0.5"}, {0, "0"}};
  for (const auto& c : shown) EXPECT_EQ(host.tenths->ValueToText(c.value), c.text) << c.value;
  host.tenths->SetValue(-125);
  EXPECT_EQ(Text(host.tenths), "-12.5");
  host.tenths->Commit();
  EXPECT_EQ(host.tenths->Value(), -125);
  EXPECT_TRUE(host.notes.empty());
  host.tenths->SetWindowText("3.57");
  host.tenths->Commit();
  EXPECT_EQ(host.tenths->Value(), 35);
  EXPECT_EQ(Text(host.tenths), "3.5");
}

TEST_F(NumEdits, DestroyedWhileWaitingCommitsAndAnnounces) {
  host.number->SetWindowText("");
  Type(host.number, "42");
  ctltest::Pump(300);
  ASSERT_TRUE(host.number->CommitPending());
  host.Destroy(IDCANCEL);
  EXPECT_EQ(host.number->Value(), 42);
  EXPECT_EQ(host.notes, (std::vector<UINT>{116}));
}

TEST_F(NumEdits, EmptiedFieldWaitsLongerWhenAsked) {
  host.number->SetSlowEmpty(true);
  host.number->SetValue(3);
  host.number->SetWindowText("");
  ctltest::Pump(1300);
  EXPECT_TRUE(host.number->CommitPending());
  EXPECT_EQ(host.number->Value(), 3);
  ASSERT_TRUE(ctltest::PumpUntil([&] { return !host.number->CommitPending(); }, 3000));
  EXPECT_EQ(host.number->Value(), 0);
}

TEST_F(NumEdits, NoInputMethodAndEnterSwallowed) {
  EXPECT_EQ(ImmGetContext(host.number->GetHandle()), nullptr);
  host.number->SetWindowText("12");
  host.number->Commit();
  Type(host.number, "\r");
  EXPECT_EQ(Text(host.number), "12");
  EXPECT_FALSE(host.number->CommitPending());
}

}  // namespace

// Dialogs from the Shift-JIS template: data transfer, validators, owner drawing, modeless.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <vector>
#include <string>

#include "platform/classlib/TValidator.h"
#include "platform/classlib/tests/SampleFixture.h"

namespace {

// Fills the record with known values: the second entry of each list is selected and the scroll
// position is 20. The record keeps only the addresses of list and combo, so both must outlive it.
TSampleTransfer MakeTransfer(TListBoxData& list, TComboBoxData& combo) {
  TSampleTransfer t = {};
  // In Shift-JIS the second byte of both 表 and ソ is 0x5C, the code of the backslash, so handling
  // that splits such characters would show in the comparison.
  std::strcpy(t.Name, "山田表ソ");
  std::strcpy(t.Number, "42");
  t.Check = BST_CHECKED;
  t.Large = BST_CHECKED;
  list.AddString("一番目");
  list.AddString("二番目", true);
  combo.AddString("赤");
  combo.AddString("青", true);
  t.List = &list;
  t.Combo = &combo;
  t.Scroll = {0, 50, 20};
  return t;
}

TEST_F(SampleFixture, ModelessDialogIsFilledFromTheTransferBuffer) {
  TListBoxData list;
  TComboBoxData combo;
  TSampleTransfer t = MakeTransfer(list, combo);
  auto* dlg = new TSampleDialog(Frame(), &t, false);
  dlg->Create();
  EXPECT_EQ(dlg->Name->GetWindowText(), "山田表ソ");
  EXPECT_EQ(dlg->Number->GetWindowText(), "42");
  EXPECT_TRUE(dlg->Check->IsChecked());
  EXPECT_FALSE(dlg->Small->IsChecked());
  EXPECT_TRUE(dlg->Large->IsChecked());
  EXPECT_EQ(dlg->List->GetCount(), 2);
  EXPECT_EQ(dlg->List->GetSelIndex(), 1);
  EXPECT_EQ(dlg->Combo->GetString(dlg->Combo->GetSelIndex()), "青");
  EXPECT_EQ(dlg->Scroll->GetPosition(), 20);
  EXPECT_EQ(dlg->GetWindowText(), "設定ダイアログ");

  // The user's changes come back when OK closes the dialog.
  dlg->Name->SetText("佐藤");
  dlg->Number->SetText("7");
  dlg->Check->Uncheck();
  dlg->List->SetSelIndex(0);
  // Sent, not posted: CmOk has run and the window is gone when the call returns, so the checks can
  // follow directly.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->HWindow, IDOK));
  EXPECT_EQ(dlg->HWindow, nullptr);
  EXPECT_STREQ(t.Name, "佐藤");
  EXPECT_STREQ(t.Number, "7");
  EXPECT_EQ(t.Check, BST_UNCHECKED);
  // The transfer has to replace the old selection, not add to it: index 1 was selected before, and
  // only index 0 may remain.
  ASSERT_EQ(list.SelIndices.size(), 1u);
  EXPECT_EQ(list.SelIndices[0], 0);
  EXPECT_EQ(combo.Selection, "青");
  delete dlg;
}

TEST_F(SampleFixture, ModalDialogTransfersBackOnOk) {
  TListBoxData list;
  TComboBoxData combo;
  TSampleTransfer t = MakeTransfer(list, combo);
  std::strcpy(t.Name, "変更なし");
  TSampleDialog dlg(Frame(), &t, true);
  // Execute returns only when the modal loop ends and no step here presses OK, so the dialog has
  // to reach IDOK by itself. The last constructor argument, true, is what sets it apart from the
  // dialogs of the other tests.
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_STREQ(t.Name, "変更なし");
  EXPECT_EQ(t.Scroll.Position, 20);
  EXPECT_EQ(t.Large, BST_CHECKED);
}

// A text put into the number field, and whether OK then closes the dialog.
struct ValidCase {
  const char* Text;
  bool Closes;
};

// GoogleTest finds this by argument type and uses it to describe a case; the empty text is spelled
// out because it would otherwise leave a gap.
void PrintTo(const ValidCase& c, std::ostream* os) {
  *os << "text_" << (*c.Text ? c.Text : "empty") << (c.Closes ? "_closes" : "_refused");
}

class RangeValidation : public SampleFixture, public ::testing::WithParamInterface<ValidCase> {};

TEST_P(RangeValidation, OkClosesOnlyWithAValidNumber) {
  TListBoxData list;
  TComboBoxData combo;
  TSampleTransfer t = MakeTransfer(list, combo);
  auto* dlg = new TSampleDialog(Frame(), &t, false);
  dlg->Create();
  dlg->Number->SetText(GetParam().Text);
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dlg->HWindow == nullptr, GetParam().Closes);
  EXPECT_EQ(gShownBoxes.size(), GetParam().Closes ? 0u : 1u);
  // A refusal stops in TEdit::CanClose, which reports through the validator and moves the focus to
  // the field. CloseWindow then returns before TransferData, which is why the record still holds
  // 42.
  if (!GetParam().Closes) {
    EXPECT_EQ(gShownBoxes[0].Text, "0 から 100 までの値を入力してください。");
    EXPECT_EQ(::GetFocus(), dlg->Number->HWindow);
    EXPECT_STREQ(t.Number, "42");  // nothing was taken back
  } else {
    EXPECT_STREQ(t.Number, GetParam().Text);
  }
  delete dlg;
}

// Both ends of the range 0 to 100 close the dialog. Refused are the neighbours 101 and -1, the
// empty text, and a digit followed by a letter.
INSTANTIATE_TEST_SUITE_P(Table, RangeValidation,
                         ::testing::Values(ValidCase{"0", true}, ValidCase{"100", true},
                                           ValidCase{"101", false}, ValidCase{"", false},
                                           ValidCase{"-1", false}, ValidCase{"5x", false}));

TEST_F(SampleFixture, ValidatorRefusesKeystrokes) {
  TListBoxData list;
  TComboBoxData combo;
  TSampleTransfer t = MakeTransfer(list, combo);
  auto* dlg = new TSampleDialog(Frame(), &t, false);
  dlg->Create();
  TEdit* e = dlg->Number;
  e->SetText("1");
  // The caret goes behind the 1, so that the accepted 5 makes 15 and not 51.
  e->SetSelection(1, 1);
  e->SendMessage(WM_CHAR, 'a', 1);
  // EvChar holds 0x95 back as a lead byte and judges it together with the 0x5C that follows.
  // Neither byte may reach the control alone.
  e->SendMessage(WM_CHAR, 0x95, 1);  // 表: refused as a pair
  e->SendMessage(WM_CHAR, 0x5C, 1);
  EXPECT_EQ(e->GetWindowText(), "1");
  e->SendMessage(WM_CHAR, '5', 1);
  EXPECT_EQ(e->GetWindowText(), "15");
  delete dlg;
}

TEST_F(SampleFixture, ChildNotificationsReachTheDialog) {
  TListBoxData list;
  TComboBoxData combo;
  TSampleTransfer t = MakeTransfer(list, combo);
  auto* dlg = new TSampleDialog(Frame(), &t, false);
  dlg->Create();
  // Drops whatever creation and the first transfer logged, so that only the two actions below are
  // compared.
  gSampleLog.clear();
  dlg->Name->SetText("x");
  // A click on a radio button of the group is passed on as the group box's notification.
  dlg->Small->SendMessage(BM_CLICK);
  EXPECT_EQ(gSampleLog, (std::vector<std::string>{"dialog:namechange", "dialog:group"}));
  delete dlg;
}

TEST_F(SampleFixture, OwnerDrawnControlDraws) {
  TListBoxData list;
  TComboBoxData combo;
  TSampleTransfer t = MakeTransfer(list, combo);
  auto* dlg = new TSampleDialog(Frame(), &t, false);
  dlg->Create();
  dlg->UpdateWindow();
  // Invalidate followed by UpdateWindow paints before returning, so the counter and the pixel can
  // be read without running a message loop.
  dlg->OwnerDraw->Invalidate();
  dlg->OwnerDraw->UpdateWindow();
  EXPECT_GT(dlg->OwnerDraw->Entire, 0);
  HDC dc = ::GetDC(dlg->OwnerDraw->HWindow);
  EXPECT_EQ(::GetPixel(dc, 3, 3), RGB(255, 0, 0));
  ::ReleaseDC(dlg->OwnerDraw->HWindow, dc);
  dlg->OwnerDraw->SetFocus();
  EXPECT_GT(dlg->OwnerDraw->Focus, 0);
  delete dlg;
}

}  // namespace

namespace {

TEST_F(SampleFixture, EditSearchFindsTextOutsideDoubleByteCharacters) {
  auto* e = new TEdit(Frame()->Client->First->View, 400, "", 0, 0, 200, 20);
  e->Create();
  e->SetText("表\\ABC abc 表");  // 95 5C then a real '\'
  EXPECT_EQ(e->Search(0, "\\"), 2);  // not the second byte of 表
  // Positions are bytes: 表 takes 0 and 1, the backslash 2, ABC 3 to 5, the space 6 and abc 7 to 9.
  // Ignoring case therefore finds ABC at 3, while the exact search goes on to 7 and selects 7 to
  // 10.
  EXPECT_EQ(e->Search(0, "abc", false), 3);
  EXPECT_EQ(e->Search(0, "abc", true), 7);
  int s, t;
  e->GetSelection(s, t);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(t, 10);
  EXPECT_EQ(e->Search(7, "abc", false, true), 3);  // backward from 7
  EXPECT_EQ(e->Search(0, "xyz"), -1);
}

// The ANSI edit control may count its selection in characters (Wine's does) rather than in
// bytes; the class answers and takes bytes of the window text either way.
TEST_F(SampleFixture, EditSelectionInBytes) {
  auto* e = new TEdit(Frame()->Client->First->View, 401, "", 0, 0, 200, 20);
  e->Create();
  // Four characters in six bytes: 写 at 0, 真 at 2, a at 4 and b at 5. Select-all must thus be
  // answered with 0 and 6, whatever the raw message says.
  e->SetText("写真ab");
  ::SendMessageA(e->GetHandle(), EM_SETSEL, 0, -1);
  DWORD rawStart = 0, rawEnd = 0;
  ::SendMessageA(e->GetHandle(), EM_GETSEL, (WPARAM)&rawStart, (LPARAM)&rawEnd);
  RecordProperty("selectAllEnd", (int)rawEnd);  // 4 where the control counts characters
  int s = -1, t = -1;
  e->GetSelection(s, t);
  EXPECT_EQ(0, s);
  EXPECT_EQ(6, t);
  e->SetSelection(2, 4);  // 真
  e->GetSelection(s, t);
  EXPECT_EQ(2, s);
  EXPECT_EQ(4, t);
  // Replaces the selected 真, two bytes, by one byte. The caret then stands at 3, directly before
  // ab.
  e->Insert("X");
  EXPECT_EQ("写Xab", e->GetWindowText());
  EXPECT_EQ(3, e->GetCurrentPosition());
  EXPECT_EQ(e->Search(0, "ab"), 3);
  e->GetSelection(s, t);
  EXPECT_EQ(3, s);
  EXPECT_EQ(5, t);
}

TEST(EditPositions, BytesAndCharacters) {
  const std::string text = "写真ab";
  // Pairs of byte offset and expected character index. Offsets 1 and 3 lie inside a double-byte
  // character and give that character's index; 99 is past the end and gives the length, 4. The
  // pairs hold where the system's code page takes the first bytes of 写 and 真 as lead bytes.
  const int byteToChar[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {99, 4}};
  for (const auto& c : byteToChar) EXPECT_EQ(c[1], EditCharFromByte(text, c[0])) << c[0];
  const int charToByte[][2] = {{0, 0}, {1, 2}, {2, 4}, {3, 5}, {4, 6}, {9, 6}};
  for (const auto& c : charToByte) EXPECT_EQ(c[1], EditByteFromChar(text, c[0])) << c[0];
}

// What a validator is asked about a keystroke: the text with the key where the caret is.
class SeenInput : public TValidator {
 public:
  explicit SeenInput(std::vector<std::string>* seen) : seen_(seen) {}
  // Records each text it is asked about and refuses one that ends in an asterisk. The strchr test
  // comes first, so an empty text is accepted before its last character would be looked up.
  bool IsValidInput(char* text, bool) override {
    seen_->push_back(text);
    return std::strchr(text, '*') == nullptr || text[std::strlen(text) - 1] != '*';
  }

 private:
  // Borrowed from the test; the edit control deletes the validator but not this vector.
  std::vector<std::string>* seen_;
};

TEST_F(SampleFixture, KeystrokeJudgedWhereTheCaretIs) {
  std::vector<std::string> seen;
  auto* e = new TEdit(Frame()->Client->First->View, 402, "", 0, 0, 200, 20);
  e->SetValidator(new SeenInput(&seen));
  e->Create();
  e->SetText("写真");
  e->SetSelection(4, 4);  // after 真
  e->SendMessage(WM_CHAR, '*', 1);
  e->SetSelection(2, 2);  // between the two
  e->SendMessage(WM_CHAR, '-', 1);
  // The refused asterisk left 写真 unchanged, so the second key is judged at byte 2 of the same
  // text. Had the caret been ignored, the second entry would be 写真-.
  EXPECT_EQ((std::vector<std::string>{"写真*", "写-真"}), seen);
  EXPECT_EQ("写-真", e->GetWindowText());  // the '*' at the end refused
}

}  // namespace

namespace {

// A modal settings dialog whose set-up or command handler throws.
class TThrowingDialog : public TSampleDialog {
 public:
  // TWindow is a virtual base, so this most derived class constructs it; the TWindow call in the
  // initializers of TSampleDialog is skipped.
  TThrowingDialog(TWindow* parent, TSampleTransfer* t, bool throwInSetup)
      : TWindow(parent), TSampleDialog(parent, t, false), ThrowInSetup(throwInSetup) {}
  void SetupWindow() override {
    TSampleDialog::SetupWindow();
    if (ThrowInSetup) throw TXOwl("設定できません");
    // Posted, so that CmThrow runs later from the modal loop and not while the dialog is still
    // being set up.
    PostMessage(WM_COMMAND, CM_SAMPLE_THROWTEXT);
  }
  void CleanupWindow() override {
    ++Cleanups;
    TSampleDialog::CleanupWindow();
  }
  void CmThrow() { throw TXOwl("処理できません"); }
  bool ThrowInSetup;
  int Cleanups = 0;
  DECLARE_RESPONSE_TABLE(TThrowingDialog);
};

DEFINE_RESPONSE_TABLE1(TThrowingDialog, TSampleDialog)
  EV_COMMAND(CM_SAMPLE_THROWTEXT, CmThrow),
END_RESPONSE_TABLE;

// Safety net: a dialog still open after a while is cancelled, and the test knows it.
TDialog* gOpenDialog = nullptr;
bool gTimedOut = false;
void CALLBACK CancelOpenDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  if (gOpenDialog && gOpenDialog->HWindow) {
    gTimedOut = true;
    gOpenDialog->PostMessage(WM_COMMAND, IDCANCEL);
  }
}

// Where the dialog throws, the message expected from Execute, and how often CleanupWindow must
// have run: 0 when set-up never finished, 1 when a command threw later.
struct ModalThrowCase {
  bool InSetup;
  const char* Text;
  int Cleanups;
};

void PrintTo(const ModalThrowCase& c, std::ostream* os) {
  *os << (c.InSetup ? "setup" : "command");
}

class ModalDialogThrow : public SampleFixture,
                         public ::testing::WithParamInterface<ModalThrowCase> {};

// The exception ends the dialog at once and leaves Execute; the dialog does not wait
// for the user to close it.
TEST_P(ModalDialogThrow, EndsTheDialogAndLeavesExecute) {
  TListBoxData list;
  TComboBoxData combo;
  TSampleTransfer t = MakeTransfer(list, combo);
  TThrowingDialog dlg(Frame(), &t, GetParam().InSetup);
  gOpenDialog = &dlg;
  gTimedOut = false;
  // The timer belongs to no window, so its callback is called from whichever loop dispatches
  // messages on this thread, here the dialog's own. It fires only if the dialog is still running
  // after 1.5 seconds.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 1500, CancelOpenDialog);
  std::string caught;
  try {
    dlg.Execute();
  } catch (TXOwl& x) {
    caught = x.what();
  }
  ::KillTimer(nullptr, timer);
  gOpenDialog = nullptr;
  EXPECT_EQ(caught, GetParam().Text);
  EXPECT_FALSE(gTimedOut);
  // The dialog must be unbound by the time the exception arrives, since the object is a local and
  // is destroyed at the end of the test.
  EXPECT_EQ(dlg.HWindow, nullptr);
  EXPECT_EQ(dlg.Cleanups, GetParam().Cleanups);
}

INSTANTIATE_TEST_SUITE_P(Table, ModalDialogThrow,
                         ::testing::Values(ModalThrowCase{true, "設定できません", 0},
                                           ModalThrowCase{false, "処理できません", 1}));

}  // namespace

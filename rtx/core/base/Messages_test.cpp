/*
 * Tests the program's message box without showing one: a hook takes the place of the real box,
 * records what it was given and returns a preset answer. The fixture clears the records and
 * installs the hook before each test, then puts the previous hook back. The tests check the
 * composed text, the box type and the owner, and which windows were enabled while the box was up.
 */
#include "rtx/core/base/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TXOwl.h"

namespace {

struct Shown {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  std::vector<bool> enabled;  // of the watched windows while the box was up
};

// The hook is a plain function without a context argument, so its records, the windows it watches
// and its answer are globals.
std::vector<Shown> gShown;
std::vector<HWND> gWatched;
int gAnswer = IDYES;

int RecordBox(HWND owner, const char* text, const char* caption, UINT type) {
  Shown s{owner, text, caption, type, {}};
  // The state is sampled inside the hook because ProgramMessageBox enables the windows again
  // before it returns.
  for (HWND w : gWatched) s.enabled.push_back(IsWindowEnabled(w) != FALSE);
  gShown.push_back(s);
  return gAnswer;
}

class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    gShown.clear();
    gWatched.clear();
    gAnswer = IDYES;
    previous_ = SetClasslibMessageBoxHook(RecordBox);
  }
  void TearDown() override { SetClasslibMessageBoxHook(previous_); }
  TMessageBoxHook previous_ = nullptr;
};

const std::string kQuestion = "よろしいですか？";
constexpr UINT kYesNo = MB_YESNO | MB_ICONEXCLAMATION | MB_SETFOREGROUND;
constexpr UINT kOk = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

TEST_F(MessageBoxes, AskAppendsTheQuestionAndAnswersYes) {
  EXPECT_TRUE(AskId(kMsgAskQuestion, 100));
  gAnswer = IDNO;
  EXPECT_FALSE(AskId(kMsgAskQuestion | 0x1000, 100));
  ASSERT_EQ(gShown.size(), 2u);
  EXPECT_EQ(gShown[0].text, "画像を保存しました。" + kQuestion);
  EXPECT_EQ(gShown[0].caption, "Corvinaフォトレタッチ");
  EXPECT_EQ(gShown[0].type, kYesNo);
}

TEST_F(MessageBoxes, QuestionOnlyMissingStringsAndOkBoxes) {
  EXPECT_TRUE(AskId(kMsgQuestionOnly, 999));  // no string needed
  ShowMessageId(999);                          // nothing shown
  EXPECT_FALSE(AskId(0, 999));                 // as if No, without a box
  ShowMessageIdFormat(999, "x");
  ShowMessageId(100);
  ShowMessageIdFormat(101, "表ソ.qrp");
  EXPECT_TRUE(ShowMessageText("終"));
  // Seven calls give four boxes: the three that need the text of string 999 show nothing.
  ASSERT_EQ(gShown.size(), 4u);
  EXPECT_EQ(gShown[0].text, kQuestion);
  EXPECT_EQ(gShown[0].type, kYesNo);
  EXPECT_EQ(gShown[1].text, "画像を保存しました。");
  EXPECT_EQ(gShown[1].type, kOk);
  // In code page 932 the second byte of both 表 and ソ is 0x5C, the backslash, so this name shows
  // that such bytes pass through whole.
  EXPECT_EQ(gShown[2].text, "表ソ.qrpを開けません。");
  EXPECT_EQ(gShown[3].text, "終");
}

// Texts that do not fit the 255-byte message are cut between characters; the question
// stays whole.
TEST_F(MessageBoxes, LongTextsAreCutBetweenCharacters) {
  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "表";
  ProgramMessageBox(kMsgOkOnly | kMsgAskQuestion, kanji.c_str());
  ProgramMessageBox(kMsgOkOnly, ("a" + kanji).c_str());
  ShowMessageIdFormat(101, kanji.c_str());
  ASSERT_EQ(gShown.size(), 3u);
  // The question takes 16 of the 255 bytes and leaves 239; whole two-byte characters fill 238 of
  // them.
  EXPECT_EQ(gShown[0].text, kanji.substr(0, 238) + kQuestion);
  // The single-byte "a" shifts the pairs by one, so all 255 bytes are used.
  EXPECT_EQ(gShown[1].text, "a" + kanji.substr(0, 254));
  EXPECT_EQ(gShown[2].text, kanji.substr(0, 254));
}

TEST_F(MessageBoxes, OwnerIsTheFrameWithItsWindowsDisabledMeanwhile) {
  TApplication app("試験");
  auto* frame = new TFrameWindow(nullptr, "枠");
  ASSERT_TRUE(frame->Create());
  app.SetMainWindow(frame);
  HWND child = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                             frame->GetHandle(), nullptr, nullptr, nullptr);
  HWND disabledChild = CreateWindowA("STATIC", "", WS_CHILD | WS_DISABLED, 0, 0, 10, 10,
                                     frame->GetHandle(), nullptr, nullptr, nullptr);
  HWND toolWindow = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 10, 10,
                                    frame->GetHandle(), nullptr, nullptr, nullptr);
  // The expected lists below follow this order: child, disabled child, tool window, frame.
  gWatched = {child, disabledChild, toolWindow, frame->GetHandle()};

  ShowMessageText("x");
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0].owner, frame->GetHandle());
  // The frame itself stays enabled here, since only its children and the windows it owns are
  // switched off.
  EXPECT_EQ(gShown[0].enabled, (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(IsWindowEnabled(child));
  EXPECT_TRUE(IsWindowEnabled(toolWindow));
  EXPECT_FALSE(IsWindowEnabled(disabledChild));  // the program had disabled it

  auto* dialog = new RDialog(frame, TResId(200));
  ASSERT_TRUE(dialog->Create());
  ShowMessageText("y");
  ASSERT_EQ(gShown.size(), 2u);
  EXPECT_EQ(gShown[1].owner, dialog->GetHandle());
  // With a dialog open the box belongs to it and the frame's windows are left as they were, so
  // only the child disabled from the start reads false.
  EXPECT_EQ(gShown[1].enabled, (std::vector<bool>{true, false, true, true}));
  delete dialog;
  DestroyWindow(toolWindow);  // the application deletes its frame
}

}  // namespace

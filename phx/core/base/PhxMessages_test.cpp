/*
 * Runs the message functions against a capturing box, so that text, caption, owner and style can
 * be compared without a user. Application sets up what a running program would have: a main
 * window, a link with the title, the album's message table and Capture as the box function.
 * Capture notes the call in gShown and answers with gAnswer, so a test makes its Application
 * first, then sets gAnswer, then asks. One test does without Application to leave out the table or
 * the link, and the last puts the platform's box back and answers it from a second thread.
 */
#include "albumbase/PhxMessages.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxException.h"
#include "albumpicture/ImagingError.h"
#include "platform/classlib/TXOwl.h"

namespace {

struct Shown {
  HWND owner;
  std::string text, caption;
  UINT style;
  int count = 0;
};
Shown gShown;
int gAnswer = IDYES;

// The texts are copied into strings, so a test can read them after the caller's buffers are gone.
// The count tells a box that was not shown from one shown with an empty text.
int Capture(HWND owner, const char* text, const char* caption, UINT style) {
  gShown.owner = owner;
  gShown.text = text;
  gShown.caption = caption;
  gShown.style = style;
  ++gShown.count;
  return gAnswer;
}

HWND gMain = nullptr;
HWND MainWindow() { return gMain; }

class Application {
 public:
  // The link is a member because SetAppLink gets its address. gShown and gAnswer are reset here
  // since they are globals and would otherwise keep the values of the test before.
  Application() {
    gMain = CreateWindowA("STATIC", "main", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                          nullptr, nullptr);
    link_.title = "デジカメアルバム";
    link_.mainWindow = MainWindow;
    SetAppLink(&link_);
    InstallAlbumMessages();
    SetMessageBoxFunction(Capture);
    gShown = Shown{};
    gAnswer = IDYES;
  }
  // Members are destroyed after this body, so the link is still alive while SetAppLink takes its
  // address out.
  ~Application() {
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    SetMessageBoxFunction(nullptr);
    DestroyWindow(gMain);
    gMain = nullptr;
  }

 private:
  PhxAppLink link_;
};

}  // namespace

TEST(PhxMessages, BoxesCarryTheTitleAndBelongToTheMainWindow) {
  Application app;
  ShowMessageRes(12007);
  EXPECT_EQ(gShown.text, "該当するファイルがありません。");
  EXPECT_EQ(gShown.caption, "デジカメアルバム");
  EXPECT_EQ(gShown.owner, gMain);
  EXPECT_EQ(gShown.style, (UINT)(MB_OK | MB_ICONEXCLAMATION));
  HWND other = CreateWindowA("STATIC", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ShowMessage("表示", other);
  EXPECT_EQ(gShown.owner, other);
  DestroyWindow(other);
}

TEST(PhxMessages, FormattingIntoTheMessageText) {
  Application app;
  ShowMessageResFormat(12103, "写真ディスク");
  EXPECT_EQ(gShown.text, "'写真ディスク' のディスクをセットしてください。");
  EXPECT_EQ(gShown.owner, gMain);
  // 3000 characters cannot fit, so the text is cut to 1023 and the ending null.
  std::string longArg(3000, 'x');
  ShowMessageResFormat(12103, longArg.c_str());
  EXPECT_EQ(gShown.text.size(), 1023u);  // formatted into 1024 bytes
}

TEST(PhxMessages, MissingStringShowsNothing) {
  Application app;
  ShowMessageRes(4242);
  ShowMessageResFormat(4242, 1);
  EXPECT_EQ(gShown.count, 0);
}

// A converter's error of its own that carries no text is told with the program's text.
TEST(PhxMessages, AConvertersUnknownErrorHasTheProgramsText) {
  char text[256];
  // LoadStringA returns 0 for an id without a string; the assertion then stops the test before the
  // unfilled buffer is compared.
  ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), kMsgUnknownError, text, sizeof text), 0);
  EXPECT_STREQ(text, "未知のエラー");
}

TEST(PhxMessages, ExceptionsAndInternalErrors) {
  Application app;
  ShowExceptionMessage(PhxException(12002u));
  EXPECT_EQ(gShown.text, "データを正しく書き込めませんでした。");
  ShowInternalError();
  EXPECT_EQ(gShown.text, "アプリケーション内部のエラーです。");
}

// Both families of failures are told with their own text, through the reporter and
// inside a catch block alike; only a failure without a text of ours is the internal error.
TEST(PhxMessages, EachFailureFamilyIsToldWithItsOwnText) {
  // A TXOwl made from a string has a text but no resource, hence the id 0, while std::bad_alloc
  // shares both text and id 32761 with TXOutOfMemory.
  struct Case {
    const char* what;
    void (*fail)();
    std::string told;
    unsigned id;
  } cases[] = {
      {"own", [] { throw PhxException(12002u); }, "データを正しく書き込めませんでした。", 12002},
      {"library out of memory", [] { throw TXOutOfMemory(); }, "メモリ不足です。", 32761},
      {"library text", [] { throw TXOwl(std::string("ライブラリの文")); }, "ライブラリの文", 0},
      {"refused allocation", [] { throw std::bad_alloc(); }, "メモリ不足です。", 32761},
      {"other", [] { throw std::runtime_error("x"); }, "アプリケーション内部のエラーです。", 32767},
      {"not an exception", [] { throw 1; }, "アプリケーション内部のエラーです。", 32767},
  };
  Application app;
  for (const Case& c : cases) {
    // Cleared for each case, so a count of 1 means exactly one box for this failure.
    gShown = Shown{};
    try {
      c.fail();
    } catch (...) {
      ShowCaughtException();
    }
    EXPECT_EQ(gShown.text, c.told) << c.what;
    EXPECT_EQ(gShown.count, 1) << c.what;
    // Thrown a second time to get at the exception object itself. The thrown int is no
    // std::exception and lands in the empty handler, so its id is not compared.
    try {
      c.fail();
    } catch (const std::exception& e) {
      EXPECT_EQ(ExceptionText(e), c.told) << c.what;
      EXPECT_EQ(ExceptionMessageId(e), c.id) << c.what;
    } catch (...) {
    }
  }
}

TEST(PhxMessages, QuestionsAnswerTrueOnYes) {
  Application app;
  EXPECT_TRUE(AskYesNoRes(12907, "C:\\表"));
  EXPECT_EQ(gShown.text, "'C:\\表' が見つかりません。このフォルダを自分で探しますか？");
  EXPECT_EQ(gShown.style, (UINT)(MB_YESNO | MB_ICONEXCLAMATION));
  gAnswer = IDNO;
  EXPECT_FALSE(AskYesNoResFor(nullptr, MB_ICONQUESTION, 12908, "a.jpg"));
  EXPECT_EQ(gShown.owner, nullptr);  // no owner given: none
  EXPECT_EQ(gShown.style, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_FALSE(AskYesNoFor(gMain, MB_ICONQUESTION, "%d件", 3));
  EXPECT_EQ(gShown.text, "3件");
  gAnswer = IDYES;
  EXPECT_TRUE(AskYesNoResFormat(MB_ICONQUESTION, 12907, "x"));
  EXPECT_EQ(gShown.owner, gMain);
}

// A box is the running program's: without its table (no program started) or without its
// link (no application), nothing is shown and a question answers false.
TEST(PhxMessages, WithoutTheProgramsTableOrLinkNothingIsShown) {
  PhxAppLink link;
  link.title = "デジカメアルバム";
  // The fourth pairing, table and link together, is what Application gives the other tests.
  const struct {
    const char* what;
    bool table;
    bool linked;
  } cases[] = {{"neither", false, false}, {"the album's table alone", true, false}, {"a link alone", false, true}};
  SetMessageBoxFunction(Capture);
  for (const auto& c : cases) {
    InstallMessageTable(c.table ? &AlbumMessages() : nullptr);
    SetAppLink(c.linked ? &link : nullptr);
    gShown = Shown{};
    ShowMessage("x");
    EXPECT_FALSE(AskYesNoRes(12907, "x")) << c.what;
    EXPECT_EQ(gShown.count, 0) << c.what;
  }
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  SetMessageBoxFunction(nullptr);
}

TEST(PhxMessages, RealBoxIsAnsweredThroughItsWindow) {
  Application app;
  SetMessageBoxFunction(nullptr);  // the platform's box
  // The box is modal and holds this thread until it is answered, so the helper must be running
  // before the question is asked. It looks for the dialog class with the link's title every 20 ms,
  // up to 500 times, about 10 s.
  std::thread answer([] {
    for (int i = 0; i < 500; ++i) {
      HWND box = FindWindowA("#32770", "デジカメアルバム");
      if (box) {
        char text[256] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        // A WM_COMMAND with IDYES is what the Yes button sends. It is posted, so the helper does
        // not wait for the box to handle it.
        PostMessageA(box, WM_COMMAND, IDYES, 0);
        return;
      }
      Sleep(20);
    }
  });
  bool yes = AskYesNoRes(12907, "C:\\ソ");
  answer.join();
  EXPECT_TRUE(yes);
}

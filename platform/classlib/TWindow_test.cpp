// Windows, response tables and command routing, driven through messages on the sample.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/classlib/TDC.h"
#include "platform/classlib/tests/SampleFixture.h"

namespace {

using Log = std::vector<std::string>;

struct RouteCase {
  UINT Command;
  bool FocusInFirstChild;
  Log Expected;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
  *os << "command" << c.Command << (c.FocusInFirstChild ? "_focus" : "_nofocus");
}

class CommandRouting : public SampleFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(CommandRouting, ReachesTheFirstHandlerFromFocusToFrameToApplication) {
  const RouteCase& c = GetParam();
  TSampleFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  ::SetActiveWindow(frame->HWindow);
  if (c.FocusInFirstChild)
    frame->Client->First->View->SetFocus();
  else
    ::SetFocus(nullptr);
  frame->PostMessage(WM_COMMAND, c.Command, 0);
  Pump();
  EXPECT_EQ(gSampleLog, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandRouting,
    ::testing::Values(
        // The MDI child with the focus, its client, the frame, the application.
        RouteCase{CM_SAMPLE_OPEN, true, {"child:open:写真一覧"}},
        RouteCase{CM_SAMPLE_CLIENTONLY, true, {"client:clientonly"}},
        RouteCase{CM_SAMPLE_SAVE, true, {"client:save"}},
        RouteCase{CM_SAMPLE_VIEW, true, {"frame:view"}},
        RouteCase{CM_SAMPLE_APPONLY, true, {"app:apponly"}},
        RouteCase{CM_SAMPLE_NOBODY, true, {}},
        // Without the focus in the frame the active MDI child is the command target.
        RouteCase{CM_SAMPLE_OPEN, false, {"child:open:表示設定"}}));

TEST_F(SampleFixture, FocusOutsideTheClientSkipsTheClient) {
  TSampleFrame* frame = Frame();
  // A second child of the frame takes the focus: the client is not on the route.
  auto* other = new TEdit(frame, 77, "", 0, 0, 10, 10);
  other->Create();
  other->SetFocus();
  ASSERT_EQ(::GetFocus(), other->HWindow);
  frame->PostMessage(WM_COMMAND, CM_SAMPLE_OPEN, 0);
  Pump();
  EXPECT_EQ(gSampleLog, Log{"frame:open"});
}

TEST_F(SampleFixture, AcceleratorReachesTheCommand) {
  TSampleFrame* frame = Frame();
  frame->Client->First->View->SetFocus();
  MSG msg = {frame->Client->First->View->HWindow, WM_KEYDOWN, 'O', 0};
  ::SetKeyboardState(nullptr);
  BYTE keys[256] = {};
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  EXPECT_TRUE(app->ProcessAppMsg(msg));
  Pump();
  BYTE none[256] = {};
  ::SetKeyboardState(none);
  EXPECT_EQ(gSampleLog, Log{"child:open:写真一覧"});
  // With the accelerators switched off the key goes on as a key.
  gSampleLog.clear();
  HACCEL saved = frame->HAccel;
  frame->HAccel = nullptr;
  ::SetKeyboardState(keys);
  EXPECT_FALSE(app->ProcessAppMsg(msg));
  ::SetKeyboardState(none);
  frame->HAccel = saved;
}

TEST_F(SampleFixture, MenuEnablersGreyAndTickItems) {
  TSampleFrame* frame = Frame();
  frame->Client->First->View->SetFocus();
  HMENU file = ::GetSubMenu(frame->GetMenu(), 0);
  ASSERT_NE(file, nullptr);
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  auto state = [&](UINT id) { return ::GetMenuState(file, id, MF_BYCOMMAND); };
  EXPECT_EQ(state(CM_SAMPLE_OPEN) & MF_GRAYED, 0u);    // handled, no enabler
  EXPECT_NE(state(CM_SAMPLE_SAVE) & MF_GRAYED, 0u);    // the frame's enabler refuses
  EXPECT_NE(state(CM_SAMPLE_VIEW) & MF_CHECKED, 0u);   // the client's enabler ticks
  EXPECT_EQ(state(CM_SAMPLE_VIEW) & MF_GRAYED, 0u);
  EXPECT_NE(state(CM_SAMPLE_NOBODY) & MF_GRAYED, 0u);  // nobody handles it
  EXPECT_EQ(state(CM_EXIT) & MF_GRAYED, 0u);           // the frame's own exit
}

TEST_F(SampleFixture, UserAndRegisteredMessagesReachTheirHandlers) {
  TSampleFrame* frame = Frame();
  EXPECT_EQ(frame->SendMessage(WM_SAMPLE_USER, 3, 4), 7);
  UINT reg = ::RegisterWindowMessageA(kSampleRegisteredName);
  EXPECT_EQ(frame->SendMessage(reg, 21, 0), 42);
  EXPECT_EQ(gSampleLog, (Log{"frame:user", "frame:registered"}));
  // The view has no such handlers: the messages take the platform's default.
  EXPECT_EQ(frame->Client->First->View->SendMessage(WM_SAMPLE_USER, 3, 4), 0);
}

TEST_F(SampleFixture, MessagesTheMainWindowLeavesReachTheApplication) {
  TSampleFrame* frame = Frame();
  EXPECT_EQ(frame->SendMessage(WM_SAMPLE_APPMSG, 3, 4), 7);
  // The frame's own handler comes first; the application sees only what it leaves.
  frame->SendMessage(WM_SAMPLE_USER, 1, 1);
  // Only the main window passes messages on: the view is no stop on the way.
  EXPECT_EQ(frame->Client->First->View->SendMessage(WM_SAMPLE_APPMSG, 5, 6), 0);
  EXPECT_EQ(gSampleLog, (Log{"app:appmsg:3", "frame:user"}));
}

BOOL CALLBACK PressOkOfDialogBox(HWND h, LPARAM) {
  char cls[16] = "";
  ::GetClassNameA(h, cls, sizeof cls);
  if (std::string(cls) == "#32770") ::PostMessageA(h, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// Closes the thread's message box from inside its own loop.
void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  ::EnumThreadWindows(::GetCurrentThreadId(), PressOkOfDialogBox, 0);
}

enum class ModalLoop { Dialog, MessageBox };

void PrintTo(ModalLoop l, std::ostream* os) {
  *os << (l == ModalLoop::Dialog ? "dialog" : "messagebox");
}

class PostedForTheApplication : public SampleFixture,
                                public ::testing::WithParamInterface<ModalLoop> {};

// A message posted to the main window is taken by whatever loop runs; a modal loop must
// deliver it to the application as the application's own loop does.
TEST_P(PostedForTheApplication, ReachesItFromAModalLoop) {
  TSampleFrame* frame = Frame();
  frame->PostMessage(WM_SAMPLE_APPMSG, 9, 0);
  if (GetParam() == ModalLoop::Dialog) {
    TListBoxData list;
    TComboBoxData combo;
    TSampleTransfer t = {};
    t.List = &list;
    t.Combo = &combo;
    t.Number[0] = '5';  // a number the validator takes
    TSampleDialog dlg(frame, &t, true);  // posts its OK after the message
    EXPECT_EQ(dlg.Execute(), IDOK);
  } else {
    ::SetTimer(nullptr, 0, 100, CloseMessageBox);
    EXPECT_EQ(::MessageBoxA(frame->HWindow, "テスト", "サンプル", MB_OK), IDOK);
  }
  // (The dialog logs its own notifications too; only the application's entry counts.)
  EXPECT_EQ(std::count(gSampleLog.begin(), gSampleLog.end(), "app:appmsg:9"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PostedForTheApplication,
                         ::testing::Values(ModalLoop::Dialog, ModalLoop::MessageBox));

struct ThrowCase {
  UINT Command;
  const char* Text;
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << "command" << c.Command; }

class ExceptionInHandler : public SampleFixture, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ExceptionInHandler, IsCaughtByTheLoopAndShownWithItsText) {
  Frame()->PostMessage(WM_COMMAND, GetParam().Command, 0);
  Frame()->PostMessage(WM_SAMPLE_USER, 1, 1);
  RunLoop();
  ASSERT_EQ(gShownBoxes.size(), 1u);
  EXPECT_EQ(gShownBoxes[0].Text, GetParam().Text);
  EXPECT_EQ(gShownBoxes[0].Caption, "サンプル");
  EXPECT_TRUE(gShownBoxes[0].Type & MB_ICONSTOP);
  // The loop went on after the box: the message posted after the command was handled.
  EXPECT_EQ(gSampleLog, Log{"frame:user"});
}

INSTANTIATE_TEST_SUITE_P(Table, ExceptionInHandler,
                         ::testing::Values(ThrowCase{CM_SAMPLE_THROW, "メモリが確保できません。"},
                                           ThrowCase{CM_SAMPLE_THROWTEXT, "処理できません"}));

// A list box's exact search ignores case; the byte-for-byte search does not.
TEST(ListBoxSearch, CaseExactFindsOnlyTheSameBytes) {
  HWND list = ::CreateWindowA("LISTBOX", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, list);
  for (const char* s : {"A", "ab", "表紙", "a"}) ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)s);
  EXPECT_EQ(0, (int)::SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "a"));
  struct {
    const char* text;
    int at;
  } cases[] = {{"A", 0}, {"a", 3}, {"ab", 1}, {"AB", -1}, {"表紙", 2}, {"", -1}, {"b", -1}};
  for (const auto& c : cases) EXPECT_EQ(c.at, FindCaseExactListString(list, c.text)) << c.text;
  ::DestroyWindow(list);
}

TEST(TXOwlText, OutOfMemoryComesFromStringResource32761) {
  char buf[64] = {};
  ASSERT_GT(::LoadStringA(::GetModuleHandleA(nullptr), 32761, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "メモリが確保できません。");
  EXPECT_EQ(TXOutOfMemory().why(), buf);
  EXPECT_EQ(TXOutOfMemory().GetResId(), 32761u);
}

TEST_F(SampleFixture, ClosingTheMainWindowEndsTheLoop) {
  Frame()->PostMessage(WM_COMMAND, CM_EXIT, 0);
  EXPECT_EQ(app->MessageLoop(), 0);
  EXPECT_EQ(Frame()->HWindow, nullptr);
}

TEST_F(SampleFixture, QuitTakenByAPumpBeforeTheLoopEndsTheLoop) {
  ::PostQuitMessage(5);
  app->PumpWaitingMessages();  // a long start-up operation keeps the windows alive
  ::PostQuitMessage(7);        // only there so that a loop that forgot the first one ends
  EXPECT_EQ(app->MessageLoop(), 5);
  EXPECT_FALSE(app->BreakMessageLoop);
}

TEST_F(SampleFixture, ChildIterationAndIds) {
  TWindow* view = Frame()->Client->First->View;
  auto* a = new TStatic(view, 11, "a", 0, 0, 5, 5);
  auto* b = new TStatic(view, 12, "b", 0, 0, 5, 5);
  EXPECT_EQ(view->ChildWithId(12), b);
  EXPECT_EQ(a->Next(), b);
  EXPECT_EQ(b->Next(), view->GetFirstChild());
  int count = 0;
  view->ForEach([](TWindow*, void* p) { ++*static_cast<int*>(p); }, &count);
  EXPECT_EQ(count, 2);
  delete a;
  EXPECT_EQ(view->NumChildren(), 1u);
}

}  // namespace

namespace {

// A client that detaches itself from its frame when it goes.
class TDetachingClient : public TWindow {
 public:
  TDetachingClient() : TWindow((TWindow*)nullptr, "client") {}
  ~TDetachingClient() override {
    if (frame && frame->GetClientWindow() == this) frame->SetClientWindow(nullptr);
  }
  TFrameWindow* frame = nullptr;
};

TEST(WindowLifetime, ClientLeavingItsFrameDuringTheFramesDestruction) {
  TApplication app("試験");
  auto* client = new TDetachingClient;
  auto* frame = new TFrameWindow(nullptr, "枠", client);
  client->frame = frame;
  frame->Create();
  ASSERT_NE(client->HWindow, nullptr);
  delete frame;  // deletes the client while the frame is still a frame
  SUCCEED();
}

// A window whose handler pumps the queue (a long operation) and is closed meanwhile.
bool gPumperDeleted = false;
struct TPumper : TWindow {
  explicit TPumper(TWindow* p) : TWindow(p, "pumper") {}
  ~TPumper() override { gPumperDeleted = true; }
  LRESULT Work(WPARAM, LPARAM) {
    PostMessage(WM_CLOSE);
    GetApplication()->PumpWaitingMessages();
    gSampleLog.push_back(gPumperDeleted ? "deleted during its handler" : "alive after the pump");
    return 0;
  }
  DECLARE_RESPONSE_TABLE(TPumper);
};
DEFINE_RESPONSE_TABLE1(TPumper, TWindow)
  EV_MESSAGE(WM_SAMPLE_USER, Work),
END_RESPONSE_TABLE;

TEST_F(SampleFixture, WindowShutDownInsideItsOwnPumpIsDeletedAfterTheHandler) {
  gPumperDeleted = false;
  auto* w = new TPumper(Frame()->Client->First->View);
  w->Create();
  w->PostMessage(WM_SAMPLE_USER);
  Pump();
  EXPECT_EQ(gSampleLog, Log{"alive after the pump"});
  EXPECT_TRUE(gPumperDeleted);  // once the outer message was over
}

TEST(WindowLifetime, ChildrenAreDeletedWithTheirParent) {
  TApplication app("試験");
  static int deleted;
  deleted = 0;
  struct TCounted : TWindow {
    explicit TCounted(TWindow* p) : TWindow(p) {}
    ~TCounted() override { ++deleted; }
  };
  auto* frame = new TFrameWindow(nullptr, "枠");
  new TCounted(frame);
  new TCounted(new TCounted(frame));
  frame->Create();
  delete frame;
  EXPECT_EQ(deleted, 3);
}

}  // namespace

namespace {

// A frame of its own window class, found by that name as other programs find it.
class TNamedFrame : public TFrameWindow {
 public:
  TNamedFrame() : TFrameWindow(nullptr, "名前付き") {}
  const char* GetClassName() override { return "ov:ClasslibTest表Class"; }
  void GetWindowClass(WNDCLASSA& wc) override {
    TFrameWindow::GetWindowClass(wc);
    wc.style |= CS_HREDRAW;
  }
  void EvTimer(UINT id) { ticks.push_back(id); }
  std::vector<UINT> ticks;
  DECLARE_RESPONSE_TABLE(TNamedFrame);
};

DEFINE_RESPONSE_TABLE1(TNamedFrame, TFrameWindow)
  EV_WM_TIMER,
END_RESPONSE_TABLE;

TEST(WindowClass, OwnClassNameTimersAndBackground) {
  TApplication app("試験");
  auto* frame = new TNamedFrame;
  app.SetMainWindow(frame);
  frame->Create();
  EXPECT_EQ(::FindWindowA("ov:ClasslibTest表Class", nullptr), frame->HWindow);
  EXPECT_TRUE(::GetClassLongPtrA(frame->HWindow, GCL_STYLE) & CS_HREDRAW);
  EXPECT_EQ(TWindow::GetWindowPtr(frame->HWindow), frame);

  frame->SetTimer(7, 10);
  for (int i = 0; i < 100 && frame->ticks.empty(); ++i) {
    ::Sleep(5);
    app.PumpWaitingMessages();
  }
  frame->KillTimer(7);
  ASSERT_FALSE(frame->ticks.empty());
  EXPECT_EQ(frame->ticks[0], 7u);

  // Background: a colour is filled in, none leaves the pixels alone.
  TMemoryDC mem;
  TBitmap bm(TScreenDC(), 8, 8);
  mem.SelectObject(bm);
  mem.FillSolidRect(TRect(0, 0, 8, 8), TColor::White);
  frame->SetBkgndColor(TColor(255, 0, 0));
  EXPECT_NE(frame->SendMessage(WM_ERASEBKGND, (WPARAM)mem.GetHDC()), 0);
  EXPECT_EQ(mem.GetPixel(1, 1), TColor(255, 0, 0));
  mem.FillSolidRect(TRect(0, 0, 8, 8), TColor::White);
  frame->SetBkgndColor(TColor::None);
  EXPECT_NE(frame->SendMessage(WM_ERASEBKGND, (WPARAM)mem.GetHDC()), 0);
  EXPECT_EQ(mem.GetPixel(1, 1), TColor::White);
  mem.RestoreBitmap();
}

}  // namespace
